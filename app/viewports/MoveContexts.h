// The move tool. MoveContext is the tool button's action: it makes current
// the context registered (MoveContextRegistrator) for the class of the
// selected item, or for its nearest registered base class: the object
// context for one scene object, the group context for several, whatever a
// plug-in registered for its own items. The move contexts turn mouse drags
// and arrow keys into displacements in the world: along a gizmo axis, or
// parallel to the screen on the free axes; PivotPointMoveContext moves one
// object's pivot instead of the object.
//
// `MoveContext` (the tool button) makes current the context registered with
// `MoveContextRegistrator` for the selected item's class or its nearest registered base (a
// `GMetaIndex` of its own): `G3DObjectMoveContext` for `G3DObjectSelectorItem`, `GroupMoveContext`
// for `SelectorItemList`; plug-ins register their own. Every move context answers "MoveContext" as
// its default context, so a selection change dispatches again, and the button shows pressed. A drag
// moves the target by the screen motion at the pivot's depth, filtered to the picked axis or the
// free ones in the manipulation frame; an arrow key is one pixel's step and one undo step (nothing
// while a mouse drag runs, and no closing step when the start is refused). `PivotPointMoveContext`
// (Insert; Insert or Esc go back) moves only the pivot, recorded by `G3DObjectCenterCommand`.
#pragma once

#include "app/viewports/ManipulatorContext.h"
#include "scene3d/module/Forward.h"

class GMetaClass;

class MoveContext : public ManipulationToolAction<MoveContext>
{
public:
    static constexpr const char* kName = "MoveContext";
    MoveContext();
    ~MoveContext() override;

    static const GMetaClass* SelectMoveContextFor(const GMetaClass* c) { return SelectFor(c); }
    static AbstractContext* GetMoveContextFor(const GMetaClass* c) { return GetFor(c); }
    static AbstractContext* GetMoveContextFor(const GObject* item) { return GetFor(item); }
    /// The registry of the move contexts by selector-item class.
    static GClassRegistry& Registry();

    APP_ACTION_FRAME_WITH_HELP()
};

/// Binds a move context class (first) to a selector-item class while it lives.
using MoveContextRegistrator = GClassRegistrator<&MoveContext::Registry>;
extern template class GClassRegistrator<&MoveContext::Registry>;

/// The gizmo item of the move contexts: the move cursor over every part.
class MoveContextSelectorItem : public ManipulatorSelectorItem
{
public:
    MoveContextSelectorItem();
    ~MoveContextSelectorItem() override;
    const GCursor* get_sel_cursor() override;
    static const GCursor& MoveCursor();

    G_DECLARE_META()
};

class CommonMoveContext : public CommonManipulatorContext
{
public:
    CommonMoveContext();
    ~CommonMoveContext() override;

    bool during_dragging(const GPoint& point) override;
    Vector3D getAdjustDeltaByKey(unsigned key) override;
    GString getDefaultContext() const override { return GString("MoveContext"); }

    APP_ACTION_FRAME()

protected:
    short get_restrictions(G3DObjectSelectorItem* item) override;
    const GCursor& tool_cursor() override { return MoveContextSelectorItem::MoveCursor(); }
    /// 1, or in a perspective view the depth factor at the pivot.
    double drag_factor(GRenderer& renderer);
    /// Moves one object's origin by w in world coordinates.
    static void MoveObject(G3D_Object& object, const Vector3D& w);
};

class G3DObjectMoveContext : public CommonMoveContext
{
public:
    G3DObjectMoveContext();
    ~G3DObjectMoveContext() override;
    void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port) override;
    void change_loc_matr(Vector3D w) override;

    APP_ACTION_FRAME()

protected:
    unsigned long get_manipulation_type() override { return Position; }
};

class GroupMoveContext : public CommonMoveContext
{
public:
    GroupMoveContext();
    ~GroupMoveContext() override;
    void change_loc_matr(Vector3D w) override;

    APP_ACTION_FRAME()

protected:
    unsigned long get_manipulation_type() override { return Position; }
};

class PivotPointMoveContext : public CommonMoveContext
{
public:
    PivotPointMoveContext();
    ~PivotPointMoveContext() override;

    GString getDefaultContext() const override { return GString("SelectionContext"); }
    bool isEnable() override;
    bool start_manipulation(const GPoint& point, int part) override;
    bool stop_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;
    void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port) override;
    Vector3D get_pivot_point() override;
    void change_loc_matr(Vector3D w) override;
    virtual void set_pivot_point();

    APP_ACTION_FRAME()

protected:
    Vector3D dragged_pivot;
    Vector3D start_pivot;
};
