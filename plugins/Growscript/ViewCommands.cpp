// Cameras, views and renderings of scripts: GET_VIEW,
// GET_CAMERA_PARAMETERS, PAN_CAMERA, GET_VISIBLE_SIZE, OPEN_VIEW and
// RENDER. The views scripts open stay open after the run.
#include "plugins/Growscript/PictureCommands.h"
#include "plugins/Growscript/RenderableScripts.h"
#include "plugins/Growscript/ScriptCommands.h"

#include "math/Matrix3D.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "platform/messages.h"

#include <cmath>

namespace
{
/// A half turn, for the roll.
constexpr double kHalfTurn = 3.14159265358979323846;

/// How long a wait for a rendering waits for a sent message before it
/// looks at the rendering again.
constexpr DWORD kRenderingLookMs = 50;

/// Waits for the view's rendering to end. Its threads send messages to the
/// windows of this thread (the scene's tree, the status line): those run
/// meanwhile, or the rendering would wait for this wait.
void WaitServingRendering(WorldViewPort& port)
{
    // The end of the rendering does not wake the wait below, so the state is asked again after
    // each sent message and at the latest after 50 ms.
    while (port.rendering_running())
    {
        // With no handles given, only a sent message or the timeout ends this wait. Posted
        // messages such as keys and clicks do not.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kRenderingLookMs, QS_SENDMESSAGE);
        MSG sent;
        // The peek is made for its side effect: Windows delivers pending sent messages to their
        // window procedures inside this call. PM_NOREMOVE leaves posted messages in the queue for
        // the normal message loop, so no user input is handled in the middle of a script command.
        PeekMessageA(&sent, nullptr, 0, 0, PM_NOREMOVE);
    }
    // Comes after the loop, when no rendering is reported as running any more. Called first, it
    // would block this thread while the rendering's threads wait for their sent messages to be
    // answered.
    port.wait_rendering();
}

/// What a camera, view or rendering shows: false for another object.
bool ProjectionOf(GObject* object, ProjectorInfo& info)
{
    if (auto* frame = g_cast<GProjection>(object))
    {
        // A frame without a viewport is the one case that returns false.
        WorldViewPort* view = frame->get_viewport();
        if (!view)
            return false;
        info = view->getProjectorInfo();
        return true;
    }
    if (auto* context = g_cast<RenderingHandle>(object))
    {
        // A handle without a renderer leaves info as the caller built it and still returns true,
        // so the caller has to judge the contents itself.
        if (context->renderer)
            info = context->renderer->getProjectorInfo();
        return true;
    }
    if (auto* camera = g_cast<Camera>(object))
    {
        info = camera->GetParameters(0, 0);
        return true;
    }
    info = ProjectorInfo();
    return true;
}
} // namespace

// ---- GET_VIEW ------------------------------------------------------------------------------

class GetCameraViewFunction : public ScriptFunction
{
public:
    GetCameraViewFunction() { arity = 1; }
    float value() override
    {
        // The cast to Camera lets the function answer -1 alike for a missing translator, an
        // unknown id and an object of another kind.
        ScriptTranslator* run = ScriptTranslator::Asking(get_translator());
        auto* camera =
            run ? g_cast<Camera>(run->object_at(ScriptTranslator::Whole(arguments->valueAt(0))))
                : nullptr;
        if (!camera)
            return -1;
        // An open frame is used again; otherwise one is opened and the camera is asked for it a
        // second time, because OpenViewportFrame reports only success. If either step fails, the
        // script gets -1.
        GProjection* frame = camera->GetViewportFrame();
        if (!frame && camera->OpenViewportFrame())
            frame = camera->GetViewportFrame();
        // Each call a new entry, also for a frame that has one.
        return frame ? float(run->add_handle(frame)) : -1.0f;
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetCameraViewFunction, "GET_VIEW")

// ---- GET_CAMERA_PARAMETERS -----------------------------------------------------------------

class GetCameraParamsTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", -1);
        newSlot("HFOV", -1);
        newSlot("VFOV", -1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        auto* run = g_cast<ScriptTranslator>(translator);
        if (!run)
            return;
        // Both angles are cleared before any test, so a script reads 0 after a failure and not the
        // angles of an earlier call or the default of -1.
        symbol->changeSlotValue(1, 0);
        symbol->changeSlotValue(2, 0);
        GObject* object = run->object_at(ScriptTranslator::Whole(symbol->valueAt(0)));
        ProjectorInfo info;
        // Only a perspective projection has an opening angle; for a parallel one both slots stay
        // 0.
        if (!object || !ProjectionOf(object, info) || !info.isPerspective())
            return;
        // The eye's z serves as its distance from the plane in which left, right, top and bottom
        // are measured. Half an extent over this distance is the tangent of half the angle. A
        // width of 2 at distance 1 gives 2 * atan(1), about 1.571, so the results are in radians.
        const double d = std::fabs(info.getEyePosition().z);
        const double w = std::fabs(info.getRight() - info.getLeft());
        const double hfov = 2 * std::atan((w * 0.5) / d);
        // The vertical angle uses the larger of the two halves, not their sum. With top 0.5,
        // bottom -1 and distance 1 it is again about 1.571, as if both halves reached 1.
        const double vfov =
            2 * std::atan(std::max(std::fabs(info.getBottom()), std::fabs(info.getTop())) / d);
        symbol->changeSlotValue(1, float(hfov));
        symbol->changeSlotValue(2, float(vfov));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetCameraParamsTerminal, "GetCameraParamsTerminal")
const GTerminalRegistrator gScriptGetCameraParameters("GET_CAMERA_PARAMETERS",
                                                      &GetCameraParamsTerminal::gMetaClass_,
                                                      &ScriptGrammar::gMetaClass_);

// ---- PAN_CAMERA ----------------------------------------------------------------------------

class PanCameraTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", -1);
        newSlot("angle", -1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(PanCameraTerminal, "PanCameraTerminal")
const GTerminalRegistrator gScriptPanCamera("PAN_CAMERA", &PanCameraTerminal::gMetaClass_,
                                            &ScriptGrammar::gMetaClass_);

void PanCameraTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    auto* run = g_cast<ScriptTranslator>(translator);
    auto* camera =
        run ? g_cast<Camera>(run->object_at(ScriptTranslator::Whole(symbol->valueAt(0)))) : nullptr;
    ViewTarget* target = camera ? camera->target() : nullptr;
    // A null run gives a null camera and so a null target, which ends the test before run is used.
    // A camera without a target cannot be panned and is left as it is.
    if (!target || run->refused_while_drawing("PAN_CAMERA", camera))
        return;
    // Eye, target and up are all read before the first setter runs, so the computation rests on
    // one consistent state of the camera.
    const Vector3D eye = camera->get_eye();
    // The target's global matrix applied to the origin gives its position in the scene, also when
    // the target sits inside a transformed group.
    const Vector3D toTarget = target->make_global() * Vector3D(0, 0, 0) - eye;
    const Vector3D up = camera->get_up();
    const Vector3D turned = Matrix3D::rot(up, symbol->valueAt(1)) * toTarget;
    Vector3D along = turned;
    along.normalize();
    // The new target keeps the old distance from the eye: one that stood 5 units away stands 5
    // units away in the turned direction.
    const Vector3D newTarget = eye + along * toTarget.length();
    const Vector3D side = turned * Vector3D(0, 0, 1);
    // The roll is measured between the camera's up and the horizontal side vector, which is square
    // to both the new view direction and the z axis. The angle alone has no sign, so the triple
    // product below tells which way the camera leans.
    double roll = side ^ up;
    if (((side * up) & turned) < 0)
        roll = -roll;
    // The quarter turn makes an upright camera come out as 0. Looking along x with up along z,
    // side is -y, the angle to up is a quarter turn, the triple product is negative, and -1.571 +
    // 1.571 gives 0.
    roll += kHalfTurn / 2;
    camera->SetTarget(newTarget);
    // The eye is written back after the target, so the pan ends with the eye where it was read,
    // whatever setting the target does to it.
    camera->SetEye(eye);
    camera->SetRoll(float(roll));
}

// ---- GET_VISIBLE_SIZE ----------------------------------------------------------------------

class GetVisibleSizeTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("view", -1);
        newSlot("id", -1);
        for (const char* name : {"onScreenX", "onScreenY", "onScreenArea", "x0", "y0", "x1", "y1"})
            newSlot(name, 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetVisibleSizeTerminal, "GetVisibleSize")
const GTerminalRegistrator gScriptGetVisibleSize("GET_VISIBLE_SIZE",
                                                 &GetVisibleSizeTerminal::gMetaClass_,
                                                 &ScriptGrammar::gMetaClass_);

void GetVisibleSizeTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    auto* any = g_cast<ScriptTranslator>(translator);
    if (!any)
        return;
    // The results are reset before any test: sizes and area to 0, corners to -1. A script can
    // therefore tell a failed call by its corners, even if it uses the same symbol again.
    for (long slot = 2; slot <= 4; ++slot)
        symbol->changeSlotValue(slot, 0);
    for (long slot = 5; slot <= 8; ++slot)
        symbol->changeSlotValue(slot, -1);
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    auto* object =
        run ? g_cast<G3D_Object>(run->object_at(ScriptTranslator::Whole(symbol->valueAt(1))))
            : nullptr;
    GObject* view = run ? run->object_at(ScriptTranslator::Whole(symbol->valueAt(0))) : nullptr;
    if (!object || !view)
        return;
    GRect rect;
    double area = 0;
    // The box where the object stands: the view's projector in the
    // object's own system.
    auto measure = [&](const Projector& seen, const GBox& box)
    {
        // Works on a copy, because setting the local system on the view's own projector would
        // change how the view itself projects.
        Projector projector(seen);
        projector.setLocalCSMatrix(object->make_global());
        // A box out of sight leaves the area at 0.
        if (!projector.isBoxVisible(box))
            return;
        rect = projector.onScreenRect(box);
        const GPoint& resolution = projector.get_resolution();
        // The area is the share of the picture the rectangle covers, not a pixel count: 160 by 120
        // in a view of 320 by 240 gives 19200 / 76800 = 0.25. The products are formed in double,
        // so large pictures do not overflow an int.
        area = double(rect.w) * rect.h / (double(resolution.x) * resolution.y);
    };
    if (auto* frame = g_cast<GProjection>(view))
    {
        WorldViewPort* port = frame->get_viewport();
        if (!port)
            return;
        measure(*port, object->bounding_box());
    }
    else if (auto* context = g_cast<RenderingHandle>(view))
    {
        if (!context->renderer)
            return;
        GBox box = object->bounding_box();
        // For a procedural object in a rendering, the box is rebuilt from its own origin and size
        // in place of bounding_box(). A view measured through its viewport uses bounding_box() for
        // every object.
        if (auto* drawn = g_cast<LSProceduralObject>(object))
        {
            const Vector3D origin = drawn->get_origin();
            box = GBox(GBasicBox(origin, origin + drawn->get_size()));
        }
        // The renderer supplies only its projector info, so a fresh projector is built from it; in
        // the other branch the viewport itself serves as the projector.
        Projector projector;
        projector.setProjectorInfo(context->renderer->getProjectorInfo());
        measure(projector, box);
    }
    else
        return;
    symbol->changeSlotValue(2, float(rect.w));
    symbol->changeSlotValue(3, float(rect.h));
    symbol->changeSlotValue(4, float(area));
    symbol->changeSlotValue(5, float(rect.x));
    symbol->changeSlotValue(6, float(rect.y));
    // The second corner is the last pixel inside the rectangle: x = 10 with a width of 5 gives x1
    // = 14.
    symbol->changeSlotValue(7, float(rect.x + rect.w - 1));
    symbol->changeSlotValue(8, float(rect.y + rect.h - 1));
}

// ---- OPEN_VIEW -----------------------------------------------------------------------------

class NewViewPortTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        const struct
        {
            // The position in this table is the slot number, and OpenViewSlot repeats these
            // numbers by hand. An entry put in or moved here shifts the later ones, so both must
            // change together; view, the last of them, must stay at 15.
            const char* name;
            float value;
        } slots[] = {{"dirX", 1},    {"dirY", 0},    {"dirZ", 0},      {"upX", 0},
                     {"upY", 0},     {"upZ", 1},     {"posX", 0},      {"posY", 0},
                     {"posZ", 0},    {"raster", 1},  {"height", 0.1f}, {"lookAt", -1},
                     {"sizeX", 320}, {"sizeY", 240}, {"scene", -1},    {"view", 0}};
        for (const auto& slot : slots)
            newSlot(slot.name, slot.value);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(NewViewPortTerminal, "NewViewPort")
const GTerminalRegistrator gScriptOpenView("OPEN_VIEW", &NewViewPortTerminal::gMetaClass_,
                                           &ScriptGrammar::gMetaClass_);

namespace
{
enum OpenViewSlot
{
    // The first three name the start of an x, y, z triple, which is why the numbers go 0, 3, 6, 9.
    // SlotVector reads the two slots that follow the one it is given.
    kViewDir = 0,
    kViewUp = 3,
    kViewPosition = 6,
    kViewRaster = 9,
    kViewHeight = 10,
    kViewLookAt = 11,
    kViewSizeX = 12,
    kViewSizeY = 13,
    kViewScene = 14,
    kViewHandle = 15,
};

Vector3D SlotVector(Symbol* symbol, long first)
{
    return Vector3D(symbol->valueAt(first), symbol->valueAt(first + 1), symbol->valueAt(first + 2));
}
} // namespace

void NewViewPortTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    auto* any = g_cast<ScriptTranslator>(translator);
    if (!any)
        return;
    // Set before any test, so each early return leaves -1 as the sign that no view was opened.
    symbol->changeSlotValue(kViewHandle, -1);
    // A drawing opens no window.
    ScriptTranslator* run = ScriptTranslator::Asking(translator);
    if (any->refused_while_drawing("OPEN_VIEW") || !run)
        return;
    SIZE size;
    size.cx = ScriptTranslator::Whole(symbol->valueAt(kViewSizeX));
    size.cy = ScriptTranslator::Whole(symbol->valueAt(kViewSizeY));
    GProjection* frame = GProjection::CreateFrameWindow(nullptr, size, CameraParameters_Info(),
                                                        false, RUNTIME_CLASS(WorldViewPort), true);
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    if (!port)
        return;
    // The window was created with a default camera; the script's position, direction, up, height
    // and raster take effect here. This comes before look_at_object, which would otherwise have
    // its result overwritten.
    port->setCameraInfo(CameraParameters_Info(
        SlotVector(symbol, kViewPosition), SlotVector(symbol, kViewDir),
        SlotVector(symbol, kViewUp), symbol->valueAt(kViewHeight), symbol->valueAt(kViewRaster)));
    // An id that finds no object leaves the slot untouched. One that finds something other than a
    // scene object is answered with -1 in the slot, and the view opens all the same.
    if (GObject* looked = run->object_at(ScriptTranslator::Whole(symbol->valueAt(kViewLookAt))))
    {
        if (auto* object = g_cast<G3D_Object>(looked))
            port->look_at_object(object, false, true);
        else
            symbol->changeSlotValue(kViewLookAt, -1);
    }
    if (GObject* shown = run->object_at(ScriptTranslator::Whole(symbol->valueAt(kViewScene))))
    {
        if (auto* object = g_cast<G3D_Object>(shown))
        {
            // The list is built for this one object and replaces the view's own. When no object is
            // given, the view keeps the list it was created with.
            G3D_ObjectListToRender list;
            list.mask(0);
            list.insert(object);
            port->set_rendering_list(list);
        }
        else
            symbol->changeSlotValue(kViewScene, -1);
    }
    // Written last, once the view is fully set up. The script passes this handle on, for example
    // to RENDER or GET_VISIBLE_SIZE, whose object_at finds the frame by it.
    symbol->changeSlotValue(kViewHandle, float(run->add_handle(frame)));
}

// ---- RENDER --------------------------------------------------------------------------------

class RenderTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("view", 0);
        newSlot("shading", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(RenderTerminal, "Render")
const GTerminalRegistrator gScriptRender("RENDER", &RenderTerminal::gMetaClass_,
                                         &ScriptGrammar::gMetaClass_);

void RenderTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    // A drawing waits for no other rendering.
    auto* any = g_cast<ScriptTranslator>(translator);
    ScriptTranslator* run = ScriptTranslator::Asking(translator);
    if ((any && any->refused_while_drawing("RENDER")) || !run)
        return;
    const int shading = ScriptTranslator::Whole(symbol->valueAt(1));
    // The number comes straight from the script, so it is tested before it reaches a viewport or a
    // vista point. An unknown one ends the command with nothing drawn.
    if (!IsKnownRendererType(RendererType(shading)))
        return;
    GObject* object = run->object_at(ScriptTranslator::Whole(symbol->valueAt(0)));
    if (auto* frame = g_cast<GProjection>(object))
    {
        WorldViewPort* port = frame->get_viewport();
        if (!port)
            return;
        // Background rendering is switched on before the drawing starts, so that this thread is
        // free to answer the messages of the rendering's threads in WaitServingRendering. The
        // command still returns only when the picture is finished, and the next one in the script
        // can rely on it.
        port->background_rendering(true);
        port->set_renderer_type(RendererType(shading));
        port->draw_scene(true);
        WaitServingRendering(*port);
    }
    else if (auto* vista = g_cast<TessinVistaPoint>(object))
    {
        // The type is stored in the vista point itself, so the former one is kept and put back.
        // The script's shading then applies to this one round view and does not stay as a setting
        // of the object.
        const int32_t former = vista->get_renderer_type();
        vista->set_renderer_type(shading);
        vista->generate_round_view();
        vista->set_renderer_type(former);
    }
}
