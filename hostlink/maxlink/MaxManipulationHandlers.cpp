/*
 * Puts edits of mirrored meshes and gizmos through to 3ds Max from the application's own property
 * pages. The registrators tie both object classes to their handlers; collecting sub-nodes
 * exchanges the general manipulation branch for the family's, which in turn exchanges its scale,
 * shift, rotation and landing pages. On such a page set_data() fills and may disable it, while
 * get_data() checks the link, lets Base change the object and then calls send(). The pages share
 * the edited object, so a replacement node needs set_object() before use.
 */
#include "hostlink/maxlink/MaxManipulationHandlers.h"

#include "hostlink/maxlink/MaxLinkItems.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"

#include "app/AppResource.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/ExternalModifierHandlers.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <type_traits>

namespace
{
// An interface object alone is not enough, since it can exist while nothing is connected. No
// interface counts as no link.
bool LinkUp()
{
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    return link && link->Connected();
}

/// Sends a mirrored object of class `Object` to 3ds Max.
template <class Object> bool SendObject(GObject* edited)
{
    // The cast gives null for a null object as well as for one of another class, so both end in
    // false with nothing sent.
    auto* object = dynamic_cast<Object*>(edited);
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    if (!object || !link)
        return false;
    // The choice is made at compile time, so SendGizmo() is never compiled against a mesh, nor
    // SendMesh() against a gizmo.
    if constexpr (std::is_same_v<Object, MRV_MAX::MeshFromMAX>)
        return link->SendMesh(*object, object->max_name().c_str());
    else
        return link->SendGizmo(*object, object->max_name().c_str());
}

/// Replaces every sub-node of class `Old` by a new `New` at its place.
template <class Old, class New> void Replace(GEditorHandlerCollection& children, GObject* object)
{
    // The second cast skips nodes that already are of class New, which would also pass as Old
    // because New derives from it. Freeing and inserting at the same index keeps the count and the
    // page order, so the loop needs no index correction.
    for (long i = 0; i < children.getCount(); ++i)
        if (dynamic_cast<Old*>(children.at(i)) && !dynamic_cast<New*>(children.at(i)))
        {
            auto* replacement = new New;
            replacement->set_object(object);
            children.at_free(i);
            children.at_insert(i, replacement);
        }
}

void DropModifiers(GEditorHandlerCollection& children)
{
    // Runs from the end because a removal shifts the items behind it. With three children it
    // visits 2, 1, 0, and with none it does nothing.
    for (long i = children.getCount(); i-- > 0;)
        if (dynamic_cast<ExternalModifiersHandler*>(children.at(i)))
            children.at_free(i);
}
} // namespace

// The member bodies of this template are visible in this file only, so a further page class built
// on it has to be implemented here too.
template <class Base, unsigned captionId>
int MaxManipulationPage<Base, captionId>::get_data(PEPage& page)
{
    // A disabled page holds no edit to apply. Accepting it lets the user leave it without a
    // message and without a transfer.
    if (!page.IsWindowEnabled())
        return 1;
    if (!LinkUp())
    {
        // Base::get_data() has not run yet, so the object still has its old values and
        // Base::set_data() writes them over what was typed. Zero reports the edit as refused.
        TellNoCommunication();
        Base::set_data(page);
        page.EnableWindow(FALSE);
        return 0;
    }
    // The change is applied first, so that 3ds Max gets the new state.
    const int accepted = Base::get_data(page);
    if (accepted)
        send();
    // Redrawn after a refused edit as well as an accepted one; there may be no viewport at all.
    if (WorldViewPort* port = WorldViewPort::GetFirst())
        port->Invalidate();
    return accepted;
}

template <class Base, unsigned captionId>
void MaxManipulationPage<Base, captionId>::set_data(PEPage& page)
{
    Base::set_data(page);
    // The page is filled first, so a disabled page still shows the object's values. The link is
    // queried only for pages that depend on it.
    if (disabled_without_link() && !LinkUp())
        page.EnableWindow(FALSE);
}

template <class Base, unsigned captionId>
void MaxManipulationPage<Base, captionId>::modify_caption(CString& caption)
{
    // The module's text is put in before Base sees the caption, so Base works on this text and has
    // the last word.
    caption = MrvMaxModule::Text(captionId).c_str();
    Base::modify_caption(caption);
}

// In both collect_subnodes() the base class goes first, since the replacements work on the nodes
// it has added. The object handler exchanges just the first manipulation branch and then drops the
// modifier nodes. The header's macro of the same name is already undefined there, so this is a
// separate one that must cover the same classes.
#define MAX_MANIPULATION_FAMILY(Family, Object)                                                    \
    G_IMPLEMENT_META(Max##Family##ScaleHandler, ScaleHandler, &g_hMaxLinkCore)                     \
    G_IMPLEMENT_META(Max##Family##ShiftHandler, ShiftHandler, &g_hMaxLinkCore)                     \
    G_IMPLEMENT_META(Max##Family##RotationHandler, RotationHandler, &g_hMaxLinkCore)               \
    G_IMPLEMENT_META(Max##Family##LandingHandler, LandingHandler, &g_hMaxLinkCore)                 \
    G_IMPLEMENT_META(Max##Family##ManipulatorHandler, ManipulatorHandler, &g_hMaxLinkCore)         \
    G_IMPLEMENT_META(Max##Family##Handler, ManipulatableColorObjectHandler, &g_hMaxLinkCore)       \
    bool Max##Family##ScaleHandler::send()                                                         \
    {                                                                                              \
        return SendObject<Object>(get_object());                                                   \
    }                                                                                              \
    bool Max##Family##ShiftHandler::send()                                                         \
    {                                                                                              \
        return SendObject<Object>(get_object());                                                   \
    }                                                                                              \
    bool Max##Family##RotationHandler::send()                                                      \
    {                                                                                              \
        return SendObject<Object>(get_object());                                                   \
    }                                                                                              \
    bool Max##Family##LandingHandler::send()                                                       \
    {                                                                                              \
        return SendObject<Object>(get_object());                                                   \
    }                                                                                              \
    void Max##Family##ManipulatorHandler::collect_subnodes(GEditorHandlerCollection& children)     \
    {                                                                                              \
        ManipulatorHandler::collect_subnodes(children);                                            \
        Replace<LandingHandler, Max##Family##LandingHandler>(children, get_object());              \
        Replace<ScaleHandler, Max##Family##ScaleHandler>(children, get_object());                  \
        Replace<ShiftHandler, Max##Family##ShiftHandler>(children, get_object());                  \
        Replace<RotationHandler, Max##Family##RotationHandler>(children, get_object());            \
    }                                                                                              \
    void Max##Family##Handler::collect_subnodes(GEditorHandlerCollection& children)                \
    {                                                                                              \
        ManipulatableColorObjectHandler::collect_subnodes(children);                               \
        for (long i = 0; i < children.getCount(); ++i)                                             \
            if (dynamic_cast<ManipulatorHandler*>(children.at(i)))                                 \
            {                                                                                      \
                auto* branch = new Max##Family##ManipulatorHandler;                                \
                branch->set_object(get_object());                                                  \
                children.at_free(i);                                                               \
                children.at_insert(i, branch);                                                     \
                break;                                                                             \
            }                                                                                      \
        DropModifiers(children);                                                                   \
    }                                                                                              \
    const GEditorRegistrator g##Family##Editor(&Max##Family##Handler::gMetaClass_,                 \
                                               &Object::gMetaClass_);

MAX_MANIPULATION_FAMILY(Mesh, MRV_MAX::MeshFromMAX)
MAX_MANIPULATION_FAMILY(Gizmo, MRV_MAX::GizmoFromMAX)
#undef MAX_MANIPULATION_FAMILY

// The mesh's height comes from 3ds Max: its edit is always disabled. The
// gizmo's page is disabled as a whole without 3ds Max.
void MaxMeshLandingHandler::set_data(PEPage& page)
{
    MaxManipulationPage::set_data(page);
    // Comes after the common part, which may already have disabled the whole page. The lookup
    // gives null if the page has no such control.
    if (CWnd* height = page.GetDlgItem(IDC_LANDING_HEIGHT))
        height->EnableWindow(FALSE);
}

bool MaxMeshLandingHandler::disabled_without_link() const
{
    // Only the height field is blocked, so the rest of the page stays usable without a link until
    // get_data() finds the link down.
    return false;
}

void MaxGizmoLandingHandler::set_data(PEPage& page)
{
    MaxManipulationPage::set_data(page);
}

bool MaxGizmoLandingHandler::disabled_without_link() const
{
    // Same answer as the default, but the header's macro declares the override for both families,
    // so it needs a body.
    return true;
}
