/*
 * Checks BuildCarList against carprofiles.ini texts written into a temporary folder, with one
 * parameterised case per sort order or edge case, each case named by its first field. A second
 * test draws random entry lists from a fixed seed. It requires SortByName and SortByValue to give
 * exactly the order of a plain adjacent-exchange sort, so entries with equal keys must keep their
 * input order. Names compare byte by byte as unsigned values. Value keys come from the decimal
 * text before the first blank.
 */
#include "carlist.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Names = std::vector<std::string>;

// One parameter row: name becomes the test's suffix through the lambda at the end of the
// instantiation, and expected is the exact list BuildCarList must return.
struct Case {
    const char* name;
    std::string file;
    SortOrder order;
    Names expected;
};

class CarListOrder : public testing::TestWithParam<Case> {};

TEST_P(CarListOrder, BuildsTheNamesInTheChosenOrder) {
    TempFolder folder;
    // An empty file text means no carprofiles.ini is written, which is how MissingFile tests an
    // absent file; EmptyFileByTotal passes a single blank so that a file does exist.
    if (!GetParam().file.empty()) {
        folder.write("carprofiles.ini", GetParam().file);
    }
    EXPECT_EQ(BuildCarList(GetParam().order), GetParam().expected);
}

// Twelve and AlsoTwelve share speed 12, so the Speed case checks that equal speeds keep file
// order.
const std::string speeds =
    "[1]\nNAME=Twelve\nSPEED=12\n[2]\nNAME=Hundred\nSPEED=100\n[3]\nNAME=Seven\nSPEED=7\n"
    "[4]\nNAME=AlsoTwelve\nSPEED=12\n";
// Values that are not plain decimals: text, an inner blank, a section without NAME, one without
// SPEED, a $ prefix and a negative handling.
const std::string odd = "[1]\nNAME=Fast\nSPEED=fast\nACCEL=5\n[2]\nNAME=Spaced\nSPEED=1 2\n[3]\nSPEED=3\n"
                        "[4]\nNAME=Missing\n[5]\nNAME=Hex\nSPEED=$10\nHANDLING=-20\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CarListOrder,
    testing::Values(
        Case{"MissingFile", "", SortOrder::Name, {}}, Case{"EmptyFileByTotal", " ", SortOrder::Total, {}},
        Case{"NameIsCaseSensitiveByByteCode",
             "[1]\nNAME=b\n[2]\nNAME=B\n[3]\nNAME=a\n[4]\nNAME=Zonda\n",
             SortOrder::Name,
             {"B", "Zonda", "a", "b"}},
        Case{"NameSortsUtf8AfterAscii",
             "[1]\nNAME=\xC5\xA0koda\n[2]\nNAME=Tatra\n[3]\nNAME=Aero\n",
             SortOrder::Name,
             {"Aero", "Tatra", "\xC5\xA0koda"}},
        Case{"SpeedDescendingEqualKeepFileOrder",
             speeds,
             SortOrder::Speed,
             {"Hundred", "Twelve", "AlsoTwelve", "Seven"}},
        Case{"SpeedOfOddValues", odd, SortOrder::Speed, {"Hex", "", "2 Spaced", "Fast", "Missing"}},
        Case{"AccelerationMissingIsZero",
             odd,
             SortOrder::Acceleration,
             {"Fast", "Spaced", "", "Missing", "Hex"}},
        Case{"HandlingNegativeLast", odd, SortOrder::Handling, {"Fast", "Spaced", "", "Missing", "Hex"}},
        Case{"TotalAddsIntegersMissingAsZero",
             odd,
             SortOrder::Total,
             {"Fast", "", "Spaced", "Missing", "Hex"}},
        Case{"TotalOfHugeValuesStaysInRange",
             "[1]\nNAME=Huge\nSPEED=2147483647\nACCEL=2147483647\n[2]\nNAME=Small\nSPEED=1\n",
             SortOrder::Total,
             {"Huge", "Small"}}),
    [](const testing::TestParamInfo<Case>& row) { return row.param.name; });

// The exchange sort the orders are defined by, written out plainly.
template <typename Greater>
void referenceBubbleSort(Names& entries, Greater greater) {
    // m counts down from size-1 to 1, so an empty or one-element list makes no pass; after each
    // pass the largest of entries[0..m] has moved to position m.
    for (std::size_t m = entries.size(); m-- > 1;) {
        for (std::size_t i = 0; i < m; ++i) {
            if (greater(entries[i], entries[i + 1])) {
                std::swap(entries[i], entries[i + 1]);
            }
        }
    }
}

TEST(CarListSorts, GiveExactlyTheOrderOfTheAdjacentExchangeSort) {
    std::mt19937 random(7);
    const char* const pieces[] = {"",  " ", "1",        "12",  "-3", "-",         "a",
                                  "A", "b", "\xC5\xA0", "007", "99", "2147483648"};
    for (int round = 0; round < 200; ++round) {
        // Lists of 0 to 39 entries, each joined from one to four random pieces, so empty strings,
        // blanks, bytes above 127 and leading zeros all occur.
        Names entries(random() % 40);
        for (auto& e : entries) {
            for (int k = static_cast<int>(random() % 4); k >= 0; --k) {
                e += pieces[random() % std::size(pieces)];
            }
        }
        Names byName = entries;
        Names expectedByName = entries;
        SortByName(byName);
        referenceBubbleSort(expectedByName, [](const std::string& a, const std::string& b) {
            // Arguments are swapped, so greater(a, b) means b < a and a swap happens when a sorts
            // after b, giving ascending order with bytes read unsigned.
            return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
        });
        ASSERT_EQ(byName, expectedByName);

        auto key = [](const std::string& e) {
            const auto blank = e.find(' ');
            if (blank == std::string::npos) {
                return 0;
            }
            try {
                std::size_t used = 0;
                const std::string head = e.substr(0, blank);
                // "2147483648" exceeds the int range, so stoi throws and the catch makes the key
                // 0; a head such as "12a" leaves used short and also gives 0.
                const int v = head.empty() ? 0 : std::stoi(head, &used, 10);
                return used == head.size() ? v : 0; // the pieces make decimal texts only
            } catch (...) {
                return 0;
            }
        };
        Names byValue = entries;
        Names expectedByValue = entries;
        SortByValue(byValue);
        // Swapping when key(a) < key(b) sorts by value descending, and equal keys never swap, so
        // they stay in input order.
        referenceBubbleSort(expectedByValue,
                            [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
        ASSERT_EQ(byValue, expectedByValue);
    }
}

} // namespace
