#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The content of an INI file, read and edited the way the Windows profile functions treat it.
// It keeps the file's bytes and edits them in place: a change touches only the lines it concerns,
// every other byte (comments, blank lines, blanks, line ends, a UTF-8 byte-order mark) stays.
//
// Reading: CR, LF and CRLF end a line; "[name]" opens a section; ";" starts a comment; other lines
// with "=" are keys. Names and values count without the blanks around them, and a value in one
// matching pair of quotes reads without them. Names match with A-Z equal to a-z. Of duplicate
// sections or keys the first is the one read and written.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string bytes); // throws StoreError for a file of 4 GiB or more
    ~IniDocument();
    IniDocument(IniDocument&&) noexcept = default;
    // The document assigned over hands its buffers to `other`, which gives them to the pool at its end.
    IniDocument& operator=(IniDocument&& other) noexcept;
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    const std::string& bytes() const { return content; }

    // Every section header in file order, duplicates included.
    std::vector<std::string> sectionNames() const;
    // The same into `names`, reusing the storage it has.
    void sectionNames(std::vector<std::string>& names) const;
    std::size_t sectionCount() const { return sections.size(); }

    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

    // The file's bytes after setting a key, or after removing a section (its header and key lines;
    // comment lines inside it stay). New lines end in CRLF. They throw StoreError for a name that would
    // not read back as written, and for a value with a line break (it would forge keys or sections);
    // a value is written as given, so blanks around it and one pair of quotes read back without, as the
    // Windows profile functions read them.
    std::string withValue(std::string_view section, std::string_view key, std::string_view text) const;
    // Several keys of one section set in one go, as if set one after the other.
    using KeyValue = std::pair<std::string_view, std::string_view>;
    // The keys and texts of one write, seen where they lie: a list, a braced list or a single pair, so
    // that a write of one key builds no list for it.
    class KeyValues : public std::span<const KeyValue> {
    public:
        using std::span<const KeyValue>::span;
        KeyValues(std::span<const KeyValue> values) : span(values) {}
        KeyValues(const std::vector<KeyValue>& values) : span(values) {}
        // The braced list lives to the end of the call it is written in, as long as the view is used.
        KeyValues(std::initializer_list<KeyValue> values) : span(values.begin(), values.size()) {}
    };
    std::string withValues(std::string_view section, KeyValues values) const;
    std::optional<std::string> withoutSection(std::string_view section) const; // nullopt: no such section

    // Throws StoreError, as withValues does, for a name or a value that cannot be written.
    static void checkWritable(std::string_view section, KeyValues values);
    // Whether withValues(section, values) would give these very bytes: every key stands in the section
    // already with exactly "=" and its text after its name. Throws as withValues does for a name or a
    // value that cannot be written.
    bool holds(std::string_view section, KeyValues values) const;
    // Becomes the document of `bytes`, the result of withValues(section, values) on this document: the
    // index is moved along with the replaced values and the lines added instead of parsed anew, and
    // `bytes` is taken. Returns false, leaving both as they are, for a write it does not follow (a key
    // given twice) or a file of 4 GiB or more; the bytes then need a new parse.
    bool adoptWrittenValues(std::string& bytes, std::string_view section, KeyValues values);

private:
    // Offsets into the bytes; 32 bits keep the index small next to the file it describes.
    using Offset = std::uint32_t;
    struct Key {
        Offset lineStart; // first byte of the line
        Offset nameStart;
        Offset nameEnd; // just past the name: a rewrite keeps the line up to here
        Offset valueStart;
        Offset valueEnd;
        Offset contentEnd; // the line's end before its line break
        Offset lineEnd;    // just past the line break
    };
    struct Section {
        Offset headerStart;
        Offset nameStart;
        Offset nameEnd;
        Offset headerContentEnd;
        Offset headerEnd;
        Offset firstKey;
        Offset keyCount;
        bool firstOfItsName; // the one found by its name; a later duplicate is not
    };

    void parse();
    void index();
    void enterName(Offset section); // into the name table, which has room for it
    // Where a write puts new keys of a section: after its last key line, or after its header; that
    // line is the file's last and needs a line break first when it has none of its own.
    struct KeysEnd {
        Offset at;
        bool lineBreakFirst;
    };
    KeysEnd keysEnd(const Section& s) const;
    // The index entry of a line "key=text" and a line break that starts at `at` of the content.
    Key newKeyLine(Offset at, std::string_view key, std::string_view text) const;
    void adoptIntoSection(std::string& bytes, const Section* section, KeyValues values);
    void adoptNewSection(std::string& bytes, std::string_view section, KeyValues values);
    std::string_view slice(Offset start, Offset end) const { // offsets of the index, always in range
        return std::string_view(content.data() + start, end - start);
    }
    std::string_view sectionName(const Section& s) const { return slice(s.nameStart, s.nameEnd); }
    const Section* findSection(std::string_view name) const;
    const Key* findKey(const Section& section, std::string_view name) const;

    std::string content;
    std::vector<Section> sections;
    std::vector<Key> keys;
    // Open addressing over the first section of each name: slot holds section index + 1, 0 is free.
    std::vector<Offset> nameTable;
    // The section found last: readers often go through the sections in file order, or read several
    // keys of one section, so the one after it and it itself are tried before the table.
    mutable std::size_t lastFound = 0;
};

// Why a name cannot be a section that reads back as written ("it is empty", "it holds \"]\"", ...), or
// nullptr when it can.
const char* SectionNameFault(std::string_view name);

// Names compare with the letters A to Z equal to a to z; every other byte must match exactly.
bool ProfileNamesEqual(std::string_view a, std::string_view b) noexcept;
