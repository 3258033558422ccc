/*
 * Lets the user draw a new plant's trunk with the mouse and hands the result to the plant editor.
 * The first left press makes the plant and fixes base_point; later presses, and moves while
 * dragging, append stump cells to the root suite in world co-ordinates. The right button ends the
 * drawing in finish, which tapers the cells, gives them a material, makes them relative to the
 * base point and inserts the plant in the scene. Until then the context alone answers for the
 * plant, and discard condemns it.
 */
#include "plugins/Cellsmith/PlantCreator.h"

#include "plugins/Cellsmith/CellBuilding.h"
#include "plugins/Cellsmith/CellCommandFrame.h"
#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/CellsmithResource.h"

#include "app/commands/EnhancedMenu.h"
#include "app/object_nodes/nature/CellsSelectionFilter.h"
#include "app/viewports/CreationCommands.h"
#include "image/Colors.h"
#include "math/Matrix3D.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewports/WorldViewPort.h"

namespace
{
/// The number of the next new plant while the module is loaded.
int gPlantCounter = 0;

const RGB_Color kTrunkColour(128, 128, 128);
const RGB_Color kSegmentColour(255, 255, 255);
const RGB_Color kRubberColour(128, 128, 128);
/// The popup menu is tracked as a right-button menu.
constexpr unsigned kMenuFlags = TPM_RIGHTBUTTON | TPM_RETURNCMD;

/// The plant's root point (its box's origin plus the root offset) moved.
void SetRootPoint(Plant& plant, const Vector3D& p)
{
    // Solves root = box origin + offset for the offset: a box origin of (1,0,0) and p of (5,0,0)
    // give (4,0,0).
    plant.root_offset = p - plant.box.getOrigin();
}

/// The point moved onto the plane through the origin across the view.
Vector3D OntoViewPlane(const Vector3D& p, const WorldViewPort& port)
{
    const Vector3D d = port.getDir();
    const double length = d.length();
    // A zero direction cannot be normalised, so the point is returned as it came.
    if (length == 0)
        return p;
    const Vector3D unit = d / length;
    // Removes the part of p along the view. With direction (0,0,2) and p (3,4,5), unit is (0,0,1)
    // and the result (3,4,0).
    return p - unit * (p & unit);
}
} // namespace

namespace Cellsmith
{
Plant* new_plant()
{
    auto* plant = new Plant;
    plant->root = new CellSuite;
    plant->current_suite = plant->root;
    plant->state.tree = plant;
    plant->set_materials(new MaterialsTable);
    // The number is used up here, so a drawing that is later discarded leaves a gap in the labels.
    plant->set_label(GString::Format("Plant_%d", gPlantCounter++).c_str());
    return plant;
}

void ensure_default_material(CellSuite& suite)
{
    if (suite.getCount() == 0)
        return;
    // The plant is reached through the first cell's link to its tree, which is why an empty suite
    // is left alone.
    auto* plant = suite.at(0)->data.tree ? g_cast<Plant>(suite.at(0)->data.tree) : nullptr;
    if (!plant)
        return;
    if (!plant->get_materials())
        plant->set_materials(new MaterialsTable);
    // Only an empty table gets the default material. In a table that already has entries, index 0
    // below means whatever stands first there.
    if (plant->get_materials()->getCount() == 0)
        plant->get_materials()->insert(make_material(kDefaultMaterial, kTrunkColour));
    for (long i = 0; i < suite.getCount(); ++i)
        suite.at(i)->data.material = 0;
}
} // namespace Cellsmith

// --- the drawing context -----------------------------------------------------------------------

PlantCreatorContext::PlantCreatorContext()
    : placement(Cellsmith::Cursor(IDC_CREATE_ON_PLANE), Cellsmith::Cursor(IDC_CREATE_ON_SURFACES))
{
    placement.on_surfaces = true;
}

PlantCreatorContext::~PlantCreatorContext()
{
    discard();
}

void PlantCreatorContext::discard()
{
    if (Plant* drawn = plant.get())
    {
        // The reference is cleared before the plant is condemned, so a second discard, as from the
        // destructor after shut_down, does nothing.
        plant = nullptr;
        drawn->condemn();
    }
}

void PlantCreatorContext::shut_down()
{
    discard();
    SelectionContext::shut_down();
}

void PlantCreatorContext::add_segment(const GPoint& point, WorldViewPort* port)
{
    Plant* drawn = plant.get();
    if (!drawn || !port)
        return;
    mouse_point = placement.point(point, port);
    // Off the surfaces the cell ends on the view plane, while mouse_point keeps the placed point
    // for the rubber line.
    const Vector3D end = placement.on_surfaces ? mouse_point : OntoViewPlane(mouse_point, *port);
    CellData templ;
    // ensure_default_material looks for this link on the first cell.
    templ.tree = drawn;
    templ.origin = templ.apex = base_point;
    SetRootPoint(*drawn, base_point);
    Cellsmith::append_cell(end, templ, *drawn->root, "StumpCell");
}

bool PlantCreatorContext::onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port)
{
    if (!isReservedKeys())
        return BaseViewportContext::onLButtonDown(flags, point, port);
    set_viewport(port);
    if (plant.get())
        add_segment(point, port);
    else
    {
        // The first press lays down only the base point; a cell needs another press or a drag.
        plant = Cellsmith::new_plant();
        base_point = mouse_point = placement.point(point, port);
    }
    context_redraw_all(false);
    setDragging(true);
    return true;
}

void PlantCreatorContext::onMouseMove(unsigned, GPoint point, WorldViewPort* port)
{
    if (isShift() || isCtrl() || isAlt() || !plant.get() || !port)
        return;
    set_viewport(port);
    // While dragging, each move handled here adds a cell, so a stroke becomes a chain of short
    // ones. Otherwise only the end of the rubber line moves.
    if (isDragging())
        add_segment(point, port);
    else
        mouse_point = placement.point(point, port);
    context_redraw_all(true);
}

bool PlantCreatorContext::stop_dragging(const GPoint& point)
{
    // The press laid the point down; the release selects nothing.
    return AbstractDraggingContext::stop_dragging(point);
}

void PlantCreatorContext::onRButtonDown(unsigned, GPoint, WorldViewPort* port)
{
    set_viewport(port);
    finish();
    setDragging(false);
}

void PlantCreatorContext::finish()
{
    Plant* drawn = plant.get();
    // Cleared first, so that a discard during the context changes below cannot condemn the
    // finished plant.
    plant = nullptr;
    if (!drawn)
        return;
    ContextManager* manager = ContextManager::Get();
    // Nothing but a base point was drawn: the plant is dropped and plain selection returns.
    if (drawn->root->getCount() == 0)
    {
        drawn->condemn();
        if (manager)
            manager->activate_context(GString("SelectionContext"), true);
        return;
    }
    Cellsmith::taper_radii(*drawn->root);
    Cellsmith::ensure_default_material(*drawn->root);
    // The cells were drawn in world co-ordinates: they stand about the
    // plant's own origin, which the plant's place puts at the base point.
    for (long i = 0; i < drawn->root->getCount(); ++i)
    {
        CellData& data = drawn->root->at(i)->data;
        data.origin = data.origin - base_point;
        data.apex = data.apex - base_point;
    }
    SetRootPoint(*drawn, Vector3D(0, 0, 0));
    drawn->make_undisturbed_box();
    // Undoes the subtraction above for display: with base (10,0,0), an apex at (10,0,5) is stored
    // as (0,0,5) and placed at (10,0,5) again.
    drawn->set_loc_matr(Matrix3D::shift(base_point));
    (new InsertObjectInSceneCommand(drawn))->Do();
    if (!manager)
        return;
    manager->ContextRedrawAll(false);
    manager->activate_context(GString(Cellsmith::kPlantEditorContext), true);
    Cellsmith::show_tool_palette_at(Cellsmith::kPalettePlace);
}

void PlantCreatorContext::onKeyDown(unsigned key, unsigned repeat, unsigned flags,
                                    WorldViewPort* port)
{
    placement.on_key(key);
    AbstractDraggingContext::onKeyDown(key, repeat, flags, port);
}

void PlantCreatorContext::onSetCursor(const GPoint&)
{
    SetCursor(placement.cursor());
}

void PlantCreatorContext::do_draw(GRenderer& renderer, RendererType type)
{
    SelectionContext::do_draw(renderer, type);
    Plant* drawn = plant.get();
    if (!drawn)
        return;
    // The cells are still in world co-ordinates, so the lines need an identity local matrix; the
    // renderer's former transform is put back at the end.
    const GTransformation before = renderer.fromLocalToWorld();
    renderer.setLocalCSMatrix(Matrix3D());
    // Each line runs from the previous apex to the next, starting at the base point. Without cells
    // only the rubber line is drawn.
    Vector3D last = base_point;
    for (long i = 0; i < drawn->root->getCount(); ++i)
    {
        const Vector3D end = drawn->root->at(i)->data.apex;
        renderer.putLine(last, end, kSegmentColour);
        last = end;
    }
    renderer.putLine(last, mouse_point, kRubberColour);
    renderer.setLocalCSTransform(before);
}

void PlantCreatorContext::run_right_button_menu(const GPoint& point)
{
    CWnd* main = AfxGetMainWnd();
    WorldViewPort* port = get_viewport();
    ContextManager* manager = ContextManager::Get();
    if (!main || !port || !manager)
        return;
    const unsigned labels =
        CellsSelectionFilter::Get()->enabled ? IDS_PLANT_MENU_FILTER_ON : IDS_PLANT_MENU_FILTER_OFF;
    GEnhancedMenu menu;
    if (!menu.LoadMenuA(g_hCellsmithModule, IDM_PLANT_CREATOR, labels))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // ClientToScreen converts in place, so it works on a copy of the point.
    POINT screen{point.x, point.y};
    ::ClientToScreen(port->GetSafeHwnd(), &screen);
    // With TPM_RETURNCMD the call returns the chosen item's id instead of sending a command
    // message, and 0 when nothing was chosen.
    const unsigned chosen =
        unsigned(popup->TrackPopupMenu(kMenuFlags, screen.x, screen.y, main, nullptr));
    if (AbstractAction* action = chosen ? manager->get_action_for_id(chosen) : nullptr)
        action->activate();
}

// --- the creation-menu entry -------------------------------------------------------------------

PlantCreator::PlantCreator() = default;

PlantCreator::~PlantCreator() = default;

void PlantCreator::create_objects(G3D_Object_List&)
{
    // Adds nothing to the object list: the plant enters the scene only when the activated context
    // finishes its drawing.
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString(get_action()), true);
}
