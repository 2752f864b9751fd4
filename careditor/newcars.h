#pragma once

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// New cars from picture files, one car a file in the order given, as a player brings the game's cars
// in from a folder of screenshots. Each car gets the ID "Nové auto" would give it, the file's name
// without its last extension as its name (stored as typed text is), its picture made as the import
// makes it (any format of picturesources.h), and no bonus flag. A car is made whole or not at all: its
// picture is written first, then its record in one write; when the record is refused the picture
// goes again (a picture that stood there before comes back). A file that fails is passed over and
// the others go on.

struct NewCar {
    std::string id;
    std::string name; // as stored
};

struct RefusedPicture {
    QString source;
    std::string reason; // the error's text, naming the file
};

struct NewCarsProgress {
    int done = 0;                 // files handled, made into cars or not
    int total = 0;                // files given
    const NewCar* made = nullptr; // the car the last file became, if it became one
};

// Called before the first file and after each one; returning false stops before the next file.
using BetweenSources = std::function<bool(const NewCarsProgress&)>;

struct NewCarsReport {
    std::vector<NewCar> made;
    std::vector<RefusedPicture> refused;
    bool stopped = false; // files were left when the callback asked to stop
};

// takenIds are IDs in use beyond the records of the car profile file (the editor's list); the file's
// own records are read again before each car, as another program may have added some.
NewCarsReport NewCarsFromPictures(const QStringList& sources, const std::vector<std::string>& takenIds,
                                  const BetweenSources& betweenSources);
