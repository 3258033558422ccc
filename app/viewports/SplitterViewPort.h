// The view port of a pane of the scene window's layouts: a world view port
// that knows its splitter frame, looks through a camera or shadow map on
// the frame's request, takes projector information handed to it by message
// 1378, and fills its caption: the text (what it looks through, else its
// view), the colour (darker while disabled), the menu of views, cameras and
// shadow maps, and the double click.
//
// A pane's `SplitterViewPort` builds its caption (camera label, shadow-map name or view name, " /
// Disabled"; the named colour "WorldViewPort_Caption") and its menu (views, the scene's cameras,
// with Ctrl " as " and a copy of the camera's view, and the shadow maps of lights that are on, not
// point lights, and shown nowhere); a chosen entry makes the pane active first and runs the command
// only when it acts on this pane; ids are checked against the counts of the last menu and the lists
// are fetched again, so a gone camera does nothing. The pane reaches its frame only through
// `SplitterPaneFrame` (single mode, slot view types), which `GSplitterFrame` implements.
//
// The navigation tools derive from `ViewportContext` (a `BackgroundContext`): a drag works on the
// camera live and, when the view changed, leaves one `ViewportCommand` in the view port's buffer
// (the scene's when it looks through a camera); zoom (parallel: height × e^(0.005 dy)), field of
// view (300 px a radian, 1° to 178°), roll, pan (the point under the mouse stays) and region zoom
// (parallel: the larger of (w+8)/W and (h+8)/H about the rectangle's centre; perspective: the
// half-angle tangent scaled by h/H). Without a tool of their own they take one drag with Ctrl+Alt,
// Shift+Alt, Shift+Ctrl or Alt from a tool that refuses the press.
#pragma once

#include "app/viewports/SplitterPaneFrame.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <vector>

class ProjectorInfo;

/// Hands a view port new projector information (lParam: the information,
/// which the view port applies and deletes).
#define WM_MRV_PROJECTOR_INFO 1378

class SplitterViewPort : public WorldViewPort
{
    DECLARE_DYNCREATE(SplitterViewPort)
    DECLARE_MESSAGE_MAP()
public:
    /// The caption's commands besides those of the view-port frame.
    enum : unsigned
    {
        ShowLibrary = 35094,
        ShowNothing = 35095,
        MaximizeOrRestore = 35096,
        FirstCamera = 35102
    };
    /// The slot view types of ShowLibrary and ShowNothing.
    static constexpr int kLibraryView = 2, kEmptyView = 6;

    SplitterViewPort();
    ~SplitterViewPort() override;

    void SetSplitterFrame(SplitterPaneFrame* frame) { m_splitterFrame = frame; }
    SplitterPaneFrame* GetSplitterFrame() const { return m_splitterFrame; }
    /// Detaches the present owner and looks through the object (a camera or
    /// a shadow map; anything else, or null, leaves a free view). Answers
    /// the owner before.
    GObject* AttachToObject(GObject* object);

    /// Posts a copy of `info` to the view port. Only information posted
    /// here is taken: an address from anywhere else is ignored.
    void PostProjectorInfo(const ProjectorInfo& info);

    // The caption.
    /// The camera's label, the shadow map's name or the view's name, with
    /// " / Disabled" while disabled; kept as the window text between
    /// changes.
    void GetCaptionText(CString& text) override;
    COLORREF GetCaptionColor() override;
    bool IsCaptionEnabled() override { return true; }
    /// Builds the caption menu (nothing while locked: false) and records
    /// the camera and shadow-map counts and the attach mode (Ctrl up).
    bool BuildCaptionMenu(CMenu& menu);
    /// Shows the caption menu at the screen point and runs the choice.
    int CallCaptionPopUpMenu(CPoint point) override;
    /// Runs a caption command; false for an id out of range, one whose
    /// camera or shadow map is gone, or any id while locked.
    virtual bool OnCaptionPopUpMenuCmd(unsigned id);
    /// A press on the caption stays with the view.
    int ProcessLButtonDown(unsigned flags, CPoint point) override;
    /// Enables a disabled view port, duplicates with Ctrl, else maximises
    /// or restores; nothing outside the caption or while locked.
    int ProcessLButtonDblClk(unsigned flags, CPoint point) override;
    /// The view never scrolls.
    void SetViewTotalSize(SIZE size) override;
    /// The splitter decides the size.
    void ResizeParentToFit(int) override {}

    int camera_count() const { return m_cameraCount; }
    int shadow_map_count() const { return m_shadowMapCount; }
    bool attach_mode() const { return m_attachMode; }
    /// The shadow maps the caption menu offers: those of lights that are
    /// on and not point lights, marked for shadows and shown in no view
    /// port.
    static std::vector<ShadowMap*> OfferedShadowMaps();

protected:
    LRESULT OnProjectorInfo(WPARAM wParam, LPARAM lParam);
    void OnAdjustViewportOptions();
    void OnUpdateAdjustViewportOptions(CCmdUI* ui);

private:
    SplitterPaneFrame* m_splitterFrame = nullptr;
    GPointer m_captionOwner;
    CString m_caption;
    int m_cameraCount = 0;
    bool m_attachMode = true;
    int m_shadowMapCount = 0;
};
