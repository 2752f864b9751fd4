/*
 * Exercises ProfileFile against a real carprofiles.ini that each test writes through a TempFolder
 * and expects at ProfilePath(): reading text, numbers and flags from hand-edited CRLF files,
 * writing values, dropping sections, and the StoreError a refused write raises. The cache tests
 * count parses through parseCount() and disk writes through writeCount(). They check that one
 * object parses once and then trusts its own copy and its own writes for its lifetime, while a new
 * object notices a change in time, bytes or file identity. The write tests check that the file is
 * replaced whole, keeps its mode, link target and byte order mark, and leaves no .tmp file behind.
 */
#include "atomicfile.h"
#include "inidocument.h"
#include "paths.h"
#include "profilefile.h"
#include "storeerror.h"
#include "tempfolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::ThrowsMessage;

// A modification time in the past with a nanosecond part of its own, so that a cache that drops it shows.
void backdate(const std::string& path, int secondsAgo) { Backdate(path, secondsAgo, 123456789); }

// Returns the modification time with its nanosecond part; a failed stat is reported as a test
// failure but still returns the zeroed time.
timespec modificationTime(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_mtim;
}

// Sets both access and modification time to t, so that a rewritten file can be given the exact
// time it had before.
void setModificationTime(const std::string& path, timespec t) {
    const timespec times[2] = {t, t};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A file as a Czech player's Windows program wrote it: CRLF, Windows-1250 names, hand edits.
const std::string windowsFile = "; Rivalscope cars\r\n"
                                "[001]\r\n"
                                "PICTURE=001.jpg\r\n"
                                "NAME=\x8Akoda Octavia\r\n"
                                "BONUSCAR=0\r\n"
                                "speed=120\r\n"
                                "accel=95\r\n"
                                "handling=150\r\n"
                                "\r\n"
                                "[002]\r\n"
                                "NAME = \"Golf GTI\" \r\n"
                                "SPEED=0x10\r\n"
                                "ACCEL=007\r\n"
                                "BONUSCAR=yes\r\n"
                                "[003]\r\n"
                                "BONUSCAR=2\r\n"
                                "HANDLING=fast\r\n"
                                "[004]\r\n"
                                "bonuscar=0x1\r\n";

TEST(ProfileFileReading, ReadsValuesInEveryForm) {
    TempFolder folder;
    folder.write("carprofiles.ini", windowsFile);
    ProfileFile profile;
    // The vector starts with a stale entry to show that ListSections replaces its contents rather
    // than appending to them.
    std::vector<std::string> sections{"stale"};
    profile.ListSections(sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"001", "002", "003", "004"}));
    EXPECT_EQ(profile.ReadText("001", "NAME", ""), "\x8Akoda Octavia");
    // Key names match whatever their case, and the blanks around '=' and the quotes around the
    // value are stripped.
    EXPECT_EQ(profile.ReadText("002", "name", ""), "Golf GTI");
    EXPECT_EQ(profile.ReadText("003", "NAME", "none"), "none");
    EXPECT_EQ(profile.ReadNumber("001", "SPEED", 0), 120);
    // Numbers accept a 0x prefix, so 0x10 reads as 16 and 007 as 7, while ReadText still returns
    // the text exactly as written.
    EXPECT_EQ(profile.ReadNumber("002", "speed", 0), 16);
    EXPECT_EQ(profile.ReadText("002", "speed", "0"), "0x10");
    EXPECT_EQ(profile.ReadNumber("002", "accel", 0), 7);
    // HANDLING=fast is not an integer, so the default -5 comes back; section 004 has no handling
    // key at all, so its default 3 does.
    EXPECT_EQ(profile.ReadNumber("003", "handling", -5), -5);
    EXPECT_EQ(profile.ReadNumber("004", "handling", 3), 3);
    EXPECT_FALSE(profile.ReadFlag("001", "bonuscar", true));
    EXPECT_FALSE(profile.ReadFlag("002", "BONUSCAR", false)); // "yes" is no integer: the default counts
    EXPECT_TRUE(profile.ReadFlag("002", "BONUSCAR", true));
    // Any non-zero integer counts as true: 2 in section 003 and 0x1 in section 004.
    EXPECT_TRUE(profile.ReadFlag("003", "BONUSCAR", false));
    EXPECT_TRUE(profile.ReadFlag("004", "BONUSCAR", false));
    // Section 005 does not exist, so the default is returned either way.
    EXPECT_FALSE(profile.ReadFlag("005", "BONUSCAR", false));
    EXPECT_TRUE(profile.ReadFlag("005", "BONUSCAR", true));
}

TEST(ProfileFileReading, CutsLongTextsAt2047Bytes) {
    TempFolder folder;
    folder.write("carprofiles.ini", "[a]\nNAME=" + std::string(5000, 'x') + "\n");
    ProfileFile profile;
    // A value of 5000 bytes comes back as exactly 2047.
    EXPECT_EQ(profile.ReadText("a", "NAME", "").size(), 2047u);
}

// A number is read from the text as it is cut: a digit past byte 2047 is not part of it. (The
// quotes keep the leading blanks, which the conversion skips.)
TEST(ProfileFileReading, ReadsNumbersFromTheCutText) {
    TempFolder folder;
    const std::string blanks(2046, ' ');
    // speed holds 2046 blanks, then " 5", which is 2048 bytes, so the cut leaves only blanks and
    // the default -1 comes back. accel holds 2046 blanks and then "5", which is 2047 bytes, so the
    // digit survives and reads as 5.
    folder.write("carprofiles.ini", "[a]\nspeed=\"" + blanks + " 5\"\naccel=\"" + blanks + "5\"\n");
    ProfileFile profile;
    EXPECT_EQ(profile.ReadNumber("a", "speed", -1), -1);
    EXPECT_EQ(profile.ReadNumber("a", "accel", -1), 5);
}

TEST(ProfileFileMissing, ReadsDefaultsAndIsCreatedByTheFirstWrite) {
    TempFolder folder;
    {
        ProfileFile profile;
        std::vector<std::string> sections{"x"};
        profile.ListSections(sections);
        EXPECT_TRUE(sections.empty());
        EXPECT_EQ(profile.ReadText("001", "NAME", "d"), "d");
        // Reading alone never creates the file.
        EXPECT_FALSE(fs::exists(ProfilePath()));
        profile.WriteText("001", "NAME", "New Car");
    }
    // A file created from nothing holds just the written section and key, with CRLF line ends.
    EXPECT_EQ(ReadWholeFile(ProfilePath()), "[001]\r\nNAME=New Car\r\n");
}

TEST(ProfileFileWriting, EveryWriteIsInTheFileBeforeTheCallReturns) {
    TempFolder folder;
    folder.write("carprofiles.ini", windowsFile);
    ProfileFile writer;
    writer.WriteText("001", "speed", "121");
    // Section 005 does not exist yet, so it is appended at the end of the file with its two keys
    // in call order.
    writer.WriteNumber("005", "speed", -12);
    writer.WriteFlag("005", "BONUSCAR", true);
    writer.WriteText("002", "NAME", "");

    ProfileFile reader; // another command, opened while the first is still open
    EXPECT_EQ(reader.ReadNumber("001", "SPEED", 0), 121);
    EXPECT_EQ(reader.ReadNumber("005", "SPEED", 0), -12);
    EXPECT_TRUE(reader.ReadFlag("005", "bonuscar", false));
    EXPECT_EQ(reader.ReadText("002", "NAME", "default"), "");

    const std::string bytes = ReadWholeFile(ProfilePath());
    EXPECT_NE(bytes.find("speed=121\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("speed=120"), std::string::npos) << "the key keeps one entry";
    EXPECT_NE(bytes.find("NAME=\r\n"), std::string::npos) << "an empty value keeps the key";
    EXPECT_TRUE(bytes.ends_with("[005]\r\nspeed=-12\r\nBONUSCAR=1\r\n"));
    EXPECT_TRUE(bytes.starts_with("; Rivalscope cars\r\n[001]\r\n")) << "other lines stay as they were";
}

TEST(ProfileFileWriting, DropSectionRemovesTheRecordAndNothingElse) {
    TempFolder folder;
    folder.write("carprofiles.ini", windowsFile);
    // The picture of the dropped record must survive, because DropSection only edits the INI text.
    const std::string picture = folder.write("cars/002.jpg", "picture bytes");
    ProfileFile profile;
    profile.DropSection("002");
    profile.DropSection("999"); // not there: nothing happens
    std::vector<std::string> sections;
    profile.ListSections(sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"001", "003", "004"}));
    EXPECT_EQ(profile.ReadText("002", "NAME", "gone"), "gone");
    EXPECT_TRUE(fs::exists(picture));
    std::string expected = windowsFile;
    const auto start = expected.find("[002]");
    // The file must equal the original with exactly the bytes from "[002]" up to "[003]" removed,
    // so the other sections keep their CRLF ends and hand edits.
    expected.erase(start, expected.find("[003]") - start);
    EXPECT_EQ(ReadWholeFile(ProfilePath()), expected);
}

TEST(ProfileFileWriting, KeepsPermissionsAndAByteOrderMark) {
    TempFolder folder;
    // Both the UTF-8 byte order mark and the LF line ends must survive the rewrite.
    const std::string path = folder.write("carprofiles.ini", "\xEF\xBB\xBF[001]\nNAME=Golf\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ProfileFile profile;
    profile.WriteText("001", "NAME", "Polo");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadWholeFile(path), "\xEF\xBB\xBF[001]\nNAME=Polo\n");
}

// Also the permission bits a new file would not get through the usual umask.
TEST(ProfileFileWriting, KeepsPermissionsTheUmaskWouldTakeAway) {
    // Each mode has group or other write bits that a umask of 022 clears on a new file, so they
    // survive only if the replacement takes the old file's mode.
    for (const mode_t mode : {0666u, 0664u, 0606u}) {
        SCOPED_TRACE(mode);
        TempFolder folder;
        const std::string path = folder.write("carprofiles.ini", "[001]\nNAME=Golf\n");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        // The old mask is restored after each round so that later tests are unaffected.
        const mode_t oldMask = umask(022);
        {
            ProfileFile profile;
            profile.WriteText("001", "NAME", "Polo");
        }
        umask(oldMask);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}

TEST(ProfileFileWriting, ReplacesTheTargetOfALinkAndKeepsTheLink) {
    TempFolder folder;
    const std::string real = folder.write("data/real.ini", "[a]\nk=1\n");
    // ProfilePath becomes a symbolic link into data/; the write must change the target's bytes and
    // leave the link in place.
    ASSERT_EQ(symlink(real.c_str(), ProfilePath().c_str()), 0);
    ProfileFile profile;
    profile.WriteText("a", "k", "2");
    EXPECT_TRUE(fs::is_symlink(ProfilePath()));
    EXPECT_EQ(ReadWholeFile(real), "[a]\nk=2\n");
}

TEST(ProfileFileWriting, RefusesALineBreakInAValue) {
    TempFolder folder;
    folder.write("carprofiles.ini", windowsFile);
    ProfileFile profile;
    EXPECT_THROW(profile.WriteText("001", "NAME", "Golf\r\n[999]"), StoreError);
    // A parseCount of zero shows that the value is checked before the file is parsed.
    EXPECT_EQ(profile.parseCount(), 0u) << "refused before the file was read";
    EXPECT_EQ(ReadWholeFile(ProfilePath()), windowsFile);
}

// A file that another user owns and this one may not write is refused, also in a folder where this
// user could replace it.
TEST(ProfileFileWriting, RefusesAFileOfAnotherUserThatItMayNotWrite) {
    if (geteuid() != 0) {
        GTEST_SKIP()
            << "needs root: to make a file of another user and to become a user without rights to it";
    }
    TempFolder folder;
    folder.write("carprofiles.ini", windowsFile);
    ASSERT_EQ(chmod(ProfilePath().c_str(), 0644), 0);
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0); // anyone may add and rename files in it
    // A write as root first: nothing this process learnt about its user may carry over to the child.
    ProfileFile(folder.path() + "/other.ini").WriteText("a", "k", "1");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        // The group must be set first: once setuid has dropped root, setgid is no longer allowed.
        if (setgid(nobody) != 0 || setuid(nobody) != 0) {
            // The exit codes are 3 if the child could not switch users, 1 if the write went
            // through, and 0 for the expected refusal.
            _exit(3);
        }
        try {
            ProfileFile profile;
            profile.WriteText("001", "NAME", "x");
            _exit(1);
        } catch (const StoreError&) {
            _exit(0);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << (WEXITSTATUS(status) == 1 ? "the write went through" : "no other user");
    // The refused write also left every byte of the file as it was.
    EXPECT_EQ(ReadWholeFile(ProfilePath()), windowsFile);
}

// Temporary files carry the writing process's id. A forked child that named its own after its parent
// could take the very name the parent takes at the same moment, and one of the two writes would fail.
TEST(ProfileFileWriting, AForkedChildNamesItsTemporaryFilesAfterItself) {
    TempFolder folder;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.path().c_str(), IN_CREATE), 0);
    // Drains every queued inotify event without blocking and collects the names of created files
    // ending in .tmp, so each call sees only what was created since the previous one.
    const auto createdTemporaries = [&] {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && std::string_view(event->name).ends_with(".tmp")) {
                    names.emplace_back(event->name);
                }
                // Events vary in length: the name follows the fixed header and takes len bytes,
                // padding included.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    };
    ProfileFile().WriteText("a", "k", "1"); // this process's id is known from here on
    // The first write creates exactly one temporary file, named .carprofiles.ini, then this
    // process's pid, then further text.
    EXPECT_THAT(createdTemporaries(), testing::ElementsAre(testing::StartsWith(
                                          ".carprofiles.ini." + std::to_string(getpid()) + ".")));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            ProfileFile().WriteText("a", "k", "2");
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child's single temporary file must carry the child's own pid, not the pid the parent had
    // already used.
    EXPECT_THAT(createdTemporaries(),
                testing::ElementsAre(testing::StartsWith(".carprofiles.ini." + std::to_string(child) + ".")));
    close(watch);
}

// Four ways a write can be blocked; each becomes one instantiated case below.
enum class Obstacle { ReadOnlyFile, ReadOnlyFolder, MissingFolder, FileIsAFolder };

struct RefusedCase {
    const char* name;
    Obstacle obstacle;
};

class RefusedWrite : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedWrite, NamesTheFileAndChangesNothing) {
    const Obstacle obstacle = GetParam().obstacle;
    TempFolder folder;
    std::string profilePath = ProfilePath();
    switch (obstacle) {
    case Obstacle::ReadOnlyFile:
        folder.write("carprofiles.ini", windowsFile);
        ASSERT_EQ(chmod(profilePath.c_str(), 0444), 0);
        break;
    case Obstacle::ReadOnlyFolder:
        folder.write("carprofiles.ini", windowsFile);
        ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
        break;
    case Obstacle::MissingFolder:
        // The program directory moves into a folder that does not exist, so the profile path has
        // to be computed again.
        SetProgramDirectoryForTesting(folder.file("gone"));
        profilePath = ProfilePath();
        break;
    case Obstacle::FileIsAFolder:
        // A directory sits where the file should be.
        fs::create_directory(profilePath);
        break;
    }
    // Only a regular file has bytes to compare afterwards; in the other cases before stays empty
    // and the final comparison is skipped.
    const auto before =
        fs::exists(profilePath) && fs::is_regular_file(profilePath) ? ReadWholeFile(profilePath) : "";

    // Without a file there is nothing to erase, so no write is tried.
    const bool noFile = obstacle == Obstacle::MissingFolder || obstacle == Obstacle::FileIsAFolder;
    // Each row names an operation, runs it on a fresh ProfileFile, and says whether a StoreError
    // naming the path is expected.
    const struct {
        const char* what;
        void (*run)(ProfileFile&);
        bool refused;
    } operations[] = {
        {"WriteText", [](ProfileFile& p) { p.WriteText("001", "NAME", "x"); }, true},
        {"WriteNumber", [](ProfileFile& p) { p.WriteNumber("009", "speed", 1); }, true},
        {"DropSection", [](ProfileFile& p) { p.DropSection("001"); }, !noFile},
    };
    // Every refusal must contain the full path in quotes.
    const std::string refusal = "The car profile file \"" + profilePath + "\" cannot be written";
    for (const auto& operation : operations) {
        ProfileFile profile;
        if (operation.refused) {
            EXPECT_THAT([&] { operation.run(profile); }, ThrowsMessage<StoreError>(HasSubstr(refusal)))
                << operation.what;
        } else {
            EXPECT_NO_THROW(operation.run(profile)) << operation.what;
        }
    }
    if (!before.empty()) {
        EXPECT_EQ(ReadWholeFile(profilePath), before);
    }
    // Restores a normal mode after ReadOnlyFolder, then scans for leftover .tmp files.
    chmod(folder.path().c_str(), 0755);
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << "left behind: " << entry.path();
    }
}

// The lambda makes each case's name its test-name suffix.
INSTANTIATE_TEST_SUITE_P(Obstacles, RefusedWrite,
                         testing::Values(RefusedCase{"ReadOnlyFile", Obstacle::ReadOnlyFile},
                                         RefusedCase{"ReadOnlyFolder", Obstacle::ReadOnlyFolder},
                                         RefusedCase{"MissingFolder", Obstacle::MissingFolder},
                                         RefusedCase{"FileIsAFolder", Obstacle::FileIsAFolder}),
                         [](const testing::TestParamInfo<RefusedCase>& row) { return row.param.name; });

TEST(ProfileFileReading, AFolderInPlaceOfTheFileReadsAsEmpty) {
    TempFolder folder;
    fs::create_directory(ProfilePath());
    ProfileFile profile;
    std::vector<std::string> sections{"x"};
    // Reads treat a directory in place of the file like a missing file: no sections and only
    // defaults.
    profile.ListSections(sections);
    EXPECT_TRUE(sections.empty());
    EXPECT_EQ(profile.ReadNumber("001", "speed", 4), 4);
}

TEST(ProfileFileCache, ParsesAnUnchangedFileOnce) {
    TempFolder folder;
    const std::string path = folder.write("carprofiles.ini", windowsFile);
    backdate(path, 60);
    ProfileFile profile;
    std::vector<std::string> sections;
    profile.ListSections(sections);
    for (int i = 0; i < 100; ++i) {
        for (const auto& s : sections) {
            profile.ReadText(s, "NAME", "");
        }
    }
    // Four sections read a hundred times each still cost a single parse.
    EXPECT_EQ(profile.parseCount(), 1u);
}

TEST(ProfileFileCache, ANewProfileObjectSeesAChangeByAnotherProgram) {
    TempFolder folder;
    const std::string path = folder.write("carprofiles.ini", "[a]\nk=1\n");
    backdate(path, 60);
    // Each check uses a fresh ProfileFile, because one object keeps its first copy for as long as
    // it lives.
    EXPECT_EQ(ProfileFile().ReadNumber("a", "k", 0), 1);

    // Same size, same file; only the modification time tells.
    folder.write("carprofiles.ini", "[a]\nk=2\n");
    backdate(path, 30);
    EXPECT_EQ(ProfileFile().ReadNumber("a", "k", 0), 2);

    // Same size, same file, same modification time: only the bytes tell.
    const timespec stamp = modificationTime(path);
    folder.write("carprofiles.ini", "[a]\nk=3\n");
    setModificationTime(path, stamp);
    EXPECT_EQ(ProfileFile().ReadNumber("a", "k", 0), 3);

    // Replaced by another file.
    const std::string other = folder.write("other.ini", "[a]\nk=4\n");
    setModificationTime(other, modificationTime(path));
    // rename swaps in a different file with the same size and the same time, so only the file's
    // identity has changed.
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(ProfileFile().ReadNumber("a", "k", 0), 4);

    // After a profile object's own write, with the time of that write.
    {
        ProfileFile writer;
        writer.WriteText("a", "k", "5");
        EXPECT_EQ(writer.ReadNumber("a", "k", 0), 5);
    }
    const timespec own = modificationTime(path);
    folder.write("carprofiles.ini", "[a]\nk=6\n");
    setModificationTime(path, own);
    EXPECT_EQ(ProfileFile().ReadNumber("a", "k", 0), 6);
}

// One command's object reads the file once and then trusts its copy and its own writes: its reads
// make no system call, which is what keeps reading ten thousand names as cheap as one parse.
TEST(ProfileFileCache, AnObjectTrustsWhatItReadAndWroteForItsLifetime) {
    TempFolder folder;
    const std::string path = folder.write("carprofiles.ini", "[a]\nk=1\n");
    ProfileFile profile;
    EXPECT_EQ(profile.ReadNumber("a", "k", 0), 1);
    // The file changes behind the object's back, yet the object keeps answering from its own copy.
    folder.write("carprofiles.ini", "[a]\nk=2\n[b]\n");
    EXPECT_EQ(profile.ReadNumber("a", "k", 0), 1);
    profile.WriteText("a", "j", "7");
    EXPECT_EQ(profile.ReadNumber("a", "j", 0), 7);
    // Even the file's removal goes unnoticed by this object.
    fs::remove(path);
    EXPECT_EQ(profile.ReadNumber("a", "j", 0), 7);
    EXPECT_EQ(profile.parseCount(), 1u) << "the first read only: its own write moved the index along";
}

TEST(ProfileFileWriting, AWriteOfWhatTheFileHoldsAlreadyLeavesTheFileUntouched) {
    TempFolder folder;
    const std::string content = "[a]\r\nk=1\r\nNAME=Golf\r\nspeed = 3\r\n[b]\r\n";
    const std::string path = folder.write("carprofiles.ini", content);
    backdate(path, 60);
    const timespec before = modificationTime(path);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The inode is kept so that a replaced file would show even if its bytes were equal.
    const ino_t inode = st.st_ino;
    {
        ProfileFile profile;
        profile.WriteText("a", "k", "1");
        profile.WriteNumber("A", "K", 1); // names in another case address the same key
        // Every key in this batch already holds exactly this text, so nothing changes.
        profile.WriteTexts("a", {{"NAME", "Golf"}, {"k", "1"}});
        profile.WriteNumbers("a", {{"k", 1}});
        profile.DropSection("c"); // no such section
        // A writeCount of zero across all five calls shows that none of them touched the disk.
        EXPECT_EQ(profile.writeCount(), 0u);
    }
    EXPECT_EQ(ReadWholeFile(path), content);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode) << "the file was not replaced";
    EXPECT_EQ(st.st_mtim.tv_sec, before.tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, before.tv_nsec);

    // Anything that would change a byte is written: a value read the same but spelt otherwise, a
    // new key, a new section, an empty section.
    const struct {
        const char* section;
        const char* key;
        const char* text;
        const char* line;
    } changes[] = {
        {"a", "speed", "3", "speed=3\r\n"},
        {"a", "new", "1", "new=1\r\n"},
        {"c", "k", "1", "[c]\r\nk=1\r\n"},
        {"a", "k", "01", "k=01\r\n"},
    };
    // Each change gets a fresh object and must cost exactly one write. For example, "speed=3"
    // replaces "speed = 3", and "k=01" replaces "k=1" even though both read as 1.
    for (const auto& c : changes) {
        ProfileFile profile;
        profile.WriteText(c.section, c.key, c.text);
        EXPECT_EQ(profile.writeCount(), 1u) << c.key;
        EXPECT_NE(ReadWholeFile(path).find(c.line), std::string::npos) << c.key;
    }
}

// In a batch (the scan's) every write is still a whole replacement with the file's permissions, long
// contents and short ones alike, and when the batch ends nothing but the profile file is left.
TEST(ProfileFileWriting, InABatchEveryWriteReplacesTheFileWholeAndNothingIsLeftBehind) {
    TempFolder folder;
    const std::string path = folder.write("carprofiles.ini", windowsFile);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::string expected = windowsFile;
    {
        // The batch is held for the whole loop; once it ends, only carprofiles.ini may remain in
        // the folder.
        const DurabilityBatch batch;
        for (int i = 0; i < 6; ++i) {
            // Even rounds write a long name and odd rounds a short one, so the file grows and
            // shrinks between writes.
            const std::string name = i % 2 == 0
                                         ? "a name much longer than any before it, " + std::to_string(i)
                                         : std::to_string(i);
            {
                ProfileFile profile;
                profile.WriteText("002", "NAME", name);
                // Sections 000 to 005 are used: 001 to 004 already exist, while 000 and 005 get
                // appended when first written.
                profile.WriteNumber("00" + std::to_string(i), "speed", i);
            }
            // The expected bytes come from applying the same two changes with IniDocument, one
            // after the other, to the previous expectation.
            expected = IniDocument(IniDocument(expected).withValue("002", "NAME", name))
                           .withValue("00" + std::to_string(i), "speed", std::to_string(i));
            EXPECT_EQ(ReadWholeFile(path), expected) << i;
            // A fresh object sees each write at once, even inside the batch.
            EXPECT_EQ(ProfileFile().ReadText("002", "NAME", ""), name) << i;
            struct stat st {};
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u) << i;
        }
    }
    EXPECT_EQ(ReadWholeFile(path), expected);
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename(), "carprofiles.ini") << "left behind: " << entry.path();
    }
}

TEST(ProfileFileWriting, AWriteThatChangesNothingIsStillCheckedAsAnyWrite) {
    TempFolder folder;
    folder.write("carprofiles.ini", "[a]\r\nk=1\r\n");
    ProfileFile profile;
    // Each of these writes is refused even though the file already holds k=1: a line break in the
    // value, a ']' in the section name and an '=' in the key.
    EXPECT_THROW(profile.WriteText("a", "k", "1\r\n[x]"), StoreError);
    EXPECT_THROW(profile.WriteText("a]", "k", "1"), StoreError);
    EXPECT_THROW(profile.WriteText("a", "k=", "1"), StoreError);
}

} // namespace
