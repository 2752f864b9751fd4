/*
 * Cuts a JPEG byte stream into marker segments the way a decoder walks it, and builds altered test
 * files from that cut. JpegSegments moves from marker to marker by each segment's length field and
 * runs a scan on through its entropy-coded data. Anything that breaks the pattern becomes one
 * final piece of marker 0. WithDeclaredSize and RepeatedLastScan both search that list and splice
 * the bytes of the pieces they find.
 */
#include "jpegsegments.h"

#include <stdexcept>

namespace {

bool isRestart(int marker) { return marker >= 0xD0 && marker <= 0xD7; }

bool standsAlone(int marker) {
    return marker == 0x01 || marker == 0xD8 || marker == 0xD9 || isRestart(marker);
}

} // namespace

std::vector<JpegSegment> JpegSegments(std::span<const std::uint8_t> b) {
    std::vector<JpegSegment> segments;
    std::size_t i = 0;
    while (i < b.size()) {
        JpegSegment s;
        s.begin = i;
        // A piece must start with 0xFF and a marker byte; 0x00 there is stuffing and 0xFF is fill,
        // so either counts as damage.
        if (i + 1 >= b.size() || b[i] != 0xFF || b[i + 1] == 0x00 || b[i + 1] == 0xFF) {
            s.end = b.size();
            segments.push_back(s);
            break;
        }
        const int marker = b[i + 1];
        s.payload = s.payloadEnd = s.end = i + 2;
        if (!standsAlone(marker)) {
            // The length is big-endian and counts its own two bytes: 0x00 0x11 = 17 ends the
            // segment at i + 19 with 15 payload bytes.
            const std::size_t length = i + 4 <= b.size() ? std::size_t{b[i + 2]} << 8 | b[i + 3] : 0;
            if (length < 2 || i + 2 + length > b.size()) {
                s.end = b.size();
                segments.push_back(s);
                break;
            }
            s.payload = i + 4;
            s.payloadEnd = s.end = i + 2 + length;
        }
        if (marker == 0xDA) {
            // Scan data ends at 0xFF followed by a real marker: stuffed 0xFF 0x00 and the restarts
            // RST0 to RST7 stay inside the scan, and with no such marker the scan runs to the end
            // of the file.
            while (s.end + 1 < b.size() &&
                   !(b[s.end] == 0xFF && b[s.end + 1] != 0x00 && !isRestart(b[s.end + 1]))) {
                ++s.end;
            }
            if (s.end + 1 >= b.size()) {
                s.end = b.size();
            }
        }
        s.marker = marker;
        segments.push_back(s);
        i = s.end;
    }
    return segments;
}

bool IsFrameHeader(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::vector<std::uint8_t> WithDeclaredSize(std::vector<std::uint8_t> jpeg, int width, int height) {
    for (const JpegSegment& s : JpegSegments(jpeg)) {
        if (IsFrameHeader(s.marker) && s.payloadEnd - s.payload >= 5) {
            // precision, then height and width, each in two bytes, high byte first
            jpeg[s.payload + 1] = static_cast<std::uint8_t>(height >> 8);
            jpeg[s.payload + 2] = static_cast<std::uint8_t>(height & 0xFF);
            jpeg[s.payload + 3] = static_cast<std::uint8_t>(width >> 8);
            jpeg[s.payload + 4] = static_cast<std::uint8_t>(width & 0xFF);
            return jpeg;
        }
    }
    throw std::runtime_error("the picture has no frame header");
}

std::vector<std::uint8_t> RepeatedLastScan(const std::vector<std::uint8_t>& jpeg, int copies) {
    const std::vector<JpegSegment> segments = JpegSegments(jpeg);
    const JpegSegment* last = nullptr;
    for (const JpegSegment& s : segments) {
        if (s.marker == 0xDA) {
            last = &s;
        }
    }
    if (last == nullptr) {
        throw std::runtime_error("the picture has no scan");
    }
    // The result is the bytes before the last scan, then that scan `copies` times, then everything
    // after it, so copies of 0 drops the scan.
    std::vector<std::uint8_t> bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(last->begin));
    for (int k = 0; k < copies; ++k) {
        bytes.insert(bytes.end(), jpeg.begin() + static_cast<long>(last->begin),
                     jpeg.begin() + static_cast<long>(last->end));
    }
    bytes.insert(bytes.end(), jpeg.begin() + static_cast<long>(last->end), jpeg.end());
    return bytes;
}
