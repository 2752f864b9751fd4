/*
 * Finds a car's picture: rejects IDs that could lead out of the picture folder, returns the exact
 * path if it exists, and otherwise takes the first folder entry naming the same ID with ".jpg" in
 * any case. Without a match or an openable folder the exact path is returned, so opening it fails
 * as a missing file does.
 */
#include "carpicture.h"

#include "paths.h"
#include "storeerror.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

bool IsPlainFileName(const std::string& carId) {
    return !carId.empty() && carId != "." && carId != ".." && carId.find('/') == std::string::npos &&
           carId.find('\\') == std::string::npos && carId.find('\0') == std::string::npos;
}

bool HasPictureExtension(const std::string& fileName) {
    constexpr std::size_t extension = 4;
    return fileName.size() >= extension &&
           ::strcasecmp(fileName.c_str() + fileName.size() - extension, ".jpg") == 0;
}

std::string CarPicturePath(const std::string& carId) {
    if (!IsPlainFileName(carId)) {
        throw StoreError("The car ID \"" + carId + "\" is not a plain file name, so the car has no picture");
    }
    const std::string exact = PicturePath(carId);
    struct stat st {};
    if (::stat(exact.c_str(), &st) == 0) {
        return exact;
    }
    const std::string folder = PictureFolder();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return exact;
    }
    std::string found = exact;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The ID part must match byte for byte; only the four extension bytes fold case.
        if (name.size() == carId.size() + 4 && name.compare(0, carId.size(), carId) == 0 &&
            HasPictureExtension(name)) {
            found = folder + "/" + name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}
