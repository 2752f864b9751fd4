/*
 * Checks that the program directory is the folder holding the running executable, that the profile
 * and picture paths are built from it again on every call, and how DirectoryPart treats a path
 * whose only separator is the root.
 */
#include "paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

TEST(Paths, LieNextToTheExecutable) {
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    // Cutting at the last slash drops the executable's own name and leaves its folder.
    const std::string folder = exe.substr(0, exe.rfind('/'));
    EXPECT_EQ(ProgramDirectory(), folder);
    EXPECT_EQ(ProfilePath(), folder + "/carprofiles.ini");
    EXPECT_EQ(PicturePath("007"), folder + "/cars/007.jpg");
}

TEST(Paths, AreRecomputedAtEveryUse) {
    // The override must take effect at once: no path is kept from an earlier call.
    SetProgramDirectoryForTesting("/tmp/a");
    EXPECT_EQ(ProfilePath(), "/tmp/a/carprofiles.ini");
    SetProgramDirectoryForTesting("/tmp/b");
    EXPECT_EQ(PicturePath("a.b"), "/tmp/b/cars/a.b.jpg");
    SetProgramDirectoryForTesting("");
}

TEST(Paths, DirectoryPartKeepsTheRootSeparator) {
    EXPECT_EQ(DirectoryPart("/opt/rivalscope/rivalscope"), "/opt/rivalscope");
    EXPECT_EQ(DirectoryPart("/rivalscope"), "/");
    // The root stays "/", so joining a name to it gives a doubled slash.
    EXPECT_EQ(DirectoryPart("/") + "/carprofiles.ini", "//carprofiles.ini");
}

} // namespace
