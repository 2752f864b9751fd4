// The car profile file under the faults a player's machine can throw at it: a full disk, odd and
// damaged content, sizes far beyond any real database. Each case: the expected result or a clear
// error, nothing lost that was in the file, no crash, memory within a bound.
#include "carfiles.h"
#include "inidocument.h"
#include "paths.h"
#include "profilefile.h"
#include "storeerror.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Cars 0 to cars - 1, each with a name and a speed only.
std::string carFile(int cars) {
    return GeneratedCarFile(0, cars - 1, [](int i) {
        return CarRecord{std::to_string(i),
                         {{"NAME", "Car " + std::to_string(i)}, {"speed", std::to_string(i % 179)}}};
    });
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs `work` in a child process and returns its exit status (a crash fails the test there).
template <typename Work>
int inChild(Work work) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(work());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(FullDisk, AWriteThatRunsOutOfSpaceChangesNothing) {
    TempFolder folder;
    const std::string before = carFile(2000);
    folder.write("carprofiles.ini", before);
    // A file size limit makes the write fail half-way, as a full disk does, in a child process.
    const int status = inChild([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            ProfileFile profile;
            profile.WriteText("7", "NAME", "Renamed");
        } catch (const StoreError& e) {
            return std::string(e.what()).find("File too large") != std::string::npos ? 0 : 2;
        }
        return 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write was not refused; 2: the error did not say why";
    EXPECT_EQ(ReadWholeFile(ProfilePath()), before);
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename(), "carprofiles.ini") << "left behind: " << entry.path();
    }
}

TEST(FullDisk, ARealFullFileSystemRefusesTheWriteAndKeepsTheFile) {
    TempFolder folder;
    const std::string disk = folder.file("disk");
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no small file system can be mounted here (needs root): " << std::strerror(errno);
    }
    SetProgramDirectoryForTesting(disk);
    const std::string before =
        carFile(800); // about 24 KB: the new copy does not fit beside it and the filler
    folder.write("disk/carprofiles.ini", before);
    folder.write("disk/filler", std::string(32 * 1024, 'x'));
    {
        ProfileFile profile;
        EXPECT_THROW(profile.WriteText("1", "NAME", "Renamed"), StoreError);
    }
    EXPECT_EQ(ReadWholeFile(disk + "/carprofiles.ini"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 2)
        << "a temporary file was left";
    umount(disk.c_str());
}

struct OddFile {
    const char* name;
    std::string content;
    std::size_t sections;
    const char* section;
    const char* key;
    std::optional<std::string> value;
};

class OddContent : public testing::TestWithParam<OddFile> {};

TEST_P(OddContent, ReadsAndWritesWithoutLosingAByte) {
    const OddFile& c = GetParam();
    TempFolder folder;
    folder.write("carprofiles.ini", c.content);
    ProfileFile profile;
    std::vector<std::string> sections;
    profile.ListSections(sections);
    EXPECT_EQ(sections.size(), c.sections);
    const auto value = profile.ReadText(c.section, c.key, "<none>");
    EXPECT_EQ(value, c.value.value_or("<none>"));

    profile.WriteText("new", "NAME", "Added");
    const std::string after = ReadWholeFile(ProfilePath());
    EXPECT_TRUE(after.starts_with(c.content)) << "the old content must stay as it was";
    ProfileFile again;
    EXPECT_EQ(again.ReadText("new", "NAME", ""), "Added");
    EXPECT_EQ(again.ReadText(c.section, c.key, "<none>"), c.value.value_or("<none>"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, OddContent,
    testing::Values(
        OddFile{"NulBytes", std::string("[a]\nNAME=x\0y\n[b\0c]\nk=1\n\0\0\0", 24), 2, "a", "NAME",
                std::string("x\0y", 3)},
        OddFile{"ByteOrderMark", "\xEF\xBB\xBF[001]\r\nNAME=Golf\r\n", 1, "001", "NAME", "Golf"},
        OddFile{"CrOnlyLineEnds", "[001]\rNAME=Golf\r[002]\rNAME=Polo\r", 2, "002", "NAME", "Polo"},
        OddFile{"MegabyteLine", "[a]\nNAME=" + std::string(1 << 20, 'n') + "\n[b]\nk=2\n", 2, "b", "k", "2"},
        OddFile{"MegabyteOfGarbage", std::string(1 << 20, '\xFF'), 0, "a", "k", std::nullopt},
        OddFile{"OnlyLineBreaks", std::string(100000, '\n'), 0, "a", "k", std::nullopt}),
    [](const testing::TestParamInfo<OddFile>& row) { return row.param.name; });

TEST(LargeFile, A50MegabyteFileWorksWithinAFewTimesItsSize) {
    TempFolder folder;
    std::string content = carFile(1'600'000); // about 50 MB
    ASSERT_GT(content.size(), 50'000'000u);
    folder.write("carprofiles.ini", content);
    const std::size_t size = content.size();
    content = std::string();
    const long before = peakResidentKilobytes();
    {
        ProfileFile profile;
        std::vector<std::string> sections;
        profile.ListSections(sections);
        EXPECT_EQ(sections.size(), 1'600'000u);
        EXPECT_EQ(profile.ReadText("1599999", "NAME", ""), "Car 1599999");
        profile.WriteNumber("800000", "speed", 178);
        EXPECT_EQ(profile.ReadNumber("800000", "SPEED", 0), 178);
    }
    const long grown = peakResidentKilobytes() - before;
#if !defined(__SANITIZE_ADDRESS__)
    // The file's bytes, its index and the list of 1.6 million names: a bound of a few times its size.
    // (AddressSanitizer keeps freed memory aside on purpose, so its builds check everything but this.)
    EXPECT_LT(grown * 1024, static_cast<long>(6 * size)) << "peak memory grew by " << grown << " KB";
#else
    (void)grown;
    (void)size;
#endif
    ProfileFile check;
    EXPECT_EQ(check.ReadText("799999", "NAME", ""), "Car 799999");
    EXPECT_EQ(check.ReadNumber("800000", "speed", 0), 178);
}

} // namespace
