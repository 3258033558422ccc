// The view-port contexts that edit the nodes of skeleton lines: cutting a
// line at the segment under a click, inserting a node into a segment or
// extending an open line from an end node by a drag, selecting nodes with
// a band (Shift extends the run, Ctrl toggles), deleting the band's nodes
// or the node under the release. Every change is an undoable skeleton
// command. MoveNodesSkeletonEditorContext is the tool-bar action "Move Nodes": it
// makes current the move-nodes context registered
// (MoveNodesSkeletonEditorContextRegistrator) for the class of the selected
// item, or for its nearest registered base class. MoveSelectedSkeletonNodesContext
// is the one registered for skeleton lines: it drags the selected nodes with
// the move manipulator, the unselected neighbours following by a smooth
// falloff when the line asks for soft manipulation.
#pragma once

#include "plugins/Spinecraft/SkeletonCommands.h"

#include "app/viewports/MoveContexts.h"
#include "app/viewports/SelectionContext.h"
#include "base/GObject.h"
#include "base/TGVector.h"
#include "math/Vector3D.h"

#include <vector>

class GCursor;
class GMetaClass;
class ProjectableBrokenLine3D;

namespace SkeletonNodeHits
{
/// The segment of the line under the pixel as its in_line answers (0 for
/// none, the vertex count for the closing segment), tested through a copy
/// of the view port's projector carrying the line's matrix.
int Segment(ProjectableBrokenLine3D& line, WorldViewPort* port, const GPoint& pixel);
/// The first vertex under the pixel, or -1.
int Node(ProjectableBrokenLine3D& line, WorldViewPort* port, const GPoint& pixel);
} // namespace SkeletonNodeHits

/// "Cut Skeleton": a click on a segment of a skeleton line cuts it there.
class CutSkeletonEditorContext : public SelectionContext
{
public:
    CutSkeletonEditorContext();
    ~CutSkeletonEditorContext() override;

    void make_current() override;
    bool onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port) override;
    void onLButtonDblClk(unsigned flags, GPoint point, WorldViewPort* port) override;
    void onSetCursor(const GPoint& point) override;
    bool modify_menu(GEnhancedMenu* menu) override;
    GString getDefaultContext() const override { return GString("SelectionContext"); }
    /// The selected line's vertices as points of size 4 in its colour.
    void do_draw(GRenderer& renderer, RendererType type) override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    HCURSOR cursor;
};

/// "Add Nodes": a drag from a segment inserts a node there, a drag from an
/// end node of an open line extends it.
class AddNodeSkeletonEditorContext : public SelectionContext
{
public:
    AddNodeSkeletonEditorContext();
    ~AddNodeSkeletonEditorContext() override;

    /// The new node's location under the point, in the line's local
    /// co-ordinates; false without a line or a start.
    virtual bool calculate_node_location(const GPoint& point, WorldViewPort* port);
    virtual void do_insert_node();
    bool may_add_node() const { return segment > 0 || (segment == 0 && end_node != -1); }

    void make_current() override;
    bool need_start_manipulation(const GPoint& point) override;
    bool during_dragging(const GPoint& point) override;
    bool stop_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;
    void onSetCursor(const GPoint& point) override;
    void do_draw(GRenderer& renderer, RendererType type) override;
    bool modify_menu(GEnhancedMenu* menu) override;
    GString getDefaultContext() const override { return GString("SelectionContext"); }

    ProjectableBrokenLine3D* get_target_line() const { return target_line.get(); }
    int get_segment() const { return segment; }
    int get_end_node() const { return end_node; }
    const Vector3D& get_new_node_location() const { return new_node_location; }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    HCURSOR cursor;
    Vector3D new_node_location;
    int segment = 0;
    int end_node = -1;
    TGPointer<ProjectableBrokenLine3D> target_line;
};

/// Selects nodes of the selected skeleton line with a band or a click.
class SelectNodesSkeletonEditorContext : public G3DObjectMoveContext
{
public:
    SelectNodesSkeletonEditorContext();
    ~SelectNodesSkeletonEditorContext() override;

    /// Selects the nodes in the band (or the one under the point), applies
    /// the modifier of the drag; the number selected.
    virtual int collect_selected_nodes(ProjectableBrokenLine3D* line);

    void make_current() override;
    bool start_dragging(const GPoint& point) override;
    bool during_dragging(const GPoint& point) override;
    /// The line itself never moves.
    void change_loc_matr(Vector3D) override {}
    void onSetCursor(const GPoint& point) override;
    void do_draw(GRenderer& renderer, RendererType type) override;
    bool modify_menu(GEnhancedMenu* menu) override;

    ProjectableBrokenLine3D* get_target_line() const { return target_line.get(); }
    const TGVector<int>& get_selected_indices() const { return selected_indices; }
    const TGVector<Vector3D>& get_selected_points() const { return selected_points; }

    APP_ACTION_FRAME()

protected:
    enum ModifierMode
    {
        Plain = 0,
        Shift = 1,
        Ctrl = 2
    };
    void process_shift(int index);
    void process_ctrl(int index);

    HCURSOR cursor = nullptr;
    TGPointer<ProjectableBrokenLine3D> target_line;
    TGVector<Vector3D> selected_points{4};
    TGVector<int> selected_indices{4};
    int rect_min_x = 0, rect_max_x = 0, rect_min_y = 0, rect_max_y = 0;
    std::vector<bool> selected;
    std::vector<bool> previous_selection;
    int modifier_mode = Plain;
    /// The drag's current point.
    GPoint current_point;
};

/// "Delete Nodes": the band's nodes, or the node under the release, go.
class DeleteNodeSkeletonEditorContext : public SelectNodesSkeletonEditorContext
{
public:
    DeleteNodeSkeletonEditorContext();
    ~DeleteNodeSkeletonEditorContext() override;

    /// Deletes the selected nodes by one command; what its Do answers.
    virtual bool delete_selection();

    bool start_dragging(const GPoint& point) override;
    bool stop_dragging(const GPoint& point) override;
    GString getDefaultContext() const override { return GString("SelectionContext"); }

    APP_ACTION_FRAME_WITH_HELP()
};

class MoveNodesSkeletonEditorContext : public ManipulationToolAction<MoveNodesSkeletonEditorContext>
{
public:
    static constexpr const char* kName = "MoveNodesSkeletonEditorContext";
    MoveNodesSkeletonEditorContext();
    ~MoveNodesSkeletonEditorContext() override;

    GString getDefaultContext() const override { return GString("SelectionContext"); }

    static const GMetaClass* SelectMoveNodesSkeletonEditorContextFor(const GMetaClass* item_class)
    {
        return SelectFor(item_class);
    }
    static AbstractContext* GetMoveNodesSkeletonEditorContextFor(const GMetaClass* item_class)
    {
        return GetFor(item_class);
    }
    static AbstractContext* GetMoveNodesSkeletonEditorContextFor(const GObject* item)
    {
        return GetFor(item);
    }
    /// The registry of move-nodes contexts by selector-item class.
    static GClassRegistry& Registry();

    APP_ACTION_FRAME_WITH_HELP()
};

/// Binds a move-nodes context class (first) to a selector-item class while it lives.
using MoveNodesSkeletonEditorContextRegistrator =
    GClassRegistrator<&MoveNodesSkeletonEditorContext::Registry>;
extern template class GClassRegistrator<&MoveNodesSkeletonEditorContext::Registry>;

/// Drags the selected nodes of the selected skeleton line with the move
/// manipulator; a drag is one MoveNodesSkeletonCommand.
class MoveSelectedSkeletonNodesContext : public SelectNodesSkeletonEditorContext,
                                         public SkeletonNodeSelection
{
public:
    enum State
    {
        Selecting = 0,
        Moving = 1
    };
    MoveSelectedSkeletonNodesContext();
    ~MoveSelectedSkeletonNodesContext() override;

    /// Empties the node selection and snapshots the line's local vertices.
    virtual void reset();
    /// Records the drag since the snapshot as one command.
    virtual void move_command();
    virtual void set_context_state(int state) { context_state = state; }
    int get_context_state() const { return context_state; }
    void clear_selected_nodes() override;

    void make_current() override;
    void shut_down() override;
    /// "MoveNodesSkeletonEditorContext" while every selected object is a
    /// skeleton line, else "SelectionContext".
    GString getDefaultContext() const override;
    void do_draw(GRenderer& renderer, RendererType type) override;
    /// The mean of the selected nodes.
    Vector3D get_pivot_point() override;
    /// Adds a world shift to the selected nodes (and, soft, to their
    /// neighbours by their weights).
    void change_loc_matr(Vector3D shift) override;
    bool start_dragging(const GPoint& point) override;
    bool during_dragging(const GPoint& point) override;
    bool stop_dragging(const GPoint& point) override;
    /// Every vertex back to the snapshot.
    bool cancel_dragging(const GPoint& point) override;
    bool need_start_manipulation(const GPoint& point) override
    {
        return CommonManipulatorContext::need_start_manipulation(point);
    }
    void run_right_button_menu(const GPoint& point) override
    {
        SelectionContext::run_right_button_menu(point);
    }

    const TGVector<Vector3D>& get_start_positions() const { return start_positions; }

    APP_ACTION_FRAME()

protected:
    TGVector<Vector3D> start_positions{4};
    int context_state = Selecting;
    int adjacent_points = 0;
    /// The share of a move each vertex receives; empty for none.
    std::vector<float> weights;

private:
    int get_adjacent_points_number() const;
    float get_shift_coeff(int distance) const;
    void prepare_soft_manipulation_data();
};

/// The manipulator of the node-moving context, with its cursor.
class MoveSkeletonNodesSelectorItem : public ManipulatorSelectorItem
{
public:
    MoveSkeletonNodesSelectorItem();
    MoveSkeletonNodesSelectorItem(const MoveSkeletonNodesSelectorItem&) = default;
    MoveSkeletonNodesSelectorItem& operator=(const MoveSkeletonNodesSelectorItem&) = default;
    ~MoveSkeletonNodesSelectorItem() override;
    /// Cursor 106 of this module, loaded anew.
    const GCursor* get_sel_cursor() override;

    G_DECLARE_META()
};
