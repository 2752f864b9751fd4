/*
 * Wraps a read-only file descriptor: the constructor keeps the open error instead of throwing,
 * status and readToEnd return errno values with zero for success, and the destructor closes the
 * descriptor.
 */
#include "readonlyfile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

ReadOnlyFile::ReadOnlyFile(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    error = fd < 0 ? errno : 0;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd >= 0) {
        ::close(fd);
    }
}

int ReadOnlyFile::status(struct stat& info) const { return ::fstat(fd, &info) == 0 ? 0 : errno; }

template <typename Bytes>
int ReadOnlyFile::readToEnd(Bytes& bytes, std::size_t startSize) {
    // At least one byte, so the doubling below never stays at zero; a caller passing the known
    // size plus one lets an unchanged file end on a zero-byte read without growing.
    bytes.resize(std::max<std::size_t>(startSize, 1));
    std::size_t done = 0;
    int failure = 0;
    for (;;) {
        if (done == bytes.size()) {
            bytes.resize(done * 2); // the file grew since its size was taken
        }
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failure = errno;
            break;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return failure;
}

template int ReadOnlyFile::readToEnd(std::string&, std::size_t);
template int ReadOnlyFile::readToEnd(std::vector<std::uint8_t>&, std::size_t);
