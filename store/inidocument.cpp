#include "inidocument.h"

#include "bufferpool.h"
#include "storeerror.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory_resource>
#include <optional>

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view lineBreak = "\r\n";

unsigned char foldCase(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Two searches for one byte each: find_first_of would call memchr once for every byte of a long text.
bool hasLineBreak(std::string_view s) {
    return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

// Room on the stack for the lists a write of a few keys needs; a write of many spills to the heap.
struct ScratchArena {
    std::array<std::byte, 512> room;
    std::pmr::monotonic_buffer_resource arena{room.data(), room.size()};
};

// Where a key of the list is given again, as (its later place, its first place); the lists are short.
std::optional<std::pair<std::size_t, std::size_t>> repeatedKey(IniDocument::KeyValues values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (ProfileNamesEqual(values[i].first, values[j].first)) {
                return std::pair{i, j};
            }
        }
    }
    return std::nullopt;
}

} // namespace

const char* SectionNameFault(std::string_view name) {
    if (name.empty()) {
        return "it is empty";
    }
    if (hasLineBreak(name)) {
        return "it holds a line break";
    }
    if (name.find(']') != std::string_view::npos) {
        return "it holds \"]\"";
    }
    if (trimmed(name).size() != name.size()) {
        return "it begins or ends with a blank";
    }
    return nullptr;
}

namespace {

// The text put together in one string: fuzzing refuses names by the million. Thrown by the caller,
// as a throw through a helper that never returns costs AddressSanitizer's stack bookkeeping once more.
StoreError refusalOfName(std::string_view name, std::string_view role) {
    constexpr std::string_view why = " of the car profile file: it would not read back as written";
    std::string message;
    message.reserve(name.size() + role.size() + why.size() + 16);
    message.append("\"").append(name).append("\" cannot be ").append(role).append(why);
    return StoreError(message);
}

void checkSectionName(std::string_view name) {
    if (SectionNameFault(name) != nullptr) {
        throw refusalOfName(name, "a section");
    }
}

void checkKeyName(std::string_view name) {
    if (name.empty() || hasLineBreak(name) || name.find('=') != std::string_view::npos ||
        trimmed(name).size() != name.size() || name.front() == '[' || name.front() == ';') {
        throw refusalOfName(name, "a key");
    }
}

void checkValue(std::string_view text) {
    // A line break would let a value forge keys or sections of its own.
    if (hasLineBreak(text)) {
        throw StoreError("A text with a line break cannot be stored in the car profile file");
    }
}

// A value counts without the blanks around it, and without one matching pair of quotes around it.
template <typename Offset>
void trimValue(const char* data, Offset& start, Offset& end) {
    while (start < end && isBlank(data[start])) {
        ++start;
    }
    while (end > start && isBlank(data[end - 1])) {
        --end;
    }
    if (end - start >= 2 && (data[start] == '"' || data[start] == '\'') && data[end - 1] == data[start]) {
        ++start;
        --end;
    }
}

} // namespace

bool ProfileNamesEqual(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    // From the end: the IDs of one file tend to differ in their last characters only, so a lookup that
    // tries a neighbouring section first tells it apart at once.
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i] && foldCase(a[i]) != foldCase(b[i])) {
            return false;
        }
    }
    return true;
}

namespace {

std::size_t nameHash(std::string_view s) {
    std::size_t h = 14695981039346656037ull; // FNV-1a over the case-folded bytes
    for (char c : s) {
        h = (h ^ foldCase(c)) * 1099511628211ull;
    }
    return h;
}

} // namespace

IniDocument::IniDocument(std::string bytes)
    : content(std::move(bytes)), sections(BufferPool::takeVector<Section>()),
      keys(BufferPool::takeVector<Key>()), nameTable(BufferPool::takeVector<Offset>()) {
    if (content.size() >= 0xFFFFFFFFu) {
        throw StoreError("The car profile file is too large to be read (4 GiB or more)");
    }
    parse();
    index();
}

IniDocument::~IniDocument() {
    BufferPool::giveBack(std::move(content));
    BufferPool::giveBack(std::move(sections));
    BufferPool::giveBack(std::move(keys));
    BufferPool::giveBack(std::move(nameTable));
}

IniDocument& IniDocument::operator=(IniDocument&& other) noexcept {
    content.swap(other.content);
    sections.swap(other.sections);
    keys.swap(other.keys);
    nameTable.swap(other.nameTable);
    std::swap(lastFound, other.lastFound);
    return *this;
}

void IniDocument::parse() {
    const char* const data = content.data();
    const Offset size = static_cast<Offset>(content.size());
    Offset pos =
        std::string_view(content).starts_with(byteOrderMark) ? static_cast<Offset>(byteOrderMark.size()) : 0;
    bool inSection = false;
    // Room for every key and header at once: each key line holds a "=", each header a "[", and no
    // line holds two of them; counting is far cheaper than growing the index step by step.
    const auto lines =
        static_cast<std::size_t>(std::count(data, data + size, '\n') + std::count(data, data + size, '\r')) +
        1;
    keys.reserve(std::min(lines, static_cast<std::size_t>(std::count(data, data + size, '='))));
    sections.reserve(std::min(lines, static_cast<std::size_t>(std::count(data, data + size, '['))));

    while (pos < size) {
        const Offset lineStart = pos;
        Offset first = pos;
        while (first < size && isBlank(data[first])) {
            ++first;
        }
        Offset contentEnd = first;
        while (contentEnd < size && data[contentEnd] != '\n' && data[contentEnd] != '\r') {
            ++contentEnd;
        }
        Offset lineEnd = contentEnd;
        if (lineEnd < size) {
            lineEnd += (data[lineEnd] == '\r' && lineEnd + 1 < size && data[lineEnd + 1] == '\n') ? 2 : 1;
        }
        pos = lineEnd;
        if (first == contentEnd || data[first] == ';') {
            continue; // blank line or comment
        }

        if (data[first] == '[') {
            // The name runs to the first "]", or to the end of the line when there is none.
            Offset nameStart = first + 1;
            Offset nameEnd = nameStart;
            while (nameEnd < contentEnd && data[nameEnd] != ']') {
                ++nameEnd;
            }
            while (nameStart < nameEnd && isBlank(data[nameStart])) {
                ++nameStart;
            }
            while (nameEnd > nameStart && isBlank(data[nameEnd - 1])) {
                --nameEnd;
            }
            sections.push_back({lineStart, nameStart, nameEnd, contentEnd, lineEnd,
                                static_cast<Offset>(keys.size()), 0, true});
            inSection = true;
            continue;
        }

        const void* equalsAt = std::memchr(data + first, '=', contentEnd - first);
        if (equalsAt == nullptr || !inSection) {
            continue; // no key, or a key of no section
        }
        const Offset equals = static_cast<Offset>(static_cast<const char*>(equalsAt) - data);
        Offset nameEnd = equals;
        while (nameEnd > first && isBlank(data[nameEnd - 1])) {
            --nameEnd;
        }
        Offset valueStart = equals + 1;
        Offset valueEnd = contentEnd;
        trimValue(data, valueStart, valueEnd);
        keys.push_back({lineStart, first, nameEnd, valueStart, valueEnd, contentEnd, lineEnd});
        ++sections.back().keyCount;
    }
}

void IniDocument::index() {
    std::size_t capacity = 16;
    while (capacity < sections.size() * 2) {
        capacity *= 2;
    }
    nameTable.assign(capacity, 0);
    for (Offset i = 0; i < sections.size(); ++i) {
        enterName(i);
    }
}

void IniDocument::enterName(Offset section) {
    const std::string_view name = sectionName(sections[section]);
    const std::size_t mask = nameTable.size() - 1;
    for (std::size_t slot = nameHash(name) & mask;; slot = (slot + 1) & mask) {
        if (nameTable[slot] == 0) {
            nameTable[slot] = section + 1;
            return;
        }
        if (ProfileNamesEqual(sectionName(sections[nameTable[slot] - 1]), name)) {
            sections[section].firstOfItsName = false; // a duplicate: the first one stays the one found
            return;
        }
    }
}

std::vector<std::string> IniDocument::sectionNames() const {
    std::vector<std::string> names;
    sectionNames(names);
    return names;
}

void IniDocument::sectionNames(std::vector<std::string>& names) const {
    names.resize(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        names[i].assign(sectionName(sections[i]));
    }
}

const IniDocument::Section* IniDocument::findSection(std::string_view name) const {
    if (nameTable.empty()) {
        return nullptr;
    }
    // The section after the one found last first: readers often go through the sections in file order.
    const auto isNear = [&](std::size_t near) {
        return near < sections.size() && sections[near].firstOfItsName &&
               ProfileNamesEqual(sectionName(sections[near]), name);
    };
    if (isNear(lastFound + 1)) {
        return &sections[++lastFound];
    }
    if (isNear(lastFound)) {
        return &sections[lastFound];
    }
    const std::size_t mask = nameTable.size() - 1;
    for (std::size_t slot = nameHash(name) & mask; nameTable[slot] != 0; slot = (slot + 1) & mask) {
        const Section& s = sections[nameTable[slot] - 1];
        if (ProfileNamesEqual(sectionName(s), name)) {
            lastFound = nameTable[slot] - 1;
            return &s;
        }
    }
    return nullptr;
}

const IniDocument::Key* IniDocument::findKey(const Section& section, std::string_view name) const {
    for (Offset i = section.firstKey; i < section.firstKey + section.keyCount; ++i) {
        if (ProfileNamesEqual(slice(keys[i].nameStart, keys[i].nameEnd), name)) {
            return &keys[i];
        }
    }
    return nullptr;
}

std::optional<std::string_view> IniDocument::value(std::string_view section, std::string_view key) const {
    const Section* s = findSection(trimmed(section));
    if (s == nullptr) {
        return std::nullopt;
    }
    const Key* k = findKey(*s, trimmed(key));
    if (k == nullptr) {
        return std::nullopt;
    }
    return slice(k->valueStart, k->valueEnd);
}

std::string IniDocument::withValue(std::string_view section, std::string_view key,
                                   std::string_view text) const {
    const KeyValue one{key, text};
    return withValues(section, std::span(&one, 1));
}

std::string IniDocument::withValues(std::string_view section, KeyValues values) const {
    checkWritable(section, values);
    if (const auto repeated = repeatedKey(values)) {
        // The same key twice: as two writes in a row, the first spelling and place with the later value.
        const auto [later, first] = *repeated;
        std::vector<KeyValue> distinct(values.begin(), values.end());
        distinct[first].second = values[later].second;
        distinct.erase(distinct.begin() + static_cast<std::ptrdiff_t>(later));
        return withValues(section, distinct);
    }
    std::size_t added = section.size() + 8;
    for (const auto& [key, text] : values) {
        added += key.size() + text.size() + 3;
    }
    const std::string& bytes = content;
    std::string result = BufferPool::takeBytes();
    result.reserve(bytes.size() + added);

    const Section* s = findSection(section);
    if (s == nullptr) {
        const std::size_t bodyStart =
            std::string_view(bytes).starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
        result.append(bytes);
        if (result.size() > bodyStart && result.back() != '\n' && result.back() != '\r') {
            result += lineBreak;
        }
        result.append("[").append(section).append("]").append(lineBreak);
        for (const auto& [key, text] : values) {
            result.append(key).append("=").append(text).append(lineBreak);
        }
        return result;
    }

    // Existing keys keep their own spelling and line break, only "=value" is new; new keys go right
    // after the last key line of the section, or after its header.
    struct Edit {
        Offset start;
        Offset end;
        std::string_view key; // empty: a replacement of "=value" only
        std::string_view text;
    };
    ScratchArena scratch;
    std::pmr::vector<Edit> edits(&scratch.arena);
    const KeysEnd newKeys = keysEnd(*s);
    const Offset insertAt = newKeys.at;
    std::pmr::vector<KeyValue> fresh(&scratch.arena);
    for (const auto& [key, text] : values) {
        if (const Key* k = findKey(*s, key)) {
            edits.push_back({k->nameEnd, k->contentEnd, {}, text});
        } else {
            fresh.push_back({key, text});
        }
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.start < b.start; });
    std::size_t keep = 0;
    bool inserted = fresh.empty();
    const auto insertFresh = [&] {
        result.append(bytes, keep, insertAt - keep);
        keep = insertAt;
        if (newKeys.lineBreakFirst) {
            result += lineBreak;
        }
        for (const auto& [key, text] : fresh) {
            result.append(key).append("=").append(text).append(lineBreak);
        }
        inserted = true;
    };
    for (const Edit& e : edits) {
        if (!inserted && insertAt <= e.start) {
            insertFresh();
        }
        result.append(bytes, keep, e.start - keep);
        result.append("=").append(e.text);
        keep = e.end;
    }
    if (!inserted) {
        insertFresh();
    }
    result.append(bytes, keep, std::string::npos);
    return result;
}

void IniDocument::checkWritable(std::string_view section, KeyValues values) {
    checkSectionName(section);
    for (const auto& [key, text] : values) {
        checkKeyName(key);
        checkValue(text);
    }
}

bool IniDocument::holds(std::string_view section, KeyValues values) const {
    checkWritable(section, values);
    const Section* s = findSection(section);
    if (s == nullptr) {
        return false;
    }
    for (const auto& [key, text] : values) {
        const Key* k = findKey(*s, key);
        if (k == nullptr) {
            return false;
        }
        const std::string_view after = slice(k->nameEnd, k->contentEnd);
        if (after.size() != text.size() + 1 || after.front() != '=' || after.substr(1) != text) {
            return false;
        }
    }
    return true; // a key given twice holds both texts only when they are the same
}

bool IniDocument::adoptWrittenValues(std::string& bytes, std::string_view section, KeyValues values) {
    if (bytes.size() >= 0xFFFFFFFFu) {
        return false;
    }
    if (repeatedKey(values)) {
        return false; // withValues merged the two; rare enough to leave to a parse
    }
    if (const Section* s = findSection(section)) {
        adoptIntoSection(bytes, s, values);
    } else {
        adoptNewSection(bytes, section, values);
    }
    return true;
}

void IniDocument::adoptIntoSection(std::string& bytes, const Section* s, KeyValues values) {
    // As withValues wrote it: replaced values in place, new keys after the section's last key line
    // (or its header), with a line break first when that line had none (the file's end).
    struct Edit {
        std::size_t key;    // index into keys
        std::size_t length; // of the new value
    };
    ScratchArena scratch;
    std::pmr::vector<Edit> edits(&scratch.arena);
    std::pmr::vector<KeyValue> fresh(&scratch.arena);
    for (const auto& [key, text] : values) {
        if (const Key* k = findKey(*s, key)) {
            edits.push_back({static_cast<std::size_t>(k - keys.data()), text.size()});
        } else {
            fresh.push_back({key, text});
        }
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.key < b.key; });
    const std::size_t si = static_cast<std::size_t>(s - sections.data());
    const std::size_t sectionEnd = s->firstKey + s->keyCount; // its keys end here in `keys`
    const KeysEnd newKeys = keysEnd(*s);
    const bool breakAdded = !fresh.empty() && newKeys.lineBreakFirst;

    // Offsets inside the section move by the edits before them (every edit lies in its key lines);
    // offsets behind it move by all edits and by the lines added.
    std::pmr::vector<std::pair<Offset, std::int64_t>> shifts(&scratch.arena); // (old end of an edit, shift)
    std::int64_t total = 0;
    for (const Edit& e : edits) {
        const Key& k = keys[e.key];
        total +=
            static_cast<std::int64_t>(1 + e.length) - static_cast<std::int64_t>(k.contentEnd - k.nameEnd);
        shifts.emplace_back(k.contentEnd, total);
    }
    std::int64_t added = breakAdded ? static_cast<std::int64_t>(lineBreak.size()) : 0;
    for (const auto& [key, text] : fresh) {
        added += static_cast<std::int64_t>(key.size() + 1 + text.size() + lineBreak.size());
    }
    const auto moved = [&](Offset p) {
        std::int64_t shift = 0;
        for (const auto& [end, t] : shifts) {
            if (end <= p) {
                shift = t;
            }
        }
        return static_cast<Offset>(static_cast<std::int64_t>(p) + shift);
    };
    const auto behind = [&](Offset p) {
        return static_cast<Offset>(static_cast<std::int64_t>(p) + total + added);
    };
    if (!edits.empty()) {
        const Offset first = shifts.front().first;
        for (std::size_t i = s->firstKey; i < sectionEnd; ++i) {
            Key& k = keys[i];
            if (k.lineEnd >= first) {
                k = {moved(k.lineStart), moved(k.nameStart),  moved(k.nameEnd), moved(k.valueStart),
                     moved(k.valueEnd),  moved(k.contentEnd), moved(k.lineEnd)};
            }
        }
    }
    if (total != 0 || added != 0) {
        for (std::size_t i = sectionEnd; i < keys.size(); ++i) {
            Key& k = keys[i];
            k = {behind(k.lineStart), behind(k.nameStart),  behind(k.nameEnd), behind(k.valueStart),
                 behind(k.valueEnd),  behind(k.contentEnd), behind(k.lineEnd)};
        }
        for (std::size_t i = si + 1; i < sections.size(); ++i) {
            Section& sec = sections[i];
            sec = {behind(sec.headerStart),
                   behind(sec.nameStart),
                   behind(sec.nameEnd),
                   behind(sec.headerContentEnd),
                   behind(sec.headerEnd),
                   static_cast<Offset>(sec.firstKey + fresh.size()),
                   sec.keyCount,
                   sec.firstOfItsName};
        }
    }
    if (breakAdded) {
        // The section's last line has its line break now.
        Offset& anchorEnd = s->keyCount > 0 ? keys[sectionEnd - 1].lineEnd : sections[si].headerEnd;
        anchorEnd = static_cast<Offset>(anchorEnd + lineBreak.size());
    }
    BufferPool::giveBack(std::move(content));
    content = std::move(bytes);
    bytes.clear();
    // The edited values themselves: read back as the parser reads the new lines.
    for (const Edit& e : edits) {
        Key& k = keys[e.key];
        k.valueStart = k.nameEnd + 1;
        k.valueEnd = k.contentEnd;
        trimValue(content.data(), k.valueStart, k.valueEnd);
    }
    if (!fresh.empty()) {
        Offset at = static_cast<Offset>(static_cast<std::int64_t>(newKeys.at) + total) +
                    (breakAdded ? static_cast<Offset>(lineBreak.size()) : 0);
        std::pmr::vector<Key> lines(&scratch.arena);
        for (const auto& [key, text] : fresh) {
            lines.push_back(newKeyLine(at, key, text));
            at = lines.back().lineEnd;
        }
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(sectionEnd), lines.begin(), lines.end());
        sections[si].keyCount = static_cast<Offset>(sections[si].keyCount + fresh.size());
    }
}

IniDocument::KeysEnd IniDocument::keysEnd(const Section& s) const {
    if (s.keyCount == 0) {
        return {s.headerEnd, s.headerEnd == s.headerContentEnd};
    }
    const Key& last = keys[s.firstKey + s.keyCount - 1];
    return {last.lineEnd, last.lineEnd == last.contentEnd};
}

IniDocument::Key IniDocument::newKeyLine(Offset at, std::string_view key, std::string_view text) const {
    const auto nameEnd = static_cast<Offset>(at + key.size());
    const auto contentEnd = static_cast<Offset>(nameEnd + 1 + text.size());
    Offset valueStart = nameEnd + 1;
    Offset valueEnd = contentEnd;
    trimValue(content.data(), valueStart, valueEnd);
    return {at,
            at,
            nameEnd,
            valueStart,
            valueEnd,
            contentEnd,
            static_cast<Offset>(contentEnd + lineBreak.size())};
}

void IniDocument::adoptNewSection(std::string& bytes, std::string_view section, KeyValues values) {
    // As withValues appends it: a line break first when the last line had none, then the header and
    // the keys.
    const auto size = static_cast<Offset>(content.size());
    const Offset bodyStart =
        std::string_view(content).starts_with(byteOrderMark) ? static_cast<Offset>(byteOrderMark.size()) : 0;
    const bool breakAdded = size > bodyStart && content.back() != '\n' && content.back() != '\r';
    Offset at = size;
    if (breakAdded) {
        at = static_cast<Offset>(at + lineBreak.size());
        // The line that ended the file, a key or a header, has a line break now.
        if (!keys.empty() && keys.back().lineEnd == size) {
            keys.back().lineEnd = at;
        } else if (!sections.empty() && sections.back().headerEnd == size) {
            sections.back().headerEnd = at;
        }
    }
    const auto nameStart = static_cast<Offset>(at + 1);
    const auto nameEnd = static_cast<Offset>(nameStart + section.size());
    const auto headerEnd = static_cast<Offset>(nameEnd + 1 + lineBreak.size());
    sections.push_back({at, nameStart, nameEnd, static_cast<Offset>(nameEnd + 1), headerEnd,
                        static_cast<Offset>(keys.size()), static_cast<Offset>(values.size()), true});
    BufferPool::giveBack(std::move(content));
    content = std::move(bytes);
    bytes.clear();
    at = headerEnd;
    for (const auto& [key, text] : values) {
        keys.push_back(newKeyLine(at, key, text));
        at = keys.back().lineEnd;
    }
    if (nameTable.size() < sections.size() * 2) {
        index(); // the table grows, as a parse would have sized it
    } else {
        enterName(static_cast<Offset>(sections.size() - 1));
    }
}

std::optional<std::string> IniDocument::withoutSection(std::string_view section) const {
    const Section* s = findSection(trimmed(section));
    if (s == nullptr) {
        return std::nullopt;
    }
    const std::string& bytes = content;
    std::string result = BufferPool::takeBytes();
    result.reserve(bytes.size());
    result.append(bytes, 0, s->headerStart);
    std::size_t keep = s->headerEnd;
    for (std::size_t i = s->firstKey; i < s->firstKey + s->keyCount; ++i) {
        result.append(bytes, keep, keys[i].lineStart - keep);
        keep = keys[i].lineEnd;
    }
    result.append(bytes, keep, std::string::npos);
    if (!std::string_view(bytes).starts_with(byteOrderMark) &&
        std::string_view(result).starts_with(byteOrderMark)) {
        // A line that began with a stray byte-order mark would now open the file, lose the mark when read
        // and turn into a header or key it never was; a blank line in place of the erased ones keeps it.
        result.insert(0, lineBreak);
    }
    return result;
}
