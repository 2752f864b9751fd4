#pragma once

// The demo cars' pictures, drawn in the look of the game's screenshots: sky, road, a side view of
// the car, its name, and the value panel whose three bars the performance scan measures.

#include <QColor>
#include <QImage>

#include <array>

enum class DemoShape { Coupe, Fastback, Hatch, Wedge };

struct DemoCar {
    const char* id;
    const char* name; // UTF-8
    bool bonus;
    bool progressive;
    std::array<int, 3> values; // speed, acceleration, handling: intended bar lengths
    QColor body;
    DemoShape shape;
    int scene;
};

// A full bar ends well past the scanned columns, so that the blur of its end cannot reach them.
constexpr int fullBarLastColumn = 783;

// The car's 800 by 600 picture, its value bars ending at the given columns (speed, acceleration,
// handling) on the rows the scan reads for its kind of car.
QImage DrawDemoPicture(const DemoCar& car, const std::array<int, 3>& barEnds);
