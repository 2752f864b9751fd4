#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TempFolder;

// Runs a shell command; fails the calling test when it exits non-zero.
void RunOrFail(const std::string& command);

// libjpeg's own cjpeg on a PNM file (see pnm.h), in a scratch folder: the reference encoder.
std::vector<std::uint8_t> Cjpeg(const TempFolder& scratch, const std::string& pnm,
                                const std::string& options);
