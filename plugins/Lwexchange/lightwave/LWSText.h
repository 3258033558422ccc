// LWSText: the token reader and the line writer of LightWave scene
// (`*.lws`) and motion (`*.mot`) text, which the scene record derives from.
//
// Text is read whole from memory, token by token: a token ends at white
// space (in rest-of-line mode only at a line end or a tab, so spaces stay in
// it), and is at most 511 characters long (the rest of a longer word is the
// next token). Each token knows its index in its line; a "{" or "}" that
// stands first on its line raises or lowers the brace depth. Read as a
// number, a token is an integer when C's strtol (base 0: "0x" hexadecimal,
// a leading 0 octal) takes it whole, else a real when strtod does, else a
// word. Line ends may be LF or CR LF.
//
// Written tokens are laid out one space apart; lines end with CR LF; reals
// have eight significant digits ("%.8g"). A word that begins with spaces
// keeps them, which is how indented lines are made.
//
// Reading and writing run under the decimal-point guard, so numbers use "."
// whatever the locale.
//
// Errors are thrown as LWSError with the index of the message (the five
// segments of string 5, LWMessages.h) and its texts; LWSEof is thrown when
// the text ends before a token begins, which readers take as the end.
#pragma once

#include "base/GString.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace LightWave
{
/// The text ended before a token began.
struct LWSEof
{
};

/// A syntax error (or an unsupported version) with the index of its
/// message and that message's texts.
struct LWSError
{
    enum Index
    {
        CantOpen = 0,
        Expected = 1,
        IntegerExpected = 2,
        RealExpected = 3,
        VersionNotSupported = 4,
    };
    int index = 0;
    std::string text1, text2;
};

/// Byte-wise equality of two texts.
inline bool SameText(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

/// A real truncated toward zero, within the range of int32 (0 for NaN).
int32_t TruncatedInt(double v);

class LWSText
{
public:
    enum Kind
    {
        Integer = 0,
        Real = 1,
        Word = 2,
    };
    enum Flags : unsigned
    {
        AsNumber = 1,
        RestOfLine = 2,
    };
    /// The longest token; a longer word is split.
    static constexpr int MaxToken = 511;

    LWSText();
    virtual ~LWSText();

    /// Starts reading `text` (kept by reference until reading ends).
    void begin_reading(const std::string& text);
    void end_reading();
    /// The next token (see the header's opening comment).
    const char* next_token(unsigned flags = 0);
    /// Throws LWSError 1 unless the current token is `keyword`.
    void expect_token(const char* keyword) const;
    /// next_token, then expect_token.
    void expect_keyword(const char* keyword);
    /// The next token as an integer; LWSError 2 unless it is one.
    int32_t read_int();
    /// The next token as hexadecimal digits without prefix; LWSError 2
    /// unless it is only such digits. An empty token gives 0.
    int32_t read_hex();
    /// The next token as a number; LWSError 3 unless it is one.
    double read_float();

    /// Starts writing into `text`.
    void begin_writing(std::string& text);
    void write_word(const char* word);
    void write_int(int32_t value);
    /// Lower-case digits without prefix.
    void write_hex(uint32_t value);
    void write_real(double value);
    void end_line();

    /// The text of message `index` (string 5 of the module) with its
    /// arguments: the texts and, where it names one, the current line.
    GString message_text(int index, const char* text1, const char* text2) const;

    const char* token() const { return m_token; }
    bool first_on_line() const { return m_token_index == 0; }
    /// Bytes not yet read.
    size_t bytes_left() const;

    int32_t m_token_kind = Word;
    /// -1 at the start of a line; while writing, the tokens on the line.
    int32_t m_token_index = -1;
    int32_t m_int = 0;
    double m_real = 0;
    /// Line ends passed; 0 on the first line.
    int32_t m_line = 0;
    int32_t m_brace_depth = 0;

protected:
    /// Reads tokens up to the "}" that closes the block whose "{" stands
    /// first on the current line, then one token more.
    void skip_block();

private:
    void put(const char* text);

    char m_token[MaxToken + 1] = {};
    const std::string* m_in = nullptr;
    size_t m_pos = 0;
    std::string* m_out = nullptr;
};
} // namespace LightWave
