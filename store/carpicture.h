#pragma once

#include <string>

// Where a car's picture is: the picture folder's "<car ID>.jpg", with the extension in any letter case
// (a "Golf.JPG" measured by the scan is the picture the windows show and the import replaces).
// A car ID that is no plain file name (empty, ".", "..", or holding "/" or "\") has no picture: it
// must never lead outside the picture folder.
bool IsPlainFileName(const std::string& carId);

// Whether a file name ends in ".jpg" in any letter case ("Golf.JPG", "a.Jpg"; ".jpg" itself too).
bool HasPictureExtension(const std::string& fileName);

// The file to read: an existing "<id>.jpg" in any case of the extension, or else PicturePath(id),
// which then fails to open as a missing file does. Throws StoreError for an ID that is no plain name.
std::string CarPicturePath(const std::string& carId);
