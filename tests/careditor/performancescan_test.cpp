/*
 * Tests the performance scan of a car editor. The in-memory tests cover three rules: reading one
 * bar length from a picture row, choosing the three rows, and deciding which file names are
 * scanned and what car id they give. The fixture tests build a temporary program folder with a
 * cars folder and carprofiles.ini, call ScanPerformance, and read the profile back. Several of
 * them use the progress callback, which runs once before the first picture and once after each
 * finished picture, to inspect or change the file between pictures.
 */
#include "performancescan.h"

#include "carpicture.h"
#include "externaltools.h"
#include "jpegdecoder.h"
#include "paths.h"
#include "pnm.h"
#include "profilefile.h"
#include "profilevalues.h"
#include "storeerrormatchers.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <jerror.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::HasSubstr;
using testing::Property;
using testing::Throws;
using testing::ThrowsMessage;

// --- The measuring rule, on pictures in memory ----------------------------------------------------

struct Pixel {
    int x;
    std::uint8_t r, g, b;
};

struct RowCase {
    const char* name;
    int width;
    int height;
    std::vector<Pixel> pixels; // set on row 58 of a white picture, in this order
    // The value is the first dark column minus 586, so column 587 gives 1 and column 765 gives
    // 179. 179 also stands for no dark pixel in the window, as the NothingDark and out-of-window
    // cases show.
    int expected;
};

// The window is stated here in its own numbers: columns 587 to 765, dark below blue 70.
const RowCase rowCases[] = {
    {"DarkAtTheFirstColumn", 800, 600, {{587, 0, 0, 0}}, 1},
    {"DarkRightAfterTheFirstColumn", 800, 600, {{588, 0, 0, 0}}, 2},
    {"DarkFrom600On", 800, 600, {{600, 0, 0, 0}, {601, 0, 0, 0}, {700, 0, 0, 0}}, 14},
    {"TheFirstDarkPixelCounts", 800, 600, {{650, 0, 0, 0}, {620, 0, 0, 0}}, 34},
    {"DarkOneBeforeTheLastColumn", 800, 600, {{764, 0, 0, 0}}, 178},
    {"DarkAtTheLastColumn", 800, 600, {{765, 0, 0, 0}}, 179},
    {"DarkOnlyBeforeTheWindow", 800, 600, {{586, 0, 0, 0}}, 179},
    {"DarkOnlyAfterTheWindow", 800, 600, {{766, 0, 0, 0}}, 179},
    {"NothingDark", 800, 600, {}, 179},
    {"Blue69IsDarkWhateverRedAndGreen", 800, 600, {{600, 255, 255, 69}}, 14},
    {"Blue70IsNotDarkWhateverRedAndGreen", 800, 600, {{600, 0, 0, 70}}, 179},
    {"Blue70BeforeBlue69", 800, 600, {{600, 0, 0, 70}, {601, 0, 0, 69}}, 15},
    {"OutsideANarrowPictureIsNeverDark", 700, 600, {}, 179},
    {"ThePictureEndsInsideTheWindow", 600, 300, {}, 179},
    {"DarkAtTheRightEdgeOfANarrowPicture", 700, 600, {{699, 0, 0, 0}}, 113},
    {"TheRowLiesBelowThePicture", 800, 58, {}, 179},
};

class MeasureRowRule : public testing::TestWithParam<RowCase> {};

TEST_P(MeasureRowRule, ReadsTheBarLengthFromTheBlueOfEachPixel) {
    const RowCase& c = GetParam();
    // White in all three channels, so only the painted pixels can be dark; a blue of 255 is far
    // above the limit.
    Raster picture = SolidRaster(c.width, c.height, 255, 255, 255);
    for (const Pixel& p : c.pixels) {
        FillRect(picture, p.x, 58, p.x + 1, 59, p.r, p.g, p.b);
    }
    // Row 58 is the first non-bonus row. In the case with height 58 it lies just outside the
    // picture, and the expected 179 means a missing row reads as having no dark pixel.
    EXPECT_EQ(MeasureRow(picture, 58), c.expected);
}

// The name generator gives each instance the case's name field instead of its index.
INSTANTIATE_TEST_SUITE_P(Rows, MeasureRowRule, testing::ValuesIn(rowCases),
                         [](const testing::TestParamInfo<RowCase>& row) { return row.param.name; });

TEST(MeasurePicture, BonusCarsAreMeasuredOnTheLowerRows) {
    // Each row turns dark from its column. So 600, 610 and 620 read as 14, 24 and 34 on rows 58,
    // 89 and 118, and 650, 660 and 670 read as 64, 74 and 84 on rows 163, 194 and 223.
    const Raster picture = BarPicture({{58, 600}, {89, 610}, {118, 620}, {163, 650}, {194, 660}, {223, 670}});
    EXPECT_EQ(MeasurePicture(picture, false), (std::array<int, 3>{14, 24, 34}));
    EXPECT_EQ(MeasurePicture(picture, true), (std::array<int, 3>{64, 74, 84}));
}

// Every row of this picture holds a bar of its own length, different from its neighbours', so the three
// values tell exactly which rows were read.
TEST(MeasurePicture, ReadsExactlyRows58_89_118AndOnBonusCars163_194_223) {
    // Parsed as 1 + ((7 * y) % 170), giving values 1 to 170. For y = 58, 406 % 170 = 66, so that
    // row reads 67.
    const auto value = [](int y) { return 1 + 7 * y % 170; };
    Raster picture = SolidRaster(800, 260, 255, 255, 255);
    for (int y = 0; y < 260; ++y) {
        // Dark from column 587 + value - 1 to the right edge, so the first dark column measures
        // exactly value(y); for y = 58 that is column 653.
        FillRect(picture, 587 + value(y) - 1, y, 800, y + 1, 0, 0, 0);
    }
    EXPECT_EQ(MeasurePicture(picture, false), (std::array<int, 3>{value(58), value(89), value(118)}));
    EXPECT_EQ(MeasurePicture(picture, true), (std::array<int, 3>{value(163), value(194), value(223)}));
}

// Only a name whose text after the last dot is jpg, in any letter case, is scanned. The car id is
// the text before the last dot whether the name is scanned or not, so x.jpg.bak gives x.jpg, and
// x.jpg with a trailing blank gives x but is not scanned.
TEST(PictureNames, TheScannedNamesAndTheirCarIds) {
    const struct {
        const char* name;
        bool scanned;
        const char* id;
    } cases[] = {
        {"extra.jpg", true, "extra"},  {"a.b.jpg", true, "a.b"}, {"Golf.JPG", true, "Golf"},
        {"Mix.JpG", true, "Mix"},      {".jpg", true, ""},       {"x.jpeg", false, "x"},
        {"x.jpg.bak", false, "x.jpg"}, {"xjpg", false, "xjpg"},  {"jpg", false, "jpg"},
        {"x.jpg ", false, "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsScannedName(c.name), c.scanned) << c.name;
        EXPECT_EQ(CarIdOfPicture(c.name), c.id) << c.name;
    }
}

// --- The scan, on real files in a temporary program folder ----------------------------------------

class PerformanceScanTest : public testing::Test {
protected:
    // Puts the bytes in the cars subfolder of the temporary program folder, where the scan looks
    // for pictures.
    std::string picture(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        return folder.write("cars/" + name, bytes);
    }
    // Replaces the whole profile file that the scan reads and updates.
    void profileText(const std::string& content) { folder.write("carprofiles.ini", content); }

    // Asks with upper-case keys although the scan writes lower-case ones, so these tests depend on
    // ProfileValue matching keys regardless of case.
    static std::array<std::optional<std::string>, 3> values(const std::string& section) {
        return {ProfileValue(section, "SPEED"), ProfileValue(section, "ACCEL"),
                ProfileValue(section, "HANDLING")};
    }
    // The scanned entries in the order the file system lists them, as the scan sees them.
    std::vector<std::string> directoryOrder() const {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.file("cars").c_str());
        while (const dirent* e = readdir(dir)) {
            // Only the name is checked, so a folder named x.jpg is listed in its place like a
            // picture.
            if (IsScannedName(e->d_name)) {
                names.emplace_back(e->d_name);
            }
        }
        closedir(dir);
        return names;
    }

    TempFolder folder;
};

using Values = std::array<std::optional<std::string>, 3>;

// Compares decimal strings, so the written form of each number is checked too.
Values expected(int speed, int accel, int handling) {
    return {std::to_string(speed), std::to_string(accel), std::to_string(handling)};
}

TEST_F(PerformanceScanTest, APictureWithoutARecordGetsOneWithOnlyThePictureAndTheValues) {
    // Bars at columns 600, 650 and 700 measure 14, 64 and 114.
    picture("extra.jpg", Jpeg(BarPicture({{58, 600}, {89, 650}, {118, 700}})));
    ScanPerformance({});
    // With no profile file, the scan creates one with a single section named after the car id.
    // Lines end in CR LF, and the picture key comes before speed, accel and handling.
    EXPECT_EQ(ReadWholeFile(ProfilePath()),
              "[extra]\r\npicture=extra.jpg\r\nspeed=14\r\naccel=64\r\nhandling=114\r\n");
}

TEST_F(PerformanceScanTest, EveryMatchingPictureIsMeasuredIntoTheSectionOfItsName) {
    // The existing lower-case speed=5 must be overwritten with the measured value.
    profileText("[Golf]\r\nNAME=Golf GTI\r\nBONUSCAR=0\r\nspeed=5\r\ncolour=red\r\n");
    // Bars at 587 and 764 on rows 58 and 89 only, so row 118 has no dark pixel: the values are 1,
    // 178 and 179.
    picture("a.b.jpg", Jpeg(BarPicture({{58, 587}, {89, 764}})));
    picture("Golf.JPG", Jpeg(BarPicture({{58, 610}, {89, 620}, {118, 630}})));
    // x.jpeg, x.jpg.bak and notes.txt all fail the name rule and must leave no section.
    picture("x.jpeg", Jpeg(BarPicture({})));
    picture("x.jpg.bak", Jpeg(BarPicture({})));
    folder.write("cars/notes.txt", std::string("not a picture"));

    ScanPerformance({});

    EXPECT_EQ(values("a.b"), expected(1, 178, 179));
    EXPECT_EQ(ProfileValue("a.b", "picture"), "a.b.jpg");
    EXPECT_EQ(values("Golf"), expected(24, 34, 44));
    // The picture key holds the file name as listed, letter case included.
    EXPECT_EQ(ProfileValue("Golf", "PICTURE"), "Golf.JPG");
    EXPECT_EQ(ProfileValue("Golf", "NAME"), "Golf GTI"); // other keys stay as they were
    EXPECT_EQ(ProfileValue("Golf", "colour"), "red");
    EXPECT_EQ(ProfileValue("Golf", "BONUSCAR"), "0");
    EXPECT_EQ(ProfileValue("a.b", "NAME"), std::nullopt);
    const auto list = ProfileSections();
    EXPECT_EQ(list.size(), 2u) << "only the .jpg pictures have records";
    // The picture the scan measured is the one the windows show for that car.
    EXPECT_EQ(CarPicturePath("Golf"), folder.file("cars/Golf.JPG"));
}

TEST_F(PerformanceScanTest, TheBonusFlagChoosesTheRows) {
    const auto bytes =
        Jpeg(BarPicture({{58, 600}, {89, 610}, {118, 620}, {163, 650}, {194, 660}, {223, 670}}));
    const struct {
        const char* record; // the car's section before the scan
        bool bonus;
    } cases[] = {
        {"", false},
        {"BONUSCAR=0\r\n", false},
        {"BONUSCAR=1\r\n", true},
        {"bonuscar=1\r\n", true},
        {"BONUSCAR=2\r\n", true},
        {"BONUSCAR=0x1\r\n", true},
        {"BONUSCAR=yes\r\n", false},
    };
    for (const auto& c : cases) {
        // Every case uses the same car id, so each one starts from a fresh cars folder and a
        // rewritten profile. By these cases, BONUSCAR selects the lower rows when it reads as a
        // nonzero number, hexadecimal included. A missing key, 0, or a word keeps the upper rows.
        fs::remove_all(folder.file("cars"));
        picture("car.jpg", bytes);
        profileText(std::string("[car]\r\n") + c.record);
        ScanPerformance({});
        EXPECT_EQ(values("car"), c.bonus ? expected(64, 74, 84) : expected(14, 24, 34)) << c.record;
    }
}

// A bar ending at a different column on every row, in front of a textured background whose blue
// crosses the dark limit here and there, so that any pixel the decoding got wrong can move a value.
Raster texturedPicture(int width, int height) {
    // The third channel is blue, the only channel the dark rule looks at. A background blue of 90,
    // moved by up to 60 by the two sines, swings both above and below the limit of 70.
    Raster picture = PaintedRaster(width, height, [](int x, int y, std::uint8_t* p) {
        const double wave = std::sin(x / 3.7 + y / 5.3) + std::sin(x / 11.0 - y / 2.9);
        p[0] = static_cast<std::uint8_t>(128 + 60 * std::sin(y / 9.0));
        p[1] = static_cast<std::uint8_t>(128 + 60 * std::sin(x / 13.0));
        p[2] = static_cast<std::uint8_t>(std::clamp(90.0 + 30.0 * wave, 0.0, 255.0));
    });
    for (int y = 0; y < height; ++y) {
        // Bar ends run from 590 to 759, inside the window. For y = 58, 2146 % 170 = 106 gives 696.
        const int barEnd = 590 + (y * 37) % 170;
        // The bar's blue of 250 is never dark, so a row's first dark column lies at or past
        // barEnd, wherever the background first drops below 70.
        FillRect(picture, 0, y, barEnd, y + 1, 240, 240, 250);
    }
    return picture;
}

TEST_F(PerformanceScanTest, MeasuresWhatAFullDecodeOfThePictureShows) {
    const TempFolder scratch(false);
    const Raster textured = texturedPicture(800, 600);
    const auto baseline = Jpeg(textured, false);
    const auto progressive = Jpeg(textured, true);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"baseline", baseline},
        {"progressive", progressive},
        {"grayscale", Cjpeg(scratch, Pgm(textured, 2), "-quality 90 -grayscale")},
        {"baseline cut short", {baseline.begin(), baseline.begin() + static_cast<long>(baseline.size() / 3)}},
        {"progressive cut short",
         {progressive.begin(), progressive.begin() + static_cast<long>(progressive.size() * 2 / 3)}},
    };
    // The reference values come from MeasurePicture on JpegDecoder::decode of the same bytes. The
    // scan must match them for progressive, grayscale and truncated files too, and for the cut
    // files that reference is whatever that decode returns.
    for (const auto& c : cases) {
        for (const bool bonus : {false, true}) {
            fs::remove_all(folder.file("cars"));
            picture("car.jpg", c.bytes);
            profileText(bonus ? "[car]\r\nBONUSCAR=1\r\n" : "");
            ScanPerformance({});
            const std::array<int, 3> full = MeasurePicture(JpegDecoder::decode(c.bytes), bonus);
            EXPECT_EQ(values("car"), expected(full[0], full[1], full[2]))
                << c.what << (bonus ? ", bonus" : "");
            EXPECT_NE(full, (std::array<int, 3>{179, 179, 179}))
                << c.what << ": the fixture shows no bar ends";
        }
    }
}

TEST_F(PerformanceScanTest, ABadEntryStopsTheScanThereAndKeepsWhatWasWritten) {
    const struct {
        const char* what;
        bool folder;
        std::string bytes;
        std::optional<int> messageCode; // libjpeg's, for the decoder's own errors
        const char* reason;
    } cases[] = {
        {"a folder named like a picture", true, "", std::nullopt, "folder"},
        {"a file that is no JPEG", false, "GIF89a not a jpeg at all", JERR_NO_SOI, "Not a JPEG file"},
        {"an empty file", false, "", JERR_INPUT_EMPTY, "Empty input file"},
    };
    const auto good = Jpeg(BarPicture({{58, 600}, {89, 610}, {118, 620}}));
    for (const auto& c : cases) {
        fs::remove_all(folder.file("cars"));
        fs::remove(ProfilePath());
        for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"}) {
            picture(name, good);
        }
        if (c.folder) {
            // A directory named x.jpg passes the name rule, so the scan reaches it like a picture
            // and must fail on it.
            fs::create_directories(folder.file("cars/x.jpg"));
        } else {
            folder.write("cars/x.jpg", c.bytes);
        }
        for (const char* name : {"p4.jpg", "p5.jpg", "p6.jpg"}) {
            picture(name, good);
        }

        // Keeps the last done count reported before the exception.
        int finished = 0;
        // The error must name the entry's full path and the reason. For the decoder's errors it
        // must also carry libjpeg's message code; the folder case expects no code.
        EXPECT_THAT(
            [&] { ScanPerformance([&](const ScanProgress& p) { finished = p.done; }); },
            Throws<StoreError>(AllOf(
                Property(&StoreError::what, AllOf(HasSubstr(folder.file("cars/x.jpg")), HasSubstr(c.reason))),
                HasLibjpegCode(c.messageCode))))
            << c.what;

        // Walks the folder in listing order. Entries before x.jpg were measured; x.jpg already has
        // its picture key but no values; entries after it have no record.
        bool before = true;
        int kept = 0;
        for (const std::string& name : directoryOrder()) {
            const std::string id = CarIdOfPicture(name);
            if (name == "x.jpg") {
                before = false;
                EXPECT_EQ(ProfileValue(id, "picture"), "x.jpg") << c.what;
                EXPECT_EQ(values(id), Values{}) << c.what;
            } else if (before) {
                EXPECT_EQ(values(id), expected(14, 24, 34)) << c.what << ": " << name;
                ++kept;
            } else {
                EXPECT_EQ(ProfileValue(id, "picture"), std::nullopt)
                    << c.what << ": " << name << " came after";
            }
        }
        // Progress was reported only for the pictures that finished before the failing entry.
        EXPECT_EQ(finished, kept) << c.what;
    }
}

// A picture whose values and "picture" key stand in the file as measured changes nothing: a rescan
// of an unchanged folder leaves the file's bytes, its inode and its timestamp as they were, also
// when the file is read-only. A picture that measures otherwise, or a key spelt otherwise, is written.
TEST_F(PerformanceScanTest, ARescanOfUnchangedPicturesWritesNothing) {
    struct stat st {};
    // Captures the inode and the modification time to the nanosecond, so both a replaced file and
    // an in-place write would show.
    const auto status = [&] {
        EXPECT_EQ(stat(ProfilePath().c_str(), &st), 0);
        return std::tuple(st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    };
    profileText("[p1]\r\nNAME=One\r\n[p3]\r\nBONUSCAR=1\r\n");
    picture("p1.jpg", Jpeg(BarPicture({{58, 600}, {89, 610}, {118, 620}})));
    picture("p2.jpg", Jpeg(BarPicture({{58, 630}, {89, 640}, {118, 650}})));
    picture("p3.jpg", Jpeg(BarPicture({{163, 660}, {194, 670}, {223, 680}})));
    ScanPerformance({});
    const std::string scanned = ReadWholeFile(ProfilePath());
    // Existing sections keep their place and gain keys after their own ones, while the new p2
    // section is appended. p3's BONUSCAR=1 selects the lower rows, where 660, 670 and 680 give 74,
    // 84 and 94.
    EXPECT_EQ(scanned, "[p1]\r\nNAME=One\r\npicture=p1.jpg\r\nspeed=14\r\naccel=24\r\nhandling=34\r\n"
                       "[p3]\r\nBONUSCAR=1\r\npicture=p3.jpg\r\nspeed=74\r\naccel=84\r\nhandling=94\r\n"
                       "[p2]\r\npicture=p2.jpg\r\nspeed=44\r\naccel=54\r\nhandling=64\r\n");
    // Gives the file a known earlier time, so any write by the next scans would change the time
    // that status() captures.
    Backdate(ProfilePath(), 60, 987654321);
    const auto before = status();

    ScanPerformance({});
    EXPECT_EQ(ReadWholeFile(ProfilePath()), scanned);
    EXPECT_EQ(status(), before);

    // With the file read-only, any write attempt would be refused, so getting no exception shows
    // the scan did not try to write.
    chmod(ProfilePath().c_str(), 0444);
    EXPECT_NO_THROW(ScanPerformance({})) << "nothing to write, so nothing is refused";
    chmod(ProfilePath().c_str(), 0644);
    EXPECT_EQ(status(), before);

    // One value changed by hand, one spelt with blanks: both are written again, nothing else moves.
    std::string edited = scanned;
    // speed=44 is p2's speed and accel=84 is p3's accel; both search strings are 8 characters
    // long, matching the replace length.
    edited.replace(edited.find("speed=44"), 8, "speed=45");
    edited.replace(edited.find("accel=84"), 8, "accel =84");
    folder.write("carprofiles.ini", edited);
    ScanPerformance({});
    // The file returns to exactly the first scan's bytes. So the line with the blank is replaced
    // where it stood, not joined by a second accel line.
    EXPECT_EQ(ReadWholeFile(ProfilePath()), scanned);
}

// Between two pictures another program may change the file: the next picture sees the change, and
// the scan's writes keep it, whether the file grew or was rewritten in place with its size and time.
TEST_F(PerformanceScanTest, AChangeByAnotherProgramBetweenPicturesIsKept) {
    // Both passes change the file from the callback after the first picture, opening it with r+b
    // so the file keeps its inode.
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "rewritten in place, same size and time" : "grown");
        fs::remove_all(folder.file("cars"));
        profileText("[p1]\r\nNAME=One\r\n[p2]\r\nNAME=Two\r\n[p3]\r\nNAME=Six\r\n");
        for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"}) {
            picture(name, Jpeg(BarPicture({{58, 600}, {89, 610}, {118, 620}})));
        }
        ScanPerformance([&](const ScanProgress& p) {
            if (p.done != 1) {
                return;
            }
            std::string bytes = ReadWholeFile(ProfilePath());
            struct stat st {};
            ASSERT_EQ(stat(ProfilePath().c_str(), &st), 0);
            if (inPlace) {
                bytes.replace(bytes.find("NAME=Six"), 8, "NAME=Ten");
            } else {
                bytes += "[other]\r\nNAME=Other\r\n";
            }
            FILE* file = std::fopen(ProfilePath().c_str(), "r+b"); // the same file, not a new one
            ASSERT_NE(file, nullptr);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
            // Restores the times taken before the write. The same-length replacement keeps the
            // size, so neither size nor time shows the change, yet NAME=Ten must survive.
            if (inPlace) {
                const timespec times[2] = {st.st_atim, st.st_mtim};
                ASSERT_EQ(utimensat(AT_FDCWD, ProfilePath().c_str(), times, 0), 0);
            }
        });
        // All three pictures still get their values, written around the outside change.
        for (const char* id : {"p1", "p2", "p3"}) {
            EXPECT_EQ(values(id), expected(14, 24, 34)) << id;
        }
        if (inPlace) {
            EXPECT_EQ(ProfileValue("p3", "NAME"), "Ten");
        } else {
            EXPECT_EQ(ProfileValue("other", "NAME"), "Other");
        }
    }
}

// The first picture already needs a write, and the read-only file refuses it.
TEST_F(PerformanceScanTest, ARefusedProfileWriteStopsTheScanAtTheFirstWrite) {
    profileText("[p1]\r\nNAME=One\r\n");
    chmod(ProfilePath().c_str(), 0444);
    picture("p1.jpg", Jpeg(BarPicture({{58, 600}})));
    picture("p2.jpg", Jpeg(BarPicture({{58, 600}})));
    int finished = 0;
    EXPECT_THAT([&] { ScanPerformance([&](const ScanProgress& p) { finished = p.done; }); },
                ThrowsMessage<StoreError>(HasSubstr(ProfilePath())));
    // No picture completes, and the profile keeps its bytes.
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(ReadWholeFile(ProfilePath()), "[p1]\r\nNAME=One\r\n");
}

TEST_F(PerformanceScanTest, AFolderWithoutPicturesWritesNothing) {
    const struct {
        const char* what;
        void (*make)(const TempFolder&);
    } cases[] = {
        {"no picture folder", [](const TempFolder&) {}},
        {"an empty picture folder", [](const TempFolder& f) { fs::create_directories(f.file("cars")); }},
        {"only other files", [](const TempFolder& f) { f.write("cars/car.png", std::string("x")); }},
        {"the picture folder is a file", [](const TempFolder& f) { f.write("cars", std::string("x")); }},
    };
    // Each case must create no profile file, not even an empty one, and must report progress
    // exactly once, as 0 of 0.
    for (const auto& c : cases) {
        fs::remove_all(folder.file("cars"));
        c.make(folder);
        std::vector<std::pair<int, int>> calls;
        ScanPerformance([&](const ScanProgress& p) { calls.emplace_back(p.done, p.total); });
        EXPECT_FALSE(fs::exists(ProfilePath())) << c.what;
        EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 0}})) << c.what;
    }
}

TEST_F(PerformanceScanTest, EachPictureIsInTheFileBeforeTheNextOneStarts) {
    for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"}) {
        picture(name, Jpeg(BarPicture({{58, 600}, {89, 610}, {118, 620}})));
    }
    std::vector<std::pair<int, int>> calls;
    // The callback runs before the first picture and after each one. Each call reads the profile
    // afresh and counts the sections that already hold the measured values.
    ScanPerformance([&](const ScanProgress& p) {
        calls.emplace_back(p.done, p.total);
        int measured = 0;
        for (const std::string& s : ProfileSections()) {
            measured += values(s) == expected(14, 24, 34) ? 1 : 0;
        }
        EXPECT_EQ(measured, p.done) << "a fresh read between pictures sees every finished picture";
    });
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
}

#ifdef DEMO_GENERATOR
// The demo database's values are what its generator measured on its own pictures: a rescan agrees.
TEST_F(PerformanceScanTest, TheDemoPicturesScanToTheValuesOfTheDemoProfile) {
    // Runs the demo generator on the temporary folder, which gives it a profile whose sections the
    // test then reads.
    RunOrFail(std::string("'") + DEMO_GENERATOR + "' '" + folder.path() + "' > /dev/null");
    std::vector<std::pair<std::string, Values>> demo;
    {
        // Saves each section's values, then sets every value key to 0 through ProfileFile, so the
        // rescan must restore them. The block ends before the scan starts.
        ProfileFile profile;
        for (const std::string& s : ProfileSections()) {
            demo.emplace_back(s, values(s));
            for (const char* key : ScanWindow::valueKeys) {
                profile.WriteNumber(s, key, 0);
            }
        }
    }
    // Ensures the comparison covers a real set of cars rather than an almost empty one.
    ASSERT_GE(demo.size(), 10u);
    ScanPerformance({});
    for (const auto& [id, expected] : demo) {
        EXPECT_EQ(values(id), expected) << id;
    }
    // The scan must add no section, since every demo picture already has one.
    EXPECT_EQ(ProfileSections().size(), demo.size());
}
#endif

} // namespace
