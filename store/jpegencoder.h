#pragma once

#include "raster.h"

#include <cstdint>
#include <vector>

// Encodes a raster the way the program writes every car picture: libjpeg's defaults, then YCbCr
// 4:2:0, quality 90 with baseline tables forced, standard Huffman tables, floating-point DCT, no
// restart markers, a JFIF 1.01 header (density unit 0, densities 1 and 1) and no other markers.
// Progressive output uses libjpeg's simple progression script.
class JpegEncoder {
public:
    static constexpr int quality = 90;

    static std::vector<std::uint8_t> encode(const Raster& picture, bool progressive);
};
