// libFuzzer target for picture decoding: any bytes either decode or throw the store's exception, and
// the window decode the scan uses (a few rows, from a column on) agrees with the full one the windows
// use, pixel for pixel.

#include "jpegdecoder.h"
#include "jpegerror.h"
#include "segmentmutator.h"
#include "storeerror.h"

#include <array>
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

// Pictures up to the scan's own size (800 x 600) decode fully. A bigger one takes tens of
// milliseconds an input under the sanitizers (two decodes of a multi-scan picture of 4 megapixels,
// half a second), and a run that once keeps one in its corpus spends most of its time mutating it;
// the store's code has no path that only a bigger picture takes. Bigger ones still take the header
// path, and those above maxPixels the size refusal.
constexpr std::uint64_t fuzzPixelCap = 800 * 600;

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

// Where the input's window lies: three rows, ascending, and a first column, chosen by the input's size
// so that the crop and skip edges fall everywhere (and past the picture) as the fuzzer works; inputs
// of the scan's picture size get the scan's own windows.
struct Window {
    std::array<int, 3> rows;
    int firstColumn;
};

Window windowFor(std::size_t size, const JpegDecoder::Header& h) {
    if (h.width == 800 && h.height == 600) {
        return size % 2 == 0 ? Window{{58, 89, 118}, 587} : Window{{163, 194, 223}, 587};
    }
    const auto pick = [&](int shift, int range) {
        return static_cast<int>((size >> shift) % static_cast<std::size_t>(range));
    };
    const int first = pick(4, h.height + 2);
    const int second = first + 1 + pick(1, 24);
    return {{first, second, second + 1 + pick(2, 24)}, pick(0, h.width + 2)};
}

void checkWindow(const Raster& full, const std::optional<Raster>& window, const Window& w,
                 const JpegDecoder::Header& h) {
    if (!window) {
        return;
    }
    const int rows = std::min(w.rows.back(), h.height - 1) + 1;
    if (window->width != h.width || window->height != rows ||
        window->rgb.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(h.width) * 3) {
        fail("decodeWindow's raster is not laid out as the top rows to its last row", h);
    }
    const int first = std::min(w.firstColumn, h.width);
    const std::size_t bytes = static_cast<std::size_t>(h.width - first) * 3;
    for (const int y : w.rows) {
        if (y < rows && std::memcmp(window->row(y) + 3 * first, full.row(y) + 3 * first, bytes) != 0) {
            std::fprintf(stderr, "differing row: %d, from column %d\n", y, first);
            fail("decodeWindow's pixels differ from the full decode", h);
        }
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
        if (attempt([&] { return JpegDecoder::decode(bytes); }) || attempt([&] {
                return JpegDecoder::decodeWindow(bytes, std::array{58, 89, 118}, 587);
            })) {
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
    // One window decode an input: a multi-scan picture's rows take all of its scans, so a second
    // decode would cost nearly as much as the full one again.
    const Window window = windowFor(size, header);
    JpegDecoder::Header windowHeader;
    const std::optional<Raster> windowPixels = attempt(
        [&] { return JpegDecoder::decodeWindow(bytes, window.rows, window.firstColumn, &windowHeader); });

    if (header.components == 4 && (full || windowPixels)) {
        fail("a four-component picture decoded", header);
    }
    if (windowPixels && !sameHeader(windowHeader, header)) {
        fail("decodeWindow reports another header than readHeader", header);
    }
    // The windows show what the scan measures: a picture the one can read, the other can read too.
    if (full.has_value() != windowPixels.has_value()) {
        fail("the full decode and the window decode disagree on whether the picture reads", header);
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
    checkWindow(*full, windowPixels, window, header);

    return 0;
}
