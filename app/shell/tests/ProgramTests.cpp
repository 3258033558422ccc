// The program as a whole: morvane started as a child process, headless and
// with a registry, log and temporary folder of its own, running render jobs
// of the demo project and refusing the ones it cannot start.
#include "app/shell/CMRVScene.h"
#include "app/shell/tests/JobRun.h"
#include "base/pstream.h"
#include "platform/processes.h"
#include "platform/program/TestSupport.h"
#include "platform/sysinfo.h"

#include "scene3d/SimpleObjects.h"
#include "scene3d/cameras/Camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
/// What a run of the program left.
struct RunResult
{
    bool ended = false;
    DWORD code = 0xFFFF;
    std::string out, err;
};

/// A started program whose output goes to files of the scratch folder.
struct Child
{
    HANDLE process = nullptr;
    std::string outFile, errFile;
};

/// The environment of the parent without a display, headless, with the
/// registry file, state folder (the log's) and temporary folder of
/// `folder`; a name in `extra` takes the place of the parent's.
std::vector<std::string> Environment(const std::string& folder,
                                     const std::vector<std::string>& extra = {})
{
    auto set = [&](const char* e)
    {
        for (const std::string& name :
             {std::string("DISPLAY="), std::string("WAYLAND_DISPLAY="),
              std::string("MRV_HEADLESS="), std::string("TMPDIR="),
              std::string("MRV_REGISTRY_FILE="), std::string("XDG_STATE_HOME=")})
            if (std::strncmp(e, name.c_str(), name.size()) == 0)
                return true;
        for (const std::string& x : extra)
            if (std::strncmp(e, x.c_str(), x.find('=') + 1) == 0)
                return true;
        return false;
    };
    std::vector<std::string> env;
    if (char* strings = GetEnvironmentStringsA())
    {
        for (const char* e = strings; *e; e += std::strlen(e) + 1)
            if (!set(e))
                env.emplace_back(e);
        FreeEnvironmentStringsA(strings);
    }
    env.push_back("MRV_HEADLESS=1");
    env.push_back("TMPDIR=" + folder);
    env.push_back("MRV_REGISTRY_FILE=" + folder + "/registry");
    env.push_back("XDG_STATE_HOME=" + folder + "/state");
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

Child Start(const std::vector<std::string>& args, const std::string& folder, const std::string& tag,
            const std::vector<std::string>& extraEnv = {}, const std::string& cwd = "")
{
    Child c;
    c.outFile = folder + "/" + tag + ".out";
    c.errFile = folder + "/" + tag + ".err";
    HANDLE out =
        CreateFileA(c.outFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    HANDLE err =
        CreateFileA(c.errFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string line;
    for (const auto& a : args)
        line += (line.empty() ? "" : " ") + QuoteArgument(a);
    std::string block = EnvironmentBlock(Environment(folder, extraEnv));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(args[0].c_str(), line.data(), nullptr, nullptr, FALSE, 0, block.data(),
                       cwd.empty() ? nullptr : cwd.c_str(), &startup, &process))
        c.process = process.hProcess;
    CloseHandle(out);
    CloseHandle(err);
    return c;
}

// A generous bound only so that a hanging program cannot hang the test.
const DWORD kRunBound = 120000;

RunResult Finish(Child& c, DWORD bound = kRunBound)
{
    RunResult r;
    if (!c.process)
        return r;
    r.ended = WaitForSingleObject(c.process, bound) == WAIT_OBJECT_0;
    if (!r.ended)
        TerminateProcess(c.process, 9);
    GetExitCodeProcess(c.process, &r.code);
    CloseHandle(c.process);
    c.process = nullptr;
    r.out = ReadText(c.outFile);
    r.err = ReadText(c.errFile);
    return r;
}

RunResult Morvane(const std::vector<std::string>& args, const std::string& folder,
                  const std::vector<std::string>& extraEnv = {}, const std::string& cwd = "",
                  DWORD bound = kRunBound)
{
    std::vector<std::string> all{MRV_MORVANE};
    all.insert(all.end(), args.begin(), args.end());
    Child c = Start(all, folder, "morvane", extraEnv, cwd);
    return Finish(c, bound);
}

/// The demo project of `frames` frames in `folder`; its job file's path.
std::string MakeDemo(const std::string& folder, int frames)
{
    Child c = Start({MRV_MORVANE_DEMO, folder + "/demo", std::to_string(frames)}, folder, "demo");
    RunResult r = Finish(c);
    EXPECT_TRUE(r.ended && r.code == 0) << r.err;
    return folder + "/demo/demo.job";
}

std::string ThisComputer()
{
    char name[256];
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? name : "";
}

/// The lines of a run's stderr but those of the test plug-ins beside the
/// program that refuse to load.
size_t ReportedLines(const std::string& text)
{
    size_t lines = 0;
    for (size_t at = 0; at < text.size();)
    {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, 20, "Plug-in not loaded: ") != 0)
            ++lines;
        at = end + 1;
    }
    return lines;
}
/// The frames a run noted rendered on its standard output ("... frame N
/// rendered").
std::vector<long> RenderedFrames(const std::string& out)
{
    std::vector<long> frames;
    for (size_t at = 0; (at = out.find("frame ", at)) != std::string::npos; at += 6)
    {
        long frame = 0;
        char word[16] = {0};
        if (std::sscanf(out.c_str() + at, "frame %ld %15s", &frame, word) == 2 &&
            std::strcmp(word, "rendered") == 0)
            frames.push_back(frame);
    }
    return frames;
}

/// The job file's frame lines ("d1", "2", "w3 ...") without their tails;
/// comment lines left out.
std::vector<std::string> FrameMarks(const std::string& job)
{
    std::vector<std::string> marks;
    const std::string text = ReadText(job);
    size_t at = text.find('\n');
    while (at != std::string::npos && at + 1 < text.size())
    {
        const size_t end = text.find('\n', at + 1);
        const std::string line = text.substr(at + 1, end - at - 1);
        if (line.rfind(";", 0) != 0)
            marks.push_back(line.substr(0, line.find('\t')));
        at = end;
    }
    return marks;
}

std::string Picture(const std::string& folder, int frame)
{
    char name[32];
    for (const char* ext : {".jpg", ".bmp"})
    {
        std::snprintf(name, sizeof name, "demo%04d%s", frame, ext);
        const std::string path = folder + "/demo/frames/" + name;
        if (std::filesystem::exists(path))
            return path;
    }
    return "";
}
} // namespace

TEST(Morvane, UseLogWritesTheStartAndExitLinesInOrder)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // Nothing left to render: the job ends at once.
    const std::string job = folder.file("done.job");
    WriteText(job, "\"none.mrv\"\nd1\t\nd2\t\n");
    const RunResult r = Morvane({"-uselog", "-job", job}, folder.path());
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.code, 0u) << r.err;
    const std::string log = ReadText(folder.file("state/morvane/mrv.log"));
    size_t at = 0;
    for (const char* line :
         {"\n\n\n", "MRV started", "MRV about to close, CMrv20App::ExitInstance()", "MRV closed"})
    {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << log;
        at = found + std::strlen(line);
    }
    EXPECT_EQ(ReadText(job), "\"none.mrv\"\nd1\t\nd2\t\n");
}

// A picture budget below 0 in the settings is not taken for a huge one: the
// program says so in one line and keeps the default.
TEST(Morvane, APictureBudgetBelowZeroIsRefusedWithItsLine)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    WriteText(folder.file("registry"), "; Morvane registry\n\n[HKEY_CURRENT_USER\\software\\"
                                       "Velmark\\Morvane 4\\Images]\n"
                                       "\"PictureBudgetMegapixels\"=dword:fffffffb\n");
    const std::string job = folder.file("done.job");
    WriteText(job, "\"none.mrv\"\nd1\t\n");
    const RunResult r = Morvane({"-job", job}, folder.path());
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_NE(r.err.find("The setting PictureBudgetMegapixels in [Images] is -5, but a picture "
                         "budget cannot be below 0 megapixels; the default of 100 megapixels is "
                         "used\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReportedLines(r.err), 1u) << r.err;
}

// Without a display the main window is never shown, so a job leaves the
// window placement and the bars the user last had as they were.
TEST(Morvane, AJobWithoutADisplayKeepsTheUsersWindowPlacement)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string placement = "\"Stream\"=hex(3):01,02,03\n";
    jobtest::WriteSettings(folder.file("registry"), "Layout",
                           "\"StreamCRC\"=dword:00000007\n" + placement);
    const std::string job = folder.file("done.job");
    WriteText(job, "\"none.mrv\"\nd1\t\n");
    const RunResult r = Morvane({"-job", job}, folder.path());
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.code, 0u) << r.err;
    const std::string settings = ReadText(folder.file("registry"));
    EXPECT_NE(settings.find("\"StreamCRC\"=dword:00000007\n" + placement), std::string::npos)
        << settings;
    EXPECT_EQ(settings.find("\"ToolBar\""), std::string::npos) << settings;
}

TEST(Morvane, RendersTheDemoJobFromAnotherFolderAndThenNothing)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string job = MakeDemo(folder.path(), 4);
    // The project is named relative to the job, not to the current folder.
    const RunResult r = Morvane({"-job", job}, folder.path(), {}, "/");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(FrameMarks(job), (std::vector<std::string>{"d1", "d2", "d3", "d4"})) << r.err;
    std::vector<std::vector<unsigned char>> pictures;
    for (int frame = 1; frame <= 4; ++frame)
    {
        const std::string path = Picture(folder.path(), frame);
        ASSERT_FALSE(path.empty()) << "frame " << frame << "\n" << r.err;
        const std::string size = mrvtest::IdentifyPicture(path);
        if (!size.empty())
        {
            EXPECT_EQ(size, "320 240") << path;
        }
        pictures.push_back(ReadBytes(path));
        // The standard output says where each frame went.
        const std::string said = "frame " + std::to_string(frame) + " rendered to ";
        const size_t at = r.out.find(said);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string written =
            r.out.substr(at + said.size(), r.out.find('\n', at) - at - said.size());
        std::error_code error;
        EXPECT_TRUE(std::filesystem::equivalent(written, path, error)) << written << "\n" << path;
    }
    // The camera moves: its pictures differ.
    EXPECT_NE(pictures.front(), pictures.back());
    // Each line names its computer, so that the logs of several read.
    EXPECT_EQ(r.out.rfind("morvane: " + ThisComputer() + ": Job " + job + ": frame 1 rendered", 0),
              0u)
        << r.out;

    const RunResult again = Morvane({"-job", job}, folder.path());
    ASSERT_TRUE(again.ended);
    EXPECT_EQ(again.code, 0u) << again.err;
    EXPECT_TRUE(RenderedFrames(again.out).empty()) << again.out;
    for (int frame = 1; frame <= 4; ++frame)
        EXPECT_EQ(ReadBytes(Picture(folder.path(), frame)), pictures[size_t(frame - 1)]);
}

TEST(Morvane, TwoRunsShareAJobAndRenderEachFrameOnce)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string job = MakeDemo(folder.path(), 8);
    Child a = Start({MRV_MORVANE, "-job", job}, folder.path(), "a");
    Child b = Start({MRV_MORVANE, "-job", job}, folder.path(), "b");
    const RunResult ra = Finish(a), rb = Finish(b);
    ASSERT_TRUE(ra.ended && rb.ended);
    EXPECT_EQ(ra.code, 0u) << ra.err;
    EXPECT_EQ(rb.code, 0u) << rb.err;
    std::vector<long> frames = RenderedFrames(ra.out);
    const std::vector<long> other = RenderedFrames(rb.out);
    frames.insert(frames.end(), other.begin(), other.end());
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8})) << ra.out << rb.out;
    EXPECT_EQ(FrameMarks(job),
              (std::vector<std::string>{"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8"}));
}

namespace
{
struct RefusedJob
{
    const char* name;
    std::string job;  // the job file's content; empty: no file
    const char* said; // in the line on stderr
};

/// Each job ends at once with status 2 and its line, the file unchanged.
void ExpectRefused(const std::string& folder, const std::vector<RefusedJob>& cases)
{
    for (const auto& c : cases)
    {
        const std::string job = folder + "/case.job";
        std::remove(job.c_str());
        if (!c.job.empty())
            WriteText(job, c.job);
        const RunResult r = Morvane({"-job", job}, folder);
        ASSERT_TRUE(r.ended) << c.name;
        EXPECT_EQ(r.code, 2u) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find("morvane: "), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_EQ(ReportedLines(r.err), 1u) << c.name << "\n" << r.err;
        EXPECT_EQ(ReadText(job), c.job) << c.name;
    }
}
} // namespace

TEST(Morvane, AJobFileThatCannotStartEndsWithStatusTwo)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string demoJob = MakeDemo(folder.path(), 2);
    const std::string demo = folder.path() + "/demo";
    const std::string head = "\"" + demo + "/demo.mrv\"\n";
    ExpectRefused(
        folder.path(),
        {
            {"missing job", "", "can't be opened: it does not exist"},
            {"bad line", head + "1\t\nx?\n", "syntax error in line 3: it is not a frame line"},
            {"no project", "\"\"\n1\t\n", "names no project"},
            // What a crash or a broken copy leaves is refused, never rewritten.
            {"cut inside a line", head + ";frames 2\n1\t\n2",
             "syntax error in line 4: it does not "
             "end with a line feed"},
            {"cut after a line", head + ";frames 240\n1\t\n2\t\n",
             "syntax error in line 4: the file ends here with 2 of the 240 frames"},
            {"cut after the first line", head, "lists no frames"},
            {"zero bytes", head + "1\t\n" + std::string(40, '\0'), "line 3: it holds a zero byte"},
            {"two frames on a line", head + "1\t2\t\n", "line 2: a tab within a claim"},
            {"two lines for a frame", head + "1\t\n1\tcomputer : 'x' user : 'y'\n",
             "line 3: frame 1 is listed in line 2 already, otherwise"},
        });
    // The demo's job is untouched by all of this.
    EXPECT_EQ(FrameMarks(demoJob), (std::vector<std::string>{"1", "2"}));
}

// `-jobstatus` on a job in each state: what it prints and its status, the
// job file untouched; a claim of this computer whose process has ended is
// named stale.
TEST(Morvane, TheJobStatusListsTheFramesInEachState)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string job = folder.file("status.job");
    const std::string dead = "computer : '" + ThisComputer() +
                             "' user : 'u' process : 1 since 1 claimed : "
                             "2026-12-31T03:02:09Z";
    const struct
    {
        const char* name;
        std::string job;
        DWORD code;
        std::vector<std::string> out; // its lines after the first, or the line on stderr
    } cases[] = {
        {"all free",
         "\"v.mrv\"\n1\t\n2\t\n3\t\n",
         0,
         {"3 frames, 0 done, 0 claimed, 3 free", "project: v.mrv", "free: 1-3"}},
        {"mixed",
         "\"v.mrv\"\nd1\t\nw2\t" + dead + "\n3\t\n",
         0,
         {"3 frames, 1 done, 1 claimed, 1 free", "project: v.mrv", "done: 1",
          "claimed: 2 by u on " + ThisComputer() +
              " (process 1) since 2026-12-31 03:02:09 UTC; stale: its process has ended, the "
              "next run takes it again",
          "free: 3",
          "judged: claims of this computer by their process, the others by the time they were "
          "last renewed (timeout 30 minutes)"}},
        {"failed and given up",
         "\"v.mrv\"\n;frames 2\nw1\t" + dead +
             " failed : 3 times: no disk\n;failed 1 3 no disk\n2\t\n",
         0,
         {"2 frames, 0 done, 0 claimed, 1 free, 1 given up", "project: v.mrv", "free: 2",
          "failed: 1, 3 times (no disk); given up: no run takes it again until its line is "
          "freed"}},
        {"all done",
         "\"v.mrv\"\nd1\t\nd2\t\n",
         0,
         {"2 frames, 2 done, 0 claimed, 0 free", "project: v.mrv", "done: 1-2"}},
        {"no file", "", 2, {"can't be read"}},
        {"a bad line", "\"v.mrv\"\n1\t\nx?\n", 2, {"has a syntax error in line 3"}},
        {"cut short",
         "\"v.mrv\"\n;frames 3\n1\t\n",
         2,
         {"has a syntax error in line 3: the file ends here with 1 of the 3 frames"}},
    };
    for (const auto& c : cases)
    {
        std::remove(job.c_str());
        if (!c.job.empty())
            WriteText(job, c.job);
        const RunResult r = Morvane({"-jobstatus", job}, folder.path());
        ASSERT_TRUE(r.ended) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
        EXPECT_EQ(ReadText(job), c.job) << c.name;
        if (c.code != 0)
        {
            EXPECT_NE(r.err.find(c.out[0]), std::string::npos) << c.name << "\n" << r.err;
            continue;
        }
        std::vector<std::string> lines;
        for (size_t at = 0; at < r.out.size();)
        {
            const size_t end = r.out.find('\n', at);
            lines.push_back(r.out.substr(at, end - at));
            at = end == std::string::npos ? r.out.size() : end + 1;
        }
        ASSERT_EQ(lines.size(), c.out.size()) << c.name << "\n" << r.out;
        EXPECT_EQ(lines[0], "Job " + job + ": " + c.out[0]) << c.name;
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], c.out[i]) << c.name;
    }
}

TEST(Morvane, AProjectThatCannotRenderEndsTheJobWithStatusTwo)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    WriteText(folder.file("garbage.mrv"), std::string("\x05MRV2\x07 not a project", 20));
    WriteText(folder.file("bare.mrv"), "");
    {
        // A project with no camera to render.
        CMRVScene scene;
        scene.insert(new Box3D(
            GBox(Vector3D(0, 0, 0), Vector3D(4, 0, 0), Vector3D(0, 4, 0), Vector3D(0, 0, 4)),
            RGB_Color(200, 10, 10)));
        ofpstream os(folder.file("nocamera.mrv").c_str(), IO_Write | IO_Create);
        scene.save_desktop(os);
    }
    {
        // A camera marked for rendering that has no output.
        CMRVScene scene;
        auto* camera = new Camera(Vector3D(-20, -20, 10), Vector3D(2, 2, 2), 0, 0.9f, 0.1f, 64, 48);
        camera->set_state(0x1000, true);
        scene.insert(camera);
        ofpstream os(folder.file("nooutput.mrv").c_str(), IO_Write | IO_Create);
        scene.save_desktop(os);
    }
    ExpectRefused(folder.path(),
                  {
                      {"unreadable project", "\"garbage.mrv\"\n1\t\n2\t\n", "can't be opened"},
                      {"empty project", "\"bare.mrv\"\n1\t\n", "can't be opened"},
                      {"no camera", "\"nocamera.mrv\"\n1\t\n2\t\n", "No Camera for Rendering!"},
                      {"no output", "\"nooutput.mrv\"\n1\t\n", "No Camera for Rendering!"},
                  });
}

namespace
{
/// A project of one box (and `small` small ones about it) and a camera
/// marked for rendering whose aspect ratio is `aspect`, its pictures going
/// to BMP files in `folder`.
void WriteCameraProject(const std::string& path, const std::string& folder, float aspect,
                        long small = 0)
{
    CMRVScene scene;
    scene.insert(
        new Box3D(GBox(Vector3D(0, 0, 0), Vector3D(4, 0, 0), Vector3D(0, 4, 0), Vector3D(0, 0, 4)),
                  RGB_Color(200, 10, 10)));
    for (long i = 0; i < small; ++i)
    {
        const Vector3D at(double(i % 1000) * 0.3 - 150, double(i / 1000 % 1000) * 0.3 - 150, 0);
        scene.insert(
            new Box3D(GBox(at, Vector3D(0.1, 0, 0), Vector3D(0, 0.1, 0), Vector3D(0, 0, 0.1)),
                      RGB_Color(20, 120, 30)));
    }
    Camera* camera = jobtest::BmpCamera(folder, Vector3D(-20, -20, 10), Vector3D(2, 2, 2), 64, 48);
    camera->set_aspect_ratio(aspect);
    scene.insert(camera);
    ofpstream os(path.c_str(), IO_Write | IO_Create);
    scene.save_desktop(os);
}

} // namespace

namespace
{
/// The objects of the large project: 70,000, more than a word counts
/// (65,535), or MRV_SCENE_OBJECTS (the 1,000,000-object run sets it; it
/// needs a few GB under the sanitizers).
const long kLargeSceneObjects = 70000;

long SceneObjects()
{
    const char* set = std::getenv("MRV_SCENE_OBJECTS");
    const long count = set ? std::atol(set) : 0;
    return count > 0 ? count : kLargeSceneObjects;
}
} // namespace

// A project of more objects than any count of a word holds (every tree,
// rock and tuft of a nature scene is one) is written whole: it reads back
// with every object and its camera, and its job renders. A suite of its
// own: it takes a minute or two under the sanitizers.
TEST(MorvaneLargeScene, AProjectOfManyObjectsReadsBackWholeAndItsJobRenders)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const long count = SceneObjects();
    const std::string project = folder.file("many.mrv");
    WriteCameraProject(project, folder.path(), 4.0f / 3.0f, count);
    {
        CMRVScene scene;
        ASSERT_TRUE(scene.loadProject(project.c_str())) << scene.get_load_error().c_str();
        ASSERT_EQ(scene.getCount(), count + 2);
        long boxes = 0, cameras = 0;
        for (long i = 0; i < scene.getCount(); ++i)
        {
            boxes += g_cast<Box3D>(scene.at(i)) != nullptr;
            cameras += g_cast<Camera>(scene.at(i)) != nullptr;
        }
        EXPECT_EQ(boxes, count + 1);
        EXPECT_EQ(cameras, 1);
        EXPECT_TRUE(Camera::AnyCameraToRender());
    }
    const std::string job = folder.file("many.job");
    WriteText(job, "\"many.mrv\"\n1\t\n");
    // The bound against a hang grows with the project; reading and drawing
    // so many objects under the sanitizers on a busy machine takes minutes.
    constexpr DWORD kLargeRunBound = 3 * kRunBound;
    const DWORD bound = DWORD(kLargeRunBound * std::max(1L, count / kLargeSceneObjects));
    const RunResult r = Morvane({"-job", job}, folder.path(), {}, "", bound);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(RenderedFrames(r.out), std::vector<long>{1}) << r.out << r.err;
    EXPECT_TRUE(std::filesystem::exists(folder.file("shot0001.bmp")) ||
                std::filesystem::exists(folder.file("shot.bmp")))
        << r.out;
}

// A camera whose stored numbers cannot make a view: the job never starts,
// and the program ends with status 2 and one line instead of waiting.
TEST(Morvane, ACameraThatCannotMakeAViewEndsTheJobWithStatusTwo)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    for (float aspect : {std::nanf(""), std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(aspect);
        WriteCameraProject(folder.file("camera.mrv"), folder.path(), aspect);
        const std::string job = folder.file("camera.job");
        WriteText(job, "\"camera.mrv\"\n1\t\n");
        const RunResult r = Morvane({"-job", job}, folder.path());
        ASSERT_TRUE(r.ended) << r.err;
        EXPECT_EQ(r.code, 2u) << r.err;
        EXPECT_EQ(ReportedLines(r.err), 1u) << r.err;
        EXPECT_EQ(ReadText(job), "\"camera.mrv\"\n1\t\n");
    }
}

TEST(Morvane, WithoutADisplayOnlyAJobRuns)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"-job"},
          std::vector<std::string>{folder.file("scene.mrv")}})
    {
        const RunResult r = Morvane(args, folder.path());
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.code, 2u) << r.err;
        EXPECT_NE(r.err.find("usage: morvane -job FILE"), std::string::npos) << r.err;
    }
}

// A frame whose picture cannot be written, first, between or last: the
// frames before it are done, it is free again with its failure counted,
// the frames after it are free and unwritten (the next one, claimed while
// its files were written, is let go), and nothing half-written is left.
TEST(Morvane, AFrameThatFailsIsFreeAgainAndTheJobEndsWithStatusOne)
{
    const std::vector<std::vector<std::string>> marks{
        {"1", "2", "3"}, {"d1", "2", "3"}, {"d1", "d2", "3"}};
    for (int failing = 1; failing <= 3; ++failing)
    {
        SCOPED_TRACE("frame " + std::to_string(failing));
        ScratchFolder folder;
        ASSERT_FALSE(folder.path().empty());
        const std::string job = MakeDemo(folder.path(), 3);
        // A folder where the frame's picture belongs: it cannot be written.
        const std::string frames = folder.path() + "/demo/frames/";
        const std::string name = "demo000" + std::to_string(failing);
        std::filesystem::create_directory(frames + name + ".jpg");
        std::filesystem::create_directory(frames + name + ".bmp");
        const RunResult r = Morvane({"-job", job}, folder.path());
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.code, 1u) << r.err;
        EXPECT_EQ(FrameMarks(job), marks[size_t(failing - 1)]) << r.err;
        const std::string frame = std::to_string(failing);
        EXPECT_NE(r.err.find("frame " + frame + " was not rendered; it is free again."),
                  std::string::npos)
            << r.err;
        // The failure is counted, with its reason, in a line older readers skip.
        EXPECT_NE(
            ReadText(job).find("\n" + frame + "\t\n;failed " + frame + " 1 Can't write file '"),
            std::string::npos)
            << ReadText(job);
        // One line for the failure, with the system's reason; the progress
        // of the frames before goes to the standard output.
        EXPECT_EQ(ReportedLines(r.err), 1u) << r.err;
        std::vector<long> before;
        for (long f = 1; f < failing; ++f)
            before.push_back(f);
        EXPECT_EQ(RenderedFrames(r.out), before) << r.out;
        EXPECT_NE(r.err.find("Can't write file '" + frames + name + "."), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("': Access is denied."), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Can't recognize format"), std::string::npos) << r.err;
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(frames))
        {
            ++files;
            const std::string file = entry.path().filename().string();
            EXPECT_EQ(file.find(".~part~"), std::string::npos) << file;
        }
        // The pictures before, and the failing frame's two folders.
        EXPECT_EQ(files, size_t(failing - 1 + 2));
        for (int f = 1; f < failing; ++f)
            EXPECT_FALSE(Picture(folder.path(), f).empty()) << f;
        for (int f = failing + 1; f <= 3; ++f)
            EXPECT_TRUE(Picture(folder.path(), f).empty()) << f;
    }
}

// A frame that fails every time is tried by three runs and then given up:
// it stays in work with its reason, later runs render the rest, and each
// of them ends non-zero naming it.
TEST(Morvane, AFrameThatAlwaysFailsIsGivenUpAfterThreeFailures)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string job = MakeDemo(folder.path(), 3);
    std::filesystem::create_directory(folder.path() + "/demo/frames/demo0001.jpg");
    std::filesystem::create_directory(folder.path() + "/demo/frames/demo0001.bmp");
    for (int run = 1; run <= 3; ++run)
    {
        const RunResult r = Morvane({"-job", job}, folder.path());
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.code, 1u) << r.err;
        if (run < 3)
            EXPECT_NE(r.err.find("frame 1 was not rendered; it is free again."), std::string::npos)
                << r.err;
        else
            EXPECT_NE(r.err.find("frame 1 was not rendered; it failed 3 times and is given up: no "
                                 "run takes it again until its line is freed."),
                      std::string::npos)
                << r.err;
        EXPECT_NE(ReadText(job).find(";failed 1 " + std::to_string(run) + " Can't write file"),
                  std::string::npos)
            << ReadText(job);
    }
    const RunResult last = Morvane({"-job", job}, folder.path());
    ASSERT_TRUE(last.ended);
    EXPECT_EQ(last.code, 1u) << last.err;
    EXPECT_EQ(RenderedFrames(last.out), (std::vector<long>{2, 3})) << last.out;
    EXPECT_NE(last.err.find("is not finished: frame 1 failed 3 times (Can't write file"),
              std::string::npos)
        << last.err;
    EXPECT_EQ(FrameMarks(job), (std::vector<std::string>{"w1", "d2", "d3"}));
    const RunResult status = Morvane({"-jobstatus", job}, folder.path());
    EXPECT_NE(status.out.find(": 3 frames, 2 done, 0 claimed, 0 free, 1 given up\n"),
              std::string::npos)
        << status.out;
    EXPECT_NE(status.out.find("\nfailed: 1, 3 times (Can't write file"), std::string::npos)
        << status.out;
}

namespace
{
/// A shell script's lines that make the job file `$JOB` read-only as a
/// read-only mount or a read-only copy does (as root, whom file modes do
/// not stop: a read-only mount of its own).
const char* const kMakeReadOnly =
    "if [ \"$(id -u)\" = 0 ]; then mount --bind -o ro \"$JOB\" \"$JOB\"; "
    "else chmod a-w \"$JOB\"; fi";

/// Runs `script` with JOB and MORVANE set, as root in a namespace of
/// mounts of its own.
RunResult RunScript(const std::string& folder, const std::string& job, const std::string& script)
{
    std::vector<std::string> args{"/bin/sh", "-c", script};
    if (std::system("[ \"$(id -u)\" = 0 ]") == 0)
        args.insert(args.begin(), {"/usr/bin/unshare", "-m"});
    Child c = Start(args, folder, "script", {"JOB=" + job, std::string("MORVANE=") + MRV_MORVANE});
    return Finish(c);
}
} // namespace

// A read-only job says so; a frame whose job cannot be written after its
// rendering is never called free again: its claim stays, and its picture
// is not written.
TEST(Morvane, AReadOnlyJobSaysSoAndKeepsTheClaimItCannotUndo)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string job = MakeDemo(folder.path(), 6);
    const std::string before = ReadText(job);
    const RunResult start = RunScript(
        folder.path(), job, std::string(kMakeReadOnly) + " && exec \"$MORVANE\" -job \"$JOB\"");
    ASSERT_TRUE(start.ended);
    EXPECT_EQ(start.code, 2u) << start.err << start.out;
    EXPECT_NE(start.err.find("Job " + job + " can't be opened: it is read-only ("),
              std::string::npos)
        << start.err;
    EXPECT_EQ(ReadText(job), before);
    std::filesystem::permissions(job, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_write);

    // Mid-job: the run is held while a frame is claimed and not yet written
    // (a frame caught too late is let go, and the next one is tried), and
    // the job becomes read-only meanwhile.
    const std::string midJob = std::string(R"SH(
"$MORVANE" -job "$JOB" & run=$!
tries=0
while :; do
    frame=$(sed -n 's/^w\([0-9]*\)\t.*/\1/p' "$JOB")
    if [ -n "$frame" ]; then
        kill -STOP $run
        picture=$(printf '%s/frames/demo%04d' "$(dirname "$JOB")" "$frame")
        if sed -n 's/^w\([0-9]*\)\t.*/\1/p' "$JOB" | grep -qx "$frame" &&
            ! ls "$picture".* >/dev/null 2>&1; then
            break
        fi
        kill -CONT $run
    fi
    tries=$((tries + 1))
    [ $tries -lt 4000 ] || { kill $run; exit 9; }
    sleep 0.01
done
echo "held $frame"
)SH") + kMakeReadOnly + R"SH(
kill -CONT $run
wait $run
)SH";
    const RunResult mid = RunScript(folder.path(), job, midJob);
    ASSERT_TRUE(mid.ended);
    EXPECT_EQ(mid.code, 1u) << mid.err << mid.out;
    const size_t held = mid.out.find("held ");
    ASSERT_NE(held, std::string::npos) << mid.out << mid.err;
    const int frame = std::atoi(mid.out.c_str() + held + 5);
    EXPECT_NE(mid.err.find("frame " + std::to_string(frame) +
                           " was not rendered, and the job can't be written (it is read-only ("),
              std::string::npos)
        << mid.err;
    EXPECT_NE(mid.err.find("the frame stays claimed by this run"), std::string::npos) << mid.err;
    EXPECT_EQ(mid.err.find("free again"), std::string::npos) << mid.err;
    EXPECT_TRUE(Picture(folder.path(), frame).empty()) << mid.out;
    EXPECT_EQ(FrameMarks(job)[size_t(frame - 1)], "w" + std::to_string(frame)) << ReadText(job);
}

// The kind of lock is kept beside the job; a computer set to take another
// kind is refused before it takes anything.
TEST(Morvane, AComputerThatLocksAnotherWayIsRefused)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string job = MakeDemo(folder.path(), 2);
    EXPECT_EQ(ReadText(job + ".locks"), "flock\n");
    jobtest::WriteSettings(folder.file("registry"), "Job", "\"FileLocks\"=sz:\"fcntl\"\n");
    const std::string before = ReadText(job);
    const RunResult r = Morvane({"-job", job}, folder.path());
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.code, 2u) << r.err;
    EXPECT_NE(r.err.find("can't be opened: the computers that render it take flock locks (as " +
                         job + ".locks says), this one takes fcntl locks"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadText(job), before);
}

// Plug-ins load by mask in the order "*.mxi", "*.mxm", "*.abe", each from
// the program folder, its "MXMS" tree and the redirections of the program
// folder's own mrv.ini; a broken one is skipped; an mrv.ini in the current
// folder redirects files only, never code.
TEST(Morvane, LoadsModulesByMaskFromItsOwnFoldersOnly)
{
    namespace fs = std::filesystem;
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string root = folder.path(), bin = root + "/bin";
    for (const std::string& dir :
         {bin, bin + "/MXMS/deeper", root + "/more", root + "/evil", root + "/here"})
        fs::create_directories(dir);
    const std::string program = bin + "/morvane";
    fs::copy_file(MRV_MORVANE, program);
    fs::permissions(program, fs::perms::owner_all);
    const std::string modules = MRV_APP_TEST_MODULES;
    for (const auto& [name, to] :
         std::vector<std::pair<std::string, std::string>>{{"x.mxi", bin},
                                                          {"y.mxm", bin + "/MXMS/deeper"},
                                                          {"z.abe", bin},
                                                          {"v.abe", root + "/more"},
                                                          {"w.mxm", root + "/evil"}})
        fs::copy_file(modules + "/" + name, to + "/" + name);
    WriteText(bin + "/broken.mxm", "not a library");
    WriteText(bin + "/mrv.ini", "[Redirection]\n*.abe = " + root + "/more\n");
    WriteText(root + "/here/mrv.ini",
              "[Redirection]\n*.mxm = " + root + "/evil\n*.abe = " + root + "/evil\n");
    const std::string job = root + "/done.job";
    WriteText(job, "\"none.mrv\"\nd1\t\n");

    // The verdicts beside the settings: these plug-ins are tried here.
    Child c = Start({program, "-uselog", "-job", job}, root, "modules",
                    {"LD_LIBRARY_PATH=" MRV_BIN_DIR, "MRV_TEST_MODULES_LOG=" + root + "/loaded",
                     "MRV_PLUGIN_VERDICTS="},
                    root + "/here");
    const RunResult r = Finish(c);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.code, 0u) << r.err;
    // Each is first tried in a child process, then loaded.
    EXPECT_EQ(ReadText(root + "/loaded"), "x\nx\ny\ny\nz\nz\nv\nv\n") << r.err;
    EXPECT_NE(r.err.find("broken.mxm"), std::string::npos) << r.err;
    // y's creator is collected; its creator of kind 14 is not.
    const std::string log = ReadText(root + "/state/morvane/mrv.log");
    EXPECT_NE(log.find("G3D_Creator TestOfferedCreator"), std::string::npos) << log;
    EXPECT_EQ(log.find("TestHiddenCreator"), std::string::npos) << log;
}

// Copies of the JPEG codec with a few bytes changed, beside an intact one:
// each is tried in a child process first, so a copy that would crash the
// system loader is refused with its reason and the program lives on; the
// verdicts are kept beside the settings, and a second start tries nothing.
TEST(Morvane, DamagedPluginsAreTriedApartAndRefusedWithTheirReason)
{
    namespace fs = std::filesystem;
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string root = folder.path(), bin = root + "/bin";
    fs::create_directories(bin);
    const std::string program = bin + "/morvane";
    fs::copy_file(MRV_MORVANE, program);
    fs::permissions(program, fs::perms::owner_all);
    const std::vector<unsigned char> codec = ReadBytes(InProgramFolder("Jpegcodec.mxi"));
    ASSERT_GT(codec.size(), 4096u);
    WriteBytes(bin + "/intact.mxi", codec);
    // Four bytes each, most in the tables the system loader reads first.
    constexpr int kVariants = 20, kBytesChanged = 4;
    constexpr size_t kLoaderTables = 4096;
    unsigned state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
    for (int v = 0; v < kVariants; ++v)
    {
        std::vector<unsigned char> damaged = codec;
        const size_t span = v % 4 == 3 ? codec.size() : kLoaderTables;
        for (int b = 0; b < kBytesChanged; ++b)
            damaged[next() % span] ^= static_cast<unsigned char>(1 + next() % 255);
        WriteBytes(bin + "/damaged" + std::to_string(v) + ".mxi", damaged);
    }
    const std::string job = root + "/done.job";
    WriteText(job, "\"none.mrv\"\nd1\t\n");
    const std::vector<std::string> env{"LD_LIBRARY_PATH=" MRV_BIN_DIR, "MRV_PLUGIN_VERDICTS="};

    Child run = Start({program, "-job", job}, root, "first", env);
    const RunResult first = Finish(run);
    ASSERT_TRUE(first.ended);
    EXPECT_EQ(first.code, 0u) << first.err;
    EXPECT_EQ(first.err.find("intact.mxi"), std::string::npos) << first.err;
    int refused = 0;
    for (size_t at = 0; (at = first.err.find("Plug-in not loaded: ", at)) != std::string::npos;)
    {
        const size_t end = first.err.find('\n', at);
        const std::string line = first.err.substr(at, end - at);
        EXPECT_NE(line.find("/damaged"), std::string::npos) << line;
        EXPECT_GT(line.size(), line.find(".mxi: ") + 6) << "a reason: " << line;
        ++refused;
        at = end;
    }
    EXPECT_GT(refused, 0) << first.err;
    // Changes in the loader's tables crash the system loader itself (about
    // a third of these copies): only the child that tried them ended.
    EXPECT_NE(first.err.find("loading ended the process"), std::string::npos) << first.err;
    const std::string verdicts = ReadText(root + "/plugins.verdicts");
    for (int v = 0; v < kVariants; ++v)
        EXPECT_NE(verdicts.find("/damaged" + std::to_string(v) + ".mxi\t"), std::string::npos) << v;

    // Known now: the same refusals, and no child process tried anything
    // (a trial would have written the verdicts anew).
    const auto written = fs::last_write_time(root + "/plugins.verdicts");
    run = Start({program, "-job", job}, root, "second", env);
    const RunResult second = Finish(run);
    ASSERT_TRUE(second.ended);
    EXPECT_EQ(second.code, 0u) << second.err;
    EXPECT_EQ(fs::last_write_time(root + "/plugins.verdicts"), written);
    long again = 0;
    for (size_t at = 0; (at = second.err.find("Plug-in not loaded: ", at)) != std::string::npos;
         ++at)
        ++again;
    EXPECT_EQ(again, refused) << second.err;
}
