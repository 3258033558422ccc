// The contexts that grow the edited plant at the cell nearest to the mouse:
// a branch of stump cells drawn point by point, a billboard on a short
// stalk and an airbrush tuft of fuzzy foliage. Each finished branch is one
// undoable insertion.
#pragma once

#include "plugins/Cellsmith/PlantEditorContext.h"

#include "base/GObject.h"
#include "math/Vector3D.h"

#include <memory>

class CellSuite;
class FlipBoard;
class GFile;
class Plant;
class Shader;

namespace Cellsmith
{
/// The material index of the next billboard of the plant: its texture
/// materials in turn, else pictures the user picks, else four defaults.
int32_t next_billboard_material(Plant& plant);
/// A material labelled with the file's name, holding a masked texture of
/// the file.
Shader* make_texture_material(const GFile& file);
/// The next seed of a new tuft; the count starts again with the module.
int32_t next_tuft_seed();
} // namespace Cellsmith

/// Draws a branch of stump cells from the nearest cell; the right button
/// tapers it and stores it.
class AddBranchContext : public PlantEditorContext
{
public:
    AddBranchContext();
    ~AddBranchContext() override;

    /// The end of the next cell, in plant co-ordinates.
    virtual Vector3D target_point(const Vector3D& mouse, WorldViewPort* port);
    /// The next cell of the branch at the mouse point.
    virtual void add_cell(WorldViewPort* port);
    /// The node in front of the nearest cell and the branch's suite.
    virtual bool start_branch(const GPoint& point, WorldViewPort* port);
    /// The branch as one undoable insertion; `leaving_tool` while another
    /// tool is being chosen, which then comes, not the editor's own.
    void finish_branch(bool leaving_tool = false);
    /// Left with a branch being drawn: what is drawn of it stays, as the
    /// right button stores it; a branch begun but not drawn is taken out.
    void shut_down() override;
    virtual void draw_rubber(GRenderer& renderer, const Vector3D& last);
    GString status_prompt() const override
    {
        return "Click the point of the plant where the branch starts, then each point of the "
               "branch; the right button ends it.";
    }

    void onMouseMove(unsigned flags, GPoint point, WorldViewPort* port) override;
    bool onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port) override;
    void onRButtonDown(unsigned flags, GPoint point, WorldViewPort* port) override;
    void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port) override;
    void onSetCursor(const GPoint& point) override;
    bool stop_dragging(const GPoint& point) override;
    GString getDefaultContext() const override { return GString("AddBranchContext"); }
    void do_draw(GRenderer& renderer, RendererType type) override;

    CellSuite* get_branch() const { return branch.get(); }
    const Cellsmith::CellPicker& get_picker() const { return picker; }
    const Cellsmith::PlacementMode& get_placement() const { return placement; }

    APP_ACTION_FRAME()

protected:
    /// The branch's state and the picker forgotten.
    void reset_branch();
    /// The attachment cell's start in world co-ordinates, or the plant's
    /// origin.
    Vector3D reference_point() const;
    /// Finished: this context current again.
    void make_current_again();

    Cellsmith::PlacementMode placement;
    Vector3D mouse_point;
    TGPointer<CellSuite> branch;
    Cellsmith::CellPicker picker;
    bool with_stalk = true;
};

/// A billboard on a stalk: the first click lays the stalk, the second the
/// board.
class AddBillboardContext : public AddBranchContext
{
public:
    AddBillboardContext();
    ~AddBillboardContext() override;

    void add_cell(WorldViewPort* port) override;
    void draw_rubber(GRenderer& renderer, const Vector3D& last) override;
    GString status_prompt() const override
    {
        return "Click the point of the plant where the billboard grows, then where it stands; "
               "its size follows the pointer.";
    }

    float get_size() const { return size; }

    APP_ACTION_FRAME()

protected:
    /// The stalk laid when the branch is empty; true when the branch holds
    /// the stalk alone, so the second cell goes on.
    bool stalk_laid();
    /// The second cell done: stored, and the context current again.
    void done();

    float size = 1.0f;
    std::unique_ptr<FlipBoard> preview;
};

/// A tuft of fuzzy foliage on a stalk, as large as the last preview.
class AddAirbrushContext : public AddBillboardContext
{
public:
    AddAirbrushContext();
    ~AddAirbrushContext() override;

    void add_cell(WorldViewPort* port) override;
    GString status_prompt() const override
    {
        return "Click the point of the plant where the tuft grows, then where it stands; its "
               "size follows the pointer.";
    }

    APP_ACTION_FRAME()
};
