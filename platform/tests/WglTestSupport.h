// DIB layers and window surfaces with OpenGL contexts, for the WGL tests.
#pragma once

#include "platform/gdi.h"
#include "platform/opengl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace wgltest
{
/// The descriptors the preview renderer asks for.
inline PIXELFORMATDESCRIPTOR LayerDescriptor(BYTE colorBits)
{
    PIXELFORMATDESCRIPTOR p{};
    p.nSize = sizeof p;
    p.nVersion = 1;
    p.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
    p.iPixelType = PFD_TYPE_RGBA;
    p.cColorBits = colorBits;
    p.cDepthBits = 32;
    p.iLayerType = PFD_MAIN_PLANE;
    return p;
}

inline PIXELFORMATDESCRIPTOR WindowDescriptor()
{
    PIXELFORMATDESCRIPTOR p{};
    p.nSize = sizeof p;
    p.nVersion = 1;
    p.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_SWAP_COPY;
    p.iPixelType = PFD_TYPE_RGBA;
    p.cColorBits = 24;
    p.cDepthBits = 32;
    p.iLayerType = PFD_MAIN_PLANE;
    return p;
}

inline HBITMAP MakeDib(int w, int h, int bpp, bool topDown, BYTE** bits)
{
    // Room for a full colour table: indexed formats read one.
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } bmi{};
    bmi.header.biSize = sizeof(BITMAPINFOHEADER);
    bmi.header.biWidth = w;
    bmi.header.biHeight = topDown ? -h : h;
    bmi.header.biPlanes = 1;
    bmi.header.biBitCount = WORD(bpp);
    bmi.header.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&bmi), DIB_RGB_COLORS,
                                 &p, nullptr, 0);
    *bits = static_cast<BYTE*>(p);
    return b;
}

/// A DIB section in a memory DC with a pixel format and a context, as the
/// preview renderer makes its layers.
struct Layer
{
    int width, height, bpp, stride;
    bool topDown;
    BYTE* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    HGLRC rc = nullptr;

    Layer(int w, int h, int bitCount = 24, bool td = false)
        : width(w), height(h), bpp(bitCount), stride(((w * bitCount + 31) / 32) * 4), topDown(td)
    {
        bitmap = MakeDib(w, h, bitCount, td, &bits);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        PIXELFORMATDESCRIPTOR p = LayerDescriptor(BYTE(bitCount));
        int format = ChoosePixelFormat(dc, &p);
        EXPECT_NE(format, 0);
        EXPECT_TRUE(SetPixelFormat(dc, format, &p));
        rc = wglCreateContext(dc);
        EXPECT_NE(rc, nullptr);
    }
    ~Layer()
    {
        if (wglGetCurrentContext() == rc)
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(rc);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    bool MakeCurrent() { return wglMakeCurrent(dc, rc) != FALSE; }

    /// The pixel (red, green, blue) at column x and OpenGL row y (from the
    /// bottom), read from the bits in their layout.
    std::vector<int> At(int x, int glRow) const
    {
        int memRow = topDown ? height - 1 - glRow : glRow;
        const BYTE* p = bits + size_t(memRow) * size_t(stride) + size_t(bpp / 8) * size_t(x);
        return {p[2], p[1], p[0]};
    }
};

/// Whether two colours differ by at most `tolerance` per channel.
inline bool Near(const std::vector<int>& a, const std::vector<int>& b, int tolerance = 1)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

/// Sets an orthographic view of [-1, 1]² over the whole buffer.
inline void Ortho2D(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

/// A point drawn at the centre of pixel (x, y) of a w × h view set by Ortho2D.
inline void Dot(int x, int y, int w, int h)
{
    glBegin(GL_POINTS);
    glVertex2f(2.0f * (float(x) + 0.5f) / float(w) - 1.0f,
               2.0f * (float(y) + 0.5f) / float(h) - 1.0f);
    glEnd();
}

/// Fills the rectangle [x0, x1] × [y0, y1] in the view's coordinates.
inline void Quad(float x0, float y0, float x1, float y1, float z = 0)
{
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}
} // namespace wgltest
