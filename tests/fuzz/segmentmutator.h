#pragma once

#include <cstddef>
#include <cstdint>

// libjpeg is not instrumented, so coverage tells a fuzzer little about the decoder; mutations of
// whole segments (repeat a scan, drop a table, reorder, cut inside one, make the picture taller)
// reach the states that byte flips rarely find. Half of the mutations stay libFuzzer's own. For the
// LLVMFuzzerCustomMutator of the picture targets.
std::size_t MutateJpegSegments(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed);
