#pragma once

#include "inidocument.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// The profile object: bound to one INI file, opened at the start of a command and released at its
// end. Opening does not touch the file. Reads never fail: a missing or unreadable file reads as empty.
// Every write replaces the file atomically (a temporary file in the same folder, renamed over it), so
// a crash or a kill at any moment leaves the old file or the new one; a refused write changes nothing
// and throws StoreError naming the file. Writes are made durable when the object is released.
//
// An object lives for one command. The file is read and parsed at its first operation; from then on
// the object trusts that copy, and what it wrote itself, for its whole lifetime: no later operation
// looks at the file again. A new object always reads the file as it is then, so a change another
// program made between two commands is seen by the next one. A write that would leave every byte of
// the file as it is writes nothing: the file, its timestamp included, is not touched.
class ProfileFile {
public:
    ProfileFile(); // bound to ProfilePath()
    explicit ProfileFile(std::string path);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    const std::string& path() const { return filePath; }

    // For a command that runs long and lets other programs act between its steps (the scan, between
    // pictures): from here on the object sees the file as it is now, as a new object would. It reads
    // the file again only when it is no longer provably what the object last read or wrote: the same
    // identity, size and modification time, read long enough after that time that a change within the
    // file system's timestamp granularity cannot hide (otherwise the bytes are compared).
    void refresh();

    void ListSections(std::vector<std::string>& list);
    std::string ReadText(std::string_view section, std::string_view key, std::string_view fallback);
    std::int32_t ReadNumber(std::string_view section, std::string_view key, std::int32_t fallback);
    bool ReadFlag(std::string_view section, std::string_view key, bool fallback);
    // The same read for many sections at once: one check of the file for all of them.
    std::vector<std::string> ReadTexts(const std::vector<std::string>& sections, std::string_view key,
                                       std::string_view fallback);
    std::vector<std::int32_t> ReadNumbers(const std::vector<std::string>& sections, std::string_view key,
                                          std::int32_t fallback);

    void WriteText(std::string_view section, std::string_view key, std::string_view text);
    void WriteNumber(std::string_view section, std::string_view key, std::int32_t value);
    // Several texts or numbers of one section in one replacement of the file, as if written one by one.
    void WriteTexts(std::string_view section,
                    const std::vector<std::pair<std::string_view, std::string_view>>& texts);
    void WriteNumbers(std::string_view section,
                      const std::vector<std::pair<std::string_view, std::int32_t>>& values);
    void WriteFlag(std::string_view section, std::string_view key, bool value);
    void DropSection(std::string_view section);

    // How many times the file was parsed, and how many times this object replaced it; benchmarks
    // and tests watch them.
    std::uint64_t parseCount() const { return parses; }
    std::uint64_t writeCount() const { return writes; }

    // A value longer than this is cut, as the Windows profile functions do.
    static constexpr std::size_t maxTextLength = 2047;

private:
    struct Identity {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        static Identity of(const struct stat& st); // of an existing regular file
        bool operator==(const Identity& other) const;
    };

    // The content as this object knows it: read and parsed at the first use, then kept. Inline, as
    // a read through every section asks for it once a section.
    const IniDocument& currentDocument() { return document ? *document : loadDocument(); }
    const IniDocument& loadDocument();
    // Replaces the file (throws StoreError naming it).
    void writeFile(const std::string& bytes);
    void replaceContent(std::string bytes);
    void keepUnparsed(std::string bytes); // the content as written, parsed when next needed
    void writeValues(std::string_view section, IniDocument::KeyValues values);

    std::string filePath;
    std::optional<IniDocument> document;
    std::optional<std::string> unparsed; // the content as last written, when not parsed yet
    bool loaded = false;
    Identity identity; // of the file as last read or written
    bool racy = false; // the copy may hide a change made within the same timestamp tick
    bool written = false;
    bool unreadable = false; // the file exists but could not be read: writing it would lose it
    std::uint64_t parses = 0;
    std::uint64_t writes = 0;
};
