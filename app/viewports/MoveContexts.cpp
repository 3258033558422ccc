/*
 * Mouse drags and arrow keys become world displacements here and are applied to one object, a
 * group or a pivot. CommonMoveContext computes the displacement and filters it by axis, then hands
 * it to the virtual change_loc_matr, where each concrete context decides what moves. The object
 * and group contexts change matrices at every step. The pivot context gathers the steps in
 * dragged_pivot and writes the result once, when the drag stops. Static registrators tie the
 * contexts to the classes of selected items.
 */
#include "app/viewports/MoveContexts.h"

#include "app/viewports/ManipulationCommands.h"
#include "base/GRTTIObject.h"
#include "gui/dialogs/GMenu.h"
#include "platform/windows_ui.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>

APP_ACTION_IMPLEMENT(MoveContext, SelectionContext)
APP_ACTION_IMPLEMENT_HELP(MoveContext, 37065)
G_IMPLEMENT_META(MoveContextSelectorItem, ManipulatorSelectorItem, &g_hAppModule)
APP_ACTION_IMPLEMENT_ABSTRACT(CommonMoveContext, CommonManipulatorContext)
APP_ACTION_IMPLEMENT(G3DObjectMoveContext, CommonMoveContext)
APP_ACTION_IMPLEMENT(GroupMoveContext, CommonMoveContext)
APP_ACTION_IMPLEMENT(PivotPointMoveContext, CommonMoveContext)

namespace
{
// These are the Windows virtual key codes of the two keys.
constexpr unsigned kInsert = 45, kEscape = 27;

const MoveContextRegistrator gObjectMoves(&G3DObjectMoveContext::gMetaClass_,
                                          &G3DObjectSelectorItem::gMetaClass_);
const MoveContextRegistrator gGroupMoves(&GroupMoveContext::gMetaClass_,
                                         &SelectorItemList::gMetaClass_);
// The argument order is the reverse of the two registrations above: here the item class comes
// first and the class it represents second.
const ObjectSelectorItemRegistrator gMoveGizmos(MoveContextSelectorItem::gMetaClass_,
                                                CommonMoveContext::gMetaClass_);
} // namespace

// ---------------------------------------------------------------- MoveContext

MoveContext::MoveContext() = default;

MoveContext::~MoveContext() = default;

GClassRegistry& MoveContext::Registry()
{
    // Being local to the function, the registry is built on the first call, so static registrators
    // in other source files can use it whatever their initialisation order.
    static GClassRegistry registry;
    return registry;
}

// This is the one instantiation behind the extern template declaration in the header.
template class GClassRegistrator<&MoveContext::Registry>;

// ---------------------------------------------------------------- MoveContextSelectorItem

MoveContextSelectorItem::MoveContextSelectorItem() = default;

MoveContextSelectorItem::~MoveContextSelectorItem() = default;

const GCursor& MoveContextSelectorItem::MoveCursor()
{
    static const GCursor cursor("IDC_MOVE_OBJECT");
    return cursor;
}

const GCursor* MoveContextSelectorItem::get_sel_cursor()
{
    return &MoveCursor();
}

// ---------------------------------------------------------------- CommonMoveContext

CommonMoveContext::CommonMoveContext()
{
    // Moves start out along the world axes.
    MC_Flag = short(MC_Flag & ~ObjectFrame);
}

CommonMoveContext::~CommonMoveContext() = default;

short CommonMoveContext::get_restrictions(G3DObjectSelectorItem* item)
{
    return item ? item->getShiftRestrictions() : short(0);
}

double CommonMoveContext::drag_factor(GRenderer& renderer)
{
    // In a parallel projection a pixel covers the same distance at every depth, so no correction
    // is needed.
    if (!renderer.isPerspective())
        return 1;
    const double d = renderer.getViewportInfo().focus_distance();
    if (d == 0)
        return 0;
    const Vector3D p = renderer.pointFromWorldToLocal(get_pivot_point());
    // Scales motion from the focus distance to the depth of the pivot, so the target keeps up with
    // the mouse. With a focus distance of 10 and a depth of 30 the factor is (30 + 10) / 10 = 4. A
    // negative depth counts as 0 and gives 1.
    return (std::max(renderer.getDepth(p), 0.0) + d) / d;
}

bool CommonMoveContext::during_dragging(const GPoint& point)
{
    // Without a manipulation the call goes straight to SelectionContext, past
    // CommonManipulatorContext.
    if (!isManipulating())
        return SelectionContext::during_dragging(point);
    GRenderer* renderer = frame_renderer();
    if (!renderer)
        return false;
    const double k = drag_factor(*renderer);
    Vector3D d = (renderer->pixelToLocal(point) - renderer->pixelToLocal(getLastPoint())) * k;
    double* parts[3] = {&d.x, &d.y, &d.z};
    for (int i = 0; i < 3; ++i)
    {
        const unsigned char bit = (unsigned char)(1 << i);
        // Bits 1, 2 and 4 stand for x, y and z. A handle_part equal to one of them keeps that axis
        // alone, whatever the free flags say: part 2 keeps y. Another value, such as 0 or 3, falls
        // back on the flags. Either way the axis must also be enabled.
        const bool keep = (handle_part == 1 || handle_part == 2 || handle_part == 4)
                              ? handle_part == bit
                              : (MC_Flag & bit) != 0;
        if (!keep || !isAxisEnabled(bit))
            *parts[i] = 0;
    }
    // Each step is measured from the previous mouse position, so the point must move on here or
    // the next call would add the same motion again.
    setLastPoint(point);
    change_loc_matr(renderer->dirFromLocalToWorld(d));
    context_redraw_all(true);
    return true;
}

Vector3D CommonMoveContext::getAdjustDeltaByKey(unsigned key)
{
    GRenderer* renderer = frame_renderer();
    if (!renderer)
        return Vector3D(0, 0, 0);
    const double k = drag_factor(*renderer);
    const bool allFree = (MC_Flag & FreeAxes) == FreeAxes;
    GPoint step(1, 1);
    // With all three axes free the step is one pixel on the screen in the direction of the key,
    // and another key gives a zero step. Otherwise the diagonal step (1, 1) stays and serves to
    // find a step length and the axis signs.
    if (allFree)
        step = key == kKeyLeft    ? GPoint(-1, 0)
               : key == kKeyUp    ? GPoint(0, -1)
               : key == kKeyRight ? GPoint(1, 0)
               : key == kKeyDown  ? GPoint(0, 1)
                                  : GPoint(0, 0);
    const Vector3D d = (renderer->pixelToLocal(step) - renderer->pixelToLocal(GPoint(0, 0))) * k;
    Vector3D w = renderer->dirFromLocalToWorld(d);
    double* parts[3] = {&w.x, &w.y, &w.z};
    if (allFree)
    {
        for (int i = 0; i < 3; ++i)
            if (!isAxisEnabled((unsigned char)(1 << i)))
                *parts[i] = 0;
        return w;
    }
    const double ax = std::fabs(w.x), ay = std::fabs(w.y), az = std::fabs(w.z);
    // The largest component becomes the length for all axes, so an axis seen nearly end on still
    // moves. For w = (0.2, -0.5, 0.1), m is 0.5 and n is (0.5, -0.5, 0.5). With x and z free,
    // Right then gives (0.5, 0, 0) and Up gives (0, 0, -0.5).
    const double m = (ax > ay && ax > az) ? ax : (ay > az ? ay : az);
    double n[3] = {w.x >= 0 ? m : -m, w.y >= 0 ? m : -m, w.z >= 0 ? m : -m};
    int first = -1, second = -1;
    for (int i = 0; i < 3; ++i)
    {
        const unsigned char bit = (unsigned char)(1 << i);
        if (!isAxisEnabled(bit) || !(MC_Flag & bit))
            n[i] = 0;
        // The first free axis answers to Left and Right, the second to Up and Down. A free axis
        // that is not enabled still takes its place in this order, but its step is 0.
        if (MC_Flag & bit)
        {
            if (first < 0)
                first = i;
            else if (second < 0)
                second = i;
        }
    }
    // With a single free axis, Up and Down fall to x: they move the target if x is that axis, and
    // otherwise n[0] is 0 and nothing moves.
    if (second < 0)
        second = 0;
    double out[3] = {0, 0, 0};
    if (first >= 0 && (key == kKeyLeft || key == kKeyRight))
        out[first] = key == kKeyLeft ? -n[first] : n[first];
    else if (key == kKeyUp || key == kKeyDown)
        out[second] = key == kKeyUp ? -n[second] : n[second];
    return Vector3D(out[0], out[1], out[2]);
}

void CommonMoveContext::MoveObject(G3D_Object& object, const Vector3D& w)
{
    // The shift is added in the object's own frame, so the world displacement has to be carried
    // there first.
    const Vector3D t = object.make_global().inversed() & w;
    object.add_loc_matr(Matrix3D::shift(t));
}

// ---------------------------------------------------------------- G3DObjectMoveContext

G3DObjectMoveContext::G3DObjectMoveContext()
{
    // The mask bit is what lets ManipulateInWorldCSCommand switch the frame in this context.
    MC_Mask = short(MC_Mask | ObjectFrame);
}

G3DObjectMoveContext::~G3DObjectMoveContext() = default;

void G3DObjectMoveContext::onKeyDown(unsigned key, unsigned repeat, unsigned flags,
                                     WorldViewPort* port)
{
    // Insert and Tab are taken here only between drags. During a drag they go on to the base class
    // like other keys.
    if (!isDragging() && key == kInsert)
    {
        if (ContextManager* manager = ContextManager::Get())
            manager->activate_context(GString("PivotPointMoveContext"), true);
        return;
    }
    if (!isDragging() && key == kKeyTab)
    {
        MC_Flag = short(MC_Flag ^ ObjectFrame);
        context_redraw_all(false);
        return;
    }
    CommonMoveContext::onKeyDown(key, repeat, flags, port);
}

void G3DObjectMoveContext::change_loc_matr(Vector3D w)
{
    if (G3DObjectSelectorItem* item = single_item.get())
        if (G3D_Object* object = item->g3D_Object())
            MoveObject(*object, w);
}

// ---------------------------------------------------------------- GroupMoveContext

GroupMoveContext::GroupMoveContext() = default;

GroupMoveContext::~GroupMoveContext() = default;

void GroupMoveContext::change_loc_matr(Vector3D w)
{
    if (!item_list)
        return;
    // Objects of one parent share the displacement in the parent's frame:
    // it is carried there once, then into each object's own frame.
    const GResponder* parent = nullptr;
    Vector3D inParent = w;
    for (long i = 0; i < item_list->getCount(); ++i)
        if (ObjectSelectorItem* entry = item_list->at(i); entry && entry->is_G3D_Item())
            if (G3D_Object* object = entry->g3D_Object())
            {
                // The conversion is repeated when the owner differs from that of the object
                // before, so neighbours with one parent share it: owners A, A, B need two
                // conversions.
                if (i == 0 || object->get_owner() != parent)
                {
                    parent = object->get_owner();
                    inParent = ParentGlobal(*object).inversed() & w;
                }
                object->add_loc_matr(Matrix3D::shift(object->get_loc_matr().inversed() & inParent));
            }
}

// ---------------------------------------------------------------- PivotPointMoveContext

PivotPointMoveContext::PivotPointMoveContext()
{
    // With FreeZ clear, arrow keys take the axis-by-axis path of getAdjustDeltaByKey until z is
    // freed. Removing SelectAndManipulate from the mask disables its toggle command here.
    MC_Flag = short(MC_Flag & ~(FreeZ | SelectAndManipulate));
    MC_Mask = short(MC_Mask & ~SelectAndManipulate);
    set_style(AC_Backup, true);
}

PivotPointMoveContext::~PivotPointMoveContext() = default;

bool PivotPointMoveContext::isEnable()
{
    ObjectSelector* selector = ObjectSelector::Get();
    GObject* selected = selector ? selector->get_selected_item(true) : nullptr;
    auto* item = selected ? g_cast<ObjectSelectorItem>(selected) : nullptr;
    return item && item->is_G3D_Item() && g_cast<G3DObjectSelectorItem>(selected);
}

bool PivotPointMoveContext::start_manipulation(const GPoint&, int part)
{
    if (getRestrictions() == 0)
        return false;
    handle_part = part;
    set_manipulating(true);
    // The base version is named explicitly because the override returns the old dragged_pivot once
    // a drag is on.
    start_pivot = dragged_pivot = CommonManipulatorContext::get_pivot_point();
    return true;
}

void PivotPointMoveContext::change_loc_matr(Vector3D w)
{
    // The object stays untouched during the drag.
    dragged_pivot += w;
}

Vector3D PivotPointMoveContext::get_pivot_point()
{
    // drag_factor asks for this point too, so the depth correction follows the pivot as it is
    // dragged.
    return isDragging() ? dragged_pivot : CommonManipulatorContext::get_pivot_point();
}

bool PivotPointMoveContext::stop_dragging(const GPoint& point)
{
    if (!isManipulating())
        return CommonMoveContext::stop_dragging(point);
    set_pivot_point();
    end_manipulation();
    return true;
}

bool PivotPointMoveContext::cancel_dragging(const GPoint& point)
{
    if (!isManipulating())
        return CommonMoveContext::cancel_dragging(point);
    // Nothing was written to the object during the drag, so dropping the manipulation is enough to
    // cancel it.
    end_manipulation();
    return true;
}

void PivotPointMoveContext::onKeyDown(unsigned key, unsigned repeat, unsigned flags,
                                      WorldViewPort* port)
{
    if (!isDragging() && (key == kInsert || key == kEscape))
    {
        RestoreContext();
        return;
    }
    CommonMoveContext::onKeyDown(key, repeat, flags, port);
}

void PivotPointMoveContext::set_pivot_point()
{
    G3DObjectSelectorItem* item = single_item.get();
    G3D_Object* object = item ? item->g3D_Object() : nullptr;
    if (!object)
        return;
    // The total drag is a world vector, while the centre is kept in the object's frame, so the
    // difference is converted before it is added.
    const Vector3D delta = object->make_local() & (dragged_pivot - start_pivot);
    auto* command = new G3DObjectCenterCommand;
    command->Set(object, object->get_center() + delta);
    command->Do();
}
