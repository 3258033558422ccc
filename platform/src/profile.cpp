// Private-profile (ini) files.
#include "platform/registry.h"
#include "platform/src/files.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Each call parses the whole ini file into a list of sections, works on that list and, for a
// write, turns it back into text and replaces the file. Nothing is kept between calls, so a read
// sees what the last write left on disk. Load keeps comments, blank lines and unknown text as
// plain lines, and lookups skip them by their entry flag. The readers then pass their result
// through CopyText or CopyList, which cut it to the caller's buffer.
struct IniLine
{
    // The line as read, without its line end, so comments and spacing survive a rewrite.
    std::string text;
    std::string key; // for "key=value" lines
    bool entry = false;
};

struct IniSection
{
    std::string name; // empty for the lines before the first section
    // False for the leading section, which Serialise therefore writes without a bracket line.
    bool header = false;
    std::vector<IniLine> lines;
};

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Section and key names compare without regard to case.
bool Same(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// A null or empty name means win.ini. A bare name such as "app.ini" goes into the settings folder,
// while "sub\app.ini" becomes "sub/app.ini" and is used as it stands.
std::string IniPath(LPCSTR file)
{
    std::string p = file && *file ? file : "win.ini";
    for (char& c : p)
        if (c == '\\')
            c = '/';
    if (p.find('/') == std::string::npos)
        p = mrv::SettingsFolder() + "/" + p;
    return p;
}

std::vector<IniSection> Load(const std::string& path)
{
    // The nameless first section exists from the start, so sections.back() is valid for lines
    // above the first header, and an unreadable file yields just this one.
    std::vector<IniSection> sections(1);
    std::string text;
    if (!mrv::ReadWholeFile(path, &text))
        return sections;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        // A last line without a newline still counts.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string t = Trim(line);
        if (!t.empty() && t[0] == '[')
        {
            size_t close = t.find(']');
            IniSection s;
            // For "[abc]" the bracket closes at 4, so 3 characters are taken from 1. Without a
            // closing bracket the rest of the line is the name.
            s.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            s.header = true;
            sections.push_back(s);
            continue;
        }
        IniLine l;
        l.text = line;
        size_t eq = line.find('=');
        // Blank lines, lines starting with ';' and lines without '=' stay as text but are not
        // entries, so no lookup finds them.
        if (!t.empty() && t[0] != ';' && eq != std::string::npos)
        {
            l.entry = true;
            l.key = Trim(line.substr(0, eq));
        }
        sections.back().lines.push_back(l);
    }
    return sections;
}

std::string Serialise(const std::vector<IniSection>& sections)
{
    std::string out;
    for (const IniSection& s : sections)
    {
        if (s.header)
            out += "[" + s.name + "]\n";
        for (const IniLine& l : s.lines)
            out += l.text + "\n";
    }
    return out;
}

// The first match wins when a name occurs twice. The result points into the vector, so adding or
// erasing sections invalidates it.
IniSection* FindSection(std::vector<IniSection>& sections, const char* name)
{
    for (IniSection& s : sections)
        if (s.header && Same(s.name, name))
            return &s;
    return nullptr;
}

IniLine* FindKey(IniSection& s, const char* key)
{
    for (IniLine& l : s.lines)
        if (l.entry && Same(l.key, key))
            return &l;
    return nullptr;
}

// Expects an entry, whose text has a '='. Only the first '=' splits, so "a=b=c" gives "b=c". One
// pair of matching quotes is removed, which lets a value keep outer spaces; a lone quote stays.
std::string ValueOf(const IniLine& l)
{
    std::string v = Trim(l.text.substr(l.text.find('=') + 1));
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        v = v.substr(1, v.size() - 2);
    return v;
}

// Needs size of at least 1, since size - 1 is unsigned. With size 4, "hello" is stored as "hel"
// and 3 is returned.
DWORD CopyText(const std::string& s, LPSTR buffer, DWORD size)
{
    size_t n = std::min<size_t>(s.size(), size - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = 0;
    return DWORD(n);
}

/// A list of terminated texts ended by one more NUL, cut as Win32 does.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size)
{
    std::string all;
    for (const std::string& i : items)
        all += i + '\0';
    // "ab" and "c" make 5 bytes with their NULs and need 6 with the final one. A buffer of 6
    // returns 5; a buffer of 5 takes 3 bytes and two NULs and returns 3.
    if (all.size() + 1 <= size)
    {
        std::memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = 0;
        return DWORD(all.size() == 0 ? 0 : all.size());
    }
    // Too small for two NULs, and size - 2 below would wrap round.
    if (size < 2)
    {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

bool WriteIniFile(const std::string& path, std::vector<IniSection>& sections)
{
    return mrv::WriteFileAtomically(path, Serialise(sections));
}
} // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR file)
{
    if (!buffer || size == 0)
        return 0;
    std::vector<IniSection> sections = Load(IniPath(file));
    // A null section asks for the section names, and a null key further down for the keys of one
    // section.
    if (!section)
    {
        std::vector<std::string> names;
        for (const IniSection& s : sections)
            if (s.header)
                names.push_back(s.name);
        return CopyList(names, buffer, size);
    }
    IniSection* s = FindSection(sections, section);
    if (!key)
    {
        std::vector<std::string> keys;
        if (s)
            for (const IniLine& l : s->lines)
                if (l.entry)
                    keys.push_back(l.key);
        return CopyList(keys, buffer, size);
    }
    // A key that is present with an empty value yields the empty text, not the default.
    if (s)
        if (IniLine* l = FindKey(*s, key))
            return CopyText(ValueOf(*l), buffer, size);
    std::string d = defaultValue ? defaultValue : "";
    while (!d.empty() && d.back() == ' ')
        d.pop_back();
    return CopyText(d, buffer, size);
}

// Reads the leading decimal digits: "12px" gives 12 and "px" gives 0. The default is used just
// when the key is missing, not when its text is no number.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file)
{
    if (!section || !key)
        return UINT(defaultValue);
    std::vector<IniSection> sections = Load(IniPath(file));
    IniSection* s = FindSection(sections, section);
    IniLine* l = s ? FindKey(*s, key) : nullptr;
    if (!l)
        return UINT(defaultValue);
    std::string v = ValueOf(*l);
    UINT result = 0;
    for (char c : v)
    {
        if (c < '0' || c > '9')
            break;
        result = result * 10 + UINT(c - '0');
    }
    return result;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
    if (!section)
        return key || value ? FALSE : TRUE; // all null: nothing is cached to flush
    std::string path = IniPath(file);
    // Taken before Load and kept until return, so that reading, changing and writing form one
    // step.
    mrv::FileLock lock(path);
    std::vector<IniSection> sections = Load(path);
    IniSection* s = FindSection(sections, section);
    if (!key)
    {
        if (!s)
            return TRUE;
        // The pointer is turned into an index, as erase wants an iterator. The section's comments
        // go with it.
        sections.erase(sections.begin() + (s - sections.data()));
        return WriteIniFile(path, sections) ? TRUE : FALSE;
    }
    // A null value deletes the key. If it is not there, the call succeeds without touching the
    // file.
    if (!value)
    {
        if (!s)
            return TRUE;
        for (auto it = s->lines.begin(); it != s->lines.end(); ++it)
            if (it->entry && Same(it->key, key))
            {
                s->lines.erase(it);
                return WriteIniFile(path, sections) ? TRUE : FALSE;
            }
        return TRUE;
    }
    IniLine line;
    line.text = std::string(key) + "=" + value;
    line.key = key;
    line.entry = true;
    if (!s)
    {
        IniSection n;
        n.name = section;
        n.header = true;
        n.lines.push_back(line);
        sections.push_back(n);
    }
    else if (IniLine* l = FindKey(*s, key))
    {
        // The key keeps the spelling in the file but loses the spaces around '=': writing "colour"
        // over "Colour = 1" gives "Colour=2" for the value 2.
        l->text = std::string(l->key) + "=" + value;
    }
    else
    {
        // After the section's last entry, before its trailing blank lines.
        size_t at = s->lines.size();
        // With the lines "a=1", "", "" the index falls from 3 to 1, so the new entry follows "a=1"
        // and the blank lines still part it from the next section.
        while (at > 0 && Trim(s->lines[at - 1].text).empty())
            --at;
        s->lines.insert(s->lines.begin() + long(at), line);
    }
    return WriteIniFile(path, sections) ? TRUE : FALSE;
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file)
{
    if (!buffer || size == 0)
        return 0;
    std::vector<IniSection> sections = Load(IniPath(file));
    std::vector<std::string> lines;
    // Hands out whole "key=value" texts with any quotes left on, unlike a read of a single value.
    // A null or unknown section gives an empty list.
    if (IniSection* s = section ? FindSection(sections, section) : nullptr)
        for (const IniLine& l : s->lines)
            if (l.entry)
                lines.push_back(Trim(l.text));
    return CopyList(lines, buffer, size);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR file)
{
    return GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer, size, file);
}
