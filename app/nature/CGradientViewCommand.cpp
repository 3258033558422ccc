/*
 * Undo and redo each load a stored gradient into the control's view, and put_into_control decides
 * whether the step succeeds.
 */
#include "app/nature/CGradientViewCommand.h"

#include "app/nature/CGradientView.h"
#include "platform/mfc/afxwin.h"

APP_ACTION_IMPLEMENT(CGradientViewCommand, GeneralControlCommand)

CGradientViewCommand::CGradientViewCommand()
{
    set_mask(0);
}

CGradientViewCommand::~CGradientViewCommand() = default;

bool CGradientViewCommand::set_grad(const OrderedColorCollection& gradient)
{
    return put_into_control(
        [&](CWnd& control)
        {
            // Looks up the permanent window object, since a temporary MFC wrapper would fail the
            // cast; false then reports a control that is no gradient view.
            auto* view = dynamic_cast<CGradientView*>(CWnd::FromHandlePermanent(control.m_hWnd));
            if (!view)
                return false;
            view->do_set_gradient(gradient);
            return true;
        });
}

bool CGradientViewCommand::execute_command()
{
    return set_grad(m_current);
}

bool CGradientViewCommand::Undo()
{
    return set_grad(m_previous);
}

bool CGradientViewCommand::Redo()
{
    return set_grad(m_current);
}
