// libFuzzer target for the car profile file: the input is the file's bytes, optionally followed by a
// separator and a stream of operations (list, read, write, erase, integer conversion, display text).
// Every result is compared with a small line-based model of the Windows profile rules kept here, so
// that the model and the store, written apart, have to agree byte for byte.

#include "atomicfile.h"
#include "bufferpool.h"
#include "inidocument.h"
#include "integerconversion.h"
#include "profilefile.h"
#include "storeerror.h"
#include "textcodec.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------------
// Failure reporting

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "\n*** fuzz_profile invariant broken: %s\n", what);
    if (!detail.empty()) {
        std::string shown;
        for (unsigned char c : detail.substr(0, 400)) {
            if (c >= 0x20 && c < 0x7F && c != '\\') {
                shown += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                shown += hex;
            }
        }
        std::fprintf(stderr, "    %s\n", shown.c_str());
    }
    std::abort();
}

void require(bool ok, const char* what, std::string_view detail = {}) {
    if (!ok) {
        fail(what, detail);
    }
}

// Two texts a failed check shows side by side. The checks run millions of times and almost never
// fail, so the detail is put together only when one does.
struct Pair {
    std::string_view a;
    std::string_view b;
};

Pair describe(std::string_view a, std::string_view b) { return {a, b}; }

void require(bool ok, const char* what, Pair detail) {
    if (!ok) {
        fail(what, std::string(detail.a) + "  <->  " + std::string(detail.b));
    }
}

// A detail of any other shape: a function that puts it together.
template <std::invocable Detail>
void require(bool ok, const char* what, Detail detail) {
    if (!ok) {
        fail(what, detail());
    }
}

// ---------------------------------------------------------------------------------------------------
// The reference: the file cut into lines, each classified once, the way the notes on the Windows
// profile functions describe reading.

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 32);
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 32);
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// What reading gives for the text after "=": blanks trimmed, then one matching outer quote pair off.
std::string_view readAsValue(std::string_view raw) {
    std::string_view v = trimBlanks(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return v;
}

struct Line {
    enum Kind { Ignored, Header, Key };
    std::size_t start = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
    Kind kind = Ignored;
    std::string_view name;
    std::size_t keyNameEnd = 0; // keys: just past the trimmed name
    std::string_view value;     // keys: as read
    int section = -1;           // the header line this line lies under
    std::size_t firstKey = 0;   // headers: where their keys start in the model's key lists
    std::size_t keyCount = 0;
};

// Line breaks, counted without the store's help, to size the line list once.
std::size_t lineBreaks(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) {
        n += (c == '\n' || c == '\r') ? 1 : 0;
    }
    return n;
}

struct Model {
    std::string_view bytes;
    std::size_t bodyStart = 0;
    std::vector<Line> lines;
    std::vector<int> headers; // line indices
    // In file order: the name of every header, the name and the value of every key. A section's keys
    // stand together, from its header's firstKey on. All three lie in one list, built once.
    std::vector<std::string_view> names;
    std::span<const std::string_view> sectionNames;
    std::span<const std::string_view> keyNames;
    std::span<const std::string_view> keyValues;

    Model() = default;
    explicit Model(std::string_view b) { reset(b); }
    // The lists point into the model's own storage.
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Becomes the model of other bytes, in the storage it has.
    void reset(std::string_view b) {
        bytes = b;
        bodyStart = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        lines.clear();
        headers.clear();
        lines.reserve(lineBreaks(bytes) + 1);
        std::size_t pos = bodyStart;
        int section = -1;
        std::size_t headerCount = 0;
        std::size_t keyTotal = 0;
        while (pos < bytes.size()) {
            Line line;
            line.start = pos;
            line.contentEnd = pos;
            while (line.contentEnd < bytes.size() && bytes[line.contentEnd] != '\r' &&
                   bytes[line.contentEnd] != '\n') {
                ++line.contentEnd;
            }
            if (line.contentEnd == bytes.size()) {
                line.end = bytes.size();
            } else if (bytes.substr(line.contentEnd, 2) == "\r\n") {
                line.end = line.contentEnd + 2;
            } else {
                line.end = line.contentEnd + 1;
            }
            pos = line.end;

            const std::string_view text = bytes.substr(line.start, line.contentEnd - line.start);
            const auto first = text.find_first_not_of(" \t");
            if (first != std::string_view::npos && text[first] == '[') {
                const std::string_view inside = text.substr(first + 1);
                line.kind = Line::Header;
                line.name = trimBlanks(inside.substr(0, inside.find(']')));
                line.firstKey = keyTotal;
                section = static_cast<int>(lines.size());
                ++headerCount;
            } else if (first != std::string_view::npos && text[first] != ';' && section >= 0 &&
                       text.find('=') != std::string_view::npos) {
                const auto equals = text.find('=');
                std::string_view rawName = text.substr(first, equals - first);
                while (!rawName.empty() && blank(rawName.back())) {
                    rawName.remove_suffix(1);
                }
                line.kind = Line::Key;
                line.name = rawName;
                line.keyNameEnd = line.start + first + rawName.size();
                line.value = readAsValue(text.substr(equals + 1));
                ++keyTotal;
                ++lines[static_cast<std::size_t>(section)].keyCount;
            }
            line.section = section;
            lines.push_back(line);
        }

        headers.reserve(headerCount);
        names.assign(headerCount + 2 * keyTotal, {});
        std::size_t h = 0;
        std::size_t k = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Line::Header) {
                headers.push_back(static_cast<int>(i));
                names[h++] = lines[i].name;
            } else if (lines[i].kind == Line::Key) {
                names[headerCount + k] = lines[i].name;
                names[headerCount + keyTotal + k] = lines[i].value;
                ++k;
            }
        }
        const std::span<const std::string_view> all(names);
        sectionNames = all.first(headerCount);
        keyNames = all.subspan(headerCount, keyTotal);
        keyValues = all.subspan(headerCount + keyTotal, keyTotal);
    }

    int findHeader(std::string_view name) const {
        for (int h : headers) {
            if (sameName(lines[static_cast<std::size_t>(h)].name, name)) {
                return h;
            }
        }
        return -1;
    }

    int findKey(int header, std::string_view name) const {
        for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines.size(); ++i) {
            if (lines[i].kind == Line::Header) {
                break;
            }
            if (lines[i].kind == Line::Key && sameName(lines[i].name, name)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::optional<std::string_view> value(std::string_view section, std::string_view key) const {
        const int h = findHeader(trimBlanks(section));
        if (h < 0) {
            return std::nullopt;
        }
        const int k = findKey(h, trimBlanks(key));
        if (k < 0) {
            return std::nullopt;
        }
        return lines[static_cast<std::size_t>(k)].value;
    }

    std::span<const std::string_view> keysOf(int header) const {
        const Line& h = lines[static_cast<std::size_t>(header)];
        return keyNames.subspan(h.firstKey, h.keyCount);
    }

    // The file after setting a key, line by line, into `out`: rewrite the first matching key line after
    // its name, or add a line after the section's last key line (or its header), or append a section.
    void withValue(std::string_view section, std::string_view key, std::string_view text,
                   std::string& out) const {
        out.clear();
        out.reserve(bytes.size() + section.size() + key.size() + text.size() + 8);
        const auto addLine = [&] { out.append(key).append(1, '=').append(text).append("\r\n"); };
        const int h = findHeader(section);
        if (h < 0) {
            out = bytes;
            if (!lines.empty() && lines.back().end == lines.back().contentEnd) {
                out += "\r\n";
            }
            out.append(1, '[').append(section).append("]\r\n");
            addLine();
            return;
        }
        const int k = findKey(h, key);
        if (k >= 0) {
            const Line& l = lines[static_cast<std::size_t>(k)];
            out.append(bytes.substr(0, l.keyNameEnd))
                .append(1, '=')
                .append(text)
                .append(bytes.substr(l.contentEnd));
            return;
        }
        const Line* anchor = &lines[static_cast<std::size_t>(h)];
        for (const Line& l : lines) {
            if (l.kind == Line::Key && l.section == h) {
                anchor = &l;
            }
        }
        out += bytes.substr(0, anchor->end);
        if (anchor->end == anchor->contentEnd) {
            out += "\r\n";
        }
        addLine();
        out.append(bytes.substr(anchor->end));
    }

    // The file without the first section of a name: its header and key lines go, all else stays.
    std::optional<std::string> withoutSection(std::string_view section) const {
        const int h = findHeader(trimBlanks(section));
        if (h < 0) {
            return std::nullopt;
        }
        std::string out(bytes.substr(0, bodyStart));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            const bool removed = static_cast<int>(i) == h || (l.kind == Line::Key && l.section == h);
            if (!removed) {
                out += bytes.substr(l.start, l.end - l.start);
            }
        }
        // A stray mark that would come to open the file is kept off the start by a blank line.
        if (bodyStart == 0 && out.starts_with("\xEF\xBB\xBF")) {
            out.insert(0, "\r\n");
        }
        return out;
    }
};

// Whether a name or value written as "[section]" / "key=text" reads back as itself.
bool sectionReadsBack(std::string_view s) {
    return !s.empty() && s.find_first_of("\r\n]") == std::string_view::npos &&
           trimBlanks(s).size() == s.size();
}
bool keyReadsBack(std::string_view k) {
    return !k.empty() && k.find_first_of("\r\n=") == std::string_view::npos &&
           trimBlanks(k).size() == k.size() && k.front() != '[' && k.front() != ';';
}
bool valueFitsOnALine(std::string_view v) {
    return v.find('\r') == std::string_view::npos && v.find('\n') == std::string_view::npos;
}

// ---------------------------------------------------------------------------------------------------
// Reference for the integer conversion, written as plain as possible.

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
// A digit's value is its place in the list of digits, letters taken in either case; -1 for no digit.
int hexValue(char c) {
    static constexpr std::string_view digits = "0123456789abcdef";
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const std::size_t place = digits.find(lower);
    return place == std::string_view::npos ? -1 : static_cast<int>(place);
}

std::optional<std::int32_t> referenceInteger(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    bool minus = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        minus = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string_view hexDigits;
    bool hex = false;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        hex = true;
        hexDigits = text.substr(2);
    } else if (text.starts_with("$") || text.starts_with("x") || text.starts_with("X")) {
        hex = true;
        hexDigits = text.substr(1);
    }
    if (hex) {
        if (hexDigits.empty()) {
            return std::nullopt;
        }
        for (char c : hexDigits) {
            if (hexValue(c) < 0) {
                return std::nullopt;
            }
        }
        while (!hexDigits.empty() && hexDigits.front() == '0') {
            hexDigits.remove_prefix(1);
        }
        if (hexDigits.size() > 8) {
            return std::nullopt;
        }
        std::uint64_t v = 0;
        for (char c : hexDigits) {
            v = v * 16 + static_cast<std::uint64_t>(hexValue(c));
        }
        if (minus) {
            v = (std::uint64_t{1} << 32) - v;
        }
        v &= 0xFFFFFFFFu;
        return v >= 0x80000000u
                   ? static_cast<std::int32_t>(static_cast<std::int64_t>(v) - (std::int64_t{1} << 32))
                   : static_cast<std::int32_t>(v);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    for (char c : text) {
        if (!isDecimalDigit(c)) {
            return std::nullopt;
        }
    }
    while (text.size() > 1 && text.front() == '0') {
        text.remove_prefix(1);
    }
    if (text.size() > 10) {
        return std::nullopt;
    }
    std::int64_t v = 0;
    for (char c : text) {
        v = v * 10 + (c - '0');
    }
    if (minus) {
        v = -v;
    }
    if (v < -2147483648LL || v > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(v);
}

void checkInteger(std::string_view text) {
    const auto got = ConvertInteger(text);
    const auto want = referenceInteger(text);
    if (got != want) {
        fail("ConvertInteger differs from the reference",
             std::string(text) + "  got " + (got ? std::to_string(*got) : "none") + ", want " +
                 (want ? std::to_string(*want) : "none"));
    }
}

// ---------------------------------------------------------------------------------------------------
// UTF-8: a validator of its own (Unicode's table of well-formed byte sequences).

// Returns the number of code points, or -1 when the text is not UTF-8.
long utf8CodePoints(std::string_view s) {
    long count = 0;
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const auto inRange = [&](std::size_t k, unsigned lo, unsigned hi) {
        return k < s.size() && at(k) >= lo && at(k) <= hi;
    };
    while (i < s.size()) {
        const unsigned c = at(i);
        std::size_t n = 0;
        if (c <= 0x7F) {
            n = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = inRange(i + 1, 0x80, 0xBF) ? 2 : 0;
        } else if (c == 0xE0) {
            n = inRange(i + 1, 0xA0, 0xBF) && inRange(i + 2, 0x80, 0xBF) ? 3 : 0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            n = inRange(i + 1, 0x80, 0xBF) && inRange(i + 2, 0x80, 0xBF) ? 3 : 0;
        } else if (c == 0xED) {
            n = inRange(i + 1, 0x80, 0x9F) && inRange(i + 2, 0x80, 0xBF) ? 3 : 0;
        } else if (c == 0xF0) {
            n = inRange(i + 1, 0x90, 0xBF) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF) ? 4
                                                                                                       : 0;
        } else if (c >= 0xF1 && c <= 0xF3) {
            n = inRange(i + 1, 0x80, 0xBF) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF) ? 4
                                                                                                       : 0;
        } else if (c == 0xF4) {
            n = inRange(i + 1, 0x80, 0x8F) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF) ? 4
                                                                                                       : 0;
        }
        if (n == 0) {
            return -1;
        }
        i += n;
        ++count;
    }
    return count;
}

// Whether the two texts hold the same ASCII characters in the same order, whatever else lies between.
bool sameAscii(std::string_view a, std::string_view b) {
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        while (i < a.size() && !ascii(a[i])) {
            ++i;
        }
        while (j < b.size() && !ascii(b[j])) {
            ++j;
        }
        if (i == a.size() || j == b.size()) {
            return i == a.size() && j == b.size();
        }
        if (a[i++] != b[j++]) {
            return false;
        }
    }
}

void checkDisplay(std::string_view stored) {
    const bool valid = utf8CodePoints(stored) >= 0;
    require(IsValidUtf8(stored) == valid, "IsValidUtf8 disagrees with the reference validator", stored);
    const std::string shown = DisplayText(stored);
    const long points = utf8CodePoints(shown);
    require(points >= 0, "DisplayText returned text that is not UTF-8", stored);
    if (valid) {
        require(shown == stored, "DisplayText changed text that already was UTF-8", stored);
    } else {
        // Windows-1250 is one byte per character and keeps ASCII as it is.
        require(points == static_cast<long>(stored.size()), "DisplayText lost or added characters", stored);
        require(sameAscii(shown, stored), "DisplayText changed the ASCII characters", stored);
    }
}

// ---------------------------------------------------------------------------------------------------
// Checking a document against the model.

// `names` are the document's section names.
void checkAgainstModel(const IniDocument& doc, const std::vector<std::string>& names, const Model& model) {
    require(names.size() == model.headers.size() && doc.sectionCount() == names.size(),
            "section count differs from the model", doc.bytes());
    for (std::size_t i = 0; i < names.size(); ++i) {
        require(names[i] == model.lines[static_cast<std::size_t>(model.headers[i])].name,
                "section name differs from the model", names[i]);
    }
    // Every key of the first sections, looked up by name: first-of-name rules included.
    std::size_t looked = 0;
    for (std::size_t h = 0; h < model.headers.size() && looked < 256; ++h) {
        const std::string_view section = model.lines[static_cast<std::size_t>(model.headers[h])].name;
        for (std::string_view key : model.keysOf(model.headers[h])) {
            if (++looked > 256) {
                break;
            }
            const auto got = doc.value(section, key);
            const auto want = model.value(section, key);
            require(got == want, "value differs from the model", [&] {
                return std::string(section) + "  <->  " + std::string(key) + " = " +
                       std::string(got.value_or("<none>")) + " / " + std::string(want.value_or("<none>"));
            });
        }
    }
}

// After an edit, every section other than the edited one lists and reads as before: the same names
// in the same order (one more at the end, or the erased one fewer), the same value for each key.
void checkOthersUnchanged(const Model& before, const IniDocument& after,
                          const std::vector<std::string>& names, std::string_view edited, int erasedHeader,
                          bool appended) {
    const std::size_t kept = before.headers.size() - (erasedHeader >= 0 ? 1 : 0);
    require(names.size() == kept + (appended ? 1 : 0), "an edit changed the number of sections",
            after.bytes());
    std::size_t i = 0;
    for (int h : before.headers) {
        if (h != erasedHeader) {
            require(names[i] == before.lines[static_cast<std::size_t>(h)].name,
                    "an edit changed the listing of another section", names[i]);
            ++i;
        }
    }
    std::size_t looked = 0;
    for (int h : before.headers) {
        const std::string_view section = before.lines[static_cast<std::size_t>(h)].name;
        if (sameName(section, edited) || before.findHeader(section) != h) {
            continue;
        }
        for (std::string_view key : before.keysOf(h)) {
            if (++looked > 256) {
                return;
            }
            require(after.value(section, key) == before.value(section, key),
                    "an edit changed another section", describe(section, key));
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The operation stream.

struct Stream {
    const std::uint8_t* p;
    std::size_t n;
    bool empty() const { return n == 0; }
    std::uint8_t byte() {
        if (n == 0) {
            return 0;
        }
        --n;
        return *p++;
    }
    std::string bytes(std::size_t count) {
        count = std::min(count, n);
        std::string s(reinterpret_cast<const char*>(p), count);
        p += count;
        n -= count;
        return s;
    }
    std::int32_t int32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = (v << 8) | byte();
        }
        return static_cast<std::int32_t>(v);
    }
};

constexpr std::string_view vocabulary[] = {
    "NAME", "PICTURE",    "BONUSCAR", "001",    "name",       "Picture",      "",      " ",  "[",   "]", ";",
    "=",    "a]b",        "\"q\"",    "x\r\ny", "\xC8\xE1st", "\xEF\xBB\xBF", " 001 ", "\t", "k=v", "#", "'",
    "\"",   "0x7fffffff",
};

std::string flipCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return out;
}

// A name: one of the file's own, a variant of one, a word of the vocabulary, or bytes of the stream.
std::string pickName(Stream& in, std::span<const std::string_view> existing) {
    const std::uint8_t sel = in.byte();
    const std::size_t which = sel / 5u;
    switch (sel % 5) {
    case 0:
        if (!existing.empty()) {
            return std::string(existing[which % existing.size()]);
        }
        break;
    case 1:
        if (!existing.empty()) {
            std::string s = flipCase(existing[which % existing.size()]);
            return (sel & 0x80) ? " " + s + "\t" : s;
        }
        break;
    case 2:
        return in.bytes(in.byte() % 24u);
    case 3:
        break;
    default:
        if (!existing.empty()) {
            return std::string(existing[which % existing.size()]) + in.bytes(1);
        }
        break;
    }
    return std::string(vocabulary[which % std::size(vocabulary)]);
}

std::string pickValue(Stream& in, const Model& model) {
    const std::uint8_t sel = in.byte();
    switch (sel % 5) {
    case 0:
        return in.bytes(in.byte() % 64u);
    case 1: { // long enough to pass the read cut at 2047 bytes
        const char c = static_cast<char>(in.byte());
        return std::string((in.byte() + 1u) * 16u, c);
    }
    case 2: {
        const std::int32_t v = in.int32();
        static constexpr const char* formats[] = {"%d", "$%X", "0x%x", "  %d", "+%d", "-$%x", "x%08X", "%u"};
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, formats[(sel / 5u) % std::size(formats)], v);
        return buffer;
    }
    case 3: {
        const auto& values = model.keyValues;
        if (!values.empty()) {
            return std::string(values[(sel / 5u) % values.size()]);
        }
        return {};
    }
    default:
        return std::string(vocabulary[(sel / 5u) % std::size(vocabulary)]);
    }
}

std::span<const std::string_view> sectionNamesOf(const Model& m) { return m.sectionNames; }

// The keys of the section, or of the whole file when it has none.
std::span<const std::string_view> keyNamesFor(const Model& m, std::string_view section) {
    const int h = m.findHeader(trimBlanks(section));
    if (h >= 0 && m.lines[static_cast<std::size_t>(h)].keyCount > 0) {
        return m.keysOf(h);
    }
    return m.keyNames;
}

// ---------------------------------------------------------------------------------------------------
// The real file, for inputs that ask for it: one folder per process, on tmpfs when there is one.

std::string scratchFolder;

void removeScratch() {
    if (!scratchFolder.empty()) {
        ::unlink((scratchFolder + "/carprofiles.ini").c_str());
        ::rmdir(scratchFolder.c_str());
    }
}

const std::string& profilePath() {
    static const std::string path = [] {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        pattern += "/rivalscope-fuzz-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        scratchFolder = buffer.data();
        std::atexit(removeScratch);
        return scratchFolder + "/carprofiles.ini";
    }();
    return path;
}

void writePlainFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    require(fd >= 0, "cannot create the scratch profile file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        require(n > 0, "cannot write the scratch profile file");
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::string readPlainFile(const std::string& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    require(fd >= 0, "cannot read the scratch profile file back");
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        require(n >= 0, "cannot read the scratch profile file back");
        if (n == 0) {
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

std::string cut(std::optional<std::string_view> v, std::string_view fallback) {
    return std::string(v ? v->substr(0, ProfileFile::maxTextLength) : fallback);
}

std::int32_t numberFrom(std::optional<std::string_view> v, std::int32_t fallback) {
    if (!v) {
        return fallback;
    }
    return referenceInteger(v->substr(0, ProfileFile::maxTextLength)).value_or(fallback);
}

// ---------------------------------------------------------------------------------------------------
// One run: the document in memory, and the same operations on the real file when asked.

class Run {
public:
    Run(std::string bytes, bool realFile) {
        adopt(IniDocument(std::move(bytes)));
        if (realFile) {
            writePlainFile(profilePath(), doc.bytes());
            profile.emplace(profilePath());
        }
    }

    void finish() {
        if (profile) {
            profile.reset(); // releases it: the file is synced, and must hold what the document holds
            require(readPlainFile(profilePath()) == doc.bytes(), "the real file differs from the document");
        }
    }

    void step(Stream& in) {
        // An operation that edits the document makes the other model the current one; this one stays
        // as it is until the next edit.
        const Model& model = models[current];
        const std::uint8_t op = in.byte();
        switch (op % 14) {
        case 0:
            list(model);
            break;
        case 1:
        case 2:
        case 3:
            read(in, model, op % 14);
            break;
        case 4:
        case 5:
        case 6: {
            const std::string section = pickName(in, sectionNamesOf(model));
            const std::string key = pickName(in, keyNamesFor(model, section));
            write(in, model, op % 14, section, key);
            break;
        }
        case 7:
        case 8:
            drop(model, pickName(in, sectionNamesOf(model)));
            break;
        case 9:
            checkInteger(pickValue(in, model));
            break;
        case 10:
            checkDisplay(pickValue(in, model));
            break;
        case 11:
            readMany(in, model);
            break;
        case 12:
            editElsewhere(in);
            break;
        default:
            writeSeveral(in, model);
            break;
        }
    }

private:
    // Another program rewrites the file in place between two commands, long after the first command
    // read it. The profile object of the next command must see the change, whatever it changed.
    void editElsewhere(Stream& in) {
        if (!profile) {
            return;
        }
        const std::string& path = profilePath();
        timespec past[2];
        clock_gettime(CLOCK_REALTIME, &past[0]);
        past[0].tv_sec -= 10;
        past[1] = past[0];
        require(::utimensat(AT_FDCWD, path.c_str(), past, 0) == 0, "cannot age the scratch profile file");
        profile->ListSections(listedByFile); // the first command reads the file as it stands
        std::string edited = doc.bytes();
        const std::uint8_t how = in.byte();
        if ((how & 1) != 0 && !edited.empty()) {
            edited[in.byte() % edited.size()] = static_cast<char>(in.byte()); // same size
        } else {
            edited += in.bytes(in.byte() % 16u);
        }
        writePlainFile(path, edited);
        if ((how & 2) != 0) {
            // The same modification time as before: only the bytes tell.
            require(::utimensat(AT_FDCWD, path.c_str(), past, 0) == 0, "cannot age the scratch profile file");
        }
        adopt(IniDocument(std::move(edited)));
        profile.reset(); // the first command ends
        profile.emplace(path);
        profile->ListSections(listedByFile);
        require(listedByFile == listed, "ProfileFile missed a change made by another program");
    }

    // Several keys of one section in one go must give the bytes of writing them one after the other,
    // in the document and through the profile's WriteNumbers and WriteTexts, which refuse them as a whole.
    void writeSeveral(Stream& in, const Model& model) {
        const std::uint8_t how = in.byte();
        const bool numbers = (how & 1) != 0;
        const std::string section = pickName(in, sectionNamesOf(model));
        constexpr std::size_t most = 4;
        const std::size_t count = 1 + (how >> 1) % most;
        std::array<std::string, most> keys;
        std::array<std::string, most> texts;
        std::array<std::int32_t, most> values{};
        bool readsBack = sectionReadsBack(section);
        pairs.clear();
        for (std::size_t i = 0; i < count; ++i) {
            keys[i] = pickName(in, keyNamesFor(model, section));
            values[i] = numbers ? in.int32() : 0;
            texts[i] = numbers ? std::to_string(values[i]) : pickValue(in, model);
            readsBack = readsBack && keyReadsBack(keys[i]) && valueFitsOnALine(texts[i]);
            pairs.emplace_back(keys[i], texts[i]);
        }

        std::optional<std::string> edited;
        try {
            edited = doc.withValues(section, pairs);
        } catch (const StoreError& e) {
            require(!readsBack, "a write of several keys that would read back was refused", e.what());
        }
        require(edited.has_value() == readsBack, "a write of several keys that cannot read back was accepted",
                section);
        if (profile) {
            bool refused = false;
            try {
                if (numbers) {
                    numberPairs.clear();
                    for (std::size_t i = 0; i < count; ++i) {
                        numberPairs.emplace_back(keys[i], values[i]);
                    }
                    profile->WriteNumbers(section, numberPairs);
                } else {
                    profile->WriteTexts(section, pairs);
                }
            } catch (const StoreError&) {
                refused = true;
            }
            require(refused == !edited.has_value(),
                    "ProfileFile and the document disagree on a write of several keys", section);
        }
        if (!edited) {
            return;
        }

        expected = doc.bytes();
        for (std::size_t i = 0; i < count; ++i) {
            scratch.reset(expected);
            scratch.withValue(section, keys[i], texts[i], expectedNext);
            expected.swap(expectedNext);
        }
        require(*edited == expected, "a write of several keys differs from writing them one by one",
                describe(*edited, expected));
        IniDocument next(std::move(*edited));
        for (std::size_t i = 0; i < count; ++i) {
            // The last write of a key is the one that reads back.
            std::size_t last = i;
            for (std::size_t j = i + 1; j < count; ++j) {
                if (sameName(keys[j], keys[i])) {
                    last = j;
                }
            }
            require(next.value(section, keys[i]) == readAsValue(texts[last]),
                    "a key of several does not read back", describe(section, keys[i]));
            if (profile && numbers) {
                require(profile->ReadNumber(section, keys[i], ~values[last]) == values[last],
                        "ReadNumber after WriteNumbers differs", describe(section, keys[i]));
            } else if (profile) {
                require(profile->ReadText(section, keys[i], "") == cut(readAsValue(texts[last]), ""),
                        "ReadText after WriteTexts differs", describe(section, keys[i]));
            }
        }
        next.sectionNames(listed);
        checkOthersUnchanged(model, next, listed, section, -1, model.findHeader(section) < 0);
        adopt(std::move(next), listed);
    }

    void list(const Model& model) {
        doc.sectionNames(listed);
        require(listed.size() == model.headers.size(), "section listing differs from the model");
        if (profile) {
            // The list holds the last listing and one more name: all of it must go.
            listedByFile.emplace_back("left over");
            profile->ListSections(listedByFile);
            require(listedByFile == listed, "ProfileFile lists other sections than the document");
        }
        for (std::size_t i = 0; i < listed.size() && i < 8; ++i) {
            checkDisplay(listed[i]);
        }
    }

    void read(Stream& in, const Model& model, int kind) {
        const std::string section = pickName(in, sectionNamesOf(model));
        const std::string key = pickName(in, keyNamesFor(model, section));
        const auto got = doc.value(section, key);
        const auto want = model.value(section, key);
        require(got == want, "value differs from the model", describe(section, key));
        if (got) {
            checkInteger(*got);
            checkDisplay(got->substr(0, 4096));
        }
        if (!profile) {
            return;
        }
        if (kind == 1) {
            const std::string fallback = in.bytes(in.byte() % 8u);
            require(profile->ReadText(section, key, fallback) == cut(got, fallback),
                    "ReadText differs from the document", describe(section, key));
        } else if (kind == 2) {
            const std::int32_t fallback = in.int32();
            require(profile->ReadNumber(section, key, fallback) == numberFrom(got, fallback),
                    "ReadNumber differs from the reference", describe(section, key));
        } else {
            const bool fallback = (in.byte() & 1) != 0;
            require(profile->ReadFlag(section, key, fallback) == (numberFrom(got, fallback ? 1 : 0) != 0),
                    "ReadFlag differs from the reference", describe(section, key));
        }
    }

    void readMany(Stream& in, const Model& model) {
        if (!profile) {
            return;
        }
        std::vector<std::string> sections;
        for (std::string_view s : sectionNamesOf(model)) {
            sections.emplace_back(s);
        }
        sections.push_back(pickName(in, {}));
        const std::string key = pickName(in, keyNamesFor(model, sections.front()));
        const std::vector<std::string> texts = profile->ReadTexts(sections, key, "-");
        const std::vector<std::int32_t> numbers = profile->ReadNumbers(sections, key, -7);
        require(texts.size() == sections.size() && numbers.size() == sections.size(),
                "ReadTexts/ReadNumbers returned the wrong count");
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const auto v = model.value(sections[i], key);
            require(texts[i] == cut(v, "-"), "ReadTexts differs from the model", describe(sections[i], key));
            require(numbers[i] == numberFrom(v, -7), "ReadNumbers differs from the model",
                    describe(sections[i], key));
        }
    }

    void write(Stream& in, const Model& model, int kind, const std::string& section, const std::string& key) {
        std::string text;
        std::int32_t number = 0;
        if (kind == 4) {
            text = pickValue(in, model);
        } else if (kind == 5) {
            number = in.int32();
            text = std::to_string(number);
        } else {
            number = (in.byte() & 1) != 0 ? 1 : 0;
            text = number != 0 ? "1" : "0";
        }
        const bool readsBack = sectionReadsBack(section) && keyReadsBack(key) && valueFitsOnALine(text);

        std::optional<std::string> edited;
        try {
            edited = doc.withValue(section, key, text);
        } catch (const StoreError& e) {
            require(!readsBack, "a write that would read back was refused",
                    [&] { return section + "  <->  " + key + ": " + e.what(); });
        }
        if (!readsBack) {
            require(!edited, "a write that cannot read back was accepted",
                    [&] { return section + "  <->  " + key + "=" + text; });
        }

        if (profile) {
            bool refused = false;
            try {
                if (kind == 4) {
                    profile->WriteText(section, key, text);
                } else if (kind == 5) {
                    profile->WriteNumber(section, key, number);
                } else {
                    profile->WriteFlag(section, key, number != 0);
                }
            } catch (const StoreError&) {
                refused = true;
            }
            require(refused == !edited.has_value(), "ProfileFile and the document disagree on a write",
                    describe(section, key));
        }
        if (!edited) {
            return;
        }

        model.withValue(section, key, text, expected);
        require(*edited == expected, "write changed other bytes than the model", describe(*edited, expected));
        IniDocument next(std::move(*edited));
        const auto back = next.value(section, key);
        require(back.has_value() && *back == readAsValue(text), "a written value does not read back",
                [&] { return section + "  <->  " + key + "=" + text; });
        next.sectionNames(listed);
        checkOthersUnchanged(model, next, listed, section, -1, model.findHeader(section) < 0);
        if (profile) {
            if (kind == 4) {
                require(profile->ReadText(section, key, "") == cut(readAsValue(text), ""),
                        "ReadText after WriteText differs", describe(section, key));
            } else {
                require(profile->ReadNumber(section, key, number == 0 ? 1 : 0) == number,
                        "ReadNumber after WriteNumber/WriteFlag differs", describe(section, key));
            }
        }
        adopt(std::move(next), listed);
    }

    void drop(const Model& model, const std::string& section) {
        const auto edited = doc.withoutSection(section);
        const auto want = model.withoutSection(section);
        require(edited.has_value() == want.has_value(),
                "withoutSection disagrees on whether the section exists", section);
        if (profile) {
            profile->DropSection(section);
        }
        if (!edited) {
            return;
        }
        require(*edited == *want, "erasing a section changed other bytes than the model",
                describe(*edited, *want));
        IniDocument next(std::move(*edited));
        const int erased = model.findHeader(trimBlanks(section));
        next.sectionNames(listed);
        checkOthersUnchanged(model, next, listed, trimBlanks(section), erased, false);
        // The erased copy is gone; a later copy of the same name, if any, is now the one read.
        int nextCopy = -1;
        for (int h : model.headers) {
            if (h > erased && sameName(model.lines[static_cast<std::size_t>(h)].name, trimBlanks(section))) {
                nextCopy = h;
                break;
            }
        }
        for (std::string_view key : model.keysOf(erased)) {
            const auto got = next.value(section, key);
            if (nextCopy < 0) {
                require(!got.has_value(), "a key of an erased section still reads", describe(section, key));
            } else {
                const int k = model.findKey(nextCopy, key);
                const auto fromNext =
                    k < 0 ? std::nullopt
                          : std::optional<std::string_view>(model.lines[static_cast<std::size_t>(k)].value);
                require(got == fromNext, "after erasing, a key does not read from the next copy",
                        describe(section, key));
            }
        }
        if (profile) {
            profile->ListSections(listedByFile);
            require(listedByFile.size() == next.sectionCount(),
                    "ProfileFile lists a wrong count after erasing");
        }
        adopt(std::move(next), listed);
    }

    // The document after an edit, checked against the model of its bytes; that model serves the next
    // operation too.
    void adopt(IniDocument next) {
        next.sectionNames(listed);
        adopt(std::move(next), listed);
    }

    // `names`: the section names of `next`, when the caller has them already.
    void adopt(IniDocument next, const std::vector<std::string>& names) {
        doc = std::move(next);
        current = 1 - current;
        models[current].reset(doc.bytes());
        checkAgainstModel(doc, names, models[current]);
    }

    IniDocument doc;
    // The section names of the document, and as the profile lists them; their storage serves every
    // listing of the input.
    std::vector<std::string> listed;
    std::vector<std::string> listedByFile;
    // Two models, so that the one an operation works from outlives the edit that ends it. Their lists
    // are kept from input to input and grow to the largest file once, instead of being allocated again
    // for every input; they hold only views into the document, so an input still frees all it allocated.
    static Model models[2];
    int current = 0;
    static Model scratch;
    // Kept from input to input as well: the bytes an edit is expected to give, and the pairs of a write
    // of several keys (views only).
    static std::string expected;
    static std::string expectedNext;
    static std::vector<IniDocument::KeyValue> pairs;
    static std::vector<std::pair<std::string_view, std::int32_t>> numberPairs;
    std::optional<ProfileFile> profile;
};

Model Run::models[2];
Model Run::scratch;
std::string Run::expected;
std::string Run::expectedNext;
std::vector<IniDocument::KeyValue> Run::pairs;
std::vector<std::pair<std::string_view, std::int32_t>> Run::numberPairs;

// Operations for an input that is a plain file: list, read the first keys, rewrite one, add a key
// and a section, erase the first section, convert and show a value.
constexpr std::uint8_t defaultScript[] = {
    0x00,                                     // flags: memory only
    0,                                        // list
    1,    0, 0,                               // read: first section, first key
    1,    5, 5,                               // read: second section, second key
    4,    0, 3, 0,   4,   'F', 'u', 'z', 'z', // write first section, vocabulary key, literal value
    5,    0, 0, 0,   0,   0,   42,            // write number into the first key of the first section
    4,    2, 3, 'n', 'e', 'w', 0,   4,   0,   // write into a new section
    7,    0,                                  // erase the first section
    9,    3,                                  // convert a value of the file
    10,   3,                                  // show a value of the file
    0,
};

constexpr std::string_view separator("\0\xFFOPS", 5);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto at = input.find(separator);
    std::string_view file = input;
    Stream ops{defaultScript, sizeof defaultScript};
    if (at != std::string_view::npos) {
        file = input.substr(0, at);
        ops = Stream{data + at + separator.size(), size - at - separator.size()};
    }
    // The real file costs system calls on every operation; it is worth it for small inputs only.
    const std::uint8_t flags = ops.byte();
    const bool realFile = (flags & 1) != 0 && file.size() <= 65536;

    try {
        // Some runs defer the flushes to the disk the way the performance scan does.
        std::optional<DurabilityBatch> batch;
        if ((flags & 2) != 0) {
            batch.emplace();
        }
        Run run{std::string(file), realFile};
        for (int i = 0; i < 64 && !ops.empty(); ++i) {
            run.step(ops);
        }
        run.finish();
    } catch (const StoreError& e) {
        fail("unexpected StoreError", e.what());
    }
    // The whole input as text as well: it covers every byte pattern the conversions can meet.
    checkInteger(file.substr(0, 64));
    checkDisplay(file.substr(0, 4096));
    // An input that ends with all it allocated freed spares libFuzzer a leak scan after it.
    BufferPool::releaseAll();
    return 0;
}
