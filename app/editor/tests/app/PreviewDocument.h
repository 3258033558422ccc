// The scene document of the test programs that open the preview window: a
// frame for the window, a template of the program's scene class and one new
// document, which the program's objects go into; closed and freed when the
// program ends.
#pragma once

#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

namespace mrvtest
{
/// The template id of the programs' scenes.
constexpr unsigned kPreviewSceneTemplate = 0x7500;

struct PreviewDocument
{
    /// The frame deletes itself when its window goes: valid while
    /// `frame_window` is a window.
    CMDIFrameWnd* frame = nullptr;
    HWND frame_window = nullptr;
    CSceneTemplate* scene_template = nullptr;
    CScene* document = nullptr;

    /// The frame titled `title` at `place` (hidden unless `visible`), the
    /// template of `scene` and its new document; false when any of them
    /// cannot be made.
    bool Open(CWinApp& app, CRuntimeClass* scene, const char* title, const CRect& place,
              bool visible = true)
    {
        frame = new CMDIFrameWnd;
        if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), place))
            return false;
        frame_window = frame->m_hWnd;
        scene_template = new CSceneTemplate(
            kPreviewSceneTemplate, scene, RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
        app.AddDocTemplate(scene_template);
        document = dynamic_cast<CScene*>(scene_template->CreateNewDocument());
        if (!document)
            return false;
        document->m_bAutoDelete = FALSE;
        return true;
    }

    /// The document's windows closed, the document freed with what its
    /// scene holds, and the frame closed unless it went already.
    void Close()
    {
        if (document)
            document->closeAllWindows();
        if (scene_template && document)
            scene_template->RemoveDocument(document);
        delete document;
        document = nullptr;
        if (frame_window && ::IsWindow(frame_window))
            ::DestroyWindow(frame_window);
        frame = nullptr;
        frame_window = nullptr;
    }
};
} // namespace mrvtest
