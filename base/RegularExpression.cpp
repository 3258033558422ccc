/*
 * Filters names in one of two ways, chosen when the pattern is set: text between slashes is
 * compiled by std::regex, while other text is kept as it is and split at ';' on each match.
 * Copying, assigning and reading from a stream all go through setPattern, so the pattern text, the
 * compiled expression and the invalid flag stay in step. A copy compiles the text again, so each
 * object owns and deletes its own expression.
 */
#include "base/RegularExpression.h"

#include "base/BaseStrings.h"
#include "base/FileSystem.h"
#include "base/GException.h"
#include "base/pstream.h"

#include <cstring>
// GCC 12 warns falsely inside <regex> when optimising with sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>

namespace
{
// Longer names are not given to the regular-expression engine, whose
// matching recurses with the length of the text.
const size_t kMaxRegexInput = 4096;
const uint8_t kStreamVersion = 1;
} // namespace

struct RegularExpression::Compiled
{
    std::regex expression;
};

RegularExpression::RegularExpression() = default;

RegularExpression::RegularExpression(const char* pattern)
{
    setPattern(pattern);
}

RegularExpression::RegularExpression(const RegularExpression& other)
{
    setPattern(other.m_pattern);
}

RegularExpression& RegularExpression::operator=(const RegularExpression& other)
{
    // Without this test m_pattern would be assigned from its own characters.
    if (this != &other)
        setPattern(other.m_pattern);
    return *this;
}

RegularExpression::~RegularExpression()
{
    delete m_compiled;
}

void RegularExpression::setPattern(const char* pattern)
{
    delete m_compiled;
    m_compiled = nullptr;
    m_invalid = false;
    m_pattern = pattern;
    size_t n = m_pattern.length();
    // A lone "/" has n = 1 and stays a wildcard pattern; "//" passes with an empty body and is
    // compiled.
    if (n < 2 || m_pattern[size_t(0)] != '/' || m_pattern[n - 1] != '/')
        return;
    std::string body = m_pattern.str().substr(1, n - 2);
    auto flags = std::regex_constants::ECMAScript | std::regex_constants::icase |
                 std::regex_constants::nosubs;
#if defined(__GLIBCXX__)
    // Matching by the automaton, in polynomial time, refusing back-references.
    flags |= std::regex_constants::__polynomial;
#endif
    try
    {
        m_compiled = new Compiled{std::regex(body, flags)};
    }
    catch (const std::regex_error&)
    {
        m_invalid = true;
    }
}

bool RegularExpression::isValid() const
{
    return !m_invalid;
}

bool RegularExpression::match(const char* name) const
{
    if (!name)
        return false;
    if (m_invalid)
        return false;
    if (m_compiled)
    {
        if (std::strlen(name) > kMaxRegexInput)
            return false;
        try
        {
            return std::regex_search(name, m_compiled->expression);
        }
        catch (const std::regex_error&)
        {
            return false;
        }
    }
    if (m_pattern.isEmpty())
        return true;
    const std::string& text = m_pattern.str();
    size_t i = 0;
    // With "oak*;pine" the pieces start at 0 and 5; the last j is the size, 9, so i becomes 10 and
    // the loop ends. Empty pieces are skipped, so a pattern of ";" alone takes no name.
    while (i <= text.size())
    {
        size_t j = text.find(';', i);
        if (j == std::string::npos)
            j = text.size();
        std::string one = text.substr(i, j - i);
        if (!one.empty() && FileSystem::MatchText(name, one.c_str()))
            return true;
        i = j + 1;
    }
    return false;
}

opstream& operator<<(opstream& out, const RegularExpression& expression)
{
    out.writeByte(kStreamVersion);
    return out << expression.getPattern();
}

ipstream& operator>>(ipstream& in, RegularExpression& expression)
{
    uint8_t version = in.readByte();
    in.check();
    if (version != kStreamVersion)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    GString pattern;
    in.readString(pattern);
    in.check();
    // Set last, so that an unknown version leaves the expression as it was.
    expression.setPattern(pattern);
    return in;
}
