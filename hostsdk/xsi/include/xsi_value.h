// The stand-in XSI's basic values: wide strings, status codes, typed
// values and their arrays, references to scene items, and times.
#pragma once

#include <cfloat>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace xsisim
{
struct Item;
struct ParameterData;
} // namespace xsisim

namespace XSI
{
/// A wide string.
class CString
{
public:
    CString() = default;
    CString(const wchar_t* text) : m_text(text ? text : L"") {}
    CString(std::wstring text) : m_text(std::move(text)) {}
    const wchar_t* GetWideString() const { return m_text.c_str(); }
    unsigned long Length() const { return (unsigned long)m_text.size(); }
    bool IsEmpty() const { return m_text.empty(); }
    const std::wstring& Text() const { return m_text; }
    CString operator+(const CString& other) const { return CString(m_text + other.m_text); }
    CString& operator+=(const CString& other)
    {
        m_text += other.m_text;
        return *this;
    }
    bool operator==(const CString& other) const { return m_text == other.m_text; }

private:
    std::wstring m_text;
};

/// A status code: 0 succeeded.
struct CStatus
{
    enum Code : long
    {
        OK = 0,
        False = 1,
        // E_FAIL and E_INVALIDARG, negative as 32-bit codes are.
        Fail = long(std::int32_t(0x80004005u)),
        InvalidArgument = long(std::int32_t(0x80070057u)),
    };
    long code = OK;
    CStatus() = default;
    CStatus(long value) : code(value) {}
    long GetCode() const { return code; }
    bool Succeeded() const { return code >= 0; }
    bool operator==(Code other) const { return code == other; }
};

/// What a reference points at: a scene item, one of its parameters, or the
/// function curve of a parameter.
class CRef
{
public:
    CRef() = default;
    explicit CRef(xsisim::Item* item, xsisim::ParameterData* parameter = nullptr,
                  bool curve = false)
        : m_item(item), m_parameter(parameter), m_curve(curve)
    {
    }
    /// False once the item is deleted.
    bool IsValid() const;
    xsisim::Item* Item() const { return m_item; }
    xsisim::ParameterData* Parameter() const { return m_parameter; }
    bool IsCurve() const { return m_curve; }
    bool operator==(const CRef& other) const
    {
        return m_item == other.m_item && m_parameter == other.m_parameter &&
               m_curve == other.m_curve;
    }

private:
    xsisim::Item* m_item = nullptr;
    xsisim::ParameterData* m_parameter = nullptr;
    bool m_curve = false;
};
using CRefArray = std::vector<CRef>;

/// A typed value: empty, a 32-bit integer, a double, a flag, a string or a
/// reference.
class CValue
{
public:
    enum DataType
    {
        siEmpty = 0,
        siInt4 = 3,
        siDouble = 5,
        siBool = 11,
        siString = 8,
        siRef = 13,
    };
    CValue() = default;
    CValue(long value) : m_value(value) {}
    CValue(int value) : m_value(long(value)) {}
    CValue(double value) : m_value(value) {}
    CValue(bool value) : m_value(value) {}
    CValue(const CString& value) : m_value(value) {}
    CValue(const wchar_t* value) : m_value(CString(value)) {}
    CValue(const CRef& value) : m_value(value) {}

    DataType GetType() const;
    bool IsEmpty() const { return m_value.index() == 0; }
    /// Numbers convert to each other; 0 for another type.
    double AsDouble() const;
    long AsLong() const;
    bool AsBool() const { return AsLong() != 0; }
    /// A string as it is, a number in decimal; empty otherwise.
    CString GetAsText() const;
    CRef AsRef() const;
    bool operator==(const CValue& other) const { return m_value == other.m_value; }

private:
    std::variant<std::monostate, long, double, bool, CString, CRef> m_value;
};
using CValueArray = std::vector<CValue>;
using CLongArray = std::vector<long>;
using CDoubleArray = std::vector<double>;

/// A time in frames.
class CTime
{
public:
    CTime(double frame = 1.0) : m_frame(frame) {}
    double GetTime() const { return m_frame; }
    operator double() const { return m_frame; }

private:
    double m_frame;
};
} // namespace XSI
