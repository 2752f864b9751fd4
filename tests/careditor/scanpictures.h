#pragma once

#include "jpegencoder.h"
#include "raster.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// Car pictures as the scan reads them: a bright picture with its value bars ending where a dark
// background starts.
struct DarkFrom {
    int y;      // the bar's row
    int column; // first dark column; the background runs from there to the right edge
};

inline void Fill(Raster& picture, int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b) {
    for (int y = std::max(y0, 0); y < std::min(y1, picture.height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, picture.width); ++x) {
            std::uint8_t* p = picture.row(y) + 3 * x;
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
}

// Bright everywhere, dark from each given column on a band of 9 rows around each given row.
inline Raster BarPicture(std::initializer_list<DarkFrom> bars, int width = 800, int height = 600) {
    Raster picture(width, height);
    Fill(picture, 0, 0, width, height, 225, 230, 240);
    for (const DarkFrom& bar : bars) {
        Fill(picture, bar.column, bar.y - 4, width, bar.y + 5, 12, 10, 8);
    }
    return picture;
}

inline std::vector<std::uint8_t> Jpeg(const Raster& picture, bool progressive = false) {
    return JpegEncoder::encode(picture, progressive);
}
