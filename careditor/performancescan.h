#pragma once

#include "raster.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// The performance scan: every picture of the picture folder whose name ends in ".jpg" (any letter
// case) has its three value bars measured and written to its car record, one picture at a time: each
// picture sees the car profile file as it is then (as its own open of the file would) and its values
// are in the file, replaced atomically, before the next picture is decoded; values that stand in the
// file already as measured are not written again. It needs no window, so the editor, the tests and
// the benchmark all run the same work.

namespace ScanWindow {
constexpr int firstColumn = 587;
constexpr int lastColumn = 765;
constexpr std::array<int, 3> regularRows = {58, 89, 118}; // speed, acceleration, handling
constexpr std::array<int, 3> bonusRows = {163, 194, 223}; // the same bars, lower on bonus cars
constexpr int darkBlueLimit = 70;                         // a pixel with less blue is background
constexpr std::array<const char*, 3> valueKeys = {"speed", "accel", "handling"};
} // namespace ScanWindow

// The length of the bar on row y: one more than the number of bright pixels in front of the first
// dark one from the first column, 179 when none is dark up to the last column. Pixels outside the
// picture are never dark.
int MeasureRow(const Raster& picture, int y);
std::array<int, 3> MeasurePicture(const Raster& picture, bool bonus);

// Whether a picture gives no reading: none of its three rows has a dark pixel in the window, or all
// three are dark at the first column. Such a picture does not show the game's value bars where the
// scan reads them (another screen, or not the game at all); its values mean nothing.
bool ShowsNoBars(const Raster& picture, bool bonus);

// The car ID a picture file stands for: its name without the last extension ("a.b.jpg" is "a.b").
std::string CarIdOfPicture(const std::string& fileName);

// Whether a directory entry takes part: its name ends in ".jpg" in any letter case. Folders are not
// told apart, so that a folder named like a picture stops the scan as any unreadable picture does.
bool IsScannedName(const std::string& fileName);

struct ScanProgress {
    int done = 0;  // pictures finished
    int total = 0; // pictures found when the scan started, or more if more turned up
};

// Called once the pictures are counted and after every picture; the editor lets the window system
// handle pending events there.
using BetweenPictures = std::function<void(const ScanProgress&)>;

// A picture the scan measured that showed no bars (ShowsNoBars), for the player to take again.
struct PictureWithoutBars {
    std::string fileName; // in the picture folder
    std::string carName;  // the NAME of its car record, as stored; empty without one
};

// Scans the picture folder in directory order. A picture that cannot be read or decoded, or a refused
// write, stops the scan with StoreError: the values of the pictures before it stay written, and the
// failing picture keeps its "picture" key. A missing picture folder writes nothing. Returns the
// pictures that showed no bars, in the order scanned (their values are written all the same).
std::vector<PictureWithoutBars> ScanPerformance(const BetweenPictures& betweenPictures);
