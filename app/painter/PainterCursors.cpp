/*
 * Keeps one constant cursor object for each mouse mode of the painter, built from nothing but its
 * resource name, and hands it out by reference. The objects sit in an unnamed namespace, so other
 * translation units reach them through the accessors alone. An accessor returns the same object at
 * each call, and a caller may keep its address while the library stays loaded. Nothing here orders
 * their construction against static objects elsewhere, so a static initialiser of another unit
 * must not count on them.
 */
#include "app/painter/PainterCursors.h"

namespace
{
const GCursor gPainterShiftCursor("IDC_SHIFT_VP"), gPainterShiftDragCursor("IDC_SHIFT_DRAG_VP"),
    gPainterUnzoomCursor("IDC_UNZOOM_VP"), gPainterSelectCursor("IDC_LANDPAINTER_SELECT"),
    gPainterBrushCursor("IDC_LANDPAINTER_BRUSH"),
    gPainterPickColorCursor("IDC_LANDPAINTER_PICKCOLOR"),
    gPainterMoveCursor("IDC_LANDPAINTER_MOVE"), gPainterResizeXCursor("IDC_LANDPAINTER_RESIZE_X"),
    gPainterResizeYCursor("IDC_LANDPAINTER_RESIZE_Y"),
    gPainterResizeD1Cursor("IDC_LANDPAINTER_RESIZE_D1"),
    gPainterResizeD2Cursor("IDC_LANDPAINTER_RESIZE_D2"),
    gPainterForbiddenCursor("IDC_LANDPAINTER_FORBIDDEN"),
    gPainterPlusCursor("IDC_LANDPAINTER_PLUS");
} // namespace

namespace PainterCursors
{
const GCursor& Shift()
{
    return gPainterShiftCursor;
}
const GCursor& ShiftDrag()
{
    return gPainterShiftDragCursor;
}
const GCursor& Unzoom()
{
    return gPainterUnzoomCursor;
}
const GCursor& Select()
{
    return gPainterSelectCursor;
}
const GCursor& Brush()
{
    return gPainterBrushCursor;
}
const GCursor& PickColor()
{
    return gPainterPickColorCursor;
}
const GCursor& Move()
{
    return gPainterMoveCursor;
}
const GCursor& ResizeX()
{
    return gPainterResizeXCursor;
}
const GCursor& ResizeY()
{
    return gPainterResizeYCursor;
}
const GCursor& ResizeD1()
{
    return gPainterResizeD1Cursor;
}
const GCursor& ResizeD2()
{
    return gPainterResizeD2Cursor;
}
const GCursor& Forbidden()
{
    return gPainterForbiddenCursor;
}
const GCursor& Plus()
{
    return gPainterPlusCursor;
}
} // namespace PainterCursors
