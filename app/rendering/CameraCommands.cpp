/*
 * Runs, undoes and redoes changes to a camera's output settings. A command's setter stores the
 * camera, copies the wanted values and reads the camera's present ones; the shared base then calls
 * `apply` with true to execute or redo and with false to undo. The old values are read in the
 * setter, not at execution, so the camera must not change between the two. A setter given a null
 * camera returns before storing values, and execution then fails. The last command stands apart:
 * it opens the selected camera's view window.
 */
#include "app/rendering/CameraCommands.h"

#include "base/Geometry.h"
#include "image/ImageReaderWriter.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/ObjectSelector.h"

APP_ACTION_IMPLEMENT_ABSTRACT(CameraCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(CameraResolutionCommand, CameraCommand)
APP_ACTION_IMPLEMENT_HELP(CameraResolutionCommand, 40094)
APP_ACTION_IMPLEMENT(CameraAspectRatioCommand, CameraCommand)
APP_ACTION_IMPLEMENT_HELP(CameraAspectRatioCommand, 40095)
APP_ACTION_IMPLEMENT(CameraAntiAliasingCommand, CameraCommand)
APP_ACTION_IMPLEMENT_HELP(CameraAntiAliasingCommand, 40096)
APP_ACTION_IMPLEMENT(CameraOutputFlagsCommand, CameraCommand)
APP_ACTION_IMPLEMENT_HELP(CameraOutputFlagsCommand, 40097)
APP_ACTION_IMPLEMENT(CameraOutputFileCommand, CameraCommand)
APP_ACTION_IMPLEMENT_HELP(CameraOutputFileCommand, 40098)
APP_ACTION_IMPLEMENT(CameraSplitCommand, CameraCommand)
APP_ACTION_IMPLEMENT_HELP(CameraSplitCommand, 40100)
APP_ACTION_IMPLEMENT(CameraInputBitmapScaleCommand, CameraCommand)
APP_ACTION_IMPLEMENT_HELP(CameraInputBitmapScaleCommand, 40101)
APP_ACTION_IMPLEMENT(CameraViewportCreationCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(CameraViewportCreationCommand, 40099)

CameraCommand::CameraCommand()
{
    // Not undoable until a setter has read the camera's old values; before that an undo would
    // write only the fields' initial values.
    SetEnableUndo(false);
    set_mask(kUpdateMask);
}

CameraCommand::~CameraCommand() = default;

bool CameraCommand::execute_command()
{
    Camera* c = camera();
    if (!c)
        return false;
    apply(*c, true);
    return true;
}

bool CameraCommand::Undo()
{
    // The old values go back on the camera before the base class does its own undo, whose result
    // is the one returned.
    Camera* c = camera();
    if (!c)
        return false;
    apply(*c, false);
    return GeneralCommand::Undo();
}

bool CameraCommand::Redo()
{
    Camera* c = camera();
    // The base class is asked only when a camera is still there; if it refuses, the camera keeps
    // its values.
    if (!c || !GeneralCommand::Redo())
        return false;
    apply(*c, true);
    return true;
}

// ---------------------------------------------------------------- resolution

void CameraResolutionCommand::Set(Camera* camera, const GPoint& size)
{
    set_camera(camera);
    if (!camera)
        return;
    // The size must not be negative: the cast to unsigned long would turn -1 into a huge width.
    // The dialog passes 40 to 32768.
    new_width = (unsigned long)size.x;
    new_height = (unsigned long)size.y;
    camera->get_viewport_resolution(&old_width, &old_height);
    // Setting 640x480 on a 640x480 camera leaves no undo step, though execution still writes the
    // size.
    SetEnableUndo(new_width != old_width || new_height != old_height);
}

void CameraResolutionCommand::apply(Camera& camera, bool new_values)
{
    if (new_values)
        camera.set_viewport_resolution(new_width, new_height);
    else
        camera.set_viewport_resolution(old_width, old_height);
}

// ---------------------------------------------------------------- aspect ratio

void CameraAspectRatioCommand::Set(Camera* camera, float aspect)
{
    set_camera(camera);
    if (!camera)
        return;
    new_aspect = aspect;
    old_aspect = camera->get_aspect_ratio();
    SetEnableUndo(new_aspect != old_aspect);
}

bool CameraAspectRatioCommand::execute_command()
{
    Camera* c = camera();
    if (!c)
        return false;
    // An unchanged aspect counts as done: the camera is not written, and the command still
    // succeeds. The floats are compared exactly, so the smallest difference is written.
    if (new_aspect != old_aspect)
        apply(*c, true);
    return true;
}

void CameraAspectRatioCommand::apply(Camera& camera, bool new_values)
{
    camera.set_aspect_ratio(new_values ? new_aspect : old_aspect);
}

// ---------------------------------------------------------------- anti-aliasing

void CameraAntiAliasingCommand::Set(Camera* camera, int factor, bool on)
{
    set_camera(camera);
    if (!camera)
        return;
    new_factor = factor;
    new_on = on;
    old_factor = camera->get_anti_alias_resize();
    old_on = camera->get_anti_alias();
    SetEnableUndo(true);
}

void CameraAntiAliasingCommand::apply(Camera& camera, bool new_values)
{
    camera.set_anti_alias(new_values ? new_on : old_on);
    // The factor is kept as int and narrowed here, so it must fit an unsigned short; the dialog
    // allows 1 to 8.
    camera.set_anti_alias_resize((unsigned short)(new_values ? new_factor : old_factor));
}

// ---------------------------------------------------------------- output flags

void CameraOutputFlagsCommand::Set(Camera* camera, bool frame_as_extension, bool overwrite,
                                   bool render_fields, int render_type)
{
    set_camera(camera);
    if (!camera)
        return;
    // The braces fill `Flags` by position, so both lists must keep the order in which the struct
    // declares its fields; three are bool, and a swap would compile unnoticed.
    new_flags = {frame_as_extension, overwrite, render_fields, render_type};
    old_flags = {camera->get_use_framenumber_as_extension(), camera->get_output_overwrite(),
                 camera->get_field_rendering(), camera->get_viewport_rendering_type()};
    SetEnableUndo(true);
}

void CameraOutputFlagsCommand::apply(Camera& camera, bool new_values)
{
    const Flags& f = new_values ? new_flags : old_flags;
    camera.set_use_framenumber_as_extension(f.frame_as_extension);
    camera.set_output_overwrite(f.overwrite);
    camera.set_field_rendering(f.render_fields);
    camera.set_viewport_rendering_type(f.render_type);
}

// ---------------------------------------------------------------- output files

void CameraOutputFileCommand::Set(Camera* camera, const TGVector<GFile>& paths)
{
    set_camera(camera);
    if (!camera)
        return;
    new_paths = paths;
    camera->get_output_formats(old_formats);
    // The counts are compared first because the loop indexes both lists with one `i`: with 2 new
    // paths and 1 old format the loop body never runs, so the missing second format is not asked
    // for.
    bool differ = new_paths.getCount() != old_formats.getCount();
    for (long i = 0; !differ && i < new_paths.getCount(); ++i)
        differ =
            GString(new_paths[i].c_str()) != GString(old_formats.item(i)->get_filename().c_str());
    SetEnableUndo(differ);
}

void CameraOutputFileCommand::apply(Camera& camera, bool new_values)
{
    // The two directions differ: new values are paths, from which execution and redo each build
    // fresh formats, while undo hands back the format list noted in `Set`.
    if (new_values)
        SetFilePath(camera, new_paths);
    else
        camera.set_output_formats(old_formats);
}

void CameraOutputFileCommand::SetFilePath(Camera& camera, const TGVector<GFile>& paths)
{
    // An empty path list gives the camera an empty format list. A path listed twice gives two
    // formats.
    CameraOutputFormatList list;
    for (const GFile& path : paths)
    {
        auto* format = new CameraOutputFormat(AbstractImageReaderWriter::GetWriter(path));
        format->set_filename(path, false);
        list.insert(format);
    }
    camera.set_output_formats(list);
}

// ---------------------------------------------------------------- split

void CameraSplitCommand::set_split(Camera* camera, unsigned long across, unsigned long down)
{
    set_camera(camera);
    if (!camera)
        return;
    new_across = across;
    new_down = down;
    old_across = camera->get_viewport_parts_by_x();
    old_down = camera->get_viewport_parts_by_y();
    SetEnableUndo(true);
}

void CameraSplitCommand::apply(Camera& camera, bool new_values)
{
    camera.set_viewport_parts_by_x(new_values ? new_across : old_across);
    camera.set_viewport_parts_by_y(new_values ? new_down : old_down);
}

// ---------------------------------------------------------------- input-picture scale

void CameraInputBitmapScaleCommand::set_scale(Camera* camera, double scale)
{
    set_camera(camera);
    if (!camera)
        return;
    new_scale = scale;
    old_scale = camera->get_input_bitmap_scale();
    SetEnableUndo(true);
}

void CameraInputBitmapScaleCommand::apply(Camera& camera, bool new_values)
{
    camera.set_input_bitmap_scale(new_values ? new_scale : old_scale);
}

// ---------------------------------------------------------------- the camera's view

CameraViewportCreationCommand::CameraViewportCreationCommand()
{
    SetEnableUndo(false);
    set_mask(0);
}

CameraViewportCreationCommand::~CameraViewportCreationCommand() = default;

Camera* CameraViewportCreationCommand::SelectedCamera()
{
    ObjectSelector* selector = ObjectSelector::Get();
    GObject* selected = selector ? selector->get_selected_object(false) : nullptr;
    if (auto* camera = g_cast<Camera>(selected))
        return camera;
    // A selected view target leads to the object that manages it. The second cast filters out
    // managers that are not cameras, so such a target gives null.
    if (auto* target = g_cast<ViewTarget>(selected))
        return g_cast<Camera>(target->manager());
    return nullptr;
}

bool CameraViewportCreationCommand::execute_command()
{
    Camera* camera = SelectedCamera();
    if (!camera)
        return false;
    camera->OpenViewportFrame();
    return true;
}
