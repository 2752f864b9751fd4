#include "externaltools.h"
#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "jpegsegments.h"
#include "paths.h"
#include "pictureimport.h"
#include "pnm.h"
#include "scaling.h"
#include "storeerror.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::ThrowsMessage;

// What the markers of a JPEG file say about its structure.
struct Structure {
    int frameMarker = 0; // 0xC0 baseline, 0xC2 progressive
    int components = 0;
    std::vector<int> sampling;
    int scans = 0;
    bool jfif = false;
};

Structure readStructure(const std::string& text) {
    const std::vector<std::uint8_t> bytes = Bytes(text);
    Structure s;
    for (const JpegSegment& segment : JpegSegments(bytes)) {
        const std::uint8_t* payload = bytes.data() + segment.payload;
        if (segment.marker == 0xC0 || segment.marker == 0xC2) {
            s.frameMarker = segment.marker;
            s.components = payload[5];
            for (int c = 0; c < s.components; ++c) {
                s.sampling.push_back(payload[7 + 3 * c]);
            }
        } else if (segment.marker == 0xDA) {
            ++s.scans;
        } else if (segment.marker == 0xE0 &&
                   text.compare(segment.payload, 5, std::string("JFIF\0", 5)) == 0) {
            s.jfif = true;
        }
    }
    return s;
}

double meanDifference(const Raster& a, const Raster& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    }
    return sum / static_cast<double>(a.rgb.size());
}

// A picture with detail: soft gradients and sharp blocks, so a wrong mapping or averaging shows.
Raster pattern(int w, int h) {
    return RampRaster(
        w, h, [](int x, int y) { return ((x / 40 + y / 40) % 2) ? std::uint8_t{230} : std::uint8_t{20}; });
}

class PictureImport : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(folder.file("cars")); }
    TempFolder folder;
    TempFolder sources{false};
};

TEST_F(PictureImport, BringsEverySourceTo800By600KeepingItsScanStructure) {
    struct Case {
        const char* name;
        int w, h;
        bool progressive;
        bool gray;
    };
    const Case cases[] = {{"large baseline", 1024, 768, false, false},
                          {"square stretched to 4:3", 400, 400, false, false},
                          {"progressive", 640, 480, true, false},
                          {"tiny", 3, 2, false, false}};
    for (const Case& c : cases) {
        const std::string source =
            WritePicture(sources, std::string(c.name) + ".jpg", pattern(c.w, c.h), c.progressive);
        const std::string written = ImportPicture(source, "007");
        EXPECT_EQ(written, PicturePath("007"));
        const std::string bytes = ReadWholeFile(written);
        const Structure s = readStructure(bytes);
        EXPECT_EQ(s.frameMarker, c.progressive ? 0xC2 : 0xC0) << c.name;
        EXPECT_EQ(s.scans, c.progressive ? 10 : 1) << c.name;
        EXPECT_EQ(s.components, 3) << c.name;
        EXPECT_EQ(s.sampling, (std::vector<int>{0x22, 0x11, 0x11})) << c.name;
        EXPECT_TRUE(s.jfif) << c.name;

        const Raster result = JpegDecoder::decodeFile(written);
        ASSERT_EQ(result.width, 800) << c.name;
        ASSERT_EQ(result.height, 600) << c.name;
        const Raster expected = ScaleNearest(JpegDecoder::decodeFile(source), 800, 600);
        // The source through the one nearest-neighbour scaling (whose mapping its own tests pin);
        // quality 90 leaves a few levels of difference on the pattern's sharp edges.
        EXPECT_LT(meanDifference(result, expected), 4.5)
            << c.name << ": the picture is not the scaled source";
    }
}

TEST_F(PictureImport, AGraySourceBecomesAColourPictureOfItsGrayLevels) {
    const std::string colour = WritePicture(sources, "colour.jpg", pattern(200, 150));
    const std::string gray = sources.file("gray.jpg");
    RunOrFail("djpeg -grayscale -pnm " + colour + " | cjpeg -grayscale > " + gray);
    const std::string written = ImportPicture(gray, "001");
    EXPECT_EQ(readStructure(ReadWholeFile(written)).components, 3);
    const Raster result = JpegDecoder::decodeFile(written);
    for (std::size_t i = 0; i < result.rgb.size(); i += 3) {
        ASSERT_LE(std::abs(int(result.rgb[i]) - int(result.rgb[i + 2])), 6) << "not gray at byte " << i;
    }
}

// The source's pixels as djpeg decodes them with the program's settings (the float DCT, and gray
// through 236 levels with Floyd-Steinberg dither), independently of the program's own decoder.
Raster referenceDecode(const std::string& source, bool gray, const TempFolder& scratch) {
    const std::string out = scratch.file("reference.pnm");
    RunOrFail("djpeg -dct float " + std::string(gray ? "-colors 236 -dither fs -onepass " : "") +
              "-pnm -outfile '" + out + "' '" + source + "'");
    return ParsePnm(ReadWholeFile(out));
}

// Nearest neighbour stated on its own: target pixel t takes the source pixel under its centre,
// floor((t + 0.5) * source / target).
Raster nearestTo800By600(const Raster& source) {
    Raster result(800, 600);
    for (int y = 0; y < 600; ++y) {
        const int sy = static_cast<int>(std::floor((y + 0.5) * source.height / 600.0));
        for (int x = 0; x < 800; ++x) {
            const int sx = static_cast<int>(std::floor((x + 0.5) * source.width / 800.0));
            std::copy_n(source.row(sy) + 3 * sx, 3, result.row(y) + 3 * x);
        }
    }
    return result;
}

// Exactly what decoding, the mapping and the encoder give: the written file is byte for byte the
// encoding of the independently decoded and mapped source (a bilinear filter, a mapping one pixel
// off or a decode without the gray dither all change bytes).
TEST_F(PictureImport, WritesExactlyTheEncodingOfTheNearestNeighbourMappedSource) {
    struct Case {
        const char* name;
        int w, h;
        bool progressive;
        bool gray;
    };
    const Case cases[] = {{"larger baseline", 1024, 768, false, false},
                          {"smaller, stretched", 333, 250, false, false},
                          {"progressive", 640, 480, true, false},
                          {"gray", 500, 377, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source =
            WritePicture(sources, std::string("source.jpg"), pattern(c.w, c.h), c.progressive);
        if (c.gray) {
            const std::string gray = sources.file("gray.jpg");
            RunOrFail("djpeg -grayscale -pnm '" + source + "' | cjpeg -grayscale > '" + gray + "'");
            source = gray;
        }
        const std::string written = ImportPicture(source, "007");
        const std::vector<std::uint8_t> expected =
            JpegEncoder::encode(nearestTo800By600(referenceDecode(source, c.gray, sources)), c.progressive);
        const std::string bytes = ReadWholeFile(written);
        EXPECT_TRUE(bytes == std::string(expected.begin(), expected.end()));
    }
}

// The import decodes row by row and keeps only the rows the mapping takes, skipping the colour work of
// the others where that is exact: its file is byte for byte the encoding of a full decode mapped by
// ScaleNearest, for every sampling and scan structure, with rows repeated, dropped by ones and
// dropped by whole blocks of rows (a narrow source taller than 16 times 600).
TEST_F(PictureImport, RowByRowGivesThePixelsOfAFullDecode) {
    struct Case {
        const char* name;
        int w, h;
        const char* options; // cjpeg's, on the pattern as a PPM file
    };
    const Case cases[] = {
        {"baseline 4:2:0", 1601, 1203, "-sample 2x2"},
        {"baseline 4:2:0, blocks of rows dropped", 90, 10007, "-sample 2x2"},
        {"baseline 4:2:0, rows repeated", 333, 251, "-sample 2x2"},
        {"baseline 4:2:0, four pixels wide, rows dropped by twos", 4, 1800, "-sample 2x2"},
        {"progressive 4:2:0", 1203, 1601, "-sample 2x2 -progressive"},
        {"progressive, blocks of rows dropped", 60, 9999, "-sample 2x2 -progressive"},
        {"4:2:2", 1283, 961, "-sample 2x1"},
        {"4:2:2, blocks of rows dropped", 70, 9631, "-sample 2x1"},
        {"4:4:0", 1283, 962, "-sample 1x2"},
        {"4:4:0, blocks of rows dropped", 70, 9700, "-sample 1x2"},
        {"4:4:4", 1001, 1799, "-sample 1x1"},
        {"restart markers", 1300, 1900, "-sample 2x2 -restart 3"},
        {"gray", 1500, 1125, "-grayscale"},
        {"gray, blocks of rows dropped", 50, 9800, "-grayscale"},
        {"gray progressive", 999, 701, "-grayscale -progressive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> source = Cjpeg(sources, Ppm(pattern(c.w, c.h)), c.options);
        const std::string path = sources.write("source.jpg", source);
        const JpegDecoder::Header header = JpegDecoder::readHeader(source);
        const std::vector<std::uint8_t> expected =
            JpegEncoder::encode(ScaleNearest(JpegDecoder::decode(source), 800, 600), header.multipleScans);
        const std::string bytes = ReadWholeFile(ImportPicture(path, "007"));
        EXPECT_TRUE(bytes == std::string(expected.begin(), expected.end()));
    }
}

// Beyond the 100 million pixels a whole raster may hold: a single-scan source of any size libjpeg
// takes is imported (a 16 by 16 picture whose header says 12000 by 9000: the rest decodes flat).
TEST_F(PictureImport, ASourceLargerThanAnyRasterIsImported) {
    const std::vector<std::uint8_t> huge =
        WithDeclaredSize(Jpeg(SolidRaster(16, 16, 200, 40, 90)), 12000, 9000);
    const std::string written = ImportPicture(sources.write("huge.jpg", huge), "003");
    const Raster result = JpegDecoder::decodeFile(written);
    ASSERT_EQ(result.width, 800);
    ASSERT_EQ(result.height, 600);
    EXPECT_THAT([&] { JpegDecoder::decode(huge); }, ThrowsMessage<StoreError>(HasSubstr("12000 by 9000")))
        << "a raster of it is still refused";
}

TEST_F(PictureImport, TheCarsOwnPictureCanBeItsSource) {
    const std::string own = WritePicture(folder, "cars/042.jpg", pattern(1600, 1200));
    ImportPicture(own, "042");
    const Raster result = JpegDecoder::decodeFile(own);
    EXPECT_EQ(result.width, 800);
    EXPECT_EQ(result.height, 600);
}

TEST_F(PictureImport, ReplacesThePictureWhateverTheCaseOfItsExtension) {
    const std::string upper = WritePicture(folder, "cars/Golf.JPG", SolidRaster(64, 48, 0, 0, 0));
    const std::string source = WritePicture(sources, "new.jpg", SolidRaster(64, 48, 250, 250, 250));
    EXPECT_EQ(ImportPicture(source, "Golf"), upper);
    EXPECT_FALSE(fs::exists(folder.file("cars/Golf.jpg")));
    EXPECT_GT(JpegDecoder::decodeFile(upper).rgb[0], 200);
}

TEST_F(PictureImport, AFailedImportKeepsTheOldPicture) {
    const std::string old = WritePicture(folder, "cars/005.jpg", SolidRaster(80, 60, 1, 2, 3));
    const std::string before = ReadWholeFile(old);
    struct Case {
        const char* name;
        std::string source;
        const char* named; // what the error must name
    };
    const Case cases[] = {{"missing source", sources.file("nothing.jpg"), "nothing.jpg"},
                          {"not a JPEG", sources.write("text.jpg", "just some text"), "text.jpg"},
                          {"empty source", sources.write("empty.jpg", ""), "empty.jpg"},
                          {"folder as source", sources.path(), "rivalscope-test-"}};
    for (const Case& c : cases) {
        EXPECT_THAT([&] { ImportPicture(c.source, "005"); }, ThrowsMessage<StoreError>(HasSubstr(c.named)))
            << c.name;
        EXPECT_EQ(ReadWholeFile(old), before) << c.name;
    }
    for (const auto& entry : fs::directory_iterator(folder.file("cars"))) {
        EXPECT_EQ(entry.path().filename(), "005.jpg") << "left behind: " << entry.path();
    }
}

TEST_F(PictureImport, AnUnwritableTargetIsReportedByItsPath) {
    const std::string source = WritePicture(sources, "s.jpg", pattern(80, 60));
    fs::remove(folder.file("cars"));
    EXPECT_THAT([&] { ImportPicture(source, "009"); },
                ThrowsMessage<StoreError>(HasSubstr("\"" + PicturePath("009") + "\" cannot be written")))
        << "no error without a picture folder";

    fs::create_directory(folder.file("cars"));
    const std::string old = WritePicture(folder, "cars/009.jpg", SolidRaster(8, 8, 9, 9, 9));
    const std::string before = ReadWholeFile(old);
    ASSERT_EQ(chmod(folder.file("cars").c_str(), 0555), 0);
    EXPECT_THROW(ImportPicture(source, "009"), StoreError);
    chmod(folder.file("cars").c_str(), 0755);
    EXPECT_EQ(ReadWholeFile(old), before);
}

TEST_F(PictureImport, AnIdThatIsNoPlainFileNameNeverBecomesAPath) {
    const std::string source = WritePicture(sources, "s.jpg", pattern(80, 60));
    for (const char* id : {"", ".", "..", "../escape", "a/b", "a\\b"}) {
        EXPECT_THROW(ImportPicture(source, id), StoreError) << id;
    }
    EXPECT_FALSE(fs::exists(folder.file("escape.jpg")));
    EXPECT_FALSE(fs::exists(folder.file("cars/a")));
    EXPECT_TRUE(fs::is_empty(folder.file("cars")));
}

} // namespace
