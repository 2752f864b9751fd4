#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

// Car pictures from what a player has at hand: a picture file of any format Qt's image readers know
// (PNG, BMP, GIF, WebP, TIFF, as the installed plugins provide) or an image in memory (the
// clipboard's), made exactly as the picture import makes them from a JPEG: 800 by 600 by the same
// nearest-neighbour mapping, the same encoder, written over the car's picture in one step. A JPEG,
// told by its content whatever its name, always goes through the program's own decoder and keeps its
// scan structure; every other source has one scan and gives a baseline picture.

// The encoded car picture a file becomes. A file that is no picture Qt knows either fails as a JPEG
// that cannot be read does. Throws StoreError naming the file.
std::vector<std::uint8_t> ImportedPictureFile(const std::string& sourcePath);
// The encoded car picture an image becomes. Throws StoreError for an empty image.
std::vector<std::uint8_t> ImportedImage(const QImage& image);

// ImportPicture for a file of any of those formats, and for an image; both return the path written.
std::string ImportPictureFile(const std::string& sourcePath, const std::string& carId);
std::string ImportImage(const QImage& image, const std::string& carId);
