// libFuzzer target for picture decoding: any bytes either decode or throw the store's exception, the
// early-stopping decode agrees with the full one row for row, and whatever decodes goes through the
// import's scaling and encoding and decodes again.

#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "jpegerror.h"
#include "jpegsegments.h"
#include "scaling.h"
#include "storeerror.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <span>
#include <utility>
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

// Nearest neighbour: target (x, y) is the source pixel under its centre.
void checkScaledPixels(const Raster& source, const Raster& scaled, const JpegDecoder::Header& h) {
    static constexpr int probes[][2] = {{0, 0},     {799, 599}, {799, 0}, {0, 599},
                                        {400, 300}, {123, 457}, {641, 77}};
    for (const auto& p : probes) {
        const int sx = static_cast<int>((2 * std::int64_t{p[0]} + 1) * source.width / 1600);
        const int sy = static_cast<int>((2 * std::int64_t{p[1]} + 1) * source.height / 1200);
        if (std::memcmp(scaled.row(p[1]) + 3 * p[0], source.row(sy) + 3 * sx, 3) != 0) {
            fail("ScaleNearest did not copy the pixel under the target pixel's centre", h);
        }
    }
}

} // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// libjpeg is not instrumented, so coverage tells the fuzzer little about the decoder; mutations of
// whole segments (repeat a scan, drop a table, reorder, cut inside one, make the picture taller)
// reach the states that byte flips rarely find. Half of the mutations stay libFuzzer's own.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    std::minstd_rand random(seed);
    const auto pieces = JpegSegments(std::span<const std::uint8_t>(data, size));
    if (random() % 2 == 0 || pieces.size() < 2) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    std::vector<std::uint8_t> out(data, data + size);
    const auto& a = pieces[1 + random() % (pieces.size() - 1)];
    const auto& b = pieces[1 + random() % (pieces.size() - 1)];
    const auto pieceA = std::vector<std::uint8_t>(data + a.begin, data + a.end);
    switch (random() % 6) {
    case 0: // repeat a piece
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(a.end), pieceA.begin(), pieceA.end());
        break;
    case 1: // drop a piece
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(a.begin),
                  out.begin() + static_cast<std::ptrdiff_t>(a.end));
        break;
    case 2: // copy a piece in front of another
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(b.begin), pieceA.begin(), pieceA.end());
        break;
    case 3: // cut the file inside a piece
        out.resize(a.begin + random() % (a.end - a.begin + 1));
        break;
    case 4: { // mutate the bytes of one piece only
        std::vector<std::uint8_t> piece = pieceA;
        piece.resize(piece.size() + 16);
        piece.resize(LLVMFuzzerMutate(piece.data(), pieceA.size(), piece.size()));
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(a.begin),
                  out.begin() + static_cast<std::ptrdiff_t>(a.end));
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(a.begin), piece.begin(), piece.end());
        break;
    }
    default: // another size in the frame header: taller pictures stop early in decodeTop
        for (const auto& p : pieces) {
            if (IsFrameHeader(p.marker) && p.payloadEnd - p.payload >= 5) {
                const int height = 1 + static_cast<int>(random() % 700);
                const int newWidth = 1 + static_cast<int>(random() % 96);
                const int width =
                    random() % 2 == 0 ? newWidth : data[p.payload + 3] << 8 | data[p.payload + 4];
                out = WithDeclaredSize(std::move(out), width, height);
                break;
            }
        }
        break;
    }
    if (out.size() > maxSize || out.empty()) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    std::memcpy(data, out.data(), out.size());
    return out.size();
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
    JpegDecoder::Header topHeader;
    const std::optional<Raster> top127 =
        attempt([&] { return JpegDecoder::decodeTop(bytes, 127, &topHeader); });
    const std::optional<Raster> top239 = attempt([&] { return JpegDecoder::decodeTop(bytes, 239); });

    if (header.components == 4 && (full || top127 || top239)) {
        fail("a four-component picture decoded", header);
    }
    if (top127 && !sameHeader(topHeader, header)) {
        fail("decodeTop reports another header than readHeader", header);
    }
    // The windows show what the scan measures: a picture the one can read, the other can read too.
    if (full.has_value() != top127.has_value() || full.has_value() != top239.has_value()) {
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
    checkTop(*full, top127, 127, header);
    checkTop(*full, top239, 239, header);

    // What the picture import does with it.
    const Raster scaled = ScaleNearest(*full, 800, 600);
    if (scaled.width != 800 || scaled.height != 600 || scaled.rgb.size() != 800u * 600u * 3u) {
        fail("ScaleNearest did not give 800 x 600", header);
    }
    checkScaledPixels(*full, scaled, header);
    const std::vector<std::uint8_t> encoded = JpegEncoder::encode(scaled, header.multipleScans);
    JpegDecoder::Header again;
    const std::optional<Raster> back = attempt([&] { return JpegDecoder::decode(encoded, &again); });
    if (!back || back->width != 800 || back->height != 600 || again.components != 3 ||
        again.multipleScans != header.multipleScans) {
        fail("the encoded picture does not decode back at 800 x 600", header);
    }
    return 0;
}
