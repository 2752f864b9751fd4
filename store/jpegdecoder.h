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
    // Larger pictures are refused before any pixel memory is taken, by every decode that gives a
    // raster and, in decodeRows, by a multi-scan picture (libjpeg holds all of its coefficients).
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

    // Decodes what the scan reads of a picture: the given rows (ascending), from firstColumn to the
    // right edge. The raster is as wide as the picture and as high as decodeTop's to the last of the
    // rows; the pixels asked for equal those of a full decode, all others are black (not decoded).
    // Errors and limits are those of decodeTop; the work is a small part of it.
    static Raster decodeWindow(std::span<const std::uint8_t> bytes, std::span<const int> rows,
                               int firstColumn, Header* header = nullptr);

    // Takes the rows of a picture one at a time, top to bottom, for decodeRows.
    class RowSink {
    public:
        virtual ~RowSink() = default;
        // Told the picture's header before the first row.
        virtual void begin(const Header& header) = 0;
        // Whether row y is wanted; asked once for every row, in order.
        virtual bool wants(int y) const = 0;
        // Where the wanted row y goes (width * 3 bytes of R, G, B); told when it is there.
        virtual std::uint8_t* rowFor(int y) = 0;
        virtual void took(int y) = 0;
        // The first column the sink needs of each row: the decode may leave the bytes of the columns
        // before it as they are, and does not work them out where every other pixel stays exact.
        virtual int firstColumn() const { return 0; }
    };

    // Decodes the picture as decode does, but hands its rows to the sink instead of keeping them:
    // the rows the sink wants equal those of a full decode, and no whole raster is ever held, so a
    // single-scan picture of any size libjpeg accepts is decoded in memory that grows with its width
    // only. Rows not wanted are passed over without their colour conversion where every other row
    // stays exact (colour pictures; a gray picture's dithering carries from row to row, so each of its
    // rows is worked out).
    static void decodeRows(std::span<const std::uint8_t> bytes, RowSink& sink, Header* header = nullptr);
    // The same from a file; errors name the file.
    static void decodeFileRows(const std::string& path, RowSink& sink, Header* header = nullptr);

    // How errors name a picture file: The picture "<path>" cannot be read: <reason>.
    static constexpr const char* pictureSubject = "The picture";

    // Reads a whole file; throws StoreError naming the file when it cannot be read.
    static std::vector<std::uint8_t> readFile(const std::string& path);
    // Read and decode a file as decode and decodeWindow do; their errors name the file, and a
    // JpegError stays a JpegError.
    static Raster decodeFile(const std::string& path, Header* header = nullptr);
    static Raster decodeFileWindow(const std::string& path, std::span<const int> rows, int firstColumn,
                                   Header* header = nullptr);
};
