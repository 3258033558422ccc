// The link object: its life in the scene, names on the link, the object
// list and objects for hosts, removals, and key frames to hosts.
#include "hostlink/linkobject/CommObject.h"

#include "app/external/ImportReport.h"
#include "hostlink/linkobject/LinkConventions.h"

#include "animation/MovieController.h"
#include "app/commands/ViewCommands.h"
#include "app/viewports/SceneCommands.h"
#include "app/viewports/SelectionCommands.h"
#include "base/CLog.h"
#include "gui/dialogs/MsgBox.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>

// Serves the hosts' requests on the scene and reports the user's animation changes back to them. A
// request's names are resolved by walking the scene tree; the object found is then described into
// the host's node, removed through a command, or updated from the host's description. The other
// way starts at the scene's command_done callback, which picks out objects that came from a host
// and sends each as a key frame over the shared connection. The dispatch window also opens and
// closes the view-port frame used to render for a host.
G_IMPLEMENT_META(CommObject, G3D_Object, nullptr)

using namespace linkobject;

namespace
{
/// The command mask of a removal.
constexpr unsigned long kRemoveMask = 61;

CommObject* g_current = nullptr;

/// The object under `object` (itself included) whose linkable path from
/// the top is names[position...], depth first in child order.
G3D_Object* FindFrom(G3D_Object* object, const std::vector<std::string>& names,
                     std::size_t position)
{
    // For the names Car, Wheel: the scene root is not linkable, so position stays 0; Car matches
    // and makes it 1; a group below passes 1 on; Wheel makes it 2, the size, and is returned. A
    // linkable object of another name ends its whole branch. As position is passed by value,
    // siblings start equal, so a second Car is tried when the first has no Wheel. The names must
    // not be empty.
    if (!object)
        return nullptr;
    if (CommObject::is_linkable(object))
    {
        if (CommObject::link_name_of(*object) != names[position])
            return nullptr;
        if (++position == names.size())
            return object;
    }
    for (long i = 0; i < object->getCount(); ++i)
        if (G3D_Object* found = FindFrom(object->at(i), names, position))
            return found;
    return nullptr;
}

bool SelectedAlone(G3D_Object* object)
{
    SelectorItemList selection;
    ObjectSelector* selector = ObjectSelector::Get();
    // Selection items stand for objects, so the comparison is with the real object behind the
    // item. Without a selector the answer is false, and the removal then includes its own
    // selection step.
    return selector && selector->get_current_selection(selection, false) &&
           selection.getCount() == 1 && selection.at(0)->get_real_object() == object;
}

G3D_Object* FindNamed(G3D_Object* object, const std::string& name)
{
    if (!object)
        return nullptr;
    // Tests the object before its children and compares the name alone. Unlike FindFrom it does
    // not ask whether the object is linkable, nor does it look at its ancestors.
    if (CommObject::link_name_of(*object) == name)
        return object;
    for (long i = 0; i < object->getCount(); ++i)
        if (G3D_Object* found = FindNamed(object->at(i), name))
            return found;
    return nullptr;
}
} // namespace

CommObject::CommObject()
{
    set_label(kLabel);
    g_current = this;
    // The callback gets this pointer back as its data and casts it to CommObject, so it must be
    // passed as that type and not as one of the base classes.
    G3D_Object::RegisterCallback(G3D_Object::command_done, &on_scene_object_changed, this);
}

CommObject::~CommObject()
{
    if (g_current == this)
        g_current = nullptr;
    // Needs the same reason, function and data as the registration; a callback left behind would
    // be called with a destroyed object.
    G3D_Object::UnRegisterCallback(G3D_Object::command_done, &on_scene_object_changed, this);
}

CommObject* CommObject::Current()
{
    return g_current;
}

void CommObject::Tell(const std::string& text)
{
    // The text goes in as an argument, not as the format, because object names and error texts may
    // contain percent signs.
    MsgBox::PutInfo("%s", text.c_str());
    MRV_LOG("%s", text.c_str());
}

LRESULT CommObject::on_dispatch_message(HWND window, UINT message, WPARAM argument, LPARAM second)
{
    if (message != kCloseFrameMessage && message != kOpenFrameMessage)
        return CCommMRV::on_dispatch_message(window, message, argument, second);
    auto* camera = reinterpret_cast<Camera*>(argument);
    if (!camera)
        return 0;
    // Cleared before the frame is closed, since the port belongs to that frame and other threads
    // may read this pointer.
    m_hostPort = nullptr;
    if (camera->GetViewportFrame())
        camera->CloseViewportFrame();
    // Opening also passes through the closing above, so a new frame never joins an old one. The
    // return value is 0 on success and failure alike; a failed opening shows only in m_hostPort
    // staying null.
    if (message == kCloseFrameMessage || !camera->OpenViewportFrame())
        return 0;
    GProjection* frame = camera->GetViewportFrame();
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    if (!port)
        return 0;
    // Stored, and the port set up, before draw_scene starts the rendering, so the renderer finds
    // both in place.
    m_hostPort = port;
    const bool coverage = m_coverage != nullptr;
    port->UseABuffer(coverage);
    port->UseAntiAliasing(coverage);
    port->set_renderer_type(RendererType::SoftwarePixel);
    port->background_rendering(true);
    port->draw_scene(true);
    return 0;
}

// ---- names ------------------------------------------------------------------------------

G3D_Object* CommObject::find_by_path(const comm::CNameList& names) const
{
    // FindFrom reads the first name before it checks the length, so an empty list has to be
    // stopped here.
    if (names.names.empty())
        return nullptr;
    return FindFrom(G3D_Object::Scene(), names.names, 0);
}

G3D_Object* CommObject::find_by_link_name(const std::string& name) const
{
    return FindNamed(G3D_Object::Scene(), name);
}

// ---- lists and objects ------------------------------------------------------------------

bool CommObject::answer_get_object_list(comm::CSceneObjectNode& root)
{
    // The flags ask for children, names only and world placement. The result of the walk is not
    // passed on: the list is answered true in any case.
    describe_tree(root, &root, G3D_Object::Scene(), nullptr, true, true, true);
    return true;
}

bool CommObject::answer_get_object(const comm::CNameList& names, comm::CSceneObjectNode& node,
                                   bool includeChildren, std::int32_t firstFrame,
                                   std::int32_t lastFrame)
{
    // A span of the host's is sampled within the application's range only.
    const FrameRange range = ApplicationRange();
    long first = firstFrame, last = lastFrame;
    // One negative end replaces the whole span. With an application range of 0 to 100, a request
    // for -1 to 50 gives 0 to 100, 20 to 500 gives 20 to 100, and 150 to 200 gives 100 to 100.
    if (first < 0 || last < 0)
    {
        first = range.first;
        last = range.last;
    }
    node.firstFrame = std::int32_t(std::clamp(first, range.first, range.last));
    node.lastFrame = std::int32_t(std::clamp(last, range.first, range.last));
    G3D_Object* object = find_by_path(names);
    if (!object)
        return false;
    return describe_tree(node, nullptr, object, nullptr, includeChildren, false, true);
}

// ---- removal, animation, key frames -------------------------------------------------------

bool CommObject::answer_remove_object(const comm::CNameList& names)
{
    G3D_Object* object = find_by_path(names);
    if (!object)
        return false;
    // Selecting and deleting are put into one command, in that order, so they are done together by
    // a single Do.
    auto* remove = new GeneralCommand;
    remove->set_cmd_mask(kRemoveMask);
    // A selection that changes nothing is no step and would fail the
    // removal: the object is selected only when it is not all the selection.
    if (!SelectedAlone(object))
    {
        auto* select = new SelectionCommand;
        select->Set(object, SelectionCommand::NewSelection);
        remove->insert(select);
    }
    auto* erase = new DeleteCommand;
    erase->Set(object, SelectionCommand::NewSelection);
    remove->insert(erase);
    if (!remove->Do())
        return false;
    (new RefreshAllViewportsCommand)->Do();
    return true;
}

bool CommObject::answer_set_animation(const comm::CSceneObjectNode& node)
{
    // The handler runs inside a window procedure, and an exception must not escape from there
    // through the system's code; it becomes a message and false.
    try
    {
        ImportReport report(node.desc.Name());
        // The object is looked up by name anywhere in the scene, as this request carries no path.
        // What the report gathered is told to the user whether or not the update succeeded.
        const bool updated =
            create_or_update_object(node, find_by_link_name(node.desc.Name()), nullptr, false);
        if (!report.empty())
            Tell(report.text());
        return updated;
    }
    catch (const std::exception& e)
    {
        Tell(std::string("Set Animation of ") + node.desc.Name() + " refused: " + e.what());
        return false;
    }
}

void CommObject::on_scene_object_changed(GCallBackReason, void* info, void* data)
{
    const MovieController* controller = MovieController::Get();
    // Outside animation mode changes are not reported to the host.
    if (!controller || !controller->isAnimate() || !info)
        return;
    G3D_Object* object = *static_cast<G3D_Object**>(info);
    // A view target stands for the camera or light that manages it, so moving the target sends
    // that object's key frame.
    if (auto* target = dynamic_cast<ViewTarget*>(object))
        if (target->manager())
            object = target->manager();
    if (is_host_object(object))
        static_cast<CommObject*>(data)->send_key_frame(object);
}

bool CommObject::send_key_frame(G3D_Object* object)
{
    if (auto* target = dynamic_cast<ViewTarget*>(object))
        object = target->manager();
    comm::CSetKeyFrameRequest request;
    request.application = client_application_name();
    request.uid = m_identifier;
    // Describes the object alone, in full and without the world placement that answers to hosts
    // use. If that fails, nothing is sent and the user is not told.
    if (!describe_tree(request.node, nullptr, object, nullptr, false, false, false))
        return false;
    const MovieController* controller = MovieController::Get();
    // Without a controller the key frame is sent for frame 0.
    request.frame = controller ? std::int32_t(controller->getCurrentFrame()) : 0;
    // False also when there is no connection, so the user is told of the lost key frame in that
    // case too.
    if (SendCommand(comm::kSetKeyFrameCommand, request))
        return true;
    // The change stays in the scene; the host does not hear of it.
    Tell("The key frame of " + request.node.desc.Name() + " was not sent");
    return false;
}
