#pragma once

#include <string>

// The two data locations lie next to the executable and are recomputed at every use, never stored.
// Paths are byte strings as the file system holds them.
std::string ProgramDirectory();
std::string ProfilePath();                         // program directory + "/carprofiles.ini"
std::string PictureFolder();                       // program directory + "/cars"
std::string PicturePath(const std::string& carId); // picture folder + "/" + car ID + ".jpg"

// The directory part of a path without a trailing separator; the root keeps its separator.
std::string DirectoryPart(const std::string& path);

// Tests point the program at a folder of their own; an empty text returns to the executable's folder.
void SetProgramDirectoryForTesting(const std::string& directory);
