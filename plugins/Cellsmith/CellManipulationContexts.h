// Shifting, bending, scaling and rotating the selected cells with the
// application's gizmos. Each drag on the gizmo is one undoable command that
// keeps the cells' data before and after; a press off the gizmo goes back
// to cell selection.
#pragma once

#include "app/viewports/MoveContexts.h"
#include "app/viewports/RotateContexts.h"
#include "app/viewports/ScaleContexts.h"

class Plant;
class SelectCellsContext;
class ShiftCellsCommand;

namespace Cellsmith
{
/// What the cell manipulation contexts share over their gizmo's context.
template <class Gizmo> class CellManipulation : public Gizmo
{
public:
    CellManipulation();
    ~CellManipulation() override;

    /// The command of a drag, with this context as its source.
    virtual ShiftCellsCommand* create_cell_command(SelectCellsContext& cells) = 0;
    /// The gizmo's vector applied to the selected cells.
    virtual void apply(SelectCellsContext& cells, const Vector3D& v) = 0;

    /// Nothing for a zero vector or without a plant.
    void change_loc_matr(Vector3D v) override;
    bool start_dragging(const GPoint& point) override;
    bool stop_dragging(const GPoint& point) override;
    /// The mean end of the selected cells, of all cells with none selected.
    Vector3D get_pivot_point() override;
    void make_current() override;
    void shut_down() override;
    void run_right_button_menu(const GPoint&) override {}
    void do_draw(GRenderer& renderer, RendererType type) override;

    ShiftCellsCommand* get_command() const { return command; }

protected:
    /// The cell selection's context with a plant listed; null otherwise.
    static SelectCellsContext* cells_with_plant();
    /// The vector turned from the world into the plant's frame.
    static Vector3D into_plant(const Plant& plant, const Vector3D& v);

    ShiftCellsCommand* command = nullptr;
};

extern template class CellManipulation<G3DObjectMoveContext>;
extern template class CellManipulation<G3DObjectScaleContext>;
extern template class CellManipulation<G3DObjectRotateContext>;
} // namespace Cellsmith

/// Drags the selected cells along the gizmo's vector.
class ShiftCellsContext : public Cellsmith::CellManipulation<G3DObjectMoveContext>
{
public:
    ShiftCellsContext();
    ~ShiftCellsContext() override;
    GString status_prompt() const override { return "Drag the gizmo to move the selected cells."; }
    ShiftCellsCommand* create_cell_command(SelectCellsContext& cells) override;
    void apply(SelectCellsContext& cells, const Vector3D& v) override;

    APP_ACTION_FRAME()
};

/// Bends the selected cells towards the gizmo's vector.
class BendCellsContext : public Cellsmith::CellManipulation<G3DObjectMoveContext>
{
public:
    BendCellsContext();
    ~BendCellsContext() override;
    GString status_prompt() const override { return "Drag the gizmo to bend the selected cells."; }
    ShiftCellsCommand* create_cell_command(SelectCellsContext& cells) override;
    void apply(SelectCellsContext& cells, const Vector3D& v) override;

    APP_ACTION_FRAME()
};

/// Scales the cross sections of the selected cells by the gizmo's factors.
class ScaleCellsContext : public Cellsmith::CellManipulation<G3DObjectScaleContext>
{
public:
    ScaleCellsContext();
    ~ScaleCellsContext() override;
    GString status_prompt() const override
    {
        return "Drag the gizmo to scale the cross sections of the selected cells.";
    }
    ShiftCellsCommand* create_cell_command(SelectCellsContext& cells) override;
    void apply(SelectCellsContext& cells, const Vector3D& v) override;
    /// The cells and the gizmo, then the outline of the cross sections.
    void do_draw(GRenderer& renderer, RendererType type) override;

    APP_ACTION_FRAME()
};

/// Rotates the selected cells by the gizmo's rotation vector.
class RotateCellsContext : public Cellsmith::CellManipulation<G3DObjectRotateContext>
{
public:
    RotateCellsContext();
    ~RotateCellsContext() override;
    GString status_prompt() const override { return "Drag the gizmo to turn the selected cells."; }
    ShiftCellsCommand* create_cell_command(SelectCellsContext& cells) override;
    void apply(SelectCellsContext& cells, const Vector3D& v) override;

    APP_ACTION_FRAME()
};
