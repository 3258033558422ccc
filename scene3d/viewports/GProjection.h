// The MDI child frame of one world view port of the scene document: its
// caption names the kind of view, and the project file keeps the frames
// that should be written.
//
// `GProjection::CreateFrameWindow` makes its frames through the application's first native one. The
// context manager's redraw requests go through `mask_redraw` to the view ports of the scene's
// document (`WorldViewPort_Iterator`) or to the active one (`WorldViewPort::GetFirst`); a view port
// so far records the mask it was asked to draw.
//
// `GProjection` names the view in its caption (the owner's label when the view port looks through a
// scene object), offers the caption menu (view types and cameras from 35102, left out for an owned
// view port) and the "Viewport Options" dialog (template 12025, command 35045). While a frame is
// sized or moved its view port's resolution is locked; afterwards the view port takes the new size
// (asking first when its background map has another size) or the frame snaps back.
//
// The process-wide settings of the view ports live in `ViewPortSettings`
// (`scene3d/viewbase/ViewPortSettings.h`, a light header of base, math and image types that the
// scene model, terrain, selection and rendering services read without the view): the named grid,
// background and axis colours of the object selector (built-in colours otherwise), the switches
// (pyramidal depth buffer, depth buffering over a depth background map, landing on drop and the
// classes excluded from it, saving the last rendered picture, put-pixel, tablet, renderer type and
// detail while dragging, the defaults of grid and background map), the perspective defaults, the
// default scene box, the playback view port, the redraw and rendering counts (`RenderingRunning`,
// `SequentialRendering`), the failure of a frame rendered without a user (`FailFrame` from any
// thread, by an object that cannot draw its part: the recorder begins each frame with `BeginFrame`,
// the camera writes no picture once `FrameFailure` holds a reason, and the recorder fails the frame
// with it), and the class-wide call-backs and rendering hooks with their reasons and
// `Reason_BaseInfo` (which carries the raising view port's renderer type, so that hooks need not
// ask the view).
//
// What needs the views themselves (posting to their windows' threads, deleting display lists in
// their OpenGL renderers, the selector's named colours) goes through `ViewPortSettings::Views`,
// which `WorldViewPort` installs when the library loads. View ports answer their background per
// renderer type, keep a weak owner pointer (an owner that is a `Freshener` is refreshed after every
// camera change while its fresh-event flag is clear), are walked by `WorldViewPort_Iterator` over
// the global scene's views and found active by the routing of command 35046 (`GetFirst`).
//
// A view port owns the renderer's buffer and the finished picture (the save buffer, `get_picture`)
// with the buffer's type and its background map with the map's place in one member
// (`ViewPortBuffers`, owning smart pointers), writes the picture through the image library's
// writers ("Save picture as", command 35054; the last rendered picture "~MRVTMP.JPG" in the
// temporary folder), and `SetBuffered` sets the class-wide buffer type and rebuilds the buffer of
// every visible view port (`prepare_buffer`). The buffer can become the background map (commands
// 35056, 35057); a view port can take the place of a dialog's control (`replaceControl`: embedded,
// it outlives its window).
//
// OpenGL and line drawings are so far only recorded requests (`invalidate_scene`); software
// renderings (types 4 and 5) are described below. The caption menus offer the registered cameras
// (`GProjection::SetCameraListSource`, set by the camera library part).
#pragma once

#include "base/GObject.h"
#include "base/GString.h"
#include "base/InstalledHook.h"
#include "math/ViewportRecords.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewports/GChildFrame.h"

#include <vector>

class CMenu;

/// A camera of the scene as the caption menu offers it.
struct CaptionCamera
{
    GString label;
    ProjectorInfo info;
};

class GProjection : public GChildFrame, public GObject
{
    DECLARE_DYNCREATE(GProjection)
    DECLARE_MESSAGE_MAP()
public:
    /// Registered as "MFCGProjection", found by derivation; made only by
    /// the framework's dynamic creation.
    G_DECLARE_META()

    GProjection();
    ~GProjection() override;

    WorldViewPort* get_viewport() const { return m_viewport; }

    /// Writing was requested, or the title was never set.
    bool ShouldWrite() const { return m_shouldWrite || !m_titleSet; }
    void ShouldWrite(bool on) { m_shouldWrite = on; }
    /// A title of the program's own (previews, editors).
    void SetExplicitTitle(const char* title);

    void GetCaptionText(CString& text) override;
    COLORREF GetCaptionColor() override;
    /// The caption's name of a view type ("Front" to "Perspective"); null
    /// outside them.
    static const char* ViewTypeName(int type);
    /// The caption's suffix of a disabled view port.
    static const char* const kDisabledSuffix;
    /// The named caption colour of an enabled or disabled view port.
    static COLORREF CaptionColor(bool disabled);
    /// Builds the caption menu and runs the chosen command.
    int CallCaptionPopUpMenu(CPoint point) override;
    int OnCaptionDoubleClick(unsigned flags, CPoint point) override;
    /// The caption menu's entries; false without a view port or when it is
    /// locked.
    bool BuildCaptionMenu(CMenu& menu);
    virtual int OnCaptionPopUpMenuCmd(unsigned id);
    int camera_entries() const { return m_cameraCount; }

    /// The cameras of the scene in list order, until the scene's own camera
    /// list joins.
    using CameraListSource = std::vector<CaptionCamera> (*)();
    using CameraListHook = GHook<CameraListSource, GProjection>;

    /// A new frame of the first scene document (or a new one) whose view
    /// port shows `info` at its resolution; null when there is no template
    /// or the frame cannot be made. `parent` and the last argument are not
    /// used.
    static GProjection* CreateFrameWindow(CWnd* parent, const ProjectorInfo& info, bool newDocument,
                                          CRuntimeClass* viewClass, bool);
    static GProjection* CreateFrameWindow(CWnd* parent, SIZE size,
                                          const CameraParameters_Info& camera, bool newDocument,
                                          CRuntimeClass* viewClass, bool);
    /// Makes the frame for `document` through the template.
    static GProjection* CreateFrameFor(CDocTemplate* tmpl, CDocument* document,
                                       const ProjectorInfo& info, CRuntimeClass* viewClass);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    /// The frame's active view when it is a view port, else its first pane.
    WorldViewPort* find_viewport();

protected:
    /// Ignored while a rendering runs; the scene's document outlives the
    /// closing of its last view.
    void OnClose();
    /// No maximising while the resolution is locked.
    void OnSysCommand(UINT id, LPARAM lParam);
    /// The view port's resolution is locked while the frame is sized or
    /// moved; at the end the view port follows the new size (asking first
    /// when its background map has another size) or the frame snaps back.
    LRESULT OnEnterSizeMove(WPARAM, LPARAM);
    LRESULT OnExitSizeMove(WPARAM, LPARAM);
    /// The "Viewport Options" dialog; disabled while rendering.
    void OnViewportOptions();
    void OnUpdateViewportOptions(CCmdUI* ui);

private:
    WorldViewPort* m_viewport = nullptr;
    CString m_title;
    bool m_titleSet = false;
    bool m_shouldWrite = false;
    int m_cameraCount = 0;
    std::vector<CaptionCamera> m_cameras;
    bool m_lockedBeforeSizing = false;
    CSize m_clientBeforeSizing;
};
