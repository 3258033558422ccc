// MString: the stand-in Maya's text, a byte string.
#pragma once

#include <string>

class MString
{
public:
    MString() = default;
    MString(const char* text) : m_text(text ? text : "") {}
    MString(std::string text) : m_text(std::move(text)) {}

    const char* asChar() const { return m_text.c_str(); }
    unsigned int length() const { return static_cast<unsigned int>(m_text.size()); }
    const std::string& str() const { return m_text; }

    MString& operator+=(const MString& other)
    {
        m_text += other.m_text;
        return *this;
    }
    friend MString operator+(MString a, const MString& b) { return a += b; }
    friend bool operator==(const MString& a, const MString& b) { return a.m_text == b.m_text; }
    friend bool operator!=(const MString& a, const MString& b) { return a.m_text != b.m_text; }

private:
    std::string m_text;
};
