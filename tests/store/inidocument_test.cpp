/*
 * Tests IniDocument through tables of read and edit cases. Lookups fold ASCII case only, trim
 * blanks, strip matching quotes and let the first duplicate win. withValue and withValues change
 * only the lines concerned, and they throw StoreError for names or values that would not read
 * back. adoptWrittenValues shifts an existing index along a write so that it matches a fresh
 * parse, and withoutSection drops the first matching section. Moving or assigning a document keeps
 * its lookups working and returns its old buffers to BufferPool.
 */
#include "bufferpool.h"
#include "inidocument.h"
#include "storeerror.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// One lookup. expected is nullopt where nothing may be found, and "" where the key exists with an
// empty value.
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
    // value returns an optional view; turning it into an owned optional string lets nullopt and ""
    // compare as different results against the table.
    EXPECT_EQ(value ? std::optional<std::string>(*value) : std::nullopt, c.expected);
}

// The lambda at the end turns each row's name into the test name, so names must be unique
// identifiers. As an example, in FirstDuplicateSectionWins "[A]" folds to the same section as
// "[a]", which is found first and has no j, so the lookup yields nullopt and not 3.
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

// Names come out trimmed ("[ a ]" gives "a") and keep their case, and the empty "[]" is included.
// Comment lines and text before the first header are skipped.
TEST(IniSections, ListsEveryHeaderInFileOrderDuplicatesIncluded) {
    const IniDocument doc("junk\n[b]\n[ a ]\n;[c]\n[B]\n[]\nk=1\n");
    EXPECT_EQ(doc.sectionNames(), (std::vector<std::string>{"b", "a", "B", ""}));
    EXPECT_TRUE(IniDocument("").sectionNames().empty());

    // Into a list that holds other names, more of them or fewer: only the document's are left.
    for (std::vector<std::string> names :
         {std::vector<std::string>{"1", "a name longer than a short string", "3", "4", "5"},
          std::vector<std::string>{"stale"}, std::vector<std::string>{}}) {
        // The overload that fills a caller's vector must leave exactly the document's names,
        // whatever count or string lengths the vector held before.
        doc.sectionNames(names);
        EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "B", ""}));
        IniDocument("").sectionNames(names);
        EXPECT_TRUE(names.empty());
    }
}

// after is the exact expected byte result. The test also parses it again to check that the value
// reads back as written.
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
    // Parsing the result again proves that the write reads back. For EmptyValueKeepsKey this gives
    // "", not nullopt.
    EXPECT_EQ(IniDocument(result).value(c.section, c.key), std::string_view(c.value));
}

// A replaced line keeps its leading blanks, key spelling and own line end, but loses the spacing
// around "=" and any quotes. A new key goes after the section's last key line, or right after the
// header when it has none. A new section goes at the end, and new lines always end in CRLF. A last
// line without a line end first gets CRLF, so NewKeyAfterLastLineWithoutEnd turns "[a]\nk=1" into
// "[a]\nk=1\r\nj=2\r\n".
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

// withValues with a list must give the same bytes as withValue applied for each pair in order.
// This includes a key written twice in different case (new, then NEW) and a file holding both [A]
// and [a].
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
            // The empty list only passes through the loop above; withValues is never called with
            // it here.
            if (values.empty()) {
                continue;
            }
            EXPECT_EQ(IniDocument(file).withValues("a", values), expected) << file;
        }
    }
}

// The index a write moves along must read, and take the next edit, exactly as a new parse would.
void expectSameAsParsed(const IniDocument& moved, const IniDocument& parsed, const std::string& what) {
    // Bytes are compared first and fatally, since differing bytes would make every later lookup
    // mismatch without saying anything about the index.
    ASSERT_EQ(moved.bytes(), parsed.bytes()) << what;
    EXPECT_EQ(moved.sectionNames(), parsed.sectionNames()) << what;
    for (const char* section : {"a", "b", "c", "A", "e", "new", "NEW"}) {
        for (const char* key : {"speed", "NAME", "accel", "x", "k", "j", "fresh", "FRESH2", "missing"}) {
            EXPECT_EQ(moved.value(section, key), parsed.value(section, key))
                << what << " " << section << "/" << key;
        }
    }
    // Further edits reach parts of the index that lookups cannot: a key added in a section before,
    // in or after the moved one, a new section, and the removal of each section.
    EXPECT_EQ(moved.withValue("c", "j", "3"), parsed.withValue("c", "j", "3")) << what;
    EXPECT_EQ(moved.withValue("a", "later", "1"), parsed.withValue("a", "later", "1")) << what;
    EXPECT_EQ(moved.withValue("e", "later", "1"), parsed.withValue("e", "later", "1")) << what;
    EXPECT_EQ(moved.withValue("zz", "later", "1"), parsed.withValue("zz", "later", "1")) << what;
    for (const char* section : {"a", "b", "c", "e", "new"}) {
        EXPECT_EQ(moved.withoutSection(section), parsed.withoutSection(section))
            << what << " without " << section;
    }
}

// The files cover CR-only line ends, a missing final line break, a BOM alone, an empty file and a
// key outside any section. Each is written into an existing section, an empty one, a new one and
// the last one.
TEST(IniEditing, AWriteMovesTheIndexExactlyAsANewParseWouldRead) {
    const std::string files[] = {
        "; top\r\n[a]\r\nspeed = 1 \r\nNAME=\"Golf\"\r\naccel=22\r\n[b]\nx=1\n[A]\nspeed=9\n"
        "[c]\r\nk='q'\r\nj=2",                                 // the last key line has no line break
        "[a]\rspeed=1\r; inside\r\r[e]\r[c]\rj=2\r[e]\rk=1\r", // lone CRs; an empty section twice
        "[b]\nx=1\n[a]\n; only a comment\n[e]",                // the last header has no line break
        "[a]\nspeed=1\n[e]\n; last",                           // the last line is a comment
        "\xEF\xBB\xBF",                                        // a byte-order mark alone
        "",
        "k=1 of no section"};
    const std::vector<IniDocument::KeyValue> writes[] = {
        {{"speed", "179"}},
        {{"accel", ""}, {"speed", "1234567"}, {"name", " 'Polo' "}},
        {{"fresh", "1"}},
        {{"FRESH2", " \"2\" "}, {"speed", "3"}, {"fresh", ""}},
        {{"NAME", "x"}, {"fresh", "4"}, {"ACCEL", "\"quoted\""}}};
    for (const std::string& file : files) {
        for (const char* section : {"a", "e", "new", "c"}) {
            for (const auto& values : writes) {
                IniDocument moved(file);
                // withValues only returns new bytes. moved changes only when adoptWrittenValues
                // takes them.
                std::string bytes = moved.withValues(section, values);
                // std::string{bytes} copies, so parsed owns its bytes before adoptWrittenValues
                // empties the original.
                const IniDocument parsed(std::string{bytes});
                const std::string what =
                    "[" + std::string(section) + "] " + std::string(values.front().first) + " in " + file;
                ASSERT_TRUE(moved.adoptWrittenValues(bytes, section, values)) << what;
                // On success the bytes are taken out of the caller's string, which is left empty.
                EXPECT_TRUE(bytes.empty()) << "taken";
                expectSameAsParsed(moved, parsed, what);

                // A second write on the moved index, as a scan makes them car after car.
                std::string again = moved.withValues("e", {{"fresh", "5"}, {"k", "6"}});
                const IniDocument parsedAgain(std::string{again});
                ASSERT_TRUE(moved.adoptWrittenValues(again, "e", {{"fresh", "5"}, {"k", "6"}}));
                expectSameAsParsed(moved, parsedAgain, "then [e] in " + what);
            }
        }
    }
}

// When the list names one key twice in different case, adoptWrittenValues returns false and
// changes nothing. The caller keeps its bytes and must parse them anew.
TEST(IniEditing, AWriteOfAKeyTwiceIsLeftToANewParse) {
    IniDocument doc("[a]\nspeed=1\n");
    const std::vector<IniDocument::KeyValue> twice = {{"speed", "2"}, {"SPEED", "3"}};
    std::string bytes = doc.withValues("a", twice);
    const std::string written = bytes;
    EXPECT_FALSE(doc.adoptWrittenValues(bytes, "a", twice));
    EXPECT_EQ(bytes, written) << "not taken";
    EXPECT_EQ(doc.bytes(), "[a]\nspeed=1\n") << "unchanged";
    EXPECT_EQ(doc.value("a", "speed"), std::string_view("1"));
}

// Each refused input would parse differently: a line break (CRLF, LF or a lone CR) in a value, "]"
// or an edge blank in a section name, an empty section name, and "=" or a leading ";" in a key.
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

// The message quotes the refused name, says whether it is a section or a key, and ends in the
// shared reason. The long key checks that the quoted name is not cut short.
TEST(IniEditing, ARefusalNamesTheNameAndWhatItWouldBe) {
    const IniDocument doc("[a]\nk=1\n");
    const auto refusal = [&](std::string_view section, std::string_view key) {
        try {
            static_cast<void>(doc.withValue(section, key, "1"));
        } catch (const StoreError& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    const std::string why = " of the car profile file: it would not read back as written";
    EXPECT_EQ(refusal("a]b", "k"), "\"a]b\" cannot be a section" + why);
    const std::string longKey = "a key name far longer than a short string =";
    EXPECT_EQ(refusal("a", longKey), "\"" + longKey + "\" cannot be a key" + why);
}

// Only the first section folding to "A", which is [a], loses its header and key lines. Its comment
// and blank line stay, and the later [A] is untouched. A missing section gives nullopt, not the
// unchanged bytes.
TEST(IniRemoving, RemovesHeaderAndKeyLinesOfTheFirstSectionOnly) {
    const IniDocument doc("; top\r\n[a]\r\nk=1\r\n; inside\r\n\r\nj=2\r\n[b]\r\nk=3\r\n[A]\r\nk=4\r\n");
    EXPECT_EQ(doc.withoutSection("A"), std::string("; top\r\n; inside\r\n\r\n[b]\r\nk=3\r\n[A]\r\nk=4\r\n"));
    EXPECT_EQ(doc.withoutSection("missing"), std::nullopt);
    // A key line without a line end is removed whole, which leaves an empty file.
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

// The assigned document must drop its old index together with its old bytes; value("old", "k")
// being nullopt shows that no stale section remains.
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
    // The pool was emptied at the start, so a buffer of at least the 211 bytes of old can only be
    // the one doc held before the assignment.
    EXPECT_GE(BufferPool::takeBytes().capacity(), old.size()) << "the old content's buffer is kept for reuse";
}

} // namespace
