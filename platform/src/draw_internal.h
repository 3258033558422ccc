// Pens, brushes and fonts behind their handles, and pixel plotting through a
// DC's clip.
#pragma once

#include "platform/gdi_draw.h"
#include "platform/kernel.h"
#include "platform/src/gdi_internal.h"
#include "platform/windows_ui.h"

#include <memory>
#include <vector>

namespace mrv
{
inline int RectW(const RECT& r)
{
    return r.right - r.left;
}
inline int RectH(const RECT& r)
{
    return r.bottom - r.top;
}

struct PenObject : GdiObject
{
    PenObject() : GdiObject(Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushObject : GdiObject
{
    BrushObject() : GdiObject(Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    std::vector<Pixel> pattern; // 8 x 8 of a pattern brush
};

struct FaceSize; // a FreeType face at a pixel size (text.cpp)

struct FontObject : GdiObject
{
    FontObject() : GdiObject(Font) {}
    LOGFONTA lf{};
    FaceSize* face = nullptr; // resolved on first use; shared, never freed
};

GdiObject* StockFont(int id);
PenObject* PenOf(const DcObject* d);
BrushObject* BrushOf(const DcObject* d);
/// A brush handle, or a system colour index + 1.
BrushObject* BrushFromHandle(HBRUSH h);

/// Plots into a DC's target inside its drawable area and notes the dirty
/// rectangle when done.
struct Plotter
{
    explicit Plotter(DcObject* d);
    ~Plotter();
    Plotter(const Plotter&) = delete;
    Plotter& operator=(const Plotter&) = delete;
    bool In(int x, int y) const;
    void Plot(int x, int y, Pixel color, int rop);
    void FillSpans(const std::vector<Band>& shape, const BrushObject* brush, int rop);
    void Note(int l, int t, int r, int b);

    DcObject* dc;
    BitmapObject* target;
    std::vector<Band> area;
    RECT dirty{0, 0, 0, 0};
};
} // namespace mrv
