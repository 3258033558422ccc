// CString: a byte string (UTF-8 or any other multi-byte text) with the
// interface of the application framework. Lengths and positions count
// bytes. Case changes and trimming touch ASCII characters only, so multi-byte
// sequences pass through unchanged.
#pragma once

#include "platform/module.h"
#include "platform/windef.h"

#include <cstdarg>
#include <string>
#include <type_traits>

class CString
{
public:
    CString() noexcept;
    CString(const CString& other);
    CString(CString&& other) noexcept;
    /// A null pointer gives an empty string; MAKEINTRESOURCE(id) loads
    /// string id through the framework's resource search.
    CString(LPCSTR text);
    CString(LPCSTR text, int length);
    CString(const unsigned char* text);
    explicit CString(char ch, int repeat = 1);
    CString(const std::string& text);
    ~CString();

    int GetLength() const { return Header()->length; }
    BOOL IsEmpty() const { return GetLength() == 0; }
    void Empty();
    int GetAllocLength() const { return Header()->capacity; }

    char GetAt(int index) const;
    void SetAt(int index, char ch);
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    char operator[](I index) const
    {
        return GetAt(int(index));
    }
    operator LPCSTR() const { return data_; }
    std::string str() const { return std::string(data_, size_t(GetLength())); }

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(LPCSTR text);
    CString& operator=(const unsigned char* text);
    CString& operator=(char ch);
    CString& operator+=(const CString& other);
    CString& operator+=(LPCSTR text);
    CString& operator+=(char ch);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCSTR b);
    friend CString operator+(LPCSTR a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    /// strcmp order: < 0, 0, > 0. A null pointer compares as "".
    int Compare(LPCSTR text) const;
    /// ASCII letters compared without regard to case.
    int CompareNoCase(LPCSTR text) const;
    /// Order of the current locale (strcoll).
    int Collate(LPCSTR text) const;
    int CollateNoCase(LPCSTR text) const;

    /// Sub-strings; positions and counts are clamped to the string.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    /// The leading run of characters that are (not) in the set.
    CString SpanIncluding(LPCSTR set) const;
    CString SpanExcluding(LPCSTR set) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();

    /// Number of replacements; an empty `old` replaces nothing.
    int Replace(char oldCh, char newCh);
    int Replace(LPCSTR oldText, LPCSTR newText);
    /// Removes every occurrence; returns how many.
    int Remove(char ch);
    /// Insert before index (clamped); returns the new length.
    int Insert(int index, char ch);
    int Insert(int index, LPCSTR text);
    /// Deletes count characters from index; returns the new length.
    int Delete(int index, int count = 1);

    /// Without argument: white space (blank, tab, CR, LF, VT, FF).
    void TrimLeft();
    void TrimLeft(char target);
    void TrimLeft(LPCSTR targets);
    void TrimRight();
    void TrimRight(char target);
    void TrimRight(LPCSTR targets);

    /// Position of the first match at or after `start`, -1 when none.
    int Find(char ch) const;
    int Find(char ch, int start) const;
    int Find(LPCSTR sub) const;
    int Find(LPCSTR sub, int start) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR set) const;

    /// printf formatting; a format that cannot be expanded leaves "".
    void Format(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
    void Format(UINT formatId, ...);
    void FormatV(LPCSTR format, va_list args);

    /// String id through the framework's resource search; FALSE (and an
    /// empty string) when no module has it.
    BOOL LoadString(UINT id);

    /// A writable buffer of at least minLength characters plus the NUL;
    /// ReleaseBuffer(-1) takes the length up to the first NUL.
    LPSTR GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);
    LPSTR GetBufferSetLength(int newLength);
    void FreeExtra();
    LPSTR LockBuffer() { return GetBuffer(0); }
    void UnlockBuffer() {}

private:
    struct Head
    {
        int length;
        int capacity;
    };
    Head* Header() const { return reinterpret_cast<Head*>(data_) - 1; }
    void Assign(const char* text, int length);
    void Append(const char* text, int length);
    void Reserve(int capacity, bool keep);
    void SetLength(int length);
    void Release() noexcept;

    char* data_;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCSTR b);
bool operator==(LPCSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCSTR b);
bool operator!=(LPCSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, LPCSTR b);
bool operator<(LPCSTR a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, LPCSTR b);
bool operator>(LPCSTR a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, LPCSTR b);
bool operator<=(LPCSTR a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, LPCSTR b);
bool operator>=(LPCSTR a, const CString& b);

/// Replaces "%1" (and "%2") in the string `id` by the given texts.
void AfxFormatString1(CString& result, UINT id, LPCSTR text1);
void AfxFormatString2(CString& result, UINT id, LPCSTR text1, LPCSTR text2);
/// The same on a given template; %1 to %9 stand for texts[0..count-1].
void AfxFormatStrings(CString& result, LPCSTR pattern, const LPCSTR* texts, int count);
