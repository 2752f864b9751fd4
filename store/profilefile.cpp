#include "profilefile.h"

#include "atomicfile.h"
#include "bufferpool.h"
#include "integerconversion.h"
#include "paths.h"
#include "readonlyfile.h"
#include "storeerror.h"

#include <cerrno>
#include <sys/stat.h>
#include <type_traits>

namespace {

// FAT keeps modification times in 2-second steps; ext4 and tmpfs in kernel ticks. A copy read less
// than this long after the file's last change could miss a second change in the same step.
constexpr std::int64_t racyWindowNanoseconds = 2'000'000'000;

std::int64_t nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool isRacy(const timespec& modified) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now) - nanoseconds(modified) < racyWindowNanoseconds;
}

[[noreturn]] void refuseWrite(const std::string& path, const std::string& reason) {
    throw FailureOn("The car profile file", path, "written", reason);
}

} // namespace

ProfileFile::Identity ProfileFile::Identity::of(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool ProfileFile::Identity::operator==(const Identity& other) const {
    if (exists != other.exists) {
        return false;
    }
    return !exists ||
           (device == other.device && inode == other.inode && size == other.size &&
            modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec);
}

ProfileFile::ProfileFile() : ProfileFile(ProfilePath()) {}

ProfileFile::ProfileFile(std::string path) : filePath(std::move(path)) {}

ProfileFile::~ProfileFile() {
    if (written) {
        // Durable once per command rather than at every write: the renames already keep the file whole.
        SyncReplacedFile(filePath);
    }
}

namespace {

struct Loaded {
    bool exists = false;
    bool readable = true;
    struct stat st {};
    std::string bytes;
};

Loaded load(const std::string& path) {
    Loaded result;
    ReadOnlyFile file(path);
    if (file.openError() != 0) {
        result.readable = file.openError() == ENOENT || file.openError() == ENOTDIR;
        result.exists = !result.readable;
        return result;
    }
    if (file.status(result.st) != 0 || !S_ISREG(result.st.st_mode)) {
        return result; // a folder or a device is no profile file: it reads as missing
    }
    result.exists = true;
    if (result.st.st_size >= 0xFFFFFFFF) {
        result.readable = false; // no car database is that large; reading it would only exhaust memory
        return result;
    }
    result.bytes = BufferPool::takeBytes();
    result.readable = file.readToEnd(result.bytes, static_cast<std::size_t>(result.st.st_size) + 1) == 0;
    return result;
}

} // namespace

const IniDocument& ProfileFile::loadDocument() {
    if (!loaded) {
        Loaded file = load(filePath);
        loaded = true;
        unreadable = file.exists && !file.readable;
        identity = {};
        identity.exists = file.exists; // something unreadable never equals what a look finds
        racy = false;
        if (file.exists && file.readable) {
            identity = Identity::of(file.st);
            racy = isRacy(file.st.st_mtim);
        }
        document.emplace(std::move(file.bytes));
        ++parses;
    } else if (!document) {
        // Parsed only when an operation needs it: a command often ends with its last write.
        document.emplace(std::move(*unparsed));
        unparsed.reset();
        ++parses;
    }
    return *document;
}

void ProfileFile::writeFile(const std::string& bytes) {
    if (unreadable) {
        refuseWrite(filePath, "the file exists but cannot be read, and writing it would lose its content");
    }
    try {
        identity = Identity::of(ReplaceFileContent(filePath, bytes));
    } catch (const StoreError& e) {
        refuseWrite(filePath, e.what());
    }
    racy = true;
    written = true;
    ++writes;
}

void ProfileFile::replaceContent(std::string bytes) {
    writeFile(bytes);
    keepUnparsed(std::move(bytes));
}

void ProfileFile::keepUnparsed(std::string bytes) {
    document.reset();
    unparsed = std::move(bytes);
}

void ProfileFile::writeValues(std::string_view section, IniDocument::KeyValues values) {
    IniDocument::checkWritable(section, values); // a refused write need not read the file
    const IniDocument& doc = currentDocument();
    if (doc.holds(section, values)) {
        return; // the file says so already, byte for byte
    }
    std::string bytes = doc.withValues(section, values);
    writeFile(bytes);
    // The index moves along with the write: a scan or a drop of new cars writes car after car, and
    // none of them needs a new parse of the file.
    if (!document->adoptWrittenValues(bytes, section, values)) {
        keepUnparsed(std::move(bytes));
    }
}

void ProfileFile::refresh() {
    if (!loaded) {
        return; // nothing read yet: the next operation reads the file as it is
    }
    struct stat st {};
    Identity now;
    if (::stat(filePath.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            now = Identity::of(st);
        } // a folder or a device in its place reads as no file at all
    } else if (errno != ENOENT && errno != ENOTDIR) {
        now.exists = true; // something is there that cannot even be looked at
        now.device = ~dev_t{0};
    }
    if (now == identity && !racy) {
        return;
    }
    if (now == identity && now.exists) {
        Loaded file = load(filePath);
        const std::string& known = document ? document->bytes() : *unparsed;
        const bool same = file.exists && file.readable && file.bytes == known;
        const bool settled = same && !isRacy(file.st.st_mtim);
        BufferPool::giveBack(std::move(file.bytes));
        if (same) {
            racy = !settled;
            return;
        }
    }
    loaded = false; // changed: read again by the next operation
    document.reset();
    unparsed.reset();
}

void ProfileFile::ListSections(std::vector<std::string>& list) { currentDocument().sectionNames(list); }

namespace {

std::string textOf(const IniDocument& doc, std::string_view section, std::string_view key,
                   std::string_view fallback) {
    const auto value = doc.value(section, key);
    return std::string(value ? value->substr(0, ProfileFile::maxTextLength) : fallback);
}

std::int32_t numberOf(const IniDocument& doc, std::string_view section, std::string_view key,
                      std::int32_t fallback) {
    const auto value = doc.value(section, key);
    return value ? ConvertIntegerOr(value->substr(0, ProfileFile::maxTextLength), fallback) : fallback;
}

// What read gives for each section, in the order of sections.
template <typename Read>
auto forEachSection(const std::vector<std::string>& sections, const Read& read) {
    std::vector<std::invoke_result_t<const Read&, const std::string&>> values;
    values.reserve(sections.size());
    for (const auto& section : sections) {
        values.push_back(read(section));
    }
    return values;
}

} // namespace

std::string ProfileFile::ReadText(std::string_view section, std::string_view key, std::string_view fallback) {
    return textOf(currentDocument(), section, key, fallback);
}

std::int32_t ProfileFile::ReadNumber(std::string_view section, std::string_view key, std::int32_t fallback) {
    return numberOf(currentDocument(), section, key, fallback);
}

bool ProfileFile::ReadFlag(std::string_view section, std::string_view key, bool fallback) {
    return ReadNumber(section, key, fallback ? 1 : 0) != 0;
}

std::vector<std::string> ProfileFile::ReadTexts(const std::vector<std::string>& sections,
                                                std::string_view key, std::string_view fallback) {
    const IniDocument& doc = currentDocument();
    return forEachSection(sections, [&](const auto& section) { return textOf(doc, section, key, fallback); });
}

std::vector<std::int32_t> ProfileFile::ReadNumbers(const std::vector<std::string>& sections,
                                                   std::string_view key, std::int32_t fallback) {
    const IniDocument& doc = currentDocument();
    return forEachSection(sections,
                          [&](const auto& section) { return numberOf(doc, section, key, fallback); });
}

void ProfileFile::WriteText(std::string_view section, std::string_view key, std::string_view text) {
    const IniDocument::KeyValue one{key, text};
    writeValues(section, std::span(&one, 1));
}

void ProfileFile::WriteNumber(std::string_view section, std::string_view key, std::int32_t value) {
    WriteText(section, key, std::to_string(value));
}

void ProfileFile::WriteTexts(std::string_view section,
                             const std::vector<std::pair<std::string_view, std::string_view>>& texts) {
    writeValues(section, texts);
}

void ProfileFile::WriteNumbers(std::string_view section,
                               const std::vector<std::pair<std::string_view, std::int32_t>>& values) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    std::vector<IniDocument::KeyValue> pairs;
    for (const auto& [key, number] : values) {
        texts.push_back(std::to_string(number));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        pairs.emplace_back(values[i].first, texts[i]);
    }
    writeValues(section, pairs);
}

void ProfileFile::WriteFlag(std::string_view section, std::string_view key, bool value) {
    WriteText(section, key, value ? "1" : "0");
}

void ProfileFile::DropSection(std::string_view section) {
    if (auto bytes = currentDocument().withoutSection(section)) {
        replaceContent(std::move(*bytes));
    }
}
