#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One piece of a JPEG file as a decoder walks it: a marker with its segment, and for a scan (SOS) the
// entropy-coded data after it as well, up to the next marker that is no restart.
struct JpegSegment {
    int marker = 0;          // 0 for bytes where no marker stands, or a segment cut off by the end
    std::size_t begin = 0;   // the marker's 0xFF
    std::size_t end = 0;     // one past the segment and, for a scan, its data
    std::size_t payload = 0; // the segment after its length field
    std::size_t payloadEnd = 0;
};

// The file cut into its pieces in file order. SOI, EOI, TEM and the restarts have no length field.
// Damage ends the walk: the rest of the file becomes one last piece of marker 0.
std::vector<JpegSegment> JpegSegments(std::span<const std::uint8_t> bytes);

// SOF0 to SOF15 (but DHT, JPG and DAC, which share that range).
bool IsFrameHeader(int marker);

// A copy whose first frame header declares another size; throws std::runtime_error without one.
std::vector<std::uint8_t> WithDeclaredSize(std::vector<std::uint8_t> jpeg, int width, int height);

// A copy in which the last scan stands `copies` times in a row: a file that is whole but for its
// count of scans, each of them one more pass over the whole picture.
std::vector<std::uint8_t> RepeatedLastScan(const std::vector<std::uint8_t>& jpeg, int copies);
