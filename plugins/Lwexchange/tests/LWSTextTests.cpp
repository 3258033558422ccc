// The scene-text tokenizer and its writing rules.
#include "plugins/Lwexchange/lightwave/LWSText.h"

#include <gtest/gtest.h>

#include <string>

using namespace LightWave;

namespace
{
/// Every token of a text with its kind, index, line and depth after it.
struct TokenRead
{
    std::string token;
    // The line counts from 0, though messages count from 1. The index starts again at 0 on each
    // line.
    int kind, index, line, depth;
    // Comparing the vectors of tokens needs this operator, and the default one covers all five
    // members.
    bool operator==(const TokenRead&) const = default;
};

// The end of the text arrives as an LWSEof exception, which is the only way out of the loop.
// Another exception is not caught and fails the test.
std::vector<TokenRead> ReadTokens(const std::string& text, unsigned flags = LWSText::AsNumber)
{
    LWSText lws;
    lws.begin_reading(text);
    std::vector<TokenRead> out;
    try
    {
        for (;;)
        {
            lws.next_token(flags);
            out.push_back(
                {lws.token(), lws.m_token_kind, lws.m_token_index, lws.m_line, lws.m_brace_depth});
        }
    }
    catch (const LWSEof&)
    {
    }
    return out;
}

// Googletest finds this function by its name and prints tokens with it when a comparison fails, in
// place of raw bytes.
void PrintTo(const TokenRead& r, std::ostream* os)
{
    *os << "'" << r.token << "' kind " << r.kind << " index " << r.index << " line " << r.line
        << " depth " << r.depth;
}
} // namespace

TEST(LWSTextReading, TokensWithTheirIndexLineAndDepth)
{
    const struct
    {
        const char* name;
        // A std::string with a given length can hold the NUL byte. Made from a plain literal, the
        // text would end at the "a".
        std::string text;
        std::vector<TokenRead> tokens;
    } cases[] = {
        {"a keyword and its number on the third line",
         "LWSC\r\n3\r\n  FirstFrame 1\r\n",
         {{"LWSC", 2, 0, 0, 0}, {"3", 0, 0, 1, 0}, {"FirstFrame", 2, 0, 2, 0}, {"1", 0, 1, 2, 0}}},
        {"no line end after the last token", "a\nb", {{"a", 2, 0, 0, 0}, {"b", 2, 0, 1, 0}}},
        {"a NUL byte, which parts tokens as a tab does",
         std::string("a\0b\t c", 6),
         {{"a", 2, 0, 0, 0}, {"b", 2, 1, 0, 0}, {"c", 2, 2, 0, 0}}},
        {"a brace first on its line, then later on one",
         "{ Envelope {\n}\nx }",
         {{"{", 2, 0, 0, 1},
          {"Envelope", 2, 1, 0, 1},
          {"{", 2, 2, 0, 1},
          {"}", 2, 0, 1, 0},
          {"x", 2, 0, 2, 0},
          {"}", 2, 1, 2, 0}}},
    };
    // In the last case only a brace that comes first on its line changes the depth. The second "{"
    // has index 2 and leaves it at 1, and the "}" after "x" leaves it at 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadTokens(c.text), c.tokens);
    }
}

TEST(LWSTextReading, NumbersAndWords)
{
    // Both number fields are filled for either kind, and a real is cut towards zero, so -2.75
    // gives -2. A leading 0 means octal, which makes "010" 8. An exponent makes a number real even
    // if it is whole.
    const struct
    {
        const char* token;
        int kind;
        int integer;
        double real;
    } cases[] = {
        {"1.5", LWSText::Real, 1, 1.5},       {"12", LWSText::Integer, 12, 12.0},
        {"1e3", LWSText::Real, 1000, 1000.0}, {"010", LWSText::Integer, 8, 8.0},
        {"-2.75", LWSText::Real, -2, -2.75},  {"0x1F", LWSText::Integer, 31, 31.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.token);
        LWSText lws;
        const std::string text = c.token;
        lws.begin_reading(text);
        lws.next_token(LWSText::AsNumber);
        EXPECT_EQ(lws.m_token_kind, c.kind);
        EXPECT_EQ(lws.m_int, c.integer);
        EXPECT_EQ(lws.m_real, c.real);
    }
    // The C library's strtod would take "inf", "nan" and "0x1p3" as numbers, but here they stay
    // words. So do tokens with something left over after the number, and "1e999", which is too
    // large for a double.
    for (const char* word : {"Envelope", "1g", "inf", "nan", "0x1p3", "1.5.2", "1e999"})
    {
        SCOPED_TRACE(word);
        LWSText lws;
        const std::string text = word;
        lws.begin_reading(text);
        lws.next_token(LWSText::AsNumber);
        EXPECT_EQ(lws.m_token_kind, LWSText::Word);
    }
}

TEST(LWSTextReading, ReadersThrowTheirMessages)
{
    const struct
    {
        const char* text;
        // Lambdas without captures fit this plain function pointer. The commas in the first one
        // step over three tokens, so that read_int meets the "x".
        int (*read)(LWSText&);
        int index;
        const char* message;
    } cases[] = {
        {"LWSC\n3\n  FirstFrame x",
         [](LWSText& t) { return t.next_token(), t.next_token(), t.next_token(), t.read_int(); },
         LWSError::IntegerExpected, "Integer number expected in line 3, found 'x'"},
        {"1g", [](LWSText& t) { return t.read_hex(); }, LWSError::IntegerExpected,
         "Integer number expected in line 1, found '1g'"},
        {"Key", [](LWSText& t) { return int(t.read_float()); }, LWSError::RealExpected,
         "Floating point number expected in line 1, found 'Key'"},
        {"\n\nEnvelop", [](LWSText& t) { return t.expect_keyword("Envelope"), 0; },
         LWSError::Expected, "'Envelope' expected in line 3, found 'Envelop'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        LWSText lws;
        const std::string text = c.text;
        lws.begin_reading(text);
        try
        {
            c.read(lws);
            // Reached only if the reader did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no error";
        }
        catch (const LWSError& e)
        {
            EXPECT_EQ(e.index, c.index);
            // The exception's index and texts do not include the line. The message takes it from
            // the reader, which still stands at the failed token.
            EXPECT_EQ(std::string(lws.message_text(e.index, e.text1.c_str(), e.text2.c_str())),
                      c.message);
        }
    }
    LWSText lws;
    const std::string hex = "10000000 ffffffff";
    lws.begin_reading(hex);
    EXPECT_EQ(lws.read_hex(), 268435456);
    // read_hex returns an int, so eight digits of f come back as -1. The cast restores the
    // unsigned id.
    EXPECT_EQ(uint32_t(lws.read_hex()), 0xFFFFFFFFu);
    EXPECT_EQ(std::string(lws.message_text(LWSError::VersionNotSupported, "a.lws", "2")),
              "Can't import 'a.lws': file version '2' is not supported");
}

TEST(LWSTextReading, RestOfLineKeepsSpacesAndLongTokensAreSplit)
{
    const std::string longWord(600, 'w');
    const std::string text = "AddNullObject Two  Words  \r\n" + longWord + "\n";
    LWSText lws;
    lws.begin_reading(text);
    lws.next_token();
    // One blank after the keyword is dropped, while the double blank inside and the two at the end
    // stay. The line end is not part of the token.
    EXPECT_STREQ(lws.next_token(LWSText::RestOfLine), "Two  Words  ");
    // A token holds at most 511 characters. The 600 letters give 511 and then 89, and the second
    // piece counts as a further token of the same line.
    EXPECT_EQ(lws.next_token(), std::string(511, 'w'));
    EXPECT_EQ(lws.m_line, 1);
    EXPECT_EQ(lws.next_token(), std::string(89, 'w'));
    EXPECT_EQ(lws.m_token_index, 1);
}

TEST(LWSTextWriting, TokensOneSpaceApartAndLinesEndingWithCRLF)
{
    LWSText lws;
    std::string text;
    lws.begin_writing(text);
    lws.write_word("AmbientColor");
    lws.write_real(1);
    lws.write_real(0.5);
    lws.write_real(0.25);
    lws.end_line();
    // Ending a line that has no tokens gives an empty line.
    lws.end_line();
    // Blanks inside a word are kept, which is how lines are indented, and no further blank goes
    // before the first token.
    lws.write_word("  Key");
    lws.write_int(-3);
    lws.write_hex(0x1000000A);
    // Reals are written with up to eight significant digits and no trailing zeros, so a third
    // becomes 0.33333333 and 30.0 becomes 30.
    lws.write_real(1.0 / 3);
    lws.write_real(30.0);
    lws.end_line();
    EXPECT_EQ(text, "AmbientColor 1 0.5 0.25\r\n\r\n  Key -3 1000000a 0.33333333 30\r\n");
}
