// OpenGL contexts on Mesa's off-screen renderer, bound to device contexts.
//
// Each context renders into `color`, a BGRA buffer (rows bottom-up) that
// Mesa fills at its flushes. For single-buffered formats `shared` keeps the
// colour that OpenGL and the target last agreed on, in the raster's layout, so that
// at every sync point a change on either side can be told apart and carried
// over: OpenGL's into the target's bits, GDI's into OpenGL (glDrawPixels).
// Double-buffered formats copy `color` into the target at SwapBuffers.
#include "platform/kernel.h"
#include "platform/src/wgl_internal.h"

#include <GL/osmesa.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#undef glFlush
#undef glFinish
#undef glDrawBuffer
#undef glReadBuffer

namespace mrv::wgl
{
namespace
{
using GdiGuard = std::lock_guard<std::recursive_mutex>;

struct Context
{
    int format = 0;
    const Format* info = nullptr;
    OSMesaContext os = nullptr;
    bool used = false;   // has been current or lent its lists: sharing is settled
    DWORD owner = 0;     // the thread it is current on
    unsigned serial = 0; // when it was last bound, to find a DC's latest context

    // The binding: the DC and the raster area it stood for.
    HDC dc = nullptr;
    const BitmapObject* raster = nullptr;
    const BYTE* rasterBits = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint32_t> color; // Mesa's output
    std::vector<BYTE> shared;    // colours both sides agree on, in the raster's layout
    int sharedBytes = 3;         // its bytes a pixel; single-buffered only
    bool fullUpload = true;      // the target's content is still to be given to OpenGL
    bool attached = false;       // has been bound to a DC once
};

std::mutex& RegistryLock()
{
    static auto* m = new std::mutex; // lives until the process ends
    return *m;
}

std::unordered_set<Context*>& Registry()
{
    static auto* r = new std::unordered_set<Context*>;
    return *r;
}

unsigned gSerial = 0; // under RegistryLock
MrvGLSurfaceExtent gExtent = nullptr;
MrvGLSurfaceWritten gWritten = nullptr;

void Release(bool);

/// The calling thread's current context; releasing it when the thread ends.
struct ThreadBinding
{
    Context* context = nullptr;
    HDC dc = nullptr;
    ~ThreadBinding()
    {
        if (context)
            Release(true);
    }
};
thread_local ThreadBinding tBinding;

Context* Live(HGLRC h)
{
    auto* c = reinterpret_cast<Context*>(h);
    return Registry().count(c) ? c : nullptr;
}

bool Single(const Context* c)
{
    return !c->info->doubleBuffer;
}

/// The window layer's size for a window DC; asked outside the GDI lock.
bool ExtentOf(HDC dc, SIZE* size)
{
    MrvGLSurfaceExtent extent = gExtent;
    return extent && extent(dc, size);
}

bool Resolve(Context* c, HDC dc, Target* t)
{
    SIZE size{};
    bool sized = ExtentOf(dc, &size);
    GdiGuard g(GdiLock());
    return TargetOf(dc, c->format, sized ? &size : nullptr, t);
}

/// Whether the target still is the area the context was bound to.
bool SameArea(const Context* c, const Target& t)
{
    return t.raster == c->raster && t.raster->bits == c->rasterBits && t.x == c->x && t.y == c->y &&
           t.width == c->width && t.height == c->height;
}

/// Calls f(glRow, firstColumn, endColumn, rasterRow) for the runs of the
/// area that lie on the raster and, for windows, in the visible region;
/// columns count from the area's left edge.
template <typename F> void ForEachRun(const Context* c, const Target& t, F f)
{
    const BitmapObject* r = t.raster;
    const DcObject* dc = t.dc;
    for (int gy = 0; gy < c->height; ++gy)
    {
        int ry = c->y + (c->height - 1 - gy);
        if (ry < 0 || ry >= r->height)
            continue;
        BYTE* row = r->Row(ry);
        auto run = [&](int left, int right) // raster columns
        {
            left = std::max({left, c->x, 0});
            right = std::min({right, c->x + c->width, r->width});
            if (left < right)
                f(gy, left - c->x, right - c->x, row);
        };
        if (t.kind != TargetKind::Window || !dc->hasVisible)
        {
            run(0, r->width);
            continue;
        }
        for (const Band& b : dc->visible)
            if (ry >= b.top && ry < b.bottom)
            {
                for (auto [l, rt] : b.spans)
                    run(l, rt);
                break;
            }
    }
}

struct Box
{
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    void Add(int xa, int xb, int y)
    {
        x0 = std::min(x0, xa), x1 = std::max(x1, xb);
        y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    }
    bool Empty() const { return x1 < 0; }
};

void TellWritten(HDC dc, const Context* c, const Box& box)
{
    MrvGLSurfaceWritten written = gWritten;
    if (!written || box.Empty())
        return;
    // GL rows run bottom-up; the rectangle is in raster rows.
    RECT r{c->x + box.x0, c->y + c->height - box.y1, c->x + box.x1, c->y + c->height - box.y0};
    written(dc, &r);
}

// ---- OpenGL side ----------------------------------------------------------------------
typedef void(GLAPIENTRY* WindowPosProc)(GLint, GLint);
typedef void(GLAPIENTRY* UseProgramProc)(GLuint);
typedef void(GLAPIENTRY* BindBufferProc)(GLenum, GLuint);

struct Entries
{
    WindowPosProc windowPos = nullptr;
    UseProgramProc useProgram = nullptr;
    BindBufferProc bindBuffer = nullptr;
};

const Entries& Gl()
{
    static const Entries e = []
    {
        Entries x;
        x.windowPos = reinterpret_cast<WindowPosProc>(OSMesaGetProcAddress("glWindowPos2i"));
        x.useProgram = reinterpret_cast<UseProgramProc>(OSMesaGetProcAddress("glUseProgram"));
        x.bindBuffer = reinterpret_cast<BindBufferProc>(OSMesaGetProcAddress("glBindBuffer"));
        return x;
    }();
    return e;
}

GLint Get(GLenum name)
{
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

/// Whether pixels can be drawn into the current context now without
/// disturbing its state: not while a display list is compiled, nor with full
/// attribute stacks or another framebuffer bound.
bool CanUpload()
{
    if (!Gl().windowPos)
        return false;
    if (Get(GL_LIST_INDEX) != 0 || Get(GL_DRAW_FRAMEBUFFER_BINDING) != 0)
        return false;
    return Get(GL_ATTRIB_STACK_DEPTH) < Get(GL_MAX_ATTRIB_STACK_DEPTH) &&
           Get(GL_CLIENT_ATTRIB_STACK_DEPTH) < Get(GL_MAX_CLIENT_ATTRIB_STACK_DEPTH);
}

/// Draws the box of `color` into the current context's colour buffer as it
/// stands, whatever the program's state; the state is left as it was.
void Upload(const Context* c, const Box& box)
{
    const Entries& gl = Gl();
    GLint program = gl.useProgram ? Get(GL_CURRENT_PROGRAM) : 0;
    GLint unpack = gl.bindBuffer ? Get(GL_PIXEL_UNPACK_BUFFER_BINDING) : 0;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    if (program)
        gl.useProgram(0);
    if (unpack)
        gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    for (GLenum cap : {GL_ALPHA_TEST, GL_BLEND, GL_COLOR_LOGIC_OP, GL_DEPTH_TEST, GL_STENCIL_TEST,
                       GL_SCISSOR_TEST, GL_FOG, GL_DITHER, GL_COLOR_SUM, GL_TEXTURE_1D,
                       GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP})
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDrawBuffer(GL_FRONT);
    glPixelZoom(1.0f, 1.0f);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
        glPixelTransferf(scale, 1.0f);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
        glPixelTransferf(bias, 0.0f);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, c->width);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, box.x0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, box.y0);
    gl.windowPos(box.x0, box.y0);
    glDrawPixels(box.x1 - box.x0, box.y1 - box.y0, GL_BGRA, GL_UNSIGNED_BYTE, c->color.data());
    glPopClientAttrib();
    glPopAttrib();
    if (unpack)
        gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpack));
    if (program)
        gl.useProgram(GLuint(program));
}

// ---- syncing with the target ---------------------------------------------------------------
constexpr uint32_t kRGB = 0xFFFFFFu; // a colour's bytes B, G, R without the fourth

/// The colour of the raster pixel at `px` (3 or 4 bytes), as kRGB bits.
inline uint32_t PixelAt(const BYTE* px, int bytes)
{
    if (bytes == 4)
    {
        uint32_t v;
        std::memcpy(&v, px, 4);
        return v & kRGB;
    }
    return uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16;
}

/// Colours (kRGB bits; the rest ignored) into a raster row of 3 or 4 bytes a
/// pixel (a fourth byte 0).
void PutColours(const uint32_t* v, BYTE* row, int bytes, int n)
{
    if (bytes == 3)
    {
        for (int x = 0; x < n; ++x)
        {
            const uint32_t to = v[x];
            row[3 * x] = BYTE(to), row[3 * x + 1] = BYTE(to >> 8), row[3 * x + 2] = BYTE(to >> 16);
        }
        return;
    }
    for (int x = 0; x < n; ++x)
    {
        const uint32_t to = v[x] & kRGB;
        std::memcpy(row + 4 * x, &to, 4);
    }
}

/// OpenGL's colours `p` into `shared` (the raster's layout) and, where they
/// differ from it, into a raster row that holds what `shared` held. Rows of
/// 3 bytes are packed into `packed` first and copied from there (large
/// copies write without reading the lines first).
void TakeColours(const uint32_t* __restrict p, BYTE* __restrict shared, BYTE* __restrict row,
                 int bytes, int n, std::vector<BYTE>& packed)
{
    if (bytes == 3)
    {
        packed.resize(3 * size_t(n));
        PutColours(p, packed.data(), 3, n);
        std::memcpy(shared, packed.data(), 3 * size_t(n));
        std::memcpy(row, packed.data(), 3 * size_t(n));
        return;
    }
    for (int x = 0; x < n; ++x)
    {
        const uint32_t to = p[x] & kRGB;
        uint32_t was;
        std::memcpy(&was, row + 4 * x, 4);
        std::memcpy(shared + 4 * x, &to, 4);
        const uint32_t put = (was & kRGB) != to ? to : was;
        std::memcpy(row + 4 * x, &put, 4);
    }
}

/// Whether the raster's columns [x0, x1) still hold what both sides last
/// agreed on (`shared`, in the raster's layout).
bool Untouched(const BYTE* row, const BYTE* shared, int bytes, int x0, int x1)
{
    if (bytes == 3)
        return std::memcmp(row + 3 * size_t(x0), shared + 3 * size_t(x0), 3 * size_t(x1 - x0)) == 0;
    uint32_t differ = 0;
    for (int x = x0; x < x1; ++x)
        differ |= PixelAt(row + 4 * size_t(x), 4) ^ PixelAt(shared + 4 * size_t(x), 4);
    return differ == 0;
}

/// Lays `shared` out for a raster of `bytes` bytes a pixel.
void ShareAs(Context* c, int bytes)
{
    if (c->sharedBytes == bytes)
        return;
    const size_t n = size_t(c->width) * size_t(c->height);
    std::vector<BYTE> to(size_t(bytes) * n);
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t v = PixelAt(c->shared.data() + size_t(c->sharedBytes) * i, c->sharedBytes);
        PutColours(&v, to.data() + size_t(bytes) * i, bytes, 1);
    }
    c->shared = std::move(to);
    c->sharedBytes = bytes;
}

/// After Mesa has flushed into `color`: OpenGL's changes go into the
/// target's bits and, when `upload`, GDI's changes into OpenGL. Runs on the
/// owning thread with the context current.
void Exchange(Context* c, bool upload)
{
    SIZE size{};
    bool sized = ExtentOf(c->dc, &size);
    upload = upload && CanUpload();
    Target t;
    Box written, changed;
    {
        GdiGuard g(GdiLock());
        if (!TargetOf(c->dc, c->format, sized ? &size : nullptr, &t) || !SameArea(c, t))
            return; // a new area is taken up at the next wglMakeCurrent or SwapBuffers
        const int bytes = t.raster->bpp / 8;
        const bool full = c->fullUpload && upload;
        ShareAs(c, bytes);
        std::vector<BYTE> packed;
        ForEachRun(c, t,
                   [&](int gy, int x0, int x1, BYTE* row)
                   {
                       uint32_t* p = c->color.data() + size_t(gy) * size_t(c->width);
                       BYTE* s = c->shared.data() + size_t(bytes) * size_t(gy) * size_t(c->width);
                       BYTE* d = row + size_t(bytes) * size_t(c->x);
                       if (!full && Untouched(d, s, bytes, x0, x1))
                       {
                           // GDI left the run alone: OpenGL's colours go over
                           // whatever of it they changed, a row at a time.
                           int a = x0, b = x1;
                           while (a < b && (p[a] & kRGB) == PixelAt(s + bytes * a, bytes))
                               ++a;
                           while (b > a && (p[b - 1] & kRGB) == PixelAt(s + bytes * (b - 1), bytes))
                               --b;
                           if (a == b)
                               return;
                           TakeColours(p + a, s + bytes * a, d + size_t(bytes) * size_t(a), bytes,
                                       b - a, packed);
                           written.Add(a, b, gy);
                           return;
                       }
                       int w0 = INT32_MAX, w1 = -1, c0 = INT32_MAX, c1 = -1;
                       for (int x = x0; x < x1; ++x)
                       {
                           const uint32_t v = p[x] & kRGB;
                           BYTE* dx = d + size_t(bytes) * size_t(x);
                           BYTE* sx = s + size_t(bytes) * size_t(x);
                           const uint32_t agreed = PixelAt(sx, bytes);
                           if (!full && v != agreed)
                           {
                               // OpenGL drew here: it wins.
                               PutColours(&v, sx, bytes, 1);
                               PutColours(&v, dx, bytes, 1);
                               w0 = std::min(w0, x), w1 = x + 1;
                               continue;
                           }
                           const uint32_t was = PixelAt(dx, bytes);
                           if (upload && (full || was != agreed))
                           {
                               // GDI drew here (or OpenGL has not seen the target yet).
                               PutColours(&was, sx, bytes, 1);
                               p[x] = 0xFF000000u | was;
                               c0 = std::min(c0, x), c1 = x + 1;
                           }
                       }
                       if (w1 >= 0)
                           written.Add(w0, w1, gy);
                       if (c1 >= 0)
                           changed.Add(c0, c1, gy);
                   });
        if (full)
            c->fullUpload = false;
    }
    if (!changed.Empty())
        Upload(c, changed);
    if (t.kind == TargetKind::Window)
        TellWritten(c->dc, c, written);
}

/// Copies `color` into the target (double-buffered formats).
void Present(Context* c)
{
    SIZE size{};
    bool sized = ExtentOf(c->dc, &size);
    Target t;
    Box written;
    {
        GdiGuard g(GdiLock());
        if (!TargetOf(c->dc, c->format, sized ? &size : nullptr, &t))
            return;
        const int bytes = t.raster->bpp / 8;
        ForEachRun(c, t,
                   [&](int gy, int x0, int x1, BYTE* row)
                   {
                       const uint32_t* p = c->color.data() + size_t(gy) * size_t(c->width);
                       PutColours(p + x0, row + size_t(bytes) * size_t(c->x + x0), bytes, x1 - x0);
                       written.Add(x0, x1, gy);
                   });
    }
    TellWritten(c->dc, c, written);
}

/// Whether a double-buffered context draws into its front buffer. GL_BACK is
/// kept inside as GL_FRONT_LEFT and GL_FRONT as GL_FRONT, so that pushed and
/// popped attributes keep the choice.
bool DrawsToFront()
{
    GLint mode = Get(GL_DRAW_BUFFER);
    return mode == GL_FRONT || mode == GL_FRONT_AND_BACK;
}

/// After a flush of the current context.
void AfterFlush(Context* c)
{
    if (Single(c))
        Exchange(c, true);
    else if (DrawsToFront())
        Present(c);
}

/// Makes the context draw into the target's area (Mesa's buffer is made anew
/// when the size changes). The context is current afterwards.
bool Attach(Context* c, HDC dc, const Target& t)
{
    bool resized = c->color.empty() || t.width != c->width || t.height != c->height;
    if (resized)
    {
        c->color.assign(size_t(t.width) * size_t(t.height), 0);
        if (Single(c))
        {
            c->shared.assign(3 * size_t(t.width) * size_t(t.height), 0);
            c->sharedBytes = 3;
        }
    }
    if (resized || dc != c->dc || !SameArea(c, t))
        c->fullUpload = true;
    c->dc = dc;
    c->raster = t.raster;
    c->rasterBits = t.raster->bits;
    c->x = t.x, c->y = t.y, c->width = t.width, c->height = t.height;
    if (!OSMesaMakeCurrent(c->os, c->color.data(), GL_UNSIGNED_BYTE, t.width, t.height))
        return false;
    OSMesaPixelStore(OSMESA_Y_UP, 1);
    OSMesaPixelStore(OSMESA_ROW_LENGTH, 0);
    return true;
}

/// Makes the Mesa context of `c` (sharing with `from` when given).
bool Create(Context* c, Context* from)
{
    const PIXELFORMATDESCRIPTOR& p = c->info->pfd;
    c->os = OSMesaCreateContextExt(OSMESA_BGRA, p.cDepthBits, p.cStencilBits, p.cAccumBits / 4,
                                   from ? from->os : nullptr);
    return c->os != nullptr;
}

/// Ends the calling thread's binding; its context's output reaches the
/// target first. With `unbind` Mesa's current context is released too.
void Release(bool unbind)
{
    Context* c = tBinding.context;
    if (!c)
        return;
    glFinish();
    if (Single(c))
        Exchange(c, false);
    else if (DrawsToFront())
        Present(c);
    if (unbind)
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        c->owner = 0;
    }
    tBinding.context = nullptr;
    tBinding.dc = nullptr;
}
} // namespace
} // namespace mrv::wgl

using namespace mrv;
using namespace mrv::wgl;

HGLRC wglCreateContext(HDC dc)
{
    int format;
    {
        GdiGuard g(GdiLock());
        auto* d = static_cast<DcObject*>(Find(dc, GdiObject::Dc));
        if (!d)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        format = d->pixelFormat;
    }
    if (!FormatAt(format))
    {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    auto* c = new Context;
    c->format = format;
    c->info = FormatAt(format);
    std::lock_guard<std::mutex> g(RegistryLock());
    Registry().insert(c);
    return reinterpret_cast<HGLRC>(c);
}

BOOL wglDeleteContext(HGLRC h)
{
    Context* c;
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        c = Live(h);
        if (!c)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (c->owner && c->owner != GetCurrentThreadId())
        {
            SetLastError(ERROR_BUSY);
            return FALSE;
        }
    }
    if (tBinding.context == c)
        Release(true);
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        if (c->owner) // taken by another thread meanwhile
        {
            SetLastError(ERROR_BUSY);
            return FALSE;
        }
        Registry().erase(c);
    }
    if (c->os)
        OSMesaDestroyContext(c->os);
    delete c;
    return TRUE;
}

BOOL wglMakeCurrent(HDC dc, HGLRC h)
{
    if (!h)
    {
        Release(true);
        return TRUE;
    }
    const DWORD me = GetCurrentThreadId();
    Context* c;
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        c = Live(h);
        if (!c)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            c = nullptr;
        }
        else if (c->owner && c->owner != me)
        {
            SetLastError(ERROR_BUSY);
            c = nullptr;
        }
    }
    if (!c)
    {
        Release(true);
        return FALSE;
    }
    Target t;
    if (!Resolve(c, dc, &t))
    {
        Release(true);
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    if (tBinding.context == c && tBinding.dc == dc && SameArea(c, t))
    {
        // Made current again where it is: a sync point.
        glFlush();
        AfterFlush(c);
        return TRUE;
    }
    Release(false);
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        if (!Live(h) || (c->owner && c->owner != me))
        {
            SetLastError(ERROR_BUSY);
            OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
            return FALSE;
        }
        c->owner = me;
        c->used = true;
        c->serial = ++gSerial;
    }
    if ((!c->os && !Create(c, nullptr)) || !Attach(c, dc, t))
    {
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        std::lock_guard<std::mutex> g(RegistryLock());
        c->owner = 0;
        SetLastError(ERROR_INVALID_OPERATION);
        return FALSE;
    }
    tBinding.context = c;
    tBinding.dc = dc;
    if (!c->attached && !Single(c))
    {
        glDrawBuffer(GL_FRONT_LEFT); // the back buffer; see DrawsToFront
        glReadBuffer(GL_FRONT_LEFT);
    }
    c->attached = true;
    if (Single(c))
        Exchange(c, true);
    return TRUE;
}

HGLRC wglGetCurrentContext()
{
    return reinterpret_cast<HGLRC>(tBinding.context);
}

HDC wglGetCurrentDC()
{
    return tBinding.context ? tBinding.dc : nullptr;
}

BOOL wglShareLists(HGLRC fromHandle, HGLRC toHandle)
{
    std::lock_guard<std::mutex> g(RegistryLock());
    Context* from = Live(fromHandle);
    Context* to = Live(toHandle);
    if (!from || !to)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (from == to)
        return TRUE;
    if (to->used || to->owner)
    {
        SetLastError(ERROR_INVALID_OPERATION);
        return FALSE;
    }
    // Mesa shares at creation: `to` is made (again) now, with `from`'s lists.
    if (!from->os && !Create(from, nullptr))
    {
        SetLastError(ERROR_INVALID_OPERATION);
        return FALSE;
    }
    OSMesaContext old = to->os;
    if (!Create(to, from))
    {
        to->os = old;
        SetLastError(ERROR_INVALID_OPERATION);
        return FALSE;
    }
    if (old)
        OSMesaDestroyContext(old);
    from->used = true;
    return TRUE;
}

// ---- multisample targets -------------------------------------------------------------
namespace
{
typedef void(GLAPIENTRY* GenProc)(GLsizei, GLuint*);
typedef void(GLAPIENTRY* BindProc)(GLenum, GLuint);
typedef void(GLAPIENTRY* StorageProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
typedef void(GLAPIENTRY* AttachProc)(GLenum, GLenum, GLenum, GLuint);
typedef GLenum(GLAPIENTRY* StatusProc)(GLenum);
typedef void(GLAPIENTRY* BlitProc)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                   GLbitfield, GLenum);
typedef void(GLAPIENTRY* DeleteProc)(GLsizei, const GLuint*);
typedef void(GLAPIENTRY* GetAttachmentProc)(GLenum, GLenum, GLenum, GLint*);

struct FramebufferEntries
{
    GenProc genFramebuffers = nullptr, genRenderbuffers = nullptr;
    BindProc bindFramebuffer = nullptr, bindRenderbuffer = nullptr;
    StorageProc storageMultisample = nullptr;
    AttachProc attach = nullptr;
    StatusProc status = nullptr;
    BlitProc blit = nullptr;
    DeleteProc deleteFramebuffers = nullptr, deleteRenderbuffers = nullptr;
    GetAttachmentProc getAttachment = nullptr;
    bool complete() const
    {
        return genFramebuffers && genRenderbuffers && bindFramebuffer && bindRenderbuffer &&
               storageMultisample && attach && status && blit && deleteFramebuffers &&
               deleteRenderbuffers && getAttachment;
    }
};

const FramebufferEntries& Fbo()
{
    static const FramebufferEntries e = []
    {
        FramebufferEntries x;
        auto get = [](const char* name) { return OSMesaGetProcAddress(name); };
        x.genFramebuffers = reinterpret_cast<GenProc>(get("glGenFramebuffers"));
        x.genRenderbuffers = reinterpret_cast<GenProc>(get("glGenRenderbuffers"));
        x.bindFramebuffer = reinterpret_cast<BindProc>(get("glBindFramebuffer"));
        x.bindRenderbuffer = reinterpret_cast<BindProc>(get("glBindRenderbuffer"));
        x.storageMultisample =
            reinterpret_cast<StorageProc>(get("glRenderbufferStorageMultisample"));
        x.attach = reinterpret_cast<AttachProc>(get("glFramebufferRenderbuffer"));
        x.status = reinterpret_cast<StatusProc>(get("glCheckFramebufferStatus"));
        x.blit = reinterpret_cast<BlitProc>(get("glBlitFramebuffer"));
        x.deleteFramebuffers = reinterpret_cast<DeleteProc>(get("glDeleteFramebuffers"));
        x.deleteRenderbuffers = reinterpret_cast<DeleteProc>(get("glDeleteRenderbuffers"));
        x.getAttachment =
            reinterpret_cast<GetAttachmentProc>(get("glGetFramebufferAttachmentParameteriv"));
        return x;
    }();
    return e;
}

constexpr GLenum kFramebuffer = 0x8D40, kRenderbuffer = 0x8D41, kReadFramebuffer = 0x8CA8,
                 kDrawFramebuffer = 0x8CA9, kColorAttachment0 = 0x8CE0, kDepthAttachment = 0x8D00,
                 kFramebufferComplete = 0x8CD5, kAttachmentObjectName = 0x8CD1,
                 kDepthComponent24 = 0x81A6, kRgba8 = 0x8058, kMaxSamples = 0x8D57;
} // namespace

GLuint MrvGLCreateMultisampleTarget(GLsizei width, GLsizei height, GLsizei samples)
{
    const FramebufferEntries& f = Fbo();
    if (!f.complete() || !OSMesaGetCurrentContext() || width <= 0 || height <= 0 || samples < 0 ||
        Get(kMaxSamples) < samples)
        return 0;
    GLuint buffers[2] = {0, 0}, fbo = 0;
    f.genRenderbuffers(2, buffers);
    f.bindRenderbuffer(kRenderbuffer, buffers[0]);
    f.storageMultisample(kRenderbuffer, samples, kRgba8, width, height);
    f.bindRenderbuffer(kRenderbuffer, buffers[1]);
    f.storageMultisample(kRenderbuffer, samples, kDepthComponent24, width, height);
    f.bindRenderbuffer(kRenderbuffer, 0);
    f.genFramebuffers(1, &fbo);
    f.bindFramebuffer(kFramebuffer, fbo);
    f.attach(kFramebuffer, kColorAttachment0, kRenderbuffer, buffers[0]);
    f.attach(kFramebuffer, kDepthAttachment, kRenderbuffer, buffers[1]);
    if (f.status(kFramebuffer) != kFramebufferComplete || glGetError() != GL_NO_ERROR)
    {
        f.bindFramebuffer(kFramebuffer, 0);
        f.deleteFramebuffers(1, &fbo);
        f.deleteRenderbuffers(2, buffers);
        return 0;
    }
    return fbo;
}

void MrvGLBindMultisampleTarget(GLuint target)
{
    if (Fbo().complete())
        Fbo().bindFramebuffer(kFramebuffer, target);
}

BOOL MrvGLResolveMultisampleTarget(GLuint target, GLsizei width, GLsizei height)
{
    const FramebufferEntries& f = Fbo();
    if (!f.complete() || !target)
        return FALSE;
    f.bindFramebuffer(kReadFramebuffer, target);
    f.bindFramebuffer(kDrawFramebuffer, 0);
    f.blit(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f.bindFramebuffer(kFramebuffer, 0);
    return glGetError() == GL_NO_ERROR;
}

void MrvGLDeleteMultisampleTarget(GLuint target)
{
    const FramebufferEntries& f = Fbo();
    if (!f.complete() || !target)
        return;
    f.bindFramebuffer(kFramebuffer, target);
    GLint color = 0, depth = 0;
    f.getAttachment(kFramebuffer, kColorAttachment0, kAttachmentObjectName, &color);
    f.getAttachment(kFramebuffer, kDepthAttachment, kAttachmentObjectName, &depth);
    f.bindFramebuffer(kFramebuffer, 0);
    f.deleteFramebuffers(1, &target);
    const GLuint buffers[2] = {GLuint(color), GLuint(depth)};
    f.deleteRenderbuffers(2, buffers);
}

void MrvGLSetRenderThreads(int threads)
{
    if (threads > 0)
        setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}

PROC wglGetProcAddress(LPCSTR name)
{
    if (!name)
        return nullptr;
    static const std::pair<const char*, PROC> kRouted[] = {
        {"glFlush", reinterpret_cast<PROC>(&MrvGLFlush)},
        {"glFinish", reinterpret_cast<PROC>(&MrvGLFinish)},
        {"glDrawBuffer", reinterpret_cast<PROC>(&MrvGLDrawBuffer)},
        {"glReadBuffer", reinterpret_cast<PROC>(&MrvGLReadBuffer)}};
    for (auto [n, f] : kRouted)
        if (std::strcmp(n, name) == 0)
            return f;
    return reinterpret_cast<PROC>(OSMesaGetProcAddress(name));
}

BOOL SwapBuffers(HDC dc)
{
    const DWORD me = GetCurrentThreadId();
    Context* c = tBinding.context && tBinding.dc == dc ? tBinding.context : nullptr;
    bool borrowed = false;
    if (!c)
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        for (Context* k : Registry())
            if (k->dc == dc && (!c || k->serial > c->serial))
                c = k;
        if (!c)
        {
            SetLastError(ERROR_INVALID_OPERATION);
            return FALSE;
        }
        if (c->owner)
        {
            SetLastError(ERROR_BUSY);
            return FALSE;
        }
        c->owner = me; // kept from other threads while its buffer is read
        borrowed = true;
    }
    if (borrowed)
    {
        // Not current anywhere: its buffer holds what it drew before release.
        if (!Single(c))
            Present(c);
        std::lock_guard<std::mutex> g(RegistryLock());
        c->owner = 0;
        return TRUE;
    }
    glFinish();
    if (Single(c))
        Exchange(c, true);
    else
        Present(c);
    Target t;
    if (Resolve(c, dc, &t) && !SameArea(c, t))
    {
        if (!Attach(c, dc, t)) // the new size for the next frame
        {
            Release(true);
            SetLastError(ERROR_INVALID_OPERATION);
            return FALSE;
        }
        if (Single(c))
            Exchange(c, true);
    }
    return TRUE;
}

void MrvGLFlush()
{
    glFlush();
    if (Context* c = tBinding.context)
        AfterFlush(c);
}

void MrvGLFinish()
{
    glFinish();
    if (Context* c = tBinding.context)
        AfterFlush(c);
}

namespace
{
/// The buffer a double-buffered context uses for `mode`; see DrawsToFront.
GLenum Inside(GLenum mode)
{
    if (!tBinding.context || Single(tBinding.context))
        return mode;
    switch (mode)
    {
    case GL_BACK:
    case GL_BACK_LEFT:
        return GL_FRONT_LEFT;
    case GL_FRONT_LEFT:
    case GL_LEFT:
        return GL_FRONT;
    default:
        return mode;
    }
}
} // namespace

void MrvGLDrawBuffer(GLenum mode)
{
    glDrawBuffer(Inside(mode));
}

void MrvGLReadBuffer(GLenum mode)
{
    glReadBuffer(Inside(mode));
}

void MrvSetGLSurfaceHooks(MrvGLSurfaceExtent extent, MrvGLSurfaceWritten written)
{
    gExtent = extent;
    gWritten = written;
}

void MrvGetGLSurfaceHooks(MrvGLSurfaceExtent* extent, MrvGLSurfaceWritten* written)
{
    if (extent)
        *extent = gExtent;
    if (written)
        *written = gWritten;
}
