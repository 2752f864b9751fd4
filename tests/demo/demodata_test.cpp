// The demo database that the build writes next to the program: its cars, its pictures, and values
// that agree with what the performance scan reads from those pictures.

#include "externaltools.h"
#include "jpegdecoder.h"
#include "performancescan.h"
#include "profilefile.h"
#include "raster.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#ifndef MAKEDEMO_PATH
#error "MAKEDEMO_PATH must name the makedemo executable"
#endif

namespace {

namespace fs = std::filesystem;

// Single quotes keep a folder path that holds blanks as one word of the shell command line.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Builds the shell command that runs the generator on one folder; its output and errors go to
// /dev/null, so only the test's own messages reach the log.
std::string makedemo(const std::string& folder) {
    return quoted(MAKEDEMO_PATH) + " " + quoted(folder) + " >/dev/null 2>&1";
}

// One section of carprofiles.ini as read back; values holds speed, accel and handling in that
// order.
struct Car {
    std::string id;
    std::string name;
    std::string picture;
    bool bonus = false;
    std::array<int, 3> values{};
};

class DemoDatabase : public ::testing::Test {
protected:
    // Runs once for the whole suite: the generator writes one database into a fresh TempFolder and
    // every section is read into cars, which all the DemoDatabase tests then share;
    // LeavesNoTemporaryFiles relies on no test adding files to that folder.
    static void SetUpTestSuite() {
        folder = std::make_unique<TempFolder>(false);
        RunOrFail(makedemo(folder->path()));
        ProfileFile ini(folder->file("carprofiles.ini"));
        std::vector<std::string> sections;
        ini.ListSections(sections);
        for (const std::string& id : sections) {
            Car car;
            car.id = id;
            car.name = ini.ReadText(id, "NAME", "");
            car.picture = ini.ReadText(id, "PICTURE", "");
            car.bonus = ini.ReadFlag(id, "BONUSCAR", false);
            // The default of -1 for a missing key fails both the comparison with the measured
            // values and the range check of 19 to 179.
            car.values = {ini.ReadNumber(id, "speed", -1), ini.ReadNumber(id, "accel", -1),
                          ini.ReadNumber(id, "handling", -1)};
            cars.push_back(car);
        }
    }
    // Clears the shared state and destroys the TempFolder after the last test of the suite.
    static void TearDownTestSuite() {
        cars.clear();
        folder.reset();
    }

    static std::unique_ptr<TempFolder> folder;
    static std::vector<Car> cars;
};

std::unique_ptr<TempFolder> DemoDatabase::folder;
std::vector<Car> DemoDatabase::cars;

// Only 14 sections with 3 bonus cars pass, and no two may share an ID or a name.
TEST_F(DemoDatabase, HoldsFourteenNamedCarsThreeOfThemBonus) {
    ASSERT_EQ(cars.size(), 14u);
    std::set<std::string> ids;
    std::set<std::string> names;
    int bonus = 0;
    for (const Car& car : cars) {
        EXPECT_FALSE(car.name.empty()) << car.id;
        ids.insert(car.id);
        names.insert(car.name);
        bonus += car.bonus ? 1 : 0;
    }
    // A set drops duplicates, so equal sizes mean every ID, and below every name, occurs once.
    EXPECT_EQ(ids.size(), cars.size());
    EXPECT_EQ(names.size(), cars.size());
    EXPECT_EQ(bonus, 3);
}

// Compares the raw bytes, not the parsed values: the first section must list PICTURE, NAME,
// BONUSCAR, speed, accel and handling in this order, each line must end in CR LF, and a "[" must
// follow at once, so the first section holds nothing more and a second section follows it.
TEST_F(DemoDatabase, WritesThePlainLayoutWithCrLf) {
    const std::string bytes = ReadWholeFile(folder->file("carprofiles.ini"));
    ASSERT_FALSE(cars.empty());
    const Car& first = cars.front();
    const std::string expected = "[" + first.id + "]\r\nPICTURE=" + first.picture + "\r\nNAME=" + first.name +
                                 "\r\nBONUSCAR=" + (first.bonus ? "1" : "0") +
                                 "\r\nspeed=" + std::to_string(first.values[0]) +
                                 "\r\naccel=" + std::to_string(first.values[1]) +
                                 "\r\nhandling=" + std::to_string(first.values[2]) + "\r\n[";
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
}

// Every car's picture is read, and the set as a whole must hold both JPEG kinds that the decoder
// tells apart by multipleScans.
TEST_F(DemoDatabase, EveryPictureIsAnEightHundredBySixHundredJpeg) {
    bool baseline = false;
    bool progressive = false;
    for (const Car& car : cars) {
        EXPECT_EQ(car.picture, car.id + ".jpg");
        const std::string path = folder->file("cars/" + car.picture);
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        JpegDecoder::Header header;
        const Raster decoded = JpegDecoder::decodeFile(path, &header);
        EXPECT_EQ(decoded.width, 800) << path;
        EXPECT_EQ(decoded.height, 600) << path;
        // Three components means a colour picture, not a greyscale one.
        EXPECT_EQ(header.components, 3) << path;
        (header.multipleScans ? progressive : baseline) = true;
    }
    // At least one single-scan and at least one multi-scan picture must be in the set.
    EXPECT_TRUE(baseline);
    EXPECT_TRUE(progressive);
}

TEST_F(DemoDatabase, ValuesAreWhatTheScanReadsFromThePictures) {
    std::set<int> seen;
    for (const Car& car : cars) {
        const Raster decoded = JpegDecoder::decodeFile(folder->file("cars/" + car.picture));
        // The bonus flag selects which rows of the picture MeasurePicture reads its three bars
        // from.
        const std::array<int, 3> measured = MeasurePicture(decoded, car.bonus);
        EXPECT_EQ(car.values, measured) << car.id << " " << car.name;
        // The rows of the other kind of car hold no bar: a wrong flag reads as empty bars.
        const std::array<int, 3> otherRows = MeasurePicture(decoded, !car.bonus);
        EXPECT_EQ(otherRows, (std::array<int, 3>{1, 1, 1})) << car.id;
        for (const int v : car.values) {
            // Every bar is drawn (an empty panel would read 1 and still agree with itself).
            EXPECT_GE(v, 19) << car.id;
            EXPECT_LE(v, 179) << car.id;
            seen.insert(v);
        }
    }
    // The 14 cars hold 42 values, and more than 20 of them must be distinct.
    EXPECT_GT(seen.size(), 20u) << "the cars should differ from each other";
}

// The folder may hold only the INI file and the cars folder, and cars only the pictures named in
// the INI, so a leftover from writing, such as carprofiles.ini.new, fails the test.
TEST_F(DemoDatabase, LeavesNoTemporaryFiles) {
    std::set<std::string> top;
    for (const auto& entry : fs::directory_iterator(folder->path())) {
        top.insert(entry.path().filename().string());
    }
    EXPECT_EQ(top, (std::set<std::string>{"carprofiles.ini", "cars"}));
    std::set<std::string> pictures;
    for (const auto& entry : fs::directory_iterator(folder->file("cars"))) {
        pictures.insert(entry.path().filename().string());
    }
    std::set<std::string> named;
    for (const Car& car : cars) {
        named.insert(car.picture);
    }
    EXPECT_EQ(pictures, named);
}

// A folder that already has a carprofiles.ini is somebody's data: nothing in it changes.
TEST(DemoGenerator, KeepsExistingData) {
    // generateFirst makes the first file with the generator itself; otherwise ownFile is written
    // as carprofiles.ini.
    struct Case {
        const char* what;
        bool generateFirst;
        std::string ownFile;
    };
    const Case cases[] = {
        {"the demo database itself", true, ""},
        {"a player's own file", false, "; my cars\r\n[777]\r\nNAME=M\x9Aj v\xF9z\r\nspeed=3\r\n"},
        {"an empty file", false, ""},
    };
    // Each case gets a fresh folder, so no case sees files left by another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder(false);
        if (c.generateFirst) {
            RunOrFail(makedemo(folder.path()));
        } else {
            folder.write("carprofiles.ini", c.ownFile);
        }
        // Snapshot taken before the second run, which must leave these bytes unchanged.
        const std::string before = ReadWholeFile(folder.file("carprofiles.ini"));
        const std::string picture = c.generateFirst ? ReadWholeFile(folder.file("cars/001.jpg")) : "";

        RunOrFail(makedemo(folder.path()));

        EXPECT_EQ(ReadWholeFile(folder.file("carprofiles.ini")), before);
        if (c.generateFirst) {
            EXPECT_EQ(ReadWholeFile(folder.file("cars/001.jpg")), picture);
        } else {
            // With a file the demo did not make, the run must not even create the picture folder.
            EXPECT_FALSE(fs::exists(folder.file("cars")));
        }
    }
}

// Pictures without a carprofiles.ini are a player's too (the scan makes their records): kept, and no
// demo is written over them.
TEST(DemoGenerator, KeepsPicturesWithoutAProfileFile) {
    TempFolder folder(false);
    const std::string own = "\xFF\xD8 a player's own picture";
    folder.write("cars/001.jpg", own);
    // The folder holds a picture but no INI, and the run must leave both as they are.
    RunOrFail(makedemo(folder.path()));
    EXPECT_EQ(ReadWholeFile(folder.file("cars/001.jpg")), own);
    EXPECT_FALSE(fs::exists(folder.file("cars/002.jpg")));
    EXPECT_FALSE(fs::exists(folder.file("carprofiles.ini")));
}

// A run that stopped after the pictures, before the INI, is finished by the next run.
TEST(DemoGenerator, CompletesAnInterruptedRun) {
    // A picture that is not a JPEG and a half-written carprofiles.ini.new are what a run stopped
    // between the pictures and the INI leaves behind.
    TempFolder folder(false);
    folder.write("cars/001.jpg", std::string("not a picture"));
    folder.write("carprofiles.ini.new", std::string("[half]\r\n"));
    RunOrFail(makedemo(folder.path()));
    ProfileFile ini(folder.file("carprofiles.ini"));
    std::vector<std::string> sections;
    ini.ListSections(sections);
    EXPECT_EQ(sections.size(), 14u);
    // Decoding without an exception shows that the junk bytes were replaced by a real picture.
    EXPECT_NO_THROW(JpegDecoder::decodeFile(folder.file("cars/001.jpg")));
    EXPECT_FALSE(fs::exists(folder.file("carprofiles.ini.new")));
}

} // namespace
