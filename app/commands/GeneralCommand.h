// The base of the application's undoable commands (and of those of its
// plug-ins): after a command was done, undone or redone at the top, the
// editors and view ports its update mask names are refreshed once. A plain
// GeneralCommand is the compound command: children inserted into it run in
// its Do, make one undo step and refresh once with their masks merged.
//
// `GeneralCommand` is the base of the undoable commands and the compound command: its `update_ui`
// does nothing inside a running parent; at the top it runs `UpdateUI` first when the mask has
// 0x10000000, then the static `GeneralCommand::update_ui(mask, command)`, which refreshes in a
// fixed order the scene tree (0x1000), the property editor (0x2000, 0x4000; the material editor
// instead for a command it owns), the landscape painter (0x10000, 0x1000), the curve editor's tree
// (0x20000, 0x2000, 0x1000) and canvas (0x40000), the material editor (0x80000, or its own command
// not yet refreshed) and last, for any mask, the view ports through `ContextManager::MaskRedraw`
// (0x1 all of them, 0x40 while dragging).
//
// The named bits are `GeneralCommand::UpdateMask`. The editors are reached through the entries of
// `CommandRefresh` (`CommandRefresh.h`): each editor's part registers a `CommandRefreshTarget` (its
// refresh, and for the material editor whether it owns a command); an entry nobody registered
// refreshes nothing (so far only the landscape painter registers one, in `GLandscapePainter::Init`;
// the tests register spies).
//
// `GeneralCommand::update_ui` sends a command of the editor's buffer to the editor in place of the
// property editor (`CommandRefresh::MaterialEditor`, whose `owns` compares the buffers), and the
// editor leaves the scene's commands alone. While a drop onto the editor or its tree is handled,
// and while its tool-bar commands run, the editor's buffer is the current one and the previous one
// comes back however the handling ends.
#pragma once

#include "app/commands/ActionFrame.h"
#include "scene3d/actions/AbstractCommand.h"

class GeneralCommand : public AbstractCommand
{
public:
    /// Bits of the update mask. The low ones are the view ports' redraw
    /// bits (ContextManager::MaskRedraw, WorldViewPort::mask_redraw).
    enum UpdateMask : unsigned long
    {
        AllViewports = 0x1,      ///< every view port, else the active one
        MainBackBuffer = 0x4,    ///< not while dragging
        ContextBackBuffer = 0x8, ///< not while dragging
        MainLayer = 0x10,
        ContextLayer = 0x20, ///< the selection and the tools' drawings
        WhileDragging = 0x40,
        SelectionOnly = 0x80,
        WholeScene = 0x100,
        SceneTreeSelection = 0x1000, ///< also the painter and the curve tree
        PropertiesReset = 0x2000,    ///< to the selection; also the curve tree
        PropertiesPage = 0x4000,     ///< the current page, later
        LandscapePainter = 0x10000,
        CurveEditorTree = 0x20000,
        CurveEditorCanvas = 0x40000,
        MaterialEditor = 0x80000,
        OwnUpdateUI = AbstractCommand::kUpdateChildUI, ///< UpdateUI before the refresh
    };

    GeneralCommand();
    ~GeneralCommand() override;

    /// Nothing (false) inside a running compound command; else UpdateUI
    /// first when the mask asks for it, then the refresh by the mask.
    bool update_ui() override;
    /// Refreshes by the mask, in a fixed order: the scene tree, the
    /// property editor (the material editor for a command of its own), the
    /// painter, the curve editor's tree and canvas, the material editor,
    /// then the view ports through the context manager. `command` may be
    /// null.
    static void update_ui(unsigned long mask, AbstractCommand* command);

    APP_ACTION_FRAME()
};
