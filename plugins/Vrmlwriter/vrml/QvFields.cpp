/*
 * Reads field values from VRML text and stores the values a program sets. QvField::read clears the
 * default flag and calls the type's readValue; the list types share one readValue, which handles
 * brackets and commas and calls readOneValue for each element. Numbers, words and strings come
 * from QvTextInput. A reader that fails gives false, and QvField::read then adds a report with the
 * field's name, often after a more exact one from the reader itself.
 */
#include "plugins/Vrmlwriter/vrml/QvFields.h"

#include "plugins/Vrmlwriter/vrml/QvInput.h"

#include <algorithm>
#include <cstring>

void QvField::attach(QvNode* node)
{
    m_container = node;
    setDefault(true);
}

void QvField::setDefault(bool isDefault)
{
    m_flags = isDefault ? (m_flags | kDefaultFlag) : (m_flags & ~kDefaultFlag);
}

bool QvField::read(QvTextInput& in, const char* name)
{
    // Cleared before the value is read, so a field whose reading fails no longer counts as default
    // either.
    setDefault(false);
    if (readValue(in))
        return true;
    reportReadError(in, "Couldn't read value for field \"%s\"", name);
    return false;
}

namespace
{
template <class Field> QvField* NewField()
{
    return new Field;
}

struct FieldType
{
    const char* name;
    QvField* (*make)();
};

// Each name must equal what the class's getTypeName gives, since a declaration is matched against
// this table with an exact, case-sensitive comparison.
const FieldType kFieldTypes[] = {
    {"SFBitMask", NewField<QvSFBitMask>},   {"SFBool", NewField<QvSFBool>},
    {"SFColor", NewField<QvSFColor>},       {"SFEnum", NewField<QvSFEnum>},
    {"SFFloat", NewField<QvSFFloat>},       {"SFImage", NewField<QvSFImage>},
    {"SFLong", NewField<QvSFLong>},         {"SFMatrix", NewField<QvSFMatrix>},
    {"SFRotation", NewField<QvSFRotation>}, {"SFString", NewField<QvSFString>},
    {"SFVec2f", NewField<QvSFVec2f>},       {"SFVec3f", NewField<QvSFVec3f>},
    {"MFColor", NewField<QvMFColor>},       {"MFFloat", NewField<QvMFFloat>},
    {"MFLong", NewField<QvMFLong>},         {"MFString", NewField<QvMFString>},
    {"MFVec2f", NewField<QvMFVec2f>},       {"MFVec3f", NewField<QvMFVec3f>},
};

// For the plain arrays of the single-value fields; the overload below serves the std::array
// elements of lists. Numbers read before a failure stay stored, so the target may be left half
// new.
template <size_t N> bool ReadReals(QvTextInput& in, float (&values)[N])
{
    for (float& v : values)
        if (!in.read(v))
            return false;
    return true;
}

template <size_t N> bool ReadReals(QvTextInput& in, std::array<float, N>& values)
{
    for (float& v : values)
        if (!in.read(v))
            return false;
    return true;
}
} // namespace

QvField* QvField::createByTypeName(const char* typeName)
{
    for (const FieldType& type : kFieldTypes)
        if (std::strcmp(type.name, typeName) == 0)
            return type.make();
    // A type that is found comes back as a new heap object.
    return nullptr;
}

void QvSFBool::setValue(bool v)
{
    value = v ? 1 : 0;
    setDefault(false);
}

bool QvSFBool::readValue(QvTextInput& in)
{
    int32_t number = 0;
    // The number is tried first. That is harmless for a word, because a read that finds no digits
    // puts back what it took, so "TRUE" is still whole for readIdentifier.
    if (in.read(number))
    {
        if (number != 0 && number != 1)
        {
            reportReadError(in, "Illegal value for QvSFBool: %d (must be 0 or 1)", number);
            return false;
        }
        value = number;
        return true;
    }
    QvText word;
    if (!in.readIdentifier(word))
        return false;
    if (word == "TRUE" || word == "FALSE")
    {
        value = word == "TRUE" ? 1 : 0;
        return true;
    }
    reportReadError(in, "Unknown value (\"%s\") for QvSFBool (must be TRUE or FALSE)",
                    word.c_str());
    return false;
}

void QvSFFloat::setValue(float v)
{
    value = v;
    setDefault(false);
}

bool QvSFFloat::readValue(QvTextInput& in)
{
    return in.read(value);
}

void QvSFLong::setValue(int32_t v)
{
    value = v;
    setDefault(false);
}

bool QvSFLong::readValue(QvTextInput& in)
{
    return in.read(value);
}

void QvSFColor::setValue(float r, float g, float b)
{
    value[0] = r;
    value[1] = g;
    value[2] = b;
    setDefault(false);
}

bool QvSFColor::readValue(QvTextInput& in)
{
    return ReadReals(in, value);
}

void QvSFVec2f::setValue(float x, float y)
{
    value[0] = x;
    value[1] = y;
    setDefault(false);
}

bool QvSFVec2f::readValue(QvTextInput& in)
{
    return ReadReals(in, value);
}

void QvSFVec3f::setValue(float x, float y, float z)
{
    value[0] = x;
    value[1] = y;
    value[2] = z;
    setDefault(false);
}

bool QvSFVec3f::readValue(QvTextInput& in)
{
    return ReadReals(in, value);
}

void QvSFRotation::setValue(float x, float y, float z, float radians)
{
    axis[0] = x;
    axis[1] = y;
    axis[2] = z;
    angle = radians;
    setDefault(false);
}

bool QvSFRotation::readValue(QvTextInput& in)
{
    return ReadReals(in, axis) && in.read(angle);
}

void QvSFMatrix::setValue(const float* values)
{
    // `values` must point to 16 floats. They fill row after row: values[6] lands in value[1][2].
    std::copy(values, values + 16, &value[0][0]);
    setDefault(false);
}

bool QvSFMatrix::readValue(QvTextInput& in)
{
    for (auto& row : value)
        if (!ReadReals(in, row))
            return false;
    return true;
}

void QvSFString::setValue(const QvText& v)
{
    value = v;
    setDefault(false);
}

bool QvSFString::readValue(QvTextInput& in)
{
    return in.read(value);
}

void QvSFEnum::setValue(int32_t v)
{
    value = v;
    setDefault(false);
}

// `v` is left alone when no name matches, which lets the readers pass their own value as the
// target and keep it on failure.
bool QvSFEnum::findEnumValue(const QvSymbol& name, int32_t& v) const
{
    for (int i = 0; i < numEnums; ++i)
        if (enumNames[i] == name)
        {
            v = enumValues[i];
            return true;
        }
    return false;
}

bool QvSFEnum::readValue(QvTextInput& in)
{
    QvText word;
    if (!in.readIdentifier(word))
        return false;
    if (findEnumValue(QvSymbol(word), value))
        return true;
    reportReadError(in, "Unknown QvSFEnum enumeration value \"%s\"", word.c_str());
    return false;
}

bool QvSFBitMask::readValue(QvTextInput& in)
{
    // The names are ORed into the value, so it has to start from 0.
    value = 0;
    char c = 0;
    const bool got = in.read(c);
    if (got && c == '(')
    {
        for (;;)
        {
            QvText word;
            if (!in.readIdentifier(word))
                return false;
            // An empty word is passed over, so "()" gives 0. With A = 1 and B = 4, "(A | B)" goes
            // from 0 to 1 to 5.
            if (!word.empty())
            {
                int32_t bits = 0;
                if (!findEnumValue(QvSymbol(word), bits))
                {
                    reportReadError(in, "Unknown QvSFBitMask bit mask value \"%s\"", word.c_str());
                    return false;
                }
                value |= bits;
            }
            if (!in.read(c))
            {
                reportReadError(in, "EOF reached before '%c' in QvSFBitMask value", ')');
                return false;
            }
            if (c == ')')
                return true;
            if (c != '|')
            {
                reportReadError(in, "Expected '%c' or '%c', got '%c' in QvSFBitMask value", '|',
                                ')', c);
                return false;
            }
        }
    }
    // Without a parenthesis the character is the start of a single name, so it goes back before
    // the name is read.
    if (got)
        in.putBack(c);
    QvText word;
    if (!in.readIdentifier(word))
        return false;
    if (findEnumValue(QvSymbol(word), value))
        return true;
    reportReadError(in, "Unknown QvSFBitMask bit mask value \"%s\"", word.c_str());
    return false;
}

namespace
{
/// Pictures of VRML 1.0 have one to four components a pixel, and a side of
/// at most what the 16-bit width and height hold.
constexpr int32_t kMostComponents = 4;
constexpr int32_t kLongestSide = 32767;
} // namespace

void QvSFImage::setValue(int16_t w, int16_t h, int32_t c, const unsigned char* pixels)
{
    width = w;
    height = h;
    components = c;
    // Negative sizes count as 0, because converting them to size_t directly would ask for a huge
    // number of bytes. A picture of 2 x 3 pixels with 3 components takes 18 bytes from `pixels`.
    const size_t count =
        size_t(std::max<int>(w, 0)) * size_t(std::max<int>(h, 0)) * size_t(std::max(c, 0));
    bytes.assign(pixels, pixels + count);
    setDefault(false);
}

bool QvSFImage::readValue(QvTextInput& in)
{
    int32_t w = 0, h = 0, c = 0;
    if (!in.read(w) || !in.read(h) || !in.read(c))
        return false;
    // Emptied before the checks, so a refused size or a missing pixel leaves an empty picture and
    // not the old one or a part of the new.
    width = height = 0;
    components = 0;
    bytes.clear();
    // Pixels of no bytes are refused, since the loop below would read a number for each and store
    // nothing. A picture of size 0 x 0 with 0 components passes.
    const bool pixelsWithoutBytes = c == 0 && w > 0 && h > 0;
    if (w < 0 || h < 0 || c < 0 || w > kLongestSide || h > kLongestSide || c > kMostComponents ||
        pixelsWithoutBytes)
    {
        reportReadError(in, "Illegal size for QvSFImage: %d x %d with %d components", w, h, c);
        return false;
    }
    // The bytes grow as pixels are read, so that a size the text does not
    // hold fails at its first missing pixel instead of allocating it.
    std::vector<unsigned char> pixels;
    const size_t count = size_t(w) * size_t(h);
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t pixel = 0;
        if (!in.read(pixel))
            return false;
        // Takes the bytes from the highest used one down. With 3 components, 0xFF8040 gives 0xFF
        // (shift 16), 0x80 (shift 8) and 0x40 (shift 0); bits above the used bytes are dropped.
        for (int32_t k = c - 1; k >= 0; --k)
            pixels.push_back(static_cast<unsigned char>(pixel >> (8 * k)));
    }
    // The narrowing loses nothing, as both sides were checked against kLongestSide.
    width = int16_t(w);
    height = int16_t(h);
    components = c;
    bytes = std::move(pixels);
    return true;
}

// Accepts three forms: a single value without brackets, "[]" for an empty list, and a bracketed
// list with commas between the elements. A comma may also follow the last element. On failure the
// elements read so far stay in the list.
bool QvMField::readValue(QvTextInput& in)
{
    char c = 0;
    const bool got = in.read(c);
    if (!got || c != '[')
    {
        if (got)
            in.putBack(c);
        // The field may hold no element or many from before. It must have exactly one, as
        // readOneValue stores into an element that already exists.
        resize(1);
        return readOneValue(in, 0);
    }
    if (!in.read(c))
    {
        reportReadError(in, "Couldn't read value %d of field", 1);
        return false;
    }
    if (c == ']')
    {
        resize(0);
        return true;
    }
    // The character was read only to find an empty list; it is the start of the first element.
    in.putBack(c);
    int read = 0;
    for (;;)
    {
        // Elements the field already holds are overwritten in place, and the list grows by one
        // only when they run out.
        if (read >= m_num)
            resize(read + 1);
        if (!readOneValue(in, read))
        {
            reportReadError(in, "Couldn't read value %d of field", read + 1);
            return false;
        }
        ++read;
        if (!in.read(c))
        {
            reportReadError(in, "Couldn't read value %d of field", read);
            return false;
        }
        if (c == ',')
        {
            if (!in.read(c))
            {
                reportReadError(in, "Couldn't read value %d of field", read + 1);
                return false;
            }
            if (c == ']')
                break;
            // Not the closing bracket, so the character belongs to the next element.
            in.putBack(c);
            continue;
        }
        if (c == ']')
            break;
        reportReadError(in, "Expected '%c' or '%c' but got '%c' while reading value %d", ',', ']',
                        c, read);
        return false;
    }
    // Drops what is left of a longer old list: with 5 elements held and 2 read, the last 3 go.
    if (read < m_num)
        resize(read);
    return true;
}

// Like the other readOneValue methods, relies on readValue having resized the list so that `index`
// is within it.
bool QvMFColor::readOneValue(QvTextInput& in, int index)
{
    return ReadReals(in, m_values[size_t(index)]);
}

bool QvMFFloat::readOneValue(QvTextInput& in, int index)
{
    return in.read(m_values[size_t(index)]);
}

bool QvMFLong::readOneValue(QvTextInput& in, int index)
{
    return in.read(m_values[size_t(index)]);
}

// A string without quotes runs to the next white space and takes a comma or bracket on its way
// with it, so elements such as "a", "b" need their quotes to be told apart.
bool QvMFString::readOneValue(QvTextInput& in, int index)
{
    return in.read(m_values[size_t(index)]);
}

bool QvMFVec2f::readOneValue(QvTextInput& in, int index)
{
    return ReadReals(in, m_values[size_t(index)]);
}

bool QvMFVec3f::readOneValue(QvTextInput& in, int index)
{
    return ReadReals(in, m_values[size_t(index)]);
}
