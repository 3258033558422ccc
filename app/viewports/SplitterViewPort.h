// The view port of a pane of the scene window's layouts: a world view port
// that knows its splitter frame, follows an object it is attached to, and
// takes projector information handed to it by message 1378.
#pragma once

#include "scene3d/viewports/WorldViewPort.h"

class ProjectorInfo;

/// Hands a view port new projector information (lParam: the information,
/// which the view port applies and deletes).
#define WM_MRV_PROJECTOR_INFO 1378

class SplitterViewPort : public WorldViewPort
{
    DECLARE_DYNCREATE(SplitterViewPort)
    DECLARE_MESSAGE_MAP()
public:
    SplitterViewPort();
    ~SplitterViewPort() override;

    void SetSplitterFrame(CFrameWnd* frame) { m_splitterFrame = frame; }
    CFrameWnd* GetSplitterFrame() const { return m_splitterFrame; }
    /// Looks through the object (a camera or a light); null: a free view.
    void AttachToObject(GObject* object);

    /// Posts a copy of `info` to the view port. Only information posted
    /// here is taken: an address from anywhere else is ignored.
    void PostProjectorInfo(const ProjectorInfo& info);

protected:
    LRESULT OnProjectorInfo(WPARAM wParam, LPARAM lParam);

private:
    CFrameWnd* m_splitterFrame = nullptr;
};
