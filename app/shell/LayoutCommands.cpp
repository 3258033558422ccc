/*
 * Connects the layout commands to the splitter frame of the main window. The frame is looked up
 * afresh on each use through one static function, so the commands keep no pointer that could go
 * stale. The next and previous commands only set a step; the base class adds it to its stored
 * index and does the switching.
 */
#include "app/shell/LayoutCommands.h"

#include "app/frame/MainFrame.h"
#include "app/frame/SplitterFrame.h"

APP_ACTION_IMPLEMENT(ToggleSingleModeSplitterCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(ToggleSingleModeSplitterCommand, 37036)
APP_ACTION_IMPLEMENT(SetLayoutSplitterCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(SetLayoutSplitterCommand, 37036)
APP_ACTION_IMPLEMENT(NextLayoutSplitterCommand, SetLayoutSplitterCommand)
APP_ACTION_IMPLEMENT_HELP(NextLayoutSplitterCommand, 40103)
APP_ACTION_IMPLEMENT(PrevLayoutSplitterCommand, SetLayoutSplitterCommand)
APP_ACTION_IMPLEMENT_HELP(PrevLayoutSplitterCommand, 40104)

ToggleSingleModeSplitterCommand::ToggleSingleModeSplitterCommand()
{
    SetEnableUndo(false);
    set_mask(0);
}

ToggleSingleModeSplitterCommand::~ToggleSingleModeSplitterCommand() = default;

GSplitterFrame* ToggleSingleModeSplitterCommand::Frame()
{
    CMainFrame* main = CMainFrame::Get();
    return main ? main->GetSplitterFrame() : nullptr;
}

bool ToggleSingleModeSplitterCommand::isEnable()
{
    return Frame() != nullptr;
}

bool ToggleSingleModeSplitterCommand::getCheck()
{
    GSplitterFrame* frame = Frame();
    return frame && frame->IsSingleMode();
}

bool ToggleSingleModeSplitterCommand::execute_command()
{
    if (GSplitterFrame* frame = Frame())
        frame->ToggleSingleMode(nullptr, false);
    return true;
}

SetLayoutSplitterCommand::SetLayoutSplitterCommand()
{
    // Without a scene window the index keeps its default of 0.
    if (GSplitterFrame* frame = ToggleSingleModeSplitterCommand::Frame())
        layout_index = frame->getActiveLayoutIndex();
    SetEnableUndo(false);
    set_mask(0);
}

SetLayoutSplitterCommand::~SetLayoutSplitterCommand() = default;

bool SetLayoutSplitterCommand::isEnable()
{
    return ToggleSingleModeSplitterCommand::Frame() != nullptr;
}

bool SetLayoutSplitterCommand::SetAbstractInfo(unsigned long info)
{
    if (info != 0)
        layout_index = int(info - 1);
    return true;
}

bool SetLayoutSplitterCommand::execute_command()
{
    GSplitterFrame* frame = ToggleSingleModeSplitterCommand::Frame();
    // Without layouts there is nothing to go to.
    if (!frame || frame->getLayoutCount() <= 0)
        return true;
    const int count = frame->getLayoutCount();
    // The remainder wraps past the end, and a negative one is lifted by the count: with 3 layouts,
    // index 2 and step 1 give 0, while index 0 and step -1 give -1, then 2.
    int target = int((long long)(layout_index) + step) % count;
    if (target < 0)
        target += count;
    // Choosing the active layout, as a step does when there is just one, neither saves nor
    // attaches.
    if (target != frame->getActiveLayoutIndex())
    {
        // Saving acts on the active layout, so it has to come before another is attached.
        frame->SaveActiveLayout();
        frame->AttachLayout(target);
    }
    return true;
}

NextLayoutSplitterCommand::NextLayoutSplitterCommand()
{
    step = 1;
}

NextLayoutSplitterCommand::~NextLayoutSplitterCommand() = default;

PrevLayoutSplitterCommand::PrevLayoutSplitterCommand()
{
    step = -1;
}

PrevLayoutSplitterCommand::~PrevLayoutSplitterCommand() = default;
