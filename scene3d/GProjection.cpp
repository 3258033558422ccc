/*
 * Creates and captions the MDI child frames that each hold a world view port. Both
 * CreateFrameWindow overloads end in CreateFrameFor: the camera form first builds a ProjectorInfo,
 * the other picks the template and the document. CreateFrameFor then makes the frame, sizes its
 * view port and runs the initial update. find_viewport caches its result in m_viewport and the
 * caption reads only that cache, so a frame keeps the base class's caption until a search has
 * succeeded.
 */
#include "scene3d/GProjection.h"

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxdoc.h"
#include "scene3d/CScene.h"
#include "scene3d/WorldViewPort.h"

namespace
{
// Indexed by get_type() in GetCaptionText, so the order must follow the view port's type values.
const char* const kTypeNames[] = {"Front", "Back",   "Left", "Right",
                                  "Top",   "Bottom", "User", "Perspective"};
} // namespace

IMPLEMENT_DYNCREATE(GProjection, GChildFrame)

GProjection::GProjection() = default;

GProjection::~GProjection() = default;

void GProjection::SetExplicitTitle(const char* title)
{
    m_title = title ? title : "";
    m_titleSet = true;
    // Before the window exists the title is only stored, and GetCaptionText hands it out later.
    if (GetSafeHwnd())
        SetWindowText(m_title);
}

BOOL GProjection::PreCreateWindow(CREATESTRUCT& cs)
{
    return GChildFrame::PreCreateWindow(cs);
}

WorldViewPort* GProjection::find_viewport()
{
    // Both branches overwrite the cache, so a failed search leaves it null.
    if (auto* v = dynamic_cast<WorldViewPort*>(GetActiveView()))
        m_viewport = v;
    else
        m_viewport = dynamic_cast<WorldViewPort*>(GetDescendantWindow(AFX_IDW_PANE_FIRST));
    return m_viewport;
}

void GProjection::GetCaptionText(CString& text)
{
    // The flag decides, not the text, so an explicit empty title still wins.
    if (m_titleSet)
    {
        text = m_title;
        return;
    }
    if (!m_viewport)
    {
        GChildFrame::GetCaptionText(text);
        return;
    }
    text = kTypeNames[m_viewport->get_type()];
    if (m_viewport->viewport_disabled())
        text += " (disabled)";
}

COLORREF GProjection::GetCaptionColor()
{
    return GChildFrame::GetCaptionColor();
}

GProjection* GProjection::CreateFrameFor(CDocTemplate* tmpl, CDocument* document,
                                         const ProjectorInfo& info, CRuntimeClass* viewClass)
{
    if (!tmpl || !document)
        return nullptr;
    // The template makes its view from m_pViewClass, so the class is swapped for this one
    // creation. Each later return must put the old one back, or further frames of the template
    // would get this view.
    CRuntimeClass* oldView = tmpl->m_pViewClass;
    if (viewClass)
        tmpl->m_pViewClass = viewClass;
    auto* frame = dynamic_cast<GProjection*>(tmpl->CreateNewFrame(document, nullptr));
    if (!frame)
    {
        tmpl->m_pViewClass = oldView;
        return nullptr;
    }
    if (WorldViewPort* port = frame->find_viewport())
    {
        const bool locked = port->resolution_locked();
        // Held while the total size and the parent's size change, then set back to the state
        // found.
        port->lock_resolution(true);
        port->setProjectorInfo(info);
        port->SetViewTotalSize(CSize(info.getXResolution(), info.getYResolution()));
        port->ResizeParentToFit(FALSE);
        port->lock_resolution(locked);
    }
    // Runs after the projector is set, so the view's first update already sees it.
    tmpl->InitialUpdateFrame(frame, document, TRUE);
    tmpl->m_pViewClass = oldView;
    return frame;
}

GProjection* GProjection::CreateFrameWindow(CWnd*, const ProjectorInfo& info, bool newDocument,
                                            CRuntimeClass* viewClass, bool)
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pDocManager)
        return nullptr;
    // The scene's template: the first whose frames are view-port frames.
    CDocTemplate* tmpl = nullptr;
    for (CDocTemplate* t : app->m_pDocManager->Templates())
        if (t && t->m_pFrameClass && t->m_pFrameClass->IsDerivedFrom(RUNTIME_CLASS(GProjection)))
        {
            tmpl = t;
            break;
        }
    if (!tmpl)
        return nullptr;
    CDocument* document = nullptr;
    if (newDocument)
    {
        document = tmpl->CreateNewDocument();
        // The document deletes itself when its last view goes.
        if (document)
            document->m_bAutoDelete = TRUE;
    }
    else
        for (CDocument* d : tmpl->Documents())
            if (dynamic_cast<CScene*>(d))
            {
                document = d;
                break;
            }
    return CreateFrameFor(tmpl, document, info, viewClass);
}

GProjection* GProjection::CreateFrameWindow(CWnd* parent, SIZE size,
                                            const CameraParameters_Info& camera, bool newDocument,
                                            CRuntimeClass* viewClass, bool last)
{
    const GPoint resolution(size.cx, size.cy);
    ProjectorInfo info(camera.convert_to_viewport_info(resolution), resolution);
    return CreateFrameWindow(parent, info, newDocument, viewClass, last);
}
