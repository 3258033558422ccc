// The presenter on a real X display: the demo program shows a window and a
// dialog under Xvfb through SDL2, and a screenshot of the X display (xwd)
// shows the same pixels as the program's own virtual screen. Skips where
// Xvfb or xwd is missing.
#include <gtest/gtest.h>

#include "platform/program/XwdImage.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
bool Executable(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

std::string Find(const char* name)
{
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (Executable(std::string(dir) + name))
            return std::string(dir) + name;
    return {};
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

/// The environment with DISPLAY set and MRV_HEADLESS removed.
std::vector<std::string> Environment(int display)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "MRV_HEADLESS=", 13) != 0)
            env.emplace_back(*e);
    env.push_back("DISPLAY=:" + std::to_string(display));
    return env;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int in,
            int out)
{
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&fa, in, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&fa, out, 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i)
    {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::vector<unsigned char> data;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return data;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return data;
}

using Image = mrvtest::XwdImage;

/// What a demo program run on a fresh Xvfb display gave: its READY line, the
/// X screen (xwd) taken after it, and the program's own capture of its
/// virtual screen. `skip` says why it could not run.
struct XvfbRun
{
    std::string skip;
    std::string line;
    Image screen;
    std::vector<unsigned char> ours;
    uint32_t OurPixel(int px, int py) const
    {
        uint32_t ow;
        std::memcpy(&ow, ours.data(), 4);
        const unsigned char* q = &ours[8 + (size_t(py) * ow + size_t(px)) * 4];
        return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    }
    /// Pixels of the rectangle that differ between the X screen and ours.
    long Differences(int left, int top, int right, int bottom) const
    {
        long differ = 0;
        for (int py = top; py < bottom; ++py)
            for (int px = left; px < right; ++px)
                differ += screen.At(px, py) != OurPixel(px, py);
        return differ;
    }
};

/// A 24-bit bottom-up BMP (as MRV_CAPTURE writes it) in the form of the
/// demos' own capture: width, height, then 32-bit BGRX rows from the top.
/// Empty when the file is no such BMP.
std::vector<unsigned char> BmpAsCapture(const std::vector<unsigned char>& bmp)
{
    auto u32 = [&](size_t at)
    {
        uint32_t v;
        std::memcpy(&v, &bmp[at], 4);
        return v;
    };
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M' || u32(14) != 40)
        return {};
    uint32_t offset = u32(10), w = u32(18), bits = u32(28) & 0xFFFF;
    int32_t h;
    std::memcpy(&h, &bmp[22], 4);
    size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (bits != 24 || h <= 0 || offset + stride * size_t(h) > bmp.size())
        return {};
    std::vector<unsigned char> out(8 + size_t(w) * size_t(h) * 4);
    uint32_t size[2] = {w, uint32_t(h)};
    std::memcpy(out.data(), size, 8);
    for (int32_t y = 0; y < h; ++y)
    {
        const unsigned char* row = &bmp[offset + size_t(h - 1 - y) * stride];
        for (uint32_t x = 0; x < w; ++x)
            std::memcpy(&out[8 + (size_t(y) * w + x) * 4], row + x * 3, 3);
    }
    return out;
}

/// `firstDisplay`: where the search for a free display number starts, apart
/// for each test so that tests run at once do not take the same one.
/// `platformCapture`: the program names no capture file; the platform
/// writes its BMP through MRV_CAPTURE instead.
void RunOnXvfb(const char* program, int firstDisplay, XvfbRun* run, bool platformCapture = false)
{
    std::string xvfb = Find("Xvfb"), xwd = Find("xwd");
    if (xvfb.empty() || xwd.empty())
    {
        run->skip = "Xvfb or xwd is not installed";
        return;
    }
    int display = 0;
    for (int n = firstDisplay; n < firstDisplay + 25; ++n)
        if (!Exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !Exists("/tmp/.X" + std::to_string(n) + "-lock"))
        {
            display = n;
            break;
        }
    ASSERT_NE(display, 0);
    std::vector<std::string> env = Environment(display);
    int devnull = open("/dev/null", O_RDWR);
    pid_t server = Spawn(
        {xvfb, ":" + std::to_string(display), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        env, devnull, devnull);
    if (server <= 0)
    {
        close(devnull);
        run->skip = "Xvfb does not start";
        return;
    }
    bool up = false;
    for (int i = 0; i < 200 && !up; ++i)
    {
        up = Exists("/tmp/.X11-unix/X" + std::to_string(display));
        if (!up)
            usleep(50000);
        if (waitpid(server, nullptr, WNOHANG) == server)
            break;
    }
    if (!up)
    {
        Stop(server);
        close(devnull);
        run->skip = "Xvfb did not come up";
        return;
    }
    std::string capture = "/tmp/mrv_demo_" + std::to_string(getpid()) + ".bgra";
    std::string dump = "/tmp/mrv_demo_" + std::to_string(getpid()) + ".xwd";
    int toDemo[2], fromDemo[2];
    ASSERT_EQ(pipe(toDemo), 0);
    ASSERT_EQ(pipe(fromDemo), 0);
    std::string bmp = "/tmp/mrv_demo_" + std::to_string(getpid()) + ".bmp";
    std::vector<std::string> args{program, capture};
    if (platformCapture)
    {
        args.pop_back();
        env.push_back("MRV_CAPTURE=" + bmp);
    }
    pid_t demo = Spawn(args, env, toDemo[0], fromDemo[1]);
    close(toDemo[0]);
    close(fromDemo[1]);
    ASSERT_GT(demo, 0);
    std::string& line = run->line;
    pollfd p{fromDemo[0], POLLIN, 0};
    for (int waited = 0; line.find('\n') == std::string::npos && waited < 30000; waited += 100)
        if (poll(&p, 1, 100) > 0)
        {
            char buf[256];
            ssize_t n = read(fromDemo[0], buf, sizeof buf);
            if (n <= 0)
                break;
            line.append(buf, size_t(n));
        }
    bool ready = line.rfind("READY ", 0) == 0;
    if (ready)
    {
        int out = open(dump.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t shot = Spawn({xwd, "-root", "-silent"}, env, devnull, out);
        int status = 0;
        waitpid(shot, &status, 0);
        close(out);
        EXPECT_EQ(status, 0);
    }
    close(toDemo[1]); // the demo ends when its input closes
    int status = 0;
    for (int i = 0; i < 100 && waitpid(demo, &status, WNOHANG) != demo; ++i)
        usleep(50000);
    Stop(demo);
    close(fromDemo[0]);
    Stop(server);
    close(devnull);
    ASSERT_TRUE(ready) << "the demo said: " << line;

    ASSERT_TRUE(mrvtest::ReadXwd(ReadFile(dump), &run->screen));
    run->ours = platformCapture ? BmpAsCapture(ReadFile(bmp)) : ReadFile(capture);
    std::remove(dump.c_str());
    std::remove(capture.c_str());
    std::remove(bmp.c_str());
    ASSERT_GE(run->ours.size(), 8u);
    uint32_t ow, oh;
    std::memcpy(&ow, run->ours.data(), 4);
    std::memcpy(&oh, run->ours.data() + 4, 4);
    ASSERT_EQ(run->ours.size(), 8 + size_t(ow) * oh * 4);
    ASSERT_EQ(int(ow), run->screen.width);
    ASSERT_EQ(int(oh), run->screen.height);
}
} // namespace

TEST(Display, TheDemoShowsItsWindowsOnAnXvfbScreen)
{
    XvfbRun run;
    RunOnXvfb(MRV_WINDOW_DEMO, 93, &run);
    if (!run.skip.empty())
        GTEST_SKIP() << run.skip;
    if (HasFatalFailure())
        return;
    int x = 0, y = 0, w = 0, h = 0, tx = 0, ty = 0, tw = 0, th = 0;
    ASSERT_EQ(8, std::sscanf(run.line.c_str(), "READY %d %d %d %d %d %d %d %d", &x, &y, &w, &h,
                             &tx, &ty, &tw, &th));
    // Every pixel of the frame (40, 40, 640 x 420), of the dialog and of the
    // tip on the X screen is the one the program composed.
    ASSERT_GT(tw, 0) << "no tip was shown";
    EXPECT_EQ(0, run.Differences(40, 40, 680, 460));
    EXPECT_EQ(0, run.Differences(x, y, x + w, y + h));
    EXPECT_EQ(0, run.Differences(tx, ty, tx + tw, ty + th));
    // The tip is drawn in the tip colour, below the tool bar's buttons.
    EXPECT_EQ(run.screen.At(tx + tw - 3, ty + th / 2), 0xFFFFE1u);
    EXPECT_GT(ty, 40);
    // The dialog's caption is there, in the active caption colour.
    EXPECT_EQ(run.screen.At(x + 10, y + 8), 0x000080u);
    // The main window's caption is inactive grey.
    EXPECT_EQ(run.screen.At(60, 48), 0x808080u);
}

TEST(Display, TheMdiDemoShowsTwoChildrenOneWithoutACaption)
{
    XvfbRun run;
    RunOnXvfb(MRV_MDI_DEMO, 120, &run);
    if (!run.skip.empty())
        GTEST_SKIP() << run.skip;
    if (HasFatalFailure())
        return;
    int a[4], b[4];
    ASSERT_EQ(8, std::sscanf(run.line.c_str(), "READY %d %d %d %d %d %d %d %d", &a[0], &a[1],
                             &a[2], &a[3], &b[0], &b[1], &b[2], &b[3]));
    // The whole frame (40, 40, 640 x 480) is on the X screen as composed.
    EXPECT_EQ(0, run.Differences(40, 40, 680, 520));
    // The frame is active and so is its captioned child, on the left.
    EXPECT_EQ(run.screen.At(60, 48), 0x000080u);
    EXPECT_LT(b[0], a[0]);
    EXPECT_EQ(run.screen.At(b[0] + b[2] / 2, b[1] + 8), 0x000080u);
    // The other child shows its view (red) right below its border.
    EXPECT_EQ(run.screen.At(a[0] + a[2] / 2, a[1] + 8), 0xC82828u);
}

TEST(Display, TheSplitMdiDemoMatchesThePlatformsOwnCapture)
{
    XvfbRun run;
    RunOnXvfb(MRV_WINDOW_DEMO, 350, &run, true);
    if (!run.skip.empty())
        GTEST_SKIP() << run.skip;
    if (HasFatalFailure())
        return;
    int v[16];
    ASSERT_EQ(16,
              std::sscanf(run.line.c_str(), "READY %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d",
                          &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                          &v[10], &v[11], &v[12], &v[13], &v[14], &v[15]));
    // The BMP the platform wrote when the program first waited shows what
    // the X screen shows: the MDI frame with its split child, status strip
    // and track bar, and the dialog.
    EXPECT_EQ(0, run.Differences(40, 40, 680, 460));
    EXPECT_EQ(0, run.Differences(v[0], v[1], v[0] + v[2], v[1] + v[3]));
    // No tip was asked for.
    EXPECT_EQ(v[6], 0);
    // The scene pane (the lower pane of the right split) shows sky over
    // ground, inside the frame.
    int sx = v[8], sy = v[9], sw = v[10], sh = v[11];
    ASSERT_GT(sw, 100);
    ASSERT_GT(sh, 60);
    EXPECT_GT(sx, 40 + 170);
    EXPECT_LT(sy + sh, 460);
    EXPECT_EQ(run.screen.At(sx + sw - 5, sy + 5), 0x78AAE6u);
    EXPECT_EQ(run.screen.At(sx + sw - 5, sy + sh - 5), 0x3C8C32u);
    // The splitter's bar left of it is the button face.
    EXPECT_EQ(run.screen.At(sx - 5, sy + sh / 2), 0xC0C0C0u);
    // The track bar's thumb (position 12 of 0 to 24) is in the middle: the
    // column with the most shadow pixels is its edge.
    int tx = v[12], ty = v[13], tw = v[14], th = v[15];
    ASSERT_GT(tw, 20);
    int best = -1, bestCount = 0;
    for (int x = tx; x < tx + tw; ++x)
    {
        int dark = 0;
        for (int y = ty; y < ty + th; ++y)
        {
            uint32_t p = run.screen.At(x, y);
            dark += p == 0x000000u || p == 0x808080u || p == 0x404040u;
        }
        if (dark > bestCount)
            best = x, bestCount = dark;
    }
    EXPECT_NEAR(best, tx + tw / 2, 10);
    EXPECT_GT(bestCount, th / 3);
}
