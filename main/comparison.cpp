#include "comparison.h"

#include "displaytext.h"
#include "profilefile.h"

#include <algorithm>
#include <cmath>

namespace {

bool isAscii(std::string_view text) {
    unsigned char any = 0;
    for (const char c : text) {
        any |= static_cast<unsigned char>(c); // no early exit: the loop runs many bytes at a time
    }
    return any < 0x80;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::string FindCarId(const QString& displayName) {
    ProfileFile profile;
    std::vector<std::string> sections;
    profile.ListSections(sections);
    // Most names are plain ASCII; when the sought name is too, an ASCII name equals it ignoring case
    // exactly when its bytes do, A-Z taken as a-z (no other letter folds to an ASCII one from ASCII).
    // Any other name goes through the full comparison, which knows every language's letters.
    const QByteArray sought = displayName.toUtf8();
    const std::string_view soughtBytes(sought.constData(), static_cast<std::size_t>(sought.size()));
    const bool soughtAscii = isAscii(soughtBytes);
    const auto sameName = [&](const std::string& name) {
        if (soughtAscii) {
            // From the end: names of one file often share their beginning ("Car 12", "Car 13").
            if (name.size() == soughtBytes.size() &&
                std::equal(name.rbegin(), name.rend(), soughtBytes.rbegin(),
                           [](char a, char b) { return a == b || asciiLower(a) == asciiLower(b); })) {
                return true; // only ASCII bytes equal ASCII ones
            }
            if (isAscii(name)) {
                return false;
            }
        }
        return QString::compare(DisplayString(name), displayName, Qt::CaseInsensitive) == 0;
    };
    std::string result;
    for (const std::string& section : sections) {
        // Every match counts: of several cars with one name, the last in the file is found.
        if (sameName(profile.ReadText(section, "NAME", ""))) {
            result = section;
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
