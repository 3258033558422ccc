/*
 * Shows the external modifiers of the object that GEditorHandler holds, and switches, adds and
 * removes them. Each method fetches and casts that object again, so an object of the wrong kind,
 * or none, ends the call early. The list node makes a child handler per modifier. Adding and
 * deleting go through AddExternalModifierCommand and end in refresh_subtree, which brings the
 * child nodes back in line with the list, while switching sets the enable flags on the modifiers
 * directly.
 */
#include "app/object_nodes/ExternalModifierHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/PropertyCommands.h"
#include "app/editor/EditorNodes.h"
#include "base/GRTTIObject.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Object.h"

G_IMPLEMENT_ABSTRACT_META(AbstractExtModifierHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ExternalModifiersHandler, GEditorHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(ExternalModifiersHandler, GEditorHandler)
ON_COMMAND(ID_PE_ADD, OnPeInsert)
ON_COMMAND(ID_PE_DELETE_CHILD, OnPeDeleteChild)
END_MESSAGE_MAP()

// ---- one modifier ------------------------------------------------------------------------

unsigned AbstractExtModifierHandler::get_menu_idr()
{
    return IDR_PE_FOG_MENU;
}

int AbstractExtModifierHandler::turn_off(int query)
{
    auto* modifier = g_cast<ExternalObjectModifier>(get_object());
    if (!modifier)
        return 1;
    // The toggle comes before the result is read, so the caller learns the new state: an enabled
    // modifier called with 0 is disabled and the call returns 1.
    if (query != 1)
        modifier->setEnable(modifier->isEnable() == 1 ? 0 : 1);
    return modifier->isEnable() == 0 ? 1 : 0;
}

// ---- the list of an object's modifiers ---------------------------------------------------

PEPage* ExternalModifiersHandler::get_editor(CWnd* parent)
{
    return MakePlainPage(IDD_PE_EXTERNAL_MODIFIERS, parent);
}

unsigned ExternalModifiersHandler::get_menu_idr()
{
    return IDR_PE_LIST_MENU;
}

void ExternalModifiersHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<G3D_Object>(object) ? object : nullptr);
}

void ExternalModifiersHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* object = g_cast<G3D_Object>(get_object());
    if (!object)
        return;
    G3D_Modifiers_List& modifiers = object->get_modifiers();
    // A modifier without a handler gets no node, so a child's position need not equal its
    // modifier's index in the list.
    for (long i = 0; i < modifiers.getCount(); ++i)
        if (GEditorHandler* handler = GEditorHandler::CreateEditorHandlerFor(modifiers.at(i)))
            children.insert(handler);
}

int ExternalModifiersHandler::turn_off(int query)
{
    auto* object = g_cast<G3D_Object>(get_object());
    if (!object)
        return 0;
    G3D_Modifiers_List& modifiers = object->get_modifiers();
    const long count = modifiers.getCount();
    if (count == 0)
        return -1;
    // Counted before anything is switched, because the total sets one direction for the whole
    // list. With one of three modifiers on, all three go off; the next call counts 0 and turns all
    // three on.
    long enabled = 0;
    for (long i = 0; i < count; ++i)
        enabled += modifiers.at(i)->isEnable() != 0 ? 1 : 0;
    if (query != 0)
        return enabled ? -1 : 2;
    for (long i = 0; i < count; ++i)
        modifiers.at(i)->setEnable(enabled ? 0 : 1);
    set_last_visited_place();
    refresh_subtree();
    return 2;
}

void ExternalModifiersHandler::OnPeInsert()
{
    auto* object = g_cast<G3D_Object>(get_object());
    if (!object)
        return;
    GClassDictionary offered;
    // ModifyObjectHandler::collect_subnodes asks the same question to decide whether this node
    // appears at all.
    if (!ExternalObjectModifier::SelectModifiersListFor(object->getMetaClass(), offered))
        return;
    PickClassNamesDialog picker(offered, 0, nullptr);
    if (picker.DoModal() != IDOK)
        return;
    // The box may have outlived the object.
    object = g_cast<G3D_Object>(get_object());
    if (!object)
        return;
    const GClassDictionary ticked = picker.m_classes;
    ExternalObjectModifier* first = nullptr;
    for (int i = 0; i < ticked.getCount(); ++i)
    {
        GRTTIObject* built = ticked.at(i)->buildObject();
        auto* modifier = dynamic_cast<ExternalObjectModifier*>(built);
        if (!modifier)
        {
            // Nothing else owns a built object of the wrong type, so it is disposed of here. A
            // null result also lands here and passes harmlessly through delete.
            if (auto* streamable = dynamic_cast<GStreamable*>(built))
                GStreamable::Destroy(streamable);
            else
                delete built;
            continue;
        }
        auto* command = new AddExternalModifierCommand(true);
        command->set_object(object);
        command->set_property(modifier);
        if (command->Do() && !first)
            first = modifier;
    }
    refresh_subtree();
    // Comes after the refresh, which creates the nodes of the new modifiers. Of several ticked
    // classes, the first one added successfully is shown.
    if (first)
        ShowAddedChild(*this, *first);
}

void ExternalModifiersHandler::OnPeDeleteChild()
{
    GEditorHandler* current = get_current_handler();
    // The command runs on the list node, so the modifier comes from the current node and its owner
    // from this one. If the current node holds no modifier, nothing happens.
    auto* modifier = current ? g_cast<ExternalObjectModifier>(current->get_object()) : nullptr;
    auto* object = g_cast<G3D_Object>(get_object());
    if (!modifier || !object)
        return;
    auto* command = new AddExternalModifierCommand(false);
    command->set_object(object);
    command->set_property(modifier);
    command->Do();
    refresh_subtree();
}
