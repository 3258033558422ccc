#include "PlantEditorContext.h"

#include "CellOperations.h"
#include "CellsmithModule.h"
#include "PlantEditorToolPalette.h"

#include "gui/GIdler.h"
#include "math/Projector.h"
#include "platform/windows_ui.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewports/GPicking.h"

namespace
{
/// The tool palette's window and state; its idle step carries out a
/// pending hide.
class ToolPalette : public GIdler
{
public:
    ToolPalette() : GIdler(false) {}
    void idle() override
    {
        if (state != Cellsmith::PaletteState::HidePending)
            return;
        if (window)
            window->ShowWindow(SW_HIDE);
        state = Cellsmith::PaletteState::Hidden;
        allow_idle(false);
    }
    /// The palette's window, made on first demand.
    PlantEditorToolPalette* window = nullptr;
    GPoint place{0, 0};
    Cellsmith::PaletteState state = Cellsmith::PaletteState::Hidden;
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
    if (Palette().window == palette)
        Palette().window = nullptr;
}

void show_tool_palette()
{
    if (HWND window = tool_palette())
    {
        BringWindowToTop(window);
        ShowWindow(window, SW_SHOW);
    }
    Palette().state = PaletteState::Shown;
    Palette().allow_idle(false);
}

void show_tool_palette_at(const GPoint& point)
{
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
    if (Palette().state != PaletteState::Shown)
        return;
    Palette().state = PaletteState::HidePending;
    Palette().allow_idle(true);
}

PaletteState tool_palette_state()
{
    return Palette().state;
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
