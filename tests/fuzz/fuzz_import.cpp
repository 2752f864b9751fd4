// libFuzzer target for the picture import in memory: whatever decodes is mapped to 800 x 600 by
// nearest neighbour and encoded, and the result decodes again as an 800 x 600 colour picture,
// progressive exactly when the source has more than one scan. The import itself decodes row by row
// and keeps only the rows it maps; its picture must be, byte for byte, the one made from the full
// decode.

#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "pictureimport.h"
#include "scaling.h"
#include "segmentmutator.h"
#include "storeerror.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, const JpegDecoder::Header& h) {
    std::fprintf(stderr, "\n*** fuzz_import invariant broken: %s (picture %d x %d, %d components, %s)\n",
                 what, h.width, h.height, h.components, h.multipleScans ? "multi-scan" : "single scan");
    std::abort();
}

// Each run decodes the whole source; bigger ones would make runs slow without new paths.
constexpr std::uint64_t fuzzPixelCap = 4'000'000;

std::optional<Raster> decodeOrNothing(std::span<const std::uint8_t> bytes, JpegDecoder::Header* header) {
    try {
        return JpegDecoder::decode(bytes, header);
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

// Nearest neighbour: target (x, y) is the source pixel under its centre.
void checkScaledPixels(const Raster& source, const Raster& scaled, const JpegDecoder::Header& h) {
    static constexpr int probes[][2] = {{0, 0},     {799, 599}, {799, 0}, {0, 599},
                                        {400, 300}, {123, 457}, {641, 77}};
    for (const auto& p : probes) {
        const int sx = static_cast<int>((2 * std::int64_t{p[0]} + 1) * source.width / 1600);
        const int sy = static_cast<int>((2 * std::int64_t{p[1]} + 1) * source.height / 1200);
        if (std::memcmp(scaled.row(p[1]) + 3 * p[0], source.row(sy) + 3 * sx, 3) != 0) {
            fail("the scaling did not copy the pixel under the target pixel's centre", h);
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
        return 0;
    }
    if (std::uint64_t(header.width) * std::uint64_t(header.height) > fuzzPixelCap) {
        return 0;
    }
    std::optional<std::vector<std::uint8_t>> imported;
    try {
        imported = ImportedJpeg(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "fuzz input");
    } catch (const StoreError&) {
    }
    const std::optional<Raster> source = decodeOrNothing(bytes, &header);
    if (!source) {
        return 0;
    }
    const Raster scaled = ScaleNearest(*source, 800, 600);
    if (scaled.width != 800 || scaled.height != 600 || scaled.rgb.size() != 800u * 600u * 3u) {
        fail("the scaling did not give 800 x 600", header);
    }
    checkScaledPixels(*source, scaled, header);
    const std::vector<std::uint8_t> encoded = JpegEncoder::encode(scaled, header.multipleScans);
    if (!imported || *imported != encoded) {
        fail(imported ? "the import's picture differs from the one made of the full decode"
                      : "the import refused a picture that decodes in full",
             header);
    }
    JpegDecoder::Header again;
    const std::optional<Raster> back = decodeOrNothing(encoded, &again);
    if (!back || back->width != 800 || back->height != 600 || again.components != 3 ||
        again.multipleScans != header.multipleScans) {
        fail("the encoded picture does not decode back at 800 x 600", header);
    }
    return 0;
}
