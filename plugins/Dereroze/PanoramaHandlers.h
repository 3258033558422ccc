// The panorama's nodes in the property editor:
//
//   handler                          object                 page
//   PanoramaHandler                  the panorama           manipulator, external modifiers
//     PanoramaTypeHandler            the panorama           the panorama page (14078)
//     ShiftHandler                   the panorama           the move page
//     PanoramaRenderHandler          face camera 0          rendering, typed once for all six
//     GCameraZBufferHandler          face camera 0          the image composer
//     GCameraOutputHandler           face camera 0          output
//   GCamForPanoramaHandler           a face camera          the camera's pages, read-only
//
// A face camera's render, output, depth-buffer, view-port and position
// pages show disabled: the panorama sets them.
//
// The panorama's editor (`PanoramaHandlers.h`): `PanoramaHandler` with `PanoramaTypeHandler` and
// its page (dialog 14078: type, "Render!", the module-wide selected face for "Camera" and
// "Viewport"), the move page and face camera 0's rendering (`PanoramaRenderHandler`, applied to all
// six faces), composer and output pages; a face camera's node `GCamForPanoramaHandler` shows the
// camera's pages read-only; the nodes' names are string 64500.
#pragma once

#include "app/object_nodes/ObjectHandlers.h"
#include "app/object_nodes/cameras/CameraHandlers.h"

class Dereroze;

class PanoramaHandler : public ManipulatableObjectHandler
{
public:
    /// Panoramas only.
    void set_object(GObject* object) override;
    /// The panorama page, the move page and the cameras' rendering,
    /// composer and output pages; not the base's nodes.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    Dereroze* panorama() const;
    G_DECLARE_META()
};

/// The rendering page of the six faces: the width alone sets the square
/// resolution, and what is typed reaches every face.
class PanoramaRenderHandler : public GCameraRenderHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    G_DECLARE_META()
};

/// A face camera: the camera's nodes with its pages read-only.
class GCamForPanoramaHandler : public GCameraHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override;
    void load_toolbar(GToolBarLoader& loader) override;
    G_DECLARE_META()
};

class GCamForPanoramaRenderHandler : public GCameraRenderHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    G_DECLARE_META()
};

class GCamForPanoramaOutputHandler : public GCameraOutputHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    G_DECLARE_META()
};

class GCamForPanoramaZBufferHandler : public GCameraZBufferHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    G_DECLARE_META()
};

class GCamForPanoramaViewportHandler : public GCameraViewportHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    G_DECLARE_META()
};

class PanoramaPositionTargetHandler : public GCameraPositionHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    G_DECLARE_META()
};
