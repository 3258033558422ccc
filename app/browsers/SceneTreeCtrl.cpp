/*
 * Turns the marks a mouse click leaves in the tree into an undoable page command. The tree keeps
 * one command prepared with the marks as they stood; releasing the button compares the current
 * marks with that list and, on a difference, completes and runs the command. The next command is
 * then prepared from the new marks.
 */
#include "app/browsers/SceneTreeCtrl.h"

#include "app/AppModule.h"

APP_ACTION_IMPLEMENT(GSceneTreeCtrlCommand, GeneralControlCommand)

GSceneTreeCtrlCommand::GSceneTreeCtrlCommand() = default;
GSceneTreeCtrlCommand::~GSceneTreeCtrlCommand() = default;

bool GSceneTreeCtrlCommand::set_list(const G3D_Object_List& list)
{
    return put_into_control(
        [&](CWnd& control)
        {
            auto* tree = dynamic_cast<GSceneTreeControl*>(&control);
            if (!tree)
                return false;
            tree->set_marked_objects(list);
            return true;
        });
}

bool GSceneTreeCtrlCommand::execute_command()
{
    return set_list(curr);
}

bool GSceneTreeCtrlCommand::Undo()
{
    return set_list(prev);
}

bool GSceneTreeCtrlCommand::Redo()
{
    return set_list(curr);
}

IMPLEMENT_DYNAMIC(GSceneTreeCtrl, GSceneTreeControl)

BEGIN_MESSAGE_MAP(GSceneTreeCtrl, GSceneTreeControl)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

GSceneTreeCtrl::GSceneTreeCtrl() = default;

GSceneTreeCtrl::~GSceneTreeCtrl()
{
    delete m_pending;
}

bool GSceneTreeCtrl::SameObjects(const G3D_Object_List& a, const G3D_Object_List& b)
{
    if (a.getCount() != b.getCount())
        return false;
    for (long i = 0; i < a.getCount(); ++i)
        if (b.indexOf(a.at(i)) < 0)
            return false;
    return true;
}

void GSceneTreeCtrl::create_command()
{
    // A prepared command that was never run still belongs to the tree, so it is freed before being
    // replaced.
    delete m_pending;
    m_pending = new GSceneTreeCtrlCommand;
    m_pending->make_undo_data(this);
    m_pending->set_control_id(unsigned(GetDlgCtrlID()));
    G3D_Object_List marked;
    get_marked_objects(marked);
    m_pending->set_prev_list(marked);
}

void GSceneTreeCtrl::change_marked_objects(const G3D_Object_List& list)
{
    set_marked_objects(list);
    if (!m_pending)
        create_command();
}

void GSceneTreeCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    GTreeCtrl::OnLButtonUp(flags, point);
    // TRUE cancels a label edit that is under way, so the typed text is dropped.
    if (GetEditControl())
        EndEditLabelNow(TRUE);
    G3D_Object_List marked;
    get_marked_objects(marked);
    if (m_pending && !SameObjects(marked, m_pending->get_prev_list()))
    {
        // The member is cleared before Do, so that create_command below cannot delete the command
        // just run. Marks {A} before the click and {A, B} after it give prev {A} and curr {A, B}.
        GSceneTreeCtrlCommand* command = m_pending;
        m_pending = nullptr;
        command->set_curr_list(marked);
        command->Do();
    }
    create_command();
}
