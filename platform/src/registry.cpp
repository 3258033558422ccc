// The registry: a tree per root kept in one text file shared by processes.
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/src/files.h"

#include <ctime>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace
{
constexpr DWORD kMaxValueSize = 16u << 20;
// The limit holds for each component of a path, not the whole path, and applies both to callers'
// names and to names in the file.
constexpr size_t kMaxNameLength = 255;
// The order must match RootIndex and Store::roots, which share the same index. The texts are also
// part of the file format, since Parse accepts only these spellings.
const char* const kRootNames[3] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

// Folds only A to Z and leaves other bytes alone, so the result does not depend on the process's
// locale and a name finds the same entry in every process.
std::string Lower(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// The data is the raw bytes as the caller gave them, so a text normally includes its final zero.
// An empty name denotes the key's default value.
struct Value
{
    std::string name;
    DWORD type;
    std::string data;
};

// A node owns its subtree, so clearing or erasing a child frees everything below it. Children are
// ordered by lower-case name and values by when they were added; the enumeration functions expose
// both orders through their indices.
struct Node
{
    std::string name;
    std::map<std::string, std::unique_ptr<Node>> children; // by lower-case name
    std::vector<Value> values;

    // Compares without regard to case. The pointer refers into the vector, so adding or erasing a
    // value makes it invalid.
    Value* FindValue(const std::string& n)
    {
        std::string l = Lower(n);
        for (Value& v : values)
            if (Lower(v.name) == l)
                return &v;
        return nullptr;
    }
};

// An open key is remembered by its path and not by a Node pointer, because Refresh may throw the
// whole tree away and build it anew. Resolve walks the path again on each call.
struct KeyHandle
{
    int root;
    std::vector<std::string> path; // lower-case components
};

// The state shared by all registry calls of the process. A call takes the lock, lets Refresh match
// the tree to the file and turns its handle into a node; a change also takes the file lock,
// refreshes again and is written out at once by Save. The process lock is always taken before the
// file lock.
struct Store
{
    std::recursive_mutex lock;
    Node roots[3];
    std::string path;  // the file the tree was read from
    std::string stamp; // its version then
    bool loaded = false;
    // Holds every handle not yet closed, so that a pointer from a caller can be checked before it
    // is read.
    std::unordered_set<KeyHandle*> handles;
};

Store& Reg()
{
    static Store* s = new Store; // lives until the process ends
    return *s;
}

// ---- text form ----

std::string Quote(const std::string& s)
{
    // Line breaks must be escaped, because Parse cuts the file into lines before it looks at
    // quotes. Bytes from 128 up pass unchanged; reading them as unsigned keeps them out of the
    // control character case.
    std::string out = "\"";
    for (unsigned char c : s)
    {
        if (c == '"' || c == '\\')
            out += '\\', out += char(c);
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 32 || c == 127)
        {
            // Always two digits, which is what Unquote takes after the x.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
        else
            out += char(c);
    }
    return out + "\"";
}

// Derives from runtime_error and not logic_error, so Parse can tell its own errors from those
// thrown by the number conversions.
struct ParseError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/// Reads a quoted text at s[i]; i moves past it.
std::string Unquote(const std::string& s, size_t& i)
{
    // On entry i must be at the opening quote. On return it is just past the closing one, so the
    // caller can check what follows.
    if (i >= s.size() || s[i] != '"')
        throw ParseError("quote expected");
    std::string out;
    for (++i; i < s.size(); ++i)
    {
        char c = s[i];
        if (c == '"')
        {
            ++i;
            return out;
        }
        if (c != '\\')
        {
            out += c;
            continue;
        }
        if (++i >= s.size())
            break;
        char e = s[i];
        if (e == 'n')
            out += '\n';
        else if (e == 'r')
            out += '\r';
        else if (e == 't')
            out += '\t';
        else if (e == 'x' && i + 2 < s.size())
        {
            // Without a leading digit stoi throws a logic_error type, which Parse turns into a
            // message with the line number.
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += e;
    }
    // Reached when the text ends before a closing quote, including right after a backslash.
    throw ParseError("unterminated text");
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw ParseError("hex digit expected");
}

// Writes the tree depth first, each key as a bracketed full path followed by its values. A key
// without values still gets its header, since otherwise it would vanish at the next read. Names
// keep the spelling they were created with.
std::string Serialise(Store& s)
{
    std::string out = "; Morvane registry\n";
    struct Walk
    {
        std::string& out;
        void operator()(const Node& n, const std::string& path)
        {
            out += "\n[" + path + "]\n";
            for (const Value& v : n.values)
            {
                out += v.name.empty() ? std::string("@") : Quote(v.name);
                out += '=';
                // The short form has room for exactly four bytes. A REG_DWORD of another length
                // falls through to the hex form, which keeps its real size.
                if (v.type == REG_DWORD && v.data.size() == 4)
                {
                    DWORD d;
                    // The bytes are taken in the machine's own order, and Parse puts them back the
                    // same way. On a little-endian machine 2a 00 00 00 becomes dword:0000002a.
                    std::memcpy(&d, v.data.data(), 4);
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "dword:%08x", unsigned(d));
                    out += buf;
                }
                else if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && !v.data.empty() &&
                         v.data.back() == 0 && v.data.find('\0') == v.data.size() - 1)
                    out += (v.type == REG_SZ ? "sz:" : "expand:") +
                           Quote(v.data.substr(0, v.data.size() - 1));
                else
                {
                    // The general form, for other types and for texts that do not end in exactly
                    // one zero; the quoted forms would lose that difference, as Parse adds one
                    // zero itself. Type 3 with bytes 01 and ff is written as hex(3):01,ff, and
                    // empty data leaves nothing after the colon.
                    char buf[32];
                    std::snprintf(buf, sizeof buf, "hex(%u):", unsigned(v.type));
                    out += buf;
                    for (size_t i = 0; i < v.data.size(); ++i)
                    {
                        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x",
                                      unsigned(BYTE(v.data[i])));
                        out += buf;
                    }
                }
                out += '\n';
            }
            for (const auto& c : n.children)
                (*this)(*c.second, path + "\\" + c.second->name);
        }
    } walk{out};
    for (int r = 0; r < 3; ++r)
        for (const auto& c : s.roots[r].children)
            walk(*c.second, std::string(kRootNames[r]) + "\\" + c.second->name);
    return out;
}

// Finds a child without regard to case. With create set, a missing one is added under its
// lower-case name but keeps the given spelling for display; an existing child keeps its first
// spelling. Without create, null means that it is not there.
Node* Child(Node* n, const std::string& name, bool create)
{
    auto it = n->children.find(Lower(name));
    if (it != n->children.end())
        return it->second.get();
    if (!create)
        return nullptr;
    auto node = std::make_unique<Node>();
    node->name = name;
    Node* raw = node.get();
    n->children[Lower(name)] = std::move(node);
    return raw;
}

// Adds the file's content to the tree, so the caller must have emptied it first. An error leaves
// what was read so far in place, and Refresh clears it.
void Parse(Store& s, const std::string& text)
{
    Node* current = nullptr;
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        // The last line may lack its line break, and lines may end in CR LF.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        try
        {
            if (line[0] == '[')
            {
                // Searching from the end lets a key name contain a closing bracket itself.
                size_t close = line.rfind(']');
                if (close == std::string::npos)
                    throw ParseError("']' expected");
                std::string path = line.substr(1, close - 1);
                std::vector<std::string> parts;
                size_t start = 0;
                // The test includes equality so that a trailing backslash produces an empty last
                // component, which is rejected below. It also means parts is never empty, so
                // parts[0] exists.
                while (start <= path.size())
                {
                    size_t slash = path.find('\\', start);
                    if (slash == std::string::npos)
                        slash = path.size();
                    parts.push_back(path.substr(start, slash - start));
                    start = slash + 1;
                }
                int root = -1;
                for (int r = 0; r < 3; ++r)
                    if (parts[0] == kRootNames[r])
                        root = r;
                if (root < 0 || parts.size() < 2)
                    throw ParseError("unknown root key");
                current = &s.roots[root];
                for (size_t i = 1; i < parts.size(); ++i)
                {
                    if (parts[i].empty() || parts[i].size() > kMaxNameLength)
                        throw ParseError("bad key name");
                    // Missing parents are created on the way, so a key may appear in the file
                    // before its parent.
                    current = Child(current, parts[i], true);
                }
                continue;
            }
            if (!current)
                throw ParseError("value outside a key");
            size_t i = 0;
            Value v;
            if (line[0] == '@')
                i = 1;
            else
                v.name = Unquote(line, i);
            if (i >= line.size() || line[i] != '=')
                throw ParseError("'=' expected");
            std::string rest = line.substr(i + 1);
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test.
            if (rest.rfind("dword:", 0) == 0)
            {
                // Six characters of prefix and exactly eight digits.
                if (rest.size() != 14)
                    throw ParseError("bad dword");
                DWORD d = 0;
                // Each digit moves the earlier ones up by four bits: 0000002a gives 2, then 2 * 16
                // + 10 = 42.
                for (size_t k = 6; k < 14; ++k)
                    d = d << 4 | DWORD(HexDigit(rest[k]));
                v.type = REG_DWORD;
                v.data.assign(reinterpret_cast<const char*>(&d), 4);
            }
            else if (rest.rfind("sz:", 0) == 0 || rest.rfind("expand:", 0) == 0)
            {
                v.type = rest[0] == 's' ? REG_SZ : REG_EXPAND_SZ;
                size_t k = rest.find(':') + 1;
                v.data = Unquote(rest, k);
                // Restores the final zero that Serialise leaves out of the quoted forms.
                v.data += '\0';
                if (k != rest.size())
                    throw ParseError("text after the value");
            }
            else if (rest.rfind("hex(", 0) == 0)
            {
                size_t close = rest.find("):");
                if (close == std::string::npos)
                    throw ParseError("bad hex value");
                v.type = DWORD(std::stoul(rest.substr(4, close - 4)));
                for (size_t k = close + 2; k < rest.size();)
                {
                    if (k + 2 > rest.size())
                        throw ParseError("bad hex byte");
                    // Two digits make one byte: ff gives 15 * 16 + 15 = 255. The test below then
                    // steps over the comma while checking it.
                    v.data += char(HexDigit(rest[k]) * 16 + HexDigit(rest[k + 1]));
                    k += 2;
                    if (k < rest.size() && rest[k++] != ',')
                        throw ParseError("',' expected");
                }
            }
            else
                throw ParseError("unknown value form");
            // If a name occurs twice under a key the later line wins, in the place of the earlier
            // one.
            if (Value* old = current->FindValue(v.name))
                *old = v;
            else
                current->values.push_back(v);
        }
        catch (const std::logic_error&) // stoi and friends
        {
            throw ParseError("line " + std::to_string(lineNo) + ": bad number");
        }
        catch (const ParseError& e)
        {
            throw ParseError("line " + std::to_string(lineNo) + ": " + e.what());
        }
    }
}

/// Brings the tree up to the file's present version.
void Refresh(Store& s)
{
    // The path is asked for on every call, so a change of location makes the tree load from the
    // new file.
    std::string path = mrv::RegistryPath();
    // The stamp is taken before the file is read. If another process replaces the file in between,
    // the stored stamp is the older one and the next call reads again.
    std::string stamp = mrv::FileStamp(path);
    if (s.loaded && path == s.path && stamp == s.stamp)
        return;
    // From here on every Node pointer below the roots is dead. Callers must resolve their key
    // again after any Refresh.
    for (Node& r : s.roots)
    {
        r.children.clear();
        r.values.clear();
    }
    s.path = path;
    s.stamp = stamp;
    s.loaded = true;
    std::string text;
    if (stamp.empty() || !mrv::ReadWholeFile(path, &text))
        return;
    try
    {
        Parse(s, text);
    }
    catch (const ParseError& e)
    {
        // Keep the damaged file for a person to look at; start afresh.
        std::string aside = path + ".bad" + std::to_string(long(std::time(nullptr)));
        std::rename(path.c_str(), aside.c_str());
        std::fprintf(stderr, "Morvane: the registry file %s is damaged (%s); it was moved to %s\n",
                     path.c_str(), e.what(), aside.c_str());
        // Parsing may have stopped halfway, so the part already read is dropped too.
        for (Node& r : s.roots)
        {
            r.children.clear();
            r.values.clear();
        }
        // The rename changed what is at the path; with the new stamp the next call does not take
        // this for a fresh change.
        s.stamp = mrv::FileStamp(path);
    }
}

// Writes the whole tree to the file it was read from. Callers hold the file lock and have
// refreshed under it; otherwise a change made by another process meanwhile would be overwritten.
bool Save(Store& s)
{
    if (!mrv::WriteFileAtomically(s.path, Serialise(s)))
        return false;
    // Recording the stamp of our own write spares the next Refresh from reading the file back.
    s.stamp = mrv::FileStamp(s.path);
    return true;
}

/// Splits a sub-key path; false for a bad name.
bool SplitPath(LPCSTR sub, std::vector<std::string>* parts)
{
    // No sub-key means the key itself, so parts stays empty.
    if (!sub)
        return true;
    std::string p = sub;
    size_t start = 0;
    while (start <= p.size())
    {
        size_t slash = p.find('\\', start);
        if (slash == std::string::npos)
            slash = p.size();
        std::string part = p.substr(start, slash - start);
        if (part.size() > kMaxNameLength)
            return false;
        if (!part.empty())
            parts->push_back(part);
        start = slash + 1;
    }
    return true;
}

// Maps the three predefined keys to 0, 1 and 2, so 0x80000001 gives 1. Any other value gives -1
// and is then looked up as a pointer to a KeyHandle.
int RootIndex(HKEY key)
{
    ULONG_PTR v = ULONG_PTR(key);
    return v >= 0x80000000u && v <= 0x80000002u ? int(v - 0x80000000u) : -1;
}

/// The node of an open key, or null with an error.
Node* Resolve(Store& s, HKEY key, LONG* error, KeyHandle* out = nullptr)
{
    KeyHandle h;
    int root = RootIndex(key);
    if (root >= 0)
        h.root = root;
    else
    {
        auto* kh = reinterpret_cast<KeyHandle*>(key);
        // The pointer is only looked up in the set here; it is read after it is known to be a live
        // handle.
        if (!s.handles.count(kh))
        {
            *error = ERROR_INVALID_HANDLE;
            return nullptr;
        }
        h = *kh;
    }
    Node* n = &s.roots[h.root];
    // The walk starts at the root each time. If this or another process has deleted a key on the
    // path, the handle stays open but gives ERROR_KEY_DELETED.
    for (const std::string& part : h.path)
    {
        n = Child(n, part, false);
        if (!n)
        {
            *error = ERROR_KEY_DELETED;
            return nullptr;
        }
    }
    // Filled in only on success, so callers must not use it after an error.
    if (out)
        *out = h;
    return n;
}

// The new handle's path is the base path followed by the parts in lower case: software plus Foo
// gives software, foo. The set holds the object until RegCloseKey deletes it, and every open
// yields a separate handle, even for the same key.
HKEY NewHandle(Store& s, const KeyHandle& base, const std::vector<std::string>& parts)
{
    auto* h = new KeyHandle(base);
    for (const std::string& p : parts)
        h->path.push_back(Lower(p));
    s.handles.insert(h);
    return reinterpret_cast<HKEY>(h);
}

// The size coming in must have room for the final zero, while the size going out does not count
// it: abc needs at least 4 and reports 3.
LONG CopyOut(const std::string& text, LPSTR buffer, LPDWORD size)
{
    if (!size)
        return ERROR_INVALID_PARAMETER;
    if (!buffer || *size <= text.size())
    {
        *size = DWORD(text.size());
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *size = DWORD(text.size());
    return ERROR_SUCCESS;
}

// With null data and a size pointer this only reports the size. The type is stored before the
// other checks, so it is set even when the buffer proves too small. Sizes are in bytes and include
// any zero stored with the value.
LONG CopyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (type)
        *type = v.type;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (!size)
        return ERROR_SUCCESS;
    DWORD needed = DWORD(v.data.size());
    if (data && *size < needed)
    {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::memcpy(data, v.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}
} // namespace

// Looks for the key first with only the process lock, so opening an existing key never waits for
// the file lock. Only when a component is missing does it lock the file and create the path.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::string> parts;
    if (!SplitPath(subKey, &parts))
        return ERROR_INVALID_PARAMETER;
    Store& s = Reg();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    Refresh(s);
    LONG error = ERROR_SUCCESS;
    KeyHandle base;
    Node* n = Resolve(s, key, &error, &base);
    if (!n)
        return error;
    bool created = false;
    for (const std::string& p : parts)
    {
        Node* c = Child(n, p, false);
        if (!c)
        {
            created = true;
            break;
        }
        n = c;
    }
    if (created)
    {
        mrv::FileLock lock(s.path);
        // Another process may have written the file before the lock was obtained. This may rebuild
        // the tree, so n from above can no longer be used and is resolved again.
        Refresh(s);
        n = Resolve(s, key, &error);
        if (!n)
            return error;
        // Components that exist by now are simply found, so only the missing ones are added.
        for (const std::string& p : parts)
            n = Child(n, p, true);
        if (!Save(s))
            return ERROR_CANTWRITE;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(s, base, parts);
    return ERROR_SUCCESS;
}

// Never creates anything: the first missing component ends the call with ERROR_FILE_NOT_FOUND.
// Without a sub-key the caller gets a second, independent handle to the same key.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::string> parts;
    if (!SplitPath(subKey, &parts))
        return ERROR_INVALID_PARAMETER;
    Store& s = Reg();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    Refresh(s);
    LONG error = ERROR_SUCCESS;
    KeyHandle base;
    Node* n = Resolve(s, key, &error, &base);
    if (!n)
        return error;
    for (const std::string& p : parts)
        if (!(n = Child(n, p, false)))
            return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(s, base, parts);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    // The predefined keys are not allocated, so closing them does nothing.
    if (RootIndex(key) >= 0)
        return ERROR_SUCCESS;
    Store& s = Reg();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    auto* h = reinterpret_cast<KeyHandle*>(key);
    // Erasing tests the handle and retires it in one step; an unknown or already closed one is
    // refused before the delete.
    if (!s.handles.erase(h))
        return ERROR_INVALID_HANDLE;
    delete h;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if ((!data && size) || size > kMaxValueSize)
        return ERROR_INVALID_PARAMETER;
    Store& s = Reg();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    // The first Refresh sets s.path, which the file lock needs. The second, under the lock, picks
    // up what others wrote before it was granted; the deleting functions follow the same order.
    Refresh(s);
    mrv::FileLock lock(s.path);
    Refresh(s);
    LONG error = ERROR_SUCCESS;
    Node* n = Resolve(s, key, &error);
    if (!n)
        return error;
    Value v{name ? name : "", type, std::string(reinterpret_cast<const char*>(data), size)};
    if (Value* old = n->FindValue(v.name))
    {
        // The file holds it already (read again under the lock): nothing to write.
        if (old->type == v.type && old->data == v.data)
            return ERROR_SUCCESS;
        // Type and data are replaced, but the value keeps its position and the spelling of its
        // name.
        old->type = v.type;
        old->data = v.data;
    }
    else
        n->values.push_back(v);
    return Save(s) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    Store& s = Reg();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    Refresh(s);
    LONG error = ERROR_SUCCESS;
    Node* n = Resolve(s, key, &error);
    if (!n)
        return error;
    // A null name means the default value, which is stored under the empty name.
    Value* v = n->FindValue(name ? name : "");
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    return CopyData(*v, type, data, size);
}

// Deletes a single key together with its values. Open handles to it are not closed; they give
// ERROR_KEY_DELETED from then on and still have to be closed.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    std::vector<std::string> parts;
    if (!SplitPath(subKey, &parts))
        return ERROR_INVALID_PARAMETER;
    Store& s = Reg();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    Refresh(s);
    mrv::FileLock lock(s.path);
    Refresh(s);
    LONG error = ERROR_SUCCESS;
    KeyHandle base;
    Node* n = Resolve(s, key, &error, &base);
    if (!n)
        return error;
    std::vector<std::string> full = base.path;
    for (const std::string& p : parts)
        full.push_back(Lower(p));
    if (full.empty())
        return ERROR_ACCESS_DENIED; // a root
    // The walk stops one level early, because the key must be erased from its parent's map.
    Node* parent = &s.roots[base.root];
    for (size_t i = 0; i + 1 < full.size(); ++i)
        if (!(parent = Child(parent, full[i], false)))
            return ERROR_FILE_NOT_FOUND;
    auto it = parent->children.find(full.back());
    if (it == parent->children.end())
        return ERROR_FILE_NOT_FOUND;
    // A key that still has sub-keys is refused, so a caller has to delete a tree from the leaves
    // up.
    if (!it->second->children.empty())
        return ERROR_ACCESS_DENIED;
    parent->children.erase(it);
    return Save(s) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteValueA(HKEY key, LPCSTR name)
{
    Store& s = Reg();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    Refresh(s);
    mrv::FileLock lock(s.path);
    Refresh(s);
    LONG error = ERROR_SUCCESS;
    Node* n = Resolve(s, key, &error);
    if (!n)
        return error;
    std::string l = Lower(name ? name : "");
    for (auto it = n->values.begin(); it != n->values.end(); ++it)
        if (Lower(it->name) == l)
        {
            // Erasing makes the iterator invalid, so the loop has to be left here.
            n->values.erase(it);
            return Save(s) ? ERROR_SUCCESS : ERROR_CANTWRITE;
        }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR className,
                   LPDWORD classSize, PFILETIME lastWrite)
{
    Store& s = Reg();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    Refresh(s);
    LONG error = ERROR_SUCCESS;
    Node* n = Resolve(s, key, &error);
    if (!n)
        return error;
    if (index >= n->children.size())
        return ERROR_NO_MORE_ITEMS;
    // Indices follow the lower-case name order and shift when a key is added or removed between
    // calls. Each call steps from the beginning of the map.
    auto it = n->children.begin();
    std::advance(it, index);
    if (className && classSize && *classSize > 0)
        className[0] = 0;
    // Classes and write times are not kept, so they are reported as empty and zero.
    if (classSize)
        *classSize = 0;
    if (lastWrite)
        *lastWrite = FILETIME{0, 0};
    return CopyOut(it->second->name, name, nameSize);
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize)
{
    Store& s = Reg();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    Refresh(s);
    LONG error = ERROR_SUCCESS;
    Node* n = Resolve(s, key, &error);
    if (!n)
        return error;
    if (index >= n->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = n->values[index];
    // The name goes first; if it does not fit, type, data and data size are left untouched.
    LONG r = CopyOut(v.name, name, nameSize);
    if (r != ERROR_SUCCESS)
        return r;
    return CopyData(v, type, data, dataSize);
}

LONG RegFlushKey(HKEY key)
{
    Store& s = Reg();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    LONG error = ERROR_SUCCESS;
    return Resolve(s, key, &error) ? ERROR_SUCCESS : error; // every change is on disk already
}

DWORD MrvGetSettingsFolder(LPSTR buffer, DWORD size)
{
    const std::string folder = mrv::SettingsFolder();
    // The buffer must also hold the final zero, which the returned length leaves out. Zero tells
    // the caller that nothing was copied.
    if (!buffer || folder.size() + 1 > size)
        return 0;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return DWORD(folder.size());
}

namespace
{
// Unlike MrvGetSettingsFolder, this leaves the buffer untouched for an empty text, so a result of
// 0 always means that nothing was written.
DWORD CopyFolderText(const std::string& text, LPSTR buffer, DWORD size)
{
    if (!buffer || text.empty() || text.size() + 1 > size)
        return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}
} // namespace

DWORD MrvGetStateFolder(LPSTR buffer, DWORD size)
{
    return CopyFolderText(mrv::StateFolder(), buffer, size);
}

DWORD MrvGetSettingsFile(LPSTR buffer, DWORD size)
{
    return CopyFolderText(mrv::RegistryPath(), buffer, size);
}
