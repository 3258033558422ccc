#include "platform/kernel.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <thread>

namespace
{
const char kText[] = "Serious error took place!\n\nMorvane needs to close.";

// Set just before a fault: from then on the process must not allocate.
std::atomic<bool> gForbidAllocation{false};

void Fault()
{
    // A page without access: a real processor fault, not undefined behaviour.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

/// A folder the death tests' children find too: they run the test again
/// in a new process, so it is named after this test program, not the process.
/// The parent removes it at the end.
struct SharedFolder
{
    std::string path;
    SharedFolder()
    {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        char self[4096] = {0};
        GetModuleFileNameA(nullptr, self, sizeof self);
        path = (std::filesystem::temp_directory_path() /
                ("mrv-fault-tests-" + test + "-" + std::to_string(std::hash<std::string>()(self))))
                   .string();
        std::filesystem::create_directories(path);
    }
    ~SharedFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

/// A shell script standing in for the message box program.
std::string WriteScript(const SharedFolder& folder, const std::string& body)
{
    std::string path = folder.file("box.sh");
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
}
} // namespace

// The handler must not allocate: the fault may have hit inside malloc. The
// trap replaces the allocator, or under a sanitizer hooks into its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MRV_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define MRV_OWN_ALLOCATOR 1
#endif
#endif
namespace
{
void RefuseForbiddenAllocation()
{
    if (gForbidAllocation.load())
    {
        static const char says[] = "allocation inside the fault handler\n";
        if (write(2, says, sizeof says - 1) < 0)
            _exit(9);
        _exit(9);
    }
}
} // namespace

#if defined(MRV_OWN_ALLOCATOR)
// The sanitizers' allocators tell of every allocation through a hook.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace
{
void AllocationHook(const volatile void*, size_t)
{
    RefuseForbiddenAllocation();
}
const int gHookInstalled = __sanitizer_install_malloc_and_free_hooks(&AllocationHook, nullptr);
} // namespace
#else
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size)
{
    RefuseForbiddenAllocation();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

TEST(FaultsDeathTest, RealFaultShowsTheTextLogsAndExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedFolder folder;
    std::string log = folder.file("mrv.log");
    if (!std::ifstream(log)) // the child finds it written
        std::ofstream(log) << "earlier entry\n";
    EXPECT_EXIT(
        {
            MrvInstallFaultHandler(kText, log.c_str());
            Fault();
        },
        ::testing::ExitedWithCode(3),
        "Morvane crashed: SIGSEGV.* in thread [0-9]+\n"
        "Serious error took place!\n\nMorvane needs to close.");
    std::string written = mrvtest::ReadText(log);
    EXPECT_EQ(written.rfind("earlier entry\nMorvane crashed: SIGSEGV (invalid memory access) at "
                            "address 0x",
                            0),
              0u)
        << written;
}

TEST(FaultsDeathTest, TheCrashNoteGoesThroughNoLinkAtTheLogsName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedFolder folder;
    const std::string log = folder.file("mrv.log"), theirs = folder.file("theirs");
    if (!std::filesystem::is_symlink(log)) // the child finds it planted
    {
        std::ofstream(theirs) << "their own\n";
        std::filesystem::create_symlink(theirs, log);
    }
    EXPECT_EXIT(
        {
            MrvInstallFaultHandler(kText, log.c_str());
            Fault();
        },
        ::testing::ExitedWithCode(3), "Morvane crashed: SIGSEGV");
    EXPECT_EQ(mrvtest::ReadText(theirs), "their own\n");
    EXPECT_TRUE(std::filesystem::is_symlink(log));
}

TEST(FaultsDeathTest, TheTextIsShownByItsOwnProgramWithoutAllocating)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedFolder folder;
    // The box has none of the program's standard files: it says what it
    // was given into a file.
    const std::string said = folder.file("said");
    std::string box = WriteScript(folder, "echo \"box: [$1] $(readlink /proc/$$/fd/1) "
                                          "$(readlink /proc/$$/fd/2)\" > '" +
                                              said + "'");
    EXPECT_EXIT(
        {
            MrvInstallFaultHandler(nullptr, nullptr);
            MrvSetFatalMessageProgram(box.c_str());
            // A thread the platform never saw: its record is not made now.
            std::thread(
                []
                {
                    gForbidAllocation = true;
                    raise(SIGFPE);
                })
                .join();
        },
        ::testing::ExitedWithCode(3), "SIGFPE.* in system thread [0-9]+\n");
    const std::string text = mrvtest::ReadText(said);
    EXPECT_EQ(text.rfind("box: [Serious error took place!", 0), 0u) << text;
    // Whoever reads the program's output is not held by the box.
    EXPECT_NE(text.find("] /dev/null /dev/null\n"), std::string::npos) << text;
}

TEST(FaultsDeathTest, FaultsWhileTheProcessEndsStillFail)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedFolder folder;
    // The box stays up a while: the program's end must wait for the fault.
    std::string shown = folder.file("shown");
    const std::string closed = folder.file("closed");
    std::string box =
        WriteScript(folder, "touch '" + shown + "'; sleep 1; echo box closed > '" + closed + "'");
    static std::string* marker = nullptr;
    marker = &shown;
    EXPECT_EXIT(
        {
            MrvInstallFaultHandler(nullptr, nullptr);
            MrvSetFatalMessageProgram(box.c_str());
            CreateThread(
                nullptr, 0,
                [](LPVOID) -> DWORD
                {
                    Fault();
                    return 0;
                },
                nullptr, 0, nullptr);
            while (access(marker->c_str(), F_OK) != 0)
                Sleep(5);
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "SIGSEGV");
    // The program ended only once the box had closed.
    EXPECT_EQ(mrvtest::ReadText(closed), "box closed\n");
    // A fault in the program's own exit handlers.
    EXPECT_EXIT(
        {
            MrvInstallFaultHandler(nullptr, nullptr);
            std::atexit([] { Fault(); });
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "SIGSEGV");
}

namespace
{
int Recurse(volatile int* depth)
{
    volatile char pad[4096];
    pad[0] = char(*depth);
    *depth = *depth + 1;
    if (*depth < 0) // never: the stack runs out first
        return 0;
    return Recurse(depth) + pad[0];
}
} // namespace

TEST(FaultsDeathTest, StackOverflowOnAWorkerIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MrvInstallFaultHandler(nullptr, nullptr);
            HANDLE t = CreateThread(
                nullptr, 256 * 1024,
                [](LPVOID) -> DWORD
                {
                    volatile int depth = 0;
                    return DWORD(Recurse(&depth));
                },
                nullptr, 0, nullptr);
            WaitForSingleObject(t, INFINITE);
        },
        ::testing::ExitedWithCode(3), "SIGSEGV.*Serious error took place!");
}
