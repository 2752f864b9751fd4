#include "integerconversion.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Case {
    const char* text;
    std::optional<std::int32_t> expected;
};

class IntegerConversion : public testing::TestWithParam<Case> {};

TEST_P(IntegerConversion, ConvertsOrRefuses) {
    const Case& c = GetParam();
    EXPECT_EQ(ConvertInteger(c.text), c.expected) << "text: \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Forms, IntegerConversion,
                         testing::Values(
                             // decimal, signs, leading zeros, leading spaces
                             Case{"0", 0}, Case{"42", 42}, Case{"007", 7}, Case{"+5", 5}, Case{"-5", -5},
                             Case{"   12", 12}, Case{" -3", -3}, Case{"2147483647", 2147483647},
                             Case{"-2147483648", INT32_MIN}, Case{"0000000000000000000042", 42},
                             // hexadecimal with every marker, two's complement, significant digits
                             Case{"$10", 16}, Case{"x10", 16}, Case{"X1f", 31}, Case{"0x10", 16},
                             Case{"0XfF", 255}, Case{"$FFFFFFFF", -1}, Case{"$80000000", INT32_MIN},
                             Case{"$7FFFFFFF", 2147483647}, Case{"0x000000001", 1},
                             Case{"$00000000FFFFFFFF", -1}, Case{"-$10", -16}, Case{"+0x1", 1},
                             Case{"  $a", 10}, Case{"0x1", 1},
                             // refused: nothing left over, nothing missing, nothing out of range
                             Case{"", std::nullopt}, Case{" ", std::nullopt}, Case{"-", std::nullopt},
                             Case{"+", std::nullopt}, Case{"12 ", std::nullopt}, Case{"1 2", std::nullopt},
                             Case{"\t1", std::nullopt}, Case{"fast", std::nullopt}, Case{"yes", std::nullopt},
                             Case{"1.5", std::nullopt}, Case{"2147483648", std::nullopt},
                             Case{"-2147483649", std::nullopt}, Case{"99999999999999999999", std::nullopt},
                             Case{"$", std::nullopt}, Case{"0x", std::nullopt}, Case{"x", std::nullopt},
                             Case{"$100000000", std::nullopt}, Case{"$1G", std::nullopt},
                             Case{"--1", std::nullopt}, Case{"+-1", std::nullopt}, Case{"0x-1", std::nullopt},
                             Case{"$ 1", std::nullopt}, Case{"1e3", std::nullopt}));

TEST(IntegerConversionOr, UsesTheFallbackOnlyWhenTheTextIsNoInteger) {
    EXPECT_EQ(ConvertIntegerOr("fast", 9), 9);
    EXPECT_EQ(ConvertIntegerOr("0", 9), 0);
    EXPECT_EQ(ConvertIntegerOr("", -1), -1);
}

} // namespace
