#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

// Every failure of the data layer. The text names what failed (a file, a path, a reason) and is
// shown to the player as it stands.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // Throws this error again, of its own kind, as the reason why <subject> "<path>" cannot be <verb>
    // (see FailureOn). A JpegError stays a JpegError with its number.
    [[noreturn]] void rethrowFor(const std::string& subject, const std::string& path,
                                 const std::string& verb) const {
        throwFor(subject, path, verb);
        std::abort(); // throwFor always throws; this keeps [[noreturn]] honest for the compiler
    }

protected:
    virtual void throwFor(const std::string& subject, const std::string& path, const std::string& verb) const;
};

// The one wording of a failure on a file or folder: what it is, its path in quotes, what could not be
// done with it and why, as in
//   The picture "/x/cars/007.jpg" cannot be read: No such file or directory
//   The car profile file "/x/carprofiles.ini" cannot be written: the file is read-only
inline StoreError FailureOn(const std::string& subject, const std::string& path, const std::string& verb,
                            const std::string& reason) {
    return StoreError(subject + " \"" + path + "\" cannot be " + verb + ": " + reason);
}

inline void StoreError::throwFor(const std::string& subject, const std::string& path,
                                 const std::string& verb) const {
    throw FailureOn(subject, path, verb, what());
}
