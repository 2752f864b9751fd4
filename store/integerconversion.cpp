/*
 * Turns text into a 32-bit integer: it skips leading spaces, takes one sign, then reads hex digits
 * after a marker or decimal digits otherwise. A stray byte, an empty digit run or an out-of-range
 * value gives nullopt.
 */
#include "integerconversion.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<std::int32_t> ConvertInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string_view rest = text.substr(i);
    if (rest.empty()) {
        return std::nullopt;
    }

    std::size_t markerLength = 0;
    // A lone "0" stays decimal, since "0x" needs two bytes.
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
        markerLength = 1;
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        markerLength = 2;
    }

    if (markerLength > 0) {
        const std::string_view digits = rest.substr(markerLength);
        if (digits.empty()) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        int significant = 0;
        for (char c : digits) {
            const int d = hexDigit(c);
            if (d < 0) {
                return std::nullopt;
            }
            // Leading zeros are not counted, so "$000000001" reads as 1; a ninth significant digit
            // would shift bits out of 32.
            if (value != 0 || d != 0) {
                if (++significant > 8) {
                    return std::nullopt;
                }
            }
            value = (value << 4) | static_cast<std::uint32_t>(d);
        }
        if (negative) {
            // Negation wraps modulo 2^32: "-$1" becomes 0xFFFFFFFF, read back as -1.
            value = 0u - value;
        }
        return static_cast<std::int32_t>(value);
    }

    // Decimal: accumulate the magnitude in 64 bits so that -2147483648 fits and overflow is caught.
    std::int64_t magnitude = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
        // Checked per digit so the magnitude cannot overflow; 2147483648 passes only so that a
        // minus can use it.
        if (magnitude > 2147483648LL) {
            return std::nullopt;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // "2147483648" without a minus is refused here.
    if (value > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}
