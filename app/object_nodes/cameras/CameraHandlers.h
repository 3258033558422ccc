// The camera handlers of the property editor. A camera's node
// "Camera" shows a caption page and five nodes below it: "Rendering",
// "Output", "Image Composer", "Location & Direction" and "Projection",
// then the nodes of its bases. It loads the "Camera" tool bar and answers
// the camera's commands (field of view, perspective, rotate, lock, render,
// its view window); while the camera is locked the commands that move it
// are disabled, and once the camera is gone all of them are. A view
// target's node edits the camera or light that aims at it. The light
// handlers are in LightHandlers.h. The library keeps the pictures of the
// "Camera" and "Spot Light" bars while it is loaded.
//
// The page handlers are exported: the camera plug-ins derive their editors
// from them or reuse their pages. Each page handler writes into its camera
// only while camera_edit_allowed() (CameraEditGuard.h) says so.
//
// `GCameraHandler` (a `ProjectorManagerEditorHandler`, registered for `Camera`) shows the caption
// page 14147 and, below it, "Rendering", "Output", "Image Composer", "Location & Direction" and
// "Projection", then its bases' nodes; it answers the camera's commands (FOV 37084, Perspective
// 37086, Rotate, Lock/Unlock 37089, Render 37124, Viewport 37090) and disables those that move a
// locked camera, and all of them once its camera is gone. `GViewTargetHandler` edits the camera or
// light that aims at the target (the editor's redirection then shows that camera's node).
//
// Exported for the camera plug-ins: the page handlers `GCameraRenderHandler`,
// `GCameraOutputHandler`, `GCameraZBufferHandler`, `GPositionTargetHandler` (abstract:
// `set_position`, `get_position`) with `GCameraPositionHandler`, `GCameraViewportHandler`, and
// their pages `CCRenderDialog` and `ACViewportDialog` (table pages; angles shown in degrees),
// `CCPEOutputDialog` (a `CCheckListBox` of every writer `GetAllInfo` reports; a check change is one
// `CCheckListBoxCommand` when the list loses the focus or its selection moves, "..." one
// `CStringCommand`), `CCZBufferComposDialog` ("Browse..." is one step with the path and, for a
// reader with depth values, the asked input scale) and `ACPositionDialog`; the location and
// projection pages refresh from the camera's call-backs only while visible and on their own thread,
// and lock their edits at idle time.
//
// Paths longer than 1024 characters are refused. The edit guard `camera_edit_allowed` is false
// while any view port renders or while `CMrv20App::IncrementalDesign` walks the scene (it clears
// the incremental-design flag for the walk); every camera page's `get_data` then writes nothing and
// answers 0.
#pragma once

#include "app/object_nodes/meshes/MeshHandlers.h"
#include "scene3d/module/Forward.h"

class CCmdUI;
class Vector3D;

class GCameraHandler : public ProjectorManagerEditorHandler
{
public:
    /// The caption page " Camera Parameters".
    PEPage* get_editor(CWnd* parent) override;
    void load_toolbar(GToolBarLoader& loader) override;
    /// Cameras only.
    void set_object(GObject* object) override;
    /// The five pages' nodes, then the base's.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    void OnFov();
    void OnPerspective();
    void OnRotate();
    void OnLock();
    void OnRender();
    void OnViewport();
    void OnUpdateFov(CCmdUI* ui);
    void OnUpdatePerspective(CCmdUI* ui);
    void OnUpdateRotate(CCmdUI* ui);
    void OnUpdateLock(CCmdUI* ui);
    void OnUpdateRender(CCmdUI* ui);
    void OnUpdateDolly(CCmdUI* ui);
    void OnUpdateMove(CCmdUI* ui);
    void OnUpdateTrajectory(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    Camera* camera() const;
    void enter_regime(unsigned long regime);
    void show_regime(CCmdUI* ui, unsigned long regime);
};

/// "Rendering": CCRenderDialog.
class GCameraRenderHandler : public CopyPasteHandler
{
public:
    /// Cameras only.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

/// "Output": CCPEOutputDialog.
class GCameraOutputHandler : public CopyPasteHandler
{
public:
    /// Cameras only.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

/// "Image Composer": CCZBufferComposDialog.
class GCameraZBufferHandler : public CopyPasteHandler
{
public:
    /// Cameras only.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The camera, or null.
    Camera* camera() const;
    G_DECLARE_META()
};

/// The location page of any projector (ACPositionDialog); subclasses say
/// where its projector and target are and how they move.
class GPositionTargetHandler : public CopyPasteHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    /// Projector managers only.
    void set_object(GObject* object) override;

    virtual bool set_position(const Vector3D& position, const Vector3D& target) = 0;
    virtual bool get_position(Vector3D& position, Vector3D& target) = 0;

    Projector_Manager* projector() const;

    G_DECLARE_META()
};

/// "Location & Direction" of a camera.
class GCameraPositionHandler : public GPositionTargetHandler
{
public:
    void set_object(GObject* object) override;
    /// The target moves first; the camera then moves by the difference
    /// between the position and its centre, in its own frame.
    bool set_position(const Vector3D& position, const Vector3D& target) override;
    /// False without a camera or without a target object.
    bool get_position(Vector3D& position, Vector3D& target) override;
    G_DECLARE_META()
};

/// "Projection": ACViewportDialog.
class GCameraViewportHandler : public CopyPasteHandler
{
public:
    /// Cameras only.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    /// "Roll" and "FOV" in degrees, "Height " in scene units.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

/// A view target's node: edits the target's owner, with the framework's
/// page "No editable properties for this item".
class GViewTargetHandler : public CopyPasteHandler
{
public:
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};
