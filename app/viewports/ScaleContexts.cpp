/*
 * Turns mouse drags and arrow keys into scale factors for the selected scene objects.
 * CommonScaleContext works out a factor per axis from the on-screen size of getBBox(), clears the
 * axes that may not move, and passes the result through step_by() to the subclass's
 * change_loc_matr(). The object and group contexts each record a world box when a manipulation
 * starts and update it with the steps they apply, so the next factor and the shrink limit follow
 * the current size. A context must therefore pass start_manipulation() before its box means
 * anything.
 */
#include "app/viewports/ScaleContexts.h"

#include "app/AppResource.h"
#include "base/GRTTIObject.h"
#include "gui/dialogs/GMenu.h"
#include "math/VectorAxis.h"
#include "platform/mfc/afxcmd.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>
#include <limits>

APP_ACTION_IMPLEMENT(ScaleContext, SelectionContext)
APP_ACTION_IMPLEMENT_HELP(ScaleContext, 37066)
G_IMPLEMENT_META(ScaleContextSelectorItem, ManipulatorSelectorItem, &g_hAppModule)
APP_ACTION_IMPLEMENT_ABSTRACT(CommonScaleContext, CommonManipulatorContext)
APP_ACTION_IMPLEMENT(G3DObjectScaleContext, CommonScaleContext)
APP_ACTION_IMPLEMENT(GroupScaleContext, CommonScaleContext)

BEGIN_MESSAGE_MAP(GroupScaleContext, CommonScaleContext)
ON_COMMAND(ID_GROUP_PIVOT_POINT, OnGroupPivotPoint)
ON_UPDATE_COMMAND_UI(ID_GROUP_PIVOT_POINT, OnUpdateGroupPivotPoint)
END_MESSAGE_MAP()

namespace
{
// These constants exist for what their constructors do during static initialisation: they enter
// each context under the selector-item class it serves.
const ScaleContextRegistrator gObjectScales(&G3DObjectScaleContext::gMetaClass_,
                                            &G3DObjectSelectorItem::gMetaClass_);
const ScaleContextRegistrator gGroupScales(&GroupScaleContext::gMetaClass_,
                                           &SelectorItemList::gMetaClass_);
const ObjectSelectorItemRegistrator gScaleGizmos(ScaleContextSelectorItem::gMetaClass_,
                                                 CommonScaleContext::gMetaClass_);

bool Finite(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// ---------------------------------------------------------------- ScaleContext

ScaleContext::ScaleContext() = default;

ScaleContext::~ScaleContext() = default;

GClassRegistry& ScaleContext::Registry()
{
    // A function-local static is built on first use, so registrators in any source file can reach
    // it during static initialisation, whatever order the files start in.
    static GClassRegistry registry;
    return registry;
}

// Pairs with the extern template declaration in the header, so the registrator's members are
// instantiated once, here.
template class GClassRegistrator<&ScaleContext::Registry>;

// ---------------------------------------------------------------- ScaleContextSelectorItem

ScaleContextSelectorItem::ScaleContextSelectorItem() = default;

ScaleContextSelectorItem::~ScaleContextSelectorItem() = default;

const GCursor& ScaleContextSelectorItem::ScaleCursor()
{
    static const GCursor cursor("IDC_SCALE_OBJECT");
    return cursor;
}

const GCursor* ScaleContextSelectorItem::get_sel_cursor()
{
    return &ScaleCursor();
}

// ---------------------------------------------------------------- CommonScaleContext

CommonScaleContext::CommonScaleContext()
{
    gizmo_kind = 1;
}

CommonScaleContext::~CommonScaleContext() = default;

short CommonScaleContext::get_restrictions(G3DObjectSelectorItem* item)
{
    // Without an item there is nothing to restrict, so the mask is 0.
    return item ? item->getScaleRestrictions() : short(0);
}

bool CommonScaleContext::isAxisEnabled(unsigned char axis)
{
    // The argument is an axis bit (1, 2 or 4), not an index. Under UniformOnly each axis counts as
    // enabled, because blocking one would make the step non-uniform.
    return CommonManipulatorContext::isAxisEnabled(axis) ||
           (getRestrictions() & G3DObjectSelectorItem::UniformOnly) != 0;
}

Vector3D CommonScaleContext::measured_extents(const GBox& box)
{
    WorldViewPort* port = get_viewport();
    // Zero extents make the growth infinite, which step_by() then drops, so without a viewport
    // nothing is scaled.
    if (!port)
        return Vector3D(0, 0, 0);
    auto project = [port](const Vector3D& p)
    { return port->getPoint(port->pointFromWorldToLocal(p)); };
    const Vector3D origin = box.get_vertex(0);
    const Vector2D a = project(origin);
    const double lengths[3] = {box.getXlen(), box.getYlen(), box.getZlen()};
    Vector3D n;
    for (int i = 0; i < 3; ++i)
    {
        // The offset runs along all three axes at once, so an edge that points straight at the
        // viewer still gets a length on screen.
        const Vector2D b = project(origin + Vector3D(lengths[i], lengths[i], lengths[i]));
        AxisValue(n, i) = std::hypot(b.x - a.x, b.y - a.y);
    }
    return n;
}

Vector3D CommonScaleContext::getPixelSizeScaling(GBox box)
{
    Vector3D s = measured_extents(box);
    for (int i = 0; i < 3; ++i)
    {
        double& n = AxisValue(s, i);
        // A 100-pixel extent gives 102 / 100 = 1.02 and a 10-pixel one gives 1.2, so small boxes
        // grow faster per pixel. The infinity stands in for a division by zero.
        n = n > 0 ? (n + kGrowthPixels) / n : std::numeric_limits<double>::infinity();
    }
    return s;
}

Matrix3D CommonScaleContext::scale_matrix(const Vector3D& centre, Vector3D factor)
{
    for (int i = 0; i < 3; ++i)
    {
        double& f = AxisValue(factor, i);
        // A negative factor would mirror the object and a zero one would flatten it into a matrix
        // with no inverse, so both end at 1e-9.
        if (f < 0)
            f = kSmallestFactor;
        if (std::fabs(f) < kSmallestFactor)
            f = std::copysign(kSmallestFactor, f);
    }
    // Read from right to left: the centre moves to the origin, the scale acts there, and the
    // centre moves back, so it stays fixed.
    return Matrix3D::shift(centre) * Matrix3D::scale(factor) * Matrix3D::shift(-centre);
}

bool CommonScaleContext::can_scale(GBox box, const Matrix3D& step, const Vector3D& factor)
{
    if (factor.x >= 1 && factor.y >= 1 && factor.z >= 1)
        return true;
    // The box is a by-value copy, so testing a step leaves the caller's box as it was.
    box.modify(step);
    Vector3D n = measured_extents(box);
    Vector3D f = factor;
    for (int i = 0; i < 3; ++i)
        if (AxisValue(f, i) < 1 && AxisValue(n, i) > kSmallestPixels)
            return true;
    return false;
}

bool CommonScaleContext::during_dragging(const GPoint& point)
{
    if (!isManipulating())
        return SelectionContext::during_dragging(point);
    WorldViewPort* port = get_viewport();
    // Screen y grows downwards, so d is positive when the mouse has moved up since the last
    // handled point.
    const int d = getLastPoint().y - point.y;
    double f = 1;
    if (port && port->get_resolution().y != 0 && d != 0)
    {
        const Vector3D s = getPixelSizeScaling(getBBox());
        // The smallest growth belongs to the longest extent. Extents of 100, 50 and 200 pixels
        // give 1.02, 1.04 and 1.01, so d = 10 scales by 1.01^10, about 1.105, and d = -10 by its
        // inverse. An infinite growth loses to any finite one.
        f = std::min(
            {std::pow(s.x, std::abs(d)), std::pow(s.y, std::abs(d)), std::pow(s.z, std::abs(d))});
        if (d < 0)
            f = 1 / f;
    }
    Vector3D step(f, f, f);
    const bool onHandle = handle_part == ManipulatorSelectorItem::PartX ||
                          handle_part == ManipulatorSelectorItem::PartY ||
                          handle_part == ManipulatorSelectorItem::PartZ;
    for (int i = 0; i < 3; ++i)
    {
        const unsigned char bit = (unsigned char)(1 << i);
        // A picked handle leaves only its own axis, otherwise the free axes in MC_Flag count;
        // UniformOnly overrules both. Comparing handle_part with the bit relies on the Part values
        // being the axis bits.
        if (!(getRestrictions() & G3DObjectSelectorItem::UniformOnly) &&
            (onHandle ? handle_part != bit : !(MC_Flag & bit)))
            AxisValue(step, i) = 1;
        if (!isAxisEnabled(bit))
            AxisValue(step, i) = 1;
    }
    // Stored even if the step is then refused, so the next move measures only its own distance.
    setLastPoint(point);
    step_by(step);
    context_redraw_all(true);
    return true;
}

void CommonScaleContext::step_by(const Vector3D& factor)
{
    // An infinite growth, or the 0 that comes from inverting it, stops here before it can reach a
    // matrix.
    if (Finite(factor) && factor.x > 0 && factor.y > 0 && factor.z > 0)
        change_loc_matr(factor);
}

Vector3D CommonScaleContext::getAdjustDeltaByKey(unsigned key)
{
    Vector3D s = getPixelSizeScaling(getBBox());
    const bool allFree = (MC_Flag & FreeAxes) == FreeAxes;
    for (int i = 0; i < 3; ++i)
        if (!(MC_Flag & (1 << i)))
            AxisValue(s, i) = 1;
    Vector3D step(1, 1, 1);
    int axis = 0;
    bool less = false;
    if (key_axis(key, axis, less))
        AxisValue(step, axis) = less ? 1 / AxisValue(s, axis) : AxisValue(s, axis);
    if (allFree || (getRestrictions() & G3DObjectSelectorItem::UniformOnly))
    {
        const double mn = std::min({step.x, step.y, step.z});
        const double mx = std::max({step.x, step.y, step.z});
        // At most one component differs from 1 here. For (1, 0.98, 1) the minimum is the change;
        // for (1, 1.02, 1) the minimum is 1, so the maximum is taken.
        const double u = mn != 1 ? mn : mx;
        step = Vector3D(u, u, u);
    }
    for (int i = 0; i < 3; ++i)
        if (!isAxisEnabled((unsigned char)(1 << i)))
            AxisValue(step, i) = 1;
    return step;
}

// ---------------------------------------------------------------- G3DObjectScaleContext

G3DObjectScaleContext::G3DObjectScaleContext() = default;

G3DObjectScaleContext::~G3DObjectScaleContext() = default;

bool G3DObjectScaleContext::start_manipulation(const GPoint& point, int part)
{
    G3DObjectSelectorItem* item = single_item.get();
    G3D_Object* object = item ? item->g3D_Object() : nullptr;
    if (!object)
        return false;
    object_box = object->bounding_box();
    // Brings the box from the object's own frame into the world, where measured_extents() expects
    // it.
    object_box.modify(object->make_global());
    return CommonScaleContext::start_manipulation(point, part);
}

void G3DObjectScaleContext::change_loc_matr(Vector3D factor)
{
    G3DObjectSelectorItem* item = single_item.get();
    G3D_Object* object = item ? item->g3D_Object() : nullptr;
    if (!object)
        return;
    const Matrix3D step = scale_matrix(object->get_center(), factor);
    // The step acts in the object's own frame; the box is in the world's.
    const Matrix3D global = object->make_global();
    // For an object turned 90 degrees about z, doubling its own x appears in the world as doubling
    // y. The global matrix has to be read before add_loc_matr() changes the object.
    const Matrix3D seen = global * step * global.inversed();
    if (!can_scale(object_box, seen, factor))
        return;
    object->add_loc_matr(step);
    object_box.modify(seen);
}

// ---------------------------------------------------------------- GroupScaleContext

GroupScaleContext::GroupScaleContext() = default;

GroupScaleContext::~GroupScaleContext() = default;

bool GroupScaleContext::start_manipulation(const GPoint& point, int part)
{
    if (!hold_group_pivot())
        return false;
    const GBasicBox all = selection_bounds();
    group_box = GBox(all);
    // Fixed for the whole manipulation, so successive steps share one pivot.
    group_centre = all.center();
    return CommonScaleContext::start_manipulation(point, part);
}

void GroupScaleContext::change_loc_matr(Vector3D factor)
{
    if (!item_list)
        return;
    // The pixel limit and the box update belong to the shared pivot, for which one step describes
    // the whole group.
    if (use_group_pivot)
    {
        const Matrix3D step = scale_matrix(group_centre, factor);
        if (!can_scale(group_box, step, factor))
            return;
        group_box.modify(step);
    }
    std::vector<G3D_Object*> objects;
    target_objects(objects);
    for (G3D_Object* object : objects)
    {
        // The step is applied in each object's own frame, so the world centre is converted first.
        // For an unrotated, unscaled object placed at x = 10, a group centre at x = 4 becomes x =
        // -6.
        const Vector3D c =
            use_group_pivot ? object->make_local() * group_centre : object->get_center();
        object->add_loc_matr(scale_matrix(c, factor));
    }
}
