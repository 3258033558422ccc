// The movie window over a Motion JPEG AVI that ffmpeg writes: opening it
// shows the first frame as the AVI layer decodes it, stretched over the
// window; playing steps through the frames on the timer, from the start
// again with repetition; stopping, closing, refused opening and the file
// name it answers.
#include "platform/tests/AviTestSupport.h"

#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

using namespace avitest;

namespace
{
LRESULT CALLBACK MovieHostProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
{
    return DefWindowProc(hwnd, message, wp, lp);
}

struct MovieWindow : ::testing::Test
{
    void SetUp() override
    {
        if (!HaveTool("ffmpeg"))
            MRV_SKIP_UNLESS_CI("ffmpeg not installed");
        movie = dir.file("clip.avi");
        ASSERT_TRUE(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=25 "
                               "-frames:v 5 -c:v mjpeg -q:v 2 \"" +
                               movie + "\""));
        static const bool registered = []
        {
            WNDCLASS wc{};
            wc.lpfnWndProc = MovieHostProc;
            wc.lpszClassName = "MovieWindowHost";
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        host = CreateWindowEx(0, "MovieWindowHost", "host", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host);
        // The style the movie page asks for: child, visible, border, no
        // automatic resizing.
        window = MCIWndCreate(host, nullptr, 0x50800001, nullptr);
        ASSERT_TRUE(window);
        // A client area of 64 x 48 inside the border.
        SetWindowPos(window, nullptr, 10, 10, 66, 50, SWP_NOZORDER);
        RECT client{};
        GetClientRect(window, &client);
        ASSERT_EQ(client.right, kDest.right);
        ASSERT_EQ(client.bottom, kDest.bottom);
        MCIWndPutDest(window, &kDest);
    }
    void TearDown() override
    {
        if (host)
            DestroyWindow(host);
    }
    /// The screen's pixel at a point of the window's client area.
    COLORREF Shown(int x, int y)
    {
        UpdateWindow(window);
        POINT p{x, y};
        ClientToScreen(window, &p);
        HDC screen = GetDC(nullptr);
        const COLORREF c = GetPixel(screen, p.x, p.y);
        ReleaseDC(nullptr, screen);
        return c;
    }
    /// Every pixel of the destination shows the frame doubled in size.
    void ExpectFrameShown(const Picture& frame, LONG n)
    {
        int wrong = 0;
        for (int y = 0; y < 48; y += 3)
            for (int x = 0; x < 64; x += 3)
            {
                const BYTE* bgr = frame.at(x / 2, y / 2);
                wrong += Shown(x, y) != RGB(bgr[2], bgr[1], bgr[0]);
            }
        EXPECT_EQ(wrong, 0) << "frame " << n;
    }

    static constexpr RECT kDest{0, 0, 64, 48};
    TempDir dir;
    std::string movie;
    HWND host = nullptr;
    HWND window = nullptr;
};
} // namespace

TEST_F(MovieWindow, ShowsPlaysAndStopsAMotionJpegMovie)
{
    const std::vector<Picture> frames = ReadAllFrames(movie);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(MCIWndGetMode(window), UINT(MCI_MODE_NOT_READY));
    EXPECT_EQ(MCIWndGetLength(window), 0);

    ASSERT_EQ(MCIWndOpen(window, movie.c_str(), 0), 0);
    EXPECT_EQ(MCIWndGetLength(window), 5);
    EXPECT_EQ(MCIWndGetMode(window), UINT(MCI_MODE_STOP));
    char name[1024] = {};
    MCIWndGetFileName(window, name, sizeof name);
    EXPECT_EQ(std::string(name), movie);
    ExpectFrameShown(frames[0], 0);

    // Played once through it stops at the last frame.
    ASSERT_EQ(MCIWndPlay(window), 0);
    EXPECT_EQ(MCIWndGetMode(window), UINT(MCI_MODE_PLAY));
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return MCIWndGetMode(window) == MCI_MODE_STOP; }));
    EXPECT_EQ(MCIWndGetPosition(window), 4);
    ExpectFrameShown(frames[4], 4);

    // With repetition it starts again after the last frame.
    MCIWndSetRepeat(window, TRUE);
    EXPECT_TRUE(MCIWndGetRepeat(window));
    MCIWndPlay(window);
    bool wrapped = false;
    LONG before = MCIWndGetPosition(window);
    EXPECT_TRUE(mrvtest::PumpMessagesUntil(
        [&]
        {
            const LONG now = MCIWndGetPosition(window);
            wrapped = wrapped || (before > 0 && now < before);
            before = now;
            return wrapped && now > 0;
        }));
    EXPECT_EQ(MCIWndGetMode(window), UINT(MCI_MODE_PLAY));
    MCIWndStop(window);
    EXPECT_EQ(MCIWndGetMode(window), UINT(MCI_MODE_STOP));
    const LONG at = MCIWndGetPosition(window);
    MCIWndSeek(window, at);
    ExpectFrameShown(frames[size_t(at)], at);

    MCIWndClose(window);
    EXPECT_EQ(MCIWndGetLength(window), 0);
    EXPECT_EQ(MCIWndGetMode(window), UINT(MCI_MODE_NOT_READY));
    MCIWndGetFileName(window, name, sizeof name);
    EXPECT_EQ(std::string(name), "");
}

TEST_F(MovieWindow, RefusesToOpenWhatItMayNotOrCannot)
{
    MCIWndChangeStyles(window, MCIWNDF_NOOPEN, MCIWNDF_NOOPEN);
    EXPECT_NE(MCIWndOpen(window, movie.c_str(), 0), 0);
    EXPECT_EQ(MCIWndGetLength(window), 0);
    MCIWndChangeStyles(window, MCIWNDF_NOOPEN, 0);
    EXPECT_EQ(MCIWndGetStyles(window) & MCIWNDF_NOOPEN, 0u);
    EXPECT_EQ(MCIWndOpen(window, movie.c_str(), 0), 0);

    // A file that is no movie closes the one before and opens nothing.
    const std::string text = dir.file("notes.avi");
    mrvtest::WriteBytes(text, std::vector<unsigned char>{'n', 'o', 't', ' ', 'a', 'v', 'i'});
    EXPECT_NE(MCIWndOpen(window, text.c_str(), 0), 0);
    EXPECT_EQ(MCIWndGetLength(window), 0);
    EXPECT_NE(MCIWndPlay(window), 0);
    EXPECT_EQ(MCIWndGetMode(window), UINT(MCI_MODE_NOT_READY));
}
