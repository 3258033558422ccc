// The rotate tool. RotateContext is the tool button's action: it makes
// current the context registered (RotateContextRegistrator) for the class
// of the selected item or its nearest registered base: the object context
// for one scene object, the group context for several. A drag across the
// whole view port turns by angle_sensitivity (π): vertical motion about
// the first free axis of X and Y, horizontal motion about Z (or about Y
// when X and Y are free); the arrow keys turn by one pixel's angle. An
// object turns in world space about its own centre, around the world's or
// its own axes; a group about its common centre, or each object in place.
//
// `CommonRotateContext` (ball heads, only Z free by default) turns by π across the whole view port:
// vertical motion about the first free axis of X and Y, horizontal about Z (or Y when X and Y are
// free); an arrow key turns by π / height about the free axes the item allows, so an axis freed for
// another object does not tilt one that turns about Z only. `G3DObjectRotateContext` turns the
// object in world space about its world centre around the renderer's manipulation frame (its own
// axes, or after Tab the world's): local becomes P⁻¹ · R · P · local, P the parent's world matrix.
// `GroupRotateContext` turns the selection rigidly about the group's centre (type 5) or each object
// in place about its own axes (type 4). The group contexts' switch is also command
// `ID_GROUP_PIVOT_POINT` of their message maps; the right-button menu item waits for the enhanced
// menu. The benchmark prints a rotate step on 10,000 objects against a plain loop of the same
// matrix products.
#pragma once

#include "app/viewports/ManipulatorContext.h"

class RotateContext : public ManipulationToolAction<RotateContext>
{
public:
    static constexpr const char* kName = "RotateContext";
    RotateContext();
    ~RotateContext() override;

    static const GMetaClass* SelectRotateContextFor(const GMetaClass* c) { return SelectFor(c); }
    static AbstractContext* GetRotateContextFor(const GMetaClass* c) { return GetFor(c); }
    static AbstractContext* GetRotateContextFor(const GObject* item) { return GetFor(item); }
    /// The registry of the rotate contexts by selector-item class.
    static GClassRegistry& Registry();

    APP_ACTION_FRAME_WITH_HELP()
};

/// Binds a rotate context class (first) to a selector-item class while it lives.
using RotateContextRegistrator = GClassRegistrator<&RotateContext::Registry>;
extern template class GClassRegistrator<&RotateContext::Registry>;

/// The gizmo item of the rotate contexts: the rotate cursor over every part.
class RotateContextSelectorItem : public ManipulatorSelectorItem
{
public:
    RotateContextSelectorItem();
    ~RotateContextSelectorItem() override;
    const GCursor* get_sel_cursor() override;
    static const GCursor& RotateCursor();

    G_DECLARE_META()
};

class CommonRotateContext : public CommonManipulatorContext
{
public:
    CommonRotateContext();
    ~CommonRotateContext() override;

    bool during_dragging(const GPoint& point) override;
    bool need_start_manipulation(const GPoint& point) override
    {
        return CommonManipulatorContext::need_start_manipulation(point);
    }
    /// The angles (about X, Y, Z) of one key step: one pixel of vertical
    /// motion, about the free axes the item's restrictions allow.
    Vector3D getAdjustDeltaByKey(unsigned key) override;
    GString getDefaultContext() const override { return GString("RotateContext"); }
    float get_angle_sensitivity() const { return angle_sensitivity; }

    APP_ACTION_FRAME()

protected:
    short get_restrictions(G3DObjectSelectorItem* item) override;
    const GCursor& tool_cursor() override { return RotateContextSelectorItem::RotateCursor(); }
    /// The rotation by the angles about the line through the centre along
    /// each axis: the one about Z first, then X, then Y.
    static Matrix3D rotation(const Vector3D& centre, const Vector3D axes[3],
                             const Vector3D& angles);
    /// Turns the object in world space by r: its global matrix becomes
    /// r times the old one.
    static void TurnObject(G3D_Object& object, const Matrix3D& r);
    /// The axes of the manipulation frame in world space, as the view
    /// port's renderer sees it; false without a renderer.
    bool frame_axes(Vector3D axes[3]);

    /// The angle of a motion across the whole view port.
    float angle_sensitivity = 3.14159274f;
};

class G3DObjectRotateContext : public CommonRotateContext
{
public:
    G3DObjectRotateContext();
    ~G3DObjectRotateContext() override;
    void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port) override;
    void change_loc_matr(Vector3D angles) override;

    APP_ACTION_FRAME()

protected:
    unsigned long get_manipulation_type() override { return Rotation; }
};

class GroupRotateContext : public GroupManipulation<CommonRotateContext>
{
public:
    GroupRotateContext();
    ~GroupRotateContext() override;
    bool start_manipulation(const GPoint& point, int part) override;
    void change_loc_matr(Vector3D angles) override;

    APP_ACTION_FRAME()

protected:
    unsigned long get_manipulation_type() override { return group_manipulation(Rotation); }

    DECLARE_MESSAGE_MAP()
};
