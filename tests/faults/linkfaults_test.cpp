// Symbolic links where a player may have put them: a picture folder kept on another disk, pictures
// linked from elsewhere or shared by two cars, a link whose file is gone.
#include "jpegdecoder.h"
#include "paths.h"
#include "performancescan.h"
#include "pictureimport.h"
#include "profilefile.h"
#include "storeerror.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::HasSubstr;
using testing::ThrowsMessage;

// Reads the scan's results through a default-constructed ProfileFile; the default of 0 makes a
// missing key show up as 0.
std::array<int, 3> scannedValues(const std::string& id) {
    ProfileFile profile;
    return {profile.ReadNumber(id, "speed", 0), profile.ReadNumber(id, "accel", 0),
            profile.ReadNumber(id, "handling", 0)};
}

// Decodes the whole file only to fill the header; the decoded raster is thrown away.
JpegDecoder::Header headerOf(const std::string& path) {
    JpegDecoder::Header header;
    JpegDecoder::decodeFile(path, &header);
    return header;
}

TEST(LinkFaults, APictureFolderThatIsALinkWorksAsAFolder) {
    TempFolder folder;
    TempFolder elsewhere(false);
    WritePicture(elsewhere, "pictures/001.jpg", BarPicture(ValueBars({30, 40, 50})));
    // The picture folder itself becomes a directory link to a folder outside the test folder.
    fs::create_directory_symlink(elsewhere.file("pictures"), PictureFolder());

    ScanPerformance({});
    EXPECT_EQ(scannedValues("001"), (std::array<int, 3>{30, 40, 50}));

    const std::string source =
        WritePicture(folder, "screenshot.jpg", BarPicture(ValueBars({60, 70, 80}), 1024, 768));
    ImportPicture(source, "002");
    EXPECT_TRUE(fs::is_symlink(PictureFolder())) << "the folder stays a link";
    // The new picture must appear in the link's target folder.
    EXPECT_EQ(headerOf(elsewhere.file("pictures/002.jpg")).width, 800)
        << "the picture went where the link points";
}

TEST(LinkFaults, APictureThatIsALinkIsReadThroughItAndReplacedByTheImport) {
    const struct {
        const char* what;
        bool outside; // the link points out of the picture folder, or at another car's picture
    } cases[] = {{"a link out of the picture folder", true}, {"two cars sharing one picture", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        TempFolder elsewhere(false);
        // The link's target is either a file outside the picture folder or car 001's own picture
        // inside it.
        const std::string linked =
            c.outside ? WritePicture(elsewhere, "kept.jpg", BarPicture(ValueBars({30, 40, 50})))
                      : WritePicture(folder, "cars/001.jpg", BarPicture(ValueBars({30, 40, 50})));
        const std::string linkedBytes = ReadWholeFile(linked);
        fs::create_directories(PictureFolder());
        fs::create_symlink(linked, PictureFolder() + "/002.jpg");

        ScanPerformance({});
        EXPECT_EQ(scannedValues("002"), (std::array<int, 3>{30, 40, 50})) << "read through the link";

        const std::string source =
            WritePicture(folder, "screenshot.jpg", BarPicture(ValueBars({60, 70, 80}), 1024, 768));
        // The import must write a new regular file at the link's place, not write through the
        // link.
        const std::string written = ImportPicture(source, "002");
        EXPECT_FALSE(fs::is_symlink(written)) << "the link is replaced by the new picture";
        EXPECT_EQ(headerOf(written).width, 800);
        // The file the link pointed at must keep its bytes, so the other car or outside copy is
        // unchanged.
        EXPECT_EQ(ReadWholeFile(linked), linkedBytes) << "the file the link pointed at is untouched";
    }
}

TEST(LinkFaults, ALinkWhosePictureIsGoneStopsTheScanAndTakesAnImport) {
    TempFolder folder;
    fs::create_directories(PictureFolder());
    const std::string link = PictureFolder() + "/003.jpg";
    // A link whose target file does not exist.
    fs::create_symlink(folder.file("gone.jpg"), link);

    // The scan stops with a StoreError that names the link's path and the system's reason.
    EXPECT_THAT([] { ScanPerformance({}); },
                ThrowsMessage<StoreError>(AllOf(HasSubstr(link), HasSubstr("No such file"))));

    const std::string source = WritePicture(folder, "screenshot.jpg", BarPicture(ValueBars({60, 70, 80})));
    ImportPicture(source, "003");
    EXPECT_FALSE(fs::is_symlink(link));
    // The import must not create the missing target file.
    EXPECT_FALSE(fs::exists(folder.file("gone.jpg"))) << "nothing is written where the link pointed";
    EXPECT_EQ(headerOf(link).height, 600);
}

} // namespace
