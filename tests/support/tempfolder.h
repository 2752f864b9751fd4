#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under the system's temporary directory, removed with everything in it at the end.
// As the program folder it also points the data paths at itself for its lifetime.
class TempFolder {
public:
    explicit TempFolder(bool asProgramFolder = true);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

    // Writes bytes to a file below the folder (its own folders are made as needed) and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

private:
    std::string dir;
    bool program;
};

std::string ReadWholeFile(const std::string& path);

// Sets a file's modification time to `secondsAgo` in the past, with the given nanosecond part, as a
// player's file last changed a while ago has it (a fresh file is checked byte for byte by the store).
void Backdate(const std::string& path, int secondsAgo, long nanoseconds = 0);
