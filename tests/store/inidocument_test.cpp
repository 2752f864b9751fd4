#include "bufferpool.h"
#include "inidocument.h"
#include "storeerror.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

class IniReading : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReading, ReadsAsTheWindowsProfileFunctionsDo) {
    const ReadCase& c = GetParam();
    const IniDocument doc(c.file);
    const auto value = doc.value(c.section, c.key);
    EXPECT_EQ(value ? std::optional<std::string>(*value) : std::nullopt, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniReading,
    testing::Values(
        ReadCase{"Plain", "[001]\r\nNAME=Golf\r\n", "001", "NAME", "Golf"},
        ReadCase{"SectionCaseIgnored", "[Extra]\nspeed=5\n", "EXTRA", "SPEED", "5"},
        ReadCase{"OnlyAsciiLettersFold", "[\xC8]\nk=1\n", "\xE8", "k", std::nullopt},
        ReadCase{"BlanksAroundNamesAndValues", "  [ 001 ]  \n\t NAME \t=  Golf GTI \t\n", "001", "NAME",
                 "Golf GTI"},
        ReadCase{"DoubleQuotesRemoved", "[a]\nk=\"x y\"\n", "a", "k", "x y"},
        ReadCase{"SingleQuotesRemoved", "[a]\nk='x'\n", "a", "k", "x"},
        ReadCase{"MismatchedQuotesKept", "[a]\nk=\"x'\n", "a", "k", "\"x'"},
        ReadCase{"OneQuoteKept", "[a]\nk=\"\n", "a", "k", "\""},
        ReadCase{"EmptyValueIsNoDefault", "[a]\nk=\n", "a", "k", ""},
        ReadCase{"MissingKey", "[a]\nk=1\n", "a", "j", std::nullopt},
        ReadCase{"MissingSection", "[a]\nk=1\n", "b", "k", std::nullopt},
        ReadCase{"CommentIsNoKey", "[a]\n;k=1\n  ;k=2\nk=3\n", "a", "k", "3"},
        ReadCase{"HashIsNoComment", "[a]\n#k=1\n", "a", "#k", "1"},
        ReadCase{"NoInlineComments", "[a]\nk=diet ;x\n", "a", "k", "diet ;x"},
        ReadCase{"FurtherEqualsBelongToValue", "[a]\nk=b=c\n", "a", "k", "b=c"},
        ReadCase{"FirstDuplicateKeyWins", "[a]\nk=1\nK=2\n", "a", "k", "1"},
        ReadCase{"FirstDuplicateSectionWins", "[a]\nk=1\n[A]\nk=2\nj=3\n", "a", "j", std::nullopt},
        ReadCase{"KeysBeforeAnySectionBelongToNone", "k=1\n[a]\n", "a", "k", std::nullopt},
        ReadCase{"CrOnlyLineEnds", "[a]\rk=1\rj=2", "a", "j", "2"},
        ReadCase{"LastLineWithoutLineEnd", "[a]\r\nk=7", "a", "k", "7"},
        ReadCase{"HeaderWithoutClosingBracket", "[a\nk=1\n", "a", "k", "1"},
        ReadCase{"TextAfterBracketIgnored", "[a] junk\nk=1\n", "a", "k", "1"},
        ReadCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[001]\r\nNAME=Golf\r\n", "001", "NAME", "Golf"},
        ReadCase{"Windows1250BytesKept", "[001]\r\nNAME=\x8Akoda\r\n", "001", "NAME", "\x8Akoda"},
        ReadCase{"NulByteIsText", std::string("[a]\nk=x\0y\n", 10), "a", "k", std::string("x\0y", 3)}),
    [](const testing::TestParamInfo<ReadCase>& row) { return row.param.name; });

TEST(IniSections, ListsEveryHeaderInFileOrderDuplicatesIncluded) {
    const IniDocument doc("junk\n[b]\n[ a ]\n;[c]\n[B]\n[]\nk=1\n");
    EXPECT_EQ(doc.sectionNames(), (std::vector<std::string>{"b", "a", "B", ""}));
    EXPECT_TRUE(IniDocument("").sectionNames().empty());

    // Into a list that holds other names, more of them or fewer: only the document's are left.
    for (std::vector<std::string> names :
         {std::vector<std::string>{"1", "a name longer than a short string", "3", "4", "5"},
          std::vector<std::string>{"stale"}, std::vector<std::string>{}}) {
        doc.sectionNames(names);
        EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "B", ""}));
        IniDocument("").sectionNames(names);
        EXPECT_TRUE(names.empty());
    }
}

struct EditCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

class IniEditing : public testing::TestWithParam<EditCase> {};

TEST_P(IniEditing, ChangesOnlyTheLinesItConcerns) {
    const EditCase& c = GetParam();
    const IniDocument doc(c.before);
    const std::string result = doc.withValue(c.section, c.key, c.value);
    EXPECT_EQ(result, c.after);
    EXPECT_EQ(IniDocument(result).value(c.section, c.key), std::string_view(c.value));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniEditing,
    testing::Values(
        EditCase{"NewFile", "", "001", "NAME", "New Car", "[001]\r\nNAME=New Car\r\n"},
        EditCase{"ReplaceKeepsSpellingAndLineEnd", "; cars\n[a]\n  Speed = 12 \nx=1\n", "A", "speed", "99",
                 "; cars\n[a]\n  Speed=99\nx=1\n"},
        EditCase{"ReplaceLastLineWithoutLineEnd", "[a]\r\nk=1", "a", "k", "2", "[a]\r\nk=2"},
        EditCase{"NewKeyAfterLastKeyLine", "[a]\r\nk=1\r\n; note\r\n\r\n[b]\r\n", "a", "j", "2",
                 "[a]\r\nk=1\r\nj=2\r\n; note\r\n\r\n[b]\r\n"},
        EditCase{"CommentWithEqualsIsNoKeyLine", "[a]\r\nk=1\r\n;c=2\r\n", "a", "j", "2",
                 "[a]\r\nk=1\r\nj=2\r\n;c=2\r\n"},
        EditCase{"NewKeyRightAfterHeader", "[a]\n; note\n[b]\n", "a", "j", "2", "[a]\nj=2\r\n; note\n[b]\n"},
        EditCase{"NewKeyAfterHeaderAtEndOfFile", "[a]", "a", "j", "2", "[a]\r\nj=2\r\n"},
        EditCase{"NewKeyAfterLastLineWithoutEnd", "[a]\nk=1", "a", "j", "2", "[a]\nk=1\r\nj=2\r\n"},
        EditCase{"NewSectionAtEnd", "[a]\nk=1\n", "b", "k", "2", "[a]\nk=1\n[b]\r\nk=2\r\n"},
        EditCase{"NewSectionAfterLineWithoutEnd", "[a]\nk=1", "b", "k", "2", "[a]\nk=1\r\n[b]\r\nk=2\r\n"},
        EditCase{"NewSectionAfterByteOrderMarkOnly", "\xEF\xBB\xBF", "b", "k", "2",
                 "\xEF\xBB\xBF[b]\r\nk=2\r\n"},
        EditCase{"FirstOfDuplicateSections", "[a]\nk=1\n[a]\nk=2\n", "a", "k", "3", "[a]\nk=3\n[a]\nk=2\n"},
        EditCase{"EmptyValueKeepsKey", "[a]\nk=1\n", "a", "k", "", "[a]\nk=\n"},
        EditCase{"QuotedValueReplaced", "[a]\nk=\"1\"\n", "a", "k", "2", "[a]\nk=2\n"}),
    [](const testing::TestParamInfo<EditCase>& row) { return row.param.name; });

TEST(IniEditing, SeveralKeysAtOnceEqualOneWriteAfterTheOther) {
    const std::string files[] = {"", "[a]\r\nspeed=1\r\n; note\r\n[b]\r\nx=1",
                                 "[b]\nx=1\n[a]\nACCEL = 7\npicture=a.jpg", "\xEF\xBB\xBF[a]",
                                 "[A]\nhandling=3\n[a]\nspeed=9\n"};
    const std::vector<IniDocument::KeyValue> writes[] = {
        {{"speed", "14"}, {"accel", "20"}, {"handling", "179"}},
        {{"handling", "5"}, {"speed", "6"}},
        {{"new", "1"}, {"speed", "2"}, {"NEW", "3"}},
        {}};
    for (const std::string& file : files) {
        for (const auto& values : writes) {
            std::string expected = file;
            for (const auto& [key, text] : values) {
                expected = IniDocument(expected).withValue("a", key, text);
            }
            if (values.empty()) {
                continue;
            }
            EXPECT_EQ(IniDocument(file).withValues("a", values), expected) << file;
        }
    }
}

TEST(IniEditing, ReplacingValuesMovesTheIndexExactlyAsANewParseWouldRead) {
    const std::string file =
        "; top\r\n[a]\r\nspeed = 1 \r\nNAME=\"Golf\"\r\naccel=22\r\n[b]\nx=1\n[A]\nspeed=9\n"
        "[c]\r\nk='q'\r\nj=2";
    const std::vector<IniDocument::KeyValue> writes[] = {
        {{"speed", "179"}},
        {{"accel", ""}, {"speed", "1234567"}, {"name", " 'Polo' "}},
        {{"NAME", "x"}, {"ACCEL", "\"quoted\""}}};
    for (const auto& values : writes) {
        auto fast = std::make_optional<IniDocument>(file);
        ASSERT_TRUE(fast->onlyReplaces("a", values));
        const IniDocument parsed(IniDocument(file).withValues("a", values));
        fast->adoptReplacedValues(IniDocument(file).withValues("a", values), "a", values);
        ASSERT_EQ(fast->bytes(), parsed.bytes());
        EXPECT_EQ(fast->sectionNames(), parsed.sectionNames());
        for (const char* section : {"a", "b", "c", "A"}) {
            for (const char* key : {"speed", "NAME", "accel", "x", "k", "j", "missing"}) {
                EXPECT_EQ(fast->value(section, key), parsed.value(section, key)) << section << "/" << key;
            }
        }
        // And the next edit on the moved index lands where a parsed one would.
        EXPECT_EQ(fast->withValue("c", "j", "3"), parsed.withValue("c", "j", "3"));
        EXPECT_EQ(fast->withValue("a", "new", "1"), parsed.withValue("a", "new", "1"));
        EXPECT_EQ(fast->withoutSection("b"), parsed.withoutSection("b"));
    }
    EXPECT_FALSE(IniDocument(file).onlyReplaces("a", {{"handling", "1"}})) << "a new key";
    EXPECT_FALSE(IniDocument(file).onlyReplaces("z", {{"speed", "1"}})) << "a new section";
    EXPECT_FALSE(IniDocument(file).onlyReplaces("a", {{"speed", "1"}, {"SPEED", "2"}})) << "a key twice";
}

TEST(IniEditing, RefusesWhatWouldNotReadBack) {
    const IniDocument doc("[a]\nk=1\n");
    EXPECT_THROW(doc.withValue("a", "NAME", "Golf\r\n[b]"), StoreError);
    EXPECT_THROW(doc.withValue("a", "NAME", "x\ny"), StoreError);
    EXPECT_THROW(doc.withValue("a", "NAME", "x\ry"), StoreError) << "a carriage return alone ends a line too";
    EXPECT_THROW(doc.withValue("a]b", "k", "1"), StoreError);
    EXPECT_THROW(doc.withValue("", "k", "1"), StoreError);
    EXPECT_THROW(doc.withValue(" a", "k", "1"), StoreError);
    EXPECT_THROW(doc.withValue("a", "k=j", "1"), StoreError);
    EXPECT_THROW(doc.withValue("a", ";k", "1"), StoreError);
}

TEST(IniRemoving, RemovesHeaderAndKeyLinesOfTheFirstSectionOnly) {
    const IniDocument doc("; top\r\n[a]\r\nk=1\r\n; inside\r\n\r\nj=2\r\n[b]\r\nk=3\r\n[A]\r\nk=4\r\n");
    EXPECT_EQ(doc.withoutSection("A"), std::string("; top\r\n; inside\r\n\r\n[b]\r\nk=3\r\n[A]\r\nk=4\r\n"));
    EXPECT_EQ(doc.withoutSection("missing"), std::nullopt);
    EXPECT_EQ(IniDocument("[a]\nk=1").withoutSection("a"), std::string(""));
    EXPECT_EQ(IniDocument("[a]\r\n;c=2\r\nk=1\r\n").withoutSection("a"), std::string(";c=2\r\n"))
        << "a comment holding \"=\" stays";
}

TEST(IniDocumentMove, KeepsLookupsValidForShortFiles) {
    // A short file would live inside the string object itself; moving the document must not break it.
    IniDocument first("[a]\nk=1\n");
    IniDocument moved(std::move(first));
    EXPECT_EQ(moved.value("a", "k"), std::string_view("1"));
}

TEST(IniDocumentMove, AnAssignedDocumentReadsAsItsSourceAndItsOldBuffersGoToThePool) {
    BufferPool::releaseAll();
    const std::string old = "[old]\r\nk=" + std::string(200, 'o') + "\r\n";
    IniDocument doc(old);
    {
        IniDocument source("[b]\r\nj=2\r\n[c]\r\n");
        doc = std::move(source);
    } // the source ends here, with what the assigned document held before
    EXPECT_EQ(doc.bytes(), "[b]\r\nj=2\r\n[c]\r\n");
    EXPECT_EQ(doc.sectionCount(), 2u);
    EXPECT_EQ(doc.value("B", "J"), std::string_view("2"));
    EXPECT_EQ(doc.value("old", "k"), std::nullopt);
    EXPECT_GE(BufferPool::takeBytes().capacity(), old.size()) << "the old content's buffer is kept for reuse";
}

} // namespace
