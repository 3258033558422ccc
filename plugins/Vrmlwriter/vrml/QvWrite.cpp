/*
 * Prints a node graph as VRML text: a node writes its header, then its fields through their own
 * write methods, then its children one level deeper, then its closing brace. Text collects in
 * local buffers that reach the stream when they end, so a buffer must be gone before another
 * writer uses the same stream. The indentation level and the record of defined names are globals
 * that all writers share, so only one file can be written at a time, with qvBeginWrittenNodes
 * called before it and qvEndWrittenNodes after it.
 */
#include "plugins/Vrmlwriter/vrml/QvWrite.h"

#include "plugins/Vrmlwriter/vrml/QvFieldTable.h"
#include "plugins/Vrmlwriter/vrml/QvFields.h"
#include "plugins/Vrmlwriter/vrml/QvLists.h"
#include "plugins/Vrmlwriter/vrml/QvNode.h"
#include "plugins/Vrmlwriter/vrml/QvNodes.h"

#include <charconv>
#include <cstring>
#include <ostream>
#include <string>

namespace
{
int g_writeLevel = 0;
// Owned here, and null outside the span from qvBeginWrittenNodes to qvEndWrittenNodes.
QvKeyDict* g_definitions = nullptr;

/// Values a line of a list of plain numbers, and of vectors.
constexpr int kValuesPerLine = 6;
// Nine values are three elements of three. WriteList breaks lines by counting values, so a line's
// count must be a multiple of the element's size, or a vector would be split.
constexpr int kVectorValuesPerLine = 9;
constexpr int kPixelsPerLine = 5;
constexpr int kSignificantDigits = 6;

/// Text gathered in a buffer of N characters and handed to the stream in
/// pieces; what is left goes when it ends.
template <size_t N> class Text
{
public:
    // Only a reference is kept, so the stream must outlive the buffer, whose destructor still
    // writes to it.
    explicit Text(std::ostream& out) : m_out(out) {}
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { flush(); }

    void put(char c)
    {
        // The buffer is emptied before the store, not after it, so it may stand full between
        // calls.
        if (m_size == N)
            flush();
        m_buffer[m_size++] = c;
    }
    void put(const char* text, size_t length)
    {
        // Written as a subtraction since m_size never exceeds N. A text longer than the whole
        // buffer goes straight to the stream, but only after what was gathered earlier, which
        // keeps the order.
        if (length > N - m_size)
        {
            flush();
            if (length > N)
            {
                m_out.write(text, std::streamsize(length));
                return;
            }
        }
        std::memcpy(m_buffer + m_size, text, length);
        m_size += length;
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void indent(int level)
    {
        for (int i = 0; i < level; ++i)
            put('\t');
    }
    /// As "%.6g" prints the float widened to double.
    void real(float value)
    {
        // The conversion writes directly into the buffer and its error code is not looked at, so
        // the space must be there beforehand. 32 is ample: a long case such as "-1.17549e-38"
        // takes 12 characters.
        room(32);
        // Six significant digits hide the noise of widening: 0.1f becomes 0.10000000149... and
        // prints as "0.1", while 1234567 prints as "1.23457e+06".
        const auto r = std::to_chars(m_buffer + m_size, m_buffer + N, double(value),
                                     std::chars_format::general, kSignificantDigits);
        m_size = size_t(r.ptr - m_buffer);
    }
    void integer(long long value)
    {
        // The longest value, "-9223372036854775808", takes 20 characters.
        room(24);
        const auto r = std::to_chars(m_buffer + m_size, m_buffer + N, value);
        m_size = size_t(r.ptr - m_buffer);
    }
    void hexByte(unsigned char byte)
    {
        // The high half comes first: byte 165 gives "a5".
        static const char digits[] = "0123456789abcdef";
        put(digits[byte >> 4]);
        put(digits[byte & 15]);
    }
    /// Between double quotes, with '"' and '\' escaped by a backslash;
    /// carriage returns right before a line feed are left out, as the reader
    /// reads such a pair as one line end, so that the text reads back as
    /// written.
    void quoted(const std::string& text)
    {
        std::string lines;
        for (char c : text)
        {
            // A loop rather than a single test, so that a run of carriage returns goes as a whole:
            // "a\r\r\n" becomes "a\n". A carriage return with no line feed after its run stays.
            while (c == '\n' && !lines.empty() && lines.back() == '\r')
                lines.pop_back();
            lines += c;
        }
        put('"');
        for (char c : lines)
        {
            if (c == '"' || c == '\\')
                put('\\');
            put(c);
        }
        put('"');
    }
    void flush()
    {
        if (m_size)
            m_out.write(m_buffer, std::streamsize(m_size));
        m_size = 0;
    }

private:
    // Makes n characters free. A flush frees N at most, so n must not be larger than the buffer.
    void room(size_t n)
    {
        if (N - m_size < n)
            flush();
    }

    std::ostream& m_out;
    char m_buffer[N];
    size_t m_size = 0;
};

using Line = Text<256>;
using Block = Text<8192>;

/// The field's name and a tab at the writers' level.
template <class T> void BeginField(T& text, const char* name)
{
    text.indent(g_writeLevel);
    text.put(name);
    text.put('\t');
}

/// A list of numbers: "name\t[", then " value" each, ",\t" between
/// elements of `perElement` values and a line break, one level deeper,
/// after every `perLine` values, and "]" right after the last.
template <class Value>
void WriteList(std::ostream& out, const char* name, int count, int perElement, int perLine,
               Value value)
{
    // Large lists fill this buffer many times over; nothing else may write to the stream until the
    // function returns.
    Block text(out);
    text.indent(g_writeLevel);
    text.put(name);
    text.put("\t[");
    // Widened before multiplying, so that a large count times the element size does not overflow
    // an int.
    const long long values = (long long)count * perElement;
    for (long long i = 0; i < values; ++i)
    {
        if (i > 0)
        {
            // The separator comes before the line break, so a broken line ends in ",\t". With four
            // vectors of three at nine a line, separators come before values 3, 6 and 9, and the
            // break before value 9 only.
            if (i % perElement == 0)
                text.put(",\t");
            if (i % perLine == 0)
            {
                text.put('\n');
                text.indent(g_writeLevel + 1);
            }
        }
        text.put(' ');
        // The callback gets the running number of the value over the whole list, not that of the
        // element.
        value(text, i);
    }
    // With a count of 0 the loop does not run and the line reads "name\t[]".
    text.put("]\n");
}

template <class Field>
void WriteVectors(std::ostream& out, const char* name, const Field& field, int perLine)
{
    // The running number is split by the element size: with three components, value 7 is component
    // 1 of element 2.
    constexpr int k = int(std::tuple_size_v<typename Field::Element>);
    WriteList(out, name, field.getNum(), k, perLine,
              [&field](Block& text, long long i) { text.real(field[int(i / k)][size_t(i % k)]); });
}
} // namespace

int qvWriteLevel()
{
    return g_writeLevel;
}

void qvSetWriteLevel(int level)
{
    g_writeLevel = level;
}

void qvBeginWrittenNodes()
{
    // Drops a record that an earlier write left behind; deleting null does nothing. A fresh record
    // makes each file define its names anew.
    delete g_definitions;
    g_definitions = new QvKeyDict;
}

void qvEndWrittenNodes()
{
    delete g_definitions;
    // Must be null again, as useOrDefine tests the pointer and would otherwise use the deleted
    // record.
    g_definitions = nullptr;
}

bool useOrDefine(QvNode* node)
{
    if (!g_definitions)
        return false;
    const uintptr_t name = node->getName().key();
    void* latest = nullptr;
    // Finding the name is not enough, the node must be the same one. For nodes A and B that share
    // a name, the order A, A, B, A gives DEF, USE, DEF, DEF.
    if (g_definitions->find(name, latest) && latest == node)
        return true;
    g_definitions->enter(name, node);
    return false;
}

void QvNode::write(std::ostream& out, QvTraversalState* state)
{
    // Kept in a local because the fields and children see the raised global level; it is put back
    // at the end so that the next sibling lines up with this node.
    const int level = g_writeLevel;
    {
        // This block ends the buffer before the fields and children write through buffers of their
        // own. Without it the header would reach the stream after them.
        Line text(out);
        text.indent(level);
        if (!m_name.isEmpty())
        {
            // The node is recorded before its children are written, so during a file write a named
            // node met again beneath itself comes out as "USE" while the name is still its own,
            // and the descent ends there.
            if (useOrDefine(this))
            {
                text.put("USE ");
                text.put(m_name.getString());
                text.put('\n');
                return;
            }
            text.put("DEF ");
            text.put(m_name.getString());
            text.put(' ');
        }
        text.put(getNodeName());
        text.put(" {\n");
    }
    g_writeLevel = level + 1;
    if (const QvFieldTable* table = getFieldTable())
        for (int i = 0; i < table->getNumFields(); ++i)
        {
            const QvField* field = table->getField(this, i);
            // A node whose fields all hold their defaults comes out as just its header and its
            // brace.
            if (!field->isDefault() && field->isWritable())
                field->write(out, table->getFieldName(i).getString());
        }
    // The class decides how many leading children are written; this may be fewer than the list
    // holds.
    const int children = writtenChildren();
    for (int i = 0; i < children; ++i)
        (*m_children)[i]->write(out, state);
    {
        Line text(out);
        text.indent(level + 1);
        text.put("}\n");
    }
    g_writeLevel = level;
}

void QvSFBool::write(std::ostream& out, const char* name) const
{
    Line text(out);
    BeginField(text, name);
    text.put(value ? "TRUE\n" : "FALSE\n");
}

void QvSFFloat::write(std::ostream& out, const char* name) const
{
    Line text(out);
    BeginField(text, name);
    text.real(value);
    text.put('\n');
}

void QvSFLong::write(std::ostream& out, const char* name) const
{
    Line text(out);
    BeginField(text, name);
    text.integer(value);
    text.put('\n');
}

namespace
{
/// "name\t", each value followed by a blank, "\n".
template <size_t N> void WriteComponents(std::ostream& out, const char* name, const float* values)
{
    Line text(out);
    BeginField(text, name);
    for (size_t i = 0; i < N; ++i)
    {
        text.real(values[i]);
        text.put(' ');
    }
    text.put('\n');
}
} // namespace

void QvSFColor::write(std::ostream& out, const char* name) const
{
    WriteComponents<3>(out, name, value);
}

void QvSFVec2f::write(std::ostream& out, const char* name) const
{
    WriteComponents<2>(out, name, value);
}

void QvSFVec3f::write(std::ostream& out, const char* name) const
{
    WriteComponents<3>(out, name, value);
}

void QvSFRotation::write(std::ostream& out, const char* name) const
{
    Line text(out);
    BeginField(text, name);
    // Unlike WriteComponents, this leaves no blank after the last value, the angle: "0 0 1 1.57".
    for (float a : axis)
    {
        text.real(a);
        text.put(' ');
    }
    text.real(angle);
    text.put('\n');
}

void QvSFMatrix::write(std::ostream& out, const char* name) const
{
    // Passes the matrix as sixteen floats lying one after another, row by row, all on one line.
    WriteComponents<16>(out, name, &value[0][0]);
}

void QvSFString::write(std::ostream& out, const char* name) const
{
    Block text(out);
    BeginField(text, name);
    text.quoted(value);
    text.put('\n');
}

void QvSFEnum::write(std::ostream& out, const char* name) const
{
    Line text(out);
    BeginField(text, name);
    // The first name that has the value is taken, should several share it.
    for (int i = 0; i < numEnums; ++i)
        if (enumValues[i] == value)
        {
            text.put(enumNames[i].getString());
            break;
        }
    text.put('\n');
}

void QvSFBitMask::write(std::ostream& out, const char* name) const
{
    Line text(out);
    BeginField(text, name);
    // A name for the whole value comes before any combination: with names for 1, 2, 4 and 7, the
    // value 7 is written as the one name for 7. Of several names with the same value the last one
    // wins.
    const char* exact = nullptr;
    for (int i = 0; i < numEnums; ++i)
        if (enumValues[i] == value)
            exact = enumNames[i].getString();
    if (exact)
        text.put(exact);
    else
    {
        // A value no single name has: the names whose bits make it up, as
        // "(SIDES | TOP)", which every reader takes.
        text.put('(');
        // Bits already named are removed, so a name covering them is not added as well. For SIDES
        // 1, TOP 2, BOTTOM 4, ALL 7 and the value 5: SIDES leaves 4, TOP does not fit, BOTTOM
        // leaves 0, ALL no longer fits, and the result is "(SIDES | BOTTOM)".
        int32_t rest = value;
        bool first = true;
        // A name with the value 0 would fit any rest, so it is passed over.
        for (int i = 0; i < numEnums; ++i)
            if (enumValues[i] != 0 && (enumValues[i] & rest) == enumValues[i])
            {
                if (!first)
                    text.put(" | ");
                text.put(enumNames[i].getString());
                rest &= ~enumValues[i];
                first = false;
            }
        text.put(')');
    }
    text.put('\n');
}

void QvSFImage::write(std::ostream& out, const char* name) const
{
    Block text(out);
    BeginField(text, name);
    text.integer(width);
    text.put(' ');
    text.integer(height);
    text.put(' ');
    text.integer(components);
    text.put(" \n");
    const int level = g_writeLevel + 1;
    text.indent(level);
    // Sizes of zero or less give no pixels; casting them unchecked would turn a negative one into
    // a huge count.
    const size_t pixels = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    const size_t perPixel = components > 0 ? size_t(components) : 0;
    // Bounded by the bytes actually held, whatever the sizes promise. With no components the total
    // is 0, so the divisions by perPixel below are not reached.
    const size_t total = std::min(pixels * perPixel, bytes.size());
    for (size_t i = 0; i < total; ++i)
    {
        // The bytes of a pixel form one hexadecimal number, first component highest: 255, 128, 0
        // become "0xff8000".
        if (i % perPixel == 0)
            text.put("0x");
        text.hexByte(bytes[i]);
        if (i % perPixel == perPixel - 1)
        {
            text.put(' ');
            // Counts finished pixels: with three components, the byte at index 14 ends pixel 5 and
            // breaks the line.
            if ((i / perPixel + 1) % kPixelsPerLine == 0)
            {
                text.put('\n');
                text.indent(level);
            }
        }
    }
    text.put('\n');
}

void QvMFColor::write(std::ostream& out, const char* name) const
{
    WriteVectors(out, name, *this, kVectorValuesPerLine);
}

void QvMFFloat::write(std::ostream& out, const char* name) const
{
    // With one value an element, each value after the first has a separator before it: "[ 1,\t
    // 2,\t 3]".
    WriteList(out, name, getNum(), 1, kValuesPerLine,
              [this](Block& text, long long i) { text.real((*this)[int(i)]); });
}

void QvMFLong::write(std::ostream& out, const char* name) const
{
    WriteList(out, name, getNum(), 1, kValuesPerLine,
              [this](Block& text, long long i) { text.integer((*this)[int(i)]); });
}

void QvMFString::write(std::ostream& out, const char* name) const
{
    Block text(out);
    text.indent(g_writeLevel);
    text.put(name);
    text.put("\t[");
    // One string a line, the first right behind the bracket. WriteList is not used, as it puts a
    // blank before each value and breaks lines by count.
    for (int i = 0; i < getNum(); ++i)
    {
        if (i > 0)
        {
            text.put(",\n");
            text.indent(g_writeLevel + 1);
        }
        text.quoted((*this)[i]);
    }
    text.put("]\n");
}

void QvMFVec2f::write(std::ostream& out, const char* name) const
{
    WriteVectors(out, name, *this, kValuesPerLine);
}

void QvMFVec3f::write(std::ostream& out, const char* name) const
{
    WriteVectors(out, name, *this, kVectorValuesPerLine);
}
