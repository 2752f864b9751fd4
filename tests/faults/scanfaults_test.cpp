// The performance scan over a picture folder with damaged pictures in it: each one either measures
// (what still decodes) or stops the scan with its error; the values of earlier pictures stay.
#include "jpegsegments.h"
#include "libjpegpictures.h"
#include "paths.h"
#include "performancescan.h"
#include "profilefile.h"
#include "storeerror.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::ThrowsMessage;

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A small picture whose frame header claims another size.
std::string declaredAs(int width, int height) {
    return text(WithDeclaredSize(Jpeg(SolidRaster(16, 16, 1, 2, 3)), width, height));
}

TEST(ScanFaults, ATruncatedPictureIsMeasuredAsFarAsItDecodes) {
    TempFolder folder;
    const std::string whole = text(Jpeg(BarPicture(ValueBars({100, 120, 140}))));
    folder.write("cars/cut.jpg", whole.substr(0, whole.size() / 2)); // the bars' rows are in the first half
    ScanPerformance({});
    ProfileFile profile;
    EXPECT_EQ(profile.ReadNumber("cut", "speed", 0), 100);
    EXPECT_EQ(profile.ReadNumber("cut", "accel", 0), 120);
    EXPECT_EQ(profile.ReadNumber("cut", "handling", 0), 140);
}

TEST(ScanFaults, PicturesThatCannotBeMeasuredStopTheScanWithTheirError) {
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"CMYK", text(LibjpegPicture(4, JCS_CMYK, JCS_CMYK)), "CMYK"},
        {"65535 by 65535 declared", declaredAs(65535, 65535), "JPEG error"},
        {"12500 by 8001 declared", declaredAs(12500, 8001), "12500 by 8001"},
        {"not a JPEG", "<html>a web page saved as .jpg</html>", "Not a JPEG file"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        TempFolder folder;
        folder.write("cars/bad.jpg", c.bytes);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THAT([] { ScanPerformance({}); },
                    ThrowsMessage<StoreError>(AllOf(HasSubstr(c.says), HasSubstr("bad.jpg"))))
            << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20))
            << c.what << " took long";
        ProfileFile profile;
        EXPECT_EQ(profile.ReadText("bad", "picture", ""), "bad.jpg") << c.what;
        EXPECT_EQ(profile.ReadText("bad", "speed", "none"), "none") << c.what;
    }
}

TEST(ScanFaults, AHugeDeclaredPictureTakesNoHugeMemory) {
    TempFolder folder;
    folder.write("cars/huge.jpg", declaredAs(9999, 9999));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    ScanPerformance({}); // the missing data decodes flat, as for any truncated picture, and is measured
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
#if !defined(__SANITIZE_ADDRESS__)
    // 9999 by 9999 pixels would take 300 MB; the rows to 127 take 4 MB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024)
        << "kB: the scan needs its rows, not the picture";
#endif
    ProfileFile profile;
    EXPECT_EQ(profile.ReadNumber("huge", "speed", 0), 179) << "a flat picture has no dark pixel";
}

} // namespace

namespace {

// A picture whose name cannot be a car ID stops the scan with an error that names the picture and the
// reason; the pictures before it keep their values.
TEST(ScanFaults, APictureNameThatCannotBeACarIdStopsTheScanNamingThePicture) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {".jpg", "it is empty"},
        {"a]b.jpg", "it holds \"]\""},
        {" Golf.jpg", "it begins or ends with a blank"},
        {"Golf .jpg", "it begins or ends with a blank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder folder;
        WritePicture(folder, std::string("cars/") + c.file, BarPicture(ValueBars({10, 20, 30})));
        const std::string path = PictureFolder() + "/" + c.file;
        EXPECT_THAT(
            [] { ScanPerformance({}); },
            ThrowsMessage<StoreError>(AllOf(HasSubstr("The picture \"" + path + "\" cannot be scanned"),
                                            HasSubstr("cannot be a car ID: " + std::string(c.reason)))));
        std::vector<std::string> sections;
        ProfileFile().ListSections(sections);
        EXPECT_TRUE(sections.empty()) << "nothing is written for such a picture";
    }
}

} // namespace

namespace {

// Another program (a text editor, a sync tool) changes the car profile file between two pictures of a
// scan: the scan's next write starts from the file as that program left it.
TEST(ScanFaults, AFileReplacedDuringTheScanKeepsTheOtherProgramsChange) {
    const struct {
        const char* how;
        bool rename; // replaced by a new file, or rewritten in place
    } cases[] = {{"replaced by a new file", true}, {"rewritten in place", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TempFolder folder;
        for (const char* id : {"001", "002", "003"}) {
            WritePicture(folder, std::string("cars/") + id + ".jpg", BarPicture(ValueBars({30, 40, 50})));
        }
        folder.write("carprofiles.ini", "[001]\r\nNAME=Golf\r\n");
        ScanPerformance([&](const ScanProgress& progress) {
            if (progress.done != 1) {
                return;
            }
            const std::string changed = ReadWholeFile(ProfilePath()) + "[900]\r\nNAME=Added elsewhere\r\n";
            if (c.rename) {
                folder.write("elsewhere.tmp", changed);
                std::filesystem::rename(folder.file("elsewhere.tmp"), ProfilePath());
            } else {
                folder.write("carprofiles.ini", changed);
            }
        });
        ProfileFile profile;
        EXPECT_EQ(profile.ReadText("900", "NAME", ""), "Added elsewhere");
        EXPECT_EQ(profile.ReadText("001", "NAME", ""), "Golf");
        for (const char* id : {"001", "002", "003"}) {
            EXPECT_EQ(profile.ReadNumber(id, "handling", 0), 50) << id;
        }
    }
}

} // namespace
