#pragma once

#include "raster.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Decodes car pictures the one way the program reads every picture: full size, floating-point
// inverse DCT, fancy upsampling and block smoothing; colour pictures as RGB, grayscale ones through
// 236 evenly spaced gray levels (one-pass quantisation, Floyd-Steinberg) read as equal R, G, B.
// Warnings are ignored, so a truncated file decodes (its missing part comes out flat); fatal
// errors throw JpegError. Four-component (CMYK, YCCK) pictures are refused.
class JpegDecoder {
public:
    // Larger pictures are refused before any pixel memory is taken.
    static constexpr std::uint64_t maxPixels = 100'000'000;

    struct Header {
        int width = 0;
        int height = 0;
        int components = 0;
        bool multipleScans = false; // progressive (more than one scan)
    };

    // Whether the data starts with the start-of-image marker, as every JPEG file does.
    static bool startsAsJpeg(std::span<const std::uint8_t> bytes);

    // Reads only the header. Throws JpegError for a file that does not start as a JPEG.
    static Header readHeader(std::span<const std::uint8_t> bytes);

    // Decodes the whole picture.
    static Raster decode(std::span<const std::uint8_t> bytes, Header* header = nullptr);

    // Told, while the rows of a picture arrive, the raster being filled and how many of its rows are
    // final (the others are black); a view shows the rows of a long decode so far with it.
    using RowsDecoded = std::function<void(const Raster& picture, int finalRows)>;
    static Raster decode(std::span<const std::uint8_t> bytes, const RowsDecoded& rowsDecoded);

    // Decodes rows 0 to lastRow (clamped to the picture) and stops; those rows equal the same rows of
    // a full decode. The raster holds just those rows (its height is lastRow + 1, or the picture's
    // height when that is less); the header tells the picture's own size.
    static Raster decodeTop(std::span<const std::uint8_t> bytes, int lastRow, Header* header = nullptr);

    // How errors name a picture file: The picture "<path>" cannot be read: <reason>.
    static constexpr const char* pictureSubject = "The picture";

    // Reads a whole file; throws StoreError naming the file when it cannot be read.
    static std::vector<std::uint8_t> readFile(const std::string& path);
    // Read and decode a file as decode and decodeTop do; their errors name the file, and a JpegError
    // stays a JpegError.
    static Raster decodeFile(const std::string& path, Header* header = nullptr);
    static Raster decodeFileTop(const std::string& path, int lastRow, Header* header = nullptr);
};
