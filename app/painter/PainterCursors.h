// The named cursors of the landscape painter's window and mouse tools,
// held from the library's load on. Each loads at its first use: from the
// module that holds a cursor of its name, else the system's cursor of that
// name; a name nobody knows gives a null handle.
#pragma once

#include "gui/dialogs/GMenu.h"

namespace PainterCursors
{
const GCursor& Shift();     ///< "IDC_SHIFT_VP" of the scene library
const GCursor& ShiftDrag(); ///< "IDC_SHIFT_DRAG_VP" of the scene library
const GCursor& Unzoom();    ///< "IDC_UNZOOM_VP" of the scene library
const GCursor& Select();    ///< "IDC_LANDPAINTER_SELECT"
const GCursor& Brush();
const GCursor& PickColor();
const GCursor& Move();
const GCursor& ResizeX();
const GCursor& ResizeY();
const GCursor& ResizeD1();
const GCursor& ResizeD2();
const GCursor& Forbidden();
const GCursor& Plus();
} // namespace PainterCursors
