// The window of a scene test program: its frame shown as the program's
// main window, and a new scene of the program's own class opened in it,
// whose views are projections of world view ports.
#pragma once

#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"

namespace mrvtest
{
/// The document template's resource id in the scene test programs.
constexpr UINT kSceneTemplateId = 0x7400;

/// Creates `frame` visible at `place` as `app`'s main window and opens a
/// new scene of class `scene`; false where either is refused.
inline bool OpenSceneWindow(CWinApp& app, CFrameWnd* frame, LPCSTR title, const CRect& place,
                            CRuntimeClass* scene)
{
    if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, place))
        return false;
    app.m_pMainWnd = frame;
    auto* tmpl = new CSceneTemplate(kSceneTemplateId, scene, RUNTIME_CLASS(GProjection),
                                    RUNTIME_CLASS(WorldViewPort));
    app.AddDocTemplate(tmpl);
    return tmpl->CreateNewDocument() != nullptr;
}
} // namespace mrvtest
