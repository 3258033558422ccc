// Resource tables per module, lookup, and decoders of the template layouts.
#include "platform/resources.h"
#include "platform/kernel.h"
#include "platform/module.h"
#include "platform/src/module_internal.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_set>

namespace
{
// Holds a pointer to the registered bytes, not a copy, so the data has to stay in place for as
// long as the module's table can be searched or a loaded pointer is used.
struct Resource
{
    const void* data;
    DWORD size;
};

/// A type or name: an id, or an upper-cased text.
struct Key
{
    // Zero marks a key made from text, since MakeKey refuses 0 as an id.
    WORD id = 0;
    std::string text;
    // Texts share id 0 and so sort before the ids; among themselves they are ordered by their
    // text.
    bool operator<(const Key& o) const { return id != o.id ? id < o.id : text < o.text; }
};

// Brings the ways of naming a resource to one form, so that registration and lookup meet on the
// same key: "#12" gives the same key as the integer 12, and "menu" the same as "MENU". It returns
// false for null, an empty text, "#0", "#12x" and "#70000".
bool MakeKey(LPCSTR s, Key* key)
{
    if (IS_INTRESOURCE(s))
    {
        key->id = WORD(ULONG_PTR(s));
        return key->id != 0;
    }
    if (!s)
        return false;
    if (s[0] == '#')
    {
        char* end = nullptr;
        unsigned long v = std::strtoul(s + 1, &end, 10);
        if (*end || v == 0 || v > 0xFFFF)
            return false;
        key->id = WORD(v);
        return true;
    }
    key->text = s;
    // Folds ASCII letters without asking the locale; other bytes have to match exactly.
    for (char& c : key->text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return !key->text.empty();
}

struct Tables
{
    std::mutex lock;
    // A handle is the address of a Resource in the innermost map. Map nodes stay where they are
    // when others are added, so handles survive later registrations; a container that moves its
    // elements would break them.
    std::map<HMODULE, std::map<Key, std::map<Key, Resource>>> modules;
    std::unordered_set<const Resource*> handles; // every HRSRC handed out is one of these
};

// Created at the first call, so initialisers and destructors of static objects may use it whatever
// their order.
Tables& Res()
{
    static Tables* t = new Tables; // lives until the process ends
    return *t;
}

struct Accel
{
    std::vector<ACCEL> entries;
};
// Guards gAccels and the tables in it. An HACCEL is the address of an Accel, and it is looked up
// in the set before it is dereferenced.
std::mutex gAccelLock;
std::unordered_set<Accel*> gAccels;

// ---- little-endian readers over a bounded block ----
struct Reader
{
    const BYTE* p;
    const BYTE* end;
    // Origin for Align: padding follows the offset within the block, not the address in memory.
    const BYTE* start;
    // Turns false at the first read past the end and stays so. Later reads then return 0, which
    // lets a decoder read a run of fields and test this once afterwards.
    bool ok = true;

    Reader(const void* data, DWORD size)
        : p(static_cast<const BYTE*>(data)), end(p + size), start(p)
    {
    }
    // Compares with the bytes left instead of forming p + n, which could overflow for a large
    // length taken from the data.
    bool Has(size_t n) const { return ok && size_t(end - p) >= n; }
    WORD Word()
    {
        if (!Has(2))
            return ok = false, 0;
        WORD v = WORD(p[0] | (p[1] << 8));
        p += 2;
        return v;
    }
    DWORD Dword()
    {
        // The low word comes first: bytes 78 56 34 12 give 0x12345678.
        DWORD lo = Word();
        return lo | (DWORD(Word()) << 16);
    }
    BYTE Byte()
    {
        if (!Has(1))
            return ok = false, 0;
        return *p++;
    }
    void Align(size_t n)
    {
        // With n = 4, offset 6 gives a padding of 2 and offset 8 gives 0, through the outer
        // remainder. Padding cut off by the end of the block is no error in itself: p stops at the
        // end and the next read fails.
        size_t off = size_t(p - start);
        size_t pad = (n - off % n) % n;
        if (size_t(end - p) < pad)
        {
            p = end;
            return;
        }
        p += pad;
    }
    /// A zero-terminated UTF-16 text as UTF-8.
    std::string Text()
    {
        std::string out;
        for (;;)
        {
            // A block that ends before the terminating zero leaves ok false, and the text read so
            // far is still returned, so callers have to test ok.
            DWORD c = Word();
            if (!ok || c == 0)
                break;
            if (c >= 0xD800 && c < 0xDC00)
            {
                DWORD lo = Word();
                if (!ok)
                    break;
                // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 +
                // 0x200 = 0x1F600, written below as the four bytes F0 9F 98 80.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            }
            if (c < 0x80)
                out += char(c);
            else if (c < 0x800)
            {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            }
            else if (c < 0x10000)
            {
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
            else
            {
                out += char(0xF0 | (c >> 18));
                out += char(0x80 | ((c >> 12) & 0x3F));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    /// sz_Or_Ord: nothing, an ordinal or a text.
    void TextOrOrdinal(WORD* ordinal, std::string* text)
    {
        if (!Has(2))
        {
            ok = false;
            return;
        }
        // Looks at the first word without consuming it, because in the text case it is already the
        // first character. Words FFFF 0080 give ordinal 0x80; a single 0 leaves both outputs as
        // they were.
        WORD first = WORD(p[0] | (p[1] << 8));
        if (first == 0)
            p += 2;
        else if (first == 0xFFFF)
        {
            p += 2;
            *ordinal = Word();
        }
        else
            *text = Text();
    }
};
} // namespace

void MrvRegisterResources(HMODULE module, const MrvResourceEntry* entries, size_t count)
{
    Tables& t = Res();
    std::lock_guard<std::mutex> g(t.lock);
    // Creates the module's table even when count is 0; a lookup then reports a missing type
    // instead of missing data. A second call for the same module adds to its table.
    auto& types = t.modules[module];
    for (size_t i = 0; i < count; ++i)
    {
        Key type, name;
        // An entry whose type or name makes no key is skipped silently. A repeated key overwrites
        // the Resource in place, so handles already given out show the new data.
        if (MakeKey(entries[i].type, &type) && MakeKey(entries[i].name, &name))
            types[type][name] = Resource{entries[i].data, entries[i].size};
    }
}

namespace mrv
{
void ForgetResources(HMODULE module)
{
    Tables& t = Res();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.modules.find(module);
    if (it == t.modules.end())
        return;
    // The handles go before the tables, because the set holds addresses inside the maps that are
    // about to be freed. Afterwards LoadResource refuses these handles instead of reading freed
    // memory.
    for (auto& type : it->second)
        for (auto& name : type.second)
            t.handles.erase(&name.second);
    t.modules.erase(it);
}
} // namespace mrv

// Searches by module, then type, then name, with a different error for each level that fails. A
// null module stands for the program itself.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    if (!module)
        module = GetModuleHandleA(nullptr);
    Key typeKey, nameKey;
    if (!MakeKey(type, &typeKey) || !MakeKey(name, &nameKey))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Tables& t = Res();
    std::lock_guard<std::mutex> g(t.lock);
    auto m = t.modules.find(module);
    if (m == t.modules.end())
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    auto ty = m->second.find(typeKey);
    if (ty == m->second.end())
    {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    auto n = ty->second.find(nameKey);
    if (n == ty->second.end())
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Records the address so that LoadResource and SizeofResource will accept it. Finding the same
    // resource again returns the same handle.
    t.handles.insert(&n->second);
    return reinterpret_cast<HRSRC>(const_cast<Resource*>(&n->second));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    Tables& t = Res();
    std::lock_guard<std::mutex> g(t.lock);
    auto* r = reinterpret_cast<const Resource*>(resource);
    // Tests membership before r is dereferenced, as the caller may pass any value. The module
    // argument is ignored because the handle alone identifies the resource.
    if (!r || !t.handles.count(r))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<void*>(r->data);
}

LPVOID LockResource(HGLOBAL data)
{
    return data; // resources live in the module's read-only data
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    Tables& t = Res();
    std::lock_guard<std::mutex> g(t.lock);
    auto* r = reinterpret_cast<const Resource*>(resource);
    // Returns 0 for an unknown handle, without setting the last error.
    return r && t.handles.count(r) ? r->size : 0;
}

// Counts the bytes from a pointer to the end of the resource that contains it, by scanning the
// tables: 10 bytes into a resource of 40 gives 30. A pointer outside them, or just past an end,
// gives 0.
DWORD MrvResourceSpan(const void* data)
{
    Tables& t = Res();
    std::lock_guard<std::mutex> g(t.lock);
    auto* p = static_cast<const BYTE*>(data);
    for (const auto& [module, types] : t.modules)
        for (const auto& [type, names] : types)
            for (const auto& [name, r] : names)
            {
                auto* begin = static_cast<const BYTE*>(r.data);
                if (p >= begin && p < begin + r.size)
                    return DWORD(begin + r.size - p);
            }
    return 0;
}

BOOL FreeResource(HGLOBAL)
{
    // LoadResource allocates nothing, so there is nothing to release; FALSE is how this call
    // reports success.
    return FALSE;
}

// ---- accelerators ------------------------------------------------------------

HACCEL CreateAcceleratorTableA(LPACCEL entries, int count)
{
    if (!entries || count <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* a = new Accel;
    // Copies the entries, so the caller may release its array after the call.
    a->entries.assign(entries, entries + count);
    std::lock_guard<std::mutex> g(gAccelLock);
    gAccels.insert(a);
    return reinterpret_cast<HACCEL>(a);
}

HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name)
{
    HRSRC r = FindResourceA(module, name, RT_ACCELERATOR);
    if (!r)
        return nullptr;
    Reader in(LoadResource(module, r), SizeofResource(module, r));
    std::vector<ACCEL> entries;
    // A record is four words: flags, key, command and padding. Reading stops at the record with
    // bit 0x80 or when fewer than 8 bytes remain. Flags of 0x93 give fVirt 0x13 and end the table.
    while (in.Has(8))
    {
        WORD flags = in.Word();
        ACCEL a;
        a.fVirt = BYTE(flags & 0x7F);
        a.key = in.Word();
        a.cmd = in.Word();
        in.Word();
        entries.push_back(a);
        if (flags & 0x80)
            break;
    }
    if (entries.empty())
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return CreateAcceleratorTableA(entries.data(), int(entries.size()));
}

int CopyAcceleratorTableA(HACCEL table, LPACCEL entries, int count)
{
    std::lock_guard<std::mutex> g(gAccelLock);
    auto* a = reinterpret_cast<Accel*>(table);
    if (!gAccels.count(a))
        return 0;
    // Null entries asks for the table's size; otherwise at most count entries are copied.
    if (!entries)
        return int(a->entries.size());
    int n = std::min<int>(count, int(a->entries.size()));
    for (int i = 0; i < n; ++i)
        entries[i] = a->entries[size_t(i)];
    return n;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    std::lock_guard<std::mutex> g(gAccelLock);
    auto* a = reinterpret_cast<Accel*>(table);
    // Erasing first makes a second destroy of the same handle return FALSE instead of deleting
    // twice.
    if (!gAccels.erase(a))
        return FALSE;
    delete a;
    return TRUE;
}

// ---- decoders ---------------------------------------------------------------

BOOL MrvParseDialogTemplate(const void* data, DWORD size, MrvDialogTemplate* out)
{
    if (!data || !out)
        return FALSE;
    Reader in(data, size);
    // Filled locally and moved to the output at the end, so a failed parse leaves *out untouched.
    MrvDialogTemplate d;
    WORD version = in.Word();
    WORD signature = in.Word();
    const bool ex = version == 1 && signature == 0xFFFF;
    if (ex)
    {
        d.helpId = in.Dword();
        d.exStyle = in.Dword();
        d.style = in.Dword();
    }
    else
    {
        // The plain template has no version or signature: the four bytes just read are its style,
        // so reading starts over.
        in.p = in.start;
        d.style = in.Dword();
        d.exStyle = in.Dword();
    }
    WORD count = in.Word();
    d.x = short(in.Word());
    d.y = short(in.Word());
    d.cx = short(in.Word());
    d.cy = short(in.Word());
    in.TextOrOrdinal(&d.menuOrdinal, &d.menu);
    in.TextOrOrdinal(&d.classOrdinal, &d.className);
    d.title = in.Text();
    if (d.style & DS_SETFONT)
    {
        d.pointSize = in.Word();
        if (ex)
        {
            d.weight = in.Word();
            d.italic = in.Byte();
            d.charset = in.Byte();
        }
        d.typeface = in.Text();
    }
    // Testing ok stops a truncated block at once, even when its header claims 65535 items.
    for (WORD i = 0; i < count && in.ok; ++i)
    {
        in.Align(4);
        MrvDialogItem item;
        if (ex)
        {
            item.helpId = in.Dword();
            item.exStyle = in.Dword();
            item.style = in.Dword();
        }
        else
        {
            item.style = in.Dword();
            item.exStyle = in.Dword();
        }
        item.x = short(in.Word());
        item.y = short(in.Word());
        item.cx = short(in.Word());
        item.cy = short(in.Word());
        item.id = ex ? in.Dword() : in.Word();
        in.TextOrOrdinal(&item.classOrdinal, &item.className);
        in.TextOrOrdinal(&item.textOrdinal, &item.text);
        WORD extra = in.Word();
        if (extra > 0)
        {
            // In the plain form a count of 6 means 4 bytes of data, and 1 is treated as none.
            if (!ex)
                extra = WORD(extra >= 2 ? extra - 2 : 0); // the count includes itself
            else
                in.Align(2);
            if (!in.Has(extra))
                return FALSE;
            item.extra.assign(in.p, in.p + extra);
            in.p += extra;
        }
        d.items.push_back(std::move(item));
    }
    if (!in.ok)
        return FALSE;
    *out = std::move(d);
    return TRUE;
}

namespace
{
// Reads one level of the menu up to the item marked MF_END. A popup has no id, and its children
// follow its text directly, so the function calls itself there. On failure *out may hold part of
// the items; MrvParseMenuTemplate passes a local list and drops it.
bool ParseMenuItems(Reader& in, std::vector<MrvMenuItem>* out, int depth)
{
    // Bounds the recursion, since the nesting comes from the data; the top level is depth 0.
    if (depth > 16)
        return false;
    for (;;)
    {
        MrvMenuItem item;
        WORD flags = in.Word();
        if (!in.ok)
            return false;
        item.flags = WORD(flags & ~MF_END);
        if (!(flags & MF_POPUP))
            item.id = in.Word();
        item.text = in.Text();
        if (!in.ok)
            return false;
        if (!(flags & MF_POPUP) && item.id == 0 && item.text.empty())
            item.flags |= MF_SEPARATOR;
        if ((flags & MF_POPUP) && !ParseMenuItems(in, &item.children, depth + 1))
            return false;
        out->push_back(std::move(item));
        // Tested after the children are read, because they lie between a popup and its next
        // sibling. The local flags are used as item.flags has lost MF_END.
        if (flags & MF_END)
            return true;
    }
}
} // namespace

BOOL MrvParseMenuTemplate(const void* data, DWORD size, std::vector<MrvMenuItem>* out)
{
    if (!data || !out)
        return FALSE;
    Reader in(data, size);
    WORD version = in.Word();
    WORD offset = in.Word();
    if (!in.ok || version != 0 || !in.Has(offset))
        return FALSE;
    // The offset counts from the end of the 4-byte header: an offset of 4 puts the first item at
    // byte 8.
    in.p += offset;
    std::vector<MrvMenuItem> items;
    if (!ParseMenuItems(in, &items, 0))
        return FALSE;
    *out = std::move(items);
    return TRUE;
}

// Reads records of control, message, length and bytes until a control of 0. Data that ends without
// that 0 is refused, and *out is then unchanged.
BOOL MrvParseDialogInit(const void* data, DWORD size, std::vector<MrvDialogInitEntry>* out)
{
    if (!data || !out)
        return FALSE;
    Reader in(data, size);
    std::vector<MrvDialogInitEntry> entries;
    for (;;)
    {
        WORD control = in.Word();
        if (!in.ok)
            return FALSE;
        if (control == 0)
            break;
        WORD message = in.Word();
        DWORD length = in.Dword();
        if (!in.ok || !in.Has(length))
            return FALSE;
        std::string text(reinterpret_cast<const char*>(in.p), length);
        in.p += length;
        // Drops one terminating zero that the length includes: 4 bytes "abc\0" become "abc".
        if (!text.empty() && text.back() == 0)
            text.pop_back();
        entries.push_back({control, message, text});
    }
    *out = std::move(entries);
    return TRUE;
}
