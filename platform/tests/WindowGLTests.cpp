// OpenGL on a window DC: the output lands in the window's client area on the
// virtual screen, and a DC kept over the window's life follows the window.
#include "platform/tests/WglTestSupport.h"
#include "platform/tests/WinTestUtil.h"

#include <gtest/gtest.h>

using namespace wintest;

namespace
{
LRESULT CALLBACK GLView(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_PAINT)
    {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps); // OpenGL draws; nothing to do here
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

void RegisterClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASS wc{};
    wc.lpfnWndProc = GLView;
    wc.lpszClassName = "GLView";
    wc.style = CS_OWNDC;
    RegisterClass(&wc);
    WNDCLASS pane{};
    pane.lpfnWndProc = DefWindowProc;
    pane.lpszClassName = "WhitePane";
    pane.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&pane);
}

COLORREF ScreenAt(HWND w, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(w, &p);
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

void Clear(HDC dc, float r, float g, float b)
{
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(SwapBuffers(dc));
}

const COLORREF kWindowGreen = RGB(0, 255, 0), kWindowRed = RGB(255, 0, 0),
               kWindowBlue = RGB(0, 0, 255), kWindowWhite = RGB(255, 255, 255);
} // namespace

TEST(WindowGL, SwapBuffersShowsInTheClientAreaAndTheDCFollowsTheWindow)
{
    RegisterClasses();
    HWND w = CreateWindowEx(0, "GLView", "GL", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 700, 100,
                            160, 120, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    Pump();
    HDC dc = GetDC(w);
    EXPECT_EQ(WindowFromDC(dc), w);
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(WindowFromDC(memory), nullptr);
    DeleteDC(memory);

    PIXELFORMATDESCRIPTOR want = wgltest::WindowDescriptor();
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &want), &want));
    HGLRC rc = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    RECT client;
    GetClientRect(w, &client);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], client.right);
    EXPECT_EQ(viewport[3], client.bottom);

    Clear(dc, 0, 1, 0);
    EXPECT_EQ(ScreenAt(w, 0, 0), kWindowGreen);
    EXPECT_EQ(ScreenAt(w, client.right - 1, client.bottom - 1), kWindowGreen);
    EXPECT_NE(ScreenAt(w, 0, -3), kWindowGreen); // the caption stays ours
    EXPECT_NE(ScreenAt(w, client.right, 0), kWindowGreen);

    // A child shown after the DC was made is clipped out of the next frame.
    HWND pane = CreateWindowEx(0, "WhitePane", "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, w,
                               nullptr, nullptr, nullptr);
    Pump();
    Clear(dc, 1, 0, 0);
    EXPECT_EQ(ScreenAt(w, 20, 20), kWindowWhite);
    EXPECT_EQ(ScreenAt(w, 5, 5), kWindowRed);
    EXPECT_EQ(ScreenAt(w, 45, 20), kWindowRed);
    DestroyWindow(pane);
    Pump();

    // Resized: the window gets a new raster; the same DC draws into it at
    // the new size from the frame after the change.
    SetWindowPos(w, nullptr, 0, 0, 260, 200, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    GetClientRect(w, &client);
    ASSERT_GT(client.right, 200);
    Clear(dc, 0, 0, 1);
    Clear(dc, 0, 0, 1);
    EXPECT_EQ(ScreenAt(w, 0, 0), kWindowBlue);
    EXPECT_EQ(ScreenAt(w, client.right - 1, client.bottom - 1), kWindowBlue);
    EXPECT_NE(ScreenAt(w, client.right, client.bottom - 1), kWindowBlue);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
    ReleaseDC(w, dc);
    DestroyWindow(w);
}
