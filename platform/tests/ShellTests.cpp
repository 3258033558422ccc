// Global atoms, DDE parameters, dropped-file records and full path names.
#include "platform/dde.h"
#include "platform/fileapi.h"
#include "platform/globalmem.h"
#include "platform/shellapi.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The name behind `atom`, or an empty string when the lookup returns 0, so a test can compare an
// unknown atom with "".
std::string AtomName(ATOM atom)
{
    char name[300] = "?";
    UINT n = GlobalGetAtomNameA(atom, name, sizeof name);
    return n ? std::string(name, n) : std::string();
}

TEST(Shell, GlobalAtomsAreCountedNamesFoundWithoutCase)
{
    // Both adds give one atom with two references, and the spelling of the first add is the one
    // kept.
    ATOM a = GlobalAddAtomA("MrvShellTopic");
    ASSERT_GE(a, MAXINTATOM);
    EXPECT_EQ(a, GlobalAddAtomA("mrvshelltopic"));
    EXPECT_EQ(a, GlobalFindAtomA("MRVSHELLTOPIC"));
    EXPECT_EQ("MrvShellTopic", AtomName(a));
    char small[5];
    // Five bytes hold four characters and the ending zero; the count returned leaves the zero out.
    EXPECT_EQ(4u, GlobalGetAtomNameA(a, small, sizeof small));
    EXPECT_STREQ("MrvS", small);
    // Two references: the first delete leaves the name.
    EXPECT_EQ(0, GlobalDeleteAtom(a));
    EXPECT_EQ(a, GlobalFindAtomA("MrvShellTopic"));
    EXPECT_EQ(0, GlobalDeleteAtom(a));
    EXPECT_EQ(0, GlobalFindAtomA("MrvShellTopic"));
    // GlobalDeleteAtom answers 0 for success and the atom itself for failure, so getting `a` back
    // here means the delete was refused.
    EXPECT_EQ(a, GlobalDeleteAtom(a)); // no longer known
    EXPECT_EQ("", AtomName(a));

    // Integer atoms need no table; bad names make none.
    EXPECT_EQ(123, GlobalAddAtomA("#123"));
    EXPECT_EQ("#123", AtomName(123));
    // 49152 is 0xC000, where string atoms begin, so 49151 is the highest number an integer atom
    // can have.
    for (const char* bad : {"", "#", "#0", "#49152", "#12x"})
        EXPECT_EQ(0, GlobalAddAtomA(bad)) << bad;
    // A name may have 255 characters; this one is one too long.
    EXPECT_EQ(0, GlobalAddAtomA(std::string(256, 'x').c_str()));
    EXPECT_EQ(0, GlobalAddAtomA(nullptr));
}

TEST(Shell, DdeParametersArePackedForTheMessagesThatPackThem)
{
    struct Case
    {
        // `packs` tells whether the lParam stands for a record that holds both values; otherwise
        // they are its two 16-bit halves.
        UINT message;
        bool packs;
    } cases[] = {{WM_DDE_ACK, true},       {WM_DDE_DATA, true},      {WM_DDE_POKE, true},
                 {WM_DDE_ADVISE, true},    {WM_DDE_INITIATE, false}, {WM_DDE_REQUEST, false},
                 {WM_DDE_TERMINATE, false}};
    // Wider than 16 bits, so it comes back whole only if a record carried it. The messages that do
    // not pack get 0xC002, which fits a half.
    const UINT_PTR big = UINT_PTR(0x12345678u);
    for (const Case& c : cases)
    {
        LPARAM packed = PackDDElParam(c.message, 0xC001, c.packs ? big : 0xC002);
        UINT_PTR low = 0, high = 0;
        EXPECT_TRUE(UnpackDDElParam(c.message, packed, &low, &high)) << c.message;
        EXPECT_EQ(0xC001u, low);
        EXPECT_EQ(c.packs ? big : 0xC002u, high);
        EXPECT_TRUE(FreeDDElParam(c.message, packed));
        if (c.packs)
        {
            // Freed, the record is not read again.
            EXPECT_FALSE(UnpackDDElParam(c.message, packed, &low, &high));
            // Both held values from the unpack above, so zero here shows that a failed unpack
            // clears its outputs.
            EXPECT_EQ(0u, low + high);
            EXPECT_FALSE(FreeDDElParam(c.message, packed));
        }
    }
    // An execute's lParam is its command block; an ack reuses it.
    LPARAM exec = PackDDElParam(WM_DDE_EXECUTE, 0, big);
    EXPECT_EQ(LPARAM(big), exec);
    // The ack carries two values, the status flags low and the command block high, so its lParam
    // is a packed record again and has to be freed as one.
    LPARAM ack = ReuseDDElParam(exec, WM_DDE_EXECUTE, WM_DDE_ACK, DDE_FACK, big);
    UINT_PTR low = 0, high = 0;
    EXPECT_TRUE(UnpackDDElParam(WM_DDE_ACK, ack, &low, &high));
    EXPECT_EQ(UINT_PTR(DDE_FACK), low);
    EXPECT_EQ(big, high);
    EXPECT_TRUE(FreeDDElParam(WM_DDE_ACK, ack));
}

/// A drop record as the desktop makes it, from raw name bytes.
HDROP MakeDrop(const std::string& names, POINT pt, BOOL nc, DWORD offset = sizeof(DROPFILES))
{
    // Makes a movable, zeroed block that must be locked before it is written. The names always go
    // right behind the header, whatever `offset` says, and no ending zero is added, so a caller
    // can build a damaged record. The block belongs to the caller until DragFinish.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size());
    auto* record = static_cast<DROPFILES*>(GlobalLock(block));
    record->pFiles = offset;
    record->pt = pt;
    record->fNC = nc;
    std::memcpy(reinterpret_cast<char*>(record) + sizeof(DROPFILES), names.data(), names.size());
    GlobalUnlock(block);
    return reinterpret_cast<HDROP>(block);
}

TEST(Shell, DroppedFileRecordsAreReadWithinTheirBounds)
{
    // The length is given because a plain literal would stop at its first zero: 12 + 1 for the
    // first name, 9 + 1 for the second, one zero that ends the list and the literal's own.
    HDROP drop = MakeDrop(std::string("/a/first.scn\0/b/second\0\0", 25), POINT{7, 9}, FALSE);
    // The index 0xFFFFFFFF asks for the number of files; a null buffer, as in the next call, asks
    // for a name's length without its zero.
    EXPECT_EQ(2u, DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0));
    EXPECT_EQ(12u, DragQueryFileA(drop, 0, nullptr, 0));
    char name[64];
    EXPECT_EQ(9u, DragQueryFileA(drop, 1, name, sizeof name));
    EXPECT_STREQ("/b/second", name);
    EXPECT_EQ(5u, DragQueryFileA(drop, 0, name, 6)); // cut to the buffer
    EXPECT_STREQ("/a/fi", name);
    EXPECT_EQ(0u, DragQueryFileA(drop, 2, name, sizeof name));
    POINT pt{};
    EXPECT_TRUE(DragQueryPoint(drop, &pt));
    EXPECT_EQ(7, pt.x);
    EXPECT_EQ(9, pt.y);
    DragFinish(drop);

    // A list without its end, an offset outside the block, no block at all:
    // nothing past the block is read.
    HDROP open = MakeDrop("/a/unended", POINT{0, 0}, TRUE);
    EXPECT_EQ(0u, DragQueryFileA(open, 0xFFFFFFFFu, nullptr, 0));
    EXPECT_EQ(0u, DragQueryFileA(open, 0, name, sizeof name));
    // The result tells whether the point lies in the client area, and this record was made with
    // fNC set.
    EXPECT_FALSE(DragQueryPoint(open, &pt));
    DragFinish(open);
    // The list itself is well formed and fNC is clear, so the refusals below come from the offset
    // alone.
    HDROP outside = MakeDrop(std::string("/x\0\0", 4), POINT{0, 0}, FALSE, 4096);
    EXPECT_EQ(0u, DragQueryFileA(outside, 0xFFFFFFFFu, nullptr, 0));
    EXPECT_FALSE(DragQueryPoint(outside, &pt));
    DragFinish(outside);
    EXPECT_EQ(0u, DragQueryFileA(nullptr, 0xFFFFFFFFu, nullptr, 0));
    EXPECT_FALSE(MrvInjectDropFiles(10, 10, nullptr, 0));
}

TEST(Shell, FullPathNamesAreResolvedByTheirText)
{
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // Relative names are resolved against the current folder. The folders named in the cases need
    // not exist, and ".." at the root stays at the root.
    std::string here = cwd;
    struct Case
    {
        const char* name;
        std::string full;
        const char* filePart;
    } cases[] = {
        {"/a/b/c.scn", "/a/b/c.scn", "c.scn"},
        {"/a//b/./c", "/a/b/c", "c"},
        {"/a/b/../../../c", "/c", "c"},
        {"/a/b/", "/a/b/", nullptr},
        {"/", "/", nullptr},
        {"x.scn", here + "/x.scn", "x.scn"},
        {"./d/../x", here + "/x", "x"},
    };
    for (const Case& c : cases)
    {
        char buffer[4096];
        // Starts out non-null, so a null afterwards shows that the call cleared it for a path that
        // ends in a slash.
        LPSTR part = buffer;
        DWORD n = GetFullPathNameA(c.name, sizeof buffer, buffer, &part);
        EXPECT_EQ(c.full.size(), n) << c.name;
        EXPECT_EQ(c.full, buffer) << c.name;
        if (c.filePart)
            EXPECT_STREQ(c.filePart, part) << c.name;
        else
            EXPECT_EQ(nullptr, part) << c.name;
        // Too small a buffer: the size needed.
        char small[3];
        DWORD needed = GetFullPathNameA(c.name, sizeof small, small, nullptr);
        // The size needed counts the ending zero, the size written does not. With three bytes "/c"
        // just fits and gives 2, while "/a/b/c" does not and gives 7.
        EXPECT_EQ(c.full.size() + 1 > sizeof small ? c.full.size() + 1 : c.full.size(), needed);
        // Given no buffer, _fullpath allocates one, which the caller must free.
        char* made = _fullpath(nullptr, c.name, 0);
        ASSERT_TRUE(made);
        EXPECT_EQ(c.full, made);
        std::free(made);
    }
    char buffer[8];
    EXPECT_EQ(0u, GetFullPathNameA("", sizeof buffer, buffer, nullptr));
    EXPECT_EQ(DWORD(ERROR_INVALID_NAME), GetLastError());
    EXPECT_EQ(nullptr, _fullpath(buffer, "/too/long/for/it", sizeof buffer));
}
} // namespace
