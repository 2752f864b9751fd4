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

    // The same error, with what was being read put in front ("<path>: <text>").
    JpegError within(const std::string& context) const { return JpegError(code, context + ": " + message); }

private:
    int code;
    std::string message;
};
