#include "scene3d/document/JobFile.h"
#include "scene3d/document/SchedulerTasks.h"

#include "image/GTools.h"
#include "platform/fileapi.h"
#include "platform/processes.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/sysinfo.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace
{

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Message boxes answered by the test, their texts kept.
using Boxes = mrvtest::MessageBoxAnswer;

const char* const kSyntaxQuestion = "Syntax error in JOB-file !!!\nRendering job may be "
                                    "performed incorrectly !!!\n\nContinue anyway ?";

class JobFileTest : public ::testing::Test
{
protected:
    std::string path() const { return folder.file("render.job"); }
    // Writes the text as the job and loads it.
    bool Load(JobFile& job, const std::string& text)
    {
        WriteText(path(), text);
        EXPECT_TRUE(job.open(path().c_str(), false));
        return job.load();
    }
    void ShareOneJob(const char* kind);
    mrvtest::ScratchFolder folder{"mrv-job-"};
};

std::string Describe(const JobFile& job)
{
    std::string s;
    for (const JobFileFrame& f : job.get_frames())
    {
        if (f.status == JobFileFrame::InWork)
            s += 'w';
        else if (f.status == JobFileFrame::Done)
            s += 'd';
        s += std::to_string(f.frame) + "[" + f.stamp.c_str() + "] ";
    }
    return s;
}

std::string ThisComputer()
{
    char name[256];
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? name : "";
}

/// An environment variable set for one test and put back after it.
struct ScopedVariable
{
    ScopedVariable(const char* name, const char* value) : name(name)
    {
        char buffer[4096];
        const DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
        had = n > 0 && n < sizeof buffer;
        if (had)
            before.assign(buffer, n);
        SetEnvironmentVariableA(name, value);
    }
    ~ScopedVariable() { SetEnvironmentVariableA(name, had ? before.c_str() : nullptr); }
    const char* name;
    bool had = false;
    std::string before;
};

/// A cluster task of cluster "farm" for the test's run.
struct InClusterTask
{
    ScopedVariable task{"SLURM_JOB_ID", "1300"};
    ScopedVariable array{"SLURM_ARRAY_JOB_ID", "1290"};
    ScopedVariable index{"SLURM_ARRAY_TASK_ID", "3"};
    ScopedVariable cluster{"SLURM_CLUSTER_NAME", "farm"};
};

/// A stand-in for the scheduler's listing on the PATH: a script that runs
/// `body`.
struct FakeScheduler
{
    FakeScheduler(const mrvtest::ScratchFolder& folder, const std::string& body)
    {
        const std::string bin = folder.file("bin");
        CreateDirectoryA(bin.c_str(), nullptr);
        WriteText(bin + "/squeue", "#!/bin/sh\n" + body + "\n");
        const std::string make = "chmod +x " + bin + "/squeue";
        EXPECT_EQ(std::system(make.c_str()), 0);
        char buffer[8192];
        const DWORD n = GetEnvironmentVariableA("PATH", buffer, sizeof buffer);
        path = std::make_unique<ScopedVariable>(
            "PATH", (bin + ":" + std::string(buffer, n < sizeof buffer ? n : 0)).c_str());
    }
    std::unique_ptr<ScopedVariable> path;
};

} // namespace

TEST_F(JobFileTest, ReadsTheFormatsOfJobFiles)
{
    struct Case
    {
        std::string text;
        const char* desktop;
        const char* vsq;
        const char* frames;
    };
    const Case cases[] = {
        {"\"C:\\scenes\\valley.mrv\"\n10\t\nw11\tcomputer : 'A' user : 'b'\nd12\t\n",
         "C:/scenes/valley.mrv", "", "10[] w11[computer : 'A' user : 'b'] d12[] "},
        // Comments, blank lines, upper-case letters, signs, unsorted lines,
        // carriage returns; a repeated number keeps its first line.
        {"\"a b.mrv\" \"cams.vsq\"\r\n; comment\n\n   "
         "\t\nD3\t\n-2\tx\r\n+5\n7\tfirst\n7\tsecond\n-2147483648\n",
         "a b.mrv", "cams.vsq", "-2147483648[] -2[x] d3[] 5[] 7[first] "},
        // Descending lines, repeated ones keeping their first line.
        {"\"d.mrv\"\n9\nw8\tx\n7\n8\n9\ty\n", "d.mrv", "", "7[] w8[x] 9[] "},
        // Without quotes the first line splits at its first blank.
        {"scene.mrv other.vsq\n1\n", "scene.mrv", "other.vsq", "1[] "},
        {"\"only.mrv\"", "only.mrv", "", ""},
        // A zero byte ends a line: nothing after it reaches a name or stamp.
        {std::string("p.mrv\t\0x\n4\t s \0t\n", 16), "p.mrv", "", "4[s] "},
    };
    for (const Case& c : cases)
    {
        JobFile job;
        ASSERT_TRUE(Load(job, c.text)) << c.text;
        EXPECT_STREQ(job.get_desktop_file().c_str(), c.desktop) << c.text;
        EXPECT_STREQ(job.get_vsq_file().c_str(), c.vsq) << c.text;
        EXPECT_EQ(Describe(job), c.frames) << c.text;
        // What was read is written back as it was read.
        ASSERT_TRUE(job.save());
        job.close();
        JobFile again;
        ASSERT_TRUE(Load(again, ReadText(path())));
        EXPECT_STREQ(again.get_desktop_file().c_str(), c.desktop) << c.text;
        EXPECT_EQ(Describe(again), c.frames) << c.text;
        EXPECT_TRUE(job.good());
    }
}

TEST_F(JobFileTest, ClaimsFinishesAndReturnsFrames)
{
    JobFile job;
    ASSERT_TRUE(Load(job, "\"p.mrv\"\n10\nw11\tcomputer : 'far' user : 'u'\nd12\n"));
    EXPECT_EQ(job.get_frame(), 10);
    const JobFileFrame* ten = job.find_frame(10);
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->status, JobFileFrame::InWork);
    EXPECT_EQ(std::string(ten->stamp.c_str()).rfind("computer : '", 0), 0u) << ten->stamp.c_str();
    EXPECT_NE(std::string(ten->stamp.c_str()).find("' user : '"), std::string::npos);
    // Nothing free: the smallest long.
    EXPECT_EQ(job.get_frame(), INT32_MIN);
    EXPECT_EQ(job.get_inwork_frames_number(), 2);
    EXPECT_EQ(job.get_done_frames_number(), 1);

    job.delete_frame(10);
    job.return_frame(11);
    job.delete_frame(99); // not listed: ignored
    EXPECT_EQ(Describe(job),
              "d10[" + std::string(job.find_frame(10)->stamp.c_str()) + "] 11[] d12[] ");
    EXPECT_EQ(job.get_frames_number(), 3);
}

TEST_F(JobFileTest, SavesExactlyWhatItHolds)
{
    WriteText(path(), std::string(5000, 'x'));
    JobFile job;
    ASSERT_TRUE(job.open(path().c_str(), false));
    job.set_desktop_file("scenes/valley.mrv");
    job.set_frame_range(1, 3, JobFileFrame::Free);
    ASSERT_TRUE(job.save());
    job.close();
    EXPECT_EQ(ReadText(path()), "\"scenes/valley.mrv\"\n1\t\n2\t\n3\t\n");

    ASSERT_TRUE(job.open(path().c_str(), false));
    ASSERT_TRUE(job.load());
    job.set_vsq_file("c.vsq");
    job.add_frame_range(2, 4, JobFileFrame::Done);
    EXPECT_EQ(job.get_frame(), 1);
    ASSERT_TRUE(job.save());
    // Saving twice while open keeps the job locked and whole.
    ASSERT_TRUE(job.save());
    job.close();
    std::string text = ReadText(path());
    EXPECT_EQ(text.rfind("\"scenes/valley.mrv\" \"c.vsq\"\nw1\tcomputer : '", 0), 0u) << text;
    EXPECT_NE(text.find("\n2\t\n3\t\nd4\t\n"), std::string::npos) << text;
    // No temporary file is left beside the job.
    int files = 0;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(folder.file("*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do
        files += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
    while (FindNextFileA(find, &data));
    FindClose(find);
    EXPECT_EQ(files, 1);

    // The reader takes back what the writer wrote.
    JobFile again;
    ASSERT_TRUE(again.open(path().c_str(), false));
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.get_frames_number(), 4);
    EXPECT_STREQ(again.get_vsq_file().c_str(), "c.vsq");

    // A range reaching past the largest frame number stops there.
    JobFile wide;
    wide.set_frame_range(INT32_MAX - 2, long(INT32_MAX) + 5, JobFileFrame::Free);
    EXPECT_EQ(wide.get_frames_number(), 3);
}

TEST_F(JobFileTest, SyntaxErrorsAskAndKeepWhatCameBefore)
{
    struct Case
    {
        std::string text;
        int answer;
        int line;
        const char* frames;
    };
    const Case cases[] = {
        {"\"p.mrv\"\n1\n2\nx5\n6\n", IDNO, 4, "1[] 2[] "},
        {"\"p.mrv\"\n1\n2\nx5\n6\n", IDYES, 4, "1[] 2[] "},
        {"\"p.mrv\"\n1\n5x\n", IDNO, 3, "1[] "},
        {"\"p.mrv\"\nw\n", IDNO, 2, ""},
        {"\"p.mrv\"\n99999999999999999999\n", IDNO, 2, ""},
        {"\"p.mrv\"\n2147483648\n", IDNO, 2, ""},
        {"\"p.mrv\"\n1\n" + std::string(3000, '7') + "\n", IDNO, 3, "1[] "},
        {std::string(2048, 'a') + "\n1\n", IDNO, 1, ""},
    };
    for (const Case& c : cases)
    {
        Boxes boxes(c.answer);
        JobFile job;
        EXPECT_EQ(Load(job, c.text), c.answer == IDYES) << c.text.substr(0, 40);
        EXPECT_EQ(job.good(), c.answer == IDYES);
        EXPECT_EQ(job.get_error_line(), c.line) << c.text.substr(0, 40);
        EXPECT_EQ(Describe(job), c.frames);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, kSyntaxQuestion);
        // No is the default button: nobody there means the job is refused.
        EXPECT_EQ(boxes.boxes()[0].type & MB_DEFMASK, UINT(MB_DEFBUTTON2));
        EXPECT_EQ(boxes.boxes()[0].type & MB_TYPEMASK, UINT(MB_YESNO));
    }
    // A line of exactly 2047 characters is read.
    JobFile job;
    EXPECT_TRUE(Load(job, "\"p.mrv\"\n1\t" + std::string(2045, 's') + "\n"));
    EXPECT_EQ(job.get_frames_number(), 1);
}

TEST_F(JobFileTest, OpeningWaitsForTheHolderUntilReleasedOrGivenUp)
{
    WriteText(path(), "\"p.mrv\"\n1\n");
    // Missing files fail at once, unless they may be made.
    JobFile missing;
    EXPECT_FALSE(missing.open(folder.file("none.job").c_str(), false));
    EXPECT_TRUE(missing.open(folder.file("new.job").c_str(), true));
    missing.close();

    HANDLE holder = CreateFileA(path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, nullptr));
    // Opening gets the file only once the holder has let it go.
    std::atomic<bool> letGo{false};
    std::thread release(
        [holder, &letGo]
        {
            Sleep(300);
            letGo = true;
            CloseHandle(holder);
        });
    JobFile job;
    EXPECT_TRUE(job.open(path().c_str(), false));
    EXPECT_TRUE(letGo.load());
    release.join();
    EXPECT_TRUE(job.load());
    // While this one holds it, nobody else gets it: Esc ends the wait.
    std::thread escape(
        []
        {
            Sleep(150);
            GTools::Interrupt();
        });
    JobFile other;
    EXPECT_FALSE(other.open(path().c_str(), false));
    escape.join();
    EXPECT_FALSE(GTools::GetFlag());

    // With nobody to press Esc the wait has an end.
    BOOL was = MrvIsUnattended();
    MrvSetUnattended(TRUE);
    unsigned long previous = JobFile::SetUnattendedWait(200);
    const DWORD began = GetTickCount();
    EXPECT_FALSE(other.open(path().c_str(), false));
    EXPECT_GE(GetTickCount() - began, 190u);
    JobFile::SetUnattendedWait(previous);
    MrvSetUnattended(was);
}

TEST_F(JobFileTest, FreesOnlyItsOwnComputersCrashedClaims)
{
    char name[256];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    // A process that has ended: its start time never matches.
    std::string here = std::string("computer : '") + name + "' user : 'u' process : ";
    ULONGLONG since = 0;
    ASSERT_TRUE(MrvGetProcessStartTime(GetCurrentProcessId(), &since));
    const std::string alive =
        here + std::to_string(GetCurrentProcessId()) + " since " + std::to_string(since);
    const std::string reused =
        here + std::to_string(GetCurrentProcessId()) + " since " + std::to_string(since + 1);
    EXPECT_FALSE(JobFile::IsStaleStamp(alive.c_str()));
    EXPECT_TRUE(JobFile::IsStaleStamp(reused.c_str()));
    EXPECT_FALSE(JobFile::IsStaleStamp("computer : 'elsewhere' user : 'u' process : 1 since 1"));
    EXPECT_FALSE(
        JobFile::IsStaleStamp((std::string("computer : '") + name + "' user : 'u'").c_str()));
    EXPECT_FALSE(JobFile::IsStaleStamp(JobFile::MakeStamp().c_str()));

    // A claimer killed after claiming: the next runner here takes its frame
    // again; another computer's claim stays.
    WriteText(path(),
              "\"p.mrv\"\nw1\tcomputer : 'elsewhere' user : 'u' process : 1 since 1\n2\n3\n");
    std::string out = folder.file("held.txt");
    std::string line = std::string(MRV_SCENE3D_JOB_CLAIMER) + " " + path() + " " + out + " hold";
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &child));
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return !ReadText(out).empty(); }));
    EXPECT_EQ(ReadText(out), "2\n");
    ASSERT_TRUE(TerminateProcess(child.hProcess, 9));
    ASSERT_EQ(WaitForSingleObject(child.hProcess, INFINITE), WAIT_OBJECT_0);
    CloseHandle(child.hProcess);

    JobFile job;
    ASSERT_TRUE(job.open(path().c_str(), false));
    ASSERT_TRUE(job.load());
    EXPECT_EQ(job.find_frame(2)->status, JobFileFrame::InWork);
    EXPECT_EQ(job.get_frame(), 2);
    EXPECT_STREQ(job.find_frame(1)->stamp.c_str(),
                 "computer : 'elsewhere' user : 'u' process : 1 since 1");
    EXPECT_EQ(job.find_frame(1)->status, JobFileFrame::InWork);
}

// Both kinds of lock: whole-file locks, and record locks of the open file.
TEST_F(JobFileTest, ProcessesShareOneJobWithoutLosingAFrame)
{
    for (const char* kind : {"flock", "fcntl"})
    {
        SCOPED_TRACE(kind);
        ShareOneJob(kind);
    }
}

void JobFileTest::ShareOneJob(const char* kind)
{
    const int frames = 200, claimers = 4;
    {
        JobFile job;
        ASSERT_TRUE(job.open(path().c_str(), true));
        job.set_desktop_file("shared.mrv");
        job.set_frame_range(1, frames, JobFileFrame::Free);
        ASSERT_TRUE(job.save());
    }
    std::vector<HANDLE> children;
    for (int i = 0; i < claimers; ++i)
    {
        std::string line = std::string(MRV_SCENE3D_JOB_CLAIMER) + " " + path() + " " +
                           folder.file("done" + std::to_string(i) + ".txt") + " go " + kind;
        PROCESS_INFORMATION child{};
        ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, nullptr, &child));
        children.push_back(child.hProcess);
    }
    // Whoever reads the job meanwhile finds it whole.
    int reads = 0;
    for (;;)
    {
        bool running = false;
        for (HANDLE h : children)
            running |= WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
        std::string text = ReadText(path());
        ++reads;
        ASSERT_EQ(text.rfind("\"shared.mrv\"\n", 0), 0u) << text.substr(0, 80);
        ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), frames + 1);
        if (!running)
            break;
    }
    for (HANDLE h : children)
    {
        DWORD code = 99;
        ASSERT_TRUE(GetExitCodeProcess(h, &code));
        EXPECT_EQ(code, 0u);
        CloseHandle(h);
    }
    std::map<long, int> done;
    for (int i = 0; i < claimers; ++i)
    {
        std::istringstream in(ReadText(folder.file("done" + std::to_string(i) + ".txt")));
        for (long f; in >> f;)
            ++done[f];
    }
    EXPECT_EQ(int(done.size()), frames);
    for (const auto& [frame, count] : done)
        EXPECT_EQ(count, 1) << frame;
    JobFile job;
    ASSERT_TRUE(job.open(path().c_str(), false));
    ASSERT_TRUE(job.load());
    EXPECT_EQ(job.get_done_frames_number(), frames);
    EXPECT_GT(reads, 0);
}

TEST_F(JobFileTest, CopiesAndCameraChecks)
{
    JobFile job;
    ASSERT_TRUE(Load(job, "\"p.mrv\"\n1\nd2\n3\n"));
    JobFile copy(job);
    EXPECT_FALSE(copy.is_open());
    EXPECT_EQ(Describe(copy), Describe(job));
    EXPECT_STREQ(copy.get_desktop_file().c_str(), "p.mrv");

    EXPECT_TRUE(job.check_cameras(5));
    static std::vector<long> asked;
    asked.clear();
    JobFile::CameraCheck previous = JobFile::SetCameraCheck(
        [](long frame)
        {
            asked.push_back(frame);
            return frame != 3;
        });
    EXPECT_FALSE(job.check_cameras(5));
    EXPECT_EQ(asked, (std::vector<long>{5, 1, 3}));
    JobFile::SetCameraCheck(previous);
}

// A claim says when it was made and, in a cluster, which task made it; it
// goes stale when its process or task has ended, or, where nobody can be
// asked, when it is older than the claim timeout.
TEST_F(JobFileTest, ClaimsSayWhenTheyWereMadeAndGoStaleByTheirRules)
{
    const long long now = 1798686729; // 2026-12-31T03:12:09Z
    const std::string here = ThisComputer();
    ULONGLONG since = 0;
    ASSERT_TRUE(MrvGetProcessStartTime(GetCurrentProcessId(), &since));
    const std::string alive = "computer : '" + here +
                              "' user : 'u' process : " + std::to_string(GetCurrentProcessId()) +
                              " since " + std::to_string(since);
    const std::string ended = "computer : '" + here +
                              "' user : 'u' process : " + std::to_string(GetCurrentProcessId()) +
                              " since " + std::to_string(since + 1);
    const std::string far = "computer : 'far' user : 'u' process : 7 since 3";
    auto at = [](long minutesAgo)
    {
        const long long t = 1798686729 - minutesAgo * 60ll;
        GString stamp = JobFile::MakeStamp(t);
        const std::string s = stamp.c_str();
        return s.substr(s.find(" claimed : "), 32);
    };
    EXPECT_EQ(at(0), " claimed : 2026-12-31T03:12:09Z");

    SchedulerTasks listing;
    listing.take_listing("1240 RUNNING\n1241 CANCELLED\n1242 COMPLETING\n1243 NODE_FAIL\n");
    using V = JobFile::ClaimVerdict;
    struct Case
    {
        const char* what;
        std::string stamp;
        bool inCluster;
        bool asked;
        V verdict;
    } cases[] = {
        {"another computer, just claimed", far + at(1), false, false, V::Live},
        {"another computer, 29 minutes", far + at(29), false, false, V::Live},
        {"another computer, 30 minutes", far + at(30), false, false, V::TimedOut},
        {"another computer, no claim time", far, false, false, V::Live},
        {"a damaged claim time", far + " claimed : 2026-13-45T99:00:00Z", false, false, V::Live},
        {"here, running, hours old", alive + at(600), false, false, V::Live},
        {"here, ended, just claimed", ended + at(1), false, false, V::ProcessEnded},
        {"a running task, hours old", far + at(600) + " slurm : 1240 cluster : 'farm'", true, true,
         V::Live},
        {"a completing task", far + at(600) + " slurm : 1242 cluster : 'farm'", true, true,
         V::Live},
        {"a cancelled task", far + at(1) + " slurm : 1241 cluster : 'farm'", true, true,
         V::TaskEnded},
        {"a task of a dead node", far + at(1) + " slurm : 1243 cluster : 'farm'", true, true,
         V::TaskEnded},
        {"a task no longer listed", far + at(1) + " slurm : 1299 cluster : 'farm'", true, true,
         V::TaskEnded},
        {"the scheduler not answering", far + at(45) + " slurm : 1240 cluster : 'farm'", true,
         false, V::TimedOut},
        {"another cluster's task", far + at(1) + " slurm : 1241 cluster : 'lab'", true, true,
         V::Live},
        {"a task, judged outside the cluster", far + at(1) + " slurm : 1241 cluster : 'farm'",
         false, true, V::Live},
    };
    const long timeoutWas = JobFile::SetClaimTimeout(30);
    for (const Case& c : cases)
    {
        std::unique_ptr<InClusterTask> task;
        if (c.inCluster)
            task = std::make_unique<InClusterTask>();
        EXPECT_EQ(int(JobFile::JudgeClaim(c.stamp.c_str(), c.asked ? &listing : nullptr, now)),
                  int(c.verdict))
            << c.what;
    }
    // 0: a claim that nobody can judge never goes stale.
    JobFile::SetClaimTimeout(0);
    EXPECT_EQ(JobFile::JudgeClaim((far + at(6000)).c_str(), nullptr, now), V::Live);
    JobFile::SetClaimTimeout(timeoutWas);

    // Inside a cluster task the stamp names it; a finished frame says when.
    {
        InClusterTask task;
        const std::string stamp = JobFile::MakeStamp(now).c_str();
        EXPECT_NE(stamp.find(" claimed : 2026-12-31T03:12:09Z slurm : 1290_3 cluster : 'farm'"),
                  std::string::npos)
            << stamp;
    }
    JobFile job;
    ASSERT_TRUE(Load(job, "\"p.mrv\"\nw1\t" + far + at(5) + "\n"));
    job.delete_frame(1);
    const std::string done = job.find_frame(1)->stamp.c_str();
    EXPECT_EQ(done.rfind(far + at(5) + " done : 20", 0), 0u) << done;
}

// The run asks the scheduler itself, with a bound, and takes again the frame
// of a task the scheduler says has ended.
TEST_F(JobFileTest, ARunInAClusterAsksTheSchedulerAboutOtherComputersTasks)
{
    InClusterTask task;
    {
        FakeScheduler scheduler(folder, "echo '1240 RUNNING'; echo '1241 CANCELLED'");
        SchedulerTasks tasks;
        ASSERT_TRUE(tasks.ask());
        EXPECT_FALSE(tasks.has_ended("1240"));
        EXPECT_TRUE(tasks.has_ended("1241"));
        EXPECT_TRUE(tasks.has_ended("1999"));

        const std::string claim = "computer : 'n2' user : 'u' process : 7 since 3 claimed : "
                                  "2026-12-31T03:12:09Z";
        JobFile job;
        ASSERT_TRUE(Load(job, "\"p.mrv\"\nw1\t" + claim + " slurm : 1240 cluster : 'farm'\nw2\t" +
                                  claim + " slurm : 1241 cluster : 'farm'\nd3\n"));
        EXPECT_EQ(job.get_frame(), 2);
        EXPECT_EQ(job.get_frame(), JobFile::NoFrame);
    }
    // A scheduler that fails, or answers too late, cannot be asked.
    const struct
    {
        const char* body;
        unsigned long boundMs;
    } failing[] = {{"echo 'slurm_load_jobs error' >&2; exit 1", 10000}, {"exec sleep 30", 200}};
    for (const auto& f : failing)
    {
        FakeScheduler scheduler(folder, f.body);
        SchedulerTasks tasks;
        const DWORD began = GetTickCount();
        EXPECT_FALSE(tasks.ask(f.boundMs)) << f.body;
        EXPECT_LT(GetTickCount() - began, 20000u) << f.body;
    }
}

// What `morvane -jobstatus` prints, read without taking the job.
TEST_F(JobFileTest, TheStatusListsFramesFreeClaimedAndDone)
{
    const long long now = 1798686729;
    const long timeoutWas = JobFile::SetClaimTimeout(30);
    WriteText(path(), "\"valley.mrv\"\nd1\t\nd2\t\nd3\t\n"
                      "w4\tcomputer : 'n1' user : 'ann' process : 42 since 1 claimed : "
                      "2026-12-31T03:02:09Z slurm : 1240 cluster : 'farm'\n"
                      "w5\tcomputer : 'n2' user : 'bo' process : 43 since 1 claimed : "
                      "2026-12-31T01:00:00Z\n"
                      "w6\tcomputer : 'n3' user : 'cy'\n7\t\n9\t\n10\t\n");
    // A holder keeps the job meanwhile: a status never waits.
    JobFile holder;
    ASSERT_TRUE(holder.open(path().c_str(), false));
    JobFile job;
    ASSERT_TRUE(job.read(path().c_str()));
    EXPECT_EQ(std::string(job.status_text(nullptr, now).c_str()),
              "Job " + path() +
                  ": 9 frames, 3 done, 3 claimed, 3 free\n"
                  "project: valley.mrv\n"
                  "done: 1-3\n"
                  "claimed: 4 by ann on n1 (process 42, Slurm task 1240) since 2026-12-31 "
                  "03:02:09 UTC\n"
                  "claimed: 5 by bo on n2 (process 43) since 2026-12-31 01:00:00 UTC; stale: "
                  "claimed too long ago, the next run takes it again\n"
                  "claimed: 6 by cy on n3\n"
                  "free: 7, 9-10\n");
    holder.close();

    WriteText(path(), "\"valley.mrv\"\n1\nx2\n");
    EXPECT_FALSE(job.read(path().c_str()));
    EXPECT_EQ(job.get_error_line(), 3);
    EXPECT_FALSE(job.read(folder.file("none.job").c_str()));
    EXPECT_EQ(job.get_error_line(), 0);
    JobFile::SetClaimTimeout(timeoutWas);
}
