#include "scaling.h"

#include "storeerror.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// floor((t + 0.5) * source / target) in integers; below source for every t < target.
int sourceIndex(int t, int source, int target) {
    const std::uint64_t index =
        (2 * std::uint64_t(t) + 1) * std::uint64_t(source) / (2 * std::uint64_t(target));
    return index < std::uint64_t(source) ? static_cast<int>(index) : source - 1;
}

} // namespace

Raster ScaleNearest(const Raster& source, int targetWidth, int targetHeight) {
    if (source.empty()) {
        throw StoreError("Cannot scale an empty picture");
    }
    if (source.rgb.size() !=
        static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) * 3) {
        throw StoreError("Cannot scale the picture: its pixel data does not match its size");
    }
    if (targetWidth < 1 || targetHeight < 1) {
        throw StoreError("Cannot scale a picture to " + std::to_string(targetWidth) + " by " +
                         std::to_string(targetHeight) + " pixels");
    }

    Raster target(targetWidth, targetHeight);
    const std::size_t rowBytes = static_cast<std::size_t>(targetWidth) * 3;
    const bool sameWidth = targetWidth == source.width;
    std::vector<std::size_t> columnOffset(sameWidth ? 0 : static_cast<std::size_t>(targetWidth));
    for (int x = 0; !sameWidth && x < targetWidth; ++x) {
        columnOffset[static_cast<std::size_t>(x)] =
            static_cast<std::size_t>(sourceIndex(x, source.width, targetWidth)) * 3;
    }

    int previous = -1;
    for (int y = 0; y < targetHeight; ++y) {
        const int sourceRow = sourceIndex(y, source.height, targetHeight);
        std::uint8_t* out = target.row(y);
        if (sourceRow == previous) {
            std::memcpy(out, target.row(y - 1), rowBytes);
            continue;
        }
        previous = sourceRow;
        const std::uint8_t* in = source.row(sourceRow);
        if (sameWidth) {
            std::memcpy(out, in, rowBytes);
            continue;
        }
        for (const std::size_t offset : columnOffset) {
            std::memcpy(out, in + offset, 3);
            out += 3;
        }
    }
    return target;
}
