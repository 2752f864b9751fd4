/*
 * Pins DisplayText against fixed byte strings: well-formed UTF-8 comes back unchanged, while
 * malformed sequences (overlong, surrogate, cut short) and other bytes are expected to be read one
 * byte at a time as single-byte characters.
 */
#include "textcodec.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    std::string stored;
    std::string shown;
};

class DisplayTexts : public testing::TestWithParam<Case> {};

TEST_P(DisplayTexts, ShowUtf8AsItIsAndEverythingElseAsWindows1250) {
    EXPECT_EQ(DisplayText(GetParam().stored), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayTexts,
    testing::Values(Case{"Ascii", "Golf GTI", "Golf GTI"}, Case{"Utf8Czech", "Škoda řízení", "Škoda řízení"},
                    Case{"Windows1250Czech", "\x8Akoda \xF8\xEDzen\xED \x9Elu\x9Dou\xE8k\xFD \xF9",
                         "Škoda řízení žluťoučký ů"},
                    Case{"Windows1250Capitals", "\xC8\x45\xD8\x8E", "ČEŘŽ"},
                    Case{"OverlongUtf8IsNotUtf8", "\xC0\xAF", "ŔŻ"},
                    Case{"SurrogateIsNotUtf8", "\xED\xA0\x80", "í\xC2\xA0€"},
                    Case{"TruncatedUtf8", "abc\xC5", "abcĹ"},
                    Case{"UndefinedWindows1250Byte", "a\x98z", "a\xEF\xBF\xBDz"}, Case{"Empty", "", ""}),
    [](const testing::TestParamInfo<Case>& row) { return row.param.name; });

// The round trip shows that stored text is shown back byte for byte, the check mark included.
TEST(StoredTexts, TypedTextIsStoredAsUtf8AndShownBackExactly) {
    const std::string typed = "Škoda Fabia ŘŽ ✓";
    EXPECT_EQ(StoredText(typed), typed);
    EXPECT_EQ(DisplayText(StoredText(typed)), typed);
}

} // namespace
