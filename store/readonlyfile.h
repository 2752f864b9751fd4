#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

// A file opened for reading, closed when the object goes. Shared by the picture decoder and the
// profile object, which each decide what a failure means: a missing picture is an error, a missing
// profile file reads as empty. Failures are returned as errno values, never thrown.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // 0 once the file is open, else the errno of opening it.
    int openError() const { return error; }

    // The status of the open file; returns 0, or the errno of fstat.
    int status(struct stat& info) const;

    // Reads from where the file stands to its real end; bytes then holds exactly what was read, also
    // after a failed read. The first buffer holds startSize bytes: one more than the size fstat told
    // lets the read that finds the end go without a larger buffer. The size is only a hint: the loop
    // reads to the end whatever the file does meanwhile. Returns 0, or the errno of the failed read.
    template <typename Bytes>
    int readToEnd(Bytes& bytes, std::size_t startSize);

private:
    int fd;
    int error;
};

extern template int ReadOnlyFile::readToEnd(std::string&, std::size_t);
extern template int ReadOnlyFile::readToEnd(std::vector<std::uint8_t>&, std::size_t);
