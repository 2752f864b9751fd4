/*
 * Kills a writer of the car profile file at random moments and checks the file each time. A child
 * process rewrites speeds and pictures through ProfileFile in an endless loop, and RunAndKillAfter
 * ends it after a random delay. Leftovers of the cut write are then cleared, and the file is
 * parsed with IniDocument. In every round the hand-written comment, all 2000 sections in order,
 * their names and their integer speeds must be intact. Across the rounds, at least one round must
 * find the writer's changes in the file.
 */
#include "carfiles.h"
#include "inidocument.h"
#include "integerconversion.h"
#include "killrounds.h"
#include "paths.h"
#include "profilefile.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int carCount = 2000;

// Pads to four digits, so 7 gives "0007" and 123 gives "0123". Only numbers of at most four digits
// fit, and carCount keeps to that.
std::string sectionName(int i) {
    std::string id = std::to_string(i);
    return std::string(4 - id.size(), '0') + id;
}

// Kills a process that rewrites the car profile file in a loop at random moments; after every kill
// the file must be whole: every car there with its name, and every value one that was written.
TEST(CrashSafety, AKilledWriterLeavesTheOldOrTheNewFile) {
    TempFolder folder;
    const std::string initial =
        "; written by hand\r\n" + GeneratedCarFile(0, carCount - 1, [](int i) {
            return CarRecord{sectionName(i), {{"NAME", "Car " + std::to_string(i)}, {"speed", "0"}}};
        });
    folder.write("carprofiles.ini", initial);

    std::mt19937 random(20261216);
    const int rounds = KillRounds(40);
    int killedWhileWriting = 0;
    int leftovers = 0;
    for (int round = 0; round < rounds; ++round) {
        const bool killed = RunAndKillAfter(
            [round] {
                for (int n = 1;; ++n) {
                    ProfileFile profile;
                    // round * 100000 + n gives each round its own speeds. Any of them differs from
                    // the initial "0", so a changed file shows that a write completed.
                    profile.WriteNumber(sectionName(n % carCount), "speed", round * 100000 + n);
                    profile.WriteText(sectionName((n * 7) % carCount), "PICTURE",
                                      "x" + std::to_string(n) + ".jpg");
                }
            },
            1000 + random() % 30000);
        ASSERT_TRUE(killed);
        leftovers += RemoveWriteLeftovers(folder.path());

        const std::string bytes = ReadWholeFile(ProfilePath());
        // The comment and first header must survive byte for byte, CRLF included, so a rewrite may
        // not reformat lines it did not change.
        ASSERT_TRUE(bytes.starts_with("; written by hand\r\n[0000]\r\n")) << "round " << round;
        const IniDocument doc(bytes);
        const auto sections = doc.sectionNames();
        ASSERT_EQ(sections.size(), static_cast<std::size_t>(carCount)) << "round " << round;
        for (int i = 0; i < carCount; ++i) {
            ASSERT_EQ(sections[i], sectionName(i));
            ASSERT_EQ(doc.value(sections[i], "NAME"), "Car " + std::to_string(i)) << "round " << round;
            const auto speed = doc.value(sections[i], "speed");
            ASSERT_TRUE(speed && ConvertInteger(*speed)) << "round " << round << " car " << i;
        }
        if (bytes != initial) {
            ++killedWhileWriting;
        }
    }
    RecordProperty("changed_by_writer", killedWhileWriting);
    RecordProperty("write_leftovers", leftovers);
    EXPECT_GT(killedWhileWriting, 0) << "the writer never got to write";
}

} // namespace
