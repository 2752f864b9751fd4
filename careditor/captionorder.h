#pragma once

#include <QStringList>

#include <vector>

// The order of the editor's list: captions ascending by the collation of the user's locale, with
// letter case telling captions apart. Captions that collate as equal keep their order.
// Returns, for each place of the sorted list, the index of the caption that goes there.
std::vector<qsizetype> CaptionOrder(const QStringList& captions);
