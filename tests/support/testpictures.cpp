/*
 * Builds test pictures as Rasters and encodes them: solid fills, per-pixel painting, ramps, and
 * bar pictures in which each bar is a band of bright then dark rows, plus JPEG encoding with the
 * program's own encoder. FillRect does all the rectangle drawing, and ValueBars turns values into
 * the bar ends that DrawBars and BarPicture paint.
 */
#include "testpictures.h"

#include "jpegencoder.h"
#include "tempfolder.h"

#include <algorithm>

namespace {

constexpr std::uint8_t bright[] = {225, 230, 240};
constexpr std::uint8_t dark[] = {12, 10, 8};

} // namespace

Raster SolidRaster(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Raster raster(width, height);
    FillRect(raster, 0, 0, width, height, r, g, b);
    return raster;
}

Raster PaintedRaster(int width, int height,
                     const std::function<void(int x, int y, std::uint8_t* rgb)>& paint) {
    Raster raster(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            paint(x, y, raster.row(y) + 3 * x);
        }
    }
    return raster;
}

Raster RampRaster(int width, int height, const std::function<std::uint8_t(int x, int y)>& blue) {
    return PaintedRaster(width, height, [&](int x, int y, std::uint8_t* p) {
        // Integer division keeps red and green below 255: with width 256, x = 255 gives 254.
        p[0] = static_cast<std::uint8_t>(x * 255 / width);
        p[1] = static_cast<std::uint8_t>(y * 255 / height);
        p[2] = blue(x, y);
    });
}

void FillRect(Raster& picture, int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g,
              std::uint8_t b) {
    // The rectangle is half-open, from x0, y0 up to but not including x1, y1, and clipped to the
    // picture, so parts outside it are dropped.
    for (int y = std::max(y0, 0); y < std::min(y1, picture.height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, picture.width); ++x) {
            std::uint8_t* p = picture.row(y) + 3 * x;
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
}

void DrawBars(Raster& picture, const std::vector<BarEnd>& bars) {
    for (const BarEnd& bar : bars) {
        // Each bar is nine rows, row - 4 to row + 4: bright from column 0 up to firstDarkColumn,
        // dark from there to the right edge.
        FillRect(picture, 0, bar.row - 4, bar.firstDarkColumn, bar.row + 5, bright[0], bright[1], bright[2]);
        FillRect(picture, bar.firstDarkColumn, bar.row - 4, picture.width, bar.row + 5, dark[0], dark[1],
                 dark[2]);
    }
}

Raster BarPicture(const std::vector<BarEnd>& bars, int width, int height) {
    Raster picture = SolidRaster(width, height, bright[0], bright[1], bright[2]);
    DrawBars(picture, bars);
    return picture;
}

std::vector<BarEnd> ValueBars(const std::array<int, 3>& values, const std::array<int, 3>& rows,
                              int firstColumn) {
    std::vector<BarEnd> bars;
    for (std::size_t q = 0; q < values.size(); ++q) {
        // Example: value 50 from column 100 puts the first dark column at 149.
        bars.push_back({rows[q], firstColumn + values[q] - 1});
    }
    return bars;
}

std::vector<std::uint8_t> Jpeg(const Raster& picture, bool progressive) {
    return JpegEncoder::encode(picture, progressive);
}

std::string WritePicture(const TempFolder& folder, const std::string& name, const Raster& picture,
                         bool progressive) {
    return folder.write(name, Jpeg(picture, progressive));
}
