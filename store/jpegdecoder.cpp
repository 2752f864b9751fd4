#include "jpegdecoder.h"

#include "jpegerror.h"
#include "jpegerrormanager.h"
#include "readonlyfile.h"
#include "storeerror.h"

#include <algorithm>
#include <sys/stat.h>
#include <system_error>

namespace {

// A damaged or hostile file can hold any number of scans, and every scan is a pass over the whole
// picture: at 14 bytes a scan, a 156 KB file kept a 4-megapixel picture decoding for seconds, and a
// picture at the pixel limit costs some ten seconds per thousand scans. Encoders write a few dozen at
// most, so past this many the picture is refused as damaged.
constexpr int maxScans = 1000;

struct ScanLimit {
    jpeg_progress_mgr pub; // first member: libjpeg's pointer to it is also a pointer to the whole
    bool exceeded;
};

// libjpeg calls this between the steps of reading; it must leave by error_exit, never by throwing.
void checkScanCount(j_common_ptr common) {
    const j_decompress_ptr cinfo = reinterpret_cast<j_decompress_ptr>(common);
    if (cinfo->input_scan_number > maxScans) {
        reinterpret_cast<ScanLimit*>(cinfo->progress)->exceeded = true;
        JpegFail(common, JERR_NOTIMPL); // the code is replaced by the scan limit's own message
    }
}

// Owns one decompression object; destroying it frees everything libjpeg took, whatever the state.
struct Decompressor {
    jpeg_decompress_struct cinfo{}; // zeroed, so destroying before creation is harmless
    JpegErrorManager err{};
    ScanLimit limit{};

    Decompressor() { cinfo.err = InstallJpegErrorManager(err); }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// The step functions below call libjpeg under setjmp and return false after a fatal error. They hold
// no objects with destructors, so the jump back skips nothing that needs cleaning up.

bool readHeaderStep(jpeg_decompress_struct* cinfo, JpegErrorManager* err, const std::uint8_t* data,
                    std::size_t size) {
    if (setjmp(err->jump) != 0) {
        return false;
    }
    jpeg_CreateDecompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    jpeg_mem_src(cinfo, data, size);
    jpeg_read_header(cinfo, TRUE);
    return true;
}

bool startStep(jpeg_decompress_struct* cinfo, JpegErrorManager* err) {
    if (setjmp(err->jump) != 0) {
        return false;
    }
    jpeg_start_decompress(cinfo);
    return true;
}

// Has libjpeg work out only the columns from about firstColumn to the right edge; returns the first
// column it decodes. The crop starts one iMCU before the first column asked for: libjpeg upsamples the
// crop's left edge as a picture edge, which changes its first columns, and rounds the start down to an
// iMCU boundary.
bool cropStep(jpeg_decompress_struct* cinfo, JpegErrorManager* err, int firstColumn, JDIMENSION* cropStart) {
    if (setjmp(err->jump) != 0) {
        return false;
    }
    const int iMcuWidth = cinfo->max_h_samp_factor * DCTSIZE;
    JDIMENSION start = static_cast<JDIMENSION>(std::max(firstColumn - iMcuWidth, 0));
    JDIMENSION width = cinfo->output_width - start;
    jpeg_crop_scanline(cinfo, &start, &width);
    *cropStart = start;
    return true;
}

// Reads rows 0 to rows-1 and hands the wanted ones to the sink; a row not wanted is skipped (only
// with mayskip) or read into spare. With a colour map (gray through the quantiser) each row arrives as
// indices in indexRow and is looked up into equal R, G, B. After a crop, a row's pixels go to the
// sink's row from column cropStart on.
//
// A skip starts only on a row group boundary (a multiple of the largest vertical sampling factor):
// after one that starts inside a row group, this version of libjpeg can return rows from before the
// skip (libjpeg-turbo issue 915; seen here on 4:2:0 pictures up to four pixels wide).
bool readRowsStep(jpeg_decompress_struct* cinfo, JpegErrorManager* err, JpegDecoder::RowSink* sink,
                  JDIMENSION rows, std::uint8_t* indexRow, std::uint8_t* spare, bool maySkip,
                  JDIMENSION cropStart) {
    if (setjmp(err->jump) != 0) {
        return false;
    }
    while (cinfo->output_scanline < rows) {
        const int y = static_cast<int>(cinfo->output_scanline);
        const bool wanted = sink->wants(y);
        if (!wanted && maySkip && y % cinfo->max_v_samp_factor == 0) {
            JDIMENSION skip = 1;
            while (cinfo->output_scanline + skip < rows && !sink->wants(y + static_cast<int>(skip))) {
                ++skip;
            }
            if (cinfo->output_scanline + skip >= rows) {
                break; // nothing wanted after these
            }
            if (jpeg_skip_scanlines(cinfo, skip) != skip) {
                break; // only a suspending source skips fewer
            }
            continue;
        }
        std::uint8_t* target = wanted ? sink->rowFor(y) : spare;
        JSAMPROW into = indexRow != nullptr ? indexRow : target + std::size_t{3} * cropStart;
        if (jpeg_read_scanlines(cinfo, &into, 1) != 1) {
            break; // only a suspending source returns no row
        }
        if (!wanted) {
            continue;
        }
        if (indexRow != nullptr) {
            const JSAMPLE* levels = cinfo->colormap[0];
            for (JDIMENSION x = 0; x < cinfo->output_width; ++x) {
                const JSAMPLE level = levels[indexRow[x]];
                target[3 * x] = level;
                target[3 * x + 1] = level;
                target[3 * x + 2] = level;
            }
        }
        sink->took(y); // returns before libjpeg runs again
    }
    jpeg_abort_decompress(cinfo);
    return true;
}

// After a step that libjpeg left by a fatal error, throws that error.
void checkLibraryStep(bool ok, const JpegErrorManager& err) {
    if (!ok) {
        ThrowJpegError(err);
    }
}

// The same for a step that reads scans, where the scan limit stops libjpeg too.
void checkScanningStep(bool ok, const Decompressor& d) {
    if (!ok && d.limit.exceeded) {
        throw StoreError("it has more than " + std::to_string(maxScans) +
                         " scans, far more than any picture is saved with; it is taken as damaged");
    }
    checkLibraryStep(ok, d.err);
}

JpegDecoder::Header headerOf(jpeg_decompress_struct& cinfo) {
    JpegDecoder::Header header;
    header.width = static_cast<int>(cinfo.image_width);
    header.height = static_cast<int>(cinfo.image_height);
    header.components = cinfo.num_components;
    header.multipleScans = jpeg_has_multiple_scans(&cinfo) != 0;
    return header;
}

void openAndReadHeader(Decompressor& d, std::span<const std::uint8_t> bytes, JpegDecoder::Header* header) {
    checkLibraryStep(readHeaderStep(&d.cinfo, &d.err, bytes.data(), bytes.size()), d.err);
    if (header != nullptr) {
        *header = headerOf(d.cinfo);
    }
}

// Refuses what the program does not show, before libjpeg allocates anything for the pixels.
void checkDecodable(const jpeg_decompress_struct& cinfo, bool limitPixels) {
    if (cinfo.num_components == 4) {
        throw StoreError("it is a CMYK picture (four colour components), which is not supported");
    }
    if (cinfo.num_components != 1 && cinfo.num_components != 3) {
        throw StoreError("it has " + std::to_string(cinfo.num_components) +
                         " colour components; only colour and grayscale pictures are supported");
    }
    const std::uint64_t pixels = std::uint64_t{cinfo.image_width} * std::uint64_t{cinfo.image_height};
    if (limitPixels && pixels > JpegDecoder::maxPixels) {
        throw StoreError("it is " + std::to_string(cinfo.image_width) + " by " +
                         std::to_string(cinfo.image_height) + " pixels, larger than the " +
                         std::to_string(JpegDecoder::maxPixels) + " pixels a picture may have");
    }
}

void setOutputParameters(jpeg_decompress_struct& cinfo) {
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    cinfo.dct_method = JDCT_FLOAT;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.do_block_smoothing = TRUE;
    if (cinfo.num_components == 1) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = 236;
        cinfo.dither_mode = JDITHER_FS;
        cinfo.two_pass_quantize = FALSE;
    } else {
        cinfo.out_color_space = JCS_RGB;
        cinfo.quantize_colors = FALSE;
    }
}

// Walks the markers of the data as libjpeg reads them, so that pictures embedded in APPn segments
// (thumbnails) are skipped: calls visit(offset, code) with the offset of each marker's first 0xFF,
// until visit returns false, the data ends or EOI. Stuffing (FF 00) and restart markers belong to
// entropy-coded data and are not visited. Data that does not start with SOI has no markers.
template <typename Visit>
void walkMarkers(std::span<const std::uint8_t> b, Visit visit) {
    if (!JpegDecoder::startsAsJpeg(b)) {
        return;
    }
    std::size_t i = 2;
    while (i < b.size()) {
        // Entropy-coded data and stray bytes hold no 0xFF except as stuffing (FF 00) or restarts.
        if (b[i] != 0xFF) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < b.size() && b[i] == 0xFF) {
            ++i;
        }
        if (i >= b.size()) {
            return;
        }
        const std::uint8_t marker = b[i++];
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue;
        }
        if (!visit(start, marker) || marker == 0xD9) {
            return;
        }
        if (marker == 0x01 || marker == 0xD8) {
            continue; // no length field
        }
        if (i + 2 > b.size()) {
            return;
        }
        const std::size_t length = std::size_t{b[i]} << 8 | b[i + 1];
        if (length < 2) {
            return; // libjpeg stops here with an error
        }
        i += length;
    }
}

// Where a multi-scan picture's data may be taken to end when libjpeg failed at errorOffset: at the
// start of the marker it failed in, provided a whole first scan comes before it. 0 when the failure
// lies in the first scan or before it (nothing of the picture can be shown then).
std::size_t endBeforeLaterScanFault(std::span<const std::uint8_t> b, std::size_t errorOffset) {
    std::size_t firstScan = 0;
    std::size_t lastBefore = 0;
    walkMarkers(b, [&](std::size_t offset, std::uint8_t marker) {
        if (offset >= errorOffset) {
            return false;
        }
        if (marker == 0xDA && firstScan == 0) {
            firstScan = offset;
        }
        lastBefore = offset;
        return true;
    });
    return firstScan > 0 && lastBefore > firstScan ? lastBefore : 0;
}

// Fills a raster with the rows a decode reads (all of them, or the top ones).
class RasterSink : public JpegDecoder::RowSink {
public:
    RasterSink(int lastRow, const JpegDecoder::RowsDecoded* rowsDecoded)
        : last(lastRow), progress(rowsDecoded) {}
    void begin(const JpegDecoder::Header& header) override {
        // Only the rows read are kept: the scan of a huge picture needs its top rows, not all of it.
        const int rows = last < 0 ? header.height : std::min(last, header.height - 1) + 1;
        picture = Raster(header.width, rows);
    }
    bool wants(int) const override { return true; }
    std::uint8_t* rowFor(int y) override { return picture.row(y); }
    void took(int y) override {
        if (progress != nullptr && (y + 1) % 32 == 0) {
            (*progress)(picture, y + 1);
        }
    }

    int last;
    const JpegDecoder::RowsDecoded* progress;
    Raster picture;
};

// Decodes rows 0 to lastRow (all of them when lastRow < 0) into the sink. A picture that gives a
// raster keeps the pixel limit; otherwise only a multi-scan one does. After a fatal error of libjpeg
// while reading the picture's data, *consumed tells how far it had read.
void decodeRowsOnce(std::span<const std::uint8_t> bytes, int lastRow, JpegDecoder::RowSink& sink,
                    bool wholeRaster, JpegDecoder::Header* header, std::size_t* consumed) {
    Decompressor d;
    const auto readSoFar = [&] {
        *consumed = d.cinfo.src != nullptr
                        ? static_cast<std::size_t>(d.cinfo.src->next_input_byte - bytes.data())
                        : 0;
    };
    JpegDecoder::Header own;
    openAndReadHeader(d, bytes, &own);
    if (header != nullptr) {
        *header = own;
    }
    checkDecodable(d.cinfo, wholeRaster || own.multipleScans);
    setOutputParameters(d.cinfo);
    // Set only now: creating the decompression object clears every field but the error manager.
    d.limit.pub.progress_monitor = checkScanCount;
    d.cinfo.progress = &d.limit.pub;

    const int height = static_cast<int>(d.cinfo.image_height);
    const int rows = lastRow < 0 ? height : std::min(lastRow, height - 1) + 1;
    // A multi-scan picture decodes every scan inside jpeg_start_decompress, also when only its top
    // rows are read: stopping early in buffered-image mode gives other pixels than the full decode
    // for some damaged progressions, and the scan must measure what the windows show.
    const bool started = startStep(&d.cinfo, &d.err);
    if (!started) {
        readSoFar();
    }
    checkScanningStep(started, d);

    const bool indexed = d.cinfo.quantize_colors != 0;
    if (d.cinfo.output_components != (indexed ? 1 : 3)) {
        throw StoreError("its colours cannot be read as red, green and blue");
    }
    sink.begin(own);
    std::vector<std::uint8_t> indexRow(indexed ? d.cinfo.output_width : 0);
    std::vector<std::uint8_t> spare;
    // Skipping is exact where no state carries from row to row after the colour conversion; the
    // dithering of a gray picture does, so its unwanted rows are read into a spare row instead (as is
    // a row that would start a skip inside a row group).
    const bool maySkip = !indexed;
    spare.resize(static_cast<std::size_t>(d.cinfo.output_width) * 3);
    // Cropping is exact for colour pictures of one scan: a gray picture's dithering runs along the
    // row, and a multi-scan picture's block smoothing reads across the crop's edge.
    JDIMENSION cropStart = 0;
    const int firstColumn = sink.firstColumn();
    if (maySkip && !own.multipleScans && firstColumn > 0 && firstColumn < own.width) {
        checkLibraryStep(cropStep(&d.cinfo, &d.err, firstColumn, &cropStart), d.err);
    }
    const bool read = readRowsStep(&d.cinfo, &d.err, &sink, static_cast<JDIMENSION>(rows),
                                   indexed ? indexRow.data() : nullptr, spare.data(), maySkip, cropStart);
    if (!read) {
        readSoFar();
    }
    checkScanningStep(read, d);
    // Whatever follows the last row needed (trailing data, damage after the picture) cannot change a
    // pixel read, so it is not read: jpeg_finish_decompress is not called.
}

// A fatal fault in a later scan of a multi-scan picture ends its data there, as a truncation does:
// the picture shows what came before.
void decodeRowsInto(std::span<const std::uint8_t> bytes, int lastRow, JpegDecoder::RowSink& sink,
                    bool wholeRaster, JpegDecoder::Header* header) {
    std::size_t consumed = 0;
    try {
        decodeRowsOnce(bytes, lastRow, sink, wholeRaster, header, &consumed);
    } catch (const JpegError&) {
        const std::size_t end = consumed > 0 ? endBeforeLaterScanFault(bytes, consumed) : 0;
        if (end == 0) {
            throw;
        }
        // libjpeg read everything before the end without a fatal error, so this cannot fail there.
        decodeRowsOnce(bytes.first(end), lastRow, sink, wholeRaster, header, &consumed);
    }
}

// The rows the scan reads, from its first column on, in a raster laid out as decodeTop's.
class WindowSink : public RasterSink {
public:
    WindowSink(std::span<const int> wantedRows, int first)
        : RasterSink(wantedRows.empty() ? 0 : wantedRows.back(), nullptr), rows(wantedRows), column(first) {}
    bool wants(int y) const override { return std::binary_search(rows.begin(), rows.end(), y); }
    int firstColumn() const override { return column; }

private:
    std::span<const int> rows;
    int column;
};

Raster decodeRaster(std::span<const std::uint8_t> bytes, int lastRow, JpegDecoder::Header* header,
                    const JpegDecoder::RowsDecoded* rowsDecoded = nullptr) {
    RasterSink sink(lastRow, rowsDecoded);
    decodeRowsInto(bytes, lastRow, sink, true, header);
    return std::move(sink.picture);
}

Raster decodeWindowRaster(std::span<const std::uint8_t> bytes, std::span<const int> rows, int firstColumn,
                          JpegDecoder::Header* header) {
    WindowSink sink(rows, std::max(firstColumn, 0));
    decodeRowsInto(bytes, sink.last, sink, true, header);
    return std::move(sink.picture);
}

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// Reads a picture file and decodes it with decode(bytes); errors name the file.
template <typename Decode>
auto decodeFileWith(const std::string& path, const Decode& decode) {
    const std::vector<std::uint8_t> bytes = JpegDecoder::readFile(path);
    try {
        return decode(bytes);
    } catch (const StoreError& e) {
        e.rethrowFor(JpegDecoder::pictureSubject, path, "read");
    }
}

} // namespace

bool JpegDecoder::startsAsJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

JpegDecoder::Header JpegDecoder::readHeader(std::span<const std::uint8_t> bytes) {
    Decompressor d;
    Header header;
    openAndReadHeader(d, bytes, &header);
    return header;
}

Raster JpegDecoder::decode(std::span<const std::uint8_t> bytes, Header* header) {
    return decodeRaster(bytes, -1, header);
}

Raster JpegDecoder::decode(std::span<const std::uint8_t> bytes, const RowsDecoded& rowsDecoded) {
    return decodeRaster(bytes, -1, nullptr, &rowsDecoded);
}

Raster JpegDecoder::decodeTop(std::span<const std::uint8_t> bytes, int lastRow, Header* header) {
    return decodeRaster(bytes, std::max(lastRow, 0), header);
}

Raster JpegDecoder::decodeWindow(std::span<const std::uint8_t> bytes, std::span<const int> rows,
                                 int firstColumn, Header* header) {
    return decodeWindowRaster(bytes, rows, firstColumn, header);
}

std::vector<std::uint8_t> JpegDecoder::readFile(const std::string& path) {
    const auto failure = [&](const std::string& reason) {
        return FailureOn(pictureSubject, path, "read", reason);
    };
    ReadOnlyFile file(path);
    if (file.openError() != 0) {
        throw failure(errnoText(file.openError()));
    }
    struct stat info {};
    if (const int error = file.status(info); error != 0) {
        throw failure(errnoText(error));
    }
    if (S_ISDIR(info.st_mode)) {
        throw failure("it is a folder, not a file");
    }
    std::vector<std::uint8_t> bytes;
    const bool sized = S_ISREG(info.st_mode) && info.st_size > 0;
    if (const int error = file.readToEnd(bytes, sized ? static_cast<std::size_t>(info.st_size) + 1 : 65536);
        error != 0) {
        throw failure(errnoText(error));
    }
    return bytes;
}

void JpegDecoder::decodeRows(std::span<const std::uint8_t> bytes, RowSink& sink, Header* header) {
    decodeRowsInto(bytes, -1, sink, false, header);
}

void JpegDecoder::decodeFileRows(const std::string& path, RowSink& sink, Header* header) {
    decodeFileWith(path, [&](std::span<const std::uint8_t> bytes) { decodeRows(bytes, sink, header); });
}

Raster JpegDecoder::decodeFile(const std::string& path, Header* header) {
    return decodeFileWith(
        path, [&](std::span<const std::uint8_t> bytes) { return decodeRaster(bytes, -1, header); });
}

Raster JpegDecoder::decodeFileWindow(const std::string& path, std::span<const int> rows, int firstColumn,
                                     Header* header) {
    return decodeFileWith(path, [&](std::span<const std::uint8_t> bytes) {
        return decodeWindowRaster(bytes, rows, firstColumn, header);
    });
}
