/*
 * Nearest-neighbour scaling driven one source row at a time. The NearestScaler constructor rejects
 * an empty source or target. When the width changes, it also precomputes the byte offset of each
 * target column's source pixel. It then picks the first source row wanted. Each take() fills the
 * next target row from the given row, copies that row into every following target row mapped to
 * the same source row, and then records the next source row wanted, or -1 once the target is full.
 * ScaleNearest checks the raster, offers every row through takes(), and moves the finished raster
 * out.
 */
#include "scaling.h"

#include "storeerror.h"

#include <cstring>
#include <string>

namespace {

// floor((t + 0.5) * source / target) in integers; below source for every t < target.
int sourceIndex(int t, int source, int target) {
    // Doubling both sides keeps the half-pixel centre in integers, and 64-bit products keep
    // (2t+1)*source from overflowing. Example: t=1, source=10, target=4 gives 3*10/8 = 3, the
    // floor of 3.75.
    const std::uint64_t index =
        (2 * std::uint64_t(t) + 1) * std::uint64_t(source) / (2 * std::uint64_t(target));
    // For t in [0, target), (2t+1)/(2*target) is below 1, so the index is already below source;
    // the clamp only catches t at or past target.
    return index < std::uint64_t(source) ? static_cast<int>(index) : source - 1;
}

} // namespace

NearestScaler::NearestScaler(int sourceWidth_, int sourceHeight_, int targetWidth, int targetHeight)
    : sourceWidth(sourceWidth_), sourceHeight(sourceHeight_) {
    if (sourceWidth < 1 || sourceHeight < 1) {
        throw StoreError("Cannot scale an empty picture");
    }
    if (targetWidth < 1 || targetHeight < 1) {
        throw StoreError("Cannot scale a picture to " + std::to_string(targetWidth) + " by " +
                         std::to_string(targetHeight) + " pixels");
    }
    target = Raster(targetWidth, targetHeight);
    // Equal widths leave columnOffset empty, which take() reads as a straight copy of the whole
    // row.
    if (targetWidth != sourceWidth) {
        columnOffset.resize(static_cast<std::size_t>(targetWidth));
        for (int x = 0; x < targetWidth; ++x) {
            columnOffset[static_cast<std::size_t>(x)] =
                static_cast<std::size_t>(sourceIndex(x, sourceWidth, targetWidth)) * 3;
        }
    }
    // Target row 0 need not come from source row 0: with source height 10 and target height 4 it
    // is source row 1.
    nextSourceRow = sourceIndex(0, sourceHeight, targetHeight);
}

void NearestScaler::take(int y, const std::uint8_t* rgb) {
    // nextSourceRow only advances inside take(), so the wanted rows must arrive in ascending
    // order.
    if (y != nextSourceRow) {
        return; // no target row takes it
    }
    const std::size_t rowBytes = static_cast<std::size_t>(target.width) * 3;
    std::uint8_t* first = target.row(nextTargetRow);
    if (columnOffset.empty()) {
        std::memcpy(first, rgb, rowBytes);
    } else {
        std::uint8_t* out = first;
        for (const std::size_t offset : columnOffset) {
            std::memcpy(out, rgb + offset, 3);
            out += 3;
        }
    }
    // Every later target row under the same source row is a copy of this one.
    for (++nextTargetRow; nextTargetRow < target.height; ++nextTargetRow) {
        // When shrinking, the next target row can map several source rows further on, and the rows
        // in between are never asked for.
        const int row = sourceIndex(nextTargetRow, sourceHeight, target.height);
        if (row != y) {
            nextSourceRow = row;
            return;
        }
        std::memcpy(target.row(nextTargetRow), first, rowBytes);
    }
    // -1 matches no row, so takes() is false for the rest of the source.
    nextSourceRow = -1;
}

Raster ScaleNearest(const Raster& source, int targetWidth, int targetHeight) {
    if (source.empty()) {
        throw StoreError("Cannot scale an empty picture");
    }
    // Keeps source.row() pointers inside a pixel buffer of exactly width*height*3 bytes.
    if (source.rgb.size() !=
        static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) * 3) {
        throw StoreError("Cannot scale the picture: its pixel data does not match its size");
    }
    NearestScaler scaler(source.width, source.height, targetWidth, targetHeight);
    for (int y = 0; y < source.height; ++y) {
        if (scaler.takes(y)) {
            scaler.take(y, source.row(y));
        }
    }
    // The scaler is local, so its raster is moved out through takeResult() rather than copied.
    return scaler.takeResult();
}
