#pragma once

#include <QStringList>

#include <vector>

// The order of the editor's list: captions ascending by the collation of the user's locale, with
// letter case telling captions apart. Captions that collate as equal keep their order.
// Returns, for each place of the sorted list, the index of the caption that goes there.
std::vector<qsizetype> CaptionOrder(const QStringList& captions);

// The order of a freshly loaded list. Each car is added with an empty caption that is then set to its
// name, and only a changed caption sorts the list: so every car up to the last one with a name ends
// up sorted, and the nameless ones after it stay at the end in file order until the next sort.
std::vector<qsizetype> LoadedCaptionOrder(const QStringList& captions);
