/*
 * Checks ScaleNearest, the nearest-neighbour resize of a Raster: each target pixel must be a copy
 * of the source pixel under its centre, never a mix. A coordinate picture stores each pixel's own
 * position in its three bytes, so the test reads back where every result pixel came from. It
 * compares that with the centre rule and, for the cases that scale both axes alike, with a plainer
 * mapping as a check on the rule itself. Further tests show that no colour between two neighbours
 * appears and that empty sources and targets throw StoreError.
 */
#include "scaling.h"

#include "storeerror.h"
#include "testpictures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

// Every pixel names its own position, so a copied pixel shows exactly where it came from.
Raster coordinatePicture(int width, int height) {
    // Positions up to 4095 per axis fit: the low bytes of x and y go in the first two bytes, and
    // their high bits in the low and high halves of the third; the 4000-wide case reaches 15
    // there.
    return PaintedRaster(width, height, [](int x, int y, std::uint8_t* p) {
        p[0] = static_cast<std::uint8_t>(x & 0xFF);
        p[1] = static_cast<std::uint8_t>(y & 0xFF);
        p[2] = static_cast<std::uint8_t>((x >> 8) | ((y >> 8) << 4));
    });
}

// Undoes the packing: x = 1000 is stored as 232, with 3 in the low half of the third byte, and 232
// | 3 << 8 gives 1000 back.
int columnOf(const std::uint8_t* p) { return p[0] | ((p[2] & 0x0F) << 8); }
int rowOf(const std::uint8_t* p) { return p[1] | ((p[2] >> 4) << 8); }

// The source position under the centre of target pixel t, in floating point.
int centreSource(int t, int source, int target) {
    // Example: halving 40 to 20, t = 3 gives floor(3.5 * 40 / 20) = 7; doubling 19 to 38, t = 5
    // gives floor(5.5 * 19 / 38) = floor(2.75) = 2.
    return static_cast<int>(std::floor((t + 0.5) * source / static_cast<double>(target)));
}

struct ScaleCase {
    std::string name;
    int sourceWidth, sourceHeight, targetWidth, targetHeight;
    // The mapping in plain words for the simple cases; empty where only the centre rule says it.
    int (*plainMap)(int);
};

class ScaleNearestMapping : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleNearestMapping, EachPixelCopiesTheSourcePixelUnderItsCentre) {
    const ScaleCase& c = GetParam();
    const Raster source = coordinatePicture(c.sourceWidth, c.sourceHeight);
    const Raster result = ScaleNearest(source, c.targetWidth, c.targetHeight);

    ASSERT_EQ(result.width, c.targetWidth);
    ASSERT_EQ(result.height, c.targetHeight);
    ASSERT_EQ(result.rgb.size(), static_cast<std::size_t>(c.targetWidth) * c.targetHeight * 3);
    int wrong = 0;
    for (int y = 0; y < c.targetHeight; ++y) {
        for (int x = 0; x < c.targetWidth; ++x) {
            const std::uint8_t* p = result.row(y) + 3 * x;
            int wantX = centreSource(x, c.sourceWidth, c.targetWidth);
            int wantY = centreSource(y, c.sourceHeight, c.targetHeight);
            // The plain cases scale both axes by one factor, so one map serves x and y; the check
            // on columns makes sure it agrees with the centre rule.
            if (c.plainMap) {
                ASSERT_EQ(c.plainMap(x), wantX) << "the test's own mappings disagree at x " << x;
                wantX = c.plainMap(x);
                wantY = c.plainMap(y);
            }
            if (columnOf(p) != wantX || rowOf(p) != wantY) {
                // Every misplaced pixel is counted, but only the first five are reported, so a
                // wholly wrong result does not flood the log.
                if (++wrong <= 5) {
                    ADD_FAILURE() << "target (" << x << ", " << y << ") came from (" << columnOf(p) << ", "
                                  << rowOf(p) << "), expected (" << wantX << ", " << wantY << ")";
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

int same(int t) { return t; }
int half(int t) { return t / 2; }
int nextOdd(int t) { return 2 * t + 1; }

const ScaleCase scaleCases[] = {
    {"Identity", 37, 23, 37, 23, same},
    {"TwiceUpRepeatsEachPixel", 19, 19, 38, 38, half},
    {"HalfDownKeepsOddRowsAndColumns", 40, 40, 20, 20, nextOdd},
    {"ImportDown", 1024, 768, 800, 600, nullptr},
    {"ImportUp", 400, 400, 800, 600, nullptr},
    {"LargestImport", 4000, 3000, 800, 600, nullptr},
    {"OddFactors", 7, 5, 3, 11, nullptr},
    {"HeightOnly", 50, 30, 50, 71, nullptr},
    {"WidthOnly", 50, 30, 13, 30, nullptr},
    {"OneColumnDown", 1, 7, 1, 3, nullptr},
    {"OneRowUp", 7, 1, 20, 1, nullptr},
    {"SinglePixelToMany", 1, 1, 5, 4, nullptr},
    {"ManyToSinglePixel", 9, 6, 1, 1, nullptr},
};

std::string scaleCaseName(const ::testing::TestParamInfo<ScaleCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Sizes, ScaleNearestMapping, ::testing::ValuesIn(scaleCases), scaleCaseName);

TEST(ScaleNearest, NeverBlendsNeighbours) {
    // Two far-apart colours in a fine checkerboard: any averaging produces a third colour.
    for (const auto& [sw, sh, tw, th] :
         {std::array{1024, 768, 800, 600}, std::array{3, 3, 2, 2}, std::array{5, 5, 12, 9}}) {
        const Raster source = PaintedRaster(sw, sh, [](int x, int y, std::uint8_t* p) {
            // Neighbours differ, so any blend of 10 and 240 gives a first byte that is neither,
            // and the middle byte 255 - v ties each pixel to exactly one source colour.
            const std::uint8_t v = (x + y) % 2 == 0 ? 10 : 240;
            p[0] = v;
            p[1] = static_cast<std::uint8_t>(255 - v);
            p[2] = v;
        });
        const Raster result = ScaleNearest(source, tw, th);
        for (int y = 0; y < th; ++y) {
            for (int x = 0; x < tw; ++x) {
                const std::uint8_t* p = result.row(y) + 3 * x;
                ASSERT_TRUE((p[0] == 10 || p[0] == 240) && p[1] == 255 - p[0] && p[2] == p[0])
                    << sw << "x" << sh << " to " << tw << "x" << th << " at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(ScaleNearest, RefusesEmptySourceAndEmptyTarget) {
    const Raster picture = coordinatePicture(4, 4);
    // Raster() and Raster(0, 5) have no pixels; zero and negative target sizes are refused alike.
    EXPECT_THROW(ScaleNearest(Raster(), 10, 10), StoreError);
    EXPECT_THROW(ScaleNearest(Raster(0, 5), 10, 10), StoreError);
    EXPECT_THROW(ScaleNearest(picture, 0, 10), StoreError);
    EXPECT_THROW(ScaleNearest(picture, 10, 0), StoreError);
    EXPECT_THROW(ScaleNearest(picture, -3, 10), StoreError);
}

} // namespace
