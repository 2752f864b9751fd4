/*
 * Decides how stored bytes are shown. DisplayText passes through any text that IsValidUtf8
 * accepts. Only other text is converted from Windows-1250, through one iconv converter that is
 * built on the first such call and kept for the rest of the run. IsValidUtf8 checks the lead byte
 * range, the continuation bytes and the decoded value. StoredText keeps typed text unchanged.
 */
#include "textcodec.h"

#include "storeerror.h"

#include <cerrno>
#include <iconv.h>

namespace {

// One converter for the whole run: opening one costs more than converting a name.
class Windows1250Converter {
public:
    // If iconv lacks this conversion, the constructor throws StoreError. The static in DisplayText
    // then stays unconstructed, and the next call tries again.
    Windows1250Converter() : handle(iconv_open("UTF-8", "WINDOWS-1250")) {
        if (handle == reinterpret_cast<iconv_t>(-1)) {
            throw StoreError("The Windows-1250 text converter is not available on this system");
        }
    }
    ~Windows1250Converter() { iconv_close(handle); }
    Windows1250Converter(const Windows1250Converter&) = delete;
    Windows1250Converter& operator=(const Windows1250Converter&) = delete;

    std::string toUtf8(std::string_view input) {
        std::string output;
        // Only a starting size; append grows the string past it when the converted text is longer.
        output.reserve(input.size() * 2);
        char* in = const_cast<char*>(input.data()); // iconv's interface is not const-correct
        std::size_t inLeft = input.size();
        char buffer[1024];
        // Resets the shared converter's state, which an earlier call may have left mid-sequence.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            // When the 1024-byte buffer fills, iconv returns -1 with E2BIG after converting what
            // fits. The loop keeps that output and carries on from in.
            const std::size_t rc = iconv(handle, &in, &inLeft, &out, &outLeft);
            // Appended before the error check, so the bytes converted ahead of a bad byte are
            // kept.
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // The few bytes that Windows-1250 leaves undefined show as the replacement character.
                output += "\xEF\xBF\xBD";
                // Steps past the one bad byte, so the next pass resumes right after it.
                ++in;
                --inLeft;
            }
        }
        return output;
    }

private:
    iconv_t handle;
};

} // namespace

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        // 0xC0 and 0xC1 are not accepted as leads because they could only start overlong two-byte
        // forms. Leads from 0xF5 up would exceed U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid.
        if (i + length > n) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (d & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string DisplayText(std::string_view stored) {
    if (IsValidUtf8(stored)) {
        return std::string(stored);
    }
    // Built on first need, so UTF-8 text still shows on a system that lacks the converter.
    static Windows1250Converter converter;
    return converter.toUtf8(stored);
}

// Typed text is already UTF-8. IsValidUtf8 later accepts it, and DisplayText returns it unchanged.
std::string StoredText(std::string_view typedUtf8) { return std::string(typedUtf8); }
