#pragma once

#include "performancescan.h"
#include "raster.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TempFolder;

Raster SolidRaster(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Every pixel set by paint(x, y, pixel), the pixel pointing at its red, green and blue.
Raster PaintedRaster(int width, int height,
                     const std::function<void(int x, int y, std::uint8_t* rgb)>& paint);
// Red rising from left to right, green from top to bottom, and blue as given: smooth gradients that
// show where a pixel came from, with whatever detail the blue adds.
Raster RampRaster(int width, int height, const std::function<std::uint8_t(int x, int y)>& blue);
// Sets the pixels from (x0, y0) up to but not including (x1, y1) to one colour; outside the raster
// nothing is set.
void FillRect(Raster& picture, int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g,
              std::uint8_t b);

// A value bar as the scan reads it: bright on its row up to the first dark column, dark from there to
// the right edge. Drawn 9 rows tall around its row, so that JPEG's blocks keep the measured row clean.
struct BarEnd {
    int row;
    int firstDarkColumn;
};
void DrawBars(Raster& picture, const std::vector<BarEnd>& bars);
// A bright picture with the bars.
Raster BarPicture(const std::vector<BarEnd>& bars, int width = 800, int height = 600);

// The bars that read as the three values on `rows` when measured from `firstColumn`: a bar of value v
// turns dark at its v-th column. The scan's own window is the default, for pictures that only need
// to carry some values; a test of the measuring rule states its rows and columns itself.
std::vector<BarEnd> ValueBars(const std::array<int, 3>& values,
                              const std::array<int, 3>& rows = ScanWindow::regularRows,
                              int firstColumn = ScanWindow::firstColumn);

std::vector<std::uint8_t> Jpeg(const Raster& picture, bool progressive = false);
// Encodes the picture and writes it below the folder; returns its path.
std::string WritePicture(const TempFolder& folder, const std::string& name, const Raster& picture,
                         bool progressive = false);
