// The registry manager on the file-backed registry of this test process.
#include "gui/tests/GuiTestSupport.h"
#include "gui/tests/data/GuiTest.h"

#include "gui/GuiResource.h"
#include "gui/RegistryManager.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
// Only the presence of GV_CHILD counts, not its text. The parent test passes GV_CHILD=1 to the
// process it starts, which tells the two roles apart within one test program.
bool IsChild()
{
    return std::getenv("GV_CHILD") != nullptr;
}

/// Type and bytes of a value as the registry holds it.
bool RawValue(const char* path, const char* name, DWORD& type, std::string& bytes)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    // With a null buffer the call reports only the type and the size in bytes. The second call
    // then fills a buffer of exactly that size, so a text keeps its terminator: "abc" comes back
    // as 4 bytes.
    bool ok = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    if (ok)
    {
        bytes.assign(size, '\0');
        ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()),
                              &size) == ERROR_SUCCESS;
    }
    // Reached whether or not the value was found, so an opened key is closed on both paths.
    RegCloseKey(key);
    return ok;
}

// Plants a value past the manager, for types and sizes its own writers would not give under that
// name. The ASSERT inside leaves only this function when the key cannot be made; the calling test
// carries on.
void SetRaw(const char* path, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}
} // namespace

// Run as a separate process by SettingsWrittenInOneProcessAreReadInTheNext.
TEST(RegistryChild, WritesSettings)
{
    // An ordinary run of the whole suite also meets this test, and must not write the settings
    // itself, or the parent would no longer prove that they crossed a process boundary.
    if (!IsChild())
        GTEST_SKIP() << "runs as a child process only";
    RegistryManager r;
    r.Initialize("Velmark", "CrossProcess");
    // The block starts with a zero and has bytes above 0x7F, so handling it as text would cut it
    // short or alter it.
    const unsigned char block[5] = {0, 1, 0xFE, 0x80, 7};
    EXPECT_TRUE(r.WriteProfileInt("Numbers", "Count", -12));
    EXPECT_TRUE(r.WriteProfileString("Texts", "Name", "Eastern ridge"));
    EXPECT_TRUE(r.WriteProfileBinary("Blocks", "Five", block, 5));
    EXPECT_TRUE(r.WriteProfileString("Doomed", "A", "x"));
    EXPECT_TRUE(r.WriteProfileInt("Doomed", "B", 3));
}

TEST(RegistryManager, SettingsWrittenInOneProcessAreReadInTheNext)
{
    if (IsChild())
        GTEST_SKIP();
    // The rest of the test relies on what the child wrote, so a result other than 0 ends it here.
    ASSERT_EQ(guitest::RunChild("RegistryChild.WritesSettings", {"GV_CHILD=1"}), 0);

    RegistryManager r;
    r.Initialize("Velmark", "CrossProcess");
    // The integer read returns an unsigned number: -12 arrives as 0xFFFFFFF4, and the cast turns
    // it back.
    EXPECT_EQ(int(r.GetProfileInt("Numbers", "Count", 0)), -12);
    EXPECT_STREQ(r.GetProfileString("Texts", "Name"), "Eastern ridge");
    unsigned char* data = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(r.GetProfileBinary("Blocks", "Five", data, size));
    ASSERT_EQ(size, 5u);
    // Both strings are built with an explicit length of 5, since the first byte is zero and would
    // otherwise end them at once.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 5), std::string("\0\1\xFE\x80\7", 5));
    // The array handed out by a successful binary read belongs to the caller, who releases it with
    // delete[].
    delete[] data;

    // Deleting a section takes all its values.
    EXPECT_EQ(int(r.GetProfileInt("Doomed", "B", 0)), 3);
    // A null name addresses the section as a whole. A name with a null text removes just that one
    // value.
    EXPECT_TRUE(r.WriteProfileString("Doomed", nullptr, nullptr));
    EXPECT_STREQ(r.GetProfileString("Doomed", "A", "gone"), "gone");
    EXPECT_EQ(int(r.GetProfileInt("Doomed", "B", 99)), 99);
    HKEY key = nullptr;
    // An emptied key could still be opened, so the failing open shows that the key itself is gone.
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\Velmark\\CrossProcess\\Doomed", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
}

TEST(RegistryManager, ValuesHaveTheirRegistryTypesAndPlaces)
{
    RegistryManager r;
    r.Initialize("Velmark", "Typed");
    EXPECT_STREQ(r.GetRootKey(), "software\\Velmark\\Typed");
    // Before SetSection is called the current section is "tmp".
    EXPECT_STREQ(r.GetSection(), "tmp");
    ASSERT_TRUE(r.WriteProfileInt("OpenGLOptions", "Depth", 5));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(RawValue("software\\Velmark\\Typed\\OpenGLOptions", "Depth", type, bytes));
    EXPECT_EQ(type, DWORD(REG_DWORD));
    // The number 5 is stored as four bytes with the lowest first.
    EXPECT_EQ(bytes, std::string("\5\0\0\0", 4));

    ASSERT_TRUE(r.WriteProfileString("Texts", "T", "abc"));
    ASSERT_TRUE(RawValue("software\\Velmark\\Typed\\Texts", "T", type, bytes));
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(bytes, std::string("abc\0", 4));

    // An integer read takes any value of at most four bytes.
    const unsigned char four[4] = {0x78, 0x56, 0x34, 0x12};
    // Lowest byte first, 78 56 34 12 reads as 0x12345678, although the type is REG_BINARY.
    SetRaw("software\\Velmark\\Typed\\Mixed", "Bin4", REG_BINARY, four, 4);
    // Four letters and the terminator make 5 bytes, one above the limit, so the read falls back to
    // 42.
    SetRaw("software\\Velmark\\Typed\\Mixed", "Text", REG_SZ, "abcd", 5);
    EXPECT_EQ(r.GetProfileInt("Mixed", "Bin4", 0), 0x12345678u);
    EXPECT_EQ(r.GetProfileInt("Mixed", "Text", 42), 42u);
    EXPECT_EQ(r.GetProfileInt("Mixed", "Missing", 43), 43u);
    EXPECT_EQ(r.GetProfileInt("NoSection", "Missing", 44), 44u);

    // Missing binary values: 0, null and 0.
    unsigned char* data = reinterpret_cast<unsigned char*>(&r);
    // Both outputs start with values that are neither null nor 0, so the results below can only
    // have been set by the call.
    unsigned size = 77;
    EXPECT_EQ(r.GetProfileBinary("Mixed", "Missing", data, size), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);

    // A null text deletes the value only.
    ASSERT_TRUE(r.WriteProfileString("Texts", "U", "u"));
    EXPECT_TRUE(r.WriteProfileString("Texts", "T", nullptr));
    EXPECT_STREQ(r.GetProfileString("Texts", "T", "none"), "none");
    EXPECT_STREQ(r.GetProfileString("Texts", "U"), "u");
}

TEST(RegistryManager, CurrentSectionAndSectionNamesFromOurOwnStrings)
{
    RegistryManager r;
    r.Initialize("Velmark", "Sections");
    r.SetSection("Viewer");
    // The overload without a section writes to the current one; the next line finds the value by
    // naming "Viewer" outright.
    ASSERT_TRUE(r.WriteProfileInt("Zoom", 3));
    EXPECT_EQ(r.GetProfileInt("Viewer", "Zoom", 0), 3u);
    EXPECT_EQ(r.GetProfileInt("Zoom", 0), 3u);
    const unsigned char b[2] = {9, 8};
    ASSERT_TRUE(r.WriteProfileBinary("Pair", b, 2));
    unsigned char* data = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(r.GetProfileBinary("Pair", data, size));
    EXPECT_EQ(size, 2u);
    delete[] data;

    // The test program has its own string 10006; ours is the one used.
    r.SetSection(unsigned(IDS_GV_PREFERENCES));
    EXPECT_STREQ(r.GetSection(), "Morvane Preferences");
}

TEST(RegistryManager, IniFileModeStoresTextsAndTwoLetterBytes)
{
    RegistryManager r;
    // A null company selects the file mode: the registry key stays empty and the second name
    // becomes gvprofile.ini in the configuration folder.
    r.Initialize(nullptr, "gvprofile");
    EXPECT_TRUE(r.GetRegistryKey().isEmpty());
    const unsigned char bytes[2] = {0x1F, 0xA0};
    ASSERT_TRUE(r.WriteProfileBinary("Blocks", "Two", bytes, 2));
    ASSERT_TRUE(r.WriteProfileInt("Numbers", "N", -7));
    ASSERT_TRUE(r.WriteProfileString("Texts", "S", "hello"));

    // The file is read directly because a round trip through the manager would pass with any
    // encoding that undoes itself.
    std::ifstream file(guitest::ConfigFolder() + "/gvprofile.ini");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    // Each byte gives two letters from A for 0 to P for 15, low half first: 0x1F is F then 1, so
    // "PB", and 0xA0 is 0 then 10, so "AK".
    EXPECT_NE(text.str().find("Two=PBAK"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("N=-7"), std::string::npos) << text.str();

    EXPECT_EQ(int(r.GetProfileInt("Numbers", "N", 0)), -7);
    EXPECT_STREQ(r.GetProfileString("Texts", "S"), "hello");
    unsigned char* data = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(r.GetProfileBinary("Blocks", "Two", data, size));
    ASSERT_EQ(size, 2u);
    EXPECT_EQ(data[0], 0x1F);
    EXPECT_EQ(data[1], 0xA0);
    delete[] data;
    // data still holds the address released just above, so a null afterwards shows that a failed
    // read resets it.
    EXPECT_EQ(r.GetProfileBinary("Blocks", "Missing", data, size), 0);
    EXPECT_EQ(data, nullptr);

    // Text that is not in the two-letter form is refused, not decoded.
    ASSERT_TRUE(r.WriteProfileString("Blocks", "Bad", "zz!!"));
    // Four characters would make two whole pairs; it is the characters themselves, outside A to P,
    // that rule the text out.
    EXPECT_EQ(r.GetProfileBinary("Blocks", "Bad", data, size), 0);
    EXPECT_EQ(data, nullptr);
}

TEST(RegistryManager, ImportCopiesOnlyWhatTheNewKeyLacks)
{
    {
        RegistryManager old;
        old.Initialize("OldCo", "OldProduct");
        old.WriteProfileInt("Settings", "Kept", 7);
        old.WriteProfileInt("Settings", "Copied", 11);
        old.WriteProfileInt("Settings", "AtDefault", 5);
        old.WriteProfileString("Settings", "Name", "old name");
        const unsigned char b[3] = {1, 2, 3};
        old.WriteProfileBinary("Settings", "Block", b, 3);
    }
    RegistryManager r;
    r.Initialize("NewCo", "NewProduct");
    // Written before the import so that both keys hold "Kept", 9 here and 7 under the old one.
    r.WriteProfileInt("Settings", "Kept", 9);
    r.ImportRegistry("OldCo", "OldProduct");
    ASSERT_TRUE(r.IsImportPending());

    EXPECT_EQ(r.GetProfileInt("Settings", "Kept", 0), 9u); // never overwritten
    EXPECT_EQ(r.GetProfileInt("Settings", "Copied", 0), 11u);
    EXPECT_EQ(r.GetProfileInt("Settings", "AtDefault", 5), 5u);
    EXPECT_STREQ(r.GetProfileString("Settings", "Name"), "old name");
    unsigned char* data = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(r.GetProfileBinary("Settings", "Block", data, size));
    EXPECT_EQ(size, 3u);
    delete[] data;

    // Copied under the new key; the next run does not import again.
    RegistryManager next;
    next.Initialize("NewCo", "NewProduct");
    next.ImportRegistry("OldCo", "OldProduct");
    EXPECT_FALSE(next.IsImportPending());
    EXPECT_EQ(next.GetProfileInt("Settings", "Copied", 0), 11u);
    // The old key holds 5, and the earlier read asked for it with a default of 5. Getting 1 here
    // shows that a value equal to the default was not copied.
    EXPECT_EQ(next.GetProfileInt("Settings", "AtDefault", 1), 1u);
    EXPECT_STREQ(next.GetProfileString("Settings", "Name"), "old name");
}

// A setting that may not be below a least value: a negative number, which
// unsigned reading would make huge, gives the default and a line naming the
// setting; a value in range is read as it is.
TEST(RegistryManager, ALimitBelowItsLeastGivesTheDefaultAndSaysWhy)
{
    RegistryManager r;
    r.Initialize("Velmark", "Limits");
    // Read as unsigned, -5 would be 4294967291 and pass any check against a least value of 1.
    ASSERT_TRUE(r.WriteProfileInt("Scripts", "PlantScriptSeconds", -5));
    ASSERT_TRUE(r.WriteProfileInt("Scripts", "PlantScriptMegabytes", 512));
    GString refusal;
    EXPECT_EQ(r.GetProfileLimit("Scripts", "PlantScriptSeconds", 60, 1, &refusal), 60);
    EXPECT_STREQ(refusal.c_str(), "The setting PlantScriptSeconds in [Scripts] is -5, but it "
                                  "cannot be below 1; the default of 60 is used");
    // Emptied so that text left from the refused setting cannot be taken for a message about the
    // next one.
    refusal.clear();
    EXPECT_EQ(r.GetProfileLimit("Scripts", "PlantScriptMegabytes", 1024, 1, &refusal), 512);
    EXPECT_TRUE(refusal.isEmpty());
    // A missing setting is not a refusal: the default comes back and no line is written.
    EXPECT_EQ(r.GetProfileLimit("Scripts", "Missing", 7, 1, &refusal), 7);
    EXPECT_TRUE(refusal.isEmpty());
}
