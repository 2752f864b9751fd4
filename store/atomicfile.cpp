#include "atomicfile.h"

#include "paths.h"
#include "storeerror.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void refuse(const char* reason) { throw StoreError(reason); }
[[noreturn]] void refuse(int error) { throw StoreError(std::strerror(error)); }

std::string_view baseNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The file that a write through a link replaces: the link's target, kept in `resolved`, or the path
// itself. When the path is no link, its status is that file's and is kept in *status (when given), so
// that it need not be looked up again.
const std::string& resolvedTarget(const std::string& path, std::string& resolved,
                                  std::optional<struct stat>* status = nullptr) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            if (status != nullptr) {
                *status = st;
            }
            return path;
        }
        char buffer[PATH_MAX];
        if (::realpath(path.c_str(), buffer) != nullptr) {
            return resolved = buffer;
        }
    }
    return path;
}

// Whether `user`, this process's effective user, may write to what `st` describes. For the owner the
// owner's write bit answers as access() would, without its system call. Anyone else asks.
bool mayWrite(const std::string& path, const struct stat& st, uid_t user) {
    return (st.st_uid == user && (st.st_mode & S_IWUSR) != 0) || ::access(path.c_str(), W_OK) == 0;
}

// This process's id, for the names of its temporary files: asked once, and again in a child after a
// fork (a child made otherwise, as by posix_spawn, runs another program at once).
std::atomic<pid_t> rememberedProcessId{0};

pid_t processId() {
    static const bool forgottenInChild = ::pthread_atfork(nullptr, nullptr, [] {
                                             rememberedProcessId.store(0, std::memory_order_relaxed);
                                         }) == 0;
    if (!forgottenInChild) {
        return ::getpid();
    }
    pid_t id = rememberedProcessId.load(std::memory_order_relaxed);
    if (id == 0) {
        id = ::getpid();
        rememberedProcessId.store(id, std::memory_order_relaxed);
    }
    return id;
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

struct stat ReplaceFileContent(const std::string& path, std::string_view bytes, LinkWrite atLink) {
    std::optional<struct stat> known;
    std::string resolved;
    const std::string& target =
        atLink == LinkWrite::throughLink ? resolvedTarget(path, resolved, &known) : path;
    // The temporary file's path begins with the folder's, so one string serves both.
    std::string temporary = DirectoryPart(target);
    // Asked at every write: a process may change its user (a forked helper that drops its rights).
    const uid_t user = ::geteuid();

    struct stat old {};
    mode_t mode = 0666; // a new file takes the umask, as any file the program creates
    bool existed = false;
    if (known ? (old = *known, true) : ::stat(target.c_str(), &old) == 0) {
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
        if (!mayWrite(target, old, user)) {
            refuse(errno);
        }
        mode = old.st_mode & 07777;
        existed = true;
    } else if (errno != ENOENT) {
        refuse(errno);
    }
    struct stat folderStat {};
    if (::stat(temporary.c_str(), &folderStat) != 0) {
        refuse(errno);
    }
    if (!S_ISDIR(folderStat.st_mode)) {
        refuse(ENOTDIR);
    }
    if ((folderStat.st_mode & 0222) == 0) {
        refuse("its folder is read-only");
    }
    if (!mayWrite(temporary, folderStat, user)) {
        refuse(errno);
    }

    static std::atomic<unsigned> counter{0};
    temporary.reserve(temporary.size() + target.size() + 32);
    temporary.append("/.").append(baseNameOf(target)).append(1, '.');
    temporary.append(std::to_string(processId()))
        .append(1, '.')
        .append(std::to_string(counter++))
        .append(".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        refuse(errno);
    }
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        refuse(error);
    };
    if (!WriteAll(fd, bytes)) {
        fail(errno);
    }
    struct stat written {};
    if (::fstat(fd, &written) != 0) {
        fail(errno);
    }
    if (existed) {
        // The umask may have taken bits of the old file's mode away.
        if ((written.st_mode & 07777) != mode) {
            if (::fchmod(fd, mode) != 0) {
                fail(errno);
            }
            written.st_mode = (written.st_mode & ~mode_t{07777}) | mode;
        }
        if (old.st_uid != written.st_uid || old.st_gid != written.st_gid) {
            // Best effort; the status returned keeps the file's identity, size and time, which this
            // does not change.
            [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
        }
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        refuse(error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        refuse(error);
    }
    return written;
}

namespace {

struct PendingSyncs {
    int openBatches = 0;
    std::vector<std::string> paths;
};

PendingSyncs& pending() {
    thread_local PendingSyncs p;
    return p;
}

void syncNow(const std::string& path) {
    // Opened as it is first: only a link (rare) needs its target found and its target's folder synced.
    std::string resolved;
    const std::string* target = &path;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP) {
        target = &resolvedTarget(path, resolved);
        fd = ::open(target->c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    syncPath(DirectoryPart(*target), O_RDONLY | O_DIRECTORY);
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
        for (const std::string& path : p.paths) {
            syncNow(path);
        }
        p.paths.clear();
    }
}
