// The demo database that the build writes next to the program: its cars, its pictures, and values
// that agree with what the performance scan reads from those pictures.

#include "jpegdecoder.h"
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

std::string quoted(const std::string& s) { return "'" + s + "'"; }

std::string makedemo(const std::string& folder) {
    return quoted(MAKEDEMO_PATH) + " " + quoted(folder) + " >/dev/null 2>&1";
}

// The scan's rule, written down independently of the generator: from column 587, test pixels until
// one is dark (blue below 70) or the column passes 765; the value is how far it got.
int scanRow(const Raster& picture, int y) {
    auto dark = [&](int px) {
        if (px < 0 || y < 0 || px >= picture.width || y >= picture.height) {
            return false;
        }
        return picture.row(y)[px * 3 + 2] < 70;
    };
    int x = 587;
    bool found = false;
    do {
        found = dark(x);
        ++x;
    } while (!found && x <= 765);
    return x - 587;
}

std::array<int, 3> scan(const Raster& picture, bool bonus) {
    const std::array<int, 3> rows =
        bonus ? std::array<int, 3>{163, 194, 223} : std::array<int, 3>{58, 89, 118};
    return {scanRow(picture, rows[0]), scanRow(picture, rows[1]), scanRow(picture, rows[2])};
}

Raster picture(int width, int height, std::uint8_t blue) {
    Raster r(width, height);
    for (std::size_t i = 2; i < r.rgb.size(); i += 3) {
        r.rgb[i] = blue;
    }
    return r;
}

// The rule itself, on rasters made by hand, so that the comparisons below measure the right thing.
TEST(DemoScanRule, MeasuresToTheFirstDarkPixel) {
    struct Case {
        const char* what;
        int width;
        int firstDark; // column of the only dark pixel on the row, or -1 for none
        int expected;
    };
    const Case cases[] = {
        {"dark at the start column", 800, 587, 1},
        {"dark right after the start", 800, 588, 2},
        {"dark at the last column", 800, 765, 179},
        {"dark only past the last column", 800, 766, 179},
        {"no dark pixel", 800, -1, 179},
        {"dark left of the start only", 800, 586, 179},
        {"picture ends inside the range", 600, -1, 179},
    };
    for (const Case& c : cases) {
        Raster r = picture(c.width, 300, 255);
        if (c.firstDark >= 0) {
            r.row(58)[c.firstDark * 3 + 2] = 69;
        }
        EXPECT_EQ(scanRow(r, 58), c.expected) << c.what;
    }
    Raster border = picture(800, 300, 255);
    border.row(58)[600 * 3 + 2] = 70; // 70 is not dark
    border.row(58)[601 * 3 + 2] = 69;
    EXPECT_EQ(scanRow(border, 58), 15);
}

struct Car {
    std::string id;
    std::string name;
    std::string picture;
    bool bonus = false;
    std::array<int, 3> values{};
};

class DemoDatabase : public ::testing::Test {
protected:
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
            car.values = {ini.ReadNumber(id, "speed", -1), ini.ReadNumber(id, "accel", -1),
                          ini.ReadNumber(id, "handling", -1)};
            cars.push_back(car);
        }
    }
    static void TearDownTestSuite() {
        cars.clear();
        folder.reset();
    }

    static std::unique_ptr<TempFolder> folder;
    static std::vector<Car> cars;
};

std::unique_ptr<TempFolder> DemoDatabase::folder;
std::vector<Car> DemoDatabase::cars;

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
    EXPECT_EQ(ids.size(), cars.size());
    EXPECT_EQ(names.size(), cars.size());
    EXPECT_EQ(bonus, 3);
}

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
        EXPECT_EQ(header.components, 3) << path;
        (header.multipleScans ? progressive : baseline) = true;
    }
    EXPECT_TRUE(baseline);
    EXPECT_TRUE(progressive);
}

TEST_F(DemoDatabase, ValuesAreWhatTheScanReadsFromThePictures) {
    std::set<int> seen;
    for (const Car& car : cars) {
        const Raster decoded = JpegDecoder::decodeFile(folder->file("cars/" + car.picture));
        const std::array<int, 3> measured = scan(decoded, car.bonus);
        EXPECT_EQ(car.values, measured) << car.id << " " << car.name;
        // The rows of the other kind of car hold no bar: a wrong flag reads as empty bars.
        const std::array<int, 3> otherRows = scan(decoded, !car.bonus);
        EXPECT_EQ(otherRows, (std::array<int, 3>{1, 1, 1})) << car.id;
        for (const int v : car.values) {
            // Every bar is drawn (an empty panel would read 1 and still agree with itself).
            EXPECT_GE(v, 19) << car.id;
            EXPECT_LE(v, 179) << car.id;
            seen.insert(v);
        }
    }
    EXPECT_GT(seen.size(), 20u) << "the cars should differ from each other";
}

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder(false);
        if (c.generateFirst) {
            RunOrFail(makedemo(folder.path()));
        } else {
            folder.write("carprofiles.ini", c.ownFile);
        }
        const std::string before = ReadWholeFile(folder.file("carprofiles.ini"));
        const std::string picture = c.generateFirst ? ReadWholeFile(folder.file("cars/001.jpg")) : "";

        RunOrFail(makedemo(folder.path()));

        EXPECT_EQ(ReadWholeFile(folder.file("carprofiles.ini")), before);
        if (c.generateFirst) {
            EXPECT_EQ(ReadWholeFile(folder.file("cars/001.jpg")), picture);
        } else {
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
    RunOrFail(makedemo(folder.path()));
    EXPECT_EQ(ReadWholeFile(folder.file("cars/001.jpg")), own);
    EXPECT_FALSE(fs::exists(folder.file("cars/002.jpg")));
    EXPECT_FALSE(fs::exists(folder.file("carprofiles.ini")));
}

// A run that stopped after the pictures, before the INI, is finished by the next run.
TEST(DemoGenerator, CompletesAnInterruptedRun) {
    TempFolder folder(false);
    folder.write("cars/001.jpg", std::string("not a picture"));
    folder.write("carprofiles.ini.new", std::string("[half]\r\n"));
    RunOrFail(makedemo(folder.path()));
    ProfileFile ini(folder.file("carprofiles.ini"));
    std::vector<std::string> sections;
    ini.ListSections(sections);
    EXPECT_EQ(sections.size(), 14u);
    EXPECT_NO_THROW(JpegDecoder::decodeFile(folder.file("cars/001.jpg")));
    EXPECT_FALSE(fs::exists(folder.file("carprofiles.ini.new")));
}

} // namespace
