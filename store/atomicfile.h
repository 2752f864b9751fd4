#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

// Replaces a file's content as one step: the bytes go to a temporary file in the same folder, which
// is then renamed over the file (keeping its permissions and, where allowed, its owner). A crash, a
// kill or a full disk at any moment leaves the old content or the new one, never a torn file. A file
// or folder that is read-only (no write bit at all, whoever asks), or missing, refuses the write and
// nothing changes.
//
// A link is followed by default: the file it points at is replaced and the link stays, as a player
// who keeps the car profile file elsewhere expects. With LinkWrite::overLink the link itself is
// replaced by the new file and what it pointed at stays untouched, so that a write into a folder can
// never change a file outside it; the file it pointed at still decides whether the write is refused
// and which permissions the new file gets.
//
// Throws StoreError whose text is the reason alone ("the file is read-only", "No space left on
// device"); callers put the file's name in front. Returns the status of the file as written.
enum class LinkWrite { throughLink, overLink };
struct stat ReplaceFileContent(const std::string& path, std::string_view bytes,
                               LinkWrite atLink = LinkWrite::throughLink);

// Writes all of bytes to the open file fd, going on after short writes and interrupted calls. Returns
// false, with errno telling why, when a write fails.
bool WriteAll(int fd, std::string_view bytes);

// Makes the last replacement of the file durable (the file and its folder); never fails. While a
// DurabilityBatch is open on this thread, the file is only noted and made durable when it closes.
void SyncReplacedFile(const std::string& path);

// For a long run of commands that each replace the same file (the performance scan writes every
// picture's values in a command of its own): one flush to the disk at the end instead of one per
// command. Every replacement is still whole and visible at once; only the wait for the disk is shared.
class DurabilityBatch {
public:
    DurabilityBatch();
    ~DurabilityBatch(); // flushes every file replaced meanwhile
    DurabilityBatch(const DurabilityBatch&) = delete;
    DurabilityBatch& operator=(const DurabilityBatch&) = delete;
};
