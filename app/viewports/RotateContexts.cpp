/*
 * Turns pointer motion and key steps into three angles and applies them as rotations in world
 * space. CommonRotateContext works out the angles, during_dragging passes them to the subclass's
 * change_loc_matr, and that builds a matrix with rotation and writes it back in the parent's
 * frame. The angles are increments on the object's present matrix, so the last pointer position
 * has to advance with every step. For a group turned as one, start_manipulation must have stored
 * the centre before the first step. Registrators at the top tie the contexts to the kinds of
 * selected item.
 */
#include "app/viewports/RotateContexts.h"

#include "app/AppResource.h"
#include "base/GRTTIObject.h"
#include "gui/dialogs/GMenu.h"
#include "math/VectorAxis.h"
#include "platform/mfc/afxcmd.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/WorldViewPort.h"

APP_ACTION_IMPLEMENT(RotateContext, SelectionContext)
APP_ACTION_IMPLEMENT_HELP(RotateContext, 37067)
G_IMPLEMENT_META(RotateContextSelectorItem, ManipulatorSelectorItem, &g_hAppModule)
APP_ACTION_IMPLEMENT_ABSTRACT(CommonRotateContext, CommonManipulatorContext)
APP_ACTION_IMPLEMENT(G3DObjectRotateContext, CommonRotateContext)
APP_ACTION_IMPLEMENT(GroupRotateContext, CommonRotateContext)

BEGIN_MESSAGE_MAP(GroupRotateContext, CommonRotateContext)
ON_COMMAND(ID_GROUP_PIVOT_POINT, OnGroupPivotPoint)
ON_UPDATE_COMMAND_UI(ID_GROUP_PIVOT_POINT, OnUpdateGroupPivotPoint)
END_MESSAGE_MAP()

namespace
{
const RotateContextRegistrator gObjectRotations(&G3DObjectRotateContext::gMetaClass_,
                                                &G3DObjectSelectorItem::gMetaClass_);
const RotateContextRegistrator gGroupRotations(&GroupRotateContext::gMetaClass_,
                                               &SelectorItemList::gMetaClass_);
const ObjectSelectorItemRegistrator gRotateGizmos(RotateContextSelectorItem::gMetaClass_,
                                                  CommonRotateContext::gMetaClass_);

bool Turns(const Vector3D& a)
{
    return a.x != 0 || a.y != 0 || a.z != 0;
}
} // namespace

// ---------------------------------------------------------------- RotateContext

RotateContext::RotateContext() = default;

RotateContext::~RotateContext() = default;

GClassRegistry& RotateContext::Registry()
{
    // A local static is built on first use, so registrators constructed during static
    // initialization find the registry ready whatever the order of the source files.
    static GClassRegistry registry;
    return registry;
}

template class GClassRegistrator<&RotateContext::Registry>;

// ---------------------------------------------------------------- RotateContextSelectorItem

RotateContextSelectorItem::RotateContextSelectorItem() = default;

RotateContextSelectorItem::~RotateContextSelectorItem() = default;

const GCursor& RotateContextSelectorItem::RotateCursor()
{
    static const GCursor cursor("IDC_ROTATE_OBJECT");
    return cursor;
}

const GCursor* RotateContextSelectorItem::get_sel_cursor()
{
    return &RotateCursor();
}

// ---------------------------------------------------------------- CommonRotateContext

CommonRotateContext::CommonRotateContext()
{
    // Clears just these two bits and keeps the other flags the base constructor has set.
    MC_Flag = short(MC_Flag & ~(FreeX | FreeY));
    gizmo_kind = 2;
}

CommonRotateContext::~CommonRotateContext() = default;

short CommonRotateContext::get_restrictions(G3DObjectSelectorItem* item)
{
    return item ? item->getRotateRestrictions() : short(0);
}

bool CommonRotateContext::during_dragging(const GPoint& point)
{
    if (!isManipulating())
        return SelectionContext::during_dragging(point);
    WorldViewPort* port = get_viewport();
    const int w = port ? port->get_resolution().x : 0, hgt = port ? port->get_resolution().y : 0;
    const GPoint last = getLastPoint();
    // A drag of 200 pixels in a view port 800 wide gives 200 * π / 800 = π/4. Without a view port
    // the size is 0, and the test avoids the division and leaves the angle 0.
    const double h = w ? (point.x - last.x) * double(angle_sensitivity) / w : 0;
    const double v = hgt ? (point.y - last.y) * double(angle_sensitivity) / hgt : 0;
    const bool onHandle = handle_part == ManipulatorSelectorItem::PartX ||
                          handle_part == ManipulatorSelectorItem::PartY ||
                          handle_part == ManipulatorSelectorItem::PartZ;
    // A dragged handle overrides the free axes, its part number serving as the axis bit. The loop
    // below then drops axes the item does not allow: X and Z free with X disabled leaves Z alone.
    unsigned set = onHandle ? unsigned(handle_part) : unsigned(MC_Flag & FreeAxes);
    for (unsigned char bit : {1, 2, 4})
        if (!isAxisEnabled(bit))
            set &= ~unsigned(bit);
    Vector3D a(0, 0, 0);
    switch (set)
    {
    // Two motions can drive only two axes, so with all three free Y stays at 0: v = 0.1 and h =
    // 0.2 give (0.1, 0, 0.2).
    case FreeX | FreeY | FreeZ:
    case FreeX | FreeZ:
        a = Vector3D(v, 0, h);
        break;
    case FreeX | FreeY:
        a = Vector3D(v, h, 0);
        break;
    case FreeY | FreeZ:
        a = Vector3D(0, v, h);
        break;
    case FreeX:
        a = Vector3D(v, 0, 0);
        break;
    case FreeY:
        a = Vector3D(0, v, 0);
        break;
    case FreeZ:
        a = Vector3D(0, 0, h);
        break;
    default:
        break;
    }
    // Advances even if no axis was left to turn, so motion made meanwhile is not added to a later
    // step.
    setLastPoint(point);
    change_loc_matr(a);
    context_redraw_all(true);
    return true;
}

Vector3D CommonRotateContext::getAdjustDeltaByKey(unsigned key)
{
    WorldViewPort* port = get_viewport();
    const int hgt = port ? port->get_resolution().y : 0;
    // In a view port 600 high one step is π / 600, or 0.3 degrees. A key that key_axis does not
    // accept leaves the angles zero.
    const double step = hgt ? double(angle_sensitivity) / hgt : 0;
    Vector3D a(0, 0, 0);
    int axis = 0;
    bool less = false;
    if (key_axis(key, axis, less))
        AxisValue(a, axis) = less ? -step : step;
    // Only free axes turn, and only those the item allows: an axis freed on
    // another object does not turn this one.
    for (int i = 0; i < 3; ++i)
    {
        const unsigned char bit = (unsigned char)(1 << i);
        if (!(MC_Flag & bit) || !isAxisEnabled(bit))
            AxisValue(a, i) = 0;
    }
    return a;
}

Matrix3D CommonRotateContext::rotation(const Vector3D& centre, const Vector3D axes[3],
                                       const Vector3D& angles)
{
    Matrix3D r[3];
    const double a[3] = {angles.x, angles.y, angles.z};
    // The axes may carry the object's scale, so they are brought to unit length before the
    // rotation is built.
    for (int i = 0; i < 3; ++i)
        r[i] = a[i] != 0 ? Matrix3D::rot(centre, axes[i].normalized(), a[i]) : Matrix3D::gHI;
    // The order matters because turns about different axes do not commute. The axes are those from
    // before the step and are not carried along by the earlier turns.
    return r[1] * r[0] * r[2];
}

void CommonRotateContext::TurnObject(G3D_Object& object, const Matrix3D& r)
{
    const Matrix3D p = ParentGlobal(object);
    // Multiplying the new local matrix by p from the left cancels the inverse and leaves r times
    // the old global matrix. This needs a parent matrix that can be inverted.
    object.set_loc_matr(p.inversed() * r * p * object.get_loc_matr());
}

bool CommonRotateContext::frame_axes(Vector3D axes[3])
{
    GRenderer* renderer = frame_renderer();
    if (!renderer)
        return false;
    axes[0] = renderer->dirFromLocalToWorld(Vector3D::gEx);
    axes[1] = renderer->dirFromLocalToWorld(Vector3D::gEy);
    axes[2] = renderer->dirFromLocalToWorld(Vector3D::gEz);
    return true;
}

// ---------------------------------------------------------------- G3DObjectRotateContext

G3DObjectRotateContext::G3DObjectRotateContext()
{
    MC_Mask = short(MC_Mask | ObjectFrame);
}

G3DObjectRotateContext::~G3DObjectRotateContext() = default;

void G3DObjectRotateContext::onKeyDown(unsigned key, unsigned repeat, unsigned flags,
                                       WorldViewPort* port)
{
    // Tab is ignored here during a drag, so this branch cannot switch the axes in the middle of a
    // turn; the key then goes to the base class.
    if (key == kKeyTab && !isDragging())
    {
        add_MC_Flag(ObjectFrame, !(MC_Flag & ObjectFrame));
        context_redraw_all(false);
        return;
    }
    CommonRotateContext::onKeyDown(key, repeat, flags, port);
}

void G3DObjectRotateContext::change_loc_matr(Vector3D angles)
{
    G3DObjectSelectorItem* item = single_item.get();
    G3D_Object* object = item ? item->g3D_Object() : nullptr;
    Vector3D axes[3];
    if (!object || !Turns(angles) || !frame_axes(axes))
        return;
    // The pivot lies on every axis of the turn and stays in place, so computing it anew at each
    // step gives the same point up to rounding.
    const Vector3D centre = object->make_global() * object->get_center();
    TurnObject(*object, rotation(centre, axes, angles));
}

// ---------------------------------------------------------------- GroupRotateContext

GroupRotateContext::GroupRotateContext() = default;

GroupRotateContext::~GroupRotateContext() = default;

bool GroupRotateContext::start_manipulation(const GPoint& point, int part)
{
    if (!hold_group_pivot())
        return false;
    // Fixed once per manipulation: turning the objects can change the bounds, and a centre taken
    // from them at each step could drift.
    group_centre = selection_bounds().center();
    return CommonRotateContext::start_manipulation(point, part);
}

void GroupRotateContext::change_loc_matr(Vector3D angles)
{
    if (!item_list || !Turns(angles))
        return;
    Vector3D axes[3] = {Vector3D::gEx, Vector3D::gEy, Vector3D::gEz};
    // The renderer is needed only for the common turn; objects turned in place take their axes
    // from their own global matrices.
    if (use_group_pivot && !frame_axes(axes))
        return;
    std::vector<G3D_Object*> objects;
    target_objects(objects);
    if (!use_group_pivot)
    {
        for (G3D_Object* object : objects)
        {
            const Matrix3D g = object->make_global();
            const Vector3D own[3] = {g & Vector3D::gEx, g & Vector3D::gEy, g & Vector3D::gEz};
            TurnObject(*object, rotation(g * object->get_center(), own, angles));
        }
        return;
    }
    // One rotation for the whole selection; objects of one parent share it
    // carried into the parent's frame.
    const Matrix3D r = rotation(group_centre, axes, angles);
    const GResponder* parent = nullptr;
    Matrix3D inParent = r;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        G3D_Object* object = objects[i];
        // The product is computed anew only when the owner differs from the one before, so owners
        // A, A, B need two. The test for i == 0 covers a first object without an owner, which
        // would otherwise equal the initial null.
        if (i == 0 || object->get_owner() != parent)
        {
            parent = object->get_owner();
            const Matrix3D p = ParentGlobal(*object);
            inParent = p.inversed() * r * p;
        }
        object->set_loc_matr(inParent * object->get_loc_matr());
    }
}
