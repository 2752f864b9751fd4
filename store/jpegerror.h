#pragma once

#include "storeerror.h"

#include <string>

// A fatal error of libjpeg: the library's message number (J_MESSAGE_CODE) and its text, shown as
// "<text> (JPEG error #<number>)".
class JpegError : public StoreError {
public:
    JpegError(int messageCode, const std::string& text)
        : StoreError(text + " (JPEG error #" + std::to_string(messageCode) + ")"), code(messageCode),
          message(text) {}

    int messageCode() const { return code; }
    const std::string& libraryText() const { return message; }

protected:
    // The number stays; the file goes in front of the text, worded as every failure on a file.
    void throwFor(const std::string& subject, const std::string& path,
                  const std::string& verb) const override {
        throw JpegError(code, FailureOn(subject, path, verb, message).what());
    }

private:
    int code;
    std::string message;
};
