/*
 * Tests the JPEG encoder by splitting its output into marker segments and checking them against
 * libjpeg's defaults for quality 90 with 4:2:0 sampling: the JFIF header, the quantisation and
 * Huffman tables, the frame header and, for progressive output, the scan script. Further tests
 * decode the output and measure the pixel error against the source. Others require a byte-for-byte
 * match with cjpeg run with the same options, on both a smooth picture and large noise. The
 * parameterised cases share smoothPicture and segmentsOf, and the last tests cover refused rasters
 * and libjpeg's width limit.
 */
#include "jpegencoder.h"

#include "externaltools.h"
#include "jpegdecoder.h"
#include "jpegerror.h"
#include "jpegsegments.h"
#include "pnm.h"
#include "storeerror.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jerror.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Property;
using testing::Throws;

// One marker with its own copy of the payload bytes, so tests can compare whole payloads with
// vector equality.
struct Segment {
    int marker = 0;
    std::vector<std::uint8_t> payload; // after the length field
};

// Copies each segment's byte range [payload, payloadEnd) out of the encoded buffer using the
// offsets JpegSegments reports. The marker test relies on SOI coming first and EOI last in this
// list.
std::vector<Segment> segmentsOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<Segment> segments;
    for (const JpegSegment& s : JpegSegments(bytes)) {
        segments.push_back({s.marker,
                            {bytes.begin() + static_cast<std::ptrdiff_t>(s.payload),
                             bytes.begin() + static_cast<std::ptrdiff_t>(s.payloadEnd)}});
    }
    return segments;
}

// Annex K, table K.1 and K.2, row by row.
constexpr std::array<int, 64> luminanceQuant = {
    16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
    69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};
constexpr std::array<int, 64> chrominanceQuant = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Position in the 8x8 block (row * 8 + column) of each zigzag index, by walking the anti-diagonals.
std::array<int, 64> zigzagOrder() {
    // Each anti-diagonal d holds the cells with row + column == d. On even d the row falls as j
    // rises and on odd d it rises, so the walk snakes. For example, d = 1 gives positions 1 and 8,
    // and d = 2 gives 16, 9, 2.
    std::array<int, 64> order{};
    int k = 0;
    for (int d = 0; d < 15; ++d) {
        for (int j = 0; j < 8; ++j) {
            const int row = d % 2 == 0 ? d - j : j;
            const int column = d - row;
            // From d = 8 on, some of the eight candidate rows fall outside the block and are
            // skipped, so k ends at exactly 64.
            if (row >= 0 && row < 8 && column >= 0 && column < 8) {
                order[static_cast<std::size_t>(k++)] = row * 8 + column;
            }
        }
    }
    return order;
}

// The table libjpeg writes for quality 90 (scale 20 %), in the file's zigzag order.
std::vector<std::uint8_t> qualityNinety(const std::array<int, 64>& table) {
    std::vector<std::uint8_t> zigzag;
    for (const int position : zigzagOrder()) {
        // Rounds to nearest: 16 gives (320 + 50) / 100 = 3, 11 gives 2, and chrominance 99 gives
        // 20. The clamp keeps every entry within the 8-bit range 1 to 255.
        const int scaled = (table[static_cast<std::size_t>(position)] * 20 + 50) / 100;
        zigzag.push_back(static_cast<std::uint8_t>(std::clamp(scaled, 1, 255)));
    }
    return zigzag;
}

// Annex K.3: code counts per length 1..16, then the symbols.
struct HuffmanTable {
    // counts always has 16 entries, and symbols holds as many bytes as the counts add up to (12
    // for both DC tables).
    std::vector<std::uint8_t> counts;
    std::vector<std::uint8_t> symbols;
};

const HuffmanTable luminanceDc = {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanTable chrominanceDc = {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanTable luminanceAc = {
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
     0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
     0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
     0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
     0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
     0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
     0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
     0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
     0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
     0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};
const HuffmanTable chrominanceAc = {
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
     0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62,
     0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
     0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54,
     0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
     0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94,
     0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
     0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
     0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
     0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};

// Smooth colour ramps with a soft bump: what quality 90 keeps closely.
Raster smoothPicture(int width, int height) {
    // The green channel cannot wrap: 150 * y / height is at most 149, and the bump peaks at 60, so
    // the sum stays at 249 or below. Red stays within 30 to 209.
    return PaintedRaster(width, height, [&](int x, int y, std::uint8_t* p) {
        const double dx = x - width * 0.6;
        const double dy = y - height * 0.4;
        const double bump = 60.0 * std::exp(-(dx * dx + dy * dy) / (width * height * 0.05));
        p[0] = static_cast<std::uint8_t>(30 + 180 * x / width);
        p[1] = static_cast<std::uint8_t>(40 + 150 * y / height + bump);
        p[2] = static_cast<std::uint8_t>(200 - 120 * (x + y) / (width + height));
    });
}

// What cjpeg writes with the settings the program's encoder uses.
std::vector<std::uint8_t> cjpegWithTheSameSettings(const TempFolder& scratch, const Raster& source,
                                                   bool progressive) {
    // The float DCT and 2x2 sampling must match the encoder exactly, or the byte comparison fails.
    return Cjpeg(scratch, Ppm(source),
                 std::string("-quality 90 -dct float -sample 2x2") + (progressive ? " -progressive" : ""));
}

struct EncodeCase {
    std::string name;
    bool progressive;
    int width, height;
};

class JpegEncoderOutput : public ::testing::TestWithParam<EncodeCase> {};

// Marker codes follow the JPEG standard: D8 is SOI, D9 is EOI, E0 to EF are APPn, FE is COM, DD is
// DRI, DB is DQT and DA is SOS.
TEST_P(JpegEncoderOutput, WritesTheAgreedMarkers) {
    const EncodeCase& c = GetParam();
    const std::vector<Segment> segments =
        segmentsOf(JpegEncoder::encode(smoothPicture(c.width, c.height), c.progressive));
    ASSERT_GE(segments.size(), 2u);
    EXPECT_EQ(segments.front().marker, 0xD8);
    EXPECT_EQ(segments.back().marker, 0xD9);

    int jfif = 0, scans = 0, frames = 0;
    // Indexed by the table id in the low two bits of each table's first byte.
    std::vector<std::vector<std::uint8_t>> quant(4);
    std::vector<std::vector<std::uint8_t>> scanHeaders;
    for (const Segment& s : segments) {
        const int m = s.marker;
        EXPECT_FALSE(m >= 0xE1 && m <= 0xEF) << "APP" << (m - 0xE0) << " written";
        EXPECT_NE(m, 0xFE) << "comment written";
        EXPECT_NE(m, 0xDD) << "restart interval written";
        if (m == 0xE0) {
            ++jfif;
            // Identifier with its NUL, version 1.01, units 0, density 1 by 1, and a 0 by 0
            // thumbnail.
            const std::vector<std::uint8_t> expected = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
            EXPECT_EQ(s.payload, expected) << "JFIF 1.01, no units, density 1:1, no thumbnail";
        } else if (m == 0xDB) {
            // One DQT segment may hold several tables. Each 8-bit table is one precision/id byte
            // plus 64 values, 65 bytes in all. A trailing remainder shorter than that is ignored.
            for (std::size_t i = 0; i + 65 <= s.payload.size(); i += 65) {
                ASSERT_EQ(s.payload[i] >> 4, 0) << "8-bit table expected";
                quant[s.payload[i] & 3].assign(s.payload.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                               s.payload.begin() + static_cast<std::ptrdiff_t>(i + 65));
            }
        } else if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            ++frames;
            EXPECT_EQ(m, c.progressive ? 0xC2 : 0xC0);
            // Height and width are big-endian 16-bit values. Luma has id 1, 2x2 sampling and table
            // 0, and both chroma components use 1x1 sampling and table 1.
            const std::vector<std::uint8_t> expected = {
                8, static_cast<std::uint8_t>(c.height >> 8), static_cast<std::uint8_t>(c.height & 0xFF),
                static_cast<std::uint8_t>(c.width >> 8), static_cast<std::uint8_t>(c.width & 0xFF), 3,
                // component ID, sampling (4:2:0), quantisation table
                1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
            EXPECT_EQ(s.payload, expected);
        } else if (m == 0xDA) {
            ++scans;
            scanHeaders.push_back(s.payload);
        }
    }
    EXPECT_EQ(jfif, 1);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(quant[0], qualityNinety(luminanceQuant));
    EXPECT_EQ(quant[1], qualityNinety(chrominanceQuant));
    EXPECT_EQ(scans, c.progressive ? 10 : 1);

    if (c.progressive) {
        // libjpeg's simple progression for YCbCr: components, Ss, Se, Ah/Al.
        const std::vector<std::vector<int>> script = {
            {1, 2, 3, 0, 0, 0x01}, {1, 1, 5, 0x02},  {3, 1, 63, 0x01},      {2, 1, 63, 0x01},
            {1, 6, 63, 0x02},      {1, 1, 63, 0x21}, {1, 2, 3, 0, 0, 0x10}, {3, 1, 63, 0x10},
            {2, 1, 63, 0x10},      {1, 1, 63, 0x10}};
        ASSERT_EQ(scanHeaders.size(), script.size());
        for (std::size_t k = 0; k < script.size(); ++k) {
            const std::vector<std::uint8_t>& h = scanHeaders[k];
            std::vector<int> seen;
            // h[0] is the component count, and each component takes an id byte and a
            // table-selector byte. With three components the ids sit at 1, 3 and 5, and the tail
            // from byte 7 holds Ss, Se and Ah/Al.
            for (int j = 0; j < h[0]; ++j) {
                seen.push_back(h[1 + 2 * j]);
            }
            for (std::size_t j = 1 + 2 * std::size_t{h[0]}; j < h.size(); ++j) {
                seen.push_back(h[j]);
            }
            EXPECT_EQ(seen, script[k]) << "scan " << k + 1;
        }
    }
}

TEST(JpegEncoder, BaselineCarriesTheStandardHuffmanTables) {
    const std::vector<Segment> segments = segmentsOf(JpegEncoder::encode(smoothPicture(64, 48), false));
    std::vector<std::pair<int, HuffmanTable>> found;
    for (const Segment& s : segments) {
        if (s.marker != 0xC4) {
            continue;
        }
        // A DHT segment may bundle tables. Each one is a class/id byte, 16 counts, then as many
        // symbols as the counts add up to. The ASSERT_LE stops a bad count from reading past the
        // payload.
        std::size_t i = 0;
        while (i + 17 <= s.payload.size()) {
            HuffmanTable t;
            t.counts.assign(s.payload.begin() + static_cast<std::ptrdiff_t>(i + 1),
                            s.payload.begin() + static_cast<std::ptrdiff_t>(i + 17));
            std::size_t total = 0;
            for (const std::uint8_t n : t.counts) {
                total += n;
            }
            ASSERT_LE(i + 17 + total, s.payload.size());
            t.symbols.assign(s.payload.begin() + static_cast<std::ptrdiff_t>(i + 17),
                             s.payload.begin() + static_cast<std::ptrdiff_t>(i + 17 + total));
            found.emplace_back(s.payload[i], t);
            i += 17 + total;
        }
    }
    // The high nibble is the class (0 for DC, 1 for AC) and the low nibble is the id. Matching
    // searches by id, so the order in the file does not matter.
    const std::vector<std::pair<int, const HuffmanTable*>> expected = {
        {0x00, &luminanceDc}, {0x10, &luminanceAc}, {0x01, &chrominanceDc}, {0x11, &chrominanceAc}};
    ASSERT_EQ(found.size(), expected.size());
    for (const auto& [classAndId, table] : expected) {
        bool seen = false;
        for (const auto& [foundId, foundTable] : found) {
            if (foundId == classAndId) {
                seen = true;
                EXPECT_EQ(foundTable.counts, table->counts) << "table " << std::hex << classAndId;
                EXPECT_EQ(foundTable.symbols, table->symbols) << "table " << std::hex << classAndId;
            }
        }
        EXPECT_TRUE(seen) << "no Huffman table " << std::hex << classAndId;
    }
}

TEST_P(JpegEncoderOutput, DecodesCloseToTheSource) {
    const EncodeCase& c = GetParam();
    const Raster source = smoothPicture(c.width, c.height);
    JpegDecoder::Header header;
    const Raster back = JpegDecoder::decode(JpegEncoder::encode(source, c.progressive), &header);
    ASSERT_EQ(back.width, source.width);
    ASSERT_EQ(back.height, source.height);
    // The decoder reports several scans exactly when the input was progressive.
    EXPECT_EQ(header.multipleScans, c.progressive);
    double sum = 0;
    int worst = 0;
    // Compares every interleaved RGB sample. Smooth content must keep the mean absolute error
    // under 1.5 and no sample off by more than 12.
    for (std::size_t i = 0; i < source.rgb.size(); ++i) {
        const int error = std::abs(int{back.rgb[i]} - int{source.rgb[i]});
        sum += error;
        worst = std::max(worst, error);
    }
    EXPECT_LT(sum / static_cast<double>(source.rgb.size()), 1.5);
    EXPECT_LE(worst, 12);
}

// cjpeg with the same settings must give the same file byte for byte: this also pins what the
// markers cannot show, such as the floating-point DCT and the colour conversion.
TEST_P(JpegEncoderOutput, MatchesCjpegWithTheSameSettings) {
    const EncodeCase& c = GetParam();
    const Raster source = smoothPicture(c.width, c.height);
    const TempFolder folder(false);
    // With EXPECT_TRUE a mismatch reports only false, instead of printing both byte vectors.
    EXPECT_TRUE(JpegEncoder::encode(source, c.progressive) ==
                cjpegWithTheSameSettings(folder, source, c.progressive));
}

// Noise compresses badly (near a byte per pixel, where car pictures take well under half): the output
// outgrows a buffer sized for ordinary pictures.
TEST(JpegEncoder, LargeOutputMatchesCjpeg) {
    // 640 by 480 by 3 is 921600 samples. The fixed-seed linear congruential generator wraps modulo
    // 2^32, so each run gets the same noise. Each sample takes the top byte of the state.
    Raster noise(640, 480);
    std::uint32_t state = 12345;
    for (std::uint8_t& sample : noise.rgb) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<std::uint8_t>(state >> 24);
    }
    const TempFolder folder(false);
    for (const bool progressive : {false, true}) {
        const std::vector<std::uint8_t> encoded = JpegEncoder::encode(noise, progressive);
        // A quarter of the raw samples is 230400 bytes.
        EXPECT_GT(encoded.size(), noise.rgb.size() / 4) << "the noise compressed well";
        EXPECT_TRUE(encoded == cjpegWithTheSameSettings(folder, noise, progressive))
            << (progressive ? "progressive" : "baseline");
    }
}

// 61 by 45 is not a multiple of the 16 by 16 MCU that 4:2:0 uses, so partial blocks at the right
// and bottom edges are exercised.
const EncodeCase encodeCases[] = {
    {"Baseline", false, 64, 48},
    {"Progressive", true, 64, 48},
    {"BaselineOddSize", false, 61, 45},
    {"ProgressiveLarge", true, 800, 600},
};

// Gives each instance a readable suffix such as
// Pictures/JpegEncoderOutput.WritesTheAgreedMarkers/Baseline.
std::string encodeCaseName(const ::testing::TestParamInfo<EncodeCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Pictures, JpegEncoderOutput, ::testing::ValuesIn(encodeCases), encodeCaseName);

// A default-constructed raster, a zero width and pixel data shorter than 8 * 8 * 3 = 192 bytes
// must all be rejected with StoreError before any encoding.
TEST(JpegEncoder, RefusesAnEmptyOrInconsistentRaster) {
    EXPECT_THROW(JpegEncoder::encode(Raster(), false), StoreError);
    EXPECT_THROW(JpegEncoder::encode(Raster(0, 10), true), StoreError);
    Raster shortData(8, 8);
    shortData.rgb.resize(10);
    EXPECT_THROW(JpegEncoder::encode(shortData, false), StoreError);
}

TEST(JpegEncoder, TooWideForJpegIsALibraryError) {
    // One pixel wider than 65500. The failure must surface as a JpegError carrying libjpeg's
    // JERR_IMAGE_TOO_BIG code, not as StoreError, and its message must name the 65500 limit.
    const Raster wide(65501, 1);
    EXPECT_THAT([&] { JpegEncoder::encode(wide, false); },
                Throws<JpegError>(AllOf(Property(&JpegError::messageCode, JERR_IMAGE_TOO_BIG),
                                        Property(&std::exception::what, HasSubstr("65500")))))
        << "a 65501 pixel wide picture";
}

} // namespace
