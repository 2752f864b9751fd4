/*
 * Writes and reads binary PNM text: Ppm and Pgm put a fixed 8-bit header before the samples, and
 * ParsePnm reads such a header back and widens gray samples to three equal channels.
 */
#include "pnm.h"

#include <sstream>
#include <stdexcept>

namespace {

std::string header(const char* magic, const Raster& picture) {
    return std::string(magic) + "\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) +
           "\n255\n";
}

} // namespace

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string Ppm(const Raster& picture) {
    std::string text = header("P6", picture);
    text.append(picture.rgb.begin(), picture.rgb.end());
    return text;
}

std::string Pgm(const Raster& picture, int channel) {
    std::string text = header("P5", picture);
    // Starts at the channel's byte and steps over whole three-byte pixels, so channel 1 picks
    // bytes 1, 4, 7 and so on.
    for (std::size_t i = static_cast<std::size_t>(channel); i < picture.rgb.size(); i += 3) {
        text.push_back(static_cast<char>(picture.rgb[i]));
    }
    return text;
}

Raster ParsePnm(const std::string& text) {
    std::istringstream in(text);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get(); // the single white-space character before the samples
    if (!(magic == "P5" || magic == "P6") || maxValue != 255 || width <= 0 || height <= 0) {
        throw std::runtime_error("not a binary 8-bit PNM file: " + magic);
    }
    Raster picture(width, height);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t samples = magic == "P6" ? 3 : 1;
    std::string data(pixels * samples, '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (in.gcount() != static_cast<std::streamsize>(data.size())) {
        throw std::runtime_error("the PNM file is cut short");
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            // For P5 the single sample i fills all three channels; for P6 sample 3i + c is copied.
            picture.rgb[3 * i + c] = static_cast<std::uint8_t>(data[samples == 3 ? 3 * i + c : i]);
        }
    }
    return picture;
}
