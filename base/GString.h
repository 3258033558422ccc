// GString: the base library's byte string (multi-byte text, as the
// program's files and string tables hold it).
#pragma once

#include "base/CallBack.h"
#include "platform/windef.h"

#include <cstdarg>
#include <string>

class GString
{
public:
    GString() = default;
    GString(const char* s) : m_text(s ? s : "") {}
    GString(const char* s, size_t length) : m_text(s ? std::string(s, length) : std::string()) {}
    GString(const std::string& s) : m_text(s) {}
    GString(size_t count, char c) : m_text(count, c) {}
    /// String `id` of the string tables (see loadString); empty when absent.
    explicit GString(unsigned int id);
    /// String `id` of one module's string table; empty when absent.
    GString(HINSTANCE module, unsigned int id);

    operator const char*() const { return m_text.c_str(); }
    const char* c_str() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }
    std::string& str() { return m_text; }

    size_t length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.empty(); }
    void clear() { m_text.clear(); }
    char operator[](size_t i) const { return m_text[i]; }
    char& operator[](size_t i) { return m_text[i]; }
    char operator[](int i) const { return m_text[size_t(i)]; }
    char& operator[](int i) { return m_text[size_t(i)]; }

    GString& operator=(const char* s)
    {
        m_text = s ? s : "";
        return *this;
    }
    GString& operator+=(const GString& s)
    {
        m_text += s.m_text;
        return *this;
    }
    GString& operator+=(const char* s)
    {
        if (s)
            m_text += s;
        return *this;
    }
    GString& operator+=(char c)
    {
        m_text += c;
        return *this;
    }
    friend GString operator+(const GString& a, const GString& b)
    {
        return GString(a.m_text + b.m_text);
    }
    friend GString operator+(const GString& a, const char* b)
    {
        return GString(a.m_text + (b ? b : ""));
    }
    friend GString operator+(const char* a, const GString& b)
    {
        return GString((a ? a : "") + b.m_text);
    }
    friend GString operator+(const GString& a, char c) { return GString(a.m_text + c); }

    /// Byte-wise comparison (as _mbscmp): negative, 0 or positive.
    int compare(const char* s) const;
    int compare(const GString& s) const { return compare(s.c_str()); }
    /// Comparison without regard to the case of ASCII letters.
    int compareNoCase(const char* s) const;
    bool operator==(const GString& s) const { return m_text == s.m_text; }
    bool operator==(const char* s) const { return compare(s) == 0; }
    bool operator!=(const GString& s) const { return m_text != s.m_text; }
    bool operator!=(const char* s) const { return compare(s) != 0; }
    bool operator<(const GString& s) const { return m_text < s.m_text; }

    /// The `count` characters from `start` (fewer at the end; empty past it).
    GString extract(size_t start, size_t count = std::string::npos) const;
    GString left(size_t count) const { return extract(0, count); }
    GString right(size_t count) const;
    /// Position of the first (last) occurrence at or after `from`, -1 if none.
    int find(const char* s, size_t from = 0) const;
    int find(char c, size_t from = 0) const;
    int reverseFind(char c) const;
    bool startsWith(const char* s) const;
    bool endsWith(const char* s) const;

    GString& trimLeft();
    GString& trimRight();
    GString& trim();
    GString& toUpper();
    GString& toLower();
    /// Replaces every occurrence of `what` by `with`; returns the count.
    int replace(const char* what, const char* with);
    /// Replaces every character `from` by `to`.
    GString& translate(char from, char to);
    /// The i-th piece (from 0) of the text cut at every `separator`; empty
    /// when there are fewer pieces.
    GString segmentExcluding(char separator, int i) const;
    int segmentCount(char separator) const;

    /// printf-style formatting into this string; returns *this.
    GString& format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    GString& vformat(const char* fmt, va_list args);
    /// Formats with a format text taken from the string tables.
    GString& format(unsigned int id, ...);
    static GString Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    /// Loads string `id`: the base library's own table first, then every
    /// loader added with AddLoadStringFunc, then the program's own table.
    /// False (and the string unchanged) when no table holds it.
    bool loadString(unsigned int id);
    /// Loads string `id` from one module's table only.
    bool loadString(HINSTANCE module, unsigned int id);

    /// What a loader of strings is called with as its information: the id
    /// asked and the string it sets when it holds the text. A loader called
    /// after another found it leaves it.
    struct StringAsked
    {
        unsigned int id;
        GString* text;
        bool found = false;
    };
    /// Adds a loader: a call-back function called with a StringAsked as its
    /// information (the reason is 0). Loaders are asked in the order added.
    static void AddLoadStringFunc(GCallBackFunction f, void* data);
    static void RemoveLoadStringFunc(GCallBackFunction f, void* data);

private:
    std::string m_text;
};

/// A heap copy of s (new[]), or null for null.
char* gnewstr(const char* s);
/// Text to double with "." as the decimal point whatever the locale.
double gstr2d(const char* s);

/// While alive, the C library formats and reads numbers with "." as the
/// decimal point.
class ANSIDecimalPoint
{
public:
    ANSIDecimalPoint();
    ~ANSIDecimalPoint();
    ANSIDecimalPoint(const ANSIDecimalPoint&) = delete;
    ANSIDecimalPoint& operator=(const ANSIDecimalPoint&) = delete;

private:
    void* m_previous;
};
