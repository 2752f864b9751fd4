// A scan killed at a random moment, as a power cut or a killed program would stop it: the car profile
// file stays whole and each car holds either its old values or the ones its picture shows.
#include "carfiles.h"
#include "carids.h"
#include "inidocument.h"
#include "killrounds.h"
#include "paths.h"
#include "performancescan.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

constexpr int carCount = 2000;
constexpr int pictureCount = 30;
const std::array<std::string, 3> oldValues = {"1", "2", "3"};

std::string sectionName(int i) { return PaddedCarId(i); }

std::array<int, 3> shownValues(int i) { return {20 + i, 70 + i, 120 + i}; }

std::string carFile() {
    return GeneratedCarFile(1, carCount, [](int i) {
        return CarRecord{sectionName(i),
                         {{"NAME", "Car " + std::to_string(i)},
                          {"speed", oldValues[0]},
                          {"accel", oldValues[1]},
                          {"handling", oldValues[2]}}};
    });
}

// Which values car i holds: 0 the old ones, 1 those of its picture; a mix or anything else fails.
int valuesState(const IniDocument& doc, int i) {
    const std::string id = sectionName(i);
    std::array<std::string, 3> held;
    for (std::size_t k = 0; k < 3; ++k) {
        const auto value = doc.value(id, ScanWindow::valueKeys[k]);
        EXPECT_TRUE(value) << id << " lost " << ScanWindow::valueKeys[k];
        held[k] = value ? std::string(*value) : std::string();
    }
    const auto picture = doc.value(id, "picture");
    if (picture) {
        EXPECT_EQ(*picture, id + ".jpg") << id;
    }
    if (held == oldValues) {
        return 0;
    }
    EXPECT_TRUE(picture) << id << " has new values but not its picture";
    const auto shown = shownValues(i);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(held[k], std::to_string(shown[k])) << id << " holds a mix of old and new values";
    }
    return 1;
}

TEST(CrashSafety, AKilledScanLeavesEachCarWithItsOldOrItsNewValues) {
    TempFolder folder;
    const std::string initial = carFile();
    for (int i = 1; i <= pictureCount; ++i) {
        WritePicture(folder, "cars/" + sectionName(i) + ".jpg", BarPicture(ValueBars(shownValues(i))));
    }

    std::mt19937 random(20261217);
    const int rounds = KillRounds(20);
    int killedMidway = 0;
    int leftovers = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A whole scan first, to know how long one takes now: in a child process, as the kill will stop
        // it (the child's start counts too), and in every round, as the machine's load changes while
        // the tests run side by side.
        folder.write("carprofiles.ini", initial);
        const long scanMicroseconds = LifetimeInChild([] { ScanPerformance({}); });
        folder.write("carprofiles.ini", initial);
        RunAndKillAfter([] { ScanPerformance({}); }, static_cast<long>(random() % (scanMicroseconds + 1)));
        leftovers += RemoveWriteLeftovers(folder.path());

        const IniDocument doc(ReadWholeFile(ProfilePath()));
        const auto sections = doc.sectionNames();
        ASSERT_EQ(sections.size(), static_cast<std::size_t>(carCount));
        int scanned = 0;
        for (int i = 1; i <= carCount; ++i) {
            ASSERT_EQ(sections[i - 1], sectionName(i));
            ASSERT_EQ(doc.value(sections[i - 1], "NAME"), "Car " + std::to_string(i));
            const int state = valuesState(doc, i);
            ASSERT_FALSE(i > pictureCount && state != 0) << "a car without a picture changed";
            scanned += state;
        }
        if (scanned > 0 && scanned < pictureCount) {
            ++killedMidway;
        }
    }
    RecordProperty("killed_midway", killedMidway);
    RecordProperty("write_leftovers", leftovers);
    EXPECT_GT(killedMidway, 0) << "no kill came during the scan";
}

} // namespace
