#include "captionorder.h"
#include "carids.h"
#include "scopeddefaultlocale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NextFreeCarId, TakesTheSmallestPositiveNumberNoIdStandsFor) {
    const struct {
        std::vector<std::string> ids;
        const char* expected;
    } cases[] = {
        {{"001", "002", "004"}, "003"},
        {{}, "001"},
        {{"extra"}, "001"}, // not a number: counts as 0
        {{"001", "extra", "a.b"}, "002"},
        {{"2", "1"}, "003"},                // the number counts, not the text
        {{"$1", "0x2", "+3", " 4"}, "005"}, // read by the integer conversion
        {{"1 ", "01x"}, "001"},             // trailing rubbish makes no number
        {{"0", "-1", "-2"}, "001"},
        {{"001", "001", "003"}, "002"},
        {{"4294967297", "002"}, "001"}, // out of range: no number
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextFreeCarId(c.ids), c.expected) << testing::PrintToString(c.ids);
    }
}

TEST(NextFreeCarId, GoesPastThreeDigitsWithoutPadding) {
    std::vector<std::string> ids;
    for (int i = 1; i <= 999; ++i) {
        ids.push_back(PaddedCarId(i));
    }
    EXPECT_EQ(NextFreeCarId(ids), "1000");
    ids.push_back("1000");
    ids.erase(ids.begin() + 41);
    EXPECT_EQ(NextFreeCarId(ids), "042");
}

// The list order in the user's locale: here Czech, where "ch" follows "h" and "č" follows "c".
class CaptionOrderTest : public testing::Test {
protected:
    static QStringList sorted(const QStringList& captions) {
        QStringList result;
        for (const qsizetype i : CaptionOrder(captions)) {
            result.append(captions[i]);
        }
        return result;
    }

    const ScopedDefaultLocale czech{QLocale(QLocale::Czech, QLocale::Czechia)};
};

TEST_F(CaptionOrderTest, FollowsTheCollationOfTheUsersLocale) {
    const QStringList captions = {QStringLiteral("hrad"),   QStringLiteral("chata"), QStringLiteral("Dráha"),
                                  QStringLiteral("Čmelák"), QStringLiteral("cívka"), QStringLiteral("Zonda"),
                                  QStringLiteral("alfa")};
    EXPECT_EQ(sorted(captions),
              (QStringList{QStringLiteral("alfa"), QStringLiteral("cívka"), QStringLiteral("Čmelák"),
                           QStringLiteral("Dráha"), QStringLiteral("hrad"), QStringLiteral("chata"),
                           QStringLiteral("Zonda")}));
}

TEST_F(CaptionOrderTest, LetterCaseTellsCaptionsApart) {
    // Told apart by case, the two come out in the same order whichever stood first.
    const QStringList one = {QStringLiteral("golf"), QStringLiteral("Golf")};
    const QStringList other = {QStringLiteral("Golf"), QStringLiteral("golf")};
    EXPECT_EQ(sorted(one), sorted(other));
}

TEST_F(CaptionOrderTest, EqualCaptionsKeepTheirOrder) {
    const QStringList captions = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"),
                                  QStringLiteral(""), QStringLiteral("a")};
    EXPECT_EQ(CaptionOrder(captions), (std::vector<qsizetype>{3, 1, 4, 0, 2}));
}

} // namespace
