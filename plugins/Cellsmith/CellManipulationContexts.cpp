/*
 * Connects the application's move, scale and rotate gizmos to the plant's selected cells. A press
 * on the gizmo creates a command and stores the cells' state, change_loc_matr hands the gizmo's
 * vector to the derived context's apply, and the release stores the second state and then runs or
 * drops the command. The contexts differ mainly in the command they create and in how apply reads
 * the vector: shift and bend turn it into the plant's frame, scale and rotate pass it on
 * unchanged. The plant and its selection are not kept here but looked up through the cell
 * selection's context.
 */
#include "plugins/Cellsmith/CellManipulationContexts.h"

#include "plugins/Cellsmith/CellCommandFrame.h"
#include "plugins/Cellsmith/CellOperations.h"
#include "plugins/Cellsmith/CellTransformCommands.h"
#include "plugins/Cellsmith/PlantEditorContext.h"
#include "plugins/Cellsmith/SelectCellsContext.h"

#include "image/Colors.h"
#include "math/Matrix3D.h"
#include "render/GRenderer.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"

namespace
{
const RGB_Color kSelectedSectionColour(255, 0, 0);

void ActivateCellSelection()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString(Cellsmith::kSelectCellsContext), true);
}
} // namespace

namespace Cellsmith
{
template <class Gizmo> CellManipulation<Gizmo>::CellManipulation()
{
    this->set_rect_method(SelectionContext::LinesRect);
}

template <class Gizmo> CellManipulation<Gizmo>::~CellManipulation()
{
    // Frees a command whose drag never reached the end of stop_dragging. After a finished drag the
    // pointer is null and this does nothing.
    delete command;
}

template <class Gizmo> SelectCellsContext* CellManipulation<Gizmo>::cells_with_plant()
{
    SelectCellsContext* cells = selection_context();
    return cells && cells->get_plant() ? cells : nullptr;
}

template <class Gizmo>
Vector3D CellManipulation<Gizmo>::into_plant(const Plant& plant, const Vector3D& v)
{
    // Subtracting the image of the origin removes the plant's position and leaves its turn and
    // scale. With the plant moved by (10, 0, 0), v = (1, 0, 0) maps to (-9, 0, 0) and the origin
    // to (-10, 0, 0), so the result is (1, 0, 0) again.
    const Matrix3D to_plant = plant.get_loc_matr().inversed();
    return to_plant * v - to_plant * Vector3D(0, 0, 0);
}

template <class Gizmo> void CellManipulation<Gizmo>::change_loc_matr(Vector3D v)
{
    SelectCellsContext* cells = cells_with_plant();
    if (!cells || v == Vector3D(0, 0, 0))
        return;
    // Edits the live cells at once, so the state to go back to must already have been stored by
    // start_dragging.
    apply(*cells, v);
    cells->get_plant()->invalidate();
}

template <class Gizmo> bool CellManipulation<Gizmo>::start_dragging(const GPoint& point)
{
    const bool started = Gizmo::start_dragging(point);
    SelectCellsContext* cells = cells_with_plant();
    if (!this->isManipulating() || !cells)
    {
        if (this->isManipulating())
            this->end_manipulation();
        ActivateCellSelection();
        SelectCellsContext* now = selection_context();
        // The same press is passed on, so one click both leaves the gizmo and reaches the
        // selection. The comparison with this stops the press from being sent back to the same
        // object without end.
        return now && now != static_cast<void*>(this) ? now->start_dragging(point) : started;
    }
    // A command left over from an unfinished drag is freed before the pointer is overwritten.
    delete command;
    command = create_cell_command(*cells);
    command->set_source_context(*this);
    // Stores the state before the drag, so it has to run before the first apply changes the cells.
    command->store_states(true);
    return true;
}

template <class Gizmo> bool CellManipulation<Gizmo>::stop_dragging(const GPoint& point)
{
    if (!cells_with_plant())
        return false;
    if (!this->isManipulating())
    {
        ActivateCellSelection();
        return false;
    }
    this->end_manipulation();
    // The member is cleared before the command runs, so neither the destructor nor the next drag
    // can delete a command that was given to Do. It is deleted here only when nothing changed.
    ShiftCellsCommand* done = command;
    command = nullptr;
    if (done)
    {
        done->store_states(false);
        // A drag that changed nothing stores nothing.
        if (done->changed())
            done->Do();
        else
            delete done;
    }
    if (ContextManager* manager = ContextManager::Get())
        manager->ContextRedrawAll(false);
    (void)point;
    return true;
}

template <class Gizmo> Vector3D CellManipulation<Gizmo>::get_pivot_point()
{
    SelectCellsContext* cells = cells_with_plant();
    if (!cells)
        return Gizmo::get_pivot_point();
    // The ends are averaged in plant coordinates and the mean is converted once: ends (0, 0, 2)
    // and (0, 0, 4) give (0, 0, 3), which make_global takes to the world. Indices outside the list
    // and records without a cell enter neither the sum nor the count.
    const CellRecords& records = cells->get_records();
    Vector3D sum(0, 0, 0);
    long n = 0;
    for (int32_t i : cells->get_selected())
        if (i >= 0 && size_t(i) < records.size())
            if (const Cell* cell = records[size_t(i)].cell.get())
            {
                sum = sum + cell->data.apex;
                ++n;
            }
    if (n == 0)
        return cells->centre();
    return cells->get_plant()->make_global() * (sum / double(n));
}

template <class Gizmo> void CellManipulation<Gizmo>::make_current()
{
    show_tool_palette();
    Gizmo::make_current();
}

template <class Gizmo> void CellManipulation<Gizmo>::shut_down()
{
    hide_tool_palette();
    Gizmo::shut_down();
}

template <class Gizmo> void CellManipulation<Gizmo>::do_draw(GRenderer& renderer, RendererType type)
{
    SelectCellsContext* cells = cells_with_plant();
    if (!cells)
        return;
    cells->get_plant()->make_undisturbed_box();
    cells->do_draw(renderer, type);
    // Named explicitly, so the call does not go to a do_draw that the gizmo class may have of its
    // own.
    CommonManipulatorContext::do_draw(renderer, type);
}

// The template's bodies are in this source file and the header declares these three as extern, so
// other sources link to the copies made here. Another gizmo type needs a line in both places.
template class CellManipulation<G3DObjectMoveContext>;
template class CellManipulation<G3DObjectScaleContext>;
template class CellManipulation<G3DObjectRotateContext>;
} // namespace Cellsmith

ShiftCellsContext::ShiftCellsContext() = default;
ShiftCellsContext::~ShiftCellsContext() = default;

ShiftCellsCommand* ShiftCellsContext::create_cell_command(SelectCellsContext& cells)
{
    return new ShiftCellsCommand(cells);
}

void ShiftCellsContext::apply(SelectCellsContext& cells, const Vector3D& v)
{
    Plant& plant = *cells.get_plant();
    Cellsmith::shift_cells(cells.get_records(), plant.root, into_plant(plant, v));
}

BendCellsContext::BendCellsContext() = default;
BendCellsContext::~BendCellsContext() = default;

ShiftCellsCommand* BendCellsContext::create_cell_command(SelectCellsContext& cells)
{
    return new BendCellsCommand(cells);
}

void BendCellsContext::apply(SelectCellsContext& cells, const Vector3D& v)
{
    Plant& plant = *cells.get_plant();
    Cellsmith::BendParameters bend;
    bend.records = &cells.get_records();
    bend.suite = plant.root;
    // The angle and axis keep their defaults: an angle of 0 tells bend_cells to work both out from
    // the selected cells.
    bend.v = into_plant(plant, v);
    Cellsmith::bend_cells(bend);
}

ScaleCellsContext::ScaleCellsContext() = default;
ScaleCellsContext::~ScaleCellsContext() = default;

ShiftCellsCommand* ScaleCellsContext::create_cell_command(SelectCellsContext& cells)
{
    return new ScaleCellsCommand(cells);
}

void ScaleCellsContext::apply(SelectCellsContext& cells, const Vector3D& v)
{
    // These are three factors, not a direction, so they do not go through into_plant.
    Cellsmith::scale_cells(cells.get_records(), cells.get_plant()->root, v);
}

void ScaleCellsContext::do_draw(GRenderer& renderer, RendererType type)
{
    CellManipulation<G3DObjectScaleContext>::do_draw(renderer, type);
    SelectCellsContext* cells = cells_with_plant();
    ObjectSelector* selector = ObjectSelector::Get();
    RGB_Color colour;
    if (!cells || !selector || !selector->get_color(colour, cells->get_plant()))
        return;
    const GTransformation before = renderer.fromLocalToWorld();
    // Cell origins and axes are in plant coordinates. The former transformation is put back after
    // the loop, so that later drawing is not placed in the plant's frame.
    renderer.setLocalCSMatrix(cells->get_plant()->make_global());
    const CellRecords& records = cells->get_records();
    for (size_t i = 0; i < records.size(); ++i)
    {
        const Cell* cell = records[i].cell.get();
        if (!cell)
            continue;
        const RGB_Color& c = records[i].selected ? kSelectedSectionColour : colour;
        const Vector3D a = cell->data.origin, y = cell->data.axes.y, z = cell->data.axes.z;
        renderer.putLine(a - y, a + y, c);
        renderer.putLine(a - z, a + z, c);
        const Cell* next = i + 1 < records.size() ? records[i + 1].cell.get() : nullptr;
        // Records are listed depth first, so the one after a node can belong to its branch.
        // Sections are joined only within one suite.
        if (!next || records[i + 1].suite.get() != records[i].suite.get())
            continue;
        const Vector3D b = next->data.origin, y2 = next->data.axes.y, z2 = next->data.axes.z;
        renderer.putLine(a - y, b - y2, c);
        renderer.putLine(a - z, b - z2, c);
        renderer.putLine(a + y, b + y2, c);
        renderer.putLine(a + z, b + z2, c);
    }
    renderer.setLocalCSTransform(before);
}

RotateCellsContext::RotateCellsContext() = default;
RotateCellsContext::~RotateCellsContext() = default;

ShiftCellsCommand* RotateCellsContext::create_cell_command(SelectCellsContext& cells)
{
    return new RotateCellsCommand(cells);
}

void RotateCellsContext::apply(SelectCellsContext& cells, const Vector3D& v)
{
    Cellsmith::rotate_cells(cells.get_records(), cells.get_plant()->root, v);
}
