/*
 * Takes paths apart, joins them and compares them, mostly as plain text. A path is normalised when
 * it enters a GFile, and the helpers at the top rely on that, because they look for '/' alone.
 * They find the root, the start of the name and the dot of the extension, and the methods cut or
 * append at those places. Making a path absolute goes through expand, which needs the current
 * folder for a relative base; shrink and equals_to work on expanded copies, while compare stays
 * with the text as given.
 */
#include "base/GFile.h"

#include "base/FileSystem.h"
#include "base/RedirectionFile.h"
#include "base/pstream.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Bytes from 128 up are left alone, because what tolower makes of them depends on the locale and
// the order of two paths would then change with it.
inline unsigned char Fold(unsigned char c)
{
    return c < 128 ? static_cast<unsigned char>(std::tolower(c)) : c;
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char ca = Fold(static_cast<unsigned char>(a[i]));
        unsigned char cb = Fold(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one text begins the other, the shorter comes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Length of the root of a path: "/" -> 1, "C:/" -> 3, "C:" -> 2, else 0.
size_t RootLength(const std::string& p)
{
    if (!p.empty() && p[0] == '/')
        return 1;
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':')
        return (p.size() >= 3 && p[2] == '/') ? 3 : 2;
    return 0;
}

size_t NameStart(const std::string& p)
{
    // The root never belongs to the name, even where no slash follows it: "C:a.tif" has no '/', so
    // start is 0, and the root length 2 moves it to the 'a'.
    size_t slash = p.find_last_of('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    return std::max(start, RootLength(p));
}

// Position of the extension's dot in the name part, npos when none.
size_t ExtensionDot(const std::string& p)
{
    size_t start = NameStart(p);
    size_t dot = p.find_last_of('.');
    // The last dot of the whole path may lie in a folder: in "a.b/c" the dot is at 1 and the name
    // starts at 4, so there is no extension.
    if (dot == std::string::npos || dot <= start)
        return std::string::npos;
    return dot;
}

std::vector<std::string> Components(const std::string& p, size_t from)
{
    std::vector<std::string> parts;
    size_t i = from;
    while (i <= p.size())
    {
        size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        // Empty pieces are dropped, so "a//b/" gives "a" and "b". After a trailing slash i equals
        // the size, and this last round adds nothing.
        if (j > i)
            parts.push_back(p.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}
} // namespace

GString GFile::Normalize(const char* path)
{
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return GString(p);
}

GString GFile::Canonical(const char* path)
{
    std::string p = Normalize(path).str();
    if (p.empty())
        return GString();
    size_t root = RootLength(p);
    std::string prefix = p.substr(0, root);
    // "C:" without a slash (root 2) is relative to the drive's current folder, so it is not
    // absolute and a leading ".." must be kept after it.
    bool absolute = root == 1 || root == 3;
    std::vector<std::string> out;
    for (std::string& part : Components(p, root))
    {
        if (part == ".")
            continue;
        if (part == "..")
        {
            // A ".." cancels the part before it, unless that part is itself a kept "..". Above an
            // absolute root it vanishes: "/../a" becomes "/a". In a relative path it stays:
            // "a/../../c" pushes a, drops it, keeps "..", and ends as "../c".
            if (!out.empty() && out.back() != "..")
                out.pop_back();
            else if (!absolute)
                out.push_back(part);
            continue;
        }
        out.push_back(std::move(part));
    }
    std::string result = prefix;
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (i > 0)
            result += '/';
        result += out[i];
    }
    // "a/.." leaves nothing, but an empty text means no path at all, so the current folder is
    // written as ".".
    if (result.empty())
        result = ".";
    return GString(result);
}

bool GFile::IsAbsolute(const char* path)
{
    std::string p = Normalize(path).str();
    size_t root = RootLength(p);
    return root == 1 || root == 3;
}

GFile::GFile(const char* path) : GString(Normalize(path)) {}

GFile::GFile(const GString& path) : GString(Normalize(path)) {}

GFile::GFile(const std::string& path) : GString(Normalize(path.c_str())) {}

GFile::GFile(const char* folder, const char* name) : GString(Normalize(folder))
{
    add_name(name);
}

GFile& GFile::operator=(const char* path)
{
    GString::operator=(Normalize(path).c_str());
    return *this;
}

GFile& GFile::operator=(const GString& path)
{
    GString::operator=(Normalize(path).c_str());
    return *this;
}

GString GFile::get_name() const
{
    return GString(str().substr(NameStart(str())));
}

GString GFile::just_name() const
{
    return get_name();
}

GString GFile::get_directory() const
{
    return GString(str().substr(0, NameStart(str())));
}

GString GFile::get_extension() const
{
    size_t dot = ExtensionDot(str());
    return dot == std::string::npos ? GString() : GString(str().substr(dot));
}

GFile& GFile::remove_extension()
{
    size_t dot = ExtensionDot(str());
    if (dot != std::string::npos)
        str().erase(dot);
    return *this;
}

GFile& GFile::replace_extension(const char* extension)
{
    remove_extension();
    return add_extension(extension);
}

GFile& GFile::add_extension(const char* extension)
{
    // Nothing to add also means no dot, so replace_extension with an empty text just removes the
    // old extension.
    if (!extension || !*extension)
        return *this;
    if (*extension != '.')
        str() += '.';
    str() += Normalize(extension).str();
    return *this;
}

GFile& GFile::replace_name(const char* name)
{
    str().erase(NameStart(str()));
    str() += Normalize(name).str();
    return *this;
}

GFile& GFile::add_name(const char* name)
{
    std::string n = Normalize(name).str();
    if (n.empty())
        return *this;
    std::string& p = str();
    // No slash is put after a bare "C:", since "C:a" and "C:/a" name different places.
    if (!p.empty() && p.back() != '/' && !(p.size() == 2 && RootLength(p) == 2))
        p += '/';
    size_t skip = 0;
    while (skip < n.size() && n[skip] == '/' && !p.empty())
        ++skip;
    p += n.substr(skip);
    return *this;
}

bool GFile::is_absolute() const
{
    return IsAbsolute(c_str());
}

bool GFile::exists() const
{
    return FileSystem::Exists(c_str());
}

bool GFile::is_directory() const
{
    return FileSystem::IsDirectory(c_str());
}

GFile& GFile::expand(const char* base)
{
    if (isEmpty())
        return *this;
    if (is_absolute())
    {
        GString::operator=(Canonical(c_str()).c_str());
        return *this;
    }
    GFile full(base && *base ? base : "");
    // A relative base is itself hung below the current folder. With current folder "/home", base
    // "data" and path "../x.tif", full becomes "/home/data/../x.tif" and ends as "/home/x.tif".
    if (!full.is_absolute())
    {
        GFile cwd(FileSystem::GetCurrentDirectory());
        cwd.add_name(full);
        full = cwd;
    }
    full.add_name(c_str());
    GString::operator=(Canonical(full.c_str()).c_str());
    return *this;
}

bool GFile::shrink(const char* folder)
{
    if (!folder || !*folder || isEmpty())
        return false;
    // The work is done on expanded copies, so a path that turns out to lie elsewhere keeps its
    // spelling.
    GFile path(*this);
    path.expand();
    GFile root(folder);
    root.expand();
    std::vector<std::string> a = Components(path.str(), RootLength(path.str()));
    std::vector<std::string> b = Components(root.str(), RootLength(root.str()));
    if (CompareNoCase(path.str().substr(0, RootLength(path.str())),
                      root.str().substr(0, RootLength(root.str()))) != 0 ||
        a.size() <= b.size())
        return false;
    // Whole parts are compared, not characters, so "/data2/a" is not taken to lie in "/data".
    // "/data/img/a.tif" against "/DATA" matches one part and leaves "img/a.tif". The folder
    // itself, with no part left over, was refused above.
    for (size_t i = 0; i < b.size(); ++i)
        if (CompareNoCase(a[i], b[i]) != 0)
            return false;
    std::string rest;
    for (size_t i = b.size(); i < a.size(); ++i)
    {
        if (!rest.empty())
            rest += '/';
        rest += a[i];
    }
    GString::operator=(rest.c_str());
    return true;
}

bool GFile::redirect()
{
    if (isEmpty())
        return false;
    RedirectionFile* redirection = fpbase::GetRedirectionFile();
    if (!redirection)
        return exists();
    GString found;
    if (redirection->locate(c_str(), found))
    {
        GString::operator=(found.c_str());
        return true;
    }
    return false;
}

int GFile::compare(const char* other) const
{
    // The current folder plays no part here: "a.tif" and the full path of the same file differ,
    // although equals_to finds them equal.
    return CompareNoCase(Canonical(c_str()).str(), Canonical(other).str());
}

bool GFile::equals_to(const char* other) const
{
    GFile a(*this), b(other);
    // expand leaves an empty path empty, so this case is settled first: empty equals only empty.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    a.expand();
    b.expand();
    return CompareNoCase(a.str(), b.str()) == 0;
}

opstream& operator<<(opstream& out, const GFile& file)
{
    // Without the cast this operator would call itself.
    return out << static_cast<const GString&>(file);
}

ipstream& operator>>(ipstream& in, GFile& file)
{
    GString text;
    in.readString(text);
    // The assignment normalises, so paths stored with '\' arrive with '/'.
    file = text;
    return in;
}
