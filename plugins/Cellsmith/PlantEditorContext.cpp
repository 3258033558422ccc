/*
 * Keeps the plant editor's single palette window and the mouse helpers of the plant contexts.
 * Window pointer and wanted place share one static record: tool_palette fills it on demand, and
 * the dying palette clears it through forget_tool_palette. Hiding merely raises the palette's idle
 * flag and showing drops it again, so a hide followed at once by a show leaves the window
 * standing. CellPicker turns the view direction into the plant's space and walks the cell tree,
 * carrying the best distance from suite to suite.
 */
#include "plugins/Cellsmith/PlantEditorContext.h"

#include "plugins/Cellsmith/CellOperations.h"
#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/PlantEditorToolPalette.h"

#include "math/Projector.h"
#include "platform/windows_ui.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewports/GPicking.h"

namespace
{
/// The one palette window, made on first demand, and where it stands.
struct ToolPalette
{
    // Not owned here: the palette deletes itself after its window is destroyed.
    PlantEditorToolPalette* window = nullptr;
    GPoint place{0, 0};
};

ToolPalette& Palette()
{
    static ToolPalette palette;
    return palette;
}
} // namespace

namespace Cellsmith
{
Plant* selected_plant()
{
    ObjectSelector* selector = ObjectSelector::Get();
    GObject* selected = selector ? selector->get_selected_object(true) : nullptr;
    return selected ? g_cast<Plant>(selected) : nullptr;
}

HWND tool_palette()
{
    ToolPalette& palette = Palette();
    if (!palette.window)
    {
        palette.window = make_tool_palette();
        if (palette.window)
            palette.window->SetWindowPos(nullptr, palette.place.x, palette.place.y, 0, 0,
                                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return palette.window ? palette.window->GetSafeHwnd() : nullptr;
}

void forget_tool_palette(const PlantEditorToolPalette* palette)
{
    // Runs twice for a normal palette, at WM_DESTROY and from its destructor. The comparison keeps
    // the late second call, or the end of a palette that was not recorded, from clearing a
    // successor.
    if (Palette().window == palette)
        Palette().window = nullptr;
}

void show_tool_palette()
{
    if (HWND window = tool_palette())
    {
        BringWindowToTop(window);
        ShowWindow(window, SW_SHOW);
        Palette().window->allow_idle(false);
    }
}

void show_tool_palette_at(const GPoint& point)
{
    // Stored before the window is demanded, because a new window takes its position from here; the
    // move below serves one that already exists.
    Palette().place = point;
    if (HWND window = tool_palette())
    {
        RECT r{};
        GetWindowRect(window, &r);
        MoveWindow(window, point.x, point.y, r.right - r.left, r.bottom - r.top, TRUE);
    }
    show_tool_palette();
}

GPoint tool_palette_place()
{
    return Palette().place;
}

void hide_tool_palette()
{
    // Reads the record instead of calling tool_palette(), which would create a window just to hide
    // it.
    if (PlantEditorToolPalette* palette = Palette().window)
        palette->allow_idle(true);
}

PaletteState tool_palette_state()
{
    PlantEditorToolPalette* palette = Palette().window;
    if (!palette)
        return PaletteState::Hidden;
    // Tested before visibility, since a window waiting to be hidden is still visible.
    if (palette->allow_idle())
        return PaletteState::HidePending;
    return IsWindowVisible(palette->GetSafeHwnd()) ? PaletteState::Shown : PaletteState::Hidden;
}

bool PlacementMode::on_key(unsigned key)
{
    if (key != kPlacementKey)
        return false;
    on_surfaces = !on_surfaces;
    SetCursor(cursor());
    return true;
}

Vector3D PlacementMode::point(const GPoint& pixel, WorldViewPort* port) const
{
    return GPicking::intersect(pixel, port, on_surfaces);
}

void CellPicker::reset()
{
    cell = nullptr;
    cell_suite = nullptr;
    index = -1;
    distance = kNone;
    plant = nullptr;
    suite = nullptr;
}

// A restart resets distance but leaves cell, cell_suite and index as they were, so a distance
// below kNone is the sign of a hit. Without a restart, a cell must beat the distance already held.
void CellPicker::pick(const Vector3D& point, const Projector& view, bool restart)
{
    Plant* edited = plant.get();
    if (restart)
    {
        distance = kNone;
        if (!edited)
            return;
        suite = edited->root;
    }
    CellSuite* from = suite.get();
    if (!edited || !from)
        return;
    Projector local(view);
    local.setLocalCSMatrix(edited->make_global());
    Vector3D direction = local.getDir();
    const double length = direction.length();
    if (length == 0)
        return;
    search(*from, point, direction / length);
}

void CellPicker::search(CellSuite& in, const Vector3D& point, const Vector3D& direction)
{
    for (long i = 0; i < in.getCount(); ++i)
    {
        Cell* candidate = in.at(i);
        const Vector3D d = candidate->data.origin - point;
        // Removes the part of d along the ray, which needs a unit direction. With d = (3, 4, 0)
        // and direction (1, 0, 0), (0, 4, 0) remains and off is 4. Cells behind the point count as
        // well.
        const float off = float((d - direction * (d & direction)).length());
        // On a tie the earlier cell stays.
        if (off < distance)
        {
            cell = candidate;
            cell_suite = &in;
            index = int32_t(i);
            distance = off;
        }
        if (is_node(candidate) && candidate->branch)
            search(*candidate->branch, point, direction);
    }
}
} // namespace Cellsmith

PlantEditorContext::PlantEditorContext() = default;

PlantEditorContext::~PlantEditorContext() = default;

void PlantEditorContext::make_current()
{
    Cellsmith::show_tool_palette();
    SelectionContext::make_current();
}

void PlantEditorContext::shut_down()
{
    Cellsmith::hide_tool_palette();
    SelectionContext::shut_down();
}

unsigned long PlantEditorContext::GetHelpID() const
{
    return Cellsmith::gPlantEditorHelp.GetHelpID();
}
