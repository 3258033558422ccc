// The undoable commands that change a camera's rendering and output
// settings: its size, aspect ratio, anti-aliasing, output flags, output
// files, split and input-picture scale. Each keeps the camera's values before and after; undo
// puts the old ones back. The camera is held weakly: a command whose camera
// is gone does nothing and fails.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "base/GFile.h"
#include "base/GObject.h"
#include "base/TGVector.h"
#include "scene3d/cameras/CameraOutputFormat.h"
#include "scene3d/module/Forward.h"

class GPoint;

/// What the camera commands share: the weak camera and the refresh of the
/// property pages.
class CameraCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = GeneralCommand::PropertiesPage;

    CameraCommand();
    ~CameraCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

protected:
    /// Puts the new (true) or old values on the camera.
    virtual void apply(Camera& camera, bool new_values) = 0;
    /// The camera, or null when none was set or it is gone.
    Camera* camera() const { return m_camera.get(); }
    void set_camera(Camera* camera) { m_camera = camera; }

private:
    TGPointer<Camera> m_camera;
};

class CameraResolutionCommand : public CameraCommand
{
public:
    /// Undo only when the size changes.
    void Set(Camera* camera, const GPoint& size);
    APP_ACTION_FRAME_WITH_HELP()

protected:
    void apply(Camera& camera, bool new_values) override;

private:
    unsigned long new_width = 0, new_height = 0, old_width = 0, old_height = 0;
};

class CameraAspectRatioCommand : public CameraCommand
{
public:
    /// Undo only when the aspect changes.
    void Set(Camera* camera, float aspect);
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()

protected:
    void apply(Camera& camera, bool new_values) override;

private:
    float new_aspect = 1, old_aspect = 1;
};

class CameraAntiAliasingCommand : public CameraCommand
{
public:
    void Set(Camera* camera, int factor, bool on);
    APP_ACTION_FRAME_WITH_HELP()

protected:
    void apply(Camera& camera, bool new_values) override;

private:
    int new_factor = 1, old_factor = 1;
    bool new_on = false, old_on = false;
};

class CameraOutputFlagsCommand : public CameraCommand
{
public:
    void Set(Camera* camera, bool frame_as_extension, bool overwrite, bool render_fields,
             int render_type);
    APP_ACTION_FRAME_WITH_HELP()

protected:
    void apply(Camera& camera, bool new_values) override;

private:
    struct Flags
    {
        bool frame_as_extension = false;
        bool overwrite = false;
        bool render_fields = false;
        int render_type = 5;
    };
    Flags new_flags, old_flags;
};

class CameraOutputFileCommand : public CameraCommand
{
public:
    /// Undo only when the paths differ from the camera's (count, or any
    /// path by exact comparison).
    void Set(Camera* camera, const TGVector<GFile>& paths);
    APP_ACTION_FRAME_WITH_HELP()

protected:
    /// Undo gives the camera its former formats back whole, with their
    /// writers and codec options.
    void apply(Camera& camera, bool new_values) override;

private:
    /// The camera's outputs become one per path, each with the writer its
    /// extension names (none when no writer knows it).
    static void SetFilePath(Camera& camera, const TGVector<GFile>& paths);
    TGVector<GFile> new_paths;
    CameraOutputFormatList old_formats;
};

class CameraSplitCommand : public CameraCommand
{
public:
    void set_split(Camera* camera, unsigned long across, unsigned long down);
    APP_ACTION_FRAME_WITH_HELP()

protected:
    void apply(Camera& camera, bool new_values) override;

private:
    unsigned long new_across = 1, new_down = 1, old_across = 1, old_down = 1;
};

class CameraInputBitmapScaleCommand : public CameraCommand
{
public:
    void set_scale(Camera* camera, double scale);
    APP_ACTION_FRAME_WITH_HELP()

protected:
    void apply(Camera& camera, bool new_values) override;

private:
    double new_scale = 1, old_scale = 1;
};

/// "Open Camera View": opens the view-port window of the one selected
/// camera, or of the camera whose view target is selected; nothing for
/// anything else. Never an undo step.
class CameraViewportCreationCommand : public GeneralCommand
{
public:
    CameraViewportCreationCommand();
    ~CameraViewportCreationCommand() override;
    bool execute_command() override;
    /// The camera the selection stands for; null for none.
    static Camera* SelectedCamera();
    APP_ACTION_FRAME_WITH_HELP()
};
