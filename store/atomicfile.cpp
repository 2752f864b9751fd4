#include "atomicfile.h"

#include "paths.h"
#include "storeerror.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void refuse(const char* reason) { throw StoreError(reason); }
[[noreturn]] void refuse(int error) { throw StoreError(std::strerror(error)); }

std::string baseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string resolvedTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char buffer[PATH_MAX];
        if (::realpath(path.c_str(), buffer) != nullptr) {
            return buffer;
        }
    }
    return path;
}

void syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

struct PendingSyncs {
    int openBatches = 0;
    std::vector<std::string> paths;
    // While a batch is open: for each replaced file, the file that held its previous content, kept to
    // take the next content (see ReplaceFileContent).
    std::vector<std::pair<std::string, std::string>> spares;
};

PendingSyncs& pending() {
    thread_local PendingSyncs p;
    return p;
}

std::string* spareOf(const std::string& target) {
    for (auto& [file, spare] : pending().spares) {
        if (file == target) {
            return &spare;
        }
    }
    return nullptr;
}

void forgetSpare(const std::string& target) {
    auto& spares = pending().spares;
    for (auto it = spares.begin(); it != spares.end(); ++it) {
        if (it->first == target) {
            ::unlink(it->second.c_str());
            spares.erase(it);
            return;
        }
    }
}

} // namespace

struct stat ReplaceFileContent(const std::string& path, std::string_view bytes) {
    const std::string target = resolvedTarget(path);
    const std::string folder = DirectoryPart(target);

    struct stat old {};
    mode_t mode = 0666; // a new file takes the umask, as any file the program creates
    bool existed = false;
    if (::stat(target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            refuse(EISDIR);
        }
        if (!S_ISREG(old.st_mode)) {
            refuse("it is not a regular file");
        }
        // No write bit at all means read-only, also for an administrator who could override it.
        if ((old.st_mode & 0222) == 0) {
            refuse("the file is read-only");
        }
        if (::access(target.c_str(), W_OK) != 0) {
            refuse(errno);
        }
        mode = old.st_mode & 07777;
        existed = true;
    } else if (errno != ENOENT) {
        refuse(errno);
    }
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) != 0) {
        refuse(errno);
    }
    if (!S_ISDIR(folderStat.st_mode)) {
        refuse(ENOTDIR);
    }
    if ((folderStat.st_mode & 0222) == 0) {
        refuse("its folder is read-only");
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        refuse(errno);
    }

    // In a batch the file that held the previous content takes the next one: rewritten in place and
    // exchanged with the target in one step, it frees and allocates no file, which on some file
    // systems (ext4 mounted with discard) costs milliseconds a replacement. Outside a batch, and
    // where the file system cannot exchange two names, a new temporary file is renamed over it.
    PendingSyncs& batch = pending();
    const bool reuse = batch.openBatches > 0 && existed && spareOf(target) != nullptr;
    static std::atomic<unsigned> counter{0};
    const std::string temporary = reuse ? *spareOf(target)
                                        : folder + "/." + baseNameOf(target) + "." +
                                              std::to_string(::getpid()) + "." + std::to_string(counter++) +
                                              ".tmp";
    const int fd = reuse ? ::open(temporary.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW)
                         : ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (reuse) {
            forgetSpare(target);
        }
        refuse(errno);
    }
    const auto fail = [&](int error) {
        ::close(fd);
        if (reuse) {
            forgetSpare(target);
        } else {
            ::unlink(temporary.c_str());
        }
        refuse(error);
    };
    if (!WriteAll(fd, bytes)) {
        fail(errno);
    }
    if (reuse && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        fail(errno);
    }
    if (existed) {
        if (::fchmod(fd, mode) != 0) {
            fail(errno);
        }
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid); // best effort
        }
    }
    struct stat written {};
    if (::fstat(fd, &written) != 0) {
        fail(errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        if (reuse) {
            forgetSpare(target);
        } else {
            ::unlink(temporary.c_str());
        }
        refuse(error);
    }
    if (batch.openBatches > 0 && existed &&
        ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        if (!reuse) {
            batch.spares.emplace_back(target, temporary); // now holding the previous content
        }
        return written;
    }
    if (reuse) {
        // The spare could not be exchanged (the target went, or the file system refuses): it becomes
        // an ordinary temporary file renamed over the target.
        batch.spares.erase(std::find_if(batch.spares.begin(), batch.spares.end(),
                                        [&](const auto& s) { return s.first == target; }));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        refuse(error);
    }
    return written;
}

namespace {

void syncNow(const std::string& path) {
    const std::string target = resolvedTarget(path);
    syncPath(target, O_RDONLY);
    syncPath(DirectoryPart(target), O_RDONLY | O_DIRECTORY);
}

} // namespace

void SyncReplacedFile(const std::string& path) {
    PendingSyncs& p = pending();
    if (p.openBatches == 0) {
        syncNow(path);
    } else if (std::find(p.paths.begin(), p.paths.end(), path) == p.paths.end()) {
        p.paths.push_back(path);
    }
}

DurabilityBatch::DurabilityBatch() { ++pending().openBatches; }

DurabilityBatch::~DurabilityBatch() {
    PendingSyncs& p = pending();
    if (--p.openBatches == 0) {
        for (const auto& [file, spare] : p.spares) {
            ::unlink(spare.c_str());
        }
        p.spares.clear();
        for (const std::string& path : p.paths) {
            syncNow(path);
        }
        p.paths.clear();
    }
}
