/*
 * Hides or shows a list of scene objects as an undoable step. The list comes from SetList or, if
 * empty, from the selection at the first run, and stays in the command, so execution, undo and
 * redo all pass it through hide_show_list.
 */
#include "app/browsers/HideShowCommand.h"

#include "app/AppModule.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/selection/ObjectSelector.h"

APP_ACTION_IMPLEMENT(HideShowCommand, GeneralCommand)

HideShowCommand::HideShowCommand()
{
    SetEnableUndo(true);
    set_mask(kUpdateMask);
}

HideShowCommand::~HideShowCommand() = default;

void HideShowCommand::SetList(const G3D_Object_List& list, ShowHideAction how)
{
    objects = list;
    action = how;
}

bool HideShowCommand::SelectionBeyondScene()
{
    ObjectSelector* selector = ObjectSelector::Get();
    G3D_Object_List list;
    if (selector)
        selector->get_selected_G3D_Object_List(list, false);
    if (list.getCount() == 0)
        return false;
    // The scene selected together with another object passes; the scene alone does not.
    return list.getCount() > 1 || list.at(0) != static_cast<G3D_Object*>(G3D_Object::Scene());
}

bool HideShowCommand::isEnable()
{
    if (!SelectionBeyondScene())
        return false;
    G3D_Object_List list;
    // The selector cannot be null here: without one, SelectionBeyondScene has already returned
    // false.
    ObjectSelector::Get()->get_selected_G3D_Object_List(list, false);
    for (long i = 0; i < list.getCount(); ++i)
        if (list.at(i)->is_shown())
            return true;
    return false;
}

bool HideShowCommand::execute_command()
{
    if (objects.getCount() == 0)
        if (ObjectSelector* selector = ObjectSelector::Get())
            selector->get_selected_G3D_Object_List(objects, false);
    hide_show_list(false);
    return true;
}

bool HideShowCommand::Undo()
{
    hide_show_list(true);
    return GeneralCommand::Undo();
}

bool HideShowCommand::Redo()
{
    hide_show_list(false);
    return GeneralCommand::Redo();
}

void HideShowCommand::hide_show_list(bool undo)
{
    // Undo inverts the action: Hide gives true when run (true != false) and false when undone
    // (true != true), while an undone Show hides.
    const bool hide = (action == Hide) != undo;
    for (long i = objects.getCount() - 1; i >= 0; --i)
    {
        G3D_Object* object = objects.at(i);
        if (hide)
            object->hide();
        else
            object->show();
    }
    // Reported once, after the whole list has changed.
    if (ContextManager* contexts = ContextManager::Get())
        contexts->visibility_changed();
}
