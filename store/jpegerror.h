#pragma once

#include "storeerror.h"

// A fatal error of libjpeg, with the library's message number (J_MESSAGE_CODE) and its text.
class JpegError : public StoreError {
public:
    JpegError(int messageCode, const std::string& text) : StoreError(text), code(messageCode) {}
    int messageCode() const { return code; }

private:
    int code;
};
