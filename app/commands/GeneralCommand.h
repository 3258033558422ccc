// The base of the application's undoable commands (and of those of its
// plug-ins): after a command was done, undone or redone at the top, the
// editors and view ports its update mask names are refreshed once. A plain
// GeneralCommand is the compound command: children inserted into it run in
// its Do, make one undo step and refresh once with their masks merged.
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
