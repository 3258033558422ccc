// The undoable command that hides or shows a list of scene objects; with an
// empty list it takes the objects selected when it runs and keeps them, so
// that undo and redo act on the same objects.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "scene3d/G3D_Group.h"

class HideShowCommand : public GeneralCommand
{
public:
    enum ShowHideAction : int
    {
        Show = 0,
        Hide = 1,
    };
    /// Every view port, both back buffers and layers, the scene tree and the
    /// property editor.
    static constexpr unsigned long kUpdateMask = 0x303D;

    HideShowCommand();
    ~HideShowCommand() override;

    virtual void SetToShow() { action = Show; }
    virtual void SetToHide() { action = Hide; }
    virtual void SetList(const G3D_Object_List& list, ShowHideAction how);

    /// The scene has a selection that is not the scene itself and of which
    /// at least one object is shown; the same rule for hiding and showing.
    bool isEnable() override;
    /// Something is selected, and it is not the scene alone.
    static bool SelectionBeyondScene();
    /// Always true; an empty list first takes the selected objects.
    bool execute_command() override;
    /// Undoing a hide shows every listed object (and the reverse): earlier
    /// states are not remembered.
    bool Undo() override;
    bool Redo() override;

    const G3D_Object_List& get_list() const { return objects; }
    ShowHideAction get_action() const { return action; }

    APP_ACTION_FRAME()

private:
    void hide_show_list(bool undo);

    G3D_Object_List objects;
    ShowHideAction action = Hide;
};
