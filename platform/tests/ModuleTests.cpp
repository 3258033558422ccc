#include "platform/kernel.h"
#include "platform/loadcheck.h"
#include "platform/messages.h"
#include "platform/module.h"
#include "platform/resources.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
std::mutex gEventsLock;
std::vector<std::string> gEvents;

std::vector<std::string> TakeEvents()
{
    std::lock_guard<std::mutex> g(gEventsLock);
    std::vector<std::string> out;
    out.swap(gEvents);
    return out;
}

std::string PluginPath()
{
    char exe[4096];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string p = exe;
    return p.substr(0, p.rfind('/')) + "/platform_test_plugin.mxm";
}
} // namespace

// The test plug-in and its dependency report here through GetProcAddress.
extern "C" __attribute__((visibility("default"))) void MrvTestRecord(const char* event)
{
    if (std::getenv("MRV_TEST_EVENTS_TO_STDERR"))
        std::fprintf(stderr, "[%s]\n", event);
    std::lock_guard<std::mutex> g(gEventsLock);
    gEvents.push_back(event);
}

namespace
{
TEST(Modules, PluginLoadsAttachesExportsAndDetaches)
{
    ASSERT_TRUE(MrvInitModules());
    TakeEvents();
    std::string path = PluginPath();
    HMODULE plugin = LoadLibraryA(path.c_str());
    ASSERT_TRUE(plugin) << GetLastError();
    // Static initialisers run in load order (dependency first, with nothing
    // to record), then the entries: the dependency is attached first.
    EXPECT_EQ(TakeEvents(),
              (std::vector<std::string>{"plugin static", "dep attach",
                                        "plugin attach mine PluginThing=(Plugin Thing)"}));
    EXPECT_EQ(GetModuleHandleA("platform_test_plugin.mxm"), plugin);
    EXPECT_EQ(GetModuleHandleA(path.c_str()), plugin);
    char name[4096];
    ASSERT_GT(GetModuleFileNameA(plugin, name, sizeof name), 0u);
    EXPECT_EQ(std::string(name), path);

    using Add = int (*)(int, int);
    auto add = reinterpret_cast<Add>(GetProcAddress(plugin, "PluginAdd"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add(2, 3), 5);
    using Ordinal = INT_PTR(WINAPI*)();
    auto byOrdinal = reinterpret_cast<Ordinal>(GetProcAddress(plugin, MAKEINTRESOURCE(14)));
    ASSERT_TRUE(byOrdinal);
    EXPECT_EQ(byOrdinal(), 21);
    EXPECT_EQ(GetProcAddress(plugin, MAKEINTRESOURCE(15)), nullptr);
    // A function of a dependency is not an export of the plug-in.
    EXPECT_EQ(GetProcAddress(plugin, "DepValue"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));

    // Strings of the plug-in belong to its module only.
    char text[64];
    EXPECT_GT(LoadStringA(plugin, 64501, text, sizeof text), 0);
    EXPECT_STREQ(text, "[PluginThing]:HIDDEN;");
    EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 64500, text, sizeof text), 0);
    HRSRC dlg = FindResourceA(plugin, MAKEINTRESOURCE(101), RT_DIALOG);
    EXPECT_TRUE(dlg);

    // A second load counts; the first free keeps it.
    EXPECT_EQ(LoadLibraryA("platform_test_plugin.mxm"), plugin);
    EXPECT_TRUE(FreeLibrary(plugin));
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_TRUE(FreeLibrary(plugin));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"plugin detach mine"}));
    EXPECT_EQ(GetModuleHandleA("platform_test_plugin.mxm"), nullptr);
    EXPECT_FALSE(FreeLibrary(plugin));
}

TEST(ModulesDeathTest, LibrariesStillLoadedAreDetachedAtExitInReverseOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("MRV_TEST_EVENTS_TO_STDERR", "1", 1);
            if (!LoadLibraryA(PluginPath().c_str()))
                std::_Exit(1);
            // The main thread has served its messages, and the plug-in's
            // detach serves them again as the process exits.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
            std::fprintf(stderr, "[exit]\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "\\[dep attach\\]\n\\[plugin attach mine.*\\[exit\\]\n\\[plugin detach mine\\]\n\\[dep "
        "detach\\]");
}

TEST(Modules, RefusingEntryFailsTheLoad)
{
    TakeEvents();
    setenv("MRV_TEST_PLUGIN_REFUSE", "1", 1);
    HMODULE plugin = LoadLibraryA(PluginPath().c_str());
    unsetenv("MRV_TEST_PLUGIN_REFUSE");
    EXPECT_EQ(plugin, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
    // The refusing entry gets its detach call; a dependency attached by the
    // same load (in a fresh process) is detached after it.
    std::vector<std::string> events = TakeEvents();
    auto attach =
        std::find(events.begin(), events.end(), "plugin attach mine PluginThing=(Plugin Thing)");
    ASSERT_NE(attach, events.end());
    ASSERT_NE(attach + 1, events.end());
    EXPECT_EQ(attach[1], "plugin detach mine");
    if (attach + 2 != events.end())
    {
        EXPECT_EQ(attach[2], "dep detach");
    }
    EXPECT_EQ(GetModuleHandleA("platform_test_plugin.mxm"), nullptr);
    // A library mapped where the refused one was (the usual place) still
    // runs its own initialisers.
    const std::string bin = PluginPath().substr(0, PluginPath().rfind('/'));
    EXPECT_EQ(LoadLibraryA((bin + "/platform_test_throwing.mxm").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
}

TEST(Modules, MissingAndBrokenLibrariesFail)
{
    EXPECT_EQ(LoadLibraryA("NoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    // A file that exists but is no library.
    std::string data =
        std::getenv("MRV_TEST_DATA") ? std::getenv("MRV_TEST_DATA") : MRV_PLATFORM_TEST_DATA;
    EXPECT_EQ(LoadLibraryA((data + "/tiny.pix").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_FORMAT));
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

namespace
{
/// A copy of a library with its first relocation changed by `change`
/// (the relocation's address and info word).
std::vector<unsigned char> WithFirstRelocation(std::vector<unsigned char> elf,
                                               void (*change)(ElfW(Rela) &))
{
    ElfW(Ehdr) eh;
    std::memcpy(&eh, elf.data(), sizeof eh);
    std::vector<ElfW(Phdr)> ph(eh.e_phnum);
    std::memcpy(ph.data(), &elf[eh.e_phoff], ph.size() * sizeof(ElfW(Phdr)));
    auto offsetOf = [&](ElfW(Addr) a) -> size_t
    {
        for (const ElfW(Phdr) & p : ph)
            if (p.p_type == PT_LOAD && a >= p.p_vaddr && a < p.p_vaddr + p.p_filesz)
                return size_t(p.p_offset + (a - p.p_vaddr));
        return 0;
    };
    for (const ElfW(Phdr) & p : ph)
        if (p.p_type == PT_DYNAMIC)
            for (size_t at = p.p_offset; at + sizeof(ElfW(Dyn)) <= p.p_offset + p.p_filesz;
                 at += sizeof(ElfW(Dyn)))
            {
                ElfW(Dyn) d;
                std::memcpy(&d, &elf[at], sizeof d);
                if (d.d_tag != DT_RELA && d.d_tag != DT_JMPREL)
                    continue;
                const size_t table = offsetOf(d.d_un.d_ptr);
                ElfW(Rela) r;
                std::memcpy(&r, &elf[table], sizeof r);
                change(r);
                std::memcpy(&elf[table], &r, sizeof r);
                return elf;
            }
    return {};
}
} // namespace

TEST(Modules, DamagedLibrariesAreRefusedWithTheLoadersReason)
{
    // An interrupted copy: the first 100 KB of a real library. The system
    // loader would map its segments beyond the end of the file and fault.
    std::string bin = PluginPath().substr(0, PluginPath().rfind('/'));
    mrvtest::ScratchFolder folder;
    std::string cut = folder.file("cut.mxm");
    std::vector<unsigned char> head =
        mrvtest::ReadBytes(mrvtest::InProgramFolder("libMRV_PLATFORM.so"));
    ASSERT_GT(head.size(), 100u * 1024);
    head.resize(100 * 1024);
    mrvtest::WriteBytes(cut, head);
    std::string text = folder.file("text.mxm");
    mrvtest::WriteText(text, "not a library at all, but long enough to hold an ELF header.....");
    // Relocations that would write outside the library (where depends on
    // where it is mapped) or name a symbol it does not have.
    const std::vector<unsigned char> plugin = mrvtest::ReadBytes(PluginPath());
    std::string outside = folder.file("outside.mxm"), symbol = folder.file("symbol.mxm");
    const std::vector<unsigned char> moved =
        WithFirstRelocation(plugin, [](ElfW(Rela) & r) { r.r_offset += 0x40000000; });
    const std::vector<unsigned char> renamed =
        WithFirstRelocation(plugin, [](ElfW(Rela) & r)
                            { r.r_info = (ElfW(Xword)(0xFFFFF) << 32) | (r.r_info & 0xFF); });
    ASSERT_FALSE(moved.empty());
    mrvtest::WriteBytes(outside, moved);
    mrvtest::WriteBytes(symbol, renamed);
    struct Case
    {
        std::string path;
        DWORD error;
        const char* reason;
    };
    const Case cases[] = {
        {cut, ERROR_BAD_FORMAT, "cut short"},
        {outside, ERROR_BAD_FORMAT, "a relocation lies outside the library"},
        {symbol, ERROR_BAD_FORMAT, "names a symbol the library does not have"},
        {text, ERROR_BAD_FORMAT, "not an ELF file"},
        {bin + "/platform_test_unresolved.mxm", ERROR_PROC_NOT_FOUND, "MrvTestNoSuchFunction"},
        {bin + "/platform_test_throwing.mxm", ERROR_DLL_INIT_FAILED, "no soil for these trees"},
        // Refused again, not initialised a second time.
        {bin + "/platform_test_throwing.mxm", ERROR_DLL_INIT_FAILED, "no soil for these trees"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LoadLibraryA(c.path.c_str()), nullptr) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        EXPECT_NE(std::string(MrvGetLoadError()).find(c.reason), std::string::npos)
            << c.path << ": " << MrvGetLoadError();
    }
    HMODULE good = LoadLibraryA(PluginPath().c_str());
    EXPECT_NE(good, nullptr);
    EXPECT_STREQ(MrvGetLoadError(), "");
    FreeLibrary(good);
    TakeEvents();
}

TEST(Modules, LibrariesAreTriedApartThroughTheirUnloading)
{
    // The trial loads and unloads in a child process: a library whose
    // clean-up falls down is refused, as are those that do not load.
    std::string bin = PluginPath().substr(0, PluginPath().rfind('/'));
    const std::string falls = bin + "/platform_test_falls_at_unload.mxm";
    struct Case
    {
        std::string path;
        bool fallAtUnload;
        BOOL verdict;
        const char* answer;
    };
    const Case cases[] = {
        {falls, false, TRUE, "tried whole"},
        {falls, true, FALSE, "unloading ended the process"},
        {bin + "/platform_test_throwing.mxm", false, FALSE, "no soil for these trees"},
    };
    for (const Case& c : cases)
    {
        if (c.fallAtUnload)
            setenv("MRV_TEST_FALL_AT_UNLOAD", "1", 1);
        char answer[256] = {0};
        const BOOL verdict = MrvTryLoadLibraryApart(c.path.c_str(), "MrvTestTrialText", 60000,
                                                    answer, sizeof answer);
        unsetenv("MRV_TEST_FALL_AT_UNLOAD");
        EXPECT_EQ(verdict, c.verdict) << c.path << ": " << answer;
        EXPECT_NE(std::string(answer).find(c.answer), std::string::npos)
            << c.path << ": " << answer;
    }
}

TEST(Modules, ProgramAndLinkedLibrariesHaveHandles)
{
    HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_TRUE(program);
    EXPECT_EQ(MrvModuleOfAddress(reinterpret_cast<const void*>(&MrvTestRecord)), program);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(program, "MrvTestRecord")),
              reinterpret_cast<void*>(&MrvTestRecord));
    HMODULE platform = GetModuleHandleA("MRV_PLATFORM.dll"); // Windows-style name
    ASSERT_TRUE(platform);
    EXPECT_EQ(MrvModuleOfAddress(reinterpret_cast<const void*>(&LoadLibraryA)), platform);
    EXPECT_EQ(GetModuleHandleA("libMRV_PLATFORM.so"), platform);
    EXPECT_EQ(GetModuleHandleA("NoSuchModule"), nullptr);
}
} // namespace
