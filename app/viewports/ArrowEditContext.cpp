/*
 * Shows the angle of a number field as an arrow in vertical parallel views and turns drags of that
 * arrow back into field values. m_angle is the direction shown and m_committed the last settled
 * one, both in radians; whether they differ at release decides if a GNumEditCommand is made. The
 * field's callbacks steer the context: focus attaches the field and activates the context, a
 * commit reloads the angle, and destruction detaches the field. calculate_pos must run before a
 * hit test, since can_start_drag reads the m_head it leaves. Presses that miss the arrow go on to
 * SelectionContext.
 */
#include "app/viewports/ArrowEditContext.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/controls/ControlCommands.h"
#include "image/GTools.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "render/GRenderer.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double kArrowDegreesToRadians = std::numbers::pi / 180.0;
constexpr double kArrowRadiansToDegrees = 180.0 / std::numbers::pi;
/// How nearly vertical a view looks for the arrow to show.
constexpr double kVerticalView = 1.0 - 1e-12;
// Pixel distances are whole numbers, so just a dy of exactly 0 counts as flat.
constexpr double kFlatDrag = 1e-12;
/// The shaft's band and the head's reach of a hit, in pixels.
constexpr long kShaftReach = 2;
constexpr int kHeadReach = 4;
/// The head's base at this share of the arrow, half as wide as this share.
constexpr double kHeadBase = 0.8;
// For the arrow of 75 pixels the head is 15 pixels long and reaches about 5 pixels to either side.
constexpr double kHeadHalfWidth = 0.07;

GArrowEditCompanion* FindArrowEditContext()
{
    return GArrowEditContext::Find();
}
/// The fields find this context through the manager, by its class name.
[[maybe_unused]] const bool gArrowCompanionSet =
    (GArrowEditCompanion::FinderHook::Install(&FindArrowEditContext), true);
} // namespace

// ---- GArrowEditContext -----------------------------------------------------------------------

G_IMPLEMENT_META(GArrowEditContext, SelectionContext, &g_hAppModule)

bool GArrowEditContext::s_drawArrow = true;

GArrowEditContext::GArrowEditContext()
{
    set_style(AC_Backup | AC_Transient, true);
    m_hoverCursor = ::LoadCursorA(g_hAppModule, MAKEINTRESOURCE(IDC_HAND_OPEN));
    m_dragCursor = ::LoadCursorA(g_hAppModule, MAKEINTRESOURCE(IDC_HAND_CLOSED));
    m_standardCursor = ::LoadCursorA(nullptr, IDC_ARROW);
}

GArrowEditContext::~GArrowEditContext() = default;

GArrowEditContext* GArrowEditContext::Current()
{
    return dynamic_cast<GArrowEditContext*>(ContextManager::GetCurrentContext());
}

// Null when the class name is not registered or there is no manager yet. The string must match the
// class name given to G_IMPLEMENT_META.
GArrowEditContext* GArrowEditContext::Find()
{
    const GMetaClass* meta = GMetaClass::FindByName("GArrowEditContext");
    ContextManager* manager = ContextManager::Get();
    if (!meta || !manager)
        return nullptr;
    return dynamic_cast<GArrowEditContext*>(manager->get_action_for_meta(meta));
}

double GArrowEditContext::get_azimuth() const
{
    // A drag leaves angles from -90 to 270 degrees, so one correction by a full turn is enough:
    // -90 becomes 270. Exactly kMaxAzimuth is kept as it is.
    double d = m_angle * kArrowRadiansToDegrees + 0.0; // no "-0"
    if (d > kMaxAzimuth)
        d -= kMaxAzimuth;
    if (d < 0)
        d += kMaxAzimuth;
    return d;
}

void GArrowEditContext::set_azimuth(double degrees)
{
    // Setting both marks the angle as settled, so a release without a change makes no command.
    m_angle = m_committed = degrees * kArrowDegreesToRadians;
    calculate_pos();
}

GPoint GArrowEditContext::centre() const
{
    WorldViewPort* port = get_viewport();
    if (!port)
        return GPoint(0, 0);
    const GPoint& size = port->get_resolution();
    return GPoint(size.x / 2, size.y / 2);
}

bool GArrowEditContext::valid_viewport() const
{
    WorldViewPort* port = get_viewport();
    // Requiring the field here lets the drag methods dereference m_control once this has returned
    // true.
    if (!port || port->isPerspective() || !m_control)
        return false;
    return std::fabs(port->getWorldDir().z) >= kVerticalView;
}

void GArrowEditContext::calculate_pos()
{
    WorldViewPort* port = get_viewport();
    if (!port)
        return;
    Projector projector;
    projector.setProjectorInfo(port->getProjectorInfo());
    projector.setLocalCSMatrix(Matrix3D::gHI);
    // Measures how long 75 pixels are in the world at the present zoom, which keeps the arrow's
    // screen length constant. The local Projector leaves the view port's own matrix alone. For
    // azimuth 90 the direction is (-length, 0, 0), to the left in a top view.
    const double length =
        (projector.pixelToWorld(kArrowPixels, 0) - projector.pixelToWorld(0, 0)).length();
    const Vector3D direction(-std::sin(m_angle) * length, std::cos(m_angle) * length, 0);
    const GPoint c = centre();
    m_head = projector.getPixel(projector.pixelToWorld(c.x, c.y) + direction);
}

void GArrowEditContext::make_current()
{
    // Reads the field first, so the redraw below already shows its value.
    if (m_control)
        m_angle = m_committed = GNumEdit::get_double(*m_control) * kArrowDegreesToRadians;
    AbstractContext::make_current();
    context_redraw_all(false);
}

void GArrowEditContext::do_draw(GRenderer& renderer, RendererType)
{
    if (!valid_viewport() || !s_drawArrow)
        return;
    // Recomputed at each draw, because m_head is in pixels and depends on the size and zoom of the
    // view port.
    calculate_pos();
    renderer.setLocalCSMatrix(Matrix3D::gHI);
    const GPoint c = centre();
    const Vector3D a = renderer.pixelToWorld(c.x, c.y);
    const Vector3D b = renderer.pixelToWorld(m_head.x, m_head.y);
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The head's base corners lie at 0.8 of the arrow, moved sideways along the perpendicular (dy,
    // -dx). With a at the origin, dx = 0 and dy = 100, they are (7, 80) and (-7, 80).
    const Vector3D p1(a.x + kHeadBase * dx + kHeadHalfWidth * dy,
                      a.y + kHeadBase * dy - kHeadHalfWidth * dx, a.z);
    const Vector3D p2(a.x + kHeadBase * dx - kHeadHalfWidth * dy,
                      a.y + kHeadBase * dy + kHeadHalfWidth * dx, a.z);
    const RGB_Color colour(kArrowRed, kArrowGreen, kArrowBlue);
    renderer.putLine(a, b, colour);
    renderer.putTriangle(b, p1, p2, colour);
}

bool GArrowEditContext::can_start_drag(const GPoint& point) const
{
    if (GTools::LineContainsPoint(centre(), m_head, kShaftReach, point) == 1)
        return true;
    return std::abs(point.x - m_head.x) <= kHeadReach && std::abs(point.y - m_head.y) <= kHeadReach;
}

void GArrowEditContext::onSetCursor(const GPoint& point)
{
    if (valid_viewport() && (m_draggingArrow || can_start_drag(point)))
    {
        ::SetCursor(m_draggingArrow ? m_dragCursor : m_hoverCursor);
        return;
    }
    SelectionContext::onSetCursor(point);
}

bool GArrowEditContext::start_dragging(const GPoint& point)
{
    if (!valid_viewport())
        return SelectionContext::start_dragging(point);
    // Refreshes m_head before the hit test, as the view may have changed since it was last
    // computed.
    calculate_pos();
    if (!can_start_drag(point))
        return SelectionContext::start_dragging(point);
    m_draggingArrow = true;
    // Takes the field's present value as the committed angle, which becomes the command's previous
    // value on release.
    set_azimuth(GNumEdit::get_double(*m_control));
    ::SetCursor(m_dragCursor);
    return AbstractDraggingContext::start_dragging(point);
}

bool GArrowEditContext::during_dragging(const GPoint& point)
{
    if (!m_draggingArrow)
        return SelectionContext::during_dragging(point);
    if (!valid_viewport())
        return false;
    const GPoint c = centre();
    const double dx = point.x - c.x, dy = point.y - c.y;
    // On the centre the pointer gives no direction, so the committed angle returns. Pixel y grows
    // downwards: 10 right and 10 up gives atan(-1), -45 degrees, shown as 315; 10 right and 10
    // down gives 45 + 180 = 225. The half turn is needed because atan cannot tell opposite
    // directions apart.
    if (dx == 0 && dy == 0)
        m_angle = m_committed;
    else if (dy < -kFlatDrag)
        m_angle = std::atan(dx / dy);
    else if (dy > kFlatDrag)
        m_angle = std::atan(dx / dy) + std::numbers::pi;
    else
        m_angle = dx > 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
    GNumEdit::set_double(*m_control, get_azimuth());
    context_redraw_all(true);
    return true;
}

bool GArrowEditContext::stop_dragging(const GPoint& point)
{
    if (!m_draggingArrow)
        return SelectionContext::stop_dragging(point);
    // The release point is where the arrow ends.
    during_dragging(point);
    AbstractDraggingContext::stop_dragging(point);
    // The field is checked again because during_dragging returns early without one. Releasing on
    // the centre of a valid view restores the committed angle and so makes no command.
    if (m_angle != m_committed && m_control)
    {
        auto* command = new GNumEditCommand;
        command->make_undo_data(m_control);
        command->set_control_id(unsigned(m_control->GetDlgCtrlID()));
        command->set_prev_val(m_committed * kArrowRadiansToDegrees);
        command->set_curr_val(get_azimuth());
        command->Do();
    }
    // Must follow the command, which takes its previous value from m_committed.
    m_committed = m_angle;
    m_draggingArrow = false;
    return true;
}

bool GArrowEditContext::cancel_dragging(const GPoint& point)
{
    if (m_draggingArrow && valid_viewport())
    {
        // The angle goes back first, since get_azimuth derives the field's text from it.
        m_angle = m_committed;
        GNumEdit::set_double(*m_control, get_azimuth());
        context_redraw_all(false);
    }
    m_draggingArrow = false;
    return SelectionContext::cancel_dragging(point);
}

bool GArrowEditContext::right_button(const GPoint&)
{
    RestoreContext();
    return true;
}

void GArrowEditContext::field_focused(GArrowEdit& edit)
{
    // The field must be attached before activation, because make_current reads the angle from it.
    set_ctrl(&edit);
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(this, true);
}

void GArrowEditContext::field_committed(GArrowEdit& edit)
{
    // While another context is current the value is not taken over here; make_current reads it at
    // the next activation.
    if (Current() != this)
        return;
    set_azimuth(GNumEdit::get_double(edit));
    context_redraw_all(false);
}

void GArrowEditContext::field_destroyed(GArrowEdit& edit)
{
    // The arrow is wiped while this context is still current, with s_drawArrow off for that one
    // redraw. The field is detached before RestoreContext, so nothing run by the switch finds it
    // here. Without a previous context, this one stays current but has no field, and
    // valid_viewport then keeps the arrow hidden.
    if (Current() == this && getPreviousContext())
    {
        s_drawArrow = false;
        context_redraw_all(false); // the arrow disappears
        s_drawArrow = true;
        set_ctrl(nullptr);
        RestoreContext();
    }
    // A context that is not current forgets the field as well, so that no
    // later activation reads a field that is gone.
    if (get_ctrl() == &edit)
        set_ctrl(nullptr);
}
