/*
 * Builds the car list for the selectors from a fresh read of the profile file. Each car section
 * gives its NAME, and for the value orders a key text is placed before the name with a blank. Both
 * sorts rank indices with std::stable_sort and then move the strings into that order by exchanges
 * through SwapEntries, so equal keys keep the file's section order. For a value order the key is
 * cut off again after sorting, so callers only ever get names.
 */
#include "carlist.h"

#include "integerconversion.h"
#include "profilefile.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Puts entries[order[i]] at position i, by exchanges only.
void applyOrder(std::vector<std::string>& entries, std::vector<std::size_t> order) {
    // position and atPosition stay inverse permutations of each other through the loop, and places
    // below i already hold their final entry; each step therefore looks up where order[i]'s entry
    // went after the earlier exchanges.
    std::vector<std::size_t> position(order.size());   // where each original entry is now
    std::vector<std::size_t> atPosition(order.size()); // which original entry stands at each place
    std::iota(position.begin(), position.end(), 0);
    std::iota(atPosition.begin(), atPosition.end(), 0);
    // order must be a permutation of 0..n-1, with n the number of entries. Example: entries A,B,C
    // and order 2,0,1: i=0 swaps places 0 and 2 (C,B,A, with A now at 2); i=1 finds A at 2 and
    // swaps places 1 and 2 (C,A,B); at i=2 B is already in place.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t from = position[order[i]];
        if (from != i) {
            SwapEntries(entries, i, from);
            const std::size_t displaced = atPosition[i];
            position[displaced] = from;
            atPosition[from] = displaced;
            position[order[i]] = i;
            atPosition[i] = order[i];
        }
    }
}

// The key is the text before the first blank as ConvertIntegerOr reads it, with 0 as its fallback;
// an entry without a blank also counts as 0.
std::int32_t sortKey(const std::string& entry) {
    const auto blank = entry.find(' ');
    if (blank == std::string::npos) {
        return 0;
    }
    return ConvertIntegerOr(std::string_view(entry).substr(0, blank), 0);
}

// Hand-edited values can add up past the 32-bit range; the total then stays at its end.
std::int32_t saturatedSum(std::int64_t a, std::int64_t b, std::int64_t c) {
    // Example: 2000000000 + 2000000000 + 0 is 4000000000 in 64 bits and clamps to 2147483647.
    const std::int64_t sum = a + b + c;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void SwapEntries(std::vector<std::string>& entries, std::size_t a, std::size_t b) {
    entries[a].swap(entries[b]);
}

// Both sorts give exactly the order of an exchange sort of adjacent pairs that swaps only strictly
// misordered neighbours (which is stable), in O(n log n).
void SortByName(std::vector<std::string>& entries) {
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a] < entries[b]; });
    applyOrder(entries, std::move(order));
}

void SortByValue(std::vector<std::string>& entries) {
    std::vector<std::int32_t> keys(entries.size());
    // Keys are parsed once per entry rather than again in every comparison.
    std::transform(entries.begin(), entries.end(), keys.begin(), sortKey);
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] > keys[b]; });
    applyOrder(entries, std::move(order));
}

std::vector<std::string> BuildCarList(SortOrder order) {
    ProfileFile profile;
    std::vector<std::string> entries;
    profile.ListSections(entries);
    // names and every prefix list below are indexed in step with entries, the section list.
    const std::vector<std::string> names = profile.ReadTexts(entries, "NAME", "");

    std::vector<std::string> prefixes;
    switch (order) {
    case SortOrder::Name:
        break;
    case SortOrder::Speed:
        prefixes = profile.ReadTexts(entries, "SPEED", "0");
        break;
    case SortOrder::Acceleration:
        prefixes = profile.ReadTexts(entries, "ACCEL", "0");
        break;
    case SortOrder::Handling:
        prefixes = profile.ReadTexts(entries, "HANDLING", "0");
        break;
    case SortOrder::Total: {
        const auto speed = profile.ReadNumbers(entries, "SPEED", 0);
        const auto accel = profile.ReadNumbers(entries, "ACCEL", 0);
        const auto handling = profile.ReadNumbers(entries, "HANDLING", 0);
        prefixes.resize(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The total is turned back into text so that sortKey reads it the same way as the
            // single values.
            prefixes[i] = std::to_string(saturatedSum(speed[i], accel[i], handling[i]));
        }
        break;
    }
    }

    if (order == SortOrder::Name) {
        // In name order the section names are dropped and the display names themselves are sorted.
        entries = names;
        SortByName(entries);
        return entries;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Only the first blank separates key and name, so a name that contains blanks is still
        // joined correctly.
        entries[i] = prefixes[i] + " " + names[i];
    }
    SortByValue(entries);
    for (auto& entry : entries) {
        // Every entry got a blank from the join above, so find never returns npos here.
        entry.erase(0, entry.find(' ') + 1);
    }
    return entries;
}
