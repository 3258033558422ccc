/*
 * Turns VRML text into nodes. Characters come from the stream's buffer through get, and a stack of
 * put-back characters lets the token readers look ahead and undo. readNodeOrReference reads one
 * node; the node's readBody reads its fields and, for a group, calls back for each child, so
 * nesting in the text is recursion here. DEF enters a node in the reference table, USE looks it up
 * there, and the list of open nodes limits the depth and refuses a node inside itself. The header
 * line is checked once, at the first read.
 */
#include "plugins/Vrmlwriter/vrml/QvInput.h"

#include "plugins/Vrmlwriter/vrml/QvErrors.h"
#include "plugins/Vrmlwriter/vrml/QvLists.h"
#include "plugins/Vrmlwriter/vrml/QvNodes.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>

namespace
{
// The whole first line has to equal this text; even a blank at its end makes the header invalid.
const char kHeader[] = "#VRML V1.0 ascii";
constexpr float kHeaderVersion = 1.0f;
/// The header line, "#" included, is at most this long.
constexpr size_t kLongestHeader = 255;
constexpr size_t kLongestIdentifier = 255;
constexpr size_t kLongestNumber = 31;

// Plain comparisons do not depend on the C locale and take negative char values, for which isspace
// is undefined.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDecimal(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexadecimal(char c)
{
    return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// Appends the characters that pass `accept` to the text; the first that
/// does not is put back. Gives how many were taken.
size_t TakeWhile(QvTextInput& in, std::string& text, bool (*accept)(char))
{
    // Counts only what is added here, so a caller whose text already holds a sign can still tell
    // that no digit followed.
    size_t taken = 0;
    char c = 0;
    while (in.get(c))
    {
        if (!accept(c))
        {
            in.putBack(c);
            break;
        }
        text += c;
        ++taken;
    }
    return taken;
}
} // namespace

void reportReadError(const QvTextInput& in, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string message = qvFormat(format, args);
    va_end(args);
    qvErrorStream() << "VRML read error: " << message << "\n" << in.locationText() << "\n";
    qvErrorStream().flush();
}

// Starts afresh on another stream: names defined in the previous text are forgotten and the header
// is checked again. Only the address is kept, so the stream must outlive the reading.
void QvTextInput::setStream(std::istream& in)
{
    m_in = &in;
    m_line = 1;
    m_version = kHeaderVersion;
    m_headerRead = false;
    m_headerValid = true;
    m_references.clear();
    m_back.clear();
    m_open.clear();
}

float QvTextInput::getVersion()
{
    if (!m_headerRead)
        checkHeader();
    return m_version;
}

std::string QvTextInput::locationText() const
{
    char text[64];
    std::snprintf(text, sizeof text, "\tOccurred at line %3d", m_line);
    return text;
}

int QvTextInput::nextByte()
{
    // Works on the buffer directly, so the stream's own eof and fail flags are not set by reading;
    // use eof() of this class instead.
    std::streambuf* buffer = m_in->rdbuf();
    if (!buffer)
        return EOF;
    int c = buffer->sbumpc();
    // A line end of two characters is one, as a text-mode read gives it.
    if (c == '\r' && buffer->sgetc() == '\n')
        c = buffer->sbumpc();
    return c;
}

int QvTextInput::peekByte() const
{
    std::streambuf* buffer = m_in->rdbuf();
    return buffer ? buffer->sgetc() : EOF;
}

bool QvTextInput::get(char& c)
{
    // Put-back characters come first, the last one put back before the others.
    if (!m_back.empty())
    {
        c = m_back.back();
        m_back.pop_back();
    }
    else
    {
        if (!m_headerRead && !checkHeader())
            return false;
        // Kept as an int until the test, because as a char the byte 0xFF could not be told from
        // EOF.
        const int byte = nextByte();
        if (byte == EOF)
            return false;
        c = static_cast<char>(byte);
    }
    if (c == '\n')
        ++m_line;
    return true;
}

void QvTextInput::putBack(char c)
{
    m_back.push_back(c);
    // Undoes the count made by get, which will count the line end again when it gives it out.
    if (c == '\n')
        --m_line;
}

void QvTextInput::putBack(const char* text)
{
    // Pushed from the end, so that the text comes out in its original order: for "ab", first b
    // goes on the stack and then a.
    for (size_t i = std::char_traits<char>::length(text); i > 0; --i)
        putBack(text[i - 1]);
}

bool QvTextInput::eof() const
{
    return m_back.empty() && peekByte() == EOF;
}

// Reads with nextByte and not get, so it counts the line end itself. A first line that starts with
// "#" is used up whether it matches or not. Any other first character is pushed on the stack
// directly, since putBack would take off a line that was never counted.
bool QvTextInput::checkHeader()
{
    m_headerRead = true;
    const int first = nextByte();
    if (first == '#')
    {
        std::string line = "#";
        bool cut = false;
        int c = 0;
        while ((c = nextByte()) != EOF && c != '\n')
        {
            // A longer line is still read to its end, but marked as cut so that it cannot match.
            if (line.size() < kLongestHeader)
                line += static_cast<char>(c);
            else
                cut = true;
        }
        if (c == '\n')
            ++m_line;
        if (!cut && line == kHeader)
        {
            m_version = kHeaderVersion;
            return true;
        }
    }
    else if (first != EOF)
        m_back.push_back(static_cast<char>(first));
    reportReadError(*this, "File does not have a valid header string");
    m_headerValid = false;
    return false;
}

// Skips white space and comments from "#" to the end of the line. It fails only when the header
// check does; at the end of the input it gives true, and the next get fails instead.
bool QvTextInput::skipSpace()
{
    if (!m_headerRead && !checkHeader())
        return false;
    char c = 0;
    while (get(c))
    {
        if (IsSpace(c))
            continue;
        if (c != '#')
        {
            putBack(c);
            return true;
        }
        bool lineEnded = false;
        while (!lineEnded && get(c))
            lineEnded = c == '\n';
        if (!lineEnded)
        {
            reportReadError(*this, "EOF reached before end of comment");
            return true;
        }
    }
    return true;
}

bool QvTextInput::read(char& c)
{
    return skipSpace() && get(c);
}

// True with an empty name means that the input ended or that the next character, which stays
// unread, starts no identifier. Callers must therefore test the name as well as the result.
bool QvTextInput::readIdentifier(QvText& name)
{
    name.clear();
    if (!skipSpace())
        return false;
    char c = 0;
    if (!get(c))
        return true;
    if (!isIdentifierStart(c))
    {
        putBack(c);
        return true;
    }
    name += c;
    while (get(c))
    {
        if (!isIdentifierChar(c))
        {
            putBack(c);
            break;
        }
        // Further characters are read but dropped; left in the input, they would be taken for the
        // next token.
        if (name.size() < kLongestIdentifier)
            name += c;
    }
    return true;
}

bool QvTextInput::read(QvText& text)
{
    text.clear();
    if (!skipSpace())
        return false;
    char c = 0;
    if (!get(c))
        return false;
    if (c != '"')
    {
        // Without quotes the string runs to the next white space, with braces, brackets and commas
        // included.
        text += c;
        while (get(c))
        {
            if (IsSpace(c))
            {
                putBack(c);
                break;
            }
            text += c;
        }
        return true;
    }
    while (get(c))
    {
        if (c == '"')
            return true;
        char next = 0;
        if (c == '\\' && get(next))
        {
            if (next == '"' || next == '\\')
                c = next;
            else
                putBack(next);
        }
        text += c;
    }
    return false; // the input ended inside the quotes
}

// Reads decimal, octal or hexadecimal digits, with a sign only when `isSigned`. Without digits the
// sign is put back and the result is false, so the caller can try another kind of token.
bool QvTextInput::readInteger(int64_t& value, bool isSigned)
{
    if (!skipSpace())
        return false;
    std::string text;
    char c = 0;
    if (isSigned && get(c))
    {
        if (c == '-' || c == '+')
            text += c;
        else
            putBack(c);
    }
    const size_t signLength = text.size();
    if (TakeWhile(*this, text, IsDecimal) == 0)
    {
        putBack(text.c_str());
        return false;
    }
    int base = 10;
    // Only a lone "0" can start a hexadecimal number. For "0x1F" the text becomes "01F", without
    // the x, and the 0 is dropped further down, which leaves "1F" = 31.
    if (text.size() == signLength + 1 && text.back() == '0' && get(c))
    {
        char digit = 0;
        if ((c == 'x' || c == 'X') && get(digit))
        {
            if (IsHexadecimal(digit))
            {
                base = 16;
                text += digit;
                TakeWhile(*this, text, IsHexadecimal);
            }
            else
            {
                // Last read, first put back, so that the x comes out before the character after
                // it.
                putBack(digit);
                putBack(c);
            }
        }
        else
            putBack(c);
    }
    if (text.size() > kLongestNumber)
        return false;
    // As the C library converts it: "0x..." hexadecimal, a leading "0"
    // octal (up to the first digit that is none), else decimal; too large a
    // magnitude gives the largest 32-bit value of its sign.
    const bool negative = text[0] == '-';
    std::string digits = text.substr(signLength);
    if (base == 16)
        digits = digits.substr(1);
    else if (digits.size() > 1 && digits[0] == '0')
        base = 8;
    // "017" is read in base 8 and gives 15; "08" stops at the 8 and gives 0.
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    (void)end;
    const uint64_t limit =
        isSigned ? (negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX)) : UINT32_MAX;
    // from_chars stores nothing when the number is out of its range, so the error has to be tested
    // too. Signed, "3000000000" becomes 2147483647 and "-3000000000" becomes -2147483648;
    // unsigned, "4294967296" becomes 4294967295.
    if (error == std::errc::result_out_of_range || magnitude > limit)
        magnitude = limit;
    value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

bool QvTextInput::read(int32_t& value)
{
    int64_t v = 0;
    if (!readInteger(v, true))
        return false;
    value = int32_t(v);
    return true;
}

bool QvTextInput::read(uint32_t& value)
{
    int64_t v = 0;
    if (!readInteger(v, false))
        return false;
    value = uint32_t(v);
    return true;
}

// Takes "5", "5.", ".5" and "-1.5e3": at least one digit is needed before or after the point, and
// the exponent is optional. The text is gathered first and converted as a whole.
bool QvTextInput::read(double& value)
{
    if (!skipSpace())
        return false;
    std::string text;
    char c = 0;
    if (get(c))
    {
        if (c == '-' || c == '+')
            text += c;
        else
            putBack(c);
    }
    size_t digits = TakeWhile(*this, text, IsDecimal);
    if (get(c))
    {
        if (c == '.')
        {
            text += c;
            digits += TakeWhile(*this, text, IsDecimal);
        }
        else
            putBack(c);
    }
    if (digits == 0)
    {
        // A sign or point without digits goes back to the input.
        putBack(text.c_str());
        return false;
    }
    if (get(c))
    {
        if (c == 'e' || c == 'E')
        {
            std::string exponent(1, c);
            char sign = 0;
            if (get(sign))
            {
                if (sign == '-' || sign == '+')
                    exponent += sign;
                else
                    putBack(sign);
            }
            // Remembers where the number ends without its exponent. If no digit follows the "e",
            // everything from here is put back: "2e+x" gives 2 and leaves "e+x" unread.
            const size_t mark = text.size();
            text += exponent;
            if (TakeWhile(*this, text, IsDecimal) == 0)
            {
                putBack(text.c_str() + mark);
                text.resize(mark);
            }
        }
        else
            putBack(c);
    }
    if (text.size() > kLongestNumber)
        return false;
    // from_chars accepts a leading minus but no plus.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // The whole text must have been converted, and to a value in range: "1e999" is refused.
    return error == std::errc() && end == text.data() + text.size();
}

bool QvTextInput::read(float& value)
{
    double v = 0;
    // A magnitude beyond the largest float is refused: it would be written
    // as a text no reader takes.
    if (!read(v) || !(std::fabs(v) <= double(FLT_MAX)))
        return false;
    value = float(v);
    return true;
}

void QvTextInput::defineReference(const QvText& name, QvNode* node)
{
    m_references.enter(QvSymbol(name).key(), node);
    node->setName(QvSymbol(name));
}

QvNode* QvTextInput::findReference(const QvText& name) const
{
    void* node = nullptr;
    return m_references.find(QvSymbol(name).key(), node) ? static_cast<QvNode*>(node) : nullptr;
}

// True with a null node means that no node stands here: the next character starts no identifier,
// the input ended, or the word was NULL. A group takes this as the end of its children.
bool QvTextInput::readNodeOrReference(QvNode*& node)
{
    node = nullptr;
    QvText name;
    // readIdentifier fails only when the header check does, so this gives false.
    if (!readIdentifier(name))
        return m_headerValid;
    if (name.empty() || name == "NULL")
        return true;
    if (name == "USE")
        return resolveUse(node);
    return readNamedNode(name, node);
}

bool QvTextInput::resolveUse(QvNode*& node)
{
    QvText name;
    // The name is read as a string and ends at white space: "USE A }" names A, but "USE A}" names
    // "A}".
    if (!read(name))
    {
        reportReadError(*this, "Premature end of file after USE");
        return false;
    }
    node = findReference(name);
    if (!node)
    {
        reportReadError(*this, "Unknown reference \"%s\"", name.c_str());
        return false;
    }
    // An open node is one whose body is being read, so it encloses this place. Adding it as a
    // child would close a cycle in the node graph.
    if (std::find(m_open.begin(), m_open.end(), node) != m_open.end())
    {
        reportReadError(*this, "Reference \"%s\" inside the node it names", name.c_str());
        node = nullptr;
        return false;
    }
    return true;
}

// Reads a node from after its first word to its closing brace. The class name is that word, or for
// DEF the identifier after the reference name. On failure `node` is null.
bool QvTextInput::readNamedNode(const QvText& name, QvNode*& node)
{
    QvText referenceName, className;
    if (name == "DEF")
    {
        if (!read(referenceName) || !readIdentifier(className))
        {
            reportReadError(*this, "Premature end of file after DEF");
            return false;
        }
        if (referenceName.empty())
        {
            reportReadError(*this, "No name given after %s", "DEF");
            return false;
        }
        if (className.empty())
        {
            reportReadError(*this, "Invalid definition of %s", referenceName.c_str());
            return false;
        }
    }
    else
        className = name;

    const auto expect = [this](char wanted)
    {
        char c = 0;
        if (!read(c))
        {
            reportReadError(*this, "Expected '%c'; got EOF", wanted);
            return false;
        }
        if (c != wanted)
        {
            reportReadError(*this, "Expected '%c'; got '%c'", wanted, c);
            return false;
        }
        return true;
    };
    if (!expect('{'))
        return false;
    // Each open node stands for several nested calls, so this limit also bounds the use of the
    // call stack.
    if (m_open.size() >= size_t(kMaxDepth))
    {
        reportReadError(*this, "Nodes nested deeper than %d", kMaxDepth);
        return false;
    }
    // A node that fails is released here; nothing holds it yet.
    const auto release = [&node]
    {
        if (node)
        {
            node->ref();
            node->unref();
        }
        node = nullptr;
    };
    if (!readNodeOfClass(className, referenceName, node))
    {
        release();
        // Moves past the rest of the broken body. A child whose body failed has already skipped to
        // its own brace, so the parent's skip here looks for the parent's.
        skipToClosingBrace();
        return false;
    }
    if (!expect('}'))
    {
        release();
        return false;
    }
    return true;
}

bool QvTextInput::readNodeOfClass(const QvText& className, const QvText& referenceName,
                                  QvNode*& node)
{
    node = makeNodeForClass(className);
    if (!node)
        return false;
    // Defined before the body is read, so a USE of the name within the body is found and refused
    // as lying inside the node, and not reported as unknown.
    if (!referenceName.empty())
        defineReference(referenceName, node);
    m_open.push_back(node);
    const bool read = node->readBody(*this);
    // Taken off whether the body was read or not; a node left in the list would make later USEs of
    // it fail.
    m_open.pop_back();
    return read;
}

// Called after the opening brace has been read. A class that is not built in is accepted only if
// its body starts with the word "fields", followed by white space, as the word is read as a
// string.
QvNode* QvTextInput::makeNodeForClass(const QvText& className)
{
    if (QvNode* node = makeBuiltInNode(className.c_str()))
        return node;
    QvText token;
    if (!read(token) || token != "fields")
    {
        reportReadError(*this, "Unknown class \"%s\"", className.c_str());
        return nullptr;
    }
    QvUnknownNode* node = new QvUnknownNode;
    node->setClassName(className.c_str());
    // The word was read only as a test; the node's readBody expects to find it again.
    putBack("fields");
    return node;
}

void QvTextInput::skipToClosingBrace()
{
    // Starts at 1 for the brace the caller has already read. Braces are counted wherever they
    // stand, in strings and comments too.
    int depth = 1;
    char c = 0;
    while (depth > 0 && get(c))
    {
        if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
    }
}

namespace
{
/// Reads "fields [...]" when it stands first in a body.
bool ReadFieldSpecsFirst(QvTextInput& in, QvNode* node)
{
    QvText word;
    if (!in.readIdentifier(word))
        return false;
    if (word != "fields")
    {
        // Any other word goes back whole, to be read as the name of a field or of a child's class.
        in.putBack(word.c_str());
        return true;
    }
    if (node->getFieldTable()->readFieldSpecs(in, node))
        return true;
    reportReadError(in, "Bad field declarations for node");
    return false;
}
} // namespace

// A node that is not a group can hold only fields, so a name that is none is an error.
bool QvNode::readBody(QvTextInput& in)
{
    return ReadFieldSpecsFirst(in, this) && getFieldTable()->readFields(in, this, true);
}

// The order is fixed: declarations, fields, children. A name that is no field ends the fields and
// is put back, because it may be the class of the first child; from there on, each name is read as
// the start of a child.
bool QvGroup::readBody(QvTextInput& in)
{
    if (!isBuiltIn() && !ReadFieldSpecsFirst(in, this))
        return false;
    return getFieldTable()->readFields(in, this, false) && readChildren(in);
}

bool QvGroup::readChildren(QvTextInput& in)
{
    for (;;)
    {
        QvNode* child = nullptr;
        // A child that fails ends the reading of the group as well, which passes the failure up
        // through the enclosing nodes.
        if (!in.readNodeOrReference(child))
            return false;
        if (!child)
            return true;
        getChildren()->append(child);
    }
}

bool QvTexture2::readBody(QvTextInput& in)
{
    // A named picture would be read here; the library keeps only its name.
    return QvNode::readBody(in);
}
