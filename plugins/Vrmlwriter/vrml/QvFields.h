// The field types of the VRML node library. Every property of a node is a
// typed field: single-value types ("SF...") hold one value, multiple-value
// types ("MF...") a list of elements. A field's default flag is set when it
// is made and attached to its node, and cleared when a value is read into
// it; a program that stores a value clears it in the same step (the
// setters below do). Writers leave out every field whose flag is set.
//
// A multiple-value field is made with exactly one element, which its node's
// constructor sets; reading a list grows it only as elements are actually
// read, and a list shorter than what the field held shrinks it.
#pragma once

#include "plugins/Vrmlwriter/vrml/QvNames.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class QvNode;
class QvTextInput;

using QvText = std::string;
using QvVec2f = std::array<float, 2>;
using QvVec3f = std::array<float, 3>;

class QvField
{
public:
    virtual ~QvField() = default;
    QvField(const QvField&) = delete;
    QvField& operator=(const QvField&) = delete;

    /// Makes `node` the field's container and sets the default flag.
    void attach(QvNode* node);
    QvNode* getContainer() const { return m_container; }
    bool isDefault() const { return (m_flags & kDefaultFlag) != 0; }
    void setDefault(bool isDefault);

    /// Clears the default flag and reads the value; a failure is reported
    /// ("Couldn't read value for field ...") and gives false.
    bool read(QvTextInput& in, const char* name);

    /// The type's name in a field declaration ("SFFloat", "MFVec3f", ...).
    virtual const char* getTypeName() const = 0;
    /// A new field of the named type; null for a name that is none.
    static QvField* createByTypeName(const char* typeName);

    /// False for an enumeration without names, which the writers leave out.
    virtual bool isWritable() const { return true; }
    /// Writes the field's line(s) under `name` at the writers' level.
    virtual void write(std::ostream& out, const char* name) const = 0;

protected:
    QvField() = default;
    virtual bool readValue(QvTextInput& in) = 0;

private:
    static constexpr uint32_t kDefaultFlag = 1;
    uint32_t m_flags = kDefaultFlag;
    QvNode* m_container = nullptr;
};

class QvSingleField : public QvField
{
};

class QvSFBool : public QvSingleField
{
public:
    int32_t value = 0;
    void setValue(bool v);
    const char* getTypeName() const override { return "SFBool"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readValue(QvTextInput& in) override;
};

class QvSFFloat : public QvSingleField
{
public:
    float value = 0;
    void setValue(float v);
    const char* getTypeName() const override { return "SFFloat"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readValue(QvTextInput& in) override;
};

class QvSFLong : public QvSingleField
{
public:
    int32_t value = 0;
    void setValue(int32_t v);
    const char* getTypeName() const override { return "SFLong"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readValue(QvTextInput& in) override;
};

/// Red, green, blue.
class QvSFColor : public QvSingleField
{
public:
    float value[3] = {0, 0, 0};
    void setValue(float r, float g, float b);
    const char* getTypeName() const override { return "SFColor"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readValue(QvTextInput& in) override;
};

class QvSFVec2f : public QvSingleField
{
public:
    float value[2] = {0, 0};
    void setValue(float x, float y);
    const char* getTypeName() const override { return "SFVec2f"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readValue(QvTextInput& in) override;
};

class QvSFVec3f : public QvSingleField
{
public:
    float value[3] = {0, 0, 0};
    void setValue(float x, float y, float z);
    const char* getTypeName() const override { return "SFVec3f"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readValue(QvTextInput& in) override;
};

/// An axis and an angle in radians.
class QvSFRotation : public QvSingleField
{
public:
    float axis[3] = {0, 0, 0};
    float angle = 0;
    void setValue(float x, float y, float z, float radians);
    const char* getTypeName() const override { return "SFRotation"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readValue(QvTextInput& in) override;
};

/// Four rows of four, written and read in storage order.
class QvSFMatrix : public QvSingleField
{
public:
    float value[4][4] = {};
    /// The sixteen values in storage order.
    void setValue(const float* values);
    const char* getTypeName() const override { return "SFMatrix"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readValue(QvTextInput& in) override;
};

class QvSFString : public QvSingleField
{
public:
    QvText value;
    void setValue(const QvText& v);
    const char* getTypeName() const override { return "SFString"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readValue(QvTextInput& in) override;
};

/// A value named by one of its class table's enumeration names. The names
/// and values belong to the class field table; the field only points at
/// them.
class QvSFEnum : public QvSingleField
{
public:
    int32_t value = 0;
    int numEnums = 0;
    const int32_t* enumValues = nullptr;
    const QvSymbol* enumNames = nullptr;

    void setValue(int32_t v);
    /// The value of the first name equal to `name`; false when none is.
    bool findEnumValue(const QvSymbol& name, int32_t& v) const;
    const char* getTypeName() const override { return "SFEnum"; }
    bool isWritable() const override { return numEnums > 0; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readValue(QvTextInput& in) override;
};

/// An OR of enumeration values: one name, or names joined by "|" within
/// parentheses.
class QvSFBitMask : public QvSFEnum
{
public:
    const char* getTypeName() const override { return "SFBitMask"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readValue(QvTextInput& in) override;
};

/// A picture: width × height pixels of `components` bytes each, rows from
/// the bottom, each pixel's bytes most significant first.
class QvSFImage : public QvSingleField
{
public:
    int16_t width = 0;
    int16_t height = 0;
    int32_t components = 0;
    std::vector<unsigned char> bytes;

    /// Takes width × height × components bytes.
    void setValue(int16_t w, int16_t h, int32_t c, const unsigned char* pixels);
    const char* getTypeName() const override { return "SFImage"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readValue(QvTextInput& in) override;
};

class QvMField : public QvField
{
public:
    /// The elements in use.
    int getNum() const { return m_num; }
    /// Makes the list hold `count` elements, keeping the first ones; 0 or
    /// less empties it.
    void resize(int count)
    {
        if (count != m_num)
            reallocate(count);
    }

protected:
    QvMField() = default;
    bool readValue(QvTextInput& in) override;
    virtual void reallocate(int count) = 0;
    virtual bool readOneValue(QvTextInput& in, int index) = 0;

    int m_num = 1;
};

template <class T> class QvMFieldOf : public QvMField
{
public:
    using Element = T;
    T& operator[](int index) { return m_values[size_t(index)]; }
    const T& operator[](int index) const { return m_values[size_t(index)]; }
    /// The elements, or null when there are none.
    const T* values() const { return m_values.empty() ? nullptr : m_values.data(); }
    T* values() { return m_values.empty() ? nullptr : m_values.data(); }
    /// Sets element `index`, growing the list to hold it, and clears the
    /// default flag.
    void setValue(int index, const T& v)
    {
        if (index >= m_num)
            resize(index + 1);
        m_values[size_t(index)] = v;
        setDefault(false);
    }
    /// Makes the list these elements and clears the default flag.
    void setValues(std::vector<T> elements)
    {
        m_values = std::move(elements);
        m_num = int(m_values.size());
        setDefault(false);
    }

protected:
    void reallocate(int count) override
    {
        if (count <= 0)
        {
            std::vector<T>().swap(m_values);
            m_num = 0;
            return;
        }
        m_values.resize(size_t(count));
        m_num = count;
    }

    std::vector<T> m_values = std::vector<T>(1);
};

/// Colours: red, green, blue.
class QvMFColor : public QvMFieldOf<QvVec3f>
{
public:
    const char* getTypeName() const override { return "MFColor"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readOneValue(QvTextInput& in, int index) override;
};

class QvMFFloat : public QvMFieldOf<float>
{
public:
    const char* getTypeName() const override { return "MFFloat"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readOneValue(QvTextInput& in, int index) override;
};

class QvMFLong : public QvMFieldOf<int32_t>
{
public:
    const char* getTypeName() const override { return "MFLong"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readOneValue(QvTextInput& in, int index) override;
};

class QvMFString : public QvMFieldOf<QvText>
{
public:
    const char* getTypeName() const override { return "MFString"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readOneValue(QvTextInput& in, int index) override;
};

class QvMFVec2f : public QvMFieldOf<QvVec2f>
{
public:
    const char* getTypeName() const override { return "MFVec2f"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readOneValue(QvTextInput& in, int index) override;
};

class QvMFVec3f : public QvMFieldOf<QvVec3f>
{
public:
    const char* getTypeName() const override { return "MFVec3f"; }
    void write(std::ostream& out, const char* name) const override;

protected:
    bool readOneValue(QvTextInput& in, int index) override;
};
