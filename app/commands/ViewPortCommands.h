// The commands that change what the current view port shows: a standard
// view (or given camera parameters) that detaches the camera or shadow map
// it looked through, attaching it to a camera or shadow map, and switching
// its drawing off and on. View changes are steps of the view port's own
// undo buffer.
//
// `SetAsWVPCommand` and its seven fixed views (types 0 to 7 of `WorldViewPort::set_type`, or given
// camera parameters through `SetAbstractInfo`) and `AttachWVPToObjectCommand` take the active view
// port when made and are steps of that view port's own undo buffer: a standard view detaches the
// camera or shadow map the view port looked through and undo attaches it again; attaching a camera
// shown in another view port moves it and undo moves it back (`viewport_owner::Attach` is the one
// place that attaches either kind).
//
// `Camera::AttachWVP` now makes the camera the view port's owner and, on detaching, gives the view
// port the axes and alpha channel it had before; the camera keeps the view port as a weak
// reference. `DisableWVPCommand` toggles the drawing and `ViewportLoadPictureCommand` reads a
// background picture through the codecs at the view port's size, or at the picture's when the user
// lets the view port take it (never beyond the picture; a file no codec reads sets nothing and says
// so); both have no undo of their own.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "math/ViewportRecords.h"
#include "scene3d/module/Forward.h"

/// Asks for a picture file and makes it the current view port's background
/// picture, read at the view port's size unless the user lets the view port
/// take the picture's. No undo of its own.
class ViewportLoadPictureCommand : public GeneralCommand
{
public:
    /// Redraws the active view port.
    static constexpr unsigned long kUpdateMask = 0x3E;
    /// The message box styles: a warning with OK, a question with Yes and
    /// No; and the answer Yes.
    static constexpr unsigned long kWarning = 1024, kQuestion = 771, kYes = 6;

    ViewportLoadPictureCommand();
    ~ViewportLoadPictureCommand() override;
    /// False only when the file dialog is cancelled; a file that cannot be
    /// read sets no picture.
    bool execute_command() override;
    /// An active, unlocked view port that is not a pane of the scene
    /// window.
    bool isEnable() override;
    /// Reads the picture file into the view port; what the command does
    /// once the file is chosen.
    static void LoadInto(WorldViewPort& port, const char* path);
    /// Asks the import unit scale of a picture whose reader honours it
    /// (false: cancelled); filled by the shell's units preference. Without
    /// it, and when cancelled, the scale is 1.
    static bool (*AskImportScale)(double& scale);

    APP_ACTION_FRAME_WITH_HELP()
};

/// Turns the view port to a standard view, or to given camera parameters.
class SetAsWVPCommand : public GeneralCommand
{
public:
    /// The update mask: the active view port and the property page.
    static constexpr unsigned long kUpdateMask = 0x403E;

    SetAsWVPCommand();
    ~SetAsWVPCommand() override;

    void set_type(int viewType);
    void set_info(const CameraParameters_Info& info);
    /// `info` is the address of a CameraParameters_Info of this process;
    /// zero keeps the view type.
    bool SetAbstractInfo(unsigned long info) override;
    bool execute_command() override;
    /// The camera or shadow map looked through before takes the view port
    /// again; without one the view before comes back.
    bool Undo() override;
    bool Redo() override;
    /// An unlocked view port while nothing renders, not looking through a
    /// camera or shadow map that shows in another view port.
    bool isEnable() override;

    int get_type() const { return type; }
    bool get_use_type() const { return use_type; }
    /// The view port while it lives.
    WorldViewPort* get_WVP() const;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    /// Keeps the view before, detaches the owner and sets the view.
    void set_viewport_info();

    GPointer viewport_ref;
    WorldViewPort* viewport = nullptr;
    GPointer detached_owner;
    CameraParameters_Info old_info;
    CameraParameters_Info new_info;
    int type = 6;
    bool use_type = true;
};

/// The fixed views; each only sets its view type.
#define MRV_FIXED_VIEW_COMMAND(Class)                                                              \
    class Class : public SetAsWVPCommand                                                           \
    {                                                                                              \
    public:                                                                                        \
        Class();                                                                                   \
        ~Class() override;                                                                         \
        APP_ACTION_FRAME_WITH_HELP()                                                               \
    };
MRV_FIXED_VIEW_COMMAND(SetAsFrontWVPCommand)
MRV_FIXED_VIEW_COMMAND(SetAsBackWVPCommand)
MRV_FIXED_VIEW_COMMAND(SetAsLeftWVPCommand)
MRV_FIXED_VIEW_COMMAND(SetAsRightWVPCommand)
MRV_FIXED_VIEW_COMMAND(SetAsTopWVPCommand)
MRV_FIXED_VIEW_COMMAND(SetAsBottomWVPCommand)
MRV_FIXED_VIEW_COMMAND(SetAsPerspectiveWVPCommand)
#undef MRV_FIXED_VIEW_COMMAND

/// Makes the view port show through a camera or a shadow map, moving it
/// out of the view port it was shown in.
class AttachWVPToObjectCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = 0x403E;
    /// Also every other view port: the object left one of them.
    static constexpr unsigned long kMovedMask = 0x403D;

    AttachWVPToObjectCommand();
    ~AttachWVPToObjectCommand() override;

    /// A camera or a shadow map; anything else attaches nothing.
    void set_owner(GObject* owner);
    bool execute_command() override;
    /// The object goes back to the view port it was shown in, and this
    /// view port to what it showed before.
    bool Undo() override;
    bool Redo() override;
    /// As for the standard views; the view port's owner, if any, must be a
    /// camera or a shadow map.
    bool isEnable() override;

    WorldViewPort* get_WVP() const;
    GObject* get_owner() const { return new_owner.get(); }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    GPointer viewport_ref;
    WorldViewPort* viewport = nullptr;
    GPointer detached_owner;
    GPointer new_owner;
    GPointer previous_viewport;
    CameraParameters_Info old_info;
    CameraParameters_Info new_info;
};

/// Switches the current view port's drawing off, or on again. No undo of
/// its own.
class DisableWVPCommand : public GeneralCommand
{
public:
    /// The redraw of a view port enabled again.
    static constexpr unsigned long kEnabledMask = 0x3E;

    DisableWVPCommand();
    ~DisableWVPCommand() override;
    bool execute_command() override;
    /// A current view port that is not locked (a disabled one counts as
    /// unlocked, so it can be enabled again).
    bool isEnable() override;
    /// The current view port is disabled.
    bool getCheck() override;

    APP_ACTION_FRAME_WITH_HELP()
};

namespace viewport_owner
{
/// The view port that shows the camera or shadow map; null for anything
/// else.
WorldViewPort* ShownIn(GObject* owner);
/// Attaches a camera or shadow map to the view port (null: detaches it);
/// false for anything else.
bool Attach(GObject* owner, WorldViewPort* port);
/// A camera or a shadow map.
bool IsViewOwner(GObject* owner);
} // namespace viewport_owner
