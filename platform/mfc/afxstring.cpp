/*
 * Implements a byte string whose object is a single pointer to its text, with length and capacity
 * kept in a head just before the first character. Strings without a block of their own share one
 * static empty text, which is why writing code tests for it first. A change usually runs in three
 * steps: Reserve makes room, the bytes are copied in, and SetLength records the length and puts
 * the terminator back. Steps that may free or move the block must allow for a source lying inside
 * it. Work based on the stored length sees past zero bytes, while work handed to strcmp, strstr or
 * strcspn ends at the first one.
 */
#include "platform/mfc/afxstring.h"

#include "platform/mfc/afxexcept.h"
#include "platform/mfc/afxmodule.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// The shared empty string: never written, never freed.
struct EmptyBlock
{
    // Same layout as CString::Head followed by the text, so Header() can step back from
    // EmptyData() and read 0 and 0. That lets GetLength and GetAllocLength do without a test for
    // the empty string. Change both structures together.
    int length = 0;
    int capacity = 0;
    char text[4] = {0, 0, 0, 0};
};
// Initialised with constants, so it is ready before the constructor of any static CString runs.
EmptyBlock gEmpty;

char* EmptyData()
{
    return gEmpty.text;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
// Plain arithmetic in place of toupper keeps the locale out of it, and bytes above 127 miss the
// range whether char is signed or not. 'c' gives 99 - 97 + 65 = 67, which is 'C'.
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Null counts as length 0. The limit of INT_MAX / 2 means two lengths can be added in an int
// without overflow, which Insert and operator+ rely on.
int SafeLength(const char* text)
{
    if (!text)
        return 0;
    size_t n = strlen(text);
    if (n > size_t(INT_MAX / 2))
        AfxThrowMemoryException();
    return int(n);
}

// Bytes are compared as unsigned, so those above 127 sort after ASCII. Letters are folded to lower
// case, which puts '_' (95) before 'A' (folded to 97). The loop ends at the first difference or at
// a common terminator, where the result is 0.
int NoCaseCompare(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char x = (unsigned char)Lower(*a), y = (unsigned char)Lower(*b);
        if (x != y || !x)
            return int(x) - int(y);
    }
}
} // namespace

// ---- storage -----------------------------------------------------------------

CString::CString() noexcept : data_(EmptyData()) {}

// data_ must hold the empty text before Assign runs, because Assign and Reserve read the head
// behind it. The other constructors that fill the string start the same way.
CString::CString(const CString& other) : data_(EmptyData())
{
    Assign(other.data_, other.GetLength());
}

// The source gets the shared empty text, so its destructor has no block to free and it stays
// usable as "".
CString::CString(CString&& other) noexcept : data_(other.data_)
{
    other.data_ = EmptyData();
}

CString::CString(LPCSTR text) : data_(EmptyData())
{
    // Null has to be ruled out first: its value 0 also passes IS_INTRESOURCE and would be looked
    // up as string id 0.
    if (text && IS_INTRESOURCE(text))
        LoadString(UINT(reinterpret_cast<ULONG_PTR>(text)));
    else
        Assign(text, SafeLength(text));
}

CString::CString(LPCSTR text, int length) : data_(EmptyData())
{
    if (text && length > 0)
        Assign(text, length);
}

CString::CString(const unsigned char* text) : CString(reinterpret_cast<LPCSTR>(text)) {}

// A repeat of zero or less gives an empty string. Otherwise Reserve provides an own block first,
// since memset must not reach the shared empty text.
CString::CString(char ch, int repeat) : data_(EmptyData())
{
    if (repeat > 0)
    {
        Reserve(repeat, false);
        memset(data_, ch, size_t(repeat));
        SetLength(repeat);
    }
}

CString::CString(const std::string& text) : data_(EmptyData())
{
    if (text.size() > size_t(INT_MAX / 2))
        AfxThrowMemoryException();
    Assign(text.data(), int(text.size()));
}

CString::~CString()
{
    Release();
}

void CString::Release() noexcept
{
    // The allocation starts at the head, not at data_, so the head is what goes to free. Resetting
    // data_ afterwards keeps the string valid and makes a second call harmless.
    if (data_ != EmptyData())
        free(Header());
    data_ = EmptyData();
}

// Makes sure of an own block for at least capacity characters plus the terminator. With keep the
// old text moves along; without it a new block starts empty, but a block that is already large
// enough keeps its contents. Pointers into the old text are invalid after a reallocation. A failed
// allocation throws before the string has changed.
void CString::Reserve(int capacity, bool keep)
{
    if (capacity < 0 || capacity > INT_MAX / 2)
        AfxThrowMemoryException();
    if (data_ != EmptyData() && Header()->capacity >= capacity)
        return;
    // Just the shared empty string gets here with 0, since an own block has already passed the
    // test above. It therefore stays without a block, a case GetBuffer has to handle itself.
    if (capacity == 0)
        return;
    // Growth by half applies only when text is kept, so that repeated appends do not reallocate
    // each time. A block of 10 asked for 11 grows to 15; asked for 40 it gets exactly 40.
    int grown = capacity;
    if (keep && data_ != EmptyData())
        grown =
            std::max(capacity, std::min(INT_MAX / 2, Header()->capacity + Header()->capacity / 2));
    void* block = malloc(sizeof(Head) + size_t(grown) + 1);
    if (!block)
        AfxThrowMemoryException();
    Head* head = static_cast<Head*>(block);
    head->capacity = grown;
    head->length = 0;
    char* text = reinterpret_cast<char*>(head + 1);
    // The copy takes length + 1 bytes to include the terminator, and must come before Release
    // frees the old block.
    if (keep)
    {
        head->length = GetLength();
        memcpy(text, data_, size_t(head->length) + 1);
    }
    else
        text[0] = 0;
    Release();
    data_ = text;
}

// Callers must have reserved length characters first, because the terminator is written at
// data_[length]. On the shared empty text the call does nothing, which keeps that text unwritten.
void CString::SetLength(int length)
{
    if (data_ == EmptyData())
        return;
    Header()->length = length;
    data_[length] = 0;
}

void CString::Assign(const char* text, int length)
{
    // An own block is kept for reuse here, unlike in Empty, which frees it.
    if (length <= 0)
    {
        if (data_ != EmptyData())
            SetLength(0);
        return;
    }
    // A part of the present text already fits the block, so no Reserve is needed, and memmove
    // copes with the overlap. Assigning data_ + 2 with length 3 to "hello" leaves "llo".
    if (text >= data_ && text <= data_ + GetLength())
    {
        // Assigning a part of ourselves.
        memmove(data_, text, size_t(length));
        SetLength(length);
        return;
    }
    Reserve(length, false);
    memcpy(data_, text, size_t(length));
    SetLength(length);
}

void CString::Append(const char* text, int length)
{
    if (length <= 0)
        return;
    int old = GetLength();
    // Written as a subtraction so that the check itself cannot overflow.
    if (length > INT_MAX / 2 - old)
        AfxThrowMemoryException();
    // Growing would free the block that text points into, so a copy is appended instead. For "abc"
    // in a block of 3 added to itself, 3 + 3 > 3 takes this branch; the copy lies outside the
    // block, so the inner call goes straight on to Reserve.
    if (text >= data_ && text <= data_ + old && old + length > GetAllocLength())
    {
        CString copy(text, length);
        Append(copy.data_, length);
        return;
    }
    Reserve(old + length, true);
    memmove(data_ + old, text, size_t(length));
    SetLength(old + length);
}

void CString::Empty()
{
    Release();
}

char CString::GetAt(int index) const
{
    // The index of the terminator, equal to the length, is refused as well. An empty string
    // therefore throws for every index.
    if (index < 0 || index >= GetLength())
        AfxThrowInvalidArgException();
    return data_[index];
}

void CString::SetAt(int index, char ch)
{
    if (index < 0 || index >= GetLength())
        AfxThrowInvalidArgException();
    // Writing a zero byte leaves the stored length as it is; ReleaseBuffer() is what shortens the
    // string to the first zero.
    data_[index] = ch;
}

CString& CString::operator=(const CString& other)
{
    if (this != &other)
        Assign(other.data_, other.GetLength());
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    // Without this test a self-move would release the text and then take over the empty one.
    if (this != &other)
    {
        Release();
        data_ = other.data_;
        other.data_ = EmptyData();
    }
    return *this;
}

CString& CString::operator=(LPCSTR text)
{
    if (text && IS_INTRESOURCE(text))
        LoadString(UINT(reinterpret_cast<ULONG_PTR>(text)));
    else
        Assign(text, SafeLength(text));
    return *this;
}

CString& CString::operator=(const unsigned char* text)
{
    return *this = reinterpret_cast<LPCSTR>(text);
}

CString& CString::operator=(char ch)
{
    Assign(&ch, 1);
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    Append(other.data_, other.GetLength());
    return *this;
}

CString& CString::operator+=(LPCSTR text)
{
    Append(text, SafeLength(text));
    return *this;
}

CString& CString::operator+=(char ch)
{
    Append(&ch, 1);
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    CString r;
    // One reservation for the sum lets both Appends run without another allocation.
    r.Reserve(a.GetLength() + b.GetLength(), false);
    r.Append(a.data_, a.GetLength());
    r.Append(b.data_, b.GetLength());
    return r;
}

CString operator+(const CString& a, LPCSTR b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(LPCSTR a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

// ---- comparison -------------------------------------------------------------

int CString::Compare(LPCSTR text) const
{
    return strcmp(data_, text ? text : "");
}
int CString::CompareNoCase(LPCSTR text) const
{
    return NoCaseCompare(data_, text ? text : "");
}
int CString::Collate(LPCSTR text) const
{
    return strcoll(data_, text ? text : "");
}

int CString::CollateNoCase(LPCSTR text) const
{
    // Both sides are copied because folding works in place. Only ASCII letters are folded; the
    // order of the rest is left to strcoll.
    CString a(*this), b(text);
    a.MakeLower();
    b.MakeLower();
    return strcoll(a, b);
}

namespace
{
// All bytes, zeros included; the same order as strcmp for texts without them.
int CompareBytes(const CString& a, const CString& b)
{
    // Compares the common part first and lets the length decide a tie: "ab" against "abc" has n =
    // 2, memcmp gives 0, and 2 - 3 = -1 puts the shorter text first.
    int n = std::min(a.GetLength(), b.GetLength());
    int r = memcmp(LPCSTR(a), LPCSTR(b), size_t(n));
    if (r != 0)
        return r;
    return a.GetLength() - b.GetLength();
}
} // namespace

bool operator==(const CString& a, const CString& b)
{
    // Different lengths settle it without looking at the bytes.
    return a.GetLength() == b.GetLength() && CompareBytes(a, b) == 0;
}
// Against a plain pointer the comparison goes through strcmp and stops at the first zero byte,
// whereas two CStrings are compared over their full lengths.
bool operator==(const CString& a, LPCSTR b)
{
    return a.Compare(b) == 0;
}
bool operator==(LPCSTR a, const CString& b)
{
    return b.Compare(a) == 0;
}
bool operator!=(const CString& a, const CString& b)
{
    return !(a == b);
}
bool operator!=(const CString& a, LPCSTR b)
{
    return a.Compare(b) != 0;
}
bool operator!=(LPCSTR a, const CString& b)
{
    return b.Compare(a) != 0;
}
bool operator<(const CString& a, const CString& b)
{
    return CompareBytes(a, b) < 0;
}
bool operator<(const CString& a, LPCSTR b)
{
    return a.Compare(b) < 0;
}
// The operands are swapped for Compare, so the test on its sign is turned round: a < b holds when
// b compares greater than a.
bool operator<(LPCSTR a, const CString& b)
{
    return b.Compare(a) > 0;
}
bool operator>(const CString& a, const CString& b)
{
    return CompareBytes(a, b) > 0;
}
bool operator>(const CString& a, LPCSTR b)
{
    return a.Compare(b) > 0;
}
bool operator>(LPCSTR a, const CString& b)
{
    return b.Compare(a) < 0;
}
bool operator<=(const CString& a, const CString& b)
{
    return CompareBytes(a, b) <= 0;
}
bool operator<=(const CString& a, LPCSTR b)
{
    return a.Compare(b) <= 0;
}
bool operator<=(LPCSTR a, const CString& b)
{
    return b.Compare(a) >= 0;
}
bool operator>=(const CString& a, const CString& b)
{
    return CompareBytes(a, b) >= 0;
}
bool operator>=(const CString& a, LPCSTR b)
{
    return a.Compare(b) >= 0;
}
bool operator>=(LPCSTR a, const CString& b)
{
    return b.Compare(a) <= 0;
}

// ---- sub-strings -----------------------------------------------------------------

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // first is clamped before count, whose upper limit depends on it. Mid(3, 9) on "hello" gives
    // first = 3 and count = 2, so "lo"; a start past the end gives "".
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(data_ + first, count);
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(data_ + GetLength() - count, count);
}

CString CString::SpanIncluding(LPCSTR set) const
{
    // A null set acts as "": no character belongs to it, so the result is empty, while
    // SpanExcluding then runs to the first zero byte.
    return Left(int(strspn(data_, set ? set : "")));
}

CString CString::SpanExcluding(LPCSTR set) const
{
    return Left(int(strcspn(data_, set ? set : "")));
}

// ---- changes ------------------------------------------------------------------------

void CString::MakeUpper()
{
    for (int i = 0; i < GetLength(); ++i)
        data_[i] = Upper(data_[i]);
}

void CString::MakeLower()
{
    for (int i = 0; i < GetLength(); ++i)
        data_[i] = Lower(data_[i]);
}

void CString::MakeReverse()
{
    std::reverse(data_, data_ + GetLength());
}

int CString::Replace(char oldCh, char newCh)
{
    int count = 0;
    if (oldCh == newCh)
        return 0;
    for (int i = 0; i < GetLength(); ++i)
        if (data_[i] == oldCh)
        {
            data_[i] = newCh;
            ++count;
        }
    return count;
}

// The result is built in a separate std::string, so oldText and newText may point into this
// string. The search resumes after each hit and does not look at inserted text: "aaa" with "aa"
// replaced by "b" gives "ba" and a count of 1. A null newText deletes the matches.
int CString::Replace(LPCSTR oldText, LPCSTR newText)
{
    int oldLength = SafeLength(oldText);
    if (oldLength == 0)
        return 0;
    int count = 0;
    std::string out;
    const char* p = data_;
    const char* end = data_ + GetLength();
    while (p < end)
    {
        const char* hit =
            static_cast<const char*>(memmem(p, size_t(end - p), oldText, size_t(oldLength)));
        if (!hit)
            break;
        out.append(p, hit);
        if (newText)
            out.append(newText);
        p = hit + oldLength;
        ++count;
    }
    if (count)
    {
        out.append(p, end);
        if (out.size() > size_t(INT_MAX / 2))
            AfxThrowMemoryException();
        Assign(out.data(), int(out.size()));
        // Assign keeps the block when the text becomes empty; this gives it back.
        if (out.empty())
            Release();
    }
    return count;
}

int CString::Remove(char ch)
{
    int length = GetLength();
    // std::remove moves the kept bytes forward and returns their new end but does not shorten
    // anything, so SetLength has to follow.
    char* end = std::remove(data_, data_ + length, ch);
    int removed = int(data_ + length - end);
    if (removed)
        SetLength(length - removed);
    return removed;
}

int CString::Insert(int index, char ch)
{
    return Insert(index, CString(ch));
}

int CString::Insert(int index, LPCSTR text)
{
    int n = SafeLength(text);
    if (n == 0)
        return GetLength();
    index = std::clamp(index, 0, GetLength());
    // Copied first because text may point into this string, whose block Reserve can free and whose
    // tail is shifted below.
    CString inserted(text, n);
    int old = GetLength();
    Reserve(old + n, true);
    // The tail moves before the new text is written over its old place. Inserting "XY" at 1 into
    // "abcd" moves three bytes from 1 to 3 and then fills 1 and 2, giving "aXYbcd".
    memmove(data_ + index + n, data_ + index, size_t(old - index));
    memcpy(data_ + index, inserted.data_, size_t(n));
    SetLength(old + n);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    int length = GetLength();
    // A negative index becomes 0 without reducing count. Count is then cut to what is left:
    // Delete(4, 10) on "abcdef" removes 2 characters.
    if (index < 0)
        index = 0;
    if (count > 0 && index < length)
    {
        count = std::min(count, length - index);
        memmove(data_ + index, data_ + index + count, size_t(length - index - count));
        SetLength(length - count);
    }
    return GetLength();
}

void CString::TrimLeft()
{
    int i = 0;
    while (i < GetLength() && IsSpace(data_[i]))
        ++i;
    Delete(0, i);
}

void CString::TrimLeft(char target)
{
    int i = 0;
    while (i < GetLength() && data_[i] == target)
        ++i;
    Delete(0, i);
}

void CString::TrimLeft(LPCSTR targets)
{
    if (!targets)
        return;
    int i = 0;
    while (i < GetLength() && strchr(targets, data_[i]))
        ++i;
    Delete(0, i);
}

void CString::TrimRight()
{
    int n = GetLength();
    while (n > 0 && IsSpace(data_[n - 1]))
        --n;
    if (n != GetLength())
        SetLength(n);
}

void CString::TrimRight(char target)
{
    int n = GetLength();
    while (n > 0 && data_[n - 1] == target)
        --n;
    if (n != GetLength())
        SetLength(n);
}

void CString::TrimRight(LPCSTR targets)
{
    if (!targets)
        return;
    int n = GetLength();
    // strchr also finds the terminator of targets, so a zero byte in the text would count as a
    // match; the test on the byte itself ends the trim there.
    while (n > 0 && data_[n - 1] && strchr(targets, data_[n - 1]))
        --n;
    if (n != GetLength())
        SetLength(n);
}

// ---- searching ------------------------------------------------------------------------

int CString::Find(char ch) const
{
    return Find(ch, 0);
}

int CString::Find(char ch, int start) const
{
    if (start < 0)
        start = 0;
    if (start >= GetLength())
        return -1;
    // memchr runs over the stored length, so zero bytes inside the text do not stop the search and
    // can themselves be found.
    const void* hit = memchr(data_ + start, ch, size_t(GetLength() - start));
    return hit ? int(static_cast<const char*>(hit) - data_) : -1;
}

int CString::Find(LPCSTR sub) const
{
    return Find(sub, 0);
}

int CString::Find(LPCSTR sub, int start) const
{
    if (!sub)
        return -1;
    if (start < 0)
        start = 0;
    // A start equal to the length is allowed, unlike for a single character: an empty sub is found
    // there.
    if (start > GetLength())
        return -1;
    const char* hit = strstr(data_ + start, sub);
    return hit ? int(hit - data_) : -1;
}

int CString::ReverseFind(char ch) const
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (data_[i] == ch)
            return i;
    return -1;
}

int CString::FindOneOf(LPCSTR set) const
{
    if (!set || !*set)
        return -1;
    size_t n = strcspn(data_, set);
    return int(n) < GetLength() ? int(n) : -1;
}

// ---- formatting -------------------------------------------------------------------------

void CString::FormatV(LPCSTR format, va_list args)
{
    if (!format)
    {
        Empty();
        return;
    }
    va_list copy;
    // Measuring uses up a va_list, so the first pass works on a copy and args stays fresh for the
    // second.
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting error (negative) and an empty result (0) end alike, with an empty string.
    if (n <= 0)
    {
        Empty();
        return;
    }
    // Formatting goes to a separate string because the arguments may include this string's own
    // text. vsnprintf does not touch the head, so SetLength has to record n.
    CString out;
    out.Reserve(n, false);
    vsnprintf(out.data_, size_t(n) + 1, format, args);
    out.SetLength(n);
    *this = std::move(out);
}

void CString::Format(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::Format(UINT formatId, ...)
{
    CString format;
    // With an unknown id the format is "", and FormatV then leaves the string empty.
    format.LoadString(formatId);
    va_list args;
    va_start(args, formatId);
    FormatV(format, args);
    va_end(args);
}

BOOL CString::LoadString(UINT id)
{
    const char* text = AfxFindString(id);
    if (!text)
    {
        Empty();
        return FALSE;
    }
    Assign(text, SafeLength(text));
    return TRUE;
}

// ---- buffers ----------------------------------------------------------------------------

LPSTR CString::GetBuffer(int minLength)
{
    if (minLength < GetLength())
        minLength = GetLength();
    // Reserve(0) would leave the shared empty text in place, and the caller is about to write to
    // the buffer. Asking for 1 forces an own block.
    if (minLength == 0 && data_ == EmptyData())
        Reserve(1, false);
    else
        Reserve(minLength, true);
    return data_;
}

void CString::ReleaseBuffer(int newLength)
{
    if (data_ == EmptyData())
        return;
    // The search for the terminator is bounded by the capacity, so a buffer filled to the brim
    // without one is taken at full capacity. The block has one byte more, where SetLength writes
    // the terminator.
    if (newLength < 0)
        newLength = int(strnlen(data_, size_t(GetAllocLength())));
    newLength = std::min(newLength, GetAllocLength());
    SetLength(newLength);
}

LPSTR CString::GetBufferSetLength(int newLength)
{
    if (newLength < 0)
        newLength = 0;
    // At least 1 is requested so that even length 0 yields a block the caller may write to. Bytes
    // beyond the old text hold no defined value until the caller fills them.
    GetBuffer(std::max(newLength, 1));
    SetLength(newLength);
    return data_;
}

void CString::FreeExtra()
{
    if (data_ != EmptyData() && GetAllocLength() > GetLength())
    {
        // A copy is allocated at exactly its length, and the move then frees the larger block. For
        // an empty string the copy is the shared text, so no block remains.
        CString copy(data_, GetLength());
        *this = std::move(copy);
    }
}

// ---- %1 %2 templates -----------------------------------------------------------------------

void AfxFormatStrings(CString& result, LPCSTR pattern, const LPCSTR* texts, int count)
{
    // Built apart from result, since pattern or a text may point into it.
    CString out;
    for (const char* p = pattern ? pattern : ""; *p; ++p)
    {
        // Only one digit is read, so "%10" is the first text followed by '0'. A number beyond
        // count or a null text vanishes from the output, and a '%' without a digit from 1 to 9 is
        // copied as it stands. "%2-%1" with "a" and "b" gives "b-a".
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9')
        {
            int i = p[1] - '1';
            if (i < count && texts[i])
                out += texts[i];
            ++p;
        }
        else
            out += *p;
    }
    result = std::move(out);
}

void AfxFormatString1(CString& result, UINT id, LPCSTR text1)
{
    CString pattern;
    pattern.LoadString(id);
    AfxFormatStrings(result, pattern, &text1, 1);
}

void AfxFormatString2(CString& result, UINT id, LPCSTR text1, LPCSTR text2)
{
    CString pattern;
    pattern.LoadString(id);
    LPCSTR texts[2] = {text1, text2};
    AfxFormatStrings(result, pattern, texts, 2);
}
