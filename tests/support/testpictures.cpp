#include "testpictures.h"

#include "jpegencoder.h"
#include "tempfolder.h"

#include <algorithm>

Raster SolidRaster(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Raster raster(width, height);
    for (std::size_t i = 0; i < raster.rgb.size(); i += 3) {
        raster.rgb[i] = r;
        raster.rgb[i + 1] = g;
        raster.rgb[i + 2] = b;
    }
    return raster;
}

Raster BarRaster(int width, int height, int speedRow, int speed, int accelRow, int accel, int handlingRow,
                 int handling) {
    Raster raster = SolidRaster(width, height, 10, 12, 20); // dark: blue well below 70
    const int rows[] = {speedRow, accelRow, handlingRow};
    const int values[] = {speed, accel, handling};
    for (int q = 0; q < 3; ++q) {
        // Bars 12 rows tall around their row, so JPEG's blocks keep the measured row clean.
        for (int y = std::max(0, rows[q] - 6); y < std::min(height, rows[q] + 6); ++y) {
            for (int x = 587; x < std::min(width, 587 + values[q] - 1); ++x) {
                std::uint8_t* p = raster.row(y) + 3 * x;
                p[0] = 230;
                p[1] = 240;
                p[2] = 255;
            }
        }
    }
    return raster;
}

std::string WritePicture(const TempFolder& folder, const std::string& name, const Raster& picture,
                         bool progressive) {
    return folder.write(name, JpegEncoder::encode(picture, progressive));
}
