#include "comparison.h"

#include "displaytext.h"
#include "profilefile.h"

#include <algorithm>
#include <cmath>

std::string FindCarId(const QString& displayName) {
    ProfileFile profile;
    std::vector<std::string> sections;
    profile.ListSections(sections);
    const std::vector<std::string> names = profile.ReadTexts(sections, "NAME", "");
    std::string result;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Every match counts: of several cars with one name, the last in the file is found.
        if (QString::compare(DisplayString(names[i]), displayName, Qt::CaseInsensitive) == 0) {
            result = sections[i];
        }
    }
    return result;
}

std::int64_t BarPercentage(std::int32_t value) {
    return std::llround(static_cast<double>(value) / 178.0 * 100.0);
}

int ClampToBar(std::int64_t value, int minimum, int maximum) {
    return static_cast<int>(std::clamp<std::int64_t>(value, minimum, maximum));
}

PanelPositions ReadPanelPositions(const std::string& carId) {
    ProfileFile profile;
    PanelPositions panel;
    const char* const keys[] = {"speed", "accel", "handling"};
    for (int row = 0; row < 3; ++row) {
        panel.bars[row] = ClampToBar(BarPercentage(profile.ReadNumber(carId, keys[row], 0)), 0, 100);
    }
    panel.bars[3] = ClampToBar(panel.bars[0] + panel.bars[1] + panel.bars[2], 0, 300);
    return panel;
}

RowColours CompareRow(int first, int second) {
    if (first > second) {
        return {labelGreen, labelRed};
    }
    if (first < second) {
        return {labelRed, labelGreen};
    }
    return {labelBlack, labelBlack};
}
