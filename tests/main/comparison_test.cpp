/*
 * Tests the comparison helpers: bar percentages from raw values, per-car bar positions read from
 * carprofiles.ini in a temporary folder, the colour pair for one row of two cars, and FindCarId's
 * name lookup. The expected numbers fit a value scaled by 100/178 and rounded, which the bar then
 * clamps to 0..100.
 */
#include "comparison.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(BarPercentage, ScalesBy178AndTheBarClampsIt) {
    struct Row {
        std::int32_t value;
        int shown;
    };
    // 1 gives 0.56, rounded to 1; 177 gives 99.4, so 99; 179 gives 100.6, which BarPercentage
    // leaves at 101 and only ClampToBar cuts to 100.
    const Row rows[] = {{0, 0},     {1, 1},  {89, 50},  {177, 99},      {178, 100},
                        {179, 100}, {-1, 0}, {-500, 0}, {INT_MAX, 100}, {INT_MIN, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(ClampToBar(BarPercentage(r.value), 0, 100), r.shown) << "value " << r.value;
    }
    EXPECT_EQ(BarPercentage(179), 101);
}

TEST(PanelPositions, TotalAddsTheClampedPositions) {
    TempFolder folder;
    // Car a's 179s each clamp to 100, so its total is 300, not 303; c's -4 and x both give 0; d's
    // 0x10 must read as 16, since only 16 rounds to 9 (1600/178 = 8.99).
    folder.write("carprofiles.ini",
                 "[a]\nspeed=179\naccel=179\nhandling=179\n[b]\nspeed=178\naccel=178\nhandling=178\n"
                 "[c]\nspeed=89\naccel=-4\nhandling=x\n[d]\nSPEED=0x10\n");
    struct Row {
        const char* id;
        std::array<int, 4> bars;
    };
    const Row rows[] = {{"a", {100, 100, 100, 300}},
                        {"b", {100, 100, 100, 300}},
                        {"c", {50, 0, 0, 50}},
                        {"d", {9, 0, 0, 9}},
                        {"missing", {0, 0, 0, 0}}};
    for (const Row& r : rows) {
        EXPECT_EQ(ReadPanelPositions(r.id).bars, r.bars) << r.id;
    }
}

TEST(CompareRow, MarksTheHigherGreenAndTheLowerRed) {
    // The higher value gets green, the lower red, and equal values leave both black.
    EXPECT_EQ(CompareRow(5, 3).first, QColor(0, 128, 0));
    EXPECT_EQ(CompareRow(5, 3).second, QColor(255, 0, 0));
    EXPECT_EQ(CompareRow(3, 5).first, QColor(255, 0, 0));
    EXPECT_EQ(CompareRow(3, 5).second, QColor(0, 128, 0));
    EXPECT_EQ(CompareRow(4, 4).first, QColor(0, 0, 0));
    EXPECT_EQ(CompareRow(4, 4).second, QColor(0, 0, 0));
}

TEST(FindCarId, FindsTheLastCarOfThatNameIgnoringCaseInAnyLanguage) {
    TempFolder folder;
    folder.write("carprofiles.ini",
                 "[001]\nNAME=Golf\n[002]\nNAME=GOLF\n[003]\nNAME=\xC5\xA0koda\n"
                 "[004]\nNAME=\x8Ametka\n[005]\n[006]\nNAME=Polo\n[007]\nNAME=\n"
                 "[008]\nNAME=\xE2\x84\xAAia\n"); // 008 with a Kelvin sign, which folds to k
    struct Row {
        QString name;
        std::string id;
    };
    // Both spellings of Golf give 002, the later of 001 and 002. For the empty name, [005] has no
    // NAME and [007] an empty one, and the later wins. "Polo " with its trailing blank finds
    // nothing, so the sought name is not trimmed.
    const Row rows[] = {{QStringLiteral("Golf"), "002"},
                        {QStringLiteral("golf"), "002"},
                        {QStringLiteral("ŠKODA"), "003"},
                        {QStringLiteral("škoda"), "003"},
                        {QStringLiteral("ŠMETKA"), "004"}, // Windows-1250 in the file
                        {QStringLiteral("KIA"), "008"},    // other bytes than the plain letters sought
                        {QString(), "007"},                // the last nameless car
                        {QStringLiteral("Polo "), ""},
                        {QStringLiteral("Trabant"), ""}};
    for (const Row& r : rows) {
        EXPECT_EQ(FindCarId(r.name), r.id) << r.name.toStdString();
    }
}

TEST(FindCarId, FindsNothingWithoutACarProfileFile) {
    TempFolder folder;
    // Without the file, even the empty name finds no id.
    EXPECT_EQ(FindCarId(QString()), "");
    EXPECT_EQ(FindCarId(QStringLiteral("Golf")), "");
}

} // namespace
