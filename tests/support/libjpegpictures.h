#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

// A flat 16 by 16 JPEG made with libjpeg itself, for colour spaces that neither cjpeg nor the
// program's encoder writes (CMYK, YCCK, two components).
std::vector<std::uint8_t> LibjpegPicture(int components, J_COLOR_SPACE input, J_COLOR_SPACE stored);
