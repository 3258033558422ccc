// The undoable step of one mouse edit of a gradient view: the gradient
// before and after it. Undo and redo bring the property editor back to
// the edited object's page, load the gradient into the view and let the
// page's handler copy the page into the object.
#pragma once

#include "app/controls/ControlCommands.h"
#include "image/ColorCollections.h"

class CGradientViewCommand : public GeneralControlCommand
{
public:
    /// Refreshes no view or editor of its own (mask 0).
    CGradientViewCommand();
    ~CGradientViewCommand() override;

    void get_curr_grad(OrderedColorCollection& out) const { out.copy(m_current); }
    void set_curr_grad(const OrderedColorCollection& gradient) { m_current.copy(gradient); }
    void get_prev_grad(OrderedColorCollection& out) const { out.copy(m_previous); }
    void set_prev_grad(const OrderedColorCollection& gradient) { m_previous.copy(gradient); }

    /// The edit's result; false when the page cannot be shown again or
    /// its handler refuses it.
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    bool set_grad(const OrderedColorCollection& gradient);

private:
    OrderedColorCollection m_current;
    OrderedColorCollection m_previous;
};
