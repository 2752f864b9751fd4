#pragma once

#include <optional>
#include <string>
#include <vector>

// What the car profile file at ProfilePath() holds now, read by a profile object of its own.
// A key that is not there is none, which tells it apart from a key with an empty value.
std::optional<std::string> ProfileValue(const std::string& section, const std::string& key);
std::vector<std::string> ProfileSections();
