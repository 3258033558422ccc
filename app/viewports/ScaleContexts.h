// The scale tool. ScaleContext is the tool button's action: it makes
// current the context registered (ScaleContextRegistrator) for the class of
// the selected item or its nearest registered base: the object context for
// one scene object, the group context for several. A vertical drag scales
// the selection by the growth of one pixel of its box on screen per pixel
// of motion (up enlarges, down shrinks), the arrow keys by one pixel's
// growth; shrinking stops when every shrinking axis of the box measures
// 2 pixels or less. The factors act along each object's own axes.
//
// The three tool buttons dispatch through `ManipulationDispatch` (`ManipulatorContext.h`), each
// with an index of its own filled by its registrator (`MoveContextRegistrator`,
// `ScaleContextRegistrator`, `RotateContextRegistrator`); the scale and rotate contexts answer
// "ScaleContext" and "RotateContext" as their default contexts and share the move tool's rule for
// keys (nothing while a mouse drag runs).
//
// `CommonScaleContext` (cube heads, restrictions from `getScaleRestrictions`; bit 8 frees every
// axis and makes every step uniform) measures its box on screen from the box's first corner by each
// edge's length along all three axes; one pixel grows an extent n by (n + 2) / n, and a vertical
// drag of d pixels scales by the smallest of the three growths to the |d| (up enlarges), along the
// picked handle's axis or the free ones; an arrow key is one pixel's growth. A shrinking step that
// would leave every shrinking axis at 2 pixels or less is dropped, and a step whose growth is not
// finite (a box of no extent on screen) changes nothing.
//
// `G3DObjectScaleContext` scales along the object's own axes about its centre (local × step) and
// keeps its world box on the object by the step as seen in world space (G · step · G⁻¹);
// `GroupScaleContext` scales about the group's centre (type 3) or, after Tab, each object about its
// own (type 2).
#pragma once

#include "app/viewports/ManipulatorContext.h"
#include "math/GBox.h"

class ScaleContext : public ManipulationToolAction<ScaleContext>
{
public:
    static constexpr const char* kName = "ScaleContext";
    ScaleContext();
    ~ScaleContext() override;

    static const GMetaClass* SelectScaleContextFor(const GMetaClass* c) { return SelectFor(c); }
    static AbstractContext* GetScaleContextFor(const GMetaClass* c) { return GetFor(c); }
    static AbstractContext* GetScaleContextFor(const GObject* item) { return GetFor(item); }
    /// The registry of the scale contexts by selector-item class.
    static GClassRegistry& Registry();

    APP_ACTION_FRAME_WITH_HELP()
};

/// Binds a scale context class (first) to a selector-item class while it lives.
using ScaleContextRegistrator = GClassRegistrator<&ScaleContext::Registry>;
extern template class GClassRegistrator<&ScaleContext::Registry>;

/// The gizmo item of the scale contexts: the scale cursor over every part.
class ScaleContextSelectorItem : public ManipulatorSelectorItem
{
public:
    ScaleContextSelectorItem();
    ~ScaleContextSelectorItem() override;
    const GCursor* get_sel_cursor() override;
    static const GCursor& ScaleCursor();

    G_DECLARE_META()
};

class CommonScaleContext : public CommonManipulatorContext
{
public:
    /// The growth of one pixel widens the measured extent by this much.
    static constexpr double kGrowthPixels = 2;
    /// Shrinking stops at this extent on screen.
    static constexpr double kSmallestPixels = 2;
    /// The smallest factor that reaches a matrix.
    static constexpr double kSmallestFactor = 1e-9;

    CommonScaleContext();
    ~CommonScaleContext() override;

    bool during_dragging(const GPoint& point) override;
    bool isAxisEnabled(unsigned char axis) override;
    GString getDefaultContext() const override { return GString("ScaleContext"); }
    Vector3D getAdjustDeltaByKey(unsigned key) override;
    /// The growth factor of one pixel for each edge of the box on screen;
    /// an edge of no extent on screen gives an infinite factor.
    virtual Vector3D getPixelSizeScaling(GBox box);
    /// The box that measures the selection on screen: here the unit box.
    virtual GBox getBBox() { return GBox(); }

    APP_ACTION_FRAME()

protected:
    short get_restrictions(G3DObjectSelectorItem* item) override;
    const GCursor& tool_cursor() override { return ScaleContextSelectorItem::ScaleCursor(); }
    /// A step scales only by finite factors above 0: a box of no extent on
    /// screen has no finite growth.
    void step_by(const Vector3D& factor) override;
    /// Scaling by the factor about the centre; factors at or below 0 are
    /// kept above it.
    Matrix3D scale_matrix(const Vector3D& centre, Vector3D factor);
    /// False when the step would leave every shrinking axis of the box at
    /// 2 pixels or less on screen; enlarging is never refused.
    bool can_scale(GBox box, const Matrix3D& step, const Vector3D& factor);

private:
    /// The extents in pixels of the three edges, measured from the box's
    /// origin by the edge's length along all three axes.
    Vector3D measured_extents(const GBox& box);
};

class G3DObjectScaleContext : public CommonScaleContext
{
public:
    G3DObjectScaleContext();
    ~G3DObjectScaleContext() override;
    bool start_manipulation(const GPoint& point, int part) override;
    void change_loc_matr(Vector3D factor) override;
    GBox getBBox() override { return object_box; }

    APP_ACTION_FRAME()

protected:
    unsigned long get_manipulation_type() override { return Scale; }

    /// The object's bounding box in world coordinates, kept on the object
    /// by every step.
    GBox object_box;
};

class GroupScaleContext : public GroupManipulation<CommonScaleContext>
{
public:
    GroupScaleContext();
    ~GroupScaleContext() override;
    bool start_manipulation(const GPoint& point, int part) override;
    void change_loc_matr(Vector3D factor) override;
    GBox getBBox() override { return group_box; }

    APP_ACTION_FRAME()

protected:
    unsigned long get_manipulation_type() override { return group_manipulation(Scale); }

    GBox group_box;

    DECLARE_MESSAGE_MAP()
};
