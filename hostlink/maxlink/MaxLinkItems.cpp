#include "hostlink/maxlink/MaxLinkItems.h"

#include "hostlink/maxlink/MaxComFilter.h"
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkResource.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"

#include "animation/MovieController.h"
#include "gui/dialogs/MsgBox.h"
#include "math/Math.h"
#include "platform/kernel.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"

#include <vector>

G_IMPLEMENT_META(MaxInterfaceObjectSelectorItem, G3DObjectSelectorItem, &g_hMaxLinkCore)
G_IMPLEMENT_META(MaxMeshSelectorItem, G3DObjectSelectorItem, &g_hMaxLinkCore)
G_IMPLEMENT_META(MaxGizmoSelectorItem, MaxMeshSelectorItem, &g_hMaxLinkCore)
G_IMPLEMENT_META(MaxViewTargetSelectorItem, ViewTargetSelectorItem, &g_hMaxLinkCore)
G_IMPLEMENT_META(MaxCameraSelectorItem, CameraSelectorItem, &g_hMaxLinkCore)
G_IMPLEMENT_META(MaxUniformLightSelectorItem, UniformLightSelectorItem, &g_hMaxLinkCore)

namespace
{
constexpr const char* kNoCommunication = "Cann't establish communication with 3DS MAX";
constexpr const char* kCommunicationCaption = "Communication error";
/// The hue of a new mirrored mesh or gizmo.
constexpr long kHueFactor = 150299;
constexpr long kHueOffset = 250200;
constexpr unsigned char kSaturation = 128;
constexpr unsigned char kValue = 255;
constexpr long kMeshCounterScale = 10;

const ObjectSelectorItemRegistrator gInterfaceItems(MaxInterfaceObjectSelectorItem::gMetaClass_,
                                                    MRV_MAX::MaxInterfaceObject::gMetaClass_);
const ObjectSelectorItemRegistrator gMeshItems(MaxMeshSelectorItem::gMetaClass_,
                                               MRV_MAX::MeshFromMAX::gMetaClass_);
const ObjectSelectorItemRegistrator gGizmoItems(MaxGizmoSelectorItem::gMetaClass_,
                                                MRV_MAX::GizmoFromMAX::gMetaClass_);
const ObjectSelectorItemRegistrator gTargetItems(MaxViewTargetSelectorItem::gMetaClass_,
                                                 MRV_MAX::ViewTargetFromMAX::gMetaClass_);
const ObjectSelectorItemRegistrator gCameraItems(MaxCameraSelectorItem::gMetaClass_,
                                                 MRV_MAX::CameraFromMAX::gMetaClass_);
const ObjectSelectorItemRegistrator gLightItems(MaxUniformLightSelectorItem::gMetaClass_,
                                                MRV_MAX::UniformLightFromMAX::gMetaClass_);

RGB_Color HueOf(long counter)
{
    Math::SetRand(counter * kHueFactor + kHueOffset);
    const auto hue = static_cast<unsigned char>(int(Math::Rand() * 255.0));
    return RGB_Color(HSV_Color(hue, kSaturation, kValue));
}

/// Sends the object to 3ds Max as what it is; false when it is none of the
/// mirrored classes or 3ds Max refused it.
bool Send(MrvMaxInterface& link, G3D_Object& object, const char* name)
{
    if (g_cast<MRV_MAX::MeshFromMAX>(&object))
        return link.SendMesh(object, name);
    if (g_cast<MRV_MAX::GizmoFromMAX>(&object))
        return link.SendGizmo(object, name);
    if (auto* camera = g_cast<MRV_MAX::CameraFromMAX>(&object))
        return link.SendCamera(*camera, name);
    if (auto* light = g_cast<MRV_MAX::UniformLightFromMAX>(&object))
        return link.SendUniformLight(*light, name);
    return false;
}
} // namespace

// ---- the link part holder -----------------------------------------------------------------

void MaxObjectSelectorItem::set(GObject* object)
{
    // The same object given again while out of its owner's list keeps the
    // owner it is to go back to.
    const bool same = object && !m_Object.expired() && m_Part == g_cast<MaxObject>(object);
    m_Object = object;
    m_Part = g_cast<MaxObject>(object);
    if (m_Part && m_Part->owner())
        m_Owner = static_cast<GObject*>(m_Part->owner());
    else if (!same)
        m_Owner = nullptr;
}

MaxObject* MaxObjectSelectorItem::part() const
{
    // A detached object reads null through weak pointers but still lives.
    return m_Object.expired() ? nullptr : m_Part;
}

bool MaxObjectSelectorItem::is_attached() const
{
    return part() && part()->owner();
}

bool MaxObjectSelectorItem::attach_to_owner()
{
    auto* owner = dynamic_cast<MRV_MAX::MaxInterfaceObject*>(m_Owner.get());
    if (is_attached() || !part() || !owner)
        return false;
    owner->add_object(part());
    return true;
}

bool MaxObjectSelectorItem::detach_from_owner()
{
    if (!is_attached())
        return false;
    part()->owner()->remove_object(part());
    return true;
}

// ---- edits --------------------------------------------------------------------------------

void TellNoCommunication()
{
    CWnd* main = AfxGetMainWnd();
    MessageBoxA(main ? main->GetSafeHwnd() : nullptr, kNoCommunication, kCommunicationCaption,
                MB_OK | MB_TASKMODAL | MB_ICONERROR);
}

void SendFinishedEdit(G3D_Object* object, unsigned long mask)
{
    auto* part = g_cast<MaxObject>(object);
    if (!(mask & 1) || !part)
        return;
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    if (!link || !link->CheckConnection())
    {
        TellNoCommunication();
        return;
    }
    const MovieController* controller = MovieController::Get();
    if (controller && controller->isAnimate())
    {
        Send(*link, *object, part->max_name().c_str());
        part->Update();
        return;
    }
    MsgBox::PutInfo("%s", MrvMaxModule::Text(IDS_MAX_AUTOKEY_OFF).c_str());
    MessageBeep(MB_ICONERROR);
}

// ---- the interface object -----------------------------------------------------------------

bool MaxInterfaceObjectSelectorItem::attach()
{
    if (!G3DObjectSelectorItem::attach())
        return false;
    MaxComFilter::OfferToScene(new MaxComFilter);
    return true;
}

bool MaxInterfaceObjectSelectorItem::detach()
{
    if (!G3DObjectSelectorItem::detach())
        return false;
    MaxComFilter::RemoveFromScene();
    return true;
}

bool MaxInterfaceObjectSelectorItem::get_dependent_objects(G3D_Object_List& list)
{
    auto* face = dynamic_cast<MRV_MAX::MaxInterfaceObject*>(get_object());
    if (!face)
        return false;
    std::vector<MaxObject*> owned;
    for (int kind = MaxObject::kCamera; kind <= MaxObject::kGizmo; ++kind)
        face->collect_objects_of_kind(owned, kind, false);
    for (MaxObject* part : owned)
        list.insert(&part->scene_object());
    return !owned.empty();
}

// ---- meshes and gizmos --------------------------------------------------------------------

RGB_Color MaxMeshSelectorItem::get_default_color()
{
    static long counter = long(GetTickCount()) * kMeshCounterScale;
    return HueOf(++counter);
}

RGB_Color MaxGizmoSelectorItem::get_default_color()
{
    static long counter = long(GetTickCount());
    return HueOf(--counter);
}

// ---- cameras, lights and their targets ----------------------------------------------------

void MaxViewTargetSelectorItem::command_action_done(unsigned long mask)
{
    ViewTargetSelectorItem::command_action_done(mask);
    auto* target = dynamic_cast<ViewTarget*>(get_object());
    Projector_Manager* manager = target ? target->manager() : nullptr;
    SendFinishedEdit(dynamic_cast<G3D_Object*>(manager), mask);
}
