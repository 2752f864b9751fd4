// libFuzzer target for picture decoding: any bytes either decode or throw the store's exception, and
// the early-stopping decode the scan uses agrees with the full one the windows use, row for row.

#include "jpegdecoder.h"
#include "jpegerror.h"
#include "segmentmutator.h"
#include "storeerror.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, const JpegDecoder::Header& h) {
    std::fprintf(stderr, "\n*** fuzz_picture invariant broken: %s (picture %d x %d, %d components, %s)\n",
                 what, h.width, h.height, h.components, h.multipleScans ? "multi-scan" : "single scan");
    std::abort();
}

// Bigger pictures would make each run slow; the size refusal above maxPixels is still exercised.
constexpr std::uint64_t fuzzPixelCap = 4'000'000;

template <typename F>
std::optional<Raster> attempt(F&& decodeCall) {
    try {
        return decodeCall();
    } catch (const StoreError&) { // JpegError is one too
        return std::nullopt;
    }
}

bool sameHeader(const JpegDecoder::Header& a, const JpegDecoder::Header& b) {
    return a.width == b.width && a.height == b.height && a.components == b.components &&
           a.multipleScans == b.multipleScans;
}

void checkTop(const Raster& full, const std::optional<Raster>& top, int lastRow,
              const JpegDecoder::Header& h) {
    if (!top) {
        return;
    }
    const int rows = std::min(lastRow, h.height - 1) + 1;
    if (top->width != h.width || top->height != rows ||
        top->rgb.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(h.width) * 3) {
        fail("decodeTop's raster does not hold exactly the rows asked for", h);
    }
    const std::size_t rowBytes = static_cast<std::size_t>(h.width) * 3;
    if (std::memcmp(top->rgb.data(), full.rgb.data(), rowBytes * static_cast<std::size_t>(rows)) != 0) {
        for (int y = 0; y < rows; ++y) {
            if (std::memcmp(top->row(y), full.row(y), rowBytes) != 0) {
                std::fprintf(stderr, "first differing row: %d of %d\n", y, rows);
                break;
            }
        }
        fail("decodeTop's rows differ from the full decode", h);
    }
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return MutateJpegSegments(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);

    JpegDecoder::Header header;
    try {
        header = JpegDecoder::readHeader(bytes);
    } catch (const StoreError&) {
        // No header, no picture: every decode must refuse too.
        if (attempt([&] { return JpegDecoder::decode(bytes); }) ||
            attempt([&] { return JpegDecoder::decodeTop(bytes, 127); })) {
            fail("a picture without a readable header decoded", header);
        }
        return 0;
    }
    const std::uint64_t pixels = std::uint64_t(header.width) * std::uint64_t(header.height);
    if (pixels > JpegDecoder::maxPixels) {
        if (attempt([&] { return JpegDecoder::decode(bytes); })) {
            fail("a picture above the pixel limit decoded", header);
        }
        return 0;
    }
    if (pixels > fuzzPixelCap) {
        return 0;
    }

    JpegDecoder::Header fullHeader;
    const std::optional<Raster> full = attempt([&] { return JpegDecoder::decode(bytes, &fullHeader); });
    // One decode of the top rows an input, to row 127 or 239 (past a regular car's last scanned row,
    // 118, and a bonus car's, 223): a multi-scan picture's top rows take all of its scans, so a second
    // decode would cost nearly as much as the full one again.
    const int lastRow = size % 2 == 0 ? 127 : 239;
    JpegDecoder::Header topHeader;
    const std::optional<Raster> top =
        attempt([&] { return JpegDecoder::decodeTop(bytes, lastRow, &topHeader); });

    if (header.components == 4 && (full || top)) {
        fail("a four-component picture decoded", header);
    }
    if (top && !sameHeader(topHeader, header)) {
        fail("decodeTop reports another header than readHeader", header);
    }
    // The windows show what the scan measures: a picture the one can read, the other can read too.
    if (full.has_value() != top.has_value()) {
        fail("the full decode and the decode of the top rows disagree on whether the picture reads", header);
    }
    if (!full) {
        return 0;
    }
    if (!sameHeader(fullHeader, header)) {
        fail("decode reports another header than readHeader", header);
    }
    if (full->width != header.width || full->height != header.height ||
        full->rgb.size() != static_cast<std::size_t>(pixels) * 3) {
        fail("the raster does not have the header's size", header);
    }
    checkTop(*full, top, lastRow, header);

    return 0;
}
