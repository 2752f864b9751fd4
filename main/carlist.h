#pragma once

#include <string>
#include <vector>

// The car list of both selectors: one display name per car record, in the order the sort menu chose.
enum class SortOrder { Name, Speed, Acceleration, Handling, Total };

// Display names as stored (bytes), from a fresh read of the car profile file.
std::vector<std::string> BuildCarList(SortOrder order);

// Ascending by the texts' unsigned byte codes, case-sensitive ("Zonda" before "alfa"); stable.
void SortByName(std::vector<std::string>& entries);
// Descending by the integer before each entry's first blank (0 when there is none); stable.
void SortByValue(std::vector<std::string>& entries);
void SwapEntries(std::vector<std::string>& entries, std::size_t a, std::size_t b);
