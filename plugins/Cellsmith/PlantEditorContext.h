// The resting context of plant editing and what every plant context
// shares: the plant selected in the scene, the tool palette's states, the
// two placement modes of the mouse (key L) and the picker of the cell
// nearest to the view ray.
#pragma once

#include "app/viewports/SelectionContext.h"
#include "base/GObject.h"
#include "math/Vector3D.h"

class CellSuite;
class PlantEditorToolPalette;
class Plant;
class Projector;

namespace Cellsmith
{
/// The plant selected in the scene; null when the selection is no plant.
Plant* selected_plant();

/// The palette's states: shown, shown until the next idle step, hidden.
enum class PaletteState
{
    Hidden,
    Shown,
    HidePending,
};
/// The palette window, made on first demand under the first world view
/// port; none without one.
HWND tool_palette();
/// The palette's window is gone: the next demand makes another.
void forget_tool_palette(const PlantEditorToolPalette* palette);
/// A new palette with its window; null without a world view port.
PlantEditorToolPalette* make_tool_palette();
/// On top and shown; a pending hide is dropped.
void show_tool_palette();
/// Its top-left corner at the screen point, then shown.
void show_tool_palette_at(const GPoint& point);
/// The screen point the palette was last asked to stand at; kept for the
/// window until it exists.
GPoint tool_palette_place();
/// Hidden at the next idle step unless shown again before.
void hide_tool_palette();
PaletteState tool_palette_state();

/// The key that switches the placement mode.
constexpr unsigned kPlacementKey = 'L';

/// Where the mouse places: on the scene's surfaces, or on the plane
/// through the origin across the view; each mode has its cursor.
class PlacementMode
{
public:
    PlacementMode(HCURSOR plane_cursor, HCURSOR surface_cursor)
        : plane_cursor(plane_cursor), surface_cursor(surface_cursor)
    {
    }
    /// Switches the mode for the key L (and shows its cursor); false for
    /// any other key.
    bool on_key(unsigned key);
    /// The world point under the pixel in the current mode.
    Vector3D point(const GPoint& pixel, WorldViewPort* port) const;
    HCURSOR cursor() const { return on_surfaces ? surface_cursor : plane_cursor; }
    bool on_surfaces = false;

private:
    HCURSOR plane_cursor;
    HCURSOR surface_cursor;
};

/// Finds the cell whose start lies nearest to the view ray through a point
/// of the plant, over the whole tree, depth first.
class CellPicker
{
public:
    /// The distance that means none found.
    static constexpr float kNone = 1e11f;

    void reset();
    /// `point` is in the plant's local co-ordinates; `restart` begins a
    /// search at the root suite.
    void pick(const Vector3D& point, const Projector& view, bool restart);

    TGPointer<Plant> plant;
    TGPointer<CellSuite> suite;
    TGPointer<Cell> cell;
    TGPointer<CellSuite> cell_suite;
    int32_t index = -1;
    float distance = kNone;

private:
    void search(CellSuite& in, const Vector3D& point, const Vector3D& direction);
};
} // namespace Cellsmith

/// Plant editing at rest: selects scene objects as usual and shows the
/// tool palette while it is current.
class PlantEditorContext : public SelectionContext
{
public:
    PlantEditorContext();
    ~PlantEditorContext() override;

    void make_current() override;
    void shut_down() override;
    GString status_prompt() const override
    {
        return "Choose a tool of the plant editor's palette; the right button opens the plant's "
               "menu.";
    }
    void run_right_button_menu(const GPoint&) override {}
    unsigned long GetHelpID() const override;

    APP_ACTION_FRAME()
};
