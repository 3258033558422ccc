/*
 * Refreshes the editors and view ports after a command, as the bits of its update mask ask.
 * Editors are reached through a table of registered targets, so this code does not depend on them
 * and passes over an empty entry. The member update_ui leaves the work to the parent of a nested
 * command and otherwise calls the static one.
 */
#include "app/commands/GeneralCommand.h"

#include "app/commands/CommandRefresh.h"
#include "scene3d/actions/ContextManager.h"

APP_ACTION_IMPLEMENT(GeneralCommand, AbstractCommand)

namespace
{
// The index is not checked here; Register and Get test the range before they call.
CommandRefreshTarget*& Slot(CommandRefresh::Entry entry)
{
    static CommandRefreshTarget* targets[CommandRefresh::EntryCount] = {};
    return targets[entry];
}

void Refresh(CommandRefresh::Entry entry, unsigned long mask, AbstractCommand* command)
{
    if (CommandRefreshTarget* target = CommandRefresh::Get(entry))
        target->refresh(mask, command);
}
} // namespace

// Returns the target that was there, so a caller can put it back later; registering null empties
// the entry.
CommandRefreshTarget* CommandRefresh::Register(Entry entry, CommandRefreshTarget* target)
{
    if (entry < 0 || entry >= EntryCount)
        return nullptr;
    CommandRefreshTarget* before = Slot(entry);
    Slot(entry) = target;
    return before;
}

CommandRefreshTarget* CommandRefresh::Get(Entry entry)
{
    return entry >= 0 && entry < EntryCount ? Slot(entry) : nullptr;
}

GeneralCommand::GeneralCommand() = default;

GeneralCommand::~GeneralCommand() = default;

bool GeneralCommand::update_ui()
{
    // The compound command refreshes once, with the masks merged.
    if (getParent())
        return false;
    const unsigned long bits = get_mask();
    if (bits & OwnUpdateUI)
        UpdateUI();
    update_ui(bits, this);
    return true;
}

void GeneralCommand::update_ui(unsigned long mask, AbstractCommand* command)
{
    CommandRefreshTarget* material = CommandRefresh::Get(CommandRefresh::MaterialEditor);
    // A command of the material editor refreshes it in place of the
    // property editor.
    CommandRefreshTarget* editor = command && material && material->owns(*command)
                                       ? material
                                       : CommandRefresh::Get(CommandRefresh::PropertiesEditor);
    if (mask & SceneTreeSelection)
        Refresh(CommandRefresh::SceneTreeSelection, mask, command);
    bool editorDone = false;
    if ((mask & (PropertiesReset | PropertiesPage)) && editor)
        editorDone = editor->refresh(mask, command);
    if (mask & (LandscapePainter | SceneTreeSelection))
        Refresh(CommandRefresh::LandscapePainter, mask, command);
    if (mask & (CurveEditorTree | PropertiesReset | SceneTreeSelection))
        Refresh(CommandRefresh::CurveEditorTree, mask, command);
    if (mask & CurveEditorCanvas)
        Refresh(CommandRefresh::CurveEditorCanvas, mask, command);
    // A command of the material editor reaches it even without a matching bit: with mask 0x20000
    // the property step is skipped, editorDone stays false and the editor is refreshed here. With
    // 0x2000 it was refreshed above, and a true result prevents a second time unless 0x80000 is
    // set too.
    if (material && ((mask & MaterialEditor) || (editor == material && !editorDone)))
        material->refresh(mask, command);
    if (mask)
        if (ContextManager* manager = ContextManager::Get())
            manager->MaskRedraw(mask, (mask & WhileDragging) != 0);
}
