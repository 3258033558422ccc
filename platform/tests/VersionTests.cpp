/*
 * Checks the version information calls against the test program's own version resource, a plug-in
 * library and files that have no block. The helpers fetch a block into a vector and query it by
 * path, and the tests compare the values, lengths and last errors that come back. The damage test
 * starts from the same good block, alters copies of it byte by byte or field by field, and runs a
 * fixed set of queries over each. There, a refusal is acceptable but an answer that leaves the
 * buffer is not.
 */
#include "platform/kernel.h"
#include "platform/module.h"
#include "platform/resources.h"
#include "platform/version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A null module means the running program, so the block read through this name is the one linked
// into the test itself.
std::string ProgramFile()
{
    char file[4096];
    GetModuleFileNameA(nullptr, file, sizeof file);
    return file;
}

std::vector<BYTE> Block(const std::string& file)
{
    // Starts at 1 so that the check below proves the call writes a zero, not that the variable was
    // left alone.
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    // A size of zero gives an empty vector, and a failed read clears it, so callers test only for
    // emptiness.
    std::vector<BYTE> block(size);
    if (size && !GetFileVersionInfoA(file.c_str(), handle, size, block.data()))
        block.clear();
    return block;
}

// On failure `length` is left untouched, so a caller that starts it at 0 sees 0. The text is taken
// up to its first zero byte, whatever length the query reports.
std::string Text(const void* block, const char* path, UINT* length = nullptr)
{
    void* value = nullptr;
    UINT n = 0;
    if (!VerQueryValueA(block, path, &value, &n))
        return "<none>";
    if (length)
        *length = n;
    return static_cast<const char*>(value);
}

// The test program's script: FILEVERSION 1,2,3,4, PRODUCTVERSION
// 5,6,700,65535, two string tables and their translations.
TEST(Version, FixedInfoTranslationsAndTexts)
{
    std::vector<BYTE> block = Block(ProgramFile());
    ASSERT_FALSE(block.empty()) << GetLastError();
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCE(VS_VERSION_INFO), RT_VERSION);
    ASSERT_TRUE(r);
    EXPECT_EQ(block.size(), SizeofResource(nullptr, r));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info->dwStrucVersion, 0x00010000u);
    // Each DWORD packs two parts, the first in the high word: 1,2 becomes 0x00010002. Below, 700
    // is 0x2BC and 65535 is 0xFFFF, giving 0x02BCFFFF.
    EXPECT_EQ(info->dwFileVersionMS, 0x00010002u);
    EXPECT_EQ(info->dwFileVersionLS, 0x00030004u);
    EXPECT_EQ(info->dwProductVersionMS, 0x00050006u);
    EXPECT_EQ(info->dwProductVersionLS, 0x02BCFFFFu);
    EXPECT_EQ(info->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(info->dwFileFlags, 0x22u);
    EXPECT_EQ(info->dwFileOS, 0x40004u);
    EXPECT_EQ(info->dwFileType, 1u);
    EXPECT_EQ(info->dwFileSubtype, 0u);

    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    // The length of this binary value is in bytes: two pairs of language and code page, 2 bytes a
    // word, make 8. Code page 1252 is 0x4E4, hence the table names 040904e4 and 040704e4.
    ASSERT_EQ(length, 8u);
    const auto* pairs = static_cast<const WORD*>(value);
    EXPECT_EQ(std::vector<WORD>(pairs, pairs + 4), (std::vector<WORD>{0x409, 1252, 0x407, 1252}));

    struct Case
    {
        const char* path;
        std::string text; // "<none>" when absent
        UINT length;
    };
    // Lengths count the terminator: "Platform tests" is 14 + 1, and an empty text is 1. The German
    // text is 22 bytes of UTF-8 plus 1; its last letter is a separate literal because the hex
    // escape would otherwise swallow the "e". Paths match without regard to case, with or without
    // the leading backslash and with a doubled one. Keys must match whole, so neither "File" nor
    // "FileDescriptions" finds "FileDescription".
    const Case cases[] = {
        {"\\StringFileInfo\\040904e4\\FileDescription", "Platform tests", 15},
        {"\\stringfileinfo\\040904E4\\FILEDESCRIPTION", "Platform tests", 15},
        {"StringFileInfo\\\\040904e4\\CompanyName", "Morvane", 8}, // a written \0 ends it
        {"\\StringFileInfo\\040904e4\\Comments", "", 1},
        {"\\StringFileInfo\\040904e4\\SpecialBuild", "0x1f", 5},
        {"\\StringFileInfo\\040704e4\\FileDescription",
         "Plattformtests Gr\xC3\xB6\xC3\x9F"
         "e",
         23},
        {"\\StringFileInfo\\040704e4\\CompanyName", "<none>", 0},
        {"\\StringFileInfo\\040904e4\\File", "<none>", 0},
        {"\\StringFileInfo\\040904e4\\FileDescriptions", "<none>", 0},
        {"\\StringFileInfo\\04090000\\FileDescription", "<none>", 0},
        {"\\VarFileInfo\\Translation\\More", "<none>", 0},
    };
    for (const Case& c : cases)
    {
        UINT n = 0;
        // Cleared so that an error left by an earlier case cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(Text(block.data(), c.path, &n), c.text) << c.path;
        EXPECT_EQ(n, c.length) << c.path;
        if (c.text == "<none>")
        {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND)) << c.path;
        }
    }

    // The resource itself answers as well as a copy of it.
    auto* resource = LockResource(LoadResource(nullptr, r));
    EXPECT_EQ(Text(resource, "\\StringFileInfo\\040904e4\\CompanyName"), "Morvane");

    // A buffer too small for the block gets nothing.
    std::vector<BYTE> small(block.size() - 1, 0xAA);
    // One byte short is already refused, and the 0xAA filling shows that the start of the buffer
    // was not written.
    EXPECT_FALSE(GetFileVersionInfoA(ProgramFile().c_str(), 0, DWORD(small.size()), small.data()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[0], 0xAA);
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\", nullptr, &length));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// In a process of its own: loading the plug-in attaches its dependency for
// good, which the module tests must not find done.
TEST(VersionDeathTest, LibrariesLoadedOrNot)
{
    // This style runs the test program afresh for the child instead of only forking, so libraries
    // loaded by earlier tests are not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each exit code from 2 to 7 names the step that failed, as the child has no other way to
    // report it. Only 0 passes.
    EXPECT_EXIT(
        {
            // A library that is not loaded is loaded for the call and released.
            std::string program = ProgramFile();
            std::string plugin =
                program.substr(0, program.rfind('/')) + "/platform_test_plugin.mxm";
            if (GetModuleHandleA(plugin.c_str()))
                std::_Exit(2);
            DWORD handle = 0;
            DWORD size = GetFileVersionInfoSizeA(plugin.c_str(), &handle);
            std::vector<BYTE> block(size);
            if (!size || !GetFileVersionInfoA(plugin.c_str(), handle, size, block.data()))
                std::_Exit(3);
            if (GetModuleHandleA(plugin.c_str()))
                std::_Exit(4);
            void* value = nullptr;
            UINT length = 0;
            if (!VerQueryValueA(block.data(), "\\", &value, &length) ||
                static_cast<const VS_FIXEDFILEINFO*>(value)->dwFileVersionMS != 0x00030001u ||
                VerQueryValueA(block.data(), "\\StringFileInfo", &value, &length))
                std::_Exit(5);

            // A loaded library is read where it is and stays loaded.
            HMODULE loaded = LoadLibraryA(plugin.c_str());
            char name[4096];
            if (!loaded || !GetModuleFileNameA(loaded, name, sizeof name))
                std::_Exit(6);
            std::vector<BYTE> again(size);
            if (!GetFileVersionInfoA(name, 0, size, again.data()) || again != block ||
                GetModuleHandleA(plugin.c_str()) != loaded || !FreeLibrary(loaded) ||
                GetModuleHandleA(plugin.c_str()))
                std::_Exit(7);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Version, FilesWithoutBlocks)
{
    char name[4096];
    struct Case
    {
        std::string file;
        DWORD error;
    };
    // The environment variable takes precedence over the directory compiled in.
    const char* data = std::getenv("MRV_TEST_DATA");
    const Case failures[] = {
        {"", ERROR_INVALID_PARAMETER},
        {"/nowhere/libNoSuchThing.so", ERROR_MOD_NOT_FOUND},
        {std::string(data ? data : MRV_PLATFORM_TEST_DATA) + "/tiny.pix", ERROR_BAD_FORMAT},
    };
    DWORD handle = 0;
    for (const Case& c : failures)
    {
        EXPECT_EQ(GetFileVersionInfoSizeA(c.file.c_str(), &handle), 0u) << c.file;
        EXPECT_EQ(GetLastError(), c.error) << c.file;
    }
    // The platform library has no version block.
    ASSERT_GT(GetModuleFileNameA(MrvModuleOfAddress(reinterpret_cast<const void*>(&LoadLibraryA)),
                                 name, sizeof name),
              0u);
    EXPECT_EQ(GetFileVersionInfoSizeA(name, &handle), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(GetFileVersionInfoSizeA(nullptr, &handle), 0u);
    BYTE buffer[64];
    EXPECT_FALSE(GetFileVersionInfoA(name, 0, sizeof buffer, buffer));
}

// The undamaged block answers all five, so the damage test expects exactly 5 from it. A query
// added here changes that count.
const char* const kQueries[] = {
    "\\",
    "\\VarFileInfo\\Translation",
    "\\StringFileInfo\\040904e4\\FileDescription",
    "\\StringFileInfo\\040704e4\\FileDescription",
    "\\StringFileInfo\\040904e4\\SpecialBuild",
};

/// Runs every query on a block of exactly `block.size()` bytes; an answer
/// must lie within the block (a text ending in it).
int Answers(const std::vector<BYTE>& block)
{
    int answers = 0;
    for (const char* q : kQueries)
    {
        void* value = nullptr;
        UINT length = 0;
        SetLastError(0);
        if (!VerQueryValueA(block.data(), q, &value, &length))
        {
            DWORD e = GetLastError();
            // Damage may show as invalid data or as a name no longer found; any other error fails
            // the test.
            EXPECT_TRUE(e == ERROR_INVALID_DATA || e == ERROR_RESOURCE_NAME_NOT_FOUND) << e;
            continue;
        }
        ++answers;
        auto* p = static_cast<const BYTE*>(value);
        if (length == 0)
            continue;
        EXPECT_GE(p, block.data()) << q;
        // The end may equal the buffer's end, since it points one past the last byte of the value.
        EXPECT_LE(p + length, block.data() + block.size()) << q;
        if (std::strstr(q, "StringFileInfo"))
        {
            // The terminator must lie within the reported length, or a caller reading the text
            // would run on past it.
            EXPECT_TRUE(std::memchr(p, 0, length)) << q;
        }
    }
    return answers;
}

// Stores the low byte first, as the block does. Neither this nor its counterpart checks the range:
// `at + 1` must be inside the vector.
void PutWord(std::vector<BYTE>& b, size_t at, WORD v)
{
    b[at] = BYTE(v);
    b[at + 1] = BYTE(v >> 8);
}

WORD GetWord(const std::vector<BYTE>& b, size_t at)
{
    return WORD(b[at] | b[at + 1] << 8);
}

// A node begins with three words (length, value length, type), so its key starts 6 bytes in. The
// terminator is compared too, which rejects longer keys that merely begin alike. The first match
// wins and case matters. A miss records a failure and returns 0, the root's offset.
size_t Find(const std::vector<BYTE>& b, const char* key)
{
    for (size_t i = 6; i + std::strlen(key) < b.size(); ++i)
        if (std::memcmp(b.data() + i, key, std::strlen(key) + 1) == 0)
            return i - 6; // the node's header
    ADD_FAILURE() << key;
    return 0;
}

TEST(Version, DamagedBlocksAnswerNothing)
{
    const std::vector<BYTE> good = Block(ProgramFile());
    ASSERT_GT(good.size(), 64u);
    EXPECT_EQ(Answers(good), 5);

    // Cut short, with the root's length telling the cut: never a read past it.
    for (size_t n = 2; n < good.size(); ++n)
    {
        // Starts at 2 bytes because the length word needs them. The count of answers is not
        // checked here or in the next loop; the checks inside the call are what matter.
        std::vector<BYTE> cut(good.begin(), good.begin() + long(n));
        PutWord(cut, 0, WORD(n));
        Answers(cut);
    }
    // Every byte after the root's length (which must not claim more than
    // the memory holds) broken in turn.
    for (size_t i = 2; i < good.size(); ++i)
        for (BYTE v : {BYTE(0), BYTE(0xFF), BYTE(good[i] ^ 0x41)})
        {
            // A fresh copy each time keeps the damage to a single byte. The XOR value always
            // differs from the original, even where 0 or 0xFF happens to equal it.
            std::vector<BYTE> broken = good;
            broken[i] = v;
            Answers(broken);
        }

    // Damage anywhere spoils every query.
    size_t german = Find(good, "040704E4");
    size_t description = Find(good, "FileDescription");
    size_t translation = Find(good, "Translation");
    struct Case
    {
        const char* what;
        size_t at;
        WORD value;
    };
    // Offsets are relative to a node's header: +0 is its length, +2 its value length, +4 its type.
    // A length of 4 is less than the 6-byte header, and 20 is less than the 52 bytes of the fixed
    // information.
    const Case cases[] = {
        {"child longer than its parent", german, WORD(GetWord(good, german) + 4)},
        {"node shorter than its header", translation, 4},
        {"value past the node", translation + 2, 200},
        {"text shorter than its terminator", description + 2, 2},
        {"unknown type", translation + 4, 7},
        {"fixed information cut", 2, 20},
        {"root longer than the block", 0, WORD(good.size() + 4)},
    };
    for (const Case& c : cases)
    {
        std::vector<BYTE> broken = good;
        PutWord(broken, c.at, c.value);
        if (c.at == 0)
            broken.resize(good.size() + 4); // the root's length must stay in the memory
        EXPECT_EQ(Answers(broken), 0) << c.what;
    }
    std::vector<BYTE> signature = good;
    // The root's header (6) and "VS_VERSION_INFO" with its terminator (16) end at 22, padded to
    // 24, where the signature starts.
    signature[24] ^= 1;
    EXPECT_EQ(Answers(signature), 0);
    // "Platform tests" with its terminator overwritten.
    std::vector<BYTE> unterminated = good;
    // Header 6 plus key and terminator 16 is 22, padded to 24; the 14 characters of the text
    // follow, so its terminator is at 38. The assertion guards this arithmetic should the script
    // change.
    ASSERT_EQ(unterminated[description + 24 + 14], 0);
    unterminated[description + 24 + 14] = 'x';
    EXPECT_EQ(Answers(unterminated), 0);
    std::vector<BYTE> key = good;
    // Overwrites everything after the node's header up to its end, so that the key finds no
    // terminator inside its node.
    std::memset(key.data() + description + 6, 'x', GetWord(good, description) - 6);
    EXPECT_EQ(Answers(key), 0);
}
} // namespace
