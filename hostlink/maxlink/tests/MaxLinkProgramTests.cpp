// The program itself, headless and unattended, loads MaxLinkModule with
// its other plug-ins, runs the link while it runs a job, and ends with its
// status, the link thread ended, although no host ever connected.
#include "platform/kernel.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
/// How long a program that runs one empty job may take (a broken one only).
constexpr DWORD kProgramBound = 120000;

TEST(MaxLinkProgram, LoadsWithThePlugInsAndEndsWithTheProgram)
{
    mrvtest::ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string root = folder.path();
    mrvtest::WriteText(root + "/done.job", "\"none.mrv\"\nd1\t\n");
    std::vector<std::string> env;
    if (char* strings = GetEnvironmentStringsA())
    {
        for (const char* e = strings; *e; e += std::strlen(e) + 1)
            if (std::strncmp(e, "DISPLAY=", 8) != 0 && std::strncmp(e, "MRV_HEADLESS=", 13) != 0 &&
                std::strncmp(e, "TMPDIR=", 7) != 0 &&
                std::strncmp(e, "MRV_REGISTRY_FILE=", 18) != 0 &&
                std::strncmp(e, "XDG_STATE_HOME=", 15) != 0)
                env.emplace_back(e);
        FreeEnvironmentStringsA(strings);
    }
    env.insert(env.end(), {"MRV_HEADLESS=1", "TMPDIR=" + root,
                           "MRV_REGISTRY_FILE=" + root + "/registry", "XDG_STATE_HOME=" + root});
    HANDLE program =
        mrvtest::Spawn({MRV_MORVANE, "-uselog", "-job", root + "/done.job"}, env, nullptr, nullptr);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(WaitForSingleObject(program, kProgramBound), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(program, &code);
    CloseHandle(program);
    EXPECT_EQ(code, 0u);
    const std::string log = mrvtest::ReadText(root + "/morvane/mrv.log");
    for (const char* line : {"External modules/MIX/MrvMax/MrvMaxInterface(", "StartModule begin",
                             "Thread start", "StartModule end"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}
} // namespace
