// The performance scan over a picture folder with damaged pictures in it: each one either measures
// (what still decodes) or stops the scan with its error; the values of earlier pictures stay.
#include "jpegencoder.h"
#include "paths.h"
#include "performancescan.h"
#include "profilefile.h"
#include "storeerror.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>

namespace {

std::string encoded(const Raster& picture) {
    const auto bytes = JpegEncoder::encode(picture, false);
    return std::string(bytes.begin(), bytes.end());
}

// A small picture whose header claims another size (the frame header's height and width).
std::string withDeclaredSize(std::string jpeg, int width, int height) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

TEST(ScanFaults, ATruncatedPictureIsMeasuredAsFarAsItDecodes) {
    TempFolder folder;
    const std::string whole = encoded(BarRaster(800, 600, 58, 100, 89, 120, 118, 140));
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
        {"CMYK", ReadWholeFile(FUZZ_CORPUS_DIR "/picture/cmyk-16x16.jpg"), "CMYK"},
        {"65535 by 65535 declared", withDeclaredSize(encoded(SolidRaster(16, 16, 1, 2, 3)), 65535, 65535),
         "JPEG error"},
        {"12500 by 8001 declared", withDeclaredSize(encoded(SolidRaster(16, 16, 1, 2, 3)), 12500, 8001),
         "12500 by 8001"},
        {"not a JPEG", "<html>a web page saved as .jpg</html>", "Not a JPEG file"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        TempFolder folder;
        folder.write("cars/bad.jpg", c.bytes);
        const auto start = std::chrono::steady_clock::now();
        try {
            ScanPerformance({});
            ADD_FAILURE() << c.what << ": measured";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("bad.jpg"), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20))
            << c.what << " took long";
        ProfileFile profile;
        EXPECT_EQ(profile.ReadText("bad", "picture", ""), "bad.jpg") << c.what;
        EXPECT_EQ(profile.ReadText("bad", "speed", "none"), "none") << c.what;
    }
}

TEST(ScanFaults, AHugeDeclaredPictureTakesNoHugeMemory) {
    TempFolder folder;
    folder.write("cars/huge.jpg", withDeclaredSize(encoded(SolidRaster(16, 16, 1, 2, 3)), 9999, 9999));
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
