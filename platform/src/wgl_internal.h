// Pixel formats and the targets of device contexts, shared by the WGL sources.
#pragma once

#include "platform/opengl.h"
#include "platform/src/gdi_internal.h"

#include <vector>

namespace mrv::wgl
{
/// What a DC can draw into with OpenGL.
enum class TargetKind
{
    None,
    Bitmap24, // a memory DC holding a 24-bit bitmap
    Bitmap32, // a memory DC holding a 32-bit bitmap
    Window    // a surface DC of the window layer (24 or 32 bits)
};

struct Format
{
    PIXELFORMATDESCRIPTOR pfd;
    TargetKind kind;
    bool doubleBuffer;
};

/// Every pixel format; format n is element n - 1.
const std::vector<Format>& Formats();
/// The format of index n, null when there is none.
const Format* FormatAt(int n);

/// The kind of a live DC; needs the GDI lock.
TargetKind KindOf(const DcObject* dc);

/// The pixel area a DC's OpenGL output covers: width × height pixels of
/// `raster` from (x, y) on, in raster coordinates (top-down).
struct Target
{
    DcObject* dc = nullptr;
    BitmapObject* raster = nullptr;
    TargetKind kind = TargetKind::None;
    int x = 0, y = 0;
    int width = 0, height = 0;
};

/// The DC's target when it is alive and holds the format; needs the GDI lock.
/// `extent` is the window layer's answer for a window DC (taken before the
/// lock), null when it gave none.
bool TargetOf(HDC dc, int format, const SIZE* extent, Target* target);
} // namespace mrv::wgl
