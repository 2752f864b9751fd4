#pragma once

#include "raster.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::vector<std::uint8_t> Bytes(std::string_view text);

// Binary PNM files, as cjpeg reads and djpeg writes them: P6 with every channel, or P5 with one
// channel of the picture (0 red, 1 green, 2 blue) as its gray levels.
std::string Ppm(const Raster& picture);
std::string Pgm(const Raster& picture, int channel);
// Reads a binary P5 or P6 file with 8-bit samples; gray becomes equal red, green and blue. Throws
// std::runtime_error on any other file or one cut short.
Raster ParsePnm(const std::string& text);
