// Pixel formats, contexts per thread, shared display lists, and window
// contexts presenting into their raster.
#include "platform/tests/WglTestSupport.h"

#include "platform/kernel.h"

#include <atomic>
#include <barrier>
#include <thread>

using namespace wgltest;

namespace
{
/// A window DC as the window layer makes it: a surface DC over a raster.
struct Window
{
    int width, height;
    BYTE* bits = nullptr;
    HBITMAP raster = nullptr;
    HDC dc = nullptr;
    HGLRC rc = nullptr;

    Window(int w, int h, int x, int y, HRGN visible) : width(w), height(h)
    {
        raster = MakeDib(w, h, 32, true, &bits);
        for (int i = 0; i < w * h; ++i)
            reinterpret_cast<uint32_t*>(bits)[i] = 0x00808080;
        dc = MrvCreateSurfaceDC(raster, x, y, visible);
    }
    ~Window()
    {
        if (wglGetCurrentContext() == rc)
            wglMakeCurrent(nullptr, nullptr);
        if (rc)
            wglDeleteContext(rc);
        DeleteDC(dc);
        DeleteObject(raster);
    }
    uint32_t At(int x, int y) const { return reinterpret_cast<uint32_t*>(bits)[y * width + x]; }
};

constexpr uint32_t kGrey = 0x00808080, kGreen = 0x0000FF00, kBlue = 0x000000FF, kRed = 0x00FF0000,
                   kWhite = 0x00FFFFFF;

PIXELFORMATDESCRIPTOR Described(HDC dc, int format)
{
    PIXELFORMATDESCRIPTOR p{};
    EXPECT_GT(DescribePixelFormat(dc, format, sizeof p, &p), 0);
    return p;
}

// What the preview renderer asks for, and what it gets.
TEST(WglFormats, PreviewDescriptorsGetTheirFormats)
{
    Layer layer(8, 8, 24);
    PIXELFORMATDESCRIPTOR want = LayerDescriptor(24);
    int f = ChoosePixelFormat(layer.dc, &want);
    ASSERT_NE(f, 0);
    EXPECT_EQ(GetPixelFormat(layer.dc), f);
    PIXELFORMATDESCRIPTOR got = Described(layer.dc, f);
    EXPECT_EQ(got.dwFlags & (PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL |
                             PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW),
              PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL);
    EXPECT_EQ(got.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(got.cColorBits, 24);
    EXPECT_EQ(got.cDepthBits, 24); // the deepest there is
    EXPECT_EQ(got.cStencilBits, 0);
    EXPECT_EQ(got.cAccumBits, 64);

    Layer wide(8, 8, 32);
    want = LayerDescriptor(32);
    EXPECT_EQ(Described(wide.dc, ChoosePixelFormat(wide.dc, &want)).cColorBits, 32);

    Window window(16, 16, 0, 0, nullptr);
    want = WindowDescriptor();
    f = ChoosePixelFormat(window.dc, &want);
    ASSERT_NE(f, 0);
    got = Described(window.dc, f);
    EXPECT_EQ(got.dwFlags & (PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL |
                             PFD_SWAP_COPY | PFD_DRAW_TO_BITMAP),
              PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_SWAP_COPY);
    EXPECT_EQ(got.cDepthBits, 24);

    // Stencil when asked; a single-buffered window that GDI may share.
    want.cStencilBits = 8;
    EXPECT_EQ(Described(window.dc, ChoosePixelFormat(window.dc, &want)).cStencilBits, 8);
    want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_SUPPORT_GDI;
    got = Described(window.dc, ChoosePixelFormat(window.dc, &want));
    EXPECT_EQ(got.dwFlags & (PFD_DOUBLEBUFFER | PFD_SUPPORT_GDI), PFD_SUPPORT_GDI);
}

TEST(WglFormats, RefusesWhatTheDcCannotTake)
{
    Layer layer(8, 8, 24);
    Window window(16, 16, 0, 0, nullptr);
    PIXELFORMATDESCRIPTOR toWindow = WindowDescriptor(), toBitmap = LayerDescriptor(24);
    EXPECT_EQ(ChoosePixelFormat(layer.dc, &toWindow), 0);
    EXPECT_EQ(ChoosePixelFormat(window.dc, &toBitmap), 0);
    PIXELFORMATDESCRIPTOR indexed = toBitmap;
    indexed.iPixelType = PFD_TYPE_COLORINDEX;
    EXPECT_EQ(ChoosePixelFormat(layer.dc, &indexed), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PIXEL_FORMAT));

    BYTE* bits;
    HBITMAP eight = MakeDib(8, 8, 8, false, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, eight);
    EXPECT_EQ(ChoosePixelFormat(dc, &toBitmap), 0);
    EXPECT_EQ(GetPixelFormat(dc), 0);
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(eight);

    // A format is set once; a window format does not suit a bitmap.
    int windowFormat = ChoosePixelFormat(window.dc, &toWindow);
    int count = DescribePixelFormat(layer.dc, 0, 0, nullptr);
    EXPECT_GE(count, windowFormat);
    EXPECT_FALSE(SetPixelFormat(layer.dc, windowFormat, &toWindow));
    EXPECT_TRUE(SetPixelFormat(layer.dc, GetPixelFormat(layer.dc), &toBitmap));
    for (int other = 1; other <= count; ++other)
    {
        if (other != GetPixelFormat(layer.dc))
        {
            EXPECT_FALSE(SetPixelFormat(layer.dc, other, &toBitmap)) << other;
        }
    }
    PIXELFORMATDESCRIPTOR p;
    EXPECT_EQ(DescribePixelFormat(layer.dc, count + 1, sizeof p, &p), 0);
    EXPECT_EQ(DescribePixelFormat(nullptr, 1, sizeof p, &p), 0);
    EXPECT_EQ(ChoosePixelFormat(layer.dc, nullptr), 0);
}

TEST(WglContexts, MakeCurrentRules)
{
    Layer a(8, 8, 24), wide(8, 8, 32);
    ASSERT_TRUE(a.MakeCurrent());
    EXPECT_EQ(wglGetCurrentContext(), a.rc);
    EXPECT_EQ(wglGetCurrentDC(), a.dc);

    // Another format's DC: refused, and the thread has no context afterwards.
    EXPECT_FALSE(wglMakeCurrent(wide.dc, a.rc));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PIXEL_FORMAT));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    EXPECT_FALSE(wglMakeCurrent(a.dc, reinterpret_cast<HGLRC>(&a)));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));

    // Deleting the thread's own current context releases it first.
    HGLRC extra = wglCreateContext(a.dc);
    ASSERT_TRUE(wglMakeCurrent(a.dc, extra));
    EXPECT_TRUE(wglDeleteContext(extra));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_FALSE(wglDeleteContext(extra));
}

// Two layers on one thread keep their pictures and their states apart.
TEST(WglContexts, TwoLayersOnOneThread)
{
    Layer a(16, 8), b(16, 8);
    ASSERT_TRUE(a.MakeCurrent());
    glClearColor(1, 0, 0, 1);
    ASSERT_TRUE(b.MakeCurrent());
    glClearColor(0, 0, 1, 1);
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE(a.MakeCurrent());
        glClear(GL_COLOR_BUFFER_BIT);
        Ortho2D(16, 8);
        glColor3f(0, 1, 0);
        Dot(round, 0, 16, 8);
        ASSERT_TRUE(b.MakeCurrent());
        glClear(GL_COLOR_BUFFER_BIT);
    }
    wglMakeCurrent(nullptr, nullptr);
    EXPECT_EQ(a.At(5, 5), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(a.At(2, 0), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(a.At(1, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(b.At(5, 5), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(b.At(2, 0), (std::vector<int>{0, 0, 255}));
}

// Two threads render at the same time, each with its own current context.
TEST(WglContexts, ContextsOnTwoThreadsAtOnce)
{
    Layer a(32, 16), b(32, 16);
    std::barrier both(2);
    std::atomic<int> failures{0};
    auto work = [&](Layer& l, float r, float g, float bl)
    {
        if (!l.MakeCurrent())
            ++failures;
        both.arrive_and_wait(); // both current now
        std::vector<int> want{int(r * 255), int(g * 255), int(bl * 255)};
        for (int frame = 0; frame < 20; ++frame)
        {
            Ortho2D(32, 16);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3f(r, g, bl);
            Quad(-1, -1, 1, 1);
            glFinish();
            if (l.At(frame, frame % 16) != want || wglGetCurrentContext() != l.rc)
                ++failures;
        }
        both.arrive_and_wait();
        wglMakeCurrent(nullptr, nullptr);
    };
    std::thread one(work, std::ref(a), 1.0f, 0.0f, 0.0f);
    std::thread two(work, std::ref(b), 0.0f, 1.0f, 1.0f);
    one.join();
    two.join();
    EXPECT_EQ(failures.load(), 0);
}

// A context current on one thread belongs to it; a thread that ends lets
// its context go, with what it drew in the bits.
TEST(WglContexts, CurrentOnAnotherThread)
{
    Layer a(8, 8), b(8, 8);
    ASSERT_TRUE(a.MakeCurrent());
    std::thread(
        [&]
        {
            EXPECT_FALSE(wglMakeCurrent(a.dc, a.rc));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_BUSY));
            EXPECT_FALSE(wglDeleteContext(a.rc));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_BUSY));
            ASSERT_TRUE(b.MakeCurrent());
            glClearColor(1, 1, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT); // no flush: the thread's end does it
        })
        .join();
    EXPECT_EQ(b.At(3, 3), (std::vector<int>{255, 255, 0}));
    EXPECT_TRUE(b.MakeCurrent());
    EXPECT_EQ(wglGetCurrentContext(), b.rc);
}

// Display lists and textures of one context used by another.
TEST(WglContexts, SharedDisplayLists)
{
    Layer a(8, 8), b(8, 8), c(8, 8);
    ASSERT_TRUE(wglShareLists(a.rc, b.rc));
    ASSERT_TRUE(a.MakeCurrent());
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3f(1, 0, 1);
    Quad(-1, -1, 1, 1);
    glEndList();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLubyte texel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);

    ASSERT_TRUE(b.MakeCurrent());
    EXPECT_TRUE(glIsList(list));
    EXPECT_TRUE(glIsTexture(texture));
    Ortho2D(8, 8);
    glCallList(list);
    glFinish();
    EXPECT_EQ(b.At(4, 4), (std::vector<int>{255, 0, 255}));

    ASSERT_TRUE(c.MakeCurrent());
    EXPECT_FALSE(glIsList(list));
    wglMakeCurrent(nullptr, nullptr);
    // Too late once a context has been current.
    EXPECT_FALSE(wglShareLists(a.rc, c.rc));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_OPERATION));
}

// A double-buffered window context: SwapBuffers copies the back buffer into
// the window's part of the raster, inside its visible region, and keeps it.
TEST(WglWindow, SwapBuffersCopiesIntoTheRaster)
{
    static std::vector<RECT> written;
    static SIZE extent{0, 0};
    written.clear();
    extent = SIZE{0, 0};
    MrvGLSurfaceExtent previousExtent = nullptr;
    MrvGLSurfaceWritten previousWritten = nullptr;
    MrvGetGLSurfaceHooks(&previousExtent, &previousWritten);
    MrvSetGLSurfaceHooks(
        [](HDC, SIZE* size) -> BOOL
        {
            if (!extent.cx)
                return FALSE;
            *size = extent;
            return TRUE;
        },
        [](HDC, const RECT* r) { written.push_back(*r); });

    HRGN visible = CreateRectRgn(0, 0, 64, 40);
    HRGN covered = CreateRectRgn(40, 0, 64, 10);
    CombineRgn(visible, visible, covered, RGN_DIFF);
    {
        Window window(64, 40, 8, 4, visible);
        PIXELFORMATDESCRIPTOR want = WindowDescriptor();
        ASSERT_TRUE(SetPixelFormat(window.dc, ChoosePixelFormat(window.dc, &want), &want));
        window.rc = wglCreateContext(window.dc);
        ASSERT_TRUE(wglMakeCurrent(window.dc, window.rc));
        const int w = 56, h = 36; // from the DC's origin to the raster's edges
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], w);
        EXPECT_EQ(viewport[3], h);

        Ortho2D(w, h);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        EXPECT_EQ(window.At(20, 20), kGrey); // still in the back buffer
        ASSERT_TRUE(SwapBuffers(window.dc));
        EXPECT_EQ(window.At(8, 4), kGreen);
        EXPECT_EQ(window.At(63, 39), kGreen);
        EXPECT_EQ(window.At(7, 20), kGrey); // left of the window
        EXPECT_EQ(window.At(50, 5), kGrey); // covered
        EXPECT_EQ(window.At(50, 12), kGreen);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].left, 8);
        EXPECT_EQ(written[0].top, 4);
        EXPECT_EQ(written[0].right, 64);
        EXPECT_EQ(written[0].bottom, 40);

        // The back buffer is kept: a second frame drawn without clearing.
        glColor3f(0, 0, 1);
        Quad(0, -1, 1, 1);
        ASSERT_TRUE(SwapBuffers(window.dc));
        EXPECT_EQ(window.At(10, 20), kGreen);
        EXPECT_EQ(window.At(60, 20), kBlue);

        // Drawing into the front buffer shows at the flush.
        glDrawBuffer(GL_FRONT);
        glColor3f(1, 0, 0);
        Quad(-1, -1, 0, 1);
        glFlush();
        EXPECT_EQ(window.At(10, 20), kRed);
        glDrawBuffer(GL_BACK);
        glColor3f(1, 1, 1);
        Quad(-1, -1, 1, 1);
        glFlush();
        EXPECT_EQ(window.At(10, 20), kRed);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        // A new size: this frame is shown, the next one has the new size.
        extent = SIZE{20, 10};
        ASSERT_TRUE(SwapBuffers(window.dc));
        EXPECT_EQ(window.At(10, 20), kWhite);
        Ortho2D(20, 10);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 0, 0);
        Dot(0, 9, 20, 10); // top left
        ASSERT_TRUE(SwapBuffers(window.dc));
        EXPECT_EQ(window.At(8, 4), kRed);
        EXPECT_EQ(window.At(27, 13), kBlue);
        EXPECT_EQ(window.At(28, 13), kWhite);
        EXPECT_EQ(window.At(27, 14), kWhite);

        // Released, the context's last frame can still be shown.
        wglMakeCurrent(nullptr, nullptr);
        EXPECT_TRUE(SwapBuffers(window.dc));
    }
    MrvSetGLSurfaceHooks(previousExtent, previousWritten); // the window layer's
    DeleteObject(visible);
    DeleteObject(covered);
}
} // namespace
