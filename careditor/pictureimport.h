#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Makes any JPEG the picture of a car: the source is read whole into memory (so it may be the car's
// own picture), decoded as every car picture row by row, and stretched to 800 by 600 by
// nearest-neighbour scaling as the rows arrive (only the rows the mapping takes are kept, so the
// source's raster is never held and a single-scan source may have any size libjpeg accepts),
// encoded progressive exactly when the source has more than one scan, and written in one step over
// the car's picture: only a complete picture replaces the old one; a picture that is a link is
// replaced by the new file, and the file it pointed at stays as it was. Returns the path written.
// Throws StoreError naming the source or the target when either fails; the old picture then stays.
std::string ImportPicture(const std::string& sourcePath, const std::string& carId);

inline constexpr int importedWidth = 800;
inline constexpr int importedHeight = 600;

// The steps of the import, for sources that come in other ways (other picture formats, the clipboard).
// A JPEG source's bytes as the car picture they become (the errors name sourcePath); the bytes are
// let go once decoded.
std::vector<std::uint8_t> ImportedJpeg(std::vector<std::uint8_t> source, const std::string& sourcePath);
// Puts an encoded picture in the place of the car picture at target (a CarPicturePath), as the
// import does. Throws StoreError naming the target.
void WriteImported(const std::string& target, std::span<const std::uint8_t> encoded);
