// The MDI child frame of one world view port of the scene document: its
// caption names the kind of view, and the project file keeps the frames
// that should be written.
#pragma once

#include "math/ViewportRecords.h"
#include "scene3d/GChildFrame.h"

class WorldViewPort;

class GProjection : public GChildFrame
{
    DECLARE_DYNCREATE(GProjection)
public:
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

private:
    WorldViewPort* m_viewport = nullptr;
    CString m_title;
    bool m_titleSet = false;
    bool m_shouldWrite = false;
};
