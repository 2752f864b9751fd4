#include "carids.h"

#include "integerconversion.h"

#include <algorithm>

std::string NextFreeCarId(const std::vector<std::string>& ids) {
    // Among n IDs the smallest free number is at most n + 1, so only those numbers need marking.
    std::vector<bool> used(ids.size() + 2, false);
    for (const auto& id : ids) {
        const std::int32_t n = ConvertIntegerOr(id, 0);
        if (n > 0 && static_cast<std::size_t>(n) < used.size()) {
            used[static_cast<std::size_t>(n)] = true;
        }
    }
    const auto free = std::find(used.begin() + 1, used.end(), false);
    return PaddedCarId(static_cast<int>(free - used.begin()));
}

std::string PaddedCarId(int n) {
    std::string id = std::to_string(n);
    if (id.size() < 3) {
        id.insert(0, 3 - id.size(), '0');
    }
    return id;
}
