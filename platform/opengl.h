// OpenGL 1.1 and GLU, and the WGL functions that tie OpenGL contexts to
// device contexts. Include this header, never <GL/gl.h> directly: it adds the
// pixel formats and contexts and routes the calls that must keep a context's
// device context up to date. No other platform header includes it.
//
// Model. Rendering runs in Mesa's off-screen software renderer. Each context
// draws into a colour buffer of its own of the size of its device context's
// target; the target is the DIB section (or compatible bitmap) selected into
// a memory DC, or the raster behind a window DC (MrvCreateSurfaceDC).
//
// Single-buffered formats (bitmaps, PFD_SUPPORT_GDI windows) share their
// pixels with GDI the way the target's memory is shared on Windows:
// - OpenGL output reaches the target's bits at glFlush, glFinish,
//   SwapBuffers and when the context stops being current (wglMakeCurrent
//   with another context or null, or the thread ending);
// - GDI drawing into the target reaches OpenGL (its colour buffer, so
//   glReadPixels, blending and later drawing see it) when the context is made
//   current and at the same flush points.
// At such a point a pixel changed by OpenGL since the last one wins; else a
// pixel changed by GDI is taken over. So finish OpenGL drawing (glFinish)
// before GDI draws into the target, as on Windows.
//
// Double-buffered formats (windows) draw into the back buffer; SwapBuffers
// copies it into the window's raster and keeps it (PFD_SWAP_COPY). With the
// draw buffer GL_FRONT, glFlush and glFinish copy as well. Front and back are
// one buffer inside: drawing into the front also changes the back.
//
// Every format has an 8-bit alpha channel inside OpenGL (bitmaps of 24 bits
// cannot keep it), a 64-bit accumulation buffer, and a depth buffer of 24
// bits at most (the deepest the renderer has). Depth, stencil and
// accumulation buffers belong to the context, not to the device context.
//
// Contexts are current per thread. The OpenGL context behind an `HGLRC` is
// made at its first wglMakeCurrent, so wglShareLists works until then.
//
// At a flush a single-buffered context's frame meets its target row by row: what both sides last
// agreed on is kept in the target's own layout, so a run that GDI left as agreed takes OpenGL's
// changed span in one pass, and only a run GDI drew on is merged pixel by pixel. Memory contexts
// (`MrvGLCreateMemoryContext`) draw into plain memory outside the device-context model, for
// benchmark anchors that drive Mesa directly (`platform/program/GLAnchors.h`), and take multisample
// targets like any context. On a window DC the window layer brings the DC up to date with its
// window before each frame (raster, origin, visible region), and the rectangle OpenGL copied into
// the raster goes to the screen as any drawing does.
#pragma once

#include "platform/windef.h"

#include <GL/gl.h>
#include <GL/glu.h>

#ifndef GL_BGR_EXT
#define GL_BGR_EXT 0x80E0
#endif
#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif

// ---- pixel formats ------------------------------------------------------------
typedef struct tagPIXELFORMATDESCRIPTOR
{
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR, *PPIXELFORMATDESCRIPTOR, *LPPIXELFORMATDESCRIPTOR;

#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0
#define PFD_OVERLAY_PLANE 1
#define PFD_UNDERLAY_PLANE (-1)

#define PFD_DOUBLEBUFFER 0x00000001u
#define PFD_STEREO 0x00000002u
#define PFD_DRAW_TO_WINDOW 0x00000004u
#define PFD_DRAW_TO_BITMAP 0x00000008u
#define PFD_SUPPORT_GDI 0x00000010u
#define PFD_SUPPORT_OPENGL 0x00000020u
#define PFD_GENERIC_FORMAT 0x00000040u
#define PFD_NEED_PALETTE 0x00000080u
#define PFD_NEED_SYSTEM_PALETTE 0x00000100u
#define PFD_SWAP_EXCHANGE 0x00000200u
#define PFD_SWAP_COPY 0x00000400u
#define PFD_SWAP_LAYER_BUFFERS 0x00000800u
#define PFD_GENERIC_ACCELERATED 0x00001000u
#define PFD_SUPPORT_DIRECTDRAW 0x00002000u
#define PFD_DEPTH_DONTCARE 0x20000000u
#define PFD_DOUBLEBUFFER_DONTCARE 0x40000000u
#define PFD_STEREO_DONTCARE 0x80000000u

#ifndef ERROR_BUSY
#define ERROR_BUSY 170L
#endif
#ifndef ERROR_INVALID_PIXEL_FORMAT
#define ERROR_INVALID_PIXEL_FORMAT 2000L
#endif
#ifndef ERROR_INVALID_OPERATION
#define ERROR_INVALID_OPERATION 4317L
#endif

/// The best format of the DC for the descriptor, or 0. Memory DCs take the
/// bitmap formats of their bitmap's depth (24 or 32 bits), window DCs the
/// window formats. PFD_DRAW_TO_WINDOW, PFD_DRAW_TO_BITMAP, PFD_SUPPORT_GDI
/// and PFD_SUPPORT_OPENGL are required when asked; then come, in this order,
/// the buffering asked (unless PFD_DOUBLEBUFFER_DONTCARE), the depth bits
/// (the smallest not below the request, else the deepest) and the stencil
/// bits (alike). Only PFD_TYPE_RGBA formats exist.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
/// A DC's format is set once (setting the same one again succeeds); it must
/// suit the DC (ERROR_INVALID_PIXEL_FORMAT).
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
/// The number of formats; fills up to `bytes` bytes of the descriptor of
/// `format` (1 up to that number) when it is given.
int DescribePixelFormat(HDC dc, int format, UINT bytes, LPPIXELFORMATDESCRIPTOR descriptor);
/// 0 when none is set.
int GetPixelFormat(HDC dc);

// ---- contexts ---------------------------------------------------------------------
/// A context for the DC's pixel format (ERROR_INVALID_PIXEL_FORMAT when the
/// DC has none). It can be made current on any DC of that format.
HGLRC wglCreateContext(HDC dc);
/// Fails for a context current on another thread (ERROR_BUSY); the calling
/// thread's own current context stops being current first.
BOOL wglDeleteContext(HGLRC context);
/// Binds the context to the DC on the calling thread; a null context releases
/// the thread's current one. Fails when the context is current on another
/// thread (ERROR_BUSY) or the DC's format differs (ERROR_INVALID_PIXEL_FORMAT);
/// on failure the thread has no current context. A target of a new size gets
/// a new colour, depth and accumulation buffer at the next wglMakeCurrent or
/// SwapBuffers.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
/// Lets `to` use the display lists and textures of `from`. Fails with
/// ERROR_INVALID_OPERATION once `to` has been current or shared its own.
BOOL wglShareLists(HGLRC from, HGLRC to);
/// An OpenGL entry point by name, null when unknown.
typedef void (*PROC)();
PROC wglGetProcAddress(LPCSTR name);

/// Copies the back buffer of the context last made current on the DC into
/// its target (PFD_SWAP_COPY: the back buffer is kept); for single-buffered
/// formats a flush. Fails for a DC without a format, or one whose context is
/// current on another thread (ERROR_BUSY).
BOOL SwapBuffers(HDC dc);

// ---- calls routed through the platform ----------------------------------------
// These keep the DC's target in step (see the model above); the macros send
// every call through them.
void MrvGLFlush();
void MrvGLFinish();
/// GL_BACK and GL_FRONT on double-buffered formats; others as OpenGL has them.
void MrvGLDrawBuffer(GLenum mode);
void MrvGLReadBuffer(GLenum mode);
#define glFlush MrvGLFlush
#define glFinish MrvGLFinish
#define glDrawBuffer MrvGLDrawBuffer
#define glReadBuffer MrvGLReadBuffer

// ---- multisample targets -------------------------------------------------------
/// An off-screen framebuffer of the current context (also a memory
/// context's, below) with `samples` samples a
/// pixel (RGBA 8 bits a channel and a 24-bit depth buffer, through
/// glRenderbufferStorageMultisample), bound for drawing and reading. 0 when
/// the context has no framebuffer objects or not that many samples.
GLuint MrvGLCreateMultisampleTarget(GLsizei width, GLsizei height, GLsizei samples);
/// Binds the target for drawing and reading; 0 binds the context's own buffer.
void MrvGLBindMultisampleTarget(GLuint target);
/// Resolves the target's colour into the context's own colour buffer (same
/// size) and leaves that bound; FALSE on failure.
BOOL MrvGLResolveMultisampleTarget(GLuint target, GLsizei width, GLsizei height);
/// Deletes the target and its buffers; the context's own buffer is bound.
void MrvGLDeleteMultisampleTarget(GLuint target);
/// The threads the software renderer draws with, for contexts of a process
/// that has made none yet (0: its own choice). For measurements.
void MrvGLSetRenderThreads(int threads);

// ---- memory contexts ------------------------------------------------------------
/// A context drawing into plain memory of width x height BGRA pixels (rows
/// bottom-up) with a 24-bit depth buffer, outside the DC model above:
/// nothing is copied at flushes. For measurements that drive OpenGL
/// directly; not while a context of a DC is current on the thread.
struct MrvGLMemoryContext;
/// Null when Mesa makes no context.
MrvGLMemoryContext* MrvGLCreateMemoryContext(int width, int height);
/// Current on the calling thread (null: none current); FALSE on failure.
BOOL MrvGLMakeMemoryContextCurrent(MrvGLMemoryContext* context);
/// The first byte of the bottom row.
const unsigned char* MrvGLMemoryContextPixels(const MrvGLMemoryContext* context);
void MrvGLDeleteMemoryContext(MrvGLMemoryContext* context);

// ---- the window layer's connection ---------------------------------------------
/// The size of the drawing area of a window DC; without it (or when it
/// answers FALSE) the area runs from the DC's origin to the raster's edges.
typedef BOOL (*MrvGLSurfaceExtent)(HDC dc, SIZE* size);
/// Told after OpenGL output was copied into a window DC's raster; the
/// rectangle is in raster coordinates.
typedef void (*MrvGLSurfaceWritten)(HDC dc, const RECT* rect);
void MrvSetGLSurfaceHooks(MrvGLSurfaceExtent extent, MrvGLSurfaceWritten written);
/// The hooks in place (the window layer installs its own at load).
void MrvGetGLSurfaceHooks(MrvGLSurfaceExtent* extent, MrvGLSurfaceWritten* written);
