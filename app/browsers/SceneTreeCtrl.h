// The scene tree as a page control: the marks it ends a mouse click with
// become one undoable command that puts them back into the tree and
// applies the page, and a click that leaves them as they were makes none.
//
// The scene tree as a page control, whose changes of the marks are undoable control commands
// (`GSceneTreeCtrl`, `GSceneTreeCtrlCommand`).
#pragma once

#include "app/browsers/SceneTreeControl.h"
#include "app/controls/ControlCommands.h"
#include "scene3d/G3D_Group.h"

/// The marked objects of a page's scene tree.
class GSceneTreeCtrlCommand : public GeneralControlCommand
{
public:
    GSceneTreeCtrlCommand();
    ~GSceneTreeCtrlCommand() override;

    const G3D_Object_List& get_prev_list() const { return prev; }
    void set_prev_list(const G3D_Object_List& list) { prev = list; }
    void set_curr_list(const G3D_Object_List& list) { curr = list; }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    bool set_list(const G3D_Object_List& list);

private:
    G3D_Object_List curr, prev;
};

class GSceneTreeCtrl : public GSceneTreeControl
{
    DECLARE_DYNAMIC(GSceneTreeCtrl)
    DECLARE_MESSAGE_MAP()
public:
    GSceneTreeCtrl();
    ~GSceneTreeCtrl() override;

    /// Marks exactly the listed objects; with no command pending, the next
    /// change of the marks starts from these.
    void change_marked_objects(const G3D_Object_List& list);
    /// Whether the same objects are in both lists, in any order.
    static bool SameObjects(const G3D_Object_List& a, const G3D_Object_List& b);

    void OnLButtonUp(UINT flags, CPoint point);

private:
    void create_command();

    GSceneTreeCtrlCommand* m_pending = nullptr;
};
