#pragma once

#include <cstddef>

// The benchmarks' own count of the heap: malloc, calloc, realloc, free and the aligned allocations
// are counted (the program's, the C++ library's and libjpeg's alike), so that the peak of what an
// operation holds at once shows, however much the allocator had kept from before. Resident memory
// cannot show that: an operation that takes no more than an earlier one gave back rises by nothing.
namespace HeapPeak {
// Starts a new peak at the bytes held now.
void reset();
// The most bytes held since the last reset, above what was held at it.
std::size_t riseSinceReset();
} // namespace HeapPeak
