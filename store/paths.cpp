/*
 * Works out where the program's data lives: the folder set by tests when not empty, otherwise the
 * executable's directory read from /proc/self/exe, with the profile file, picture folder and
 * picture paths joined onto it anew at each call.
 */
#include "paths.h"

#include "storeerror.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

std::string& testingDirectory() {
    static std::string directory;
    return directory;
}

std::string executablePath() {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            throw StoreError(std::string("The program's own path cannot be read: ") + std::strerror(errno));
        }
        // readlink neither ends the text with a zero byte nor reports truncation, so a result that
        // fills the buffer may be cut: a 256-byte result doubles the buffer to 512 and the read is
        // tried again.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

// A root directory keeps its separator, so joined paths then hold a doubled one ("//carprofiles.ini"),
// which the file system reads as the same file.
std::string DirectoryPart(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ProgramDirectory() {
    if (!testingDirectory().empty()) {
        return testingDirectory();
    }
    return DirectoryPart(executablePath());
}

std::string ProfilePath() { return ProgramDirectory() + "/carprofiles.ini"; }

std::string PictureFolder() { return ProgramDirectory() + "/cars"; }

std::string PicturePath(const std::string& carId) { return PictureFolder() + "/" + carId + ".jpg"; }

void SetProgramDirectoryForTesting(const std::string& directory) { testingDirectory() = directory; }
