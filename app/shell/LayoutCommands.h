// The commands of the scene window's layouts: show one view port alone or
// the layout again, choose a layout, and go to the next or previous one.
// None of them enters the undo buffer.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/module/Forward.h"

/// Shows the active pane alone, or the layout again.
class ToggleSingleModeSplitterCommand : public GeneralCommand
{
public:
    ToggleSingleModeSplitterCommand();
    ~ToggleSingleModeSplitterCommand() override;
    bool isEnable() override;
    /// While one view is shown alone.
    bool getCheck() override;
    bool execute_command() override;

    /// The scene window of the application's main window; null for none.
    static GSplitterFrame* Frame();

    APP_ACTION_FRAME_WITH_HELP()
};

/// Attaches layout (index + step) of the scene window, wrapping round the
/// list; the index is the layout active when the command was made.
class SetLayoutSplitterCommand : public GeneralCommand
{
public:
    SetLayoutSplitterCommand();
    ~SetLayoutSplitterCommand() override;
    bool isEnable() override;
    /// n > 0 chooses layout n - 1; 0 keeps the index.
    bool SetAbstractInfo(unsigned long info) override;
    bool execute_command() override;

    int get_layout_index() const { return layout_index; }
    int get_step() const { return step; }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    int layout_index = 0;
    int step = 0;
};

class NextLayoutSplitterCommand : public SetLayoutSplitterCommand
{
public:
    NextLayoutSplitterCommand();
    ~NextLayoutSplitterCommand() override;

    APP_ACTION_FRAME_WITH_HELP()
};

class PrevLayoutSplitterCommand : public SetLayoutSplitterCommand
{
public:
    PrevLayoutSplitterCommand();
    ~PrevLayoutSplitterCommand() override;

    APP_ACTION_FRAME_WITH_HELP()
};
