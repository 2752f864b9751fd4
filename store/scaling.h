#pragma once

#include "raster.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Nearest-neighbour scaling: each target pixel copies one source pixel; source rows and columns are
// dropped or repeated, never averaged. Target pixel x takes source column floor((x + 0.5) * sw / tw),
// the source pixel under the target pixel's centre (likewise for rows).
Raster ScaleNearest(const Raster& source, int targetWidth, int targetHeight);

// The same scaling fed one source row at a time, top to bottom, so the source never has to be held
// whole: only the rows some target row takes are asked for, and the target is complete once the last
// of them has been given. Throws StoreError as ScaleNearest does for an empty source or target.
class NearestScaler {
public:
    NearestScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

    // Whether some target row takes source row y.
    bool takes(int y) const { return y == nextSourceRow; }
    // Source row y (sourceWidth * 3 bytes of R, G, B), one that takes(y) asked for.
    void take(int y, const std::uint8_t* rgb);

    const Raster& result() const { return target; }
    Raster&& takeResult() { return std::move(target); }

private:
    int sourceWidth;
    int sourceHeight;
    Raster target;
    std::vector<std::size_t> columnOffset; // of each target column in a source row; empty: same width
    int nextTargetRow = 0;
    int nextSourceRow = 0; // the source row of nextTargetRow, or -1 when all are filled
};
