/*
 * Turns picture files into car records, one car a file. NewCarsFromPictures walks the sources,
 * calls makeCar for each and hands progress to the callback before the first file and after each
 * one; an exception becomes a refusal and the loop goes on. makeCar imports the picture, takes the
 * next free ID from the profile's sections plus the IDs made so far, writes the picture and then
 * the record. PictureBefore keeps what stood at the picture path so that a refused record can put
 * it back.
 */
#include "newcars.h"

#include "atomicfile.h"
#include "carids.h"
#include "carpicture.h"
#include "displaytext.h"
#include "jpegdecoder.h"
#include "pictureimport.h"
#include "picturesources.h"
#include "profilefile.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

// What stood at a car's picture path before it was written, to put back when the car cannot be made.
class PictureBefore {
public:
    // Only a regular file, not one reached through a symlink, is kept; otherwise bytes stay empty
    // and restore removes the path.
    explicit PictureBefore(const std::string& path) : target(path) {
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(target, error))) {
            bytes = JpegDecoder::readFile(target);
        }
    }
    void restore() const noexcept {
        try {
            if (bytes) {
                WriteImported(target, *bytes);
            } else {
                std::filesystem::remove(target);
            }
        } catch (...) {
            // The car's record was refused already; that error is the one to report.
        }
    }

private:
    std::string target;
    std::optional<std::vector<std::uint8_t>> bytes;
};

NewCar makeCar(ProfileFile& profile, const QString& source, std::vector<std::string>& taken) {
    const std::string path = QFile::encodeName(source).toStdString();
    // The import comes before the ID is chosen, so a file that cannot be imported takes no ID and
    // writes nothing.
    std::vector<std::uint8_t> picture = ImportedPictureFile(path);

    profile.refresh();
    std::vector<std::string> ids;
    profile.ListSections(ids);
    ids.insert(ids.end(), taken.begin(), taken.end());
    NewCar car{NextFreeCarId(ids), StoredBytes(QFileInfo(source).completeBaseName())};

    const std::string target = CarPicturePath(car.id);
    const PictureBefore before(target);
    WriteImported(target, picture);
    const std::string pictureKey = car.id + ".jpg";
    try {
        profile.WriteTexts(car.id, {{"PICTURE", pictureKey}, {"NAME", car.name}, {"BONUSCAR", "0"}});
    } catch (...) {
        before.restore();
        throw;
    }
    // The ID is taken only once the record is written, so a refused car's ID stays free for the
    // next file.
    taken.push_back(car.id);
    return car;
}

} // namespace

NewCarsReport NewCarsFromPictures(const QStringList& sources, const std::vector<std::string>& takenIds,
                                  const BetweenSources& betweenSources) {
    const DurabilityBatch durable; // one flush to the disk at the end, as for a scan
    NewCarsReport report;
    std::vector<std::string> taken = takenIds;
    ProfileFile profile;
    NewCarsProgress progress;
    progress.total = static_cast<int>(sources.size());
    if (betweenSources && !betweenSources(progress)) {
        // Stopping before the first file counts as stopped only when there were files.
        report.stopped = !sources.isEmpty();
        return report;
    }
    for (const QString& source : sources) {
        progress.made = nullptr;
        try {
            report.made.push_back(makeCar(profile, source, taken));
            // Points into report.made, which the next push_back may move, so it holds only during
            // this callback call.
            progress.made = &report.made.back();
        } catch (const std::exception& e) {
            report.refused.push_back({source, e.what()});
        }
        ++progress.done;
        // A stop after the last file is no stop: with 3 files and false after the third, done
        // equals total and stopped stays false.
        if (betweenSources && !betweenSources(progress) && progress.done < progress.total) {
            report.stopped = true;
            break;
        }
    }
    return report;
}
