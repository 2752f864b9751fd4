#include "jpegdecoder.h"

#include "jpegencoder.h"
#include "jpegerror.h"
#include "storeerror.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jerror.h>
#include <jpeglib.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Ramps in every channel, with a flat bright rectangle, a round blue spot and a fine checkerboard:
// smooth areas, sharp edges and detail at the pixel scale.
Raster TestPicture(int width, int height) {
    Raster picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.row(y) + 3 * x;
            int r = x * 255 / width;
            int g = y * 255 / height;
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
        }
    }
    return picture;
}

// P6 for colour; P5 (the red channel, which carries the same features) for gray.
std::string Pnm(const Raster& picture, bool gray) {
    std::string text = std::string(gray ? "P5" : "P6") + "\n" + std::to_string(picture.width) + " " +
                       std::to_string(picture.height) + "\n255\n";
    if (!gray) {
        text.append(picture.rgb.begin(), picture.rgb.end());
        return text;
    }
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        text.push_back(static_cast<char>(picture.rgb[i]));
    }
    return text;
}

// Reads djpeg's binary PPM or PGM output; gray becomes equal R, G, B.
Raster ParsePnm(const std::string& text) {
    std::istringstream in(text);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get(); // the single white-space character before the samples
    EXPECT_TRUE((magic == "P5" || magic == "P6") && maxValue == 255) << "unexpected djpeg output " << magic;
    Raster picture(width, height);
    const std::size_t samples = magic == "P6" ? 3 : 1;
    std::string data(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * samples, '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(data.size())) << "djpeg output cut short";
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            picture.rgb[3 * i + c] = static_cast<std::uint8_t>(data[samples == 3 ? 3 * i + c : i]);
        }
    }
    return picture;
}

// How many pixels differ, with the first few named in the failure message.
::testing::AssertionResult SameRows(const Raster& actual, const Raster& expected, int rows) {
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
            const std::uint8_t* a = actual.row(y) + 3 * x;
            const std::uint8_t* e = expected.row(y) + 3 * x;
            if (a[0] != e[0] || a[1] != e[1] || a[2] != e[2]) {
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
    std::vector<std::uint8_t> Encode(const Fixture& f) const {
        const Raster picture = TestPicture(f.width, f.height);
        const std::string in = folder.write(f.name + (f.gray ? ".pgm" : ".ppm"), Pnm(picture, f.gray));
        std::string options = "-quality 90 " + f.cjpegOptions;
        if (!f.scanScript.empty()) {
            options += " -scans '" + folder.write(f.name + ".scans", f.scanScript) + "'";
        }
        const std::string out = folder.file(f.name + ".jpg");
        RunOrFail("cjpeg " + options + " -outfile '" + out + "' '" + in + "'");
        std::vector<std::uint8_t> bytes = Bytes(ReadWholeFile(out));
        bytes.resize(bytes.size() * static_cast<std::size_t>(f.keepPercent) / 100);
        return bytes;
    }

    // djpeg with the program's decoding settings, then `changes`.
    Raster Reference(const std::vector<std::uint8_t>& bytes, bool gray,
                     const std::string& changes = "") const {
        const std::string in = folder.write("reference.jpg", bytes);
        const std::string out = folder.file("reference.pnm");
        const std::string command = "djpeg -dct float " +
                                    std::string(gray ? "-colors 236 -dither fs -onepass " : "") + changes +
                                    " -pnm -outfile '" + out + "' '" + in + "' 2>/dev/null";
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
const std::string grayPartialScript = "0: 0-0, 0, 1; 0: 1-5, 0, 2; 0: 6-63, 0, 2;";

// djpeg has no switch for block smoothing: this is libjpeg with djpeg's settings but without it.
const std::string noBlockSmoothing = "no block smoothing";

Raster WithoutBlockSmoothing(const std::vector<std::uint8_t>& bytes, bool gray) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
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
    std::vector<JSAMPLE> row(cinfo.output_width * static_cast<std::size_t>(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* out = picture.row(static_cast<int>(cinfo.output_scanline));
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (gray) {
                out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = cinfo.colormap[0][row[i]];
            } else {
                out[i] = row[i];
            }
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return picture;
}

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
    const std::vector<std::uint8_t> bytes = tools.Encode(c.fixture);
    const Raster expected = tools.Reference(bytes, c.fixture.gray);

    JpegDecoder::Header header;
    const Raster decoded = JpegDecoder::decode(bytes, &header);
    EXPECT_EQ(decoded.height, expected.height);
    EXPECT_TRUE(SameRows(decoded, expected, expected.height));
    EXPECT_EQ(header.width, c.fixture.width);
    EXPECT_EQ(header.height, c.fixture.height);
    EXPECT_EQ(header.components, c.components);
    EXPECT_EQ(header.multipleScans, c.multipleScans);

    const JpegDecoder::Header alone = JpegDecoder::readHeader(bytes);
    EXPECT_EQ(alone.width, header.width);
    EXPECT_EQ(alone.height, header.height);
    EXPECT_EQ(alone.components, header.components);
    EXPECT_EQ(alone.multipleScans, header.multipleScans);

    for (const std::string& change : c.changesThatShow) {
        const Raster changed = change == noBlockSmoothing ? WithoutBlockSmoothing(bytes, c.fixture.gray)
                                                          : tools.Reference(bytes, c.fixture.gray, change);
        EXPECT_FALSE(SameRows(changed, expected, expected.height))
            << change << " gives the same pixels; the fixture does not show that setting";
    }
}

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

std::string ReferenceCaseName(const ::testing::TestParamInfo<ReferenceCase>& param) {
    return param.param.fixture.name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JpegDecoderReference, ::testing::ValuesIn(referenceCases),
                         ReferenceCaseName);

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

TEST_P(JpegDecoderTop, TopRowsEqualTheFullDecode) {
    const Fixture& f = GetParam();
    const Tools tools;
    const std::vector<std::uint8_t> bytes = tools.Encode(f);
    const Raster full = JpegDecoder::decode(bytes);
    EXPECT_TRUE(SameRows(full, tools.Reference(bytes, f.gray), f.height));

    for (const int lastRow : {0, 127, 239, f.height - 2}) {
        SCOPED_TRACE("rows 0.." + std::to_string(lastRow));
        JpegDecoder::Header header;
        const Raster top = JpegDecoder::decodeTop(bytes, lastRow, &header);
        EXPECT_TRUE(SameRows(top, full, lastRow + 1));
        EXPECT_EQ(header.height, f.height);
        EXPECT_EQ(top.height, lastRow + 1) << "only the rows asked for are kept";
        EXPECT_EQ(top.rgb.size(),
                  static_cast<std::size_t>(lastRow + 1) * static_cast<std::size_t>(f.width) * 3);
    }
    // Past the bottom the whole picture comes out.
    EXPECT_TRUE(SameRows(JpegDecoder::decodeTop(bytes, f.height + 100), full, f.height));
}

std::string FixtureName(const ::testing::TestParamInfo<Fixture>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(ImportSize, JpegDecoderTop, ::testing::ValuesIn(topFixtures), FixtureName);

TEST(JpegDecoderTop, EncoderOutputTopRowsEqualTheFullDecode) {
    // The program's own files: 4:2:0 quality 90, baseline and progressive (optimised tables).
    for (const bool progressive : {false, true}) {
        const std::vector<std::uint8_t> bytes = JpegEncoder::encode(TestPicture(800, 600), progressive);
        const Raster full = JpegDecoder::decode(bytes);
        for (const int lastRow : {127, 239}) {
            EXPECT_TRUE(SameRows(JpegDecoder::decodeTop(bytes, lastRow), full, lastRow + 1))
                << (progressive ? "progressive" : "baseline") << ", rows 0.." << lastRow;
        }
    }
}

// A JPEG made with libjpeg itself, for colour spaces cjpeg cannot write.
std::vector<std::uint8_t> LibjpegPicture(int components, J_COLOR_SPACE input, J_COLOR_SPACE stored) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = components;
    cinfo.in_color_space = input;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, stored);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(16 * static_cast<std::size_t>(components), 100);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// A copy of a small picture whose frame header claims another size.
std::vector<std::uint8_t> WithSize(std::vector<std::uint8_t> bytes, int width, int height) {
    for (std::size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
            return bytes;
        }
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

std::vector<std::uint8_t> SmallPicture(bool progressive) {
    return JpegEncoder::encode(TestPicture(32, 24), progressive);
}

struct LibraryErrorCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    int code;
};

TEST(JpegDecoderErrors, LibraryErrorsCarryTheirCode) {
    const LibraryErrorCase cases[] = {
        {"not a JPEG", Bytes("GIF89a\x01\x00\x01\x00"), JERR_NO_SOI},
        {"empty", {}, JERR_INPUT_EMPTY},
        {"only SOI", {0xFF, 0xD8}, JERR_NO_IMAGE},
        {"wider than JPEG allows", WithSize(SmallPicture(false), 65535, 65535), JERR_IMAGE_TOO_BIG},
    };
    const std::function<void(const std::vector<std::uint8_t>&)> readers[] = {
        [](const std::vector<std::uint8_t>& b) { JpegDecoder::readHeader(b); },
        [](const std::vector<std::uint8_t>& b) { JpegDecoder::decode(b); },
        [](const std::vector<std::uint8_t>& b) { JpegDecoder::decodeTop(b, 10); },
    };
    for (const LibraryErrorCase& c : cases) {
        for (const auto& read : readers) {
            try {
                read(c.bytes);
                ADD_FAILURE() << c.name << ": no error";
            } catch (const JpegError& e) {
                EXPECT_EQ(e.messageCode(), c.code) << c.name << ": " << e.what();
                EXPECT_GT(std::string(e.what()).size(), 10u) << c.name << ": no message text";
            }
        }
    }
}

TEST(JpegDecoderErrors, MessageTextIsLibjpegsFormattedTextWithItsNumber) {
    try {
        JpegDecoder::decode(Bytes("GIF89a"));
        FAIL() << "no error";
    } catch (const JpegError& e) {
        EXPECT_EQ(e.libraryText(), "Not a JPEG file: starts with 0x47 0x49");
        EXPECT_EQ(std::string(e.what()),
                  "Not a JPEG file: starts with 0x47 0x49 (JPEG error #" + std::to_string(JERR_NO_SOI) + ")");
    }
}

struct RefusedCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    int components;
    std::string named; // the text must say this
};

TEST(JpegDecoderErrors, RefusesWhatItDoesNotShow) {
    const RefusedCase cases[] = {
        {"CMYK", LibjpegPicture(4, JCS_CMYK, JCS_CMYK), 4, "CMYK"},
        {"YCCK", LibjpegPicture(4, JCS_CMYK, JCS_YCCK), 4, "CMYK"},
        {"two components", LibjpegPicture(2, JCS_UNKNOWN, JCS_UNKNOWN), 2, "2 colour components"},
        {"too many pixels", WithSize(SmallPicture(false), 12500, 8001), 3, "12500 by 8001 pixels"},
        {"too many pixels, progressive", WithSize(SmallPicture(true), 8001, 12500), 3,
         "8001 by 12500 pixels"},
    };
    for (const RefusedCase& c : cases) {
        EXPECT_EQ(JpegDecoder::readHeader(c.bytes).components, c.components) << c.name;
        for (const bool top : {false, true}) {
            try {
                top ? JpegDecoder::decodeTop(c.bytes, 5) : JpegDecoder::decode(c.bytes);
                ADD_FAILURE() << c.name << ": decoded";
            } catch (const JpegError& e) {
                ADD_FAILURE() << c.name << ": refused by libjpeg, not by the decoder: " << e.what();
            } catch (const StoreError& e) {
                EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos)
                    << c.name << ": " << e.what();
            }
        }
    }
}

TEST(JpegDecoderErrors, ReadsTheHeaderOfAPictureTooLargeToDecode) {
    const JpegDecoder::Header header = JpegDecoder::readHeader(WithSize(SmallPicture(true), 12500, 8001));
    EXPECT_EQ(header.width, 12500);
    EXPECT_EQ(header.height, 8001);
    EXPECT_TRUE(header.multipleScans);
}

TEST(JpegDecoderErrors, IgnoresDamageAfterTheLastRow) {
    std::vector<std::uint8_t> bytes = SmallPicture(false);
    const Raster clean = JpegDecoder::decode(bytes);
    // In place of the end marker, a second frame header: reading on to the end would fail.
    ASSERT_EQ(bytes[bytes.size() - 2], 0xFF);
    ASSERT_EQ(bytes.back(), 0xD9);
    bytes.resize(bytes.size() - 2);
    bytes.insert(bytes.end(),
                 {0xFF, 0xC0, 0x00, 0x11, 8, 0, 24, 0, 32, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    EXPECT_TRUE(SameRows(JpegDecoder::decode(bytes), clean, clean.height));
}

class JpegDecoderFiles : public ::testing::Test {
protected:
    TempFolder folder{false};
};

TEST_F(JpegDecoderFiles, ReadFileReturnsEveryByte) {
    std::string content;
    for (int i = 0; i < 300001; ++i) {
        content.push_back(static_cast<char>(i * 7 % 251)); // includes NUL bytes
    }
    EXPECT_EQ(JpegDecoder::readFile(folder.write("data.bin", content)), Bytes(content));
    EXPECT_TRUE(JpegDecoder::readFile(folder.write("empty.bin", std::string())).empty());
}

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
        try {
            JpegDecoder::readFile(c.path);
            ADD_FAILURE() << c.path << " was read";
        } catch (const StoreError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.path), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
    }
}

TEST_F(JpegDecoderFiles, DecodeFileDecodesAndNamesTheFileInErrors) {
    const std::vector<std::uint8_t> bytes = SmallPicture(false);
    JpegDecoder::Header header;
    const Raster decoded = JpegDecoder::decodeFile(folder.write("car.jpg", bytes), &header);
    EXPECT_TRUE(SameRows(decoded, JpegDecoder::decode(bytes), decoded.height));
    EXPECT_EQ(header.width, 32);

    const std::string broken = folder.write("broken.jpg", std::string("not a picture"));
    try {
        JpegDecoder::decodeFile(broken);
        FAIL() << "decoded";
    } catch (const JpegError& e) {
        EXPECT_EQ(e.messageCode(), JERR_NO_SOI);
        EXPECT_NE(std::string(e.what()).find(broken), std::string::npos) << e.what();
    }
    const std::string cmyk = folder.write("cmyk.jpg", LibjpegPicture(4, JCS_CMYK, JCS_CMYK));
    try {
        JpegDecoder::decodeFile(cmyk);
        FAIL() << "decoded";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(cmyk), std::string::npos) << e.what();
    }
    EXPECT_THROW(JpegDecoder::decodeFile(folder.file("absent.jpg")), StoreError);
}

} // namespace

TEST(JpegDecoderErrors, APictureOfMoreThanAThousandScansIsRefusedAsDamaged) {
    // 1001 copies of one small scan: every scan is a pass over the whole picture.
    const std::string bytes = ReadWholeFile(FUZZ_CORPUS_DIR "/picture/regression-scan-limit-1001-scans.jpg");
    ASSERT_FALSE(bytes.empty());
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    for (const bool top : {false, true}) {
        try {
            top ? JpegDecoder::decodeTop(data, 127) : JpegDecoder::decode(data);
            ADD_FAILURE() << "decoded";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find("scans"), std::string::npos) << e.what();
        }
    }
}
