// The MDI child frame of one world view port of the scene document: its
// caption names the kind of view, and the project file keeps the frames
// that should be written.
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
