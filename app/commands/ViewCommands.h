// The view-port commands of the application's catalogue: the base of the
// undoable view changes of one view port (its camera before and after,
// undone in the view port's own undo buffer, or the scene's when the view
// looks through a camera or light), the look-at commands that frame the
// scene or the selection, the refresh commands and the switch that shows
// the objects of areas.
//
// `ViewportCommand` and the look-at commands and the shadow-map, light-type and targeting commands
// so far carry only the catalogue's part: the commands among them refuse to run until their work is
// written.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "math/ViewportRecords.h"
#include "scene3d/module/Forward.h"

/// Keeps the camera of one view port before and after a change.
class ViewportCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = 0x3E;
    static constexpr unsigned long kRedrawMask = 0x30;

    ViewportCommand();
    ~ViewportCommand() override;

    /// Points the command at a view port (null: none) and chooses its undo
    /// buffer; with `redraw` the view port is redrawn by `redrawMask`.
    void set_WVP(WorldViewPort* port, bool redraw, unsigned long redrawMask);
    /// `info` is the address of a ViewportChangeInfo of this process.
    bool SetAbstractInfo(unsigned long info) override;
    bool execute_command() override;
    /// The view port (or, once it is gone, the camera or light it looked
    /// through) takes the camera before (after).
    bool Undo() override;
    bool Redo() override;

    void set_oldinfo(const CameraParameters_Info& info) { old_info = info; }
    void set_newinfo(const CameraParameters_Info& info) { new_info = info; }
    const CameraParameters_Info& get_oldinfo() const { return old_info; }
    const CameraParameters_Info& get_newinfo() const { return new_info; }
    /// The view port while it lives; null once it is gone.
    WorldViewPort* get_WVP() const;
    bool get_redraw() const { return redraw; }
    unsigned long get_redraw_mask() const { return redraw_mask; }

    APP_ACTION_FRAME_WITH_HELP()

    /// Whether framing may change the view port's camera: free of cameras
    /// and lights, unlocked, drawn in lines.
    static bool Frameable(WorldViewPort* port);

protected:
    void setCameraInfo(const CameraParameters_Info& info);
    /// Frames the scene (the selection) in the view port and keeps its
    /// camera before and after; false when it could not or nothing changed.
    bool LookAt(bool selection);

    GPointer viewport_ref;
    WorldViewPort* viewport = nullptr;
    WorldViewPort* viewport_given = nullptr;
    GPointer attached_ref; ///< the camera or light the view port looks through
    bool redraw = false;
    unsigned long redraw_mask = kRedrawMask;
    CameraParameters_Info old_info;
    CameraParameters_Info new_info;
};

/// Frames the whole scene in the current view port; a view that is framed
/// already records nothing.
class LookAtSceneCommand : public ViewportCommand
{
public:
    LookAtSceneCommand();
    ~LookAtSceneCommand() override;
    /// A current view port that is free, unlocked and drawn in lines, with
    /// objects in its scene.
    bool isEnable() override;
    bool execute_command() override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Frames the selection in the current view port.
class LookAtSelectedCommand : public ViewportCommand
{
public:
    LookAtSelectedCommand();
    ~LookAtSelectedCommand() override;
    /// Also some visible selected item.
    bool isEnable() override;
    bool execute_command() override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Frames the whole scene in every view port that allows it; no undo step
/// of its own. A view port that is framed already counts as done, so the
/// others are still framed.
class LookAtSceneAllCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = 0x3D;
    LookAtSceneAllCommand();
    ~LookAtSceneAllCommand() override;
    bool isEnable() override;
    bool Do() override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Frames the selection in every view port that allows it.
class LookAtSelectedAllCommand : public GeneralCommand
{
public:
    LookAtSelectedAllCommand();
    ~LookAtSelectedAllCommand() override;
    bool isEnable() override;
    bool Do() override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Redraws the current view port by its mask alone.
class RefreshViewportCommand : public GeneralCommand
{
public:
    RefreshViewportCommand();
    ~RefreshViewportCommand() override;
    /// A current view port drawn as a preview.
    bool isEnable() override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Redraws every view port by its mask alone.
class RefreshAllViewportsCommand : public GeneralCommand
{
public:
    RefreshAllViewportsCommand();
    ~RefreshAllViewportsCommand() override;
    /// Some view port drawn as a preview.
    bool isEnable() override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Shows or hides the objects of areas in the view ports; one state for
/// the class, shown at first.
class EnableAreaObjectsCommand : public GeneralCommand
{
public:
    EnableAreaObjectsCommand();
    ~EnableAreaObjectsCommand() override;
    bool getCheck() override { return Shown; }
    /// Hides the objects of areas in the previews when they were shown, or
    /// shows them again; the state turns over.
    bool execute_command() override;

    static bool Shown;

    APP_ACTION_FRAME_WITH_HELP()
};
