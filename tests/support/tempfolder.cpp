/*
 * Makes and removes per-test scratch folders and offers small file helpers. The constructor
 * creates a uniquely named folder and, as the program folder, points the program's directory at
 * it. The destructor undoes that, gives the owner back its rights and deletes the tree without
 * reporting errors. write puts bytes into files below the folder, and Backdate sets a file's
 * times.
 */
#include "tempfolder.h"

#include "paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder(bool asProgramFolder) : program(asProgramFolder) {
    std::string pattern = (fs::temp_directory_path() / "rivalscope-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so pattern holds the created name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    dir = pattern;
    if (program) {
        SetProgramDirectoryForTesting(dir);
    }
}

TempFolder::~TempFolder() {
    if (program) {
        SetProgramDirectoryForTesting("");
    }
    std::error_code ec;
    // Tests make files and folders read-only; give the owner the rights back before removing.
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
}

std::string TempFolder::write(const std::string& name, const std::string& bytes) const {
    const fs::path target = fs::path(dir) / name;
    fs::create_directories(target.parent_path());
    // trunc replaces any earlier content, and the stream is checked after the write, so a failed
    // open and a failed write both throw.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + target.string());
    }
    return target.string();
}

std::string TempFolder::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    return write(name, std::string(bytes.begin(), bytes.end()));
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void Backdate(const std::string& path, int secondsAgo, long nanoseconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Access and modification times are both set to the same moment, with the nanoseconds as
    // given.
    const timespec times[2] = {{now.tv_sec - secondsAgo, nanoseconds},
                               {now.tv_sec - secondsAgo, nanoseconds}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        throw std::runtime_error("cannot set the modification time of " + path);
    }
}
