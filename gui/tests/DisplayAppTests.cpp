// A small application on the framework, started on an Xvfb screen through
// the SDL2 backend: it shows its main window and ends cleanly on a close
// request.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace
{
bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string Find(const char* program)
{
    for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (Exists(std::string(folder) + program))
            return std::string(folder) + program;
    return std::string();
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    pid_t pid = 0;
    int r = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return r == 0 ? pid : -1;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

/// Reads until `word` arrived (or the writer ended); returns what came.
std::string ReadUntil(int fd, const char* word, std::string text = std::string())
{
    pollfd p{fd, POLLIN, 0};
    // A generous bound only so that a broken program cannot hang the test.
    for (int i = 0; text.find(word) == std::string::npos && i < 600; ++i)
        if (poll(&p, 1, 100) > 0)
        {
            char buffer[256];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, size_t(n));
        }
    return text;
}
} // namespace

TEST(GuiApplication, StartsOnXvfbShowsItsWindowAndClosesCleanly)
{
    std::string xvfb = Find("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed";
    int display = 0;
    for (int n = 160; n < 220; ++n)
        if (!Exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !Exists("/tmp/.X" + std::to_string(n) + "-lock"))
        {
            display = n;
            break;
        }
    ASSERT_NE(display, 0);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "MRV_HEADLESS=", 13) != 0 &&
            std::strncmp(*e, "LSAN_OPTIONS=", 13) != 0)
            env.emplace_back(*e);
    env.push_back("DISPLAY=:" + std::to_string(display));
    // Under the leak checker: what the display's system libraries keep.
    // Our suppressions come last, so they are the ones that count.
    std::string lsan = "LSAN_OPTIONS=";
    if (const char* options = std::getenv("LSAN_OPTIONS"); options && *options)
        lsan += std::string(options) + ":";
    env.push_back(lsan + "suppressions=" MRV_GUI_TEST_DATA "/lsan.supp");
    env.push_back("SDL_VIDEODRIVER=x11");
    // SDL's own drawing in software: a GL driver of the X server would bring
    // a second copy of Mesa beside the off-screen one the platform links.
    env.push_back("SDL_RENDER_DRIVER=software");
    env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    int devnull = open("/dev/null", O_RDWR);
    pid_t server = Spawn({xvfb, ":" + std::to_string(display), "-screen", "0", "800x600x24",
                          "-nolisten", "tcp"},
                         env, devnull, devnull);
    if (server <= 0)
        GTEST_SKIP() << "Xvfb does not start";
    bool up = false;
    for (int i = 0; i < 200 && !up; ++i)
    {
        up = Exists("/tmp/.X11-unix/X" + std::to_string(display));
        if (!up)
            usleep(50000);
    }
    if (!up)
    {
        Stop(server);
        close(devnull);
        GTEST_SKIP() << "Xvfb did not come up";
    }

    int toApp[2], fromApp[2];
    ASSERT_EQ(pipe(toApp), 0);
    ASSERT_EQ(pipe(fromApp), 0);
    pid_t app = Spawn({MRV_GUI_TEST_APP}, env, toApp[0], fromApp[1]);
    close(toApp[0]);
    close(fromApp[1]);
    ASSERT_GT(app, 0);
    std::string said = ReadUntil(fromApp[0], "READY\n");
    bool ready = said.find("READY\n") != std::string::npos;
    if (ready)
    {
        ASSERT_EQ(write(toApp[1], "close\n", 6), 6);
        said = ReadUntil(fromApp[0], "CLOSED\n", said);
    }
    int status = -1;
    for (int i = 0; i < 600 && waitpid(app, &status, WNOHANG) != app; ++i)
        usleep(50000);
    close(toApp[1]);
    close(fromApp[0]);
    Stop(server);
    close(devnull);
    EXPECT_TRUE(ready) << said;
    EXPECT_NE(said.find("CLOSED\n"), std::string::npos) << said;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
