#include "performancescan.h"

#include "atomicfile.h"
#include "carpicture.h"
#include "inidocument.h"
#include "jpegdecoder.h"
#include "paths.h"
#include "profilefile.h"
#include "storeerror.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace {

bool isDark(const Raster& picture, int x, int y) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
        return false;
    }
    return picture.row(y)[3 * x + 2] < ScanWindow::darkBlueLimit;
}

// The folder stays open for the whole scan and is closed on every way out.
class PictureFolderListing {
public:
    explicit PictureFolderListing(std::string folderPath) : folder(std::move(folderPath)) {
        dir = ::opendir(folder.c_str());
        if (dir == nullptr && errno != ENOENT && errno != ENOTDIR) {
            throw folderFailure(errno);
        }
    }
    ~PictureFolderListing() {
        if (dir != nullptr) {
            ::closedir(dir);
        }
    }
    PictureFolderListing(const PictureFolderListing&) = delete;
    PictureFolderListing& operator=(const PictureFolderListing&) = delete;

    // The next scanned name, or false at the end.
    bool next(std::string& name) {
        if (dir == nullptr) {
            return false;
        }
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (entry == nullptr) {
                if (errno != 0) {
                    throw folderFailure(errno);
                }
                return false;
            }
            if (IsScannedName(entry->d_name)) {
                name = entry->d_name;
                return true;
            }
        }
    }

    int count() {
        int n = 0;
        std::string name;
        while (next(name)) {
            ++n;
        }
        if (dir != nullptr) {
            ::rewinddir(dir);
        }
        return n;
    }

private:
    StoreError folderFailure(int error) const {
        return FailureOn("The picture folder", folder, "read", std::strerror(error));
    }

    std::string folder;
    DIR* dir = nullptr;
};

// ShowsNoBars from the values measured: 1 is a dark first column, and 179 with the last column
// bright is a row without a dark pixel.
bool showsNoBars(const Raster& picture, bool bonus, const std::array<int, 3>& values) {
    const auto& rows = bonus ? ScanWindow::bonusRows : ScanWindow::regularRows;
    const int longest = ScanWindow::lastColumn - ScanWindow::firstColumn + 1; // 179
    bool noneDark = true;
    bool allDarkAtFirst = true;
    for (std::size_t q = 0; q < rows.size(); ++q) {
        noneDark = noneDark && values[q] == longest && !isDark(picture, ScanWindow::lastColumn, rows[q]);
        allDarkAtFirst = allDarkAtFirst && values[q] == 1;
    }
    return noneDark || allDarkAtFirst;
}

// Only the scanned rows, from the first scanned column on, are decoded; they equal those of a full
// decode.
Raster decodeScannedRows(const std::string& path, bool bonus) {
    return JpegDecoder::decodeFileWindow(path, bonus ? ScanWindow::bonusRows : ScanWindow::regularRows,
                                         ScanWindow::firstColumn);
}

// Whether the picture showed its bars.
bool scanPicture(ProfileFile& profile, const std::string& folder, const std::string& fileName) {
    const std::string id = CarIdOfPicture(fileName);
    if (const char* fault = SectionNameFault(id)) {
        throw FailureOn(JpegDecoder::pictureSubject, folder + "/" + fileName, "scanned",
                        "its name without the extension, \"" + id + "\", cannot be a car ID: " + fault);
    }
    // The file as it is now, as a new profile object would read it: another program may have changed
    // it since the last picture. Read again only when it did.
    profile.refresh();
    // The flag is read once: no write of the scan can change it.
    const bool bonus = profile.ReadFlag(id, "bonuscar", false);
    Raster picture;
    try {
        picture = decodeScannedRows(folder + "/" + fileName, bonus);
    } catch (...) {
        profile.WriteText(id, "picture", fileName); // the failing picture keeps its "picture" key
        throw;
    }
    const std::array<int, 3> values = MeasurePicture(picture, bonus);
    const std::array<std::string, 3> texts = {std::to_string(values[0]), std::to_string(values[1]),
                                              std::to_string(values[2])};
    // The picture key and the three values in one replacement of the file: the same content as four
    // writes in a row, and no write at all when the file holds them already (a scan over unchanged
    // pictures leaves the file as it is).
    profile.WriteTexts(id, {{"picture", fileName},
                            {ScanWindow::valueKeys[0], texts[0]},
                            {ScanWindow::valueKeys[1], texts[1]},
                            {ScanWindow::valueKeys[2], texts[2]}});
    return !showsNoBars(picture, bonus, values);
}

} // namespace

int MeasureRow(const Raster& picture, int y) {
    int x = ScanWindow::firstColumn;
    bool dark = false;
    do {
        dark = isDark(picture, x, y);
        ++x;
    } while (!dark && x <= ScanWindow::lastColumn);
    return x - ScanWindow::firstColumn;
}

std::array<int, 3> MeasurePicture(const Raster& picture, bool bonus) {
    const auto& rows = bonus ? ScanWindow::bonusRows : ScanWindow::regularRows;
    return {MeasureRow(picture, rows[0]), MeasureRow(picture, rows[1]), MeasureRow(picture, rows[2])};
}

bool ShowsNoBars(const Raster& picture, bool bonus) {
    return showsNoBars(picture, bonus, MeasurePicture(picture, bonus));
}

std::string CarIdOfPicture(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

bool IsScannedName(const std::string& fileName) { return HasPictureExtension(fileName); }

std::vector<PictureWithoutBars> ScanPerformance(const BetweenPictures& betweenPictures) {
    const DurabilityBatch durable; // one flush to the disk for the whole scan, also when it fails
    const std::string folder = PictureFolder();
    PictureFolderListing listing(folder);
    ScanProgress progress;
    progress.total = listing.count();
    if (betweenPictures) {
        betweenPictures(progress);
    }
    std::vector<PictureWithoutBars> withoutBars;
    ProfileFile profile;
    std::string fileName;
    while (listing.next(fileName)) {
        if (!scanPicture(profile, folder, fileName)) {
            withoutBars.push_back({fileName, profile.ReadText(CarIdOfPicture(fileName), "NAME", "")});
        }
        ++progress.done;
        progress.total = std::max(progress.total, progress.done);
        if (betweenPictures) {
            betweenPictures(progress);
        }
    }
    return withoutBars;
}
