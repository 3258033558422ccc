/*
 * Checks that application settings and the recent-file list survive in either storage, the
 * registry or an ini file, and how recent files are shortened for display. One function writes a
 * fixed set of settings and another reads them back, first in the same process and then in a child
 * process started from the same executable. The child is recognised by an environment variable
 * during static initialisation and exits before any test runs. The fixture points the registry at
 * a file in a fresh folder through another variable, which the child inherits.
 */
#include "platform/mfc/afx.h"
#include "platform/registry.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
class CProfileApp : public CWinApp
{
public:
    // Picks the storage: a registry key makes the profile calls use the registry, otherwise they
    // go to the named ini file.
    explicit CProfileApp(bool registry) : CWinApp("MfcProfileTest")
    {
        if (registry)
            SetRegistryKey("Velmark");
        else
            m_pszProfileName = "mfc-profile-test.ini";
    }
};

// Includes a zero byte and bytes above 0x7F, which text handling could cut short or alter.
const BYTE kBlob[] = {0x00, 0x1F, 0xA0, 0xFF};

void WriteSettings(CWinApp& app)
{
    app.WriteProfileInt("Settings", "Count", -5);
    app.WriteProfileString("Settings", "Name",
                           "Gr\xC3\xB6\xC3\x9F"
                           "e");
    app.WriteProfileString("Settings", "Gone", "soon");
    // A null value deletes the entry; in the Scratch lines below, a null entry name deletes the
    // whole section.
    app.WriteProfileString("Settings", "Gone", nullptr);
    app.WriteProfileBinary("Settings", "Blob", kBlob, sizeof kBlob);
    app.WriteProfileString("Scratch", "x", "1");
    app.WriteProfileString("Scratch", nullptr, nullptr);
    // Creates the list with room for three names, so it has to come before the first add. The adds
    // give a, then b a, then c b a; adding a again moves it to the front as a c b, and d pushes b
    // out, leaving d a c.
    app.LoadStdProfileSettings(3);
    app.AddToRecentFileList("/scenes/a.mrv");
    app.AddToRecentFileList("/scenes/b.mrv");
    app.AddToRecentFileList("/scenes/c.mrv");
    app.AddToRecentFileList("/scenes/a.mrv");
    app.AddToRecentFileList("/scenes/d.mrv");
    // The adds change only the list in memory; this call stores it.
    app.SaveStdProfileSettings();
}

/// Reads everything back; returns a text naming the first difference.
std::string CheckSettings(CWinApp& app)
{
    std::ostringstream out;
    // Negative numbers survive the registry; an ini file gives 0 for them.
    UINT count = app.GetProfileInt("Settings", "Count", 99);
    // The getter returns an unsigned value, so -5 comes back from the registry as 4294967291.
    if (count != (app.m_pszRegistryKey ? UINT(-5) : 0u))
        out << "count " << count << ";";
    if (app.GetProfileInt("Settings", "Missing", 99) != 99)
        out << "missing int;";
    if (app.GetProfileString("Settings", "Name") != "Gr\xC3\xB6\xC3\x9F"
                                                    "e")
        out << "name;";
    if (app.GetProfileString("Settings", "Gone", "default") != "default")
        out << "gone;";
    if (app.GetProfileString("Scratch", "x", "none") != "none")
        out << "scratch;";
    BYTE* data = nullptr;
    UINT bytes = 0;
    // The size is compared before memcmp, so the comparison stays within both buffers.
    if (!app.GetProfileBinary("Settings", "Blob", &data, &bytes) || bytes != sizeof kBlob ||
        memcmp(data, kBlob, bytes) != 0)
        out << "blob;";
    // The buffer was allocated by GetProfileBinary and belongs to the caller.
    delete[] data;
    // Both outputs still hold the values of the previous call, so this also checks that a failed
    // read resets them to null and 0.
    if (app.GetProfileBinary("Settings", "Nothing", &data, &bytes) || data || bytes)
        out << "no blob;";
    // The recent-file list: most recent first, "File1" .. "File3".
    if (app.GetProfileString("Recent File List", "File1") != "/scenes/d.mrv" ||
        app.GetProfileString("Recent File List", "File2") != "/scenes/a.mrv" ||
        app.GetProfileString("Recent File List", "File3") != "/scenes/c.mrv" ||
        app.GetProfileString("Recent File List", "File4", "none") != "none")
        out << "recent entries;";
    app.LoadStdProfileSettings(3);
    if (!app.m_pRecentFileList || app.m_pRecentFileList->GetSize() != 3 ||
        (*app.m_pRecentFileList)[0] != "/scenes/d.mrv" ||
        (*app.m_pRecentFileList)[2] != "/scenes/c.mrv")
        out << "recent list;";
    return out.str();
}

// The parent sees only the exit code, so the differences found are printed to stderr.
int ChildMain(const std::string& mode)
{
    CProfileApp app(mode == "registry");
    std::string problems = CheckSettings(app);
    if (!problems.empty())
        fprintf(stderr, "child: %s\n", problems.c_str());
    return problems.empty() ? 0 : 1;
}

// The constructor of the static object below turns this process into the checking child when the
// variable is set. It runs before main, so the child never starts the test suite and cannot spawn
// children of its own.
struct ChildHook
{
    ChildHook()
    {
        // _exit leaves at once, without running exit handlers or static destructors in a
        // half-initialised program.
        if (const char* mode = std::getenv("MRV_MFC_PROFILE_CHILD"))
            _exit(ChildMain(mode));
    }
} const kChildHook;

int RunChild(const std::string& mode)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back("MRV_MFC_PROFILE_CHILD=" + mode);
    // Pointers are taken only after the last string has been added; a later push_back could move
    // the strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that could not be started or was ended by a signal gives -1, so it cannot be
    // mistaken for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProfileTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        folder_ = mrvtest::MakeUniqueFolder("mrv-mfc-profile-");
        ASSERT_FALSE(folder_.empty());
        const char* before = std::getenv("MRV_REGISTRY_FILE");
        // An empty string stands for "was not set"; TearDown then removes the variable instead of
        // setting it.
        before_ = before ? before : "";
        setenv("MRV_REGISTRY_FILE", (folder_ + "/registry.txt").c_str(), 1);
    }
    void TearDown() override
    {
        // The program's own registry again, for the tests after this one.
        if (before_.empty())
            unsetenv("MRV_REGISTRY_FILE");
        else
            setenv("MRV_REGISTRY_FILE", before_.c_str(), 1);
        // With an error code a failed removal is reported as a test failure instead of thrown as
        // an exception.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        if (ec)
            ADD_FAILURE() << "could not remove " << folder_ << ": " << ec.message();
    }
    // A file that cannot be opened gives an empty string, so the searches for expected text then
    // fail.
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(folder_ + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string before_;
    std::string folder_;
};

TEST_P(ProfileTest, SettingsAreReadBackByAnotherProcess)
{
    bool registry = GetParam();
    {
        // The application object is gone before the child starts, so the child depends on stored
        // settings alone.
        CProfileApp app(registry);
        WriteSettings(app);
        EXPECT_EQ(CheckSettings(app), "");
    }
    EXPECT_EQ(RunChild(registry ? "registry" : "ini"), 0);
    if (registry)
    {
        HKEY key = nullptr;
        // Reads past the application class, to check where the list is stored: registry key,
        // application name, then section name.
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER,
                                "Software\\Velmark\\MfcProfileTest\\Recent File List", 0, KEY_READ,
                                &key),
                  ERROR_SUCCESS);
        char value[64];
        DWORD size = sizeof value, type = 0;
        ASSERT_EQ(
            RegQueryValueExA(key, "File2", nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_SZ));
        EXPECT_STREQ(value, "/scenes/a.mrv");
        RegCloseKey(key);
    }
    else
    {
        // An ordinary ini file beside the registry file.
        std::string ini = ReadFile("mfc-profile-test.ini");
        EXPECT_NE(ini.find("[Recent File List]"), std::string::npos) << ini;
        EXPECT_NE(ini.find("File1=/scenes/d.mrv"), std::string::npos) << ini;
        // Binary data is stored as two hex digits per byte, in order: 0x1F becomes "1F".
        EXPECT_NE(ini.find("Blob=001FA0FF"), std::string::npos) << ini;
        EXPECT_EQ(ini.find("Scratch"), std::string::npos) << ini;
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, ProfileTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Registry" : "IniFile"; });

TEST(RecentFileListTest, DisplayNames)
{
    // Room for four names, each shown in at most 20 characters.
    CRecentFileList list(0, "Recent File List", "File%d", 4, 20);
    list.Add("/home/ann/scenes/forest/large/oak.mrv");
    list.Add("/home/ann/a.mrv");
    // An empty name is not added, so three entries result and index 3 stays empty.
    list.Add("");
    list.Add("relative/name.mrv");
    CString name;
    EXPECT_TRUE(list.GetDisplayName(name, 0, nullptr, 0));
    EXPECT_EQ(name, "relative/name.mrv");
    // The directory is given with its length, here 10 characters; a name below it is shown without
    // that part. The other directory does not match, so the whole name stays.
    EXPECT_TRUE(list.GetDisplayName(name, 1, "/home/ann/", 10));
    EXPECT_EQ(name, "a.mrv");
    EXPECT_TRUE(list.GetDisplayName(name, 1, "/elsewhere", 10));
    EXPECT_EQ(name, "/home/ann/a.mrv");
    EXPECT_TRUE(list.GetDisplayName(name, 2, nullptr, 0));
    // Leading folders are replaced until the name fits: this form has 18 characters, and keeping
    // "/forest" as well would make 25.
    EXPECT_EQ(name, "/.../large/oak.mrv");
    EXPECT_LE(name.GetLength(), 20);
    EXPECT_FALSE(list.GetDisplayName(name, 3, nullptr, 0));
    // The entries behind the removed one move up, and the last slot becomes empty.
    list.Remove(0);
    EXPECT_EQ(list[0], "/home/ann/a.mrv");
    EXPECT_TRUE(list[3].IsEmpty());

    CRecentFileList tiny(0, "R", "F%d", 1, 8);
    tiny.Add("/folder/verylongname.mrv");
    // The bare file name has 16 characters and the limit is 8. TRUE asks for at least that name in
    // spite of the limit, FALSE gives an empty text; both calls still succeed.
    EXPECT_TRUE(tiny.GetDisplayName(name, 0, nullptr, 0, TRUE));
    EXPECT_EQ(name, "verylongname.mrv");
    EXPECT_TRUE(tiny.GetDisplayName(name, 0, nullptr, 0, FALSE));
    EXPECT_TRUE(name.IsEmpty());
}
} // namespace
