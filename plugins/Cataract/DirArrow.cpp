/*
 * Keeps an arrow's position and its direction in step, whichever of them changes. set_pos and the
 * owner's call-backs lead to OnObjChanged, which derives the position from the direction; a change
 * of the arrow's own matrix leads to OnLocChanged, which derives the direction from the position.
 * The call-backs carry the arrow as their client pointer, so its registration must end before it
 * does. Drawing goes through MakeHead, which needs no arrow or renderer.
 */
#include "plugins/Cataract/DirArrow.h"

#include "plugins/Cataract/CataractModule.h"

#include "app/viewports/ManipulatorContext.h"
#include "app/viewports/SelectorItems.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/selection/ObjectSelector.h"

#include <algorithm>

namespace
{
/// Below this length the cross product of the view axis and the arrow
/// leaves the head without a side.
constexpr double kDirArrowAlongView = 1e-10;

/// The object call-backs an arrow follows, in the order it registers them.
constexpr G3D_Object::Reason kDirArrowReasons[] = {
    G3D_Object::child_inserted,  G3D_Object::command_done,     G3D_Object::matrix_changed,
    G3D_Object::display_changed, G3D_Object::object_shut_down, G3D_Object::child_removed,
};

// Gives null without an object, without a selector or for an item that is not a 3D one, so
// attachTo simply leaves out the link in those cases.
G3DObjectSelectorItem* DirArrowItemOf(G3D_Object* o)
{
    if (!o || !ObjectSelector::Get())
        return nullptr;
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(static_cast<GObject*>(o));
    return item && item->is_G3D_Item() ? g_cast<G3DObjectSelectorItem>(item) : nullptr;
}
} // namespace

DirArrow::DirArrow()
{
    shouldWrite(false);
    set_options(ofSelectable, true);
    auxiliary(true);
    set_state(sfShown, 0);
    register_callbacks(true);
}

DirArrow::DirArrow(const DirArrow& other)
    : G3D_Object(other), m_owner(other.m_owner), m_owner_raw(other.m_owner_raw),
      m_direction(other.m_direction), m_normal_color(other.m_normal_color),
      m_selected_color(other.m_selected_color), m_color_name(other.m_color_name)
{
}

DirArrow::~DirArrow()
{
    if (G3D_Scene* scene = G3D_Object::Scene())
        scene->remove(this);
    // The registrations hold this as a plain pointer; one left behind would call into a destroyed
    // arrow.
    register_callbacks(false);
}

void DirArrow::register_callbacks(bool on)
{
    for (G3D_Object::Reason reason : kDirArrowReasons)
        if (on)
            G3D_Object::RegisterCallback(reason, &DirArrow::ObjectChangedCallBack, this);
        else
            G3D_Object::UnRegisterCallback(reason, &DirArrow::ObjectChangedCallBack, this);
    m_following = on;
}

// Links the items in both directions but does not place the arrow; that happens with set_pos or
// the next change of the owner.
void DirArrow::attachTo(G3D_Object* owner)
{
    if (!owner)
        return;
    m_owner = owner;
    m_owner_raw = owner;
    if (G3DObjectSelectorItem* item = DirArrowItemOf(owner))
        item->set_link(this, true);
    if (G3DObjectSelectorItem* item = DirArrowItemOf(this))
        item->set_link(owner, true);
}

void DirArrow::set_pos(const Vector3D& v)
{
    m_direction = v;
    OnObjChanged();
}

Vector3D DirArrow::get_pos0() const
{
    G3D_Object* owner = m_owner.get();
    return owner ? owner->get_shift_vector() : Vector3D(0, 0, 0);
}

// What info points to depends on the reason: a pointer to an object pointer for command_done, a
// RemoveInfo for child_removed, and the object itself for the others. A new case has to use the
// matching cast.
void DirArrow::ObjectChangedCallBack(GCallBackReason reason, void* info, void* client)
{
    auto* arrow = static_cast<DirArrow*>(client);
    if (!info)
        return;
    G3D_Object* owner = arrow->m_owner.get();
    switch (int(reason))
    {
    case G3D_Object::command_done:
        if (owner && *static_cast<G3D_Object**>(info) == owner)
            arrow->OnObjChanged();
        break;
    case G3D_Object::child_inserted:
        if (owner && static_cast<G3D_Object*>(info) == owner)
            arrow->OnObjChanged();
        break;
    // Only the arrow's own matrix counts here; a move of the owner is picked up when its command
    // is done.
    case G3D_Object::matrix_changed:
        if (static_cast<G3D_Object*>(info) == arrow)
            arrow->OnLocChanged();
        break;
    case G3D_Object::display_changed:
        if (owner && static_cast<G3D_Object*>(info) == owner)
            arrow->OnObjState();
        break;
    case G3D_Object::object_shut_down:
        // Compares the raw pointer because the guarded one may already be null at this point. The
        // raw pointer is never followed.
        if (arrow->m_owner_raw && static_cast<G3D_Object*>(info) == arrow->m_owner_raw)
            arrow->OnObjDestroyed();
        break;
    case G3D_Object::child_removed:
        if (owner && static_cast<G3D_Object::RemoveInfo*>(info)->child == owner)
            arrow->OnObjRemoved();
        break;
    default:
        break;
    }
}

void DirArrow::OnObjChanged()
{
    set_shift_vector(get_pos0() + m_direction);
}

void DirArrow::OnLocChanged()
{
    // The inverse of OnObjChanged. With the owner at (10, 0, 0) and the direction (0, 0, 5) the
    // arrow stands at (10, 0, 5), and subtracting gives (0, 0, 5) back, so one update does not
    // disturb the other.
    m_direction = get_shift_vector() - get_pos0();
}

void DirArrow::OnObjState()
{
    // Relies on the call-back having checked that the owner is alive.
    set_state(sfShown, m_owner.get()->is_shown() ? 1 : 0);
}

void DirArrow::OnObjDestroyed()
{
    shut_down();
    // The arrow must have been created with new, and nothing may touch it after this call.
    delete this;
}

void DirArrow::OnObjRemoved()
{
    hide();
}

// The product of two vectors here is the cross product. For an arrow from the origin to (0, 0,
// 100), a pixel of 1 and the view axis (0, 1, 0), h is min(15, 25) = 15 and w is 4.5, so the
// corners lie 4.5 from (0, 0, 85). At a length of 40, h is 10 and w is 3.
DirArrow::Head DirArrow::MakeHead(const Vector3D& base, const Vector3D& tip, double pixel,
                                  const Vector3D& view_axis, const Vector3D& view_x,
                                  const Vector3D& view_y)
{
    const Vector3D d = tip - base;
    Vector3D s1 = view_axis * d, s2;
    if (s1.length() < kDirArrowAlongView)
    {
        s1 = view_x;
        s2 = view_y;
    }
    else
    {
        s1 = s1 * (1.0 / s1.length());
        s2 = s1 * d;
        s2.normalize();
    }
    const double length = d.length();
    const double h = std::min(kHeadPixels * pixel, length / 4);
    // An arrow of length zero would divide by zero; with a and h zero, all four corners fall on
    // the tip.
    const Vector3D a = length > 0 ? d * (h / length) : Vector3D(0, 0, 0);
    const double w = kHeadHalfWidth * h;
    const Vector3D c = tip - a;
    return Head{{c + s1 * w, c + s2 * w, c - s1 * w, c - s2 * w}};
}

void DirArrow::draw(GRenderer& renderer, RendererType type)
{
    ObjectSelector* selector = ObjectSelector::Get();
    // Without a selector the mode is -1, which matches neither draw mode, so nothing is drawn.
    const int mode = selector ? selector->get_draw_mode() : -1;
    if (!IsLineDrawing(type) || (mode != ObjectSelector::ContextDrawNormal &&
                                 mode != ObjectSelector::ContextDrawColorCoded))
        return;
    // In world coordinates: the owner's position is its place in the world.
    const GTransformation local = renderer.fromLocalToWorld();
    renderer.setLocalCSMatrix(Matrix3D::gHI);
    G3D_Object* owner = m_owner.get();
    // The owner's shift vector is relative to the object that holds it, so that object's global
    // matrix takes both ends of the arrow into the world.
    const G3D_Object* holder = owner ? g_cast<G3D_Object>(owner->get_owner()) : nullptr;
    const Matrix3D parent = holder ? holder->make_global() : Matrix3D::gHI;
    const Vector3D base = parent * get_pos0();
    const Vector3D tip = parent * (get_pos0() + m_direction);
    const Head head =
        MakeHead(base, tip, CommonManipulatorContext::PixelSize(renderer, tip),
                 renderer.getWorldDir(), renderer.getWorldXort(), renderer.getWorldYort());
    renderer.putLine(base, tip);
    // The remainder closes the ring: the last triangle joins corner 3 to corner 0.
    for (int i = 0; i < 4; ++i)
        renderer.putTriangle(head.corners[i], head.corners[(i + 1) % 4], tip);
    // Puts back the transform saved above, so later drawing is not left in world coordinates.
    renderer.setLocalCSTransform(local);
}
