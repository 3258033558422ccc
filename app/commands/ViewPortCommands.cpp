/*
 * Runs menu actions against the active view port: loading a background picture, turning to a
 * standard view, looking through a camera or shadow map, and toggling the drawing. The two
 * undoable kinds take their view port and its undo buffer in the constructor, and record the
 * earlier owner and camera parameters while executing. Undo and Redo first try to hand the view
 * port to an owner through `viewport_owner::Attach`; when that answers false they apply recorded
 * parameters instead. The lock is tested again before each such change, because the view port may
 * be gone or locked by then.
 */
#include "app/commands/ViewPortCommands.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/viewbase/RendererType.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <memory>

APP_ACTION_IMPLEMENT(ViewportLoadPictureCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(ViewportLoadPictureCommand, 35058)
APP_ACTION_IMPLEMENT(SetAsWVPCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(SetAsWVPCommand, 40116)
APP_ACTION_IMPLEMENT(AttachWVPToObjectCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(AttachWVPToObjectCommand, 40124)
APP_ACTION_IMPLEMENT(DisableWVPCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(DisableWVPCommand, 40126)

#define MRV_FIXED_VIEW_COMMAND(Class, viewType, helpId)                                            \
    APP_ACTION_IMPLEMENT(Class, SetAsWVPCommand)                                                   \
    APP_ACTION_IMPLEMENT_HELP(Class, helpId)                                                       \
    Class::Class()                                                                                 \
    {                                                                                              \
        type = viewType;                                                                           \
    }                                                                                              \
    Class::~Class() = default;
MRV_FIXED_VIEW_COMMAND(SetAsFrontWVPCommand, WorldViewPort::WVP_Front, 40121)
MRV_FIXED_VIEW_COMMAND(SetAsBackWVPCommand, WorldViewPort::WVP_Back, 40122)
MRV_FIXED_VIEW_COMMAND(SetAsLeftWVPCommand, WorldViewPort::WVP_Left, 40119)
MRV_FIXED_VIEW_COMMAND(SetAsRightWVPCommand, WorldViewPort::WVP_Right, 40120)
MRV_FIXED_VIEW_COMMAND(SetAsTopWVPCommand, WorldViewPort::WVP_Top, 40117)
MRV_FIXED_VIEW_COMMAND(SetAsBottomWVPCommand, WorldViewPort::WVP_Bottom, 40118)
MRV_FIXED_VIEW_COMMAND(SetAsPerspectiveWVPCommand, WorldViewPort::WVP_Perspective, 40123)
#undef MRV_FIXED_VIEW_COMMAND

namespace viewport_owner
{
// Accepts null: `dynamic_cast` of a null pointer gives null, so both tests fail and the answer is
// null. Callers therefore pass a reference's `get()` without a check.
WorldViewPort* ShownIn(GObject* owner)
{
    if (auto* camera = dynamic_cast<Camera*>(owner))
        return camera->GetWVP(1);
    if (auto* map = dynamic_cast<ShadowMap*>(owner))
        return map->GetWVP();
    return nullptr;
}

// The result tells the kind of owner, not whether the attachment took effect. Undo and Redo depend
// on it: false, also for a null owner, means that no object can restore the view and recorded
// parameters must be applied.
bool Attach(GObject* owner, WorldViewPort* port)
{
    if (auto* camera = dynamic_cast<Camera*>(owner))
        camera->AttachWVP(port);
    else if (auto* map = dynamic_cast<ShadowMap*>(owner))
        map->AttachWVP(port);
    else
        return false;
    return true;
}

bool IsViewOwner(GObject* owner)
{
    return dynamic_cast<Camera*>(owner) || dynamic_cast<ShadowMap*>(owner);
}
} // namespace viewport_owner

namespace
{
/// A view port its view commands may change: unlocked, enabled, while
/// nothing renders.
bool Changeable(WorldViewPort* port)
{
    return port && !port->viewport_locked(true);
}

/// The view port's owner, when it is a camera or shadow map, shows in it;
/// an owner of another kind answers `otherKind`.
bool OwnerShowsHere(WorldViewPort* port, bool otherKind)
{
    // A view port without an owner passes. With a camera as owner, the two directions must agree:
    // if view port A names the camera but the camera answers view port B, the result is false.
    GObject* owner = port->get_owner();
    if (!owner)
        return true;
    if (!viewport_owner::IsViewOwner(owner))
        return otherKind;
    return viewport_owner::ShownIn(owner) == port;
}

// `Changeable` has to come first, since it rejects the null view port that `OwnerShowsHere` would
// dereference.
bool EnabledFor(WorldViewPort* port, bool otherKind)
{
    return Changeable(port) && !ViewPortSettings::RenderingRunning() &&
           OwnerShowsHere(port, otherKind);
}

/// The command's undo buffer: the view port's own, else the scene's.
void UseBufferOf(AbstractCommand& command, WorldViewPort* port)
{
    // Called from the constructors, so the buffer is settled when the command is made and does not
    // follow a later change of the active view port.
    command.setUndoBuffer(port ? &port->undo_buffer() : UndoBuffer::Get());
}
} // namespace

// --- the background picture -----------------------------------------------------------

namespace
{
// Lets a `unique_ptr` release the codec on each return path of `LoadInto`, through
// `GStreamable::destroy` rather than a plain delete.
struct CodecDeleter
{
    void operator()(AbstractImageReaderWriter* codec) const { GStreamable::destroy(codec); }
};

const char* const kLoadTitle = "Load background map ";
// Both size texts take four integers in this order: view port width and height, then picture width
// and height.
const char* const kLockedSizes =
    "Viewport resolution (%i,%i) does not equal to the resolution of background map "
    "(%i,%i)\nYou must change resolution of viewport to see of background map";
const char* const kAskSizes =
    "Viewport resolution (%i,%i) does not equal to the resolution of background map "
    "(%i,%i)\nChange resolution of viewport to match of resolution of background map ?";
const char* const kUnreadable = "Background map %s could not be read";
} // namespace

ViewportLoadPictureCommand::ViewportLoadPictureCommand()
{
    SetEnableUndo(false);
    set_mask(kUpdateMask);
}

ViewportLoadPictureCommand::~ViewportLoadPictureCommand() = default;

bool ViewportLoadPictureCommand::isEnable()
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    // Looked up by name on the first call and kept. If the class was not found then, `pane` stays
    // null and the pane test drops out.
    static const CRuntimeClass* pane = CRuntimeClass::FromName("SplitterViewPort");
    return port && !port->viewport_locked(true) &&
           !(pane && port->GetRuntimeClass()->IsDerivedFrom(pane));
}

bool (*ViewportLoadPictureCommand::AskImportScale)(double& scale) = nullptr;

bool ViewportLoadPictureCommand::execute_command()
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    if (!port)
        return false;
    GFile file;
    if (!GStandardDialog::SelectPixelMapFile(kLoadTitle, file, true))
        return false;
    // `LoadInto` reports no result, so the command ends the same way whether or not a picture was
    // set.
    LoadInto(*port, file.c_str());
    return AbstractCommand::execute_command();
}

// Works in two passes over one stream: the header gives size, format and codec, then the pixels
// are read from the start. The view port gets the new map as the last step, so a failed read
// leaves its background map unchanged.
void ViewportLoadPictureCommand::LoadInto(WorldViewPort& port, const char* path)
{
    ifpstream s(path, IO_Read | IO_MustExist);
    if (!s.good())
        return;
    AbstractImageReaderWriter* found = nullptr;
    std::unique_ptr<FileImageInfo> info;
    try
    {
        info.reset(AbstractImageReaderWriter::ReadInfo(s, &found));
    }
    catch (const GException&)
    {
        info.reset();
    }
    // Taken over after the try block, so that a codec stored before `ReadInfo` threw is released
    // as well.
    std::unique_ptr<AbstractImageReaderWriter, CodecDeleter> codec(found);
    // Said when nothing is set, also after the view port took the
    // picture's size.
    auto unreadable = [&] { MsgBox::message_box(kWarning, kUnreadable, path); };
    if (!info || !codec)
        return unreadable();
    double scale = 1.0;
    // The answer goes into a variable of its own, so a cancelled question that has altered it
    // still leaves the scale at 1.
    if ((codec->can_do() & AbstractImageReaderWriter::CanScale) && AskImportScale)
        if (double asked = 1.0; AskImportScale(asked))
            scale = asked;
    codec->set_scale(scale);
    const GPoint picture(info->width, info->height);
    const GPoint view = port.get_resolution();
    // With a view of 640x480 and a picture of 800x600, Yes resizes the view port and reads
    // 800x600; No, or a locked resolution, reads 640x480. A picture of 320x1000 under the same
    // 640x480 view is cut to 320x480 by the minimum below.
    GPoint target = picture;
    if (picture != view)
    {
        if (port.resolution_locked())
        {
            MsgBox::message_box(kWarning, kLockedSizes, view.x, view.y, picture.x, picture.y);
            target = view;
        }
        else if (MsgBox::message_box(kQuestion, kAskSizes, view.x, view.y, picture.x, picture.y) ==
                 kYes)
            port.resize_viewport(picture, true);
        else
            target = view;
    }
    // A target beyond the picture reads only what the picture has.
    target = GPoint(std::min(target.x, picture.x), std::min(target.y, picture.y));
    PixelMap* map = nullptr;
    if (info->meta)
    {
        // The header may name a class of its own for the map. An object that is no `PixelMap` goes
        // back to the same meta class that built it; a null result leaves nothing to destroy.
        GRTTIObject* built = info->meta->buildObject();
        map = g_cast<PixelMap>(built);
        if (!map)
        {
            if (built)
                info->meta->destroyObject(built);
            return unreadable();
        }
    }
    else
        map = new PixelMap(0, 0, info->format, nullptr);
    bool read = false;
    try
    {
        // The header pass may have left the stream at its end or in an error state, so the state
        // is cleared before rewinding.
        s.clear();
        s.seekg(0);
        read = codec->read_part(s, *map, GPoint(0, 0), target);
    }
    catch (const GException&)
    {
        read = false;
    }
    if (!read)
    {
        // The map is a raw pointer, so this path must free it. After a good read it is passed to
        // the view port and not freed here.
        GStreamable::destroy(map);
        return unreadable();
    }
    port.set_background_map(map);
}

// --- standard views ---------------------------------------------------------------------

SetAsWVPCommand::SetAsWVPCommand()
{
    // Undo stays off until a run gets past its check, so a refused run leaves the command without
    // undo.
    SetEnableUndo(false);
    viewport = WorldViewPort::GetFirst();
    viewport_ref = static_cast<GObject*>(viewport);
    set_mask(kUpdateMask);
    UseBufferOf(*this, viewport);
}

SetAsWVPCommand::~SetAsWVPCommand() = default;

WorldViewPort* SetAsWVPCommand::get_WVP() const
{
    // `viewport` is the typed pointer and `viewport_ref` tells whether it may still be used. Go
    // through this method instead of reading `viewport` directly, as the object may have been
    // destroyed since the constructor.
    return viewport_ref.get() ? viewport : nullptr;
}

void SetAsWVPCommand::set_type(int viewType)
{
    type = viewType;
    use_type = true;
}

void SetAsWVPCommand::set_info(const CameraParameters_Info& info)
{
    // Keeps its own copy, so the caller's record need not outlive the call. Whichever of
    // `set_type` and `set_info` ran last decides the view.
    new_info = info;
    use_type = false;
}

bool SetAsWVPCommand::SetAbstractInfo(unsigned long info)
{
    if (const auto* given = reinterpret_cast<const CameraParameters_Info*>(uintptr_t(info)))
        set_info(*given);
    return true;
}

bool SetAsWVPCommand::isEnable()
{
    // Asked of the catalogue's object too, made before any view port: the
    // view port a run would now act on.
    return EnabledFor(WorldViewPort::GetFirst(), true);
}

// Needs a live view port; both callers test `Changeable` first. The parameters are read before the
// owner is detached, so `old_info` describes the view as seen through it.
void SetAsWVPCommand::set_viewport_info()
{
    WorldViewPort* port = get_WVP();
    old_info = port->getCameraInfo();
    GObject* owner = port->get_owner();
    // An owner of another kind is recorded as null: it is not detached here, and Undo then
    // restores `old_info`.
    detached_owner = viewport_owner::IsViewOwner(owner) ? owner : nullptr;
    viewport_owner::Attach(detached_owner.get(), nullptr);
    if (use_type)
        port->set_type(type);
    else
        port->new_viewport_parameters(new_info);
}

bool SetAsWVPCommand::execute_command()
{
    if (!Changeable(get_WVP()))
        return false;
    SetEnableUndo(true);
    set_viewport_info();
    return true;
}

bool SetAsWVPCommand::Undo()
{
    WorldViewPort* port = get_WVP();
    if (!Changeable(port))
        return false;
    // If a camera was detached, it takes the view port back and `old_info` is not used. If its
    // reference now answers null, `Attach` returns false and the saved parameters bring the view
    // back.
    if (!viewport_owner::Attach(detached_owner.get(), port))
        port->new_viewport_parameters(old_info);
    return AbstractCommand::Undo();
}

bool SetAsWVPCommand::Redo()
{
    const bool done = AbstractCommand::Redo();
    // Running the whole step again also records the owner and parameters afresh for the next Undo.
    if (Changeable(get_WVP()))
        set_viewport_info();
    return done;
}

// --- attaching --------------------------------------------------------------------------

AttachWVPToObjectCommand::AttachWVPToObjectCommand()
{
    SetEnableUndo(false);
    viewport = WorldViewPort::GetFirst();
    viewport_ref = static_cast<GObject*>(viewport);
    set_mask(kUpdateMask);
    UseBufferOf(*this, viewport);
}

AttachWVPToObjectCommand::~AttachWVPToObjectCommand() = default;

WorldViewPort* AttachWVPToObjectCommand::get_WVP() const
{
    return viewport_ref.get() ? viewport : nullptr;
}

void AttachWVPToObjectCommand::set_owner(GObject* owner)
{
    // The kind is not checked here. Call this before executing, since the constructor leaves the
    // owner null.
    new_owner = owner;
}

bool AttachWVPToObjectCommand::isEnable()
{
    // Asks about the view port taken in the constructor, so a command made while there was none
    // stays disabled.
    return EnabledFor(get_WVP(), false);
}

bool AttachWVPToObjectCommand::execute_command()
{
    WorldViewPort* port = get_WVP();
    if (!Changeable(port))
        return false;
    SetEnableUndo(true);
    detached_owner = port->get_owner();
    old_info = port->getCameraInfo();
    WorldViewPort* shown = viewport_owner::ShownIn(new_owner.get());
    // If the camera showed in view port B and moves to A, B is kept for Undo. If it already showed
    // in A, null is kept, and Undo then detaches it before the earlier owner returns.
    previous_viewport = static_cast<GObject*>(shown == port ? nullptr : shown);
    viewport_owner::Attach(detached_owner.get(), nullptr);
    viewport_owner::Attach(new_owner.get(), port);
    if (previous_viewport.get())
        set_mask(kMovedMask);
    // Read after attaching, so it holds the view through the new owner; Redo falls back on it when
    // that object can no longer be attached.
    new_info = port->getCameraInfo();
    return true;
}

bool AttachWVPToObjectCommand::Undo()
{
    WorldViewPort* port = get_WVP();
    if (!Changeable(port))
        return false;
    // The new owner leaves first, to its former view port or to none, and then the earlier owner
    // takes this one. In the reverse order, an object that is both would end up detached.
    viewport_owner::Attach(new_owner.get(), dynamic_cast<WorldViewPort*>(previous_viewport.get()));
    if (!viewport_owner::Attach(detached_owner.get(), port))
        port->new_viewport_parameters(old_info);
    return AbstractCommand::Undo();
}

bool AttachWVPToObjectCommand::Redo()
{
    const bool done = AbstractCommand::Redo();
    if (!done)
        return false;
    WorldViewPort* port = get_WVP();
    if (!Changeable(port))
        return done;
    // Uses the owners recorded by the first run and does not record them again, unlike the Redo of
    // the standard views.
    viewport_owner::Attach(detached_owner.get(), nullptr);
    if (!viewport_owner::Attach(new_owner.get(), port))
        port->new_viewport_parameters(new_info);
    return true;
}

// --- switching the drawing off ----------------------------------------------------------

DisableWVPCommand::DisableWVPCommand()
{
    SetEnableUndo(false);
    // No redraw is asked for by default; `execute_command` sets a mask when the drawing comes
    // back.
    set_mask(0);
}

DisableWVPCommand::~DisableWVPCommand() = default;

bool DisableWVPCommand::isEnable()
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    return port && !port->viewport_locked(false);
}

bool DisableWVPCommand::getCheck()
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    return port && port->viewport_disabled();
}

bool DisableWVPCommand::execute_command()
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    if (!port)
        return false;
    port->disable_viewport(!port->viewport_disabled());
    // Tests the state after the toggle. Switching off draws just the caption, as does switching on
    // a view port whose renderer is not drawn by OpenGL; an OpenGL one switched on gets the redraw
    // mask instead.
    if (port->viewport_disabled() || !IsDrawnByOpenGL(port->get_renderer_type()))
        port->draw_caption();
    else
        set_mask(kEnabledMask);
    return AbstractCommand::execute_command();
}
