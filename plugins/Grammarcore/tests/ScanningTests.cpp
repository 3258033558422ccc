// Cutting sources into tokens: words, comments, quotations, numbers,
// relations, and sources read from places.
#include "plugins/Grammarcore/LSystemItems.h"
#include "plugins/Grammarcore/Scanning.h"

#include "base/GObjectPlace.h"
#include "gui/objectdb/ODBPlacement.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// kind/text/code, and the number of number tokens.
std::string Describe(const Token& t)
{
    std::ostringstream out;
    // The kind is printed as a number, so the expected strings depend on the order of the token
    // kinds. In "4'END'0" the kind is 4, the text END and the code 0; a number token adds its
    // value, as in "1'12.5'-1=12.5".
    out << t.kind << "'" << t.text.c_str() << "'" << t.code;
    if (t.kind == Token::Number)
        out << "=" << t.number;
    return out.str();
}

std::vector<std::string> TokensOf(const char* source, int* status = nullptr)
{
    LexData lex;
    Scaner scaner(GString(source), lex);
    std::vector<std::string> tokens;
    Token token;
    // A bound in case the scanner never reports its end: the test then fails on its list of tokens
    // instead of hanging. A case with 100 tokens or more would be cut off here.
    for (int guard = 0; guard < 100; ++guard)
    {
        scaner.readNext(token);
        // Both conditions are needed. A token of kind Nothing that still carries text is kept in
        // the list, and only an empty one ends it.
        if (token.kind == Token::Nothing && token.text.isEmpty())
            break;
        tokens.push_back(Describe(token));
    }
    // Taken after the last token, so it tells how the reading ended and not how it began.
    if (status)
        *status = scaner.status;
    return tokens;
}

struct ScanCase
{
    // Shown when the case fails, so it should name the rule being tried.
    const char* what;
    const char* source;
    std::vector<std::string> tokens;
};

// In the expected strings, words and numbers have the code -1, while reserved words carry a code
// that is the same in any case: END, End and eNd are all 0. A delimiter has the code 0, and the
// relations >=, <= and <> have 1, 2 and 3. A quotation loses its marks. A closing bracket is cut
// as a word, and joins a letter directly before it.
const ScanCase kScanCases[] = {
    {"a delimiter directly before // goes with the comment", "a;//note\nb", {"2'a'-1", "2'b'-1"}},
    {"a blank keeps it", "a; //note\nb", {"2'a'-1", "3';'0", "2'b'-1"}},
    {"*/ ends a line comment", "a // note */ b", {"2'a'-1", "2'b'-1"}},
    {"block comments", "a /* x\ny */ b", {"2'a'-1", "2'b'-1"}},
    {"reserved words in any case", "END End eNd", {"4'END'0", "4'End'0", "4'eNd'0"}},
    {"their synonyms", "sequence OF Ancestors", {"4'sequence'15", "4'OF'16", "4'Ancestors'17"}},
    {"identifiers keep their case", "foo Foo", {"2'foo'-1", "2'Foo'-1"}},
    {"a number with a point", "12.5", {"1'12.5'-1=12.5"}},
    {"a digit followed by letters", "3a", {"0'3a'-1"}},
    {"a point before digits", ".5", {"3'.'0", "1'5'-1=5"}},
    {"a number and a point without digits", "3.x", {"0'3.'-1", "2'x'-1"}},
    {"> then = is a relation", "x>=1", {"2'x'-1", "3'>='1", "1'1'-1=1"}},
    {"< then = and < then >", "<= <>", {"3'<='2", "3'<>'3"}},
    {"= alone is a delimiter", "x = 1", {"2'x'-1", "3'='0", "1'1'-1=1"}},
    {"] after a letter belongs to the word", "a] ]", {"2'a]'-1", "2']'-1"}},
    {"] after a semicolon is a word", "a;]", {"2'a'-1", "3';'0", "2']'-1"}},
    {"a quotation", "\"hi there\" x", {"5'hi there'1", "2'x'-1"}},
    {"a last word of one letter", "a b", {"2'a'-1", "2'b'-1"}},
};

TEST(LsysScanning, WordsBecomeTokens)
{
    for (const ScanCase& c : kScanCases)
        EXPECT_EQ(TokensOf(c.source), c.tokens) << c.what;
}

// Only the final status matters here, so the tokens are ignored. "x y" is the ordinary end, for
// contrast with the broken sources.
TEST(LsysScanning, BrokenQuotationsAndCommentsSetTheStatus)
{
    struct
    {
        const char* source;
        int status;
    } cases[] = {
        {"\"ab\ncd\"", PreProcessor::LineBreakInQuotation},
        {"x \"never closed", PreProcessor::OpenAtEnd},
        {"x /* never closed", PreProcessor::OpenAtEnd},
        {"x y", PreProcessor::Exhausted},
    };
    for (const auto& c : cases)
    {
        int status = 0;
        TokensOf(c.source, &status);
        EXPECT_EQ(status, c.status) << c.source;
    }
}

// Counting starts at 1 and each line break adds one, blank lines included: the three breaks in
// "a\nb\n\nc" give 4.
TEST(LsysScanning, LinesAreCounted)
{
    LexData lex;
    Scaner scaner(GString("a\nb\n\nc"), lex);
    Token token;
    while (scaner.status == PreProcessor::Reading)
        scaner.readNext(token);
    EXPECT_EQ(scaner.line, 4);
    Scaner oneLine(GString("a b c"), lex);
    while (oneLine.status == PreProcessor::Reading)
        oneLine.readNext(token);
    EXPECT_EQ(oneLine.line, 1);
}

TEST(LsysScanning, NumbersFromText)
{
    // 12.5, 7 and -2.25 have exact float values and can be compared directly; 3.14 has none, so it
    // is given a tolerance. The last check works out as 1 * 10 + 10 = 20. The sign is tried with
    // atof only.
    EXPECT_EQ(Scaner::make_float("12.5"), 12.5f);
    EXPECT_EQ(Scaner::make_float("7"), 7.0f);
    EXPECT_NEAR(Scaner::make_float("3.14"), 3.14f, 1e-6f);
    EXPECT_EQ(Scaner::atof("-2.25"), -2.25f);
    // Characters are not checked: ':' counts as the digit 10.
    EXPECT_EQ(Scaner::make_float("1:"), 20.0f);
}

// The two overloads answer in opposite ways. With a string, 0 means equal, as with strcmp; with a
// character, true means equal. Swapping one for the other in a condition turns its meaning round.
TEST(LsysScanning, TokenComparison)
{
    Token t;
    t.text = "abc";
    EXPECT_EQ(t.is("abc"), 0);
    EXPECT_NE(t.is("abd"), 0);
    EXPECT_NE(t.is("ab"), 0);
    // The character has to be the whole text, not just its beginning.
    EXPECT_FALSE(t.is('a'));
    t.text = ";";
    EXPECT_TRUE(t.is(';'));
}

// The form of the string decides the kind of placement. With a part in angle brackets it names an
// entry in a library, whose last component is the name, "oak", and whose rest is the path,
// "trees/old". Without one, the whole string is a file name, blanks included.
TEST(LsysScanning, PlaceStringsGiveLibraryOrFilePlacements)
{
    std::unique_ptr<GObjectPlacement> library(
        Scaner::makeFromString("/tmp/plants.odb<trees/old/oak>>"));
    // Points into the object that the unique_ptr owns, so it must not be deleted or outlive it.
    auto* entry = g_cast<ODB_ObjectPlacement>(library.get());
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->get_object_resource_name().get_name().c_str(), "oak");
    EXPECT_EQ(entry->get_object_resource_name().get_path(), GResourcePath("trees/old"));

    std::unique_ptr<GObjectPlacement> file(Scaner::makeFromString("/tmp/a tree.l"));
    auto* onFile = g_cast<GObjectFilePlacement>(file.get());
    ASSERT_NE(onFile, nullptr);
    EXPECT_STREQ(onFile->get_filename().c_str(), "/tmp/a tree.l");
}

TEST(LsysScanning, SourcesFromPlaces)
{
    mrvtest::ScratchFolder folder("grammarcore-scan");
    const std::string source = folder.path() + "/tree.l";
    std::ofstream(source) << "OBJECT tree // a comment\n";
    const std::string other = folder.path() + "/text.obj";
    GText text("not a source");
    // Stores a valid object of another type, so that the later refusal comes from its type and not
    // from an unreadable file.
    ASSERT_TRUE(GObjectPlace(other.c_str(), 1).put(&text));

    // Has to exist before the scanners that fail, since it collects the texts of the message boxes
    // they raise.
    mrvtest::MessageBoxAnswer answer;
    LexData lex;
    Scaner fromFile(GObjectPlace(source.c_str(), 1), lex);
    Token token;
    fromFile.readNext(token);
    EXPECT_EQ(Describe(token), "4'OBJECT'9");
    fromFile.readNext(token);
    EXPECT_EQ(Describe(token), "2'tree'-1");
    EXPECT_TRUE(answer.boxes().empty());

    Scaner wrongKind(GObjectPlace(other.c_str(), 1), lex);
    // A scanner without a source is still constructed. The failure shows in its status and in one
    // message box.
    EXPECT_EQ(wrongKind.status, PreProcessor::NoSource);
    Scaner missing(GObjectPlace((folder.path() + "/none.l").c_str(), 1), lex);
    EXPECT_EQ(missing.status, PreProcessor::NoSource);
    const auto texts = answer.texts();
    // Must hold before the texts are indexed. They come in the order of the failures, the wrong
    // type first and then the missing file.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Invalid source type:\n");
    // Only the end of the text is looked for, because the path before it depends on where the
    // scratch folder lies.
    EXPECT_NE(texts[1].find("none.l\n\n-source not found! Check redirection, please."),
              std::string::npos);
}
} // namespace
