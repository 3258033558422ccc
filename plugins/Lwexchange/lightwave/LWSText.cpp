// The token reader and line writer of LightWave scene text (see LWSText.h).
#include "plugins/Lwexchange/lightwave/LWSText.h"

#include "plugins/Lwexchange/lightwave/LWMessages.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace LightWave
{
namespace
{
/// strtol's answer where a long has 32 bits: out-of-range values stop at
/// the ends of the range.
/// White space, as C's isspace has it; a NUL byte counts as a tab.
bool IsSpace(char c)
{
    return c == 0 || std::isspace(static_cast<unsigned char>(c));
}

int32_t Clamped(long long v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

} // namespace

int32_t TruncatedInt(double v)
{
    if (std::isnan(v))
        return 0;
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : int32_t(v);
}

LWSText::LWSText() = default;
LWSText::~LWSText() = default;

void LWSText::begin_reading(const std::string& text)
{
    m_in = &text;
    m_pos = 0;
    m_token_index = -1;
    m_token[0] = 0;
    m_token_kind = Word;
}

void LWSText::end_reading()
{
    m_in = nullptr;
    m_pos = 0;
}

size_t LWSText::bytes_left() const
{
    return m_in ? m_in->size() - m_pos : 0;
}

const char* LWSText::next_token(unsigned flags)
{
    static const std::string kNothing;
    const std::string& in = m_in ? *m_in : kNothing;
    // White space before the token; every line end passed starts a line.
    while (m_pos < in.size() && IsSpace(in[m_pos]))
    {
        if (in[m_pos] == '\n')
        {
            m_token_index = -1;
            ++m_line;
        }
        ++m_pos;
    }
    if (m_pos >= in.size())
        throw LWSEof{};
    int length = 0;
    while (m_pos < in.size() && length < MaxToken)
    {
        const char c = in[m_pos];
        if (c == ' ' && !(flags & RestOfLine))
        {
            ++m_pos;
            break;
        }
        if (c != ' ' && IsSpace(c))
        {
            // A line end stays for the next call to count.
            if (c != '\n' && c != '\r')
                ++m_pos;
            break;
        }
        m_token[length++] = c;
        ++m_pos;
    }
    m_token[length] = 0;
    m_token_kind = Word;
    ++m_token_index;
    if (m_token_index == 0 && std::strcmp(m_token, "{") == 0)
    {
        ++m_brace_depth;
        return m_token;
    }
    if (m_token_index == 0 && std::strcmp(m_token, "}") == 0)
    {
        --m_brace_depth;
        return m_token;
    }
    if (flags & AsNumber)
    {
        ANSIDecimalPoint decimalPoint;
        char* end = nullptr;
        errno = 0;
        const long long i = std::strtoll(m_token, &end, 0);
        if (length > 0 && *end == 0)
        {
            m_token_kind = Integer;
            m_int = Clamped(i);
            m_real = m_int;
            return m_token;
        }
        // Finite decimal reals only, as the scene files write them: no
        // "inf", "nan", hexadecimal forms or values beyond a double.
        const double r = std::strtod(m_token, &end);
        if (length > 0 && *end == 0 && std::strspn(m_token, "0123456789+-.eE") == size_t(length) &&
            std::isfinite(r))
        {
            m_token_kind = Real;
            m_real = r;
            m_int = TruncatedInt(r);
        }
    }
    return m_token;
}

void LWSText::expect_token(const char* keyword) const
{
    if (std::strcmp(m_token, keyword) != 0)
        throw LWSError{LWSError::Expected, m_token, keyword};
}

void LWSText::expect_keyword(const char* keyword)
{
    next_token();
    expect_token(keyword);
}

int32_t LWSText::read_int()
{
    next_token(AsNumber);
    if (m_token_kind != Integer)
        throw LWSError{LWSError::IntegerExpected, m_token, {}};
    return m_int;
}

int32_t LWSText::read_hex()
{
    next_token();
    uint32_t value = 0;
    for (const char* c = m_token; *c; ++c)
    {
        const int digit = *c >= '0' && *c <= '9'   ? *c - '0'
                          : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10
                          : *c >= 'A' && *c <= 'F' ? *c - 'A' + 10
                                                   : -1;
        if (digit < 0)
            throw LWSError{LWSError::IntegerExpected, m_token, {}};
        value = value << 4 | uint32_t(digit);
    }
    m_token_kind = Integer;
    m_int = int32_t(value);
    m_real = value;
    return m_int;
}

double LWSText::read_float()
{
    next_token(AsNumber);
    if (m_token_kind == Word)
        throw LWSError{LWSError::RealExpected, m_token, {}};
    return m_token_kind == Real ? m_real : double(m_int);
}

void LWSText::skip_block()
{
    const int32_t outside = m_brace_depth - 1;
    while (m_brace_depth != outside)
        next_token();
    next_token();
}

// ---- writing ------------------------------------------------------------------------------

void LWSText::begin_writing(std::string& text)
{
    m_out = &text;
    m_token_index = 0;
    m_line = 0;
    m_brace_depth = 0;
}

void LWSText::put(const char* text)
{
    if (!m_out)
        return;
    if (m_token_index > 0)
        *m_out += ' ';
    *m_out += text;
    ++m_token_index;
}

void LWSText::write_word(const char* word)
{
    put(word ? word : "");
}

void LWSText::write_int(int32_t value)
{
    put(std::to_string(value).c_str());
}

void LWSText::write_hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    put(text);
}

void LWSText::write_real(double value)
{
    ANSIDecimalPoint decimalPoint;
    char text[64];
    // A zero is written without a sign, which the integer form of "-0"
    // would lose on reading.
    std::snprintf(text, sizeof text, "%.8g", value == 0 ? 0.0 : value);
    put(text);
}

void LWSText::end_line()
{
    if (m_out)
        *m_out += "\r\n";
    m_token_index = 0;
    ++m_line;
}

GString LWSText::message_text(int index, const char* text1, const char* text2) const
{
    const GString format = GString(MessageModule(), SceneMessages).segmentExcluding('|', index);
    const char* a = text1 ? text1 : "";
    const char* b = text2 ? text2 : "";
    GString text;
    switch (index)
    {
    case LWSError::CantOpen:
        text.format(format.c_str(), a);
        break;
    case LWSError::Expected:
        text.format(format.c_str(), b, m_line + 1, a);
        break;
    case LWSError::IntegerExpected:
    case LWSError::RealExpected:
        text.format(format.c_str(), m_line + 1, a);
        break;
    case LWSError::VersionNotSupported:
        text.format(format.c_str(), a, b);
        break;
    default:
        break;
    }
    return text;
}
} // namespace LightWave
