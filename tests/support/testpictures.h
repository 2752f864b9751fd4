#pragma once

#include "raster.h"

#include <cstdint>
#include <string>

class TempFolder;

// A raster of one colour, and the same with the program's value bars: on each of the three rows the
// pixels from x = 587 are bright up to the first dark pixel at x = 587 + value - 1.
Raster SolidRaster(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);
Raster BarRaster(int width, int height, int speedRow, int speed, int accelRow, int accel, int handlingRow,
                 int handling);

// Encodes as a baseline JPEG and writes it below the folder; returns its path.
std::string WritePicture(const TempFolder& folder, const std::string& name, const Raster& picture,
                         bool progressive = false);
