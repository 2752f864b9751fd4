#pragma once

#include <string>
#include <vector>

// The ID a new car gets: the smallest positive number that no given ID stands for, written in
// decimal with leading zeros to three digits ("001", "042", "1000"). IDs are read by the program's
// integer conversion, so "7", "007" and "$7" all stand for 7; an ID that is no number stands for 0
// and blocks nothing.
std::string NextFreeCarId(const std::vector<std::string>& ids);

// n in decimal, with leading zeros to at least three digits.
std::string PaddedCarId(int n);
