#include "scene3d/document/JobClaim.h"
#include "scene3d/document/JobClaimKeeper.h"
#include "scene3d/document/JobFile.h"
#include "scene3d/document/SchedulerTasks.h"

#include "image/GTools.h"
#include "platform/fileapi.h"
#include "platform/filelocks.h"
#include "platform/processes.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/sysinfo.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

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
        // carriage returns; a line repeated for a frame counts once.
        {"\"a b.mrv\" \"cams.vsq\"\r\n; comment\n\n   "
         "\t\nD3\t\n-2\tx\r\n+5\n7\tfirst\n7\tfirst\r\n-2147483648\n",
         "a b.mrv", "cams.vsq", "-2147483648[] -2[x] d3[] 5[] 7[first] "},
        // Descending lines, a repeated one the same as the first.
        {"\"d.mrv\"\n9\nw8\tx\n7\nw8\tx\n9\n", "d.mrv", "", "7[] w8[x] 9[] "},
        // Without quotes the first line splits at its first blank.
        {"scene.mrv other.vsq\n1\n", "scene.mrv", "other.vsq", "1[] "},
        {"\"only.mrv\"\n", "only.mrv", "", ""},
        // The number of frames this version writes; its failures.
        {"\"f.mrv\"\n;frames 2\n1\t\n;failed 1 2 no disk\n2\t\n;failed 7 1 not listed\n", "f.mrv",
         "", "1[] 2[] "},
        // A last line of blanks alone needs no line feed.
        {"\"b.mrv\"\n1\t\n  ", "b.mrv", "", "1[] "},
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
    EXPECT_EQ(ReadText(path()), "\"scenes/valley.mrv\"\n;frames 3\n1\t\n2\t\n3\t\n");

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
    EXPECT_EQ(text.rfind("\"scenes/valley.mrv\" \"c.vsq\"\n;frames 4\nw1\tcomputer : '", 0), 0u)
        << text;
    EXPECT_NE(text.find("\n2\t\n3\t\nd4\t\n"), std::string::npos) << text;
    // No temporary file is left beside the job; the kind of its locks is.
    std::vector<std::string> files;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(folder.file("*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    FindClose(find);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"render.job", "render.job.locks"}));
    EXPECT_EQ(ReadText(path() + ".locks"), "flock\n");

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

// What a crash or a broken copy leaves of a job file is refused at the line
// where the damage shows, and the file is never rewritten, even when the
// person asked goes on.
TEST_F(JobFileTest, DamagedFilesAreRefusedAtTheirLineAndNeverRewritten)
{
    const std::string claim = "w2\tcomputer : 'n1' user : 'u' process : 4 since 5 claimed : "
                              "2026-12-31T03:12:09Z";
    struct Case
    {
        const char* what;
        std::string text;
        int line;
        const char* why;
    };
    const Case cases[] = {
        {"cut inside a line", "\"p.mrv\"\n;frames 3\n1\t\n2\t\n3", 5,
         "does not end with a line feed"},
        {"cut inside a claim", "\"p.mrv\"\n1\t\n" + claim.substr(0, 30), 3,
         "does not end with a line feed"},
        {"cut after a line", "\"p.mrv\"\n;frames 240\n1\t\n2\t\n", 4,
         "ends here with 2 of the 240 frames that line 2 announces: it was cut short"},
        {"cut after the first line", "\"p.mrv\"\n;frames 240\n", 2, "with 0 of the 240 frames"},
        {"zero bytes after a line", "\"p.mrv\"\n1\t\n2\t\n" + std::string(64, '\0'), 4,
         "zero byte"},
        {"a zero byte in a line", std::string("\"p.mrv\"\n1\t\0x\n", 13), 2, "zero byte"},
        {"two frames on one line", "\"p.mrv\"\n1\t2\t\n3\t\n", 2, "two lines run together"},
        {"a claim and a frame on one line", "\"p.mrv\"\n1\t\n" + claim + "3\t\n", 3,
         "two lines run together"},
        {"two lines for a frame that differ", "\"p.mrv\"\n1\t\n2\t\n" + claim + "\n", 4,
         "frame 2 is listed in line 3 already, otherwise"},
        {"more frames than announced", "\"p.mrv\"\n;frames 1\n1\t\n2\t\n", 2,
         "line 2 announces 1 frames, but the file lists 2"},
    };
    for (int answer : {IDNO, IDYES})
        for (const Case& c : cases)
        {
            Boxes boxes(answer);
            JobFile job;
            EXPECT_EQ(Load(job, c.text), answer == IDYES) << c.what;
            EXPECT_EQ(job.get_error_line(), c.line) << c.what;
            EXPECT_NE(std::string(job.get_error_text().c_str()).find(c.why), std::string::npos)
                << c.what << ": " << job.get_error_text().c_str();
            EXPECT_EQ(boxes.count(), 1u) << c.what;
            // Whatever the answer, what is left is never written over it.
            job.get_frame();
            EXPECT_FALSE(job.save()) << c.what;
            EXPECT_NE(std::string(job.get_file_error().c_str()).find("not rewritten"),
                      std::string::npos);
            job.close();
            EXPECT_EQ(ReadText(path()), c.text) << c.what;
            // A monitor's read says the same.
            JobFile status;
            EXPECT_FALSE(status.read(path().c_str())) << c.what;
            EXPECT_EQ(status.get_error_line(), c.line) << c.what;
            EXPECT_STREQ(status.get_error_text().c_str(), job.get_error_text().c_str());
        }
    // A job written by this version names its number of frames, so that a
    // copy cut after any line is known.
    {
        JobFile job;
        ASSERT_TRUE(job.open(path().c_str(), true));
        job.set_desktop_file("p.mrv");
        job.set_frame_range(1, 20, JobFileFrame::Free);
        ASSERT_TRUE(job.save());
    }
    const std::string whole = ReadText(path());
    // (A copy cut right after the first line is a job without frames, which
    // a run refuses.)
    for (size_t cut = whole.find('\n') + 2; cut < whole.size(); ++cut)
    {
        Boxes boxes(IDNO);
        JobFile job;
        EXPECT_FALSE(Load(job, whole.substr(0, cut))) << cut;
        EXPECT_GT(job.get_error_line(), 0) << cut;
    }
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
    // The farm takes the other kind of lock from now on, this process too.
    DeleteFileA((path() + ".locks").c_str());
    struct Kind
    {
        explicit Kind(const char* kind)
            : was(MrvSetFileLockKind(std::strcmp(kind, "fcntl") == 0 ? MRV_FILE_LOCKS_FCNTL
                                                                     : MRV_FILE_LOCKS_FLOCK))
        {
        }
        ~Kind() { MrvSetFileLockKind(was); }
        MrvFileLockKind was;
    } locks(kind);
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
        ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), frames + 2);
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

namespace
{
const long long kNow = 1798686729; // 2026-12-31T03:12:09Z

// " claimed : T" of a claim made `minutesAgo` before kNow.
std::string ClaimedAgo(long minutesAgo, const char* field = "claimed")
{
    const std::string t = JobClaim::IsoTime(kNow - minutesAgo * 60ll);
    return std::string(" ") + field + " : " + t;
}

std::string ThisProcessClaim()
{
    return JobFile::MakeStamp(kNow).c_str();
}

/// A scheduler that lists `listing` and, asked about one id, answers with
/// `byId` (its lines, or an exit status 1 and the words of a scheduler that
/// does not know the id when it is empty).
std::string SchedulerBody(const std::string& listing, const std::string& byId)
{
    const std::string unknown = "echo 'slurm_load_jobs error: Invalid job id specified'; exit 1";
    return "case \"$*\" in *--jobs=*) " + (byId.empty() ? unknown : "printf '" + byId + "'") +
           ";; *) printf '" + listing + "';; esac";
}
} // namespace

// A claim says when it was made and, in a cluster, which task made it; it
// goes stale when its process or task has ended or its task runs again,
// or, where nobody can be asked, when it was not renewed for the timeout.
TEST_F(JobFileTest, ClaimsSayWhenTheyWereMadeAndGoStaleByTheirRules)
{
    const std::string here = ThisComputer();
    ULONGLONG since = 0;
    ASSERT_TRUE(MrvGetProcessStartTime(GetCurrentProcessId(), &since));
    const std::string process =
        " process : " + std::to_string(GetCurrentProcessId()) + " since " + std::to_string(since);
    const std::string alive = "computer : '" + here + "' user : 'u'" + process;
    const std::string ended = "computer : '" + here +
                              "' user : 'u' process : " + std::to_string(GetCurrentProcessId()) +
                              " since " + std::to_string(since + 1);
    const std::string far = "computer : 'far' user : 'u' process : 7 since 3";
    EXPECT_EQ(ClaimedAgo(0), " claimed : 2026-12-31T03:12:09Z");

    // The scheduler lists 1299 no longer, and asked by its id says it runs.
    FakeScheduler scheduler(folder, SchedulerBody("1240 RUNNING farm\\n1241 CANCELLED farm\\n1242 "
                                                  "COMPLETING farm\\n1243 NODE_FAIL farm\\n1290_3 "
                                                  "PENDING farm\\n",
                                                  ""));
    SchedulerTasks listing;
    ASSERT_TRUE(listing.ask());
    EXPECT_EQ(listing.cluster(), "farm");
    using V = JobFile::ClaimVerdict;
    const std::string task = " slurm : ";
    struct Case
    {
        const char* what;
        std::string stamp;
        bool inCluster;
        bool asked;
        V verdict;
    } cases[] = {
        {"another computer, just claimed", far + ClaimedAgo(1), false, false, V::Live},
        {"another computer, 29 minutes", far + ClaimedAgo(29), false, false, V::Live},
        {"another computer, 30 minutes", far + ClaimedAgo(30), false, false, V::TimedOut},
        {"renewed a minute ago", far + ClaimedAgo(300) + ClaimedAgo(1, "renewed"), false, false,
         V::Live},
        {"renewed 31 minutes ago", far + ClaimedAgo(300) + ClaimedAgo(31, "renewed"), false, false,
         V::TimedOut},
        {"another computer, no claim time", far, false, false, V::Live},
        {"a damaged claim time", far + " claimed : 2026-13-45T99:00:00Z", false, false, V::Live},
        {"here, running, hours old", alive + ClaimedAgo(600), false, false, V::Live},
        {"here, ended, just claimed", ended + ClaimedAgo(1), false, false, V::ProcessEnded},
        {"a running task, hours old", far + ClaimedAgo(600) + task + "1240 cluster : 'farm'", true,
         true, V::Live},
        {"a completing task", far + ClaimedAgo(600) + task + "1242 cluster : 'farm'", true, true,
         V::Live},
        {"a cancelled task", far + ClaimedAgo(1) + task + "1241 cluster : 'farm'", true, true,
         V::TaskEnded},
        {"a task of a dead node", far + ClaimedAgo(1) + task + "1243 cluster : 'farm'", true, true,
         V::TaskEnded},
        {"a task the scheduler forgot", far + ClaimedAgo(1) + task + "1299 cluster : 'farm'", true,
         true, V::TaskEnded},
        {"the scheduler not answering", far + ClaimedAgo(45) + task + "1240 cluster : 'farm'", true,
         false, V::TimedOut},
        {"another cluster's task", far + ClaimedAgo(1) + task + "1241 cluster : 'lab'", true, true,
         V::Live},
        {"another cluster's task, old", far + ClaimedAgo(45) + task + "1240 cluster : 'lab'", true,
         true, V::TimedOut},
        {"a task, judged outside the cluster", far + ClaimedAgo(1) + task + "1241 cluster : 'farm'",
         false, true, V::TaskEnded},
        // This run's own task id on another computer's claim: the task runs
        // again (requeued) while the scheduler says it runs.
        {"its own task run before", far + ClaimedAgo(1) + task + "1290_3 cluster : 'farm'", true,
         true, V::TaskRunsAgain},
        {"its own task in this process", alive + ClaimedAgo(600) + task + "1290_3 cluster : 'farm'",
         true, true, V::Live},
        {"given up", far + ClaimedAgo(1) + " failed : 3 times: no disk", false, false, V::GivenUp},
        {"given up long ago", far + ClaimedAgo(900) + " failed : 3 times: no disk", true, true,
         V::GivenUp},
    };
    const long timeoutWas = JobFile::SetClaimTimeout(30);
    for (const Case& c : cases)
    {
        std::unique_ptr<InClusterTask> inTask;
        if (c.inCluster)
            inTask = std::make_unique<InClusterTask>();
        EXPECT_EQ(int(JobFile::JudgeClaim(c.stamp.c_str(), c.asked ? &listing : nullptr, kNow)),
                  int(c.verdict))
            << c.what;
    }
    // 0: a claim that nobody can judge never goes stale.
    JobFile::SetClaimTimeout(0);
    EXPECT_EQ(JobFile::JudgeClaim((far + ClaimedAgo(6000)).c_str(), nullptr, kNow), V::Live);
    JobFile::SetClaimTimeout(timeoutWas);

    // Inside a cluster task the stamp names it; a finished frame says when,
    // once.
    {
        InClusterTask inTask;
        const std::string stamp = ThisProcessClaim();
        EXPECT_NE(stamp.find(" claimed : 2026-12-31T03:12:09Z slurm : 1290_3 cluster : 'farm'"),
                  std::string::npos)
            << stamp;
    }
    JobFile job;
    ASSERT_TRUE(Load(job, "\"p.mrv\"\nw1\t" + far + ClaimedAgo(5) + "\n"));
    job.delete_frame(1);
    job.delete_frame(1);
    const std::string done = job.find_frame(1)->stamp.c_str();
    EXPECT_EQ(done.rfind(far + ClaimedAgo(5) + " done : 20", 0), 0u) << done;
    EXPECT_EQ(done.find("done :"), done.rfind("done :")) << done;
}

// The run asks the scheduler itself, with a bound; a task its listing does
// not hold is asked about by its own id before it counts as ended.
TEST_F(JobFileTest, TheSchedulerIsAskedAboutEachTaskBeforeItCountsAsEnded)
{
    InClusterTask inTask;
    const std::string claim = "computer : 'n2' user : 'u' process : 7 since 3 claimed : "
                              "2026-12-31T03:12:09Z";
    const std::string job = "\"p.mrv\"\nw1\t" + claim + " slurm : 1240 cluster : 'farm'\nw2\t" +
                            claim + " slurm : 1241 cluster : 'farm'\nw3\t" + claim +
                            " slurm : 1250_7 cluster : 'farm'\nd4\n";
    const struct
    {
        const char* what;
        std::string byId;
        long taken;
    } cases[] = {
        // A listing that misses a running task: asked by its id, it runs.
        {"a partial listing", "1250_7 RUNNING farm\\n", 2},
        // The scheduler knows the array, not the task: it has ended.
        {"a task no longer known", "\\n", 2},
        {"an id no longer known", "", 2},
    };
    for (const auto& c : cases)
    {
        FakeScheduler scheduler(
            folder, SchedulerBody("1240 RUNNING farm\\n1241 CANCELLED farm\\n", c.byId));
        JobFile taking;
        ASSERT_TRUE(Load(taking, job));
        EXPECT_EQ(taking.get_frame(), c.taken) << c.what;
        // One claim is taken, the one the verdict judged: not every stale one.
        const long next = taking.get_frame();
        EXPECT_EQ(next, c.byId == "1250_7 RUNNING farm\\n" ? JobFile::NoFrame : 3) << c.what;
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
        EXPECT_FALSE(tasks.answered());
        EXPECT_EQ(tasks.state("1240", "farm"), SchedulerTasks::State::Unknown);
        EXPECT_LT(GetTickCount() - began, 20000u) << f.body;
    }
    // Ids that are not the scheduler's never reach its command line.
    FakeScheduler scheduler(folder, SchedulerBody("1240 RUNNING farm\\n", "1240 RUNNING farm\\n"));
    SchedulerTasks tasks;
    ASSERT_TRUE(tasks.ask());
    for (const char* odd : {"1 ; rm x", "--all", "12_", "_3", "1_2_3"})
        EXPECT_EQ(tasks.state(odd, "farm"), SchedulerTasks::State::Unknown) << odd;
}

// Judging claims stale frees none of them: the frame taken is the only one
// that changes, so a wrong verdict never hands other frames to others.
TEST_F(JobFileTest, AStaleVerdictFreesOnlyTheClaimItTakes)
{
    const long timeoutWas = JobFile::SetClaimTimeout(5);
    const std::string old = "computer : 'skewed' user : 'u' process : 7 since 3 claimed : "
                            "2000-01-01T00:00:00Z";
    JobFile job;
    ASSERT_TRUE(Load(job, "\"p.mrv\"\nd1\t\nw2\t" + old + "\nw3\t" + old + "\nw4\t" + old + "\n"));
    EXPECT_EQ(job.takeable_frame(), 2);
    EXPECT_EQ(job.get_frame(), 2);
    ASSERT_TRUE(job.save());
    job.close();
    const std::string text = ReadText(path());
    EXPECT_NE(text.find("w3\t" + old + "\nw4\t" + old + "\n"), std::string::npos) << text;
    JobFile::SetClaimTimeout(timeoutWas);
}

// A frame is marked done, and its pictures written, only while its claim is
// still this process's; renewing says when it is no longer.
TEST_F(JobFileTest, OnlyItsOwnClaimIsMarkedDoneOrWritten)
{
    WriteText(path(), "\"p.mrv\"\n1\t\n2\t\n");
    {
        JobFile job;
        ASSERT_TRUE(job.open(path().c_str(), false));
        ASSERT_TRUE(job.load());
        EXPECT_EQ(job.get_frame(), 1);
        EXPECT_TRUE(job.holds(1));
        EXPECT_FALSE(job.holds(2));
        ASSERT_TRUE(job.save());
    }
    EXPECT_TRUE(JobClaimKeeper::Renew(path().c_str(), 1));
    EXPECT_NE(ReadText(path()).find(" renewed : 20"), std::string::npos) << ReadText(path());
    struct Written
    {
        int times = 0;
        static bool Write(void* w)
        {
            ++static_cast<Written*>(w)->times;
            return true;
        }
    } written;
    GString why;
    EXPECT_TRUE(JobClaimKeeper::WhileHeld(path().c_str(), 1, &Written::Write, &written, why));
    EXPECT_EQ(written.times, 1);

    // Another run took the claim meanwhile (its clock ran ahead).
    std::string text = ReadText(path());
    const size_t at = text.find("w1\t");
    text.replace(at, text.find('\n', at) - at,
                 "w1\tcomputer : 'other' user : 'v' process : 9 since 9 claimed : "
                 "2026-12-31T03:12:09Z");
    WriteText(path(), text);
    EXPECT_FALSE(JobClaimKeeper::WhileHeld(path().c_str(), 1, &Written::Write, &written, why));
    EXPECT_EQ(written.times, 1);
    EXPECT_NE(std::string(why.c_str())
                  .find("frame 1 is no longer this run's: it is claimed by v on other (process 9) "
                        "since 2026-12-31 03:12:09 UTC"),
              std::string::npos)
        << why.c_str();
    EXPECT_FALSE(JobClaimKeeper::Renew(path().c_str(), 1));
    JobFile job;
    ASSERT_TRUE(Load(job, ReadText(path())));
    EXPECT_FALSE(job.holds(1));
    EXPECT_FALSE(job.renew(1));
}

// While a frame renders its claim is renewed, well inside the timeout, until
// the keeper ends; a claim found to be another's is left alone.
TEST_F(JobFileTest, AKeeperRenewsTheClaimWhileTheFrameRenders)
{
    const long long timeoutWas = JobFile::SetClaimTimeoutSeconds(2);
    EXPECT_EQ(JobFile::RenewIntervalMs(), 500u);
    WriteText(path(), "\"p.mrv\"\n1\t\n");
    {
        JobFile job;
        ASSERT_TRUE(Load(job, ReadText(path())));
        ASSERT_EQ(job.get_frame(), 1);
        ASSERT_TRUE(job.save());
    }
    const std::string claimed = ReadText(path());
    {
        JobClaimKeeper keeper(path().c_str(), 1);
        EXPECT_TRUE(mrvtest::WaitUntil(
            [&] { return ReadText(path()).find(" renewed : ") != std::string::npos; }));
        EXPECT_FALSE(keeper.lost());
        // Taken by another: the keeper notices and stops.
        WriteText(path(), "\"p.mrv\"\nw1\tcomputer : 'other' user : 'v' process : 9 since 9\n");
        EXPECT_TRUE(mrvtest::WaitUntil([&] { return keeper.lost(); }));
    }
    EXPECT_EQ(ReadText(path()),
              "\"p.mrv\"\nw1\tcomputer : 'other' user : 'v' process : 9 since 9\n");
    JobFile::SetClaimTimeoutSeconds(timeoutWas);
}

namespace
{
/// `command` run as on a computer of its own, named `name` (a namespace of
/// host names of its own); empty when this system cannot make one.
std::string OnAnotherComputer(const std::string& name, const std::string& command)
{
    for (const char* unshare : {"unshare --uts", "unshare --user --map-root-user --uts"})
    {
        const std::string probe = std::string(unshare) + " true >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return std::string(unshare) + " sh -c \"hostname " + name + " && exec " + command +
                   "\"";
    }
    return "";
}
} // namespace

// An honest frame that renders longer than the timeout on another computer
// stays its own: its claim is renewed. Once its process is gone the claim
// goes stale after the timeout.
TEST_F(JobFileTest, AFrameRenderingLongerThanTheTimeoutElsewhereIsNotTakenAgain)
{
    const std::string out = folder.file("held.txt");
    WriteText(path(), "\"p.mrv\"\n1\t\n");
    const std::string line =
        OnAnotherComputer("mrv-other", std::string(MRV_SCENE3D_JOB_CLAIMER) + " " + path() + " " +
                                           out + " keep timeout=2");
    if (line.empty())
        MRV_SKIP_UNLESS_CI("no namespace of host names can be made here (unshare)");
    std::string command = line;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE,
                               MRV_ENDS_WITH_PARENT, nullptr, nullptr, nullptr, &child));
    struct Ended
    {
        HANDLE process;
        ~Ended()
        {
            TerminateProcess(process, 9);
            WaitForSingleObject(process, INFINITE);
            CloseHandle(process);
        }
    } ended{child.hProcess};
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return !ReadText(out).empty(); }));
    EXPECT_NE(ReadText(path()).find("computer : 'mrv-other'"), std::string::npos)
        << ReadText(path());
    const long long timeout = 2;
    const long long timeoutWas = JobFile::SetClaimTimeoutSeconds(timeout);
    // Looked at until the claim has lived three timeouts. Each stamp seen is
    // judged a moment before a timeout has passed since it was last heard
    // of, and at that timeout, so that a loaded machine's late renewal
    // cannot change the verdict: the same claim, live however old, stale
    // only once a timeout passes unrenewed.
    std::string firstClaimed, stamps;
    std::set<std::string> renewals;
    bool judgedRight = true;
    EXPECT_TRUE(mrvtest::WaitUntil(
        [&]
        {
            JobFile job;
            if (!job.open(path().c_str(), false) || !job.load() || !job.find_frame(1))
                return false;
            const std::string stamp = job.find_frame(1)->stamp.c_str();
            const JobClaim c = JobClaim::Parse(stamp);
            long long claimedAt = 0, renewedAt = 0;
            if (!JobClaim::ParseIsoTime(c.claimed, claimedAt) ||
                !JobClaim::ParseIsoTime(c.renewed, renewedAt))
                return false;
            if (firstClaimed.empty())
                firstClaimed = c.claimed;
            stamps += stamp + "\n";
            renewals.insert(c.renewed);
            judgedRight &= c.claimed == firstClaimed &&
                           JobFile::JudgeClaim(stamp.c_str(), nullptr, renewedAt + timeout - 1) ==
                               JobFile::ClaimVerdict::Live &&
                           JobFile::JudgeClaim(stamp.c_str(), nullptr, renewedAt + timeout) ==
                               JobFile::ClaimVerdict::TimedOut;
            return renewedAt - claimedAt >= 3 * timeout;
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(judgedRight) << stamps;
    // Renewed again and again, not once at the end.
    EXPECT_GE(renewals.size(), 3u) << stamps;
    // Once its process is gone, the claim goes stale after the timeout.
    ASSERT_TRUE(TerminateProcess(child.hProcess, 9));
    ASSERT_EQ(WaitForSingleObject(child.hProcess, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(mrvtest::WaitUntil(
        [&]
        {
            JobFile job;
            return job.open(path().c_str(), false) && job.load() && job.takeable_frame() == 1;
        }));
    JobFile::SetClaimTimeoutSeconds(timeoutWas);
}

// A failed frame is free again, with its count and reason in a comment
// line; after MaxFailures it stays in work with the reason in its stamp.
TEST_F(JobFileTest, FailuresAreRememberedAndAFrameIsGivenUpAfterThree)
{
    WriteText(path(), "\"p.mrv\"\n1\t\n2\t\n");
    for (int failure = 1; failure <= JobFile::MaxFailures; ++failure)
    {
        JobFile job;
        ASSERT_TRUE(Load(job, ReadText(path())));
        ASSERT_EQ(job.get_frame(), 1) << failure;
        const bool givenUp = job.fail_frame(1, "the picture could not be written:\n\tno space");
        EXPECT_EQ(givenUp, failure == JobFile::MaxFailures);
        ASSERT_TRUE(job.save());
        job.close();
        const std::string text = ReadText(path());
        EXPECT_NE(text.find("\n;failed 1 " + std::to_string(failure) +
                            " the picture could not be written: no space\n"),
                  std::string::npos)
            << text;
    }
    JobFile job;
    ASSERT_TRUE(Load(job, ReadText(path())));
    const JobFileFrame* one = job.find_frame(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->status, JobFileFrame::InWork);
    EXPECT_EQ(one->failures, 3);
    EXPECT_NE(std::string(one->stamp.c_str())
                  .find(" failed : 3 times: the picture could not be written: no space"),
              std::string::npos)
        << one->stamp.c_str();
    EXPECT_EQ(JobFile::JudgeClaim(one->stamp.c_str(), nullptr, kNow + 100000),
              JobFile::ClaimVerdict::GivenUp);
    // Nobody takes it again: frame 2 is next, then nothing.
    EXPECT_EQ(job.get_frame(), 2);
    EXPECT_EQ(job.get_frame(), JobFile::NoFrame);
    const std::string left = job.left_unfinished(nullptr, kNow).c_str();
    EXPECT_EQ(left, "frame 1 failed 3 times (the picture could not be written: no space) and is "
                    "given up");
}

// The kind of lock is kept beside the job by the first computer that opens
// it; a computer that locks another way is refused, with its reason.
TEST_F(JobFileTest, AComputerThatLocksAnotherWayIsRefused)
{
    WriteText(path(), "\"p.mrv\"\n1\t\n");
    {
        JobFile job;
        ASSERT_TRUE(job.open(path().c_str(), false));
    }
    EXPECT_EQ(ReadText(path() + ".locks"), "flock\n");
    const MrvFileLockKind was = MrvSetFileLockKind(MRV_FILE_LOCKS_FCNTL);
    JobFile job;
    EXPECT_FALSE(job.open(path().c_str(), false));
    EXPECT_EQ(std::string(job.get_file_error().c_str()),
              "the computers that render it take flock locks (as " + path() +
                  ".locks says), this one takes fcntl locks; every computer of a job must take "
                  "the same (setting FileLocks of section Job)");
    // Told so, all of them take the other kind.
    WriteText(path() + ".locks", "fcntl\n");
    EXPECT_TRUE(job.open(path().c_str(), false));
    job.close();
    MrvSetFileLockKind(was);
    EXPECT_FALSE(job.open(path().c_str(), false));
}

// Claim times are the shared folder's: a computer whose clock runs ten
// minutes behind stamps its claims with the folder's time.
TEST_F(JobFileTest, ClaimTimesFollowTheFoldersClockNotTheComputers)
{
    WriteText(path(), "\"p.mrv\"\n1\t\n");
    const std::string out = folder.file("claimed.txt");
    const std::string line =
        std::string(MRV_SCENE3D_JOB_CLAIMER) + " " + path() + " " + out + " hold";
    std::vector<std::string> env;
    if (char* strings = GetEnvironmentStringsA())
    {
        for (const char* e = strings; *e; e += std::strlen(e) + 1)
            env.emplace_back(e);
        FreeEnvironmentStringsA(strings);
    }
    env.push_back("MRV_TEST_CLOCK_SKEW=-600");
    std::string block = mrvtest::EnvironmentBlock(env);
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessA(nullptr, std::string(line).data(), nullptr, nullptr, FALSE,
                               MRV_ENDS_WITH_PARENT, block.data(), nullptr, nullptr, &child));
    const bool claimed = mrvtest::WaitUntil([&] { return !ReadText(out).empty(); });
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    ASSERT_TRUE(claimed);
    JobFile job;
    ASSERT_TRUE(Load(job, ReadText(path())));
    long long at = 0;
    ASSERT_TRUE(
        JobClaim::ParseIsoTime(JobClaim::Parse(job.find_frame(1)->stamp.c_str()).claimed, at));
    EXPECT_LT(std::llabs(at - JobFile::Now()), 60) << job.find_frame(1)->stamp.c_str();
}

// What `morvane -jobstatus` prints, read without taking the job.
TEST_F(JobFileTest, TheStatusListsFramesFreeClaimedFailedAndDone)
{
    const long timeoutWas = JobFile::SetClaimTimeout(30);
    WriteText(path(), "\"valley.mrv\"\nd1\t\nd2\t\nd3\t\n"
                      "w4\tcomputer : 'n1' user : 'ann' process : 42 since 1 claimed : "
                      "2026-12-31T03:02:09Z slurm : 1240 cluster : 'farm'\n"
                      "w5\tcomputer : 'n2' user : 'bo' process : 43 since 1 claimed : "
                      "2026-12-31T01:00:00Z\n"
                      "w6\tcomputer : 'n3' user : 'cy'\n7\t\n;failed 7 1 no disk\n"
                      "w8\tcomputer : 'n1' user : 'ann' process : 42 since 1 claimed : "
                      "2026-12-31T01:00:00Z failed : 3 times: no disk\n;failed 8 3 no disk\n"
                      "9\t\n10\t\n");
    // A holder keeps the job meanwhile: a status never waits.
    JobFile holder;
    ASSERT_TRUE(holder.open(path().c_str(), false));
    JobFile job;
    ASSERT_TRUE(job.read(path().c_str()));
    const std::string frames = "Job " + path() +
                               ": 10 frames, 3 done, 3 claimed, 3 free, 1 given up\n"
                               "project: valley.mrv\n"
                               "done: 1-3\n"
                               "claimed: 4 by ann on n1 (process 42, Slurm task 1240) since "
                               "2026-12-31 03:02:09 UTC\n"
                               "claimed: 5 by bo on n2 (process 43) since 2026-12-31 01:00:00 "
                               "UTC; stale: not renewed for too long, the next run takes it "
                               "again\n"
                               "claimed: 6 by cy on n3\n"
                               "free: 7, 9-10\n"
                               "failed: 7, once (no disk); free again\n"
                               "failed: 8, 3 times (no disk); given up: no run takes it again "
                               "until its line is freed\n";
    EXPECT_EQ(std::string(job.status_text(nullptr, kNow).c_str()),
              frames + "judged: the scheduler (squeue) could not be asked, so claims by the time "
                       "they were last renewed (timeout 30 minutes)\n");
    SchedulerTasks tasks;
    tasks.take_listing("1240 RUNNING farm\n");
    EXPECT_EQ(std::string(job.status_text(&tasks, kNow).c_str()),
              frames + "judged: claims of cluster 'farm' by its scheduler (squeue), the others by "
                       "the time they were last renewed (timeout 30 minutes)\n");
    holder.close();

    WriteText(path(), "\"valley.mrv\"\n1\nx2\n");
    EXPECT_FALSE(job.read(path().c_str()));
    EXPECT_EQ(job.get_error_line(), 3);
    EXPECT_FALSE(job.read(folder.file("none.job").c_str()));
    EXPECT_EQ(job.get_error_line(), 0);
    JobFile::SetClaimTimeout(timeoutWas);
}

namespace
{
struct FirstFrame
{
    long frame;
    int status;
    std::string stamp;
};

/// The first reader of job files, kept as it was: lines of up to 2047
/// characters; blank lines and lines starting with ';' (after blanks, tabs,
/// carriage returns and line feeds) passed over; an optional state letter
/// in either case, a number with an optional sign that ends at the first
/// blank, tab or line end, and the rest, trimmed, as the stamp; a number
/// already listed is dropped; reading stops at the first invalid line.
bool ReadAsTheFirstReaderDid(const std::string& text, std::string& desktop,
                             std::vector<FirstFrame>& frames)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line.size() > 2047)
        return false;
    size_t a = 0, b = line.size();
    while (a < b && (blank(line[a]) || line[a] == '"'))
        ++a;
    const size_t close = line.find('"', a);
    desktop = line.substr(a, (close == std::string::npos ? b : close) - a);
    while (std::getline(in, line))
    {
        if (line.size() > 2047)
            return false;
        size_t i = 0;
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i == line.size() || line[i] == ';')
            continue;
        int status = 0;
        if (line[i] == 'w' || line[i] == 'W')
            status = 1, ++i;
        else if (line[i] == 'd' || line[i] == 'D')
            status = 2, ++i;
        const size_t start = i;
        if (i < line.size() && (line[i] == '+' || line[i] == '-'))
            ++i;
        const size_t digits = i;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
            ++i;
        if (i == digits || (i < line.size() && !blank(line[i])))
            return false;
        const long number = std::strtol(line.substr(start, i - start).c_str(), nullptr, 10);
        size_t s = i, e = line.size();
        while (s < e && blank(line[s]))
            ++s;
        while (e > s && blank(line[e - 1]))
            --e;
        if (std::none_of(frames.begin(), frames.end(),
                         [&](const FirstFrame& f) { return f.frame == number; }))
            frames.push_back({number, status, line.substr(s, e - s)});
    }
    std::sort(frames.begin(), frames.end(),
              [](const FirstFrame& x, const FirstFrame& y) { return x.frame < y.frame; });
    return true;
}
} // namespace

// A job as these renderers leave it (frames claimed, renewed, done, failed
// and given up, with their comment lines) is read by the first reader of
// job files as these renderers read it: the comment lines pass unseen.
TEST_F(JobFileTest, TheFirstReaderReadsWhatTheseRenderersWrite)
{
    const char* data = std::getenv("MRV_TEST_DATA");
    ASSERT_NE(data, nullptr) << "MRV_TEST_DATA is not set";
    const std::string text = ReadText(std::string(data) + "/stored/job-farm.job");
    ASSERT_NE(text.find("\n;frames 8\n"), std::string::npos) << text;
    ASSERT_NE(text.find("\n;failed 5 3 "), std::string::npos) << text;
    ASSERT_NE(text.find(" renewed : "), std::string::npos) << text;
    std::string desktop;
    std::vector<FirstFrame> first;
    ASSERT_TRUE(ReadAsTheFirstReaderDid(text, desktop, first));
    JobFile job;
    ASSERT_TRUE(Load(job, text));
    EXPECT_STREQ(job.get_desktop_file().c_str(), desktop.c_str());
    ASSERT_EQ(first.size(), job.get_frames().size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        const JobFileFrame& f = job.get_frames()[i];
        EXPECT_EQ(first[i].frame, f.frame);
        EXPECT_EQ(first[i].status, int(f.status)) << f.frame;
        EXPECT_EQ(first[i].stamp, f.stamp.c_str()) << f.frame;
    }
    EXPECT_EQ(Describe(job).substr(0, 4), "d1[c");
    EXPECT_EQ(job.find_frame(5)->failures, 3);
    EXPECT_EQ(job.find_frame(4)->failures, 1);
}
