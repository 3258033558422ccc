/*
 * Turns one mouse drag in a view port into one new scene object. The press fixes the view port and
 * a reference point, and the tool's own create_object override builds the object before its base
 * inserts it; moves and the release turn pixels into world positions through that same reference.
 * The release passes the object to creation commands, while a cancelled drag or a shutdown
 * condemns it. The member object is non-null while the tool owns something, and object_life tells
 * whether the scene destroyed it in between. Aiming tools override these steps to handle a target
 * too.
 */
#include "app/viewports/CreationContexts.h"

#include "app/AppResource.h"
#include "app/commands/GeneralCommand.h"
#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationCommands.h"
#include "app/viewports/ManipulatorContext.h"
#include "app/viewports/ObjectCreationCommands.h"
#include "gui/dialogs/GMenu.h"
#include "math/GBox.h"
#include "math/Projector.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/ShadowsCollection.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>
#include <cstdlib>

// The creators' get_action and the tools' getDefaultContext spell these class names as strings, so
// a rename here must reach both.
APP_ACTION_IMPLEMENT_ABSTRACT(CreateObjectContext, AbstractDraggingContext)
APP_ACTION_IMPLEMENT_ABSTRACT(CreateProjectorManagerContext, CreateObjectContext)
APP_ACTION_IMPLEMENT_RESOURCE(CreateCameraContext, CreateProjectorManagerContext, IDS_CREATE_CAMERA,
                              IDB_CREATE_CAMERA, 20, 20)
APP_ACTION_IMPLEMENT_HELP(CreateCameraContext, 37013)
APP_ACTION_IMPLEMENT_RESOURCE(CreateSpotLightContext, CreateProjectorManagerContext,
                              IDS_CREATE_SPOT_LIGHT, IDB_CREATE_SPOT_LIGHT, 20, 20)
APP_ACTION_IMPLEMENT_HELP(CreateSpotLightContext, 37142)
APP_ACTION_IMPLEMENT_RESOURCE(CreateParallelLightContext, CreateProjectorManagerContext,
                              IDS_CREATE_PARALLEL_LIGHT, IDB_CREATE_PARALLEL_LIGHT, 20, 20)
APP_ACTION_IMPLEMENT_HELP(CreateParallelLightContext, 37140)
APP_ACTION_IMPLEMENT_RESOURCE(CreatePointLightContext, CreateObjectContext, IDS_CREATE_POINT_LIGHT,
                              IDB_CREATE_POINT_LIGHT, 20, 20)
APP_ACTION_IMPLEMENT_HELP(CreatePointLightContext, 37141)
APP_ACTION_IMPLEMENT_RESOURCE(CreateFlipBoardContext, CreateObjectContext, IDS_CREATE_FLIPBOARD,
                              IDB_CREATE_FLIPBOARD, 20, 20)
APP_ACTION_IMPLEMENT_HELP(CreateFlipBoardContext, 37115)

namespace
{
constexpr unsigned kEscape = 27;
/// Half the side of the box about the world origin that gives an empty
/// scene a depth.
constexpr double kOriginReach = 4;
/// The axes drawn at the position during a drag.
constexpr int kAxisPixels = 75;
constexpr int kArrowHead = 0;

const GCursor gCrossCursor("IDC_STD_CROSS"), gCameraCursor("IDC_CAMERA_CURSOR"),
    gLightCursor("IDC_LIGHTSOURCE");

void Show(const GCursor& cursor)
{
    // A cursor without a handle leaves the current one showing, because SetCursor with null would
    // remove the pointer from the screen.
    if (HCURSOR c = cursor)
        SetCursor(c);
}

// Sets the selection flag on the object's selector item. A null object or one without an item is
// passed over, so callers hand in a manager's target unchecked.
void MarkSelected(G3D_Object* object, bool on)
{
    if (!object)
        return;
    if (ObjectSelectorItem* item = CreateObjectSelectorItemFor(static_cast<GObject*>(object)))
        item->set_selection(on);
}

/// A ray parameter that marks no crossing.
constexpr double kNoCrossing = -1;

/// The ray parameter where P + tD meets the plane through Q of normal N,
/// truncated to a whole number; kNoCrossing for a ray along the plane.
double Crossing(const Vector3D& P, const Vector3D& D, const Vector3D& Q, const Vector3D& N)
{
    const double across = N & D;
    if (across == 0)
        return kNoCrossing;
    // With P at the origin, D = (0, 0, -1), N = (0, 0, 1) and Q at z = -7.6 this is -7.6 / -1 =
    // 7.6, cut to 7. Truncation goes towards zero, so a plane less than one unit behind P gives
    // zero and still passes a test for t >= 0.
    return std::trunc((N & (Q - P)) / across);
}

/// The world normal of the plane objects are placed on in a view of the
/// type.
Vector3D PlaneNormal(int type)
{
    switch (type)
    {
    case WorldViewPort::WVP_Front:
    case WorldViewPort::WVP_Back:
        return Vector3D(0, 1, 0);
    case WorldViewPort::WVP_Left:
    case WorldViewPort::WVP_Right:
        return Vector3D(1, 0, 0);
    default:
        return Vector3D(0, 0, 1);
    }
}

/// A light of the type with the flag off, labelled from its stem, its first
/// shadow named after the label.
UniformLightSource3D* MakeNamedLight(long type)
{
    UniformLightSource3D* light = CreateSpotLightCommand::MakeLight(type);
    ShadowsCollection& shadows = light->get_shadows();
    if (shadows.getCount() > 0 && shadows.at(0))
        shadows.at(0)->build_map_name(light->get_label(), 1);
    return light;
}
} // namespace

// ---------------------------------------------------------------- CreateObjectContext

CreateObjectContext::CreateObjectContext()
{
    set_style(AC_Backup | AC_Transient | AC_Redraw, true);
}

CreateObjectContext::~CreateObjectContext()
{
    // A virtual call in a destructor runs this class's own version, which knows nothing of a
    // target; the aiming tools therefore clean up in their own destructor first.
    delete_object();
}

Vector3D CreateObjectContext::getFarPoint(WorldViewPort* port, bool around_origin)
{
    const GTransformation& toView = port->fromWorldToViewport();
    GBasicBox bounds;
    if (G3D_Object* scene = G3D_Object::Scene())
    {
        GBox box = scene->bounding_box();
        // The box is moved into the view's coordinates, where the view looks along negative z, so
        // that its z range can be read as depth.
        box.modify(toView.forward());
        bounds = box.bounds();
    }
    if (around_origin)
    {
        // The shift of the world-to-view transformation is the world origin as seen in the view.
        // With that origin at z = -10 the added box spans z from -14 to -6, which gives a depth of
        // 14 in an empty scene.
        const Vector3D origin = toView.forward().get_shift();
        const Vector3D reach(kOriginReach, kOriginReach, kOriginReach);
        bounds |= GBasicBox(origin - reach, origin + reach);
    }
    // The absolute value with the minus sign puts the point at or in front of z = 0 in viewing
    // direction: a low corner at z = -20 gives -20, one at z = 3 gives -3.
    return toView.pointToOriginalCS(Vector3D(0, 0, -std::fabs(bounds.origin().z)));
}

Vector3D CreateObjectContext::pixelToWorld(WorldViewPort* port, const GPoint& pixel,
                                           const Vector3D& reference)
{
    // The whole calculation runs in view coordinates; the reference point and the plane normal are
    // brought there, and just the result goes back to the world.
    const GTransformation& toView = port->fromWorldToViewport();
    const Vector3D P = port->pixelToViewport(pixel);
    Vector3D D(0, 0, -1);
    const GViewportInfo& info = port->getViewportInfo();
    // In a parallel view each pixel looks straight along negative z; in perspective the ray runs
    // from the eye through the pixel. D has length one either way, so t counts whole units of the
    // view system.
    if (info.isPerspective())
        D = (P - info.getEyePosition()).normalized();
    const Vector3D Q = toView.pointToTransformedCS(reference);
    const Vector3D N = toView.dirToTransformedCS(PlaneNormal(port->get_type()));
    const Vector3D screen(0, 0, 1);
    // Two planes through the reference compete: t1 is the crossing with the world plane, t the one
    // with the plane parallel to the screen. The world plane wins when it is in front and no
    // deeper than the other. With t = 50, a t1 of 30 gives 30, while 80 or -5 gives 50, so a plane
    // seen nearly edge-on cannot throw the object far away.
    const double t1 = Crossing(P, D, Q, N);
    double t = Crossing(P, D, Q, screen);
    if ((screen & D) == 0)
        // A ray along the screen-parallel plane (an eye in the view plane):
        // the world plane when it is met in front, else the pixel itself.
        t = t1 >= 0 ? t1 : 0;
    else if (t1 >= 0 && t1 <= t)
        t = t1;
    return toView.pointToOriginalCS(P + D * t);
}

G3D_Object* CreateObjectContext::living_object()
{
    // The pointer itself does not change when the scene destroys the object, so it must be dropped
    // here before anyone follows it. Call this rather than reading object wherever time may have
    // passed since the last check.
    if (object && object_life.expired())
        object = nullptr;
    return object;
}

Vector3D CreateObjectContext::pixelToWorld(const GPoint& pixel)
{
    position = pixelToWorld(start_port, pixel, far_point);
    return position;
}

bool CreateObjectContext::start_dragging(const GPoint& point)
{
    WorldViewPort* port = get_viewport();
    if (!port || !AbstractDraggingContext::start_dragging(point))
        return false;
    // The port and the far point must be set before pixelToWorld, which reads both. The far point
    // is taken once, before the new object joins the scene, so the object's own box cannot shift
    // the reference during the drag.
    start_port = port;
    far_point = getFarPoint(port, true);
    pixelToWorld(point);
    create_object(position);
    context_redraw_all(true);
    return true;
}

bool CreateObjectContext::during_dragging(const GPoint& point)
{
    // Positions make sense just in the view port of the press, since far_point was computed for
    // it. Over another one the object stays where it was.
    if (living_object() && start_port && get_viewport() == start_port)
    {
        set_object_position(pixelToWorld(point));
        context_redraw_all(true);
    }
    return true;
}

bool CreateObjectContext::stop_dragging(const GPoint& point)
{
    AbstractDraggingContext::stop_dragging(point);
    // living_object stands first in the condition, so it runs on each release and object is
    // already null below if the scene destroyed it. A release over another view port still creates
    // the object, at its last position.
    if (living_object() && start_port && get_viewport() == start_port)
        set_object_position(pixelToWorld(point));
    if (object)
        create_object_command();
    start_port = nullptr;
    return true;
}

bool CreateObjectContext::cancel_dragging(const GPoint& point)
{
    AbstractDraggingContext::cancel_dragging(point);
    delete_object();
    start_port = nullptr;
    context_redraw_all(true);
    return true;
}

bool CreateObjectContext::right_button(const GPoint&)
{
    RestoreContext();
    return true;
}

void CreateObjectContext::onKeyDown(unsigned key, unsigned repeat, unsigned flags,
                                    WorldViewPort* port)
{
    // Esc is taken here just between drags; during a drag it goes on to the base class with the
    // other keys.
    if (key == kEscape && !isDragging())
    {
        if (ContextManager* manager = ContextManager::Get())
            manager->activate_context(GString("SelectionContext"), true);
        return;
    }
    AbstractDraggingContext::onKeyDown(key, repeat, flags, port);
}

void CreateObjectContext::onSetCursor(const GPoint&)
{
    Show(gCrossCursor);
}

void CreateObjectContext::shut_down()
{
    // Matters when the tool is replaced in mid-drag. After a completed creation object is null and
    // nothing happens.
    delete_object();
}

void CreateObjectContext::do_draw(GRenderer& renderer, RendererType)
{
    if (!isDragging() || !living_object())
        return;
    // The position and the axis directions are world values, so a local matrix left over from
    // earlier drawing must not apply to them.
    renderer.setLocalCSMatrix(Matrix3D::gHI);
    const struct
    {
        Vector3D direction;
        RGB_Color color;
    } axes[] = {{Vector3D(1, 0, 0), RGB_Color(255, 0, 0)},
                {Vector3D(0, 1, 0), RGB_Color(0, 255, 0)},
                {Vector3D(0, 0, 1), RGB_Color(0, 0, 255)}};
    for (const auto& a : axes)
        CommonManipulatorContext::draw_axis(renderer, position, a.direction, a.color, kArrowHead,
                                            kAxisPixels, 1.0f);
}

void CreateObjectContext::create_object(const Vector3D& at)
{
    // Overrides assign object before calling this. Null means that nothing could be built; the
    // drag then runs on without an object and the release creates none.
    if (!object)
        return;
    // Must come before any call to living_object, which would otherwise judge the new object by
    // the pointer to the previous one.
    object_life = object;
    MarkSelected(object, true);
    set_object_position(at);
    object->auxiliary(true);
    if (G3D_Object* scene = G3D_Object::Scene())
        scene->insert(object);
}

void CreateObjectContext::set_object_position(const Vector3D& at)
{
    if (object)
        object->set_shift_vector(at);
}

void CreateObjectContext::create_object_command()
{
    if (!living_object())
        return;
    // Undoes the provisional insertion and then the auxiliary flag, so that the command receives
    // an ordinary object standing outside the scene.
    if (GResponder* owner = object->get_owner())
        owner->remove(object);
    object->auxiliary(false);
    auto* command = new CreateObjectCommand;
    command->set_object(object);
    // From here on the object belongs to the command. Clearing the pointer first keeps a later
    // shut_down or destructor from condemning it.
    object = nullptr;
    command->Do();
}

void CreateObjectContext::delete_object()
{
    if (!living_object())
        return;
    // The selection mark and the place in the scene are given up before the object is condemned,
    // while it can still be reached through both.
    MarkSelected(object, false);
    if (GResponder* owner = object->get_owner())
        owner->remove(object);
    object->condemn();
    object = nullptr;
}

// ---------------------------------------------------------------- CreateProjectorManagerContext

CreateProjectorManagerContext::CreateProjectorManagerContext() = default;
CreateProjectorManagerContext::~CreateProjectorManagerContext()
{
    // Runs this class's version, which removes the target as well; the base destructor then finds
    // object null and does nothing.
    delete_object();
}

Projector_Manager* CreateProjectorManagerContext::manager()
{
    return g_cast<Projector_Manager>(living_object());
}

bool CreateProjectorManagerContext::start_dragging(const GPoint& point)
{
    press = point;
    return CreateObjectContext::start_dragging(point);
}

bool CreateProjectorManagerContext::stop_dragging(const GPoint& point)
{
    // Both distances must stay under the limit: a move of (9, 9) is a click, one of (10, 0) is a
    // drag.
    if (std::abs(point.x - press.x) < kMinimumDrag && std::abs(point.y - press.y) < kMinimumDrag)
    {
        // Leaves object null, so the base call below ends the drag in the usual way but has
        // nothing to commit.
        delete_object();
        context_redraw_all(true);
    }
    return CreateObjectContext::stop_dragging(point);
}

void CreateProjectorManagerContext::create_object(const Vector3D& at)
{
    Projector_Manager* m = g_cast<Projector_Manager>(object);
    if (!m)
        return;
    object_life = object;
    ViewTarget* target = m->target();
    // The target carries the selection mark during the drag, because it is what the mouse moves.
    MarkSelected(target, true);
    // With at = (30, 40, 0) and a focus distance of 10 the direction is (0.6, 0.8, 0) and the
    // centre (24, 32, 0). A focus distance of 100 gives (-30, -40, 0), on the far side of the
    // origin.
    m->set_center(at - at.normalized() * double(m->get_focus_distance()));
    m->set_target(at);
    m->auxiliary(true);
    if (target)
        target->auxiliary(true);
    if (G3D_Object* scene = G3D_Object::Scene())
    {
        scene->insert(m);
        if (target)
            scene->insert(target);
    }
}

void CreateProjectorManagerContext::set_object_position(const Vector3D& at)
{
    // Replaces the base's shift of the object: the centre chosen at the press is not set again,
    // and the mouse steers the target.
    if (Projector_Manager* m = manager())
        m->set_target(at);
}

void CreateProjectorManagerContext::create_object_command()
{
    Projector_Manager* m = manager();
    if (!m)
        return;
    ViewTarget* target = m->target();
    for (G3D_Object* o : {static_cast<G3D_Object*>(target), static_cast<G3D_Object*>(m)})
        if (o)
        {
            if (GResponder* owner = o->get_owner())
                owner->remove(o);
            o->auxiliary(false);
        }
    // One group with a single Do makes both creations one step. The target's command goes in
    // before the manager's, and a manager without a target gets a group of one.
    auto* group = new GeneralCommand;
    if (target)
    {
        auto* first = new CreateObjectCommand;
        first->set_object(target);
        group->insert(first);
    }
    auto* second = new CreateObjectCommand;
    second->set_object(m);
    group->insert(second);
    object = nullptr;
    group->Do();
}

void CreateProjectorManagerContext::delete_object()
{
    Projector_Manager* m = manager();
    if (!m)
        return;
    ViewTarget* target = m->target();
    // The press marked the target alone, but both marks are cleared here.
    MarkSelected(target, false);
    MarkSelected(m, false);
    for (G3D_Object* o : {static_cast<G3D_Object*>(m), static_cast<G3D_Object*>(target)})
        if (o)
            if (GResponder* owner = o->get_owner())
                owner->remove(o);
    if (target)
    {
        // The links are cut in both directions before either object is condemned, so neither is
        // left pointing at the other while they go away.
        target->set_manager(nullptr);
        m->forget_target();
        target->condemn();
    }
    m->condemn();
    object = nullptr;
}

// ---------------------------------------------------------------- the tools

CreateCameraContext::CreateCameraContext() = default;
CreateCameraContext::~CreateCameraContext() = default;

void CreateCameraContext::onSetCursor(const GPoint&)
{
    Show(gCameraCursor);
}

void CreateCameraContext::create_object(const Vector3D& at)
{
    // The object must exist before the base call, which places and inserts whatever object holds.
    object = new Camera;
    CreateProjectorManagerContext::create_object(at);
}

CreateSpotLightContext::CreateSpotLightContext() = default;
CreateSpotLightContext::~CreateSpotLightContext() = default;

void CreateSpotLightContext::onSetCursor(const GPoint&)
{
    Show(gLightCursor);
}

void CreateSpotLightContext::create_object(const Vector3D& at)
{
    object = MakeNamedLight(UniformLightSource3D::Spot);
    CreateProjectorManagerContext::create_object(at);
}

CreateParallelLightContext::CreateParallelLightContext() = default;
CreateParallelLightContext::~CreateParallelLightContext() = default;

void CreateParallelLightContext::onSetCursor(const GPoint&)
{
    Show(gLightCursor);
}

void CreateParallelLightContext::create_object(const Vector3D& at)
{
    object = MakeNamedLight(UniformLightSource3D::Parallel);
    CreateProjectorManagerContext::create_object(at);
}

void CreateParallelLightContext::create_object_command()
{
    // The drag changes the light's aim until the release, so its view is final just now. This must
    // precede the base call, which gives the light away and clears object.
    if (auto* light = g_cast<UniformLightSource3D>(living_object()))
    {
        ShadowsCollection& shadows = light->get_shadows();
        if (shadows.getCount() > 0)
            if (auto* map = g_cast<ShadowMap>(shadows.at(0)))
                map->initial_view(light->get_camera_info());
    }
    CreateProjectorManagerContext::create_object_command();
}

CreatePointLightContext::CreatePointLightContext() = default;
CreatePointLightContext::~CreatePointLightContext() = default;

void CreatePointLightContext::onSetCursor(const GPoint&)
{
    Show(gLightCursor);
}

void CreatePointLightContext::create_object(const Vector3D& at)
{
    // Unlike the spot and parallel lights, this one does not go through MakeNamedLight, so no
    // shadow map name is built here.
    object = CreateSpotLightCommand::MakeLight(UniformLightSource3D::Point);
    CreateObjectContext::create_object(at);
}

CreateFlipBoardContext::CreateFlipBoardContext() = default;
CreateFlipBoardContext::~CreateFlipBoardContext() = default;

void CreateFlipBoardContext::create_object(const Vector3D& at)
{
    object = BuildSceneObjectByName("FlipBoard");
    // Named as the Create menu's flip boards are.
    if (object)
        G3D_Creator::SetUniqueLabel(*object, nullptr);
    CreateObjectContext::create_object(at);
}
