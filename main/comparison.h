#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

// The car ID of the last car record whose display name equals `displayName`, letter case ignored in
// any language ("ŠKODA" equals "Škoda"); "" when no car has that name.
std::string FindCarId(const QString& displayName);

// round(v / 178 * 100): the scan's largest value 179 gives 101, which a bar of 0 to 100 holds as 100.
std::int64_t BarPercentage(std::int32_t value);

// A bar keeps its position within its range; every number shown is the position as the bar holds it.
int ClampToBar(std::int64_t value, int minimum, int maximum);

// One panel's four bar positions: speed, acceleration, handling (0 to 100) and their total (0 to 300).
struct PanelPositions {
    std::array<int, 4> bars{};
};
PanelPositions ReadPanelPositions(const std::string& carId);

// The colours of one row's pair of labels: the higher number green, the lower red, equal both black.
struct RowColours {
    QColor first;
    QColor second;
};
RowColours CompareRow(int first, int second);

inline const QColor labelBlack{0, 0, 0};
inline const QColor labelGreen{0, 128, 0};
inline const QColor labelRed{255, 0, 0};
