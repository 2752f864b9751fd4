/*
 * Mutates a fuzz input either with libFuzzer's own byte mutator or by editing whole segments that
 * JpegSegments finds. A minstd_rand seeded from the seed makes every choice, so one seed always
 * gives the same mutation of a given input. Segment edits work on a copy and use offsets taken
 * from the unchanged input. They are copied back into data only when the result is neither empty
 * nor larger than maxSize.
 */
#include "segmentmutator.h"

#include "jpegsegments.h"

#include <cstring>
#include <random>
#include <span>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

std::size_t MutateJpegSegments(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed) {
    std::minstd_rand random(seed);
    const auto pieces = JpegSegments(std::span<const std::uint8_t>(data, size));
    // Half of the seeds, and any input with fewer than two pieces, go straight to libFuzzer's
    // mutator.
    if (random() % 2 == 0 || pieces.size() < 2) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    std::vector<std::uint8_t> out(data, data + size);
    // Indexes run from 1 to size-1, so the first piece is never picked; with 4 pieces, a and b
    // come from 1, 2 and 3 and may be the same piece.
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
        // Keeps a.begin plus 0 to the piece's full length in bytes: a piece spanning 10 to 14
        // leaves 10 to 14 bytes.
        out.resize(a.begin + random() % (a.end - a.begin + 1));
        break;
    case 4: { // mutate the bytes of one piece only
        std::vector<std::uint8_t> piece = pieceA;
        // Sixteen spare bytes let the mutator grow the piece, which starts at its own length.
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
    // Falling back here sees data untouched, since nothing is copied into it before this check.
    if (out.size() > maxSize || out.empty()) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    std::memcpy(data, out.data(), out.size());
    return out.size();
}
