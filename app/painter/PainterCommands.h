// The landscape painter's commands: the view switches, the dialog openers
// and zoom to extents (no undo step), deleting, duplicating, enlarging,
// loading and saving a layer, and three commands other parts of the
// painter build: BaseGreyscaleModifyCommand, the snapshot through which
// every change of a layer becomes one undo step (Set before the change, Do
// after it), switching a terrain modifier on or off, and swapping the
// priorities of two modifiers.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/painter/ModifierCommands.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"

#include <memory>

class GeneralPainterCommand : public GeneralCommand
{
public:
    GeneralPainterCommand();
    ~GeneralPainterCommand() override;
    APP_ACTION_FRAME()
};

/// The frame of a painter command with a help id, built by name.
#define PAINTER_COMMAND_CLASS(Class, Base, ...)                                                    \
    class Class : public Base                                                                      \
    {                                                                                              \
    public:                                                                                        \
        Class();                                                                                   \
        ~Class() override;                                                                         \
        __VA_ARGS__                                                                                \
        APP_ACTION_FRAME_WITH_HELP()                                                               \
    };

/// The three view switches: checked by their painter flag, toggled when run.
PAINTER_COMMAND_CLASS(
    ShowAsHeightsMapCommand, GeneralPainterCommand,
    bool isEnable() override { return true; } bool getCheck() override;
    bool execute_command() override;)
PAINTER_COMMAND_CLASS(
    ShowProfileBoundsCommand, GeneralPainterCommand,
    bool isEnable() override { return true; } bool getCheck() override;
    bool execute_command() override;)
PAINTER_COMMAND_CLASS(
    ApplyInRealtimeCommand, GeneralPainterCommand,
    bool isEnable() override { return true; } bool getCheck() override;
    bool execute_command() override;)
PAINTER_COMMAND_CLASS(ShowDlgColorFilterCommand, GeneralPainterCommand,
                      bool execute_command() override;)
PAINTER_COMMAND_CLASS(ShowDlgMergingCommand, GeneralPainterCommand,
                      bool execute_command() override;)
PAINTER_COMMAND_CLASS(ShowDlgEffectsCommand, GeneralPainterCommand,
                      bool execute_command() override;)
PAINTER_COMMAND_CLASS(ShowDlgOptionsCommand, GeneralPainterCommand,
                      bool execute_command() override;)
PAINTER_COMMAND_CLASS(ShowDlgPrioritiesCommand, GeneralPainterCommand,
                      bool execute_command() override;)
PAINTER_COMMAND_CLASS(ZoomExtentsPainterCommand, GeneralPainterCommand,
                      bool execute_command() override;)
/// Their undo step holds the painter's add or remove of the layer.
PAINTER_COMMAND_CLASS(DeleteGreyscaleCommand, GeneralPainterCommand,
                      bool execute_command() override;)
PAINTER_COMMAND_CLASS(DuplicateGreyscaleCommand, GeneralPainterCommand,
                      bool execute_command() override;)
/// Writes the current layer in the scheme palette; an undo step that
/// changes nothing. A file that cannot be written is reported and fails.
PAINTER_COMMAND_CLASS(SaveGreyscaleCommand, GeneralPainterCommand, bool execute_command() override;)

class BaseGreyscaleModifyCommand : public GeneralPainterCommand
{
public:
    static constexpr unsigned long kOpenMask = LandscapePainter | 0x3D;
    static constexpr unsigned long kClosedMask = 0x3D;

    BaseGreyscaleModifyCommand();
    ~BaseGreyscaleModifyCommand() override;

    /// Keeps the layer's state before a change.
    void Set(LandscapePictureProfileNew* layer);
    LandscapePictureProfileNew* getTarget() const { return m_target.get(); }
    /// Exchanges the layer state of the snapshot and the target.
    void swapProfiles();
    /// Puts the snapshot's layer state back into the target, as at Set.
    void restoreLayerState();
    /// The mask, and the terrain brought up to date with the target: only
    /// the layer applied again while the painter shows, else the skin
    /// rebuilt.
    void setUndoMask();

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    std::unique_ptr<LandscapePictureProfileNew> m_snapshot;
    TGPointer<LandscapePictureProfileNew> m_target;
};

PAINTER_COMMAND_CLASS(GrowGreyscaleCommand, BaseGreyscaleModifyCommand,
                      bool execute_command() override;)
/// A picture that cannot be read is reported and makes no undo step.
PAINTER_COMMAND_CLASS(LoadGreyscaleCommand, BaseGreyscaleModifyCommand,
                      bool execute_command() override;)
