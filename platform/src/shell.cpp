// Global atoms, DDE parameter packing and dropped files.
#include "platform/dde.h"
#include "platform/globalmem.h"
#include "platform/kernel.h"
#include "platform/shellapi.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <unordered_set>

namespace
{
// ---- atoms ---------------------------------------------------------------------

struct AtomEntry
{
    std::string name;
    // GlobalAddAtomA raises this on each call for the name, and GlobalDeleteAtom drops the entry
    // when it reaches 0.
    int references = 0;
};

// Holds string atoms only; integer atoms are computed from their text and never stored. The lock
// covers both the entries and the next number.
struct AtomTable
{
    std::mutex lock;
    std::map<ATOM, AtomEntry> entries;
    ATOM next = MAXINTATOM;
};

// The table is never destroyed, so atoms stay usable while other static objects are being torn
// down at exit.
AtomTable& Atoms()
{
    static auto* table = new AtomTable;
    return *table;
}

/// "#123": the integer atom 123 (0 when the text is not one).
ATOM IntegerAtom(LPCSTR name)
{
    if (!name || name[0] != '#' || !name[1])
        return 0;
    char* end = nullptr;
    unsigned long value = std::strtoul(name + 1, &end, 10);
    // The whole text after the sign must be digits: "#12x" leaves end on the x and gives 0, as do
    // "#0" and any number from MAXINTATOM up.
    return (*end == 0 && value > 0 && value < MAXINTATOM) ? ATOM(value) : 0;
}

// The caller must hold the table's lock. Names compare without regard to case, so "Excel" and
// "EXCEL" share one atom, which keeps the spelling it was first added with.
ATOM FindLocked(AtomTable& t, LPCSTR name)
{
    for (auto& [atom, entry] : t.entries)
        if (strcasecmp(entry.name.c_str(), name) == 0)
            return atom;
    return 0;
}

// ---- DDE records ---------------------------------------------------------------

bool Packs(UINT message)
{
    return message == WM_DDE_ACK || message == WM_DDE_DATA || message == WM_DDE_POKE ||
           message == WM_DDE_ADVISE;
}

// Carries two full pointer-sized values behind one LPARAM, where a handle could not fit into a
// 16-bit half.
struct PackedPair
{
    UINT_PTR low;
    UINT_PTR high;
};

std::mutex& PairLock()
{
    static std::mutex lock;
    return lock;
}

// The records handed out by PackDDElParam and not yet freed. Access it only under PairLock.
std::unordered_set<PackedPair*>& Pairs()
{
    static auto* pairs = new std::unordered_set<PackedPair*>;
    return *pairs;
}

// ---- dropped files -------------------------------------------------------------

const DROPFILES* LockDrop(HDROP drop, size_t& bytes)
{
    // A non-null result leaves the block locked and the caller must unlock it; on null nothing
    // stays locked.
    auto block = reinterpret_cast<HGLOBAL>(drop);
    bytes = block ? GlobalSize(block) : 0;
    if (bytes < sizeof(DROPFILES))
        return nullptr;
    auto* record = static_cast<const DROPFILES*>(GlobalLock(block));
    // The names must start behind the header and inside the block, so readers can form a pointer
    // from pFiles without checking it again.
    if (record && (record->pFiles < sizeof(DROPFILES) || record->pFiles >= bytes))
    {
        GlobalUnlock(block);
        return nullptr;
    }
    return record;
}
} // namespace

ATOM GlobalAddAtomA(LPCSTR name)
{
    if (!name || !*name)
        return 0;
    if (ATOM a = IntegerAtom(name))
        return a;
    // Text that starts like an integer atom but is not a valid one is refused here and never
    // becomes a string atom.
    if (name[0] == '#')
        return 0;
    if (std::strlen(name) > 255)
        return 0;
    AtomTable& t = Atoms();
    std::lock_guard<std::mutex> guard(t.lock);
    ATOM atom = FindLocked(t, name);
    if (!atom)
    {
        // The next free number in the string range.
        for (int tries = 0; tries < 0x4000 && !atom; ++tries)
        {
            // The search goes on from the last number given out and wraps from 0xFFFF to
            // MAXINTATOM, so a deleted atom's number is not reused at once. The 0x4000 tries cover
            // the range 0xC000 to 0xFFFF exactly once; if all are taken, the add fails with 0.
            ATOM candidate = t.next;
            t.next = t.next == 0xFFFF ? ATOM(MAXINTATOM) : ATOM(t.next + 1);
            if (!t.entries.count(candidate))
                atom = candidate;
        }
        if (!atom)
            return 0;
        t.entries[atom].name = name;
    }
    ++t.entries[atom].references;
    return atom;
}

ATOM GlobalDeleteAtom(ATOM atom)
{
    // Integer atoms carry no count, so deleting one succeeds and changes nothing.
    if (atom > 0 && atom < MAXINTATOM)
        return 0;
    AtomTable& t = Atoms();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(atom);
    // Failure is reported by returning the atom itself, success by returning 0.
    if (it == t.entries.end())
        return atom;
    if (--it->second.references <= 0)
        t.entries.erase(it);
    return 0;
}

ATOM GlobalFindAtomA(LPCSTR name)
{
    if (!name || !*name)
        return 0;
    if (ATOM a = IntegerAtom(name))
        return a;
    AtomTable& t = Atoms();
    std::lock_guard<std::mutex> guard(t.lock);
    return FindLocked(t, name);
}

UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size)
{
    if (!buffer || size <= 0 || atom == 0)
        return 0;
    std::string name;
    if (atom < MAXINTATOM)
        name = "#" + std::to_string(atom);
    else
    {
        AtomTable& t = Atoms();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.entries.find(atom);
        if (it == t.entries.end())
            return 0;
        name = it->second.name;
    }
    // A long name is cut to leave room for the terminator: "hello" into 4 bytes stores "hel" and
    // returns 3.
    size_t n = std::min(name.size(), size_t(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return UINT(n);
}

// The result takes one of three shapes: the high value alone for WM_DDE_EXECUTE, a pointer to a
// registered record for the messages Packs names, and two 16-bit halves for the rest. A record
// lives until FreeDDElParam or ReuseDDElParam gets it with a message that packs.
LPARAM PackDDElParam(UINT message, UINT_PTR low, UINT_PTR high)
{
    if (message == WM_DDE_EXECUTE)
        return LPARAM(high);
    if (!Packs(message))
        return MAKELPARAM(WORD(low), WORD(high));
    auto* pair = new PackedPair{low, high};
    std::lock_guard<std::mutex> guard(PairLock());
    Pairs().insert(pair);
    return reinterpret_cast<LPARAM>(pair);
}

BOOL UnpackDDElParam(UINT message, LPARAM lParam, UINT_PTR* low, UINT_PTR* high)
{
    UINT_PTR l = 0, h = 0;
    BOOL ok = TRUE;
    if (message == WM_DDE_EXECUTE)
        h = UINT_PTR(lParam); // the command block itself
    else if (!Packs(message))
    {
        l = LOWORD(lParam);
        h = HIWORD(lParam);
    }
    else
    {
        auto* pair = reinterpret_cast<PackedPair*>(lParam);
        std::lock_guard<std::mutex> guard(PairLock());
        // Membership is tested before the pointer is followed, so an lParam that is not a live
        // record yields FALSE and two zeros. Unpacking does not free the record.
        if (Pairs().count(pair))
            l = pair->low, h = pair->high;
        else
            ok = FALSE;
    }
    if (low)
        *low = l;
    if (high)
        *high = h;
    return ok;
}

BOOL FreeDDElParam(UINT message, LPARAM lParam)
{
    if (!Packs(message))
        return TRUE;
    auto* pair = reinterpret_cast<PackedPair*>(lParam);
    std::lock_guard<std::mutex> guard(PairLock());
    // Erasing under the lock lets just one caller win the record; a second free of the same lParam
    // finds nothing and returns FALSE.
    if (!Pairs().erase(pair))
        return FALSE;
    delete pair;
    return TRUE;
}

// The old record is freed and a new one built, so the caller must go on with the returned value
// and drop the old lParam. Values unpacked earlier stay good, as they are passed in by value.
LPARAM ReuseDDElParam(LPARAM lParam, UINT messageIn, UINT messageOut, UINT_PTR low, UINT_PTR high)
{
    FreeDDElParam(messageIn, lParam);
    return PackDDElParam(messageOut, low, high);
}

// ---- dropped files ---------------------------------------------------------------

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    if (!IsWindow(hwnd))
        return;
    LONG ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
    SetWindowLongA(hwnd, GWL_EXSTYLE,
                   accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~LONG(WS_EX_ACCEPTFILES)));
}

// Index 0xFFFFFFFF asks for the number of names, a null buffer for the length of one name without
// its terminator, and a real buffer for the name itself, cut to fit.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size)
{
    size_t bytes = 0;
    const DROPFILES* record = LockDrop(drop, bytes);
    if (!record)
        return 0;
    const char* base = reinterpret_cast<const char*>(record);
    const char* p = base + record->pFiles;
    const char* end = base + bytes;
    UINT count = 0;
    UINT result = 0;
    // Names lie end to end, each with its terminator, and an empty one closes the list. With "a",
    // "bc" and the closing empty name, index 1 steps over "a" and finds length 2, while 0xFFFFFFFF
    // matches no position and runs on to a count of 2.
    while (p < end && *p)
    {
        const char* nul = static_cast<const char*>(std::memchr(p, 0, size_t(end - p)));
        if (!nul)
            break; // an unterminated name is not a name
        if (count == index)
        {
            size_t length = size_t(nul - p);
            if (!buffer)
                result = UINT(length);
            else if (size > 0)
            {
                size_t n = std::min(length, size_t(size - 1));
                std::memcpy(buffer, p, n);
                buffer[n] = 0;
                result = UINT(n);
            }
            break;
        }
        ++count;
        p = nul + 1;
    }
    GlobalUnlock(reinterpret_cast<HGLOBAL>(drop));
    return index == 0xFFFFFFFFu ? count : result;
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point)
{
    size_t bytes = 0;
    const DROPFILES* record = LockDrop(drop, bytes);
    if (!record)
        return FALSE;
    if (point)
        *point = record->pt;
    // The answer tells whether the drop fell in the client area, so FALSE can also come with a
    // valid point.
    BOOL inClient = !record->fNC;
    GlobalUnlock(reinterpret_cast<HGLOBAL>(drop));
    return inClient;
}

void DragFinish(HDROP drop)
{
    if (drop)
        GlobalFree(reinterpret_cast<HGLOBAL>(drop));
}

BOOL MrvInjectDropFiles(int x, int y, const char* const* paths, int count)
{
    if (!paths || count <= 0)
        return FALSE;
    HWND target = WindowFromPoint(POINT{x, y});
    // Climbs from the window under the point to the nearest one that accepts files. Only child
    // windows pass the search to their parent, so it ends at a top-level window and does not go on
    // to its owner.
    while (target && !(GetWindowLongA(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        target = (GetWindowLongA(target, GWL_STYLE) & WS_CHILD) ? GetParent(target) : nullptr;
    if (!target)
        return FALSE;
    // Starts at 1 for the empty name that closes the list: "a.txt" and "b" need 1 + 6 + 2 = 9
    // bytes. A total still at 1 means there was no usable path.
    size_t names = 1;
    for (int i = 0; i < count; ++i)
        if (paths[i] && *paths[i])
            names += std::strlen(paths[i]) + 1;
    if (names == 1)
        return FALSE;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + names);
    if (!block)
        return FALSE;
    auto* record = static_cast<DROPFILES*>(GlobalLock(block));
    record->pFiles = sizeof(DROPFILES);
    POINT pt{x, y};
    ScreenToClient(target, &pt);
    RECT client;
    GetClientRect(target, &client);
    record->pt = pt;
    record->fNC = !PtInRect(&client, pt);
    record->fWide = FALSE;
    char* p = reinterpret_cast<char*>(record) + sizeof(DROPFILES);
    // Must skip the same null and empty paths as the sizing loop above, or the copy would not
    // match the space allocated.
    for (int i = 0; i < count; ++i)
        if (paths[i] && *paths[i])
        {
            size_t n = std::strlen(paths[i]) + 1;
            std::memcpy(p, paths[i], n);
            p += n;
        }
    *p = 0;
    GlobalUnlock(block);
    // Once posted, the block belongs to the receiver, which releases it with DragFinish; it is
    // freed here only when posting fails.
    if (!PostMessageA(target, WM_DROPFILES, WPARAM(block), 0))
    {
        GlobalFree(block);
        return FALSE;
    }
    return TRUE;
}

// Answers only an exact match of both atoms; a zero atom in the request matches nothing. The
// acknowledgement is sent with its atoms in plain 16-bit halves, not as a packed record, so it
// must not go through UnpackDDElParam.
BOOL MrvDdeAnswerInitiate(HWND server, HWND client, LPARAM atoms, ATOM application, ATOM topic)
{
    const ATOM wantedApplication = LOWORD(atoms), wantedTopic = HIWORD(atoms);
    if (!application || !topic || wantedApplication != application || wantedTopic != topic)
        return FALSE;
    // The answer's atoms are the client's to delete: one more reference each.
    char name[260];
    // Adding the name again is what raises the count. The buffer holds any stored name, since
    // GlobalAddAtomA admits at most 255 characters.
    if (::GlobalGetAtomNameA(application, name, sizeof name))
        ::GlobalAddAtomA(name);
    if (::GlobalGetAtomNameA(topic, name, sizeof name))
        ::GlobalAddAtomA(name);
    ::SendMessageA(client, WM_DDE_ACK, WPARAM(server), MAKELPARAM(application, topic));
    return TRUE;
}

std::string MrvDdeTakeExecute(HWND server, HWND client, LPARAM command)
{
    UINT_PTR unused = 0, data = 0;
    ::UnpackDDElParam(WM_DDE_EXECUTE, command, &unused, &data);
    auto block = reinterpret_cast<HGLOBAL>(data);
    std::string text;
    // The text ends at the first zero byte or at the block's end, so a command without a
    // terminator is still read within bounds. A missing block gives empty text and is acknowledged
    // all the same.
    if (size_t size = block ? ::GlobalSize(block) : 0)
        if (auto* p = static_cast<const char*>(::GlobalLock(block)))
        {
            text.assign(p, strnlen(p, size));
            ::GlobalUnlock(block);
        }
    // Acknowledged whether it is carried out or not; the block goes back.
    LPARAM ack = ::ReuseDDElParam(command, WM_DDE_EXECUTE, WM_DDE_ACK, DDE_FACK, data);
    if (!::PostMessageA(client, WM_DDE_ACK, WPARAM(server), ack))
    {
        // No client to give the block back to.
        ::FreeDDElParam(WM_DDE_ACK, ack);
        if (block)
            ::GlobalFree(block);
    }
    return text;
}
