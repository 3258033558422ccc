/*
 * Implements a byte string over std::string, its loading from string tables, and number reading
 * that ignores the locale. Null C strings count as empty text in searches and comparisons, and
 * positions come back as int, with -1 for none. The format functions all end in vformat;
 * formatting by id first goes through loadString. That call consults a process-wide loader list,
 * which AddLoadStringFunc and RemoveLoadStringFunc change. ANSIDecimalPoint switches the calling
 * thread's locale for its lifetime, and gstr2d relies on it.
 */
#include "base/GString.h"

#include "base/BaseStrings.h"
#include "platform/module.h"

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Built on first use, so a loader can be added from a static initializer in another source file,
// whatever the initialization order.
GCallBackList& TheLoaders()
{
    static GCallBackList* loaders = new GCallBackList; // used until the process ends
    return *loaders;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

GString::GString(unsigned int id)
{
    loadString(id);
}

GString::GString(HINSTANCE module, unsigned int id)
{
    loadString(module, id);
}

int GString::compare(const char* s) const
{
    // Stops at the first null byte, whereas operator== between two GStrings compares their full
    // lengths.
    int r = std::strcmp(m_text.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int GString::compareNoCase(const char* s) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_text.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s ? s : "");
    for (;; ++a, ++b)
    {
        // Bytes from 128 up are compared by value, so they sort after ASCII and no locale can fold
        // them.
        int ca = (*a < 128) ? std::tolower(*a) : *a;
        int cb = (*b < 128) ? std::tolower(*b) : *b;
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

GString GString::extract(size_t start, size_t count) const
{
    // substr throws for a start beyond the end, so that case is answered here.
    if (start >= m_text.size())
        return GString();
    return GString(m_text.substr(start, count));
}

GString GString::right(size_t count) const
{
    if (count >= m_text.size())
        return *this;
    return GString(m_text.substr(m_text.size() - count));
}

int GString::find(const char* s, size_t from) const
{
    size_t p = m_text.find(s ? s : "", from);
    return p == std::string::npos ? -1 : int(p);
}

int GString::find(char c, size_t from) const
{
    size_t p = m_text.find(c, from);
    return p == std::string::npos ? -1 : int(p);
}

int GString::reverseFind(char c) const
{
    size_t p = m_text.rfind(c);
    return p == std::string::npos ? -1 : int(p);
}

bool GString::startsWith(const char* s) const
{
    size_t n = s ? std::strlen(s) : 0;
    return m_text.compare(0, n, s ? s : "") == 0 && m_text.size() >= n;
}

bool GString::endsWith(const char* s) const
{
    size_t n = s ? std::strlen(s) : 0;
    // The length test must come first: with a longer s, size() - n would wrap round and compare
    // would throw.
    return m_text.size() >= n && m_text.compare(m_text.size() - n, n, s ? s : "") == 0;
}

GString& GString::trimLeft()
{
    size_t i = 0;
    while (i < m_text.size() && IsSpace(m_text[i]))
        ++i;
    m_text.erase(0, i);
    return *this;
}

GString& GString::trimRight()
{
    size_t n = m_text.size();
    while (n > 0 && IsSpace(m_text[n - 1]))
        --n;
    m_text.resize(n);
    return *this;
}

GString& GString::trim()
{
    trimRight();
    return trimLeft();
}

GString& GString::toUpper()
{
    for (char& c : m_text)
        if (static_cast<unsigned char>(c) < 128)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

GString& GString::toLower()
{
    for (char& c : m_text)
        if (static_cast<unsigned char>(c) < 128)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

int GString::replace(const char* what, const char* with)
{
    if (!what || !*what)
        return 0;
    // Copies, because either argument may point into m_text, which the loop changes.
    const std::string w(what), r(with ? with : "");
    int count = 0;
    size_t p = 0;
    while ((p = m_text.find(w, p)) != std::string::npos)
    {
        m_text.replace(p, w.size(), r);
        // Skips the inserted text, so replacing "a" by "aa" ends. Matches do not overlap: "aaa"
        // with "aa" to "b" gives "ba" and a count of 1.
        p += r.size();
        ++count;
    }
    return count;
}

GString& GString::translate(char from, char to)
{
    std::replace(m_text.begin(), m_text.end(), from, to);
    return *this;
}

GString GString::segmentExcluding(char separator, int i) const
{
    if (i < 0)
        return GString();
    size_t start = 0;
    for (int k = 0; k < i; ++k)
    {
        size_t p = m_text.find(separator, start);
        if (p == std::string::npos)
            return GString();
        start = p + 1;
    }
    // For "a," and i = 1, start is 2, the text's size; substr accepts that and gives an empty
    // piece.
    size_t end = m_text.find(separator, start);
    return GString(
        m_text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

int GString::segmentCount(char separator) const
{
    // One more than the separators: "a,,b" has 3 pieces, and an empty text has 1.
    return int(std::count(m_text.begin(), m_text.end(), separator)) + 1;
}

GString& GString::vformat(const char* fmt, va_list args)
{
    if (!fmt)
    {
        m_text.clear();
        return *this;
    }
    va_list copy;
    // The first pass uses up the list it is given, so it gets a copy and args stays fresh for the
    // second.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0)
    {
        m_text.clear();
        return *this;
    }
    // n leaves out the terminator: 255 characters fit in small, 256 need the heap buffer. Both
    // paths finish formatting before m_text changes, so arguments may point into this string.
    if (size_t(n) < sizeof small)
    {
        m_text.assign(small, size_t(n));
        return *this;
    }
    std::string buffer(size_t(n) + 1, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    buffer.resize(size_t(n));
    m_text.swap(buffer);
    return *this;
}

GString& GString::format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args);
    va_end(args);
    return *this;
}

GString& GString::format(unsigned int id, ...)
{
    // A separate string keeps this text intact for the arguments. An id found nowhere leaves fmt
    // empty, and the result is then empty too.
    GString fmt;
    fmt.loadString(id);
    va_list args;
    va_start(args, id);
    vformat(fmt.c_str(), args);
    va_end(args);
    return *this;
}

GString GString::Format(const char* fmt, ...)
{
    GString s;
    va_list args;
    va_start(args, fmt);
    s.vformat(fmt, args);
    va_end(args);
    return s;
}

bool GString::loadString(unsigned int id)
{
    if (const char* s = MrvFindString(BaseModule(), id))
    {
        m_text = s;
        return true;
    }
    StringAsked asked{id, this};
    TheLoaders().call(0, &asked);
    // The return value rests on this flag alone, so a loader that sets the text must set it as
    // well.
    if (asked.found)
        return true;
    if (const char* s = MrvFindString(GetModuleHandleA(nullptr), id))
    {
        m_text = s;
        return true;
    }
    return false;
}

bool GString::loadString(HINSTANCE module, unsigned int id)
{
    if (const char* s = MrvFindString(module, id))
    {
        m_text = s;
        return true;
    }
    return false;
}

void GString::AddLoadStringFunc(GCallBackFunction f, void* data)
{
    TheLoaders().attach_callback(f, 0, data);
}

void GString::RemoveLoadStringFunc(GCallBackFunction f, void* data)
{
    TheLoaders().detach_callback(f, 0, data);
}

char* gnewstr(const char* s)
{
    if (!s)
        return nullptr;
    size_t n = std::strlen(s);
    // The extra byte holds the terminator; the caller releases the copy with delete[].
    char* copy = new char[n + 1];
    std::memcpy(copy, s, n + 1);
    return copy;
}

double gstr2d(const char* s)
{
    if (!s)
        return 0.0;
    // Lives until strtod has returned. In a locale with a decimal comma, "1.5" would otherwise
    // stop at 1.
    ANSIDecimalPoint guard;
    return std::strtod(s, nullptr);
}

namespace
{
locale_t CLocale()
{
    // Created once and never freed, so every guard can share it.
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
} // namespace

ANSIDecimalPoint::ANSIDecimalPoint() : m_previous(uselocale(CLocale())) {}

// Restores the locale on the thread that runs it, so a guard must end on the thread that made it,
// and nested guards in reverse order.
ANSIDecimalPoint::~ANSIDecimalPoint()
{
    uselocale(static_cast<locale_t>(m_previous));
}
