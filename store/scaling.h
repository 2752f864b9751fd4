#pragma once

#include "raster.h"

// Nearest-neighbour scaling: each target pixel copies one source pixel; source rows and columns are
// dropped or repeated, never averaged. Target pixel x takes source column floor((x + 0.5) * sw / tw),
// the source pixel under the target pixel's centre (likewise for rows).
Raster ScaleNearest(const Raster& source, int targetWidth, int targetHeight);
