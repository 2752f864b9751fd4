/*
 * Tests ConvertInteger and ConvertIntegerOr through a table of accepted and refused texts.
 * ConvertInteger reads a whole text as a signed 32-bit integer or returns nullopt, and
 * ConvertIntegerOr returns its fallback only when the text is refused. Hexadecimal digits are read
 * as a 32-bit pattern, so $FFFFFFFF gives -1 and $80000000 gives INT32_MIN. A sign in front
 * negates the result, so -$10 gives -16.
 */
#include "integerconversion.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// expected is nullopt for each text that must be refused.
struct Case {
    const char* name;
    const char* text;
    std::optional<std::int32_t> expected;
};

class IntegerConversion : public testing::TestWithParam<Case> {};

TEST_P(IntegerConversion, ConvertsOrRefuses) {
    const Case& c = GetParam();
    EXPECT_EQ(ConvertInteger(c.text), c.expected) << "text: \"" << c.text << "\"";
}

// Leading spaces are accepted, but tabs and trailing blanks are not. A hex marker ($, x, X, 0x or
// 0X) must follow any sign directly and be followed by digits. At most eight significant hex
// digits are allowed, so $00000000FFFFFFFF passes and $100000000 is refused. Decimal text must fit
// int32, so 2147483648 is refused.
const Case cases[] = {
    // decimal, signs, leading zeros, leading spaces
    Case{"Zero", "0", 0},
    Case{"Plain", "42", 42},
    Case{"LeadingZeros", "007", 7},
    Case{"PlusSign", "+5", 5},
    Case{"MinusSign", "-5", -5},
    Case{"LeadingSpaces", "   12", 12},
    Case{"SpaceBeforeSign", " -3", -3},
    Case{"Largest", "2147483647", 2147483647},
    Case{"Smallest", "-2147483648", INT32_MIN},
    Case{"ManyLeadingZeros", "0000000000000000000042", 42},
    // hexadecimal with every marker, two's complement, significant digits
    Case{"DollarHex", "$10", 16},
    Case{"LowerXHex", "x10", 16},
    Case{"UpperXHex", "X1f", 31},
    Case{"ZeroXHex", "0x10", 16},
    Case{"ZeroUpperXMixedCase", "0XfF", 255},
    Case{"AllBitsIsMinusOne", "$FFFFFFFF", -1},
    Case{"TopBitIsSmallest", "$80000000", INT32_MIN},
    Case{"LargestHex", "$7FFFFFFF", 2147483647},
    Case{"NineDigitsLeadingZero", "0x000000001", 1},
    Case{"LeadingZerosNotSignificant", "$00000000FFFFFFFF", -1},
    Case{"NegativeHex", "-$10", -16},
    Case{"PlusHex", "+0x1", 1},
    Case{"SpacesBeforeHex", "  $a", 10},
    Case{"ZeroXOne", "0x1", 1},
    // refused: nothing left over, nothing missing, nothing out of range
    Case{"Empty", "", std::nullopt},
    Case{"OnlyASpace", " ", std::nullopt},
    Case{"OnlyMinus", "-", std::nullopt},
    Case{"OnlyPlus", "+", std::nullopt},
    Case{"TrailingSpace", "12 ", std::nullopt},
    Case{"InnerSpace", "1 2", std::nullopt},
    Case{"LeadingTab", "\t1", std::nullopt},
    Case{"Word", "fast", std::nullopt},
    Case{"Yes", "yes", std::nullopt},
    Case{"Fraction", "1.5", std::nullopt},
    Case{"AboveLargest", "2147483648", std::nullopt},
    Case{"BelowSmallest", "-2147483649", std::nullopt},
    Case{"FarTooLarge", "99999999999999999999", std::nullopt},
    Case{"DollarAlone", "$", std::nullopt},
    Case{"ZeroXAlone", "0x", std::nullopt},
    Case{"XAlone", "x", std::nullopt},
    Case{"NineSignificantHexDigits", "$100000000", std::nullopt},
    Case{"NoHexDigit", "$1G", std::nullopt},
    Case{"TwoMinusSigns", "--1", std::nullopt},
    Case{"TwoSigns", "+-1", std::nullopt},
    Case{"SignAfterMarker", "0x-1", std::nullopt},
    Case{"SpaceAfterMarker", "$ 1", std::nullopt},
    Case{"Exponent", "1e3", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Forms, IntegerConversion, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(IntegerConversionOr, UsesTheFallbackOnlyWhenTheTextIsNoInteger) {
    EXPECT_EQ(ConvertIntegerOr("fast", 9), 9);
    // 0 is a valid result, so the fallback 9 is not used; only a refused text such as "" yields
    // the fallback.
    EXPECT_EQ(ConvertIntegerOr("0", 9), 0);
    EXPECT_EQ(ConvertIntegerOr("", -1), -1);
}

} // namespace
