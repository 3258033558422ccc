// Confined children (platform/sandbox.h), through a peer program that
// confines itself and tries one thing.
#include "platform/sandbox.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
/// What the peer printed and its exit code, run with `arguments`.
struct Outcome
{
    std::string said;
    DWORD code = 99;
};

Outcome Peer(const std::string& arguments)
{
    Outcome o;
    EXPECT_TRUE(mrvtest::RunProgram(std::string("\"") + MRV_CONFINED_PEER + "\" " + arguments,
                                    &o.said, &o.code));
    return o;
}

/// The Landlock version the kernel applies to a confined process; 0 when
/// it offers none.
int LandlockOffered(const std::string& folder)
{
    const Outcome o = Peer("\"" + folder + "\" landlock");
    int version = -1;
    EXPECT_EQ(std::sscanf(o.said.c_str(), "landlock %d", &version), 1) << o.said;
    return version;
}

std::vector<DWORD> Sorted(std::vector<DWORD> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

/// A child of the peer in its own process group, its pipes ours.
struct Lingering
{
    explicit Lingering(const std::string& arguments)
    {
        HANDLE childIn = nullptr, childOut = nullptr;
        EXPECT_TRUE(CreatePipe(&childIn, &toChild, nullptr, 0));
        EXPECT_TRUE(CreatePipe(&fromChild, &childOut, nullptr, 0));
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        std::string line = std::string("\"") + MRV_CONFINED_PEER + "\" " + arguments;
        EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                                   MRV_OWN_PROCESS_GROUP, nullptr, nullptr, &startup, &child));
        CloseHandle(childIn);
        CloseHandle(childOut);
    }
    ~Lingering()
    {
        if (child.hProcess)
        {
            MrvEndProcessGroup(child.hProcess, 1);
            WaitForSingleObject(child.hProcess, INFINITE);
            CloseHandle(child.hProcess);
        }
        CloseHandle(toChild);
        CloseHandle(fromChild);
    }
    Lingering(const Lingering&) = delete;
    Lingering& operator=(const Lingering&) = delete;

    /// One line the child printed (without its end).
    std::string line()
    {
        std::string text;
        char c = 0;
        DWORD n = 0;
        while (ReadFile(fromChild, &c, 1, &n, nullptr) && n == 1 && c != '\n')
            text += c;
        return text;
    }
    void say(const char* text)
    {
        DWORD n = 0;
        EXPECT_TRUE(WriteFile(toChild, text, DWORD(std::strlen(text)), &n, nullptr));
    }

    PROCESS_INFORMATION child{};
    HANDLE toChild = nullptr;
    HANDLE fromChild = nullptr;
};
} // namespace

// Each call that reaches beyond the process ends it with the report of its
// kind, also with every signal blocked; what stays within it (a thread, a
// signal to itself) works; opens for writing and changes of its own limits
// fail; clone3 answers ENOSYS so that threads are made with clone.
TEST(Sandbox, ARefusedCallEndsTheProcessWithItsReportAndTheRestFailsOrWorks)
{
    mrvtest::ScratchFolder folder("mrv-confined-");
    const struct
    {
        std::string what;
        const char* said;
        DWORD code;
    } cases[] = {
        {"fork", "refused program\n", 4},
        {"exec", "refused program\n", 4},
        {"signal-parent", "refused signal\n", 4},
        {"socket", "refused connection\n", 4},
        {"read-parent", "refused trace\n", 4},
        {"thread", "ok\n", 0},
        {"signal-self", "ok\n", 0},
        {"write \"" + folder.file("new") + "\"", "errno 13\n", 0},
        {"write /tmp/mrv-confined-never-written", "errno 13\n", 0},
        {"masked-fork", "refused program\n", 4},
        {"limit", "errno 1\n", 0},
        {"clone3", "errno 38\n", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const char* reads : {"", "--reads-unlimited "})
        {
            const Outcome o = Peer(reads + ("\"" + folder.path() + "\" " + c.what));
            EXPECT_EQ(o.said, c.said) << reads;
            EXPECT_EQ(o.code, c.code) << reads;
        }
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/mrv-confined-never-written"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Where the kernel offers Landlock, a confined process reads only what it
// named (and its libraries); without it, or not asked for, it reads on.
TEST(Sandbox, ReadsAreLimitedToTheNamedFoldersWhereTheKernelOffersIt)
{
    mrvtest::ScratchFolder folder("mrv-confined-"), other("mrv-confined-");
    mrvtest::WriteText(folder.file("inside"), "in");
    mrvtest::WriteText(other.file("outside"), "out");
    const int version = LandlockOffered(folder.path());
    const std::string inside = "\"" + folder.path() + "\" read \"" + folder.file("inside") + "\"";
    const std::string outside = "\"" + folder.path() + "\" read \"" + other.file("outside") + "\"";
    EXPECT_EQ(Peer(inside).said, "ok\n");
    EXPECT_EQ(Peer("--reads-unlimited " + inside).said, "ok\n");
    EXPECT_EQ(Peer("--reads-unlimited " + outside).said, "ok\n");
    EXPECT_EQ(Peer("--reads-unlimited \"" + folder.path() + "\" landlock").said, "landlock 0\n");
    if (version == 0)
    {
        // Not offered: nothing is limited, and the filter still holds.
        EXPECT_EQ(Peer(outside).said, "ok\n");
        return;
    }
    EXPECT_GT(version, 0);
    EXPECT_EQ(Peer(outside).said, "errno 13\n");
    EXPECT_EQ(Peer("\"" + folder.path() + "\" read /etc/passwd").said, "errno 13\n");
}

// A child in a process group of its own: the other members can be listed
// and ended without it, and the whole group at once.
TEST(Sandbox, AChildsProcessGroupIsEndedWithoutItOrWhole)
{
    Lingering peer("/ linger");
    ASSERT_NE(peer.child.hProcess, nullptr);
    const DWORD grandchild = DWORD(std::stoul(peer.line()));
    EXPECT_EQ(MrvProcessGroup(peer.child.dwProcessId),
              Sorted({peer.child.dwProcessId, grandchild}));
    EXPECT_EQ(MrvEndOtherGroupMembers(peer.child.hProcess, {grandchild}), 0);
    EXPECT_EQ(MrvEndOtherGroupMembers(peer.child.hProcess, {}), 1);
    EXPECT_TRUE(mrvtest::WaitUntil(
        [&] {
            return MrvProcessGroup(peer.child.dwProcessId) ==
                   std::vector<DWORD>{peer.child.dwProcessId};
        }));
    EXPECT_EQ(WaitForSingleObject(peer.child.hProcess, 0), WAIT_TIMEOUT);

    Lingering whole("/ linger");
    const DWORD other = DWORD(std::stoul(whole.line()));
    EXPECT_EQ(MrvProcessGroup(whole.child.dwProcessId), Sorted({whole.child.dwProcessId, other}));
    ASSERT_TRUE(MrvEndProcessGroup(whole.child.hProcess, 7));
    ASSERT_EQ(WaitForSingleObject(whole.child.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(whole.child.hProcess, &code));
    EXPECT_EQ(code, 7u);
    // The grandchild went with it (its group is found empty).
    EXPECT_TRUE(
        mrvtest::WaitUntil([&] { return MrvProcessGroup(whole.child.dwProcessId).empty(); }));
}

// A child's memory limit: beyond what it holds it maps what it may and
// fails past that; what it touches shows in its resident size.
TEST(Sandbox, AChildMapsUpToItsMemoryLimitAndItsResidentSizeShowsWhatItTouched)
{
    const struct
    {
        const char* mebibytes;
        std::uint64_t limit;
        const char* said;
    } cases[] = {
        {"64", std::uint64_t(256) << 20, "ok"},
        {"4096", std::uint64_t(256) << 20, "errno 12"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mebibytes);
        Lingering peer(std::string("/ allocate ") + c.mebibytes);
        ASSERT_NE(peer.child.hProcess, nullptr);
        ASSERT_EQ(peer.line(), "waiting");
        const std::uint64_t before = MrvProcessResidentBytes(peer.child.hProcess);
        EXPECT_GT(before, 0u);
        EXPECT_TRUE(MrvLimitProcessMemory(peer.child.hProcess, c.limit));
        peer.say("go\n");
        EXPECT_EQ(peer.line(), c.said);
        if (std::string(c.said) == "ok")
            EXPECT_GE(MrvProcessResidentBytes(peer.child.hProcess),
                      before + (std::uint64_t(64) << 20));
    }
    EXPECT_GT(MrvRuntimeMemoryMargin(), 0u);
}
