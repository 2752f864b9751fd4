/*
 * Tests JpegDecoder against libjpeg's djpeg on files made with cjpeg. Full decodes must match
 * djpeg's pixels under the program's float DCT and gray quantisation settings. Each case also
 * names a setting whose change alters the pixels, so the match shows the decoder really uses it.
 * decodeTop and decodeWindow must give the full decode's pixels for the rows they keep, on
 * import-size, odd, narrow, progressive and cut pictures. Error tests separate libjpeg failures,
 * thrown as JpegError with libjpeg's message code, from StoreError raised by the decoder itself.
 * readFile and decodeFile name the path, and a fault in a later progressive scan ends the picture
 * there.
 */
#include "jpegdecoder.h"

#include "externaltools.h"
#include "jpegencoder.h"
#include "jpegerror.h"
#include "jpegsegments.h"
#include "libjpegpictures.h"
#include "pnm.h"
#include "storeerror.h"
#include "storeerrormatchers.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <jerror.h>
#include <jpeglib.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using testing::AllOf;
using testing::Gt;
using testing::HasSubstr;
using testing::Property;
using testing::ResultOf;
using testing::StrEq;
using testing::Throws;
using testing::ThrowsMessage;

// Ramps in every channel, with a flat bright rectangle, a round blue spot and a fine checkerboard:
// smooth areas, sharp edges and detail at the pixel scale.
Raster testPicture(int width, int height) {
    // PaintedRaster calls the lambda for each pixel with its three RGB bytes. The rectangle comes
    // first in the branch chain, so it wins wherever the shapes meet.
    return PaintedRaster(width, height, [&](int x, int y, std::uint8_t* p) {
        int r = x * 255 / width;
        int g = y * 255 / height;
        // sin runs from -1 to 1, so blue swings between 28 and 228 along a diagonal wave.
        int b = static_cast<int>(128 + 100 * std::sin(x / 5.0 + y / 7.0));
        const int cx = x - width * 7 / 10, cy = y - height * 6 / 10, radius = height / 5;
        if (x >= width / 6 && x < width / 2 && y >= height / 6 && y < height * 2 / 5) {
            r = g = b = 250;
        } else if (cx * cx + cy * cy < radius * radius) {
            r = 20, g = 30, b = 200;
        } else if (x > width * 4 / 5 && y < height / 4 && (x / 2 + y / 2) % 2 == 0) {
            r = g = b = 0;
        }
        p[0] = static_cast<std::uint8_t>(r);
        p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(b);
    });
}

// How many pixels differ, with the first few named in the failure message.
::testing::AssertionResult sameRows(const Raster& actual, const Raster& expected, int rows) {
    // The first `rows` rows are compared; both must have them (a top-rows decode has no more).
    if (actual.width != expected.width || actual.height < rows || expected.height < rows) {
        return ::testing::AssertionFailure()
               << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
               << expected.height << " with at least " << rows << " rows";
    }
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            // Pixels are three bytes, R, G and B, so pixel x starts at byte 3x of its row.
            const std::uint8_t* a = actual.row(y) + 3 * x;
            const std::uint8_t* e = expected.row(y) + 3 * x;
            if (a[0] != e[0] || a[1] != e[1] || a[2] != e[2]) {
                // Every differing pixel is counted, but only the first three are described.
                if (differing++ < 3) {
                    first << " (" << x << ", " << y << "): " << int{a[0]} << "," << int{a[1]} << ","
                          << int{a[2]} << " not " << int{e[0]} << "," << int{e[1]} << "," << int{e[2]} << ";";
                }
            }
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << differing << " pixels differ in rows 0.." << rows - 1 << ":" << first.str();
}

// One cjpeg fixture. For gray, a PGM is written from the red channel, and cjpegOptions follow
// "-quality 90" on the cjpeg command line.
struct Fixture {
    std::string name;
    int width, height;
    bool gray;
    std::string cjpegOptions;
    std::string scanScript; // cjpeg -scans, when not empty
    int keepPercent;        // the file is cut to this share of its bytes
};

// Makes fixtures with cjpeg and reference decodes with djpeg in a scratch folder.
class Tools {
public:
    std::vector<std::uint8_t> encode(const Fixture& f) const {
        const Raster picture = testPicture(f.width, f.height);
        // Gray from the red channel, which carries the same features.
        const std::string pnm = f.gray ? Pgm(picture, 0) : Ppm(picture);
        std::string options = "-quality 90 " + f.cjpegOptions;
        if (!f.scanScript.empty()) {
            // The script goes to the scratch folder and is passed by path, in single quotes for
            // the shell.
            options += " -scans '" + folder.write(f.name + ".scans", f.scanScript) + "'";
        }
        std::vector<std::uint8_t> bytes = Cjpeg(folder, pnm, options);
        // The cut keeps the first keepPercent of the bytes: at 50, a 10000-byte file keeps 5000,
        // so the end marker and later data are lost.
        bytes.resize(bytes.size() * static_cast<std::size_t>(f.keepPercent) / 100);
        return bytes;
    }

    // djpeg with the program's decoding settings, then `changes`.
    Raster reference(const std::vector<std::uint8_t>& bytes, bool gray,
                     const std::string& changes = "") const {
        const std::string in = folder.write("reference.jpg", bytes);
        const std::string out = folder.file("reference.pnm");
        // For gray, djpeg quantises to 236 colours with one-pass Floyd–Steinberg dithering,
        // matching withoutBlockSmoothing. changes come after these options so that they can
        // override them, as "-dither ordered" does.
        const std::string command = "djpeg -dct float " +
                                    std::string(gray ? "-colors 236 -dither fs -onepass " : "") + changes +
                                    " -pnm -outfile '" + out + "' '" + in + "' 2>/dev/null";
        // std::system runs the command through the shell, which is why the paths are in single
        // quotes and stderr is sent to /dev/null.
        const int status = std::system(command.c_str());
        // djpeg exits with 2 after warnings, as for a truncated file.
        EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2))
            << "djpeg failed: " << command;
        return ParsePnm(ReadWholeFile(out));
    }

private:
    TempFolder folder{false};
};

// Leaves out the last refinement scans, so coefficients stay incomplete and block smoothing acts.
const std::string partialScript =
    "0,1,2: 0-0, 0, 1; 0: 1-5, 0, 2; 2: 1-63, 0, 1; 1: 1-63, 0, 1; 0: 6-63, 0, 2;";
// One scan per component, sequential.
const std::string separateScript = "0; 1; 2;";
// Gray counterpart of partialScript. Every scan has a nonzero point transform and none refines it,
// so the coefficients stay incomplete.
const std::string grayPartialScript = "0: 0-0, 0, 1; 0: 1-5, 0, 2; 0: 6-63, 0, 2;";

// djpeg has no switch for block smoothing: this is libjpeg with djpeg's settings but without it.
const std::string noBlockSmoothing = "no block smoothing";

// Runs libjpeg directly with djpeg's settings, so that do_block_smoothing can be switched off:
// float DCT, and for gray a one-pass quantisation to 236 colours.
Raster withoutBlockSmoothing(const std::vector<std::uint8_t>& bytes, bool gray) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    // Only the printing of warnings is silenced; fatal errors still go through jpeg_std_error's
    // handler.
    err.emit_message = [](j_common_ptr, int) {};
    jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.dct_method = JDCT_FLOAT;
    cinfo.do_block_smoothing = FALSE;
    if (gray) {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = 236;
        cinfo.two_pass_quantize = FALSE;
    } else {
        cinfo.out_color_space = JCS_RGB;
    }
    jpeg_start_decompress(&cinfo);
    Raster picture(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    // One row of output samples: one palette index per pixel for gray, three bytes per pixel for
    // RGB.
    std::vector<JSAMPLE> row(cinfo.output_width * static_cast<std::size_t>(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* out = picture.row(static_cast<int>(cinfo.output_scanline));
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (gray) {
                // With quantisation on, row holds palette indexes. The palette of a gray output
                // has one component, so colormap[0] maps each index to a gray level, which is
                // copied to R, G and B.
                out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = cinfo.colormap[0][row[i]];
            } else {
                out[i] = row[i];
            }
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return picture;
}

// One reference case, with the component count and scan layout that readHeader and decode must
// report.
struct ReferenceCase {
    Fixture fixture;
    int components;
    bool multipleScans;
    // Decoding settings that change this fixture's pixels, so the comparison tells whether the decoder
    // really uses the matching setting: djpeg options (-nosmooth is its plain upsampling) or
    // noBlockSmoothing.
    std::vector<std::string> changesThatShow;
};

class JpegDecoderReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(JpegDecoderReference, DecodesLikeDjpeg) {
    const ReferenceCase& c = GetParam();
    const Tools tools;
    const std::vector<std::uint8_t> bytes = tools.encode(c.fixture);
    const Raster expected = tools.reference(bytes, c.fixture.gray);

    JpegDecoder::Header header;
    const Raster decoded = JpegDecoder::decode(bytes, &header);
    EXPECT_EQ(decoded.height, expected.height);
    // Every row is compared; for the truncated fixtures this includes the rows past the cut.
    EXPECT_TRUE(sameRows(decoded, expected, expected.height));
    EXPECT_EQ(header.width, c.fixture.width);
    EXPECT_EQ(header.height, c.fixture.height);
    EXPECT_EQ(header.components, c.components);
    EXPECT_EQ(header.multipleScans, c.multipleScans);

    // readHeader alone must report what the full decode reported.
    const JpegDecoder::Header alone = JpegDecoder::readHeader(bytes);
    EXPECT_EQ(alone.width, header.width);
    EXPECT_EQ(alone.height, header.height);
    EXPECT_EQ(alone.components, header.components);
    EXPECT_EQ(alone.multipleScans, header.multipleScans);

    // Each listed change must give different pixels; otherwise the match with djpeg would not show
    // which setting the decoder used.
    for (const std::string& change : c.changesThatShow) {
        const Raster changed = change == noBlockSmoothing ? withoutBlockSmoothing(bytes, c.fixture.gray)
                                                          : tools.reference(bytes, c.fixture.gray, change);
        EXPECT_FALSE(sameRows(changed, expected, expected.height))
            << change << " gives the same pixels; the fixture does not show that setting";
    }
}

// Each fixture lists only the changes that alter its pixels. -nosmooth is missing for 4:4:4, which
// has no subsampled channel to upsample. noBlockSmoothing appears only where the scans leave
// coefficients incomplete: partial scripts and cut progressive files.
const ReferenceCase referenceCases[] = {
    {{"Baseline420", 64, 48, false, "", "", 100}, 3, false, {"-dct int", "-nosmooth"}},
    {{"Baseline444", 61, 45, false, "-sample 1x1", "", 100}, 3, false, {"-dct int"}},
    {{"Baseline422", 61, 45, false, "-sample 2x1", "", 100}, 3, false, {"-dct int", "-nosmooth"}},
    {{"Restarts", 64, 48, false, "-restart 1", "", 100}, 3, false, {"-dct int"}},
    {{"Progressive", 64, 48, false, "-progressive", "", 100}, 3, true, {"-dct int", "-nosmooth"}},
    {{"SeparateScans", 64, 48, false, "", separateScript, 100}, 3, true, {"-dct int", "-nosmooth"}},
    {{"ProgressivePartial", 64, 48, false, "", partialScript, 100}, 3, true, {"-dct int", noBlockSmoothing}},
    {{"Gray", 64, 48, true, "", "", 100}, 1, false, {"-dct int", "-dither ordered"}},
    {{"GrayProgressive", 61, 45, true, "-progressive", "", 100}, 1, true, {"-dct int", "-dither none"}},
    {{"GrayPartial", 64, 48, true, "", grayPartialScript, 100}, 1, true, {noBlockSmoothing}},
    {{"TruncatedBaseline", 64, 48, false, "", "", 50}, 3, false, {"-dct int"}},
    {{"TruncatedProgressive", 64, 48, false, "-progressive", "", 50},
     3,
     true,
     {"-dct int", noBlockSmoothing}},
    {{"TruncatedGrayProgressive", 64, 48, true, "-progressive", "", 50}, 1, true, {noBlockSmoothing}},
};

std::string referenceCaseName(const ::testing::TestParamInfo<ReferenceCase>& param) {
    return param.param.fixture.name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JpegDecoderReference, ::testing::ValuesIn(referenceCases),
                         referenceCaseName);

// Pictures of the import size: several MCU rows above and below the rows asked for.
const Fixture topFixtures[] = {
    {"Baseline", 800, 600, false, "", "", 100},
    {"Progressive", 800, 600, false, "-progressive", "", 100},
    {"Gray", 800, 600, true, "", "", 100},
    {"GrayProgressive", 800, 600, true, "-progressive", "", 100},
    {"SeparateScans", 800, 600, false, "", separateScript, 100},
    {"ProgressivePartial", 800, 600, false, "", partialScript, 100},
    {"TruncatedBaseline", 800, 600, false, "", "", 60},
    {"TruncatedProgressive", 800, 600, false, "-progressive", "", 50},
    {"TruncatedProgressiveEarly", 800, 600, false, "-progressive", "", 12},
    {"TruncatedGrayProgressive", 800, 600, true, "-progressive", "", 50},
    {"ProgressiveOddSize", 797, 601, false, "-progressive -sample 2x1", "", 100},
};

class JpegDecoderTop : public ::testing::TestWithParam<Fixture> {};

// The full decode is first checked against djpeg. Then decodeTop runs for last rows 0, 127, 239
// and height-2. For 127 it must return 128 rows of 800 × 3 bytes, while the header still gives the
// full height.
TEST_P(JpegDecoderTop, TopRowsEqualTheFullDecode) {
    const Fixture& f = GetParam();
    const Tools tools;
    const std::vector<std::uint8_t> bytes = tools.encode(f);
    const Raster full = JpegDecoder::decode(bytes);
    EXPECT_TRUE(sameRows(full, tools.reference(bytes, f.gray), f.height));

    for (const int lastRow : {0, 127, 239, f.height - 2}) {
        SCOPED_TRACE("rows 0.." + std::to_string(lastRow));
        JpegDecoder::Header header;
        const Raster top = JpegDecoder::decodeTop(bytes, lastRow, &header);
        EXPECT_TRUE(sameRows(top, full, lastRow + 1));
        EXPECT_EQ(header.height, f.height);
        EXPECT_EQ(top.height, lastRow + 1) << "only the rows asked for are kept";
        EXPECT_EQ(top.rgb.size(),
                  static_cast<std::size_t>(lastRow + 1) * static_cast<std::size_t>(f.width) * 3);
    }
    // Past the bottom the whole picture comes out.
    EXPECT_TRUE(sameRows(JpegDecoder::decodeTop(bytes, f.height + 100), full, f.height));
}

std::string fixtureName(const ::testing::TestParamInfo<Fixture>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(ImportSize, JpegDecoderTop, ::testing::ValuesIn(topFixtures), fixtureName);

// These files come from JpegEncoder instead of cjpeg and have no djpeg reference; only the top
// rows are checked against the full decode.
TEST(JpegDecoderTop, EncoderOutputTopRowsEqualTheFullDecode) {
    // The program's own files: 4:2:0 quality 90, baseline and progressive (optimised tables).
    for (const bool progressive : {false, true}) {
        const std::vector<std::uint8_t> bytes = JpegEncoder::encode(testPicture(800, 600), progressive);
        const Raster full = JpegDecoder::decode(bytes);
        for (const int lastRow : {127, 239}) {
            EXPECT_TRUE(sameRows(JpegDecoder::decodeTop(bytes, lastRow), full, lastRow + 1))
                << (progressive ? "progressive" : "baseline") << ", rows 0.." << lastRow;
        }
    }
}

// The scan's window: three rows, from a column near the right edge on. The crop edge and the skipped
// rows are where a decode can go wrong: every sampling, widths around the window, pictures that end
// above or left of it, gray dithering, several scans and a cut file.
const Fixture windowFixtures[] = {
    {"Baseline420", 800, 600, false, "", "", 100},
    {"Baseline422", 800, 600, false, "-sample 2x1", "", 100},
    {"Baseline440", 800, 600, false, "-sample 1x2", "", 100},
    {"Baseline444", 800, 600, false, "-sample 1x1", "", 100},
    {"Baseline411", 800, 600, false, "-sample 4x1", "", 100},
    {"OddWidth", 801, 599, false, "", "", 100},
    {"EndsInsideTheWindow", 700, 600, false, "", "", 100},
    {"EndsJustRightOfTheFirstColumn", 589, 600, false, "-sample 2x1", "", 100},
    {"EndsLeftOfTheWindow", 500, 600, false, "", "", 100},
    {"EndsAboveTheLastRow", 800, 100, false, "", "", 100},
    {"WithRestarts", 800, 600, false, "-restart 1", "", 100},
    {"Gray", 800, 600, true, "", "", 100},
    {"Progressive", 800, 600, false, "-progressive", "", 100},
    {"ProgressivePartial", 800, 600, false, "", partialScript, 100},
    {"TruncatedBaseline", 800, 600, false, "", "", 15},
    {"TruncatedProgressive", 800, 600, false, "-progressive", "", 50},
    {"NarrowBaseline", 3, 689, false, "", "", 100},
    {"NarrowBaselineCut", 3, 689, false, "", "", 40},
    {"NarrowProgressivePartial", 3, 689, false, "", partialScript, 100},
    {"NarrowProgressivePartialCut", 3, 689, false, "", partialScript, 40},
    {"NarrowProgressiveCut", 3, 689, false, "-progressive", "", 30},
};

class JpegDecoderWindow : public ::testing::TestWithParam<Fixture> {};

// decodeWindow returns a raster laid out like decodeTop's: full width, rows 0 through the last row
// asked for, limited to the picture. Only the asked rows, from firstColumn rightward, are
// compared.
TEST_P(JpegDecoderWindow, WindowEqualsTheFullDecode) {
    const Fixture& f = GetParam();
    const Tools tools;
    const std::vector<std::uint8_t> bytes = tools.encode(f);
    const Raster full = JpegDecoder::decode(bytes);
    // The scan's rows, and rows off the row groups of 4:2:0 (one of them found by the fuzzer).
    const std::vector<int> rowSets[] = {
        {58, 89, 118}, {163, 194, 223}, {61, 70, 75}, {9, 17, 33}, {31, 47, 63}};
    for (const std::vector<int>& rows : rowSets) {
        for (const int firstColumn : {587, 576, 0}) { // 576: on an iMCU boundary
            SCOPED_TRACE("from row " + std::to_string(rows.front()) + ", column " +
                         std::to_string(firstColumn));
            JpegDecoder::Header header;
            const Raster window = JpegDecoder::decodeWindow(bytes, rows, firstColumn, &header);
            EXPECT_EQ(header.width, f.width);
            EXPECT_EQ(header.height, f.height);
            // For EndsAboveTheLastRow (height 100) and rows {163, 194, 223}, height is min(224,
            // 100) = 100. Every asked row lies below the bottom, so only the size is checked.
            const int height = std::min(rows.back() + 1, f.height);
            ASSERT_EQ(window.width, f.width);
            ASSERT_EQ(window.height, height) << "laid out as the top rows are";
            int differing = 0;
            for (const int y : rows) {
                // The y < height test in the loop condition skips asked rows that lie outside a
                // short picture.
                for (int x = firstColumn; y < height && x < f.width; ++x) {
                    differing += std::memcmp(window.row(y) + 3 * x, full.row(y) + 3 * x, 3) != 0;
                }
            }
            EXPECT_EQ(differing, 0) << "pixels of the window differ from the full decode";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samplings, JpegDecoderWindow, ::testing::ValuesIn(windowFixtures), fixtureName);

// For a file cut before the first scan and one with a changed declared size, decodeWindow must
// throw exactly the message decodeTop throws.
TEST(JpegDecoderWindow, ErrorsAreThoseOfTheTopRows) {
    const std::vector<std::uint8_t> good = JpegEncoder::encode(testPicture(800, 600), false);
    const std::vector<int> rows = {58, 89, 118};
    const std::vector<std::uint8_t> beforeFirstScan(good.begin(), good.begin() + 100);
    for (const auto& bytes : {beforeFirstScan, WithDeclaredSize(good, 20000, 20000)}) {
        std::string topError;
        try {
            JpegDecoder::decodeTop(bytes, rows.back());
        } catch (const std::exception& e) {
            topError = e.what();
        }
        ASSERT_FALSE(topError.empty());
        EXPECT_THAT([&] { JpegDecoder::decodeWindow(bytes, rows, 587); },
                    ThrowsMessage<std::exception>(StrEq(topError)));
    }
}

std::vector<std::uint8_t> smallPicture(bool progressive) {
    return JpegEncoder::encode(testPicture(32, 24), progressive);
}

struct LibraryErrorCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    int code;
};

// Each libjpeg failure must come back from readHeader, decode and decodeTop alike as a JpegError.
// It must carry libjpeg's message code and a text longer than 10 characters.
TEST(JpegDecoderErrors, LibraryErrorsCarryTheirCode) {
    const LibraryErrorCase cases[] = {
        {"not a JPEG", Bytes("GIF89a\x01\x00\x01\x00"), JERR_NO_SOI},
        {"empty", {}, JERR_INPUT_EMPTY},
        {"only SOI", {0xFF, 0xD8}, JERR_NO_IMAGE},
        {"wider than JPEG allows", WithDeclaredSize(smallPicture(false), 65535, 65535), JERR_IMAGE_TOO_BIG},
    };
    const std::function<void(const std::vector<std::uint8_t>&)> readers[] = {
        [](const std::vector<std::uint8_t>& b) { JpegDecoder::readHeader(b); },
        [](const std::vector<std::uint8_t>& b) { JpegDecoder::decode(b); },
        [](const std::vector<std::uint8_t>& b) { JpegDecoder::decodeTop(b, 10); },
    };
    // Maps what() to its length, so Gt(10u) can check that the message is not empty or trivially
    // short.
    const auto length = [](const char* text) { return std::strlen(text); };
    for (const LibraryErrorCase& c : cases) {
        for (const auto& read : readers) {
            EXPECT_THAT([&] { read(c.bytes); },
                        Throws<JpegError>(AllOf(Property(&JpegError::messageCode, c.code),
                                                Property(&std::exception::what, ResultOf(length, Gt(10u))))))
                << c.name;
        }
    }
}

// what() is libjpeg's formatted message followed by " (JPEG error #N)"; libraryText holds the
// message alone.
TEST(JpegDecoderErrors, MessageTextIsLibjpegsFormattedTextWithItsNumber) {
    EXPECT_THAT(
        [] { JpegDecoder::decode(Bytes("GIF89a")); },
        Throws<JpegError>(AllOf(
            Property(&JpegError::libraryText, "Not a JPEG file: starts with 0x47 0x49"),
            Property(&std::exception::what, StrEq("Not a JPEG file: starts with 0x47 0x49 (JPEG error #" +
                                                  std::to_string(JERR_NO_SOI) + ")")))));
}

struct RefusedCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    int components;
    std::string named; // the text must say this
};

// These headers read fine, so readHeader reports their component count. decode and decodeTop must
// throw StoreError with no libjpeg code, naming the colour model, the component count or the size.
TEST(JpegDecoderErrors, RefusesWhatItDoesNotShow) {
    const RefusedCase cases[] = {
        {"CMYK", LibjpegPicture(4, JCS_CMYK, JCS_CMYK), 4, "CMYK"},
        {"YCCK", LibjpegPicture(4, JCS_CMYK, JCS_YCCK), 4, "CMYK"},
        {"two components", LibjpegPicture(2, JCS_UNKNOWN, JCS_UNKNOWN), 2, "2 colour components"},
        {"too many pixels", WithDeclaredSize(smallPicture(false), 12500, 8001), 3, "12500 by 8001 pixels"},
        {"too many pixels, progressive", WithDeclaredSize(smallPicture(true), 8001, 12500), 3,
         "8001 by 12500 pixels"},
    };
    for (const RefusedCase& c : cases) {
        EXPECT_EQ(JpegDecoder::readHeader(c.bytes).components, c.components) << c.name;
        for (const bool top : {false, true}) {
            // Refused by the decoder itself, not by libjpeg.
            EXPECT_THAT([&] { top ? JpegDecoder::decodeTop(c.bytes, 5) : JpegDecoder::decode(c.bytes); },
                        Throws<StoreError>(AllOf(HasLibjpegCode(std::nullopt),
                                                 Property(&std::exception::what, HasSubstr(c.named)))))
                << c.name;
        }
    }
}

// The size limit applies to decoding only; readHeader still returns the declared 12500 by 8001.
TEST(JpegDecoderErrors, ReadsTheHeaderOfAPictureTooLargeToDecode) {
    const JpegDecoder::Header header =
        JpegDecoder::readHeader(WithDeclaredSize(smallPicture(true), 12500, 8001));
    EXPECT_EQ(header.width, 12500);
    EXPECT_EQ(header.height, 8001);
    EXPECT_TRUE(header.multipleScans);
}

// Bytes after the last scan's data, here a new frame header in place of the end marker, must not
// make the decode fail or change its pixels.
TEST(JpegDecoderErrors, IgnoresDamageAfterTheLastRow) {
    std::vector<std::uint8_t> bytes = smallPicture(false);
    const Raster clean = JpegDecoder::decode(bytes);
    // In place of the end marker, a second frame header: reading on to the end would fail.
    ASSERT_EQ(bytes[bytes.size() - 2], 0xFF);
    ASSERT_EQ(bytes.back(), 0xD9);
    bytes.resize(bytes.size() - 2);
    bytes.insert(bytes.end(),
                 {0xFF, 0xC0, 0x00, 0x11, 8, 0, 24, 0, 32, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    EXPECT_TRUE(sameRows(JpegDecoder::decode(bytes), clean, clean.height));
}

class JpegDecoderFiles : public ::testing::Test {
protected:
    TempFolder folder{false};
};

// The bytes of i * 7 % 251 over 300001 steps cover every value below 251, NUL included. An empty
// file must come back as an empty vector, not as an error.
TEST_F(JpegDecoderFiles, ReadFileReturnsEveryByte) {
    std::string content;
    for (int i = 0; i < 300001; ++i) {
        content.push_back(static_cast<char>(i * 7 % 251)); // includes NUL bytes
    }
    EXPECT_EQ(JpegDecoder::readFile(folder.write("data.bin", content)), Bytes(content));
    EXPECT_TRUE(JpegDecoder::readFile(folder.write("empty.bin", std::string())).empty());
}

// The message must hold both the path and the system's reason, for a missing file, a folder and a
// path through a plain file.
TEST_F(JpegDecoderFiles, ReadFileNamesThePathAndTheReason) {
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {folder.file("missing.jpg"), "No such file"},
        {folder.path(), "folder"},
        {folder.write("notafolder", std::string("x")) + "/inside.jpg", "Not a directory"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT([&] { JpegDecoder::readFile(c.path); },
                    ThrowsMessage<StoreError>(AllOf(HasSubstr(c.path), HasSubstr(c.reason))));
    }
}

// decodeFile adds the path to the messages of both JpegError, which keeps its libjpeg code, and
// the decoder's own StoreError. A missing file throws StoreError.
TEST_F(JpegDecoderFiles, DecodeFileDecodesAndNamesTheFileInErrors) {
    const std::vector<std::uint8_t> bytes = smallPicture(false);
    JpegDecoder::Header header;
    const Raster decoded = JpegDecoder::decodeFile(folder.write("car.jpg", bytes), &header);
    EXPECT_TRUE(sameRows(decoded, JpegDecoder::decode(bytes), decoded.height));
    EXPECT_EQ(header.width, 32);

    const std::string broken = folder.write("broken.jpg", std::string("not a picture"));
    EXPECT_THAT([&] { JpegDecoder::decodeFile(broken); },
                Throws<JpegError>(AllOf(Property(&JpegError::messageCode, JERR_NO_SOI),
                                        Property(&std::exception::what, HasSubstr(broken)))));
    const std::string cmyk = folder.write("cmyk.jpg", LibjpegPicture(4, JCS_CMYK, JCS_CMYK));
    EXPECT_THAT([&] { JpegDecoder::decodeFile(cmyk); }, ThrowsMessage<StoreError>(HasSubstr(cmyk)));
    EXPECT_THROW(JpegDecoder::decodeFile(folder.file("absent.jpg")), StoreError);
}

TEST(JpegDecoderErrors, APictureOfMoreThanAThousandScansIsRefusedAsDamaged) {
    // 1001 scans, all but nine of them copies of the last one: every scan is a pass over the whole
    // picture.
    const std::vector<std::uint8_t> bytes = RepeatedLastScan(smallPicture(true), 992);
    // 0xDA is the start-of-scan marker, so counting those segments confirms the 1001 scans before
    // the limit is tested.
    const std::vector<JpegSegment> segments = JpegSegments(bytes);
    ASSERT_EQ(std::count_if(segments.begin(), segments.end(),
                            [](const JpegSegment& s) { return s.marker == 0xDA; }),
              1001);
    // decode and decodeTop must both refuse the file with a message that mentions scans.
    for (const bool top : {false, true}) {
        EXPECT_THAT([&] { top ? JpegDecoder::decodeTop(bytes, 127) : JpegDecoder::decode(bytes); },
                    ThrowsMessage<StoreError>(HasSubstr("scans")));
    }
}

} // namespace

namespace {

// A Huffman table segment that libjpeg refuses as it reads it: its code counts add up to 4080.
const std::vector<std::uint8_t> brokenTable = {0xFF, 0xC4, 0x00, 0x13, 0x00, 0xFF, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Returns a copy of bytes with segment spliced in before index at, which must not exceed
// bytes.size().
std::vector<std::uint8_t> insertedAt(const std::vector<std::uint8_t>& bytes, std::size_t at,
                                     const std::vector<std::uint8_t>& segment) {
    std::vector<std::uint8_t> result(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    result.insert(result.end(), segment.begin(), segment.end());
    result.insert(result.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    return result;
}

// A fatal fault in a later scan of a progressive picture ends its data there, as a cut file does, so
// the full decode shows the picture and agrees with a decode of its top rows (which the performance
// scan makes). A fault before the first scan's data still fails.
TEST(JpegDecoderLaterScanFaults, AFaultInALaterScanEndsThePictureThereForEveryDecode) {
    const std::vector<std::uint8_t> progressive = JpegEncoder::encode(testPicture(800, 600), true);
    std::vector<std::size_t> scans;
    std::size_t end = 0;
    // Records where each start-of-scan segment begins and where the end marker begins; these are
    // the insertion points used below.
    for (const JpegSegment& s : JpegSegments(progressive)) {
        if (s.marker == 0xDA) {
            scans.push_back(s.begin);
        }
        if (s.marker == 0xD9) {
            end = s.begin;
        }
    }
    // With four scans or more, "before the third scan" and "before the last scan" are distinct
    // cases.
    ASSERT_GE(scans.size(), 4u);
    ASSERT_GT(end, 0u);
    const struct {
        const char* name;
        std::size_t at;
    } cases[] = {{"before the third scan", scans[2]},
                 {"before the last scan", scans.back()},
                 {"after the last scan", end}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The damaged file must decode to exactly the pixels of the file cut at the fault.
        const std::vector<std::uint8_t> damaged = insertedAt(progressive, c.at, brokenTable);
        const std::vector<std::uint8_t> cut(progressive.begin(),
                                            progressive.begin() + static_cast<std::ptrdiff_t>(c.at));
        // Declared first so that ASSERT_NO_THROW can wrap the assignment.
        Raster full;
        ASSERT_NO_THROW(full = JpegDecoder::decode(damaged));
        EXPECT_EQ(full.rgb, JpegDecoder::decode(cut).rgb) << "the data ends at the fault";
        for (const int lastRow : {118, 223}) {
            EXPECT_TRUE(sameRows(JpegDecoder::decodeTop(damaged, lastRow), full, lastRow + 1)) << lastRow;
        }
    }

    // A marker of an impossible length inside a scan's data: the top rows, all decoded before it, must
    // still be the rows the full decode shows.
    const std::vector<std::uint8_t> badLength = {0xFF, 0xEF, 0x00, 0x00};
    // The loop starts at index 1, so the first scan's data is never damaged here.
    for (std::size_t scan = 1; scan < scans.size(); ++scan) {
        SCOPED_TRACE("inside the data of scan " + std::to_string(scan + 1));
        const std::size_t next = scan + 1 < scans.size() ? scans[scan + 1] : end;
        // Midway between this scan's start and the next one's, or the end marker for the last
        // scan.
        std::size_t at = scans[scan] + (next - scans[scan]) / 2;
        // In entropy-coded data a byte 0xFF is followed by a stuffed byte, so inserting right
        // after it would split that pair.
        while (progressive[at - 1] == 0xFF) {
            ++at; // not between a byte 0xFF and its stuffing
        }
        const std::vector<std::uint8_t> damaged = insertedAt(progressive, at, badLength);
        const Raster full = JpegDecoder::decode(damaged);
        // The full decode must not throw despite the fault, and rows 0 to 223 must match it.
        EXPECT_TRUE(sameRows(JpegDecoder::decodeTop(damaged, 223), full, 224));
    }

    // Before the first scan there is no picture data yet, so the same fault must still throw
    // JpegError.
    const std::vector<std::uint8_t> beforeFirstScan = insertedAt(progressive, scans[0], brokenTable);
    EXPECT_THAT([&] { JpegDecoder::decode(beforeFirstScan); }, Throws<JpegError>());
    EXPECT_THAT([&] { JpegDecoder::decodeTop(beforeFirstScan, 118); }, Throws<JpegError>());
}

} // namespace
