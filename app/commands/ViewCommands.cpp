/*
 * The code moves and records the cameras of view ports and asks for redraws through update masks.
 * A ViewportCommand is pointed at a view port by set_WVP, which also picks the undo buffer; LookAt
 * or the caller then supplies the camera before and after, and Undo and Redo play one of the two
 * back through setCameraInfo. The commands for all view ports build one unrecorded child for each
 * qualifying view port in FrameAll and run them together. The refresh commands rely on their mask,
 * and the area switch turns over one static state.
 */
#include "app/commands/ViewCommands.h"

#include "app/AppResource.h"
#include "scene3d/Freshener.h"
#include "scene3d/actions/BaseViewportContext.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/RendererType.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstring>

APP_ACTION_IMPLEMENT(ViewportCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(ViewportCommand, 40105)
APP_ACTION_IMPLEMENT(LookAtSceneCommand, ViewportCommand)
APP_ACTION_IMPLEMENT_HELP(LookAtSceneCommand, 35068)
APP_ACTION_IMPLEMENT(LookAtSelectedCommand, ViewportCommand)
APP_ACTION_IMPLEMENT_HELP(LookAtSelectedCommand, 35069)
APP_ACTION_IMPLEMENT(LookAtSceneAllCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(LookAtSceneAllCommand, 35111)
APP_ACTION_IMPLEMENT(LookAtSelectedAllCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(LookAtSelectedAllCommand, 35110)
APP_ACTION_IMPLEMENT(RefreshViewportCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(RefreshViewportCommand, 35055)
APP_ACTION_IMPLEMENT(RefreshAllViewportsCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(RefreshAllViewportsCommand, 35042)
APP_ACTION_IMPLEMENT_HELP(EnableAreaObjectsCommand, 40127)

// Texts from the names map; the icon list starts with the built-in picture.
G_IMPLEMENT_META(EnableAreaObjectsCommand, GeneralCommand, &::g_hAppModule)
ActionIconList* EnableAreaObjectsCommand::ai_icon_list()
{
    static ActionIconList* icon_list = nullptr;
    static const ActionIcon builtin(16, 15, IDB_AREA_OBJECTS);
    return ActionIconListStore(*this, gMetaClass_, icon_list, &builtin);
}
ACTION_IMPLEMENT_TEXT_(EnableAreaObjectsCommand, ai_tooltip, tooltip)
ACTION_IMPLEMENT_TEXT_(EnableAreaObjectsCommand, ai_menuitem, menuitem)
ACTION_IMPLEMENT_TEXT_(EnableAreaObjectsCommand, ai_statusbar, statusbar)
ACTION_IMPLEMENT_TEXT_(EnableAreaObjectsCommand, ai_description, description)
ACTION_IMPLEMENT_TEXT_(EnableAreaObjectsCommand, ai_category, category)

namespace
{
/// The masks of commands that refresh without an undo step.
constexpr unsigned long kCurrentViewport = 0x3E, kAllViewports = 0x3D;

bool DrawnAsPreview(WorldViewPort* view)
{
    return view && IsDrawnByOpenGL(view->get_renderer_type());
}

bool SceneHasObjects(WorldViewPort* port)
{
    // A missing view port and one without a root object both count as empty.
    G3D_Object* root = port ? port->getRootObject() : nullptr;
    return root && root->getCount() > 0;
}

bool SomethingVisibleSelected()
{
    ObjectSelector* selector = ObjectSelector::Get();
    return selector && selector->count_visible_selected() > 0;
}

/// A view port the commands of all view ports frame.
bool Qualifies(WorldViewPort* port)
{
    return port && !port->direct_command() && ViewportCommand::Frameable(port);
}

bool SomeQualifies()
{
    // One view port with something to frame is enough. FrameAll does not repeat the test for
    // objects, so a qualifying view port with an empty scene gets a child too.
    for (WorldViewPort_Iterator it(false); it(); ++it)
        if (Qualifies(it.viewport()) && SceneHasObjects(it.viewport()))
            return true;
    return false;
}

/// Builds a look-at command of the class for every qualifying view port as
/// a child of `all` and runs them; none of it is undone.
template <class LookAt> bool FrameAll(GeneralCommand& all)
{
    if (ViewPortSettings::RenderingRunning())
    {
        // Refused before its own Do: nothing else would destroy it at the
        // top (inside another command, running it does).
        if (!UndoBuffer::Get()->get_batch())
            all.condemn();
        return false;
    }
    for (WorldViewPort_Iterator it(false); it(); ++it)
    {
        if (!Qualifies(it.viewport()))
            continue;
        auto* child = new LookAt;
        // The child is told not to ask for a redraw; the refresh comes from the mask of the
        // command that holds it.
        child->set_WVP(it.viewport(), false, ViewportCommand::kRedrawMask);
        child->SetEnableUndo(false);
        // This has to follow set_WVP, which has just chosen a buffer by the view port's owner;
        // here the scene's buffer replaces that choice for each child.
        child->setUndoBuffer(UndoBuffer::Get());
        all.insert(child);
    }
    // The qualified name bypasses virtual dispatch. A plain Do would land in the override that
    // called FrameAll and build the children again without end.
    return all.AbstractCommand::Do();
}
} // namespace

ViewportCommand::ViewportCommand()
{
    set_mask(kUpdateMask);
}

ViewportCommand::~ViewportCommand() = default;

WorldViewPort* ViewportCommand::get_WVP() const
{
    // The plain pointer is not cleared when the view port goes, so it is handed out only while the
    // tracked reference still holds an object.
    return viewport_ref.get() ? viewport : nullptr;
}

void ViewportCommand::set_WVP(WorldViewPort* port, bool redrawOn, unsigned long redrawMask)
{
    viewport_ref = static_cast<GObject*>(port);
    viewport = port;
    viewport_given = port;
    // Kept apart from the view port, so that setCameraInfo can still reach the camera or light
    // when the view port no longer exists.
    attached_ref = port ? port->get_owner() : nullptr;
    redraw = redrawOn;
    redraw_mask = redrawMask;
    // The redraw bits join the update mask unless it already has a bit of AllViewports. A set_mask
    // after this call replaces the mask and drops the added bits.
    if (redraw && !(get_mask() & AllViewports))
        add_mask(redraw_mask, true);
    // The view of a camera or a light is a change of the scene.
    const bool scene = !port || dynamic_cast<Freshener*>(attached_ref.get());
    setUndoBuffer(scene ? UndoBuffer::Get() : &port->undo_buffer());
}

bool ViewportCommand::SetAbstractInfo(unsigned long info)
{
    const auto* block = reinterpret_cast<const ViewportChangeInfo*>(uintptr_t(info));
    // A zero address is refused before any field is changed.
    if (!block)
        return false;
    old_info = block->camera_before;
    new_info = block->camera_after;
    set_WVP(block->viewport, block->redraw != 0, block->redraw_mask);
    // This comes last because set_WVP may have added redraw bits; the mask from the block then
    // stands as given.
    set_mask(block->cmd_mask);
    return true;
}

bool ViewportCommand::execute_command()
{
    // The camera is not moved here, only a redraw asked for; LookAt calls this once it has moved
    // the camera. The command succeeds also when the view port is gone or no context manager
    // exists.
    if (redraw)
        if (WorldViewPort* port = get_WVP())
            if (ContextManager* contexts = ContextManager::Get())
                contexts->mask_redraw(port, redraw_mask, false);
    return true;
}

void ViewportCommand::setCameraInfo(const CameraParameters_Info& info)
{
    if (WorldViewPort* port = get_WVP())
    {
        port->setCameraInfo(info);
        if (redraw)
            if (ContextManager* contexts = ContextManager::Get())
                contexts->mask_redraw(port, redraw_mask, false);
        return;
    }
    // The view port is gone: the camera or light still takes the view.
    if (auto* manager = dynamic_cast<Projector_Manager*>(attached_ref.get()))
    {
        // The record travels in a temporary projector, because that is what fresh is given. If the
        // owner is gone too, or is no Projector_Manager, nothing happens.
        Projector view;
        view.setCameraInfo(info);
        manager->fresh(&view);
    }
}

bool ViewportCommand::Undo()
{
    // The result comes from the base class alone, so a missing view port does not make the undo
    // fail.
    setCameraInfo(old_info);
    return AbstractCommand::Undo();
}

bool ViewportCommand::Redo()
{
    setCameraInfo(new_info);
    return AbstractCommand::Redo();
}

bool ViewportCommand::Frameable(WorldViewPort* port)
{
    // A view port with an owner looks through a camera or light, so framing it would mean changing
    // that object and not just the view.
    return port && !port->viewport_locked(true) && IsLineDrawing(port->get_renderer_type()) &&
           !port->get_owner();
}

bool ViewportCommand::LookAt(bool selection)
{
    WorldViewPort* port = get_WVP();
    // The view port may be null at this point. Frameable answers false for null, so the lines
    // below can use it without another test.
    if (ViewPortSettings::RenderingRunning() || !Frameable(port))
        return false;
    const CameraParameters_Info before = port->getCameraInfo();
    if (selection)
        port->look_at_selected(false);
    else
        port->look_at_scene(true, false);
    // The camera as the view port keeps it when drawn: a parallel view
    // stands back from the scene; so a view framed before compares equal.
    port->update_viewport_parameters(port->get_renderer_type());
    const CameraParameters_Info after = port->getCameraInfo();
    // When the same view is framed twice, the first run moves the camera, the records differ and
    // are kept. The second finds them equal byte for byte and returns false, leaving old_info and
    // new_info untouched.
    if (std::memcmp(&before, &after, sizeof before) == 0)
        return false;
    old_info = before;
    new_info = after;
    // Named with its class on purpose: the derived execute_command calls LookAt, so a virtual call
    // would come straight back here.
    return ViewportCommand::execute_command();
}

LookAtSceneCommand::LookAtSceneCommand()
{
    // The target is fixed when the command is made, while isEnable looks at the view port that is
    // current when it is asked. FrameAll points its children elsewhere with a second set_WVP.
    set_WVP(WorldViewPort::GetFirst(), false, kRedrawMask);
}

LookAtSceneCommand::~LookAtSceneCommand() = default;

bool LookAtSceneCommand::isEnable()
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    return port && !port->viewport_locked(true) && SceneHasObjects(port) && !port->get_owner();
}

bool LookAtSceneCommand::execute_command()
{
    return LookAt(false);
}

LookAtSelectedCommand::LookAtSelectedCommand()
{
    set_WVP(WorldViewPort::GetFirst(), false, kRedrawMask);
}

LookAtSelectedCommand::~LookAtSelectedCommand() = default;

bool LookAtSelectedCommand::isEnable()
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    return port && !port->viewport_locked(true) && SceneHasObjects(port) && !port->get_owner() &&
           SomethingVisibleSelected();
}

bool LookAtSelectedCommand::execute_command()
{
    return LookAt(true);
}

// Inside the commands of all view ports a view port that is framed already
// counts as done, so that the others are still framed.
namespace
{
// It derives from the single command and so also starts out pointed at the current view port,
// until FrameAll gives it its own.
class LookAtSceneChild : public LookAtSceneCommand
{
public:
    bool execute_command() override
    {
        LookAt(false);
        return true;
    }
};

class LookAtSelectedChild : public LookAtSelectedCommand
{
public:
    bool execute_command() override
    {
        // The answer is dropped, so a view port that could not be framed at all counts as done
        // too, not only one that was framed before.
        LookAt(true);
        return true;
    }
};
} // namespace

LookAtSceneAllCommand::LookAtSceneAllCommand()
{
    // The children record nothing and ask for no redraw, so this command's mask carries the
    // refresh for all of them.
    SetEnableUndo(false);
    set_mask(kAllViewports);
}

LookAtSceneAllCommand::~LookAtSceneAllCommand() = default;

bool LookAtSceneAllCommand::isEnable()
{
    return SomeQualifies();
}

bool LookAtSceneAllCommand::Do()
{
    // Do is overridden instead of execute_command, because the children must be in place before
    // the base Do runs the command.
    return FrameAll<LookAtSceneChild>(*this);
}

LookAtSelectedAllCommand::LookAtSelectedAllCommand()
{
    SetEnableUndo(false);
    set_mask(kAllViewports);
}

LookAtSelectedAllCommand::~LookAtSelectedAllCommand() = default;

bool LookAtSelectedAllCommand::isEnable()
{
    // The selection is shared by all view ports, so it is tested once and not inside the search
    // for a qualifying one.
    return SomeQualifies() && SomethingVisibleSelected();
}

bool LookAtSelectedAllCommand::Do()
{
    return FrameAll<LookAtSelectedChild>(*this);
}

RefreshViewportCommand::RefreshViewportCommand()
{
    SetEnableUndo(false);
    set_mask(kCurrentViewport);
}

RefreshViewportCommand::~RefreshViewportCommand() = default;

bool RefreshViewportCommand::isEnable()
{
    // Only the current view port counts here; another one drawn by OpenGL does not enable the
    // command.
    return DrawnAsPreview(WorldViewPort::GetFirst());
}

RefreshAllViewportsCommand::RefreshAllViewportsCommand()
{
    SetEnableUndo(false);
    set_mask(kAllViewports);
}

RefreshAllViewportsCommand::~RefreshAllViewportsCommand() = default;

bool RefreshAllViewportsCommand::isEnable()
{
    // The first match ends the search, and with no view port at all the answer is false.
    for (WorldViewPort_Iterator it; it(); ++it)
        if (DrawnAsPreview(it.viewport()))
            return true;
    return false;
}

// All instances and getCheck share this one state. Undo does not bring it back, since the command
// has undo switched off; running the command again does.
bool EnableAreaObjectsCommand::Shown = true;

EnableAreaObjectsCommand::EnableAreaObjectsCommand()
{
    SetEnableUndo(false);
    set_mask(kAllViewports);
}

EnableAreaObjectsCommand::~EnableAreaObjectsCommand() = default;

bool EnableAreaObjectsCommand::execute_command()
{
    // Below this type the forests of areas are not drawn.
    Forester::MaxTypeForRendering =
        Shown ? RendererType::SoftwarePixel : RendererType::BoundingBoxes;
    // Turned over only after the limit was chosen from the old value. From the start, the first
    // run sets SoftwarePixel and leaves Shown false; the second sets BoundingBoxes and leaves it
    // true.
    Shown = !Shown;
    return true;
}
