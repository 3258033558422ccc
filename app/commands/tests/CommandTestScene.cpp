#include "app/commands/tests/CommandTestScene.h"

#include "platform/windows_ui.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

namespace commandtest
{
IMPLEMENT_DYNCREATE(TestScene, COleServerDoc)

SceneFixture::SceneFixture() : SceneFixture(RUNTIME_CLASS(TestScene)) {}

SceneFixture::SceneFixture(CRuntimeClass* documentClass) : app("CommandTest")
{
    main = new CMDIFrameWnd;
    main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600));
    app.m_pMainWnd = main;
    tmpl = new CSceneTemplate(0x7700, documentClass, RUNTIME_CLASS(GProjection),
                              RUNTIME_CLASS(WorldViewPort));
    app.AddDocTemplate(tmpl);
    doc = dynamic_cast<CScene*>(tmpl->CreateNewDocument());
    if (doc)
        doc->m_bAutoDelete = FALSE; // it outlives its last window here
    undoBefore = UndoBuffer::Set(&undo);
    ObjectSelector::Install(&selector);
}

SceneFixture::~SceneFixture()
{
    // The commands go before the objects they name.
    undo.flush();
    if (doc)
        doc->closeAllWindows();
    // No loop runs to end: a main window would leave a quit message that
    // ends the next test's modal loop before it starts.
    app.m_pMainWnd = nullptr;
    main->DestroyWindow();
    if (tmpl && doc)
        tmpl->RemoveDocument(doc);
    delete doc;
    UndoBuffer::Set(undoBefore);
    ObjectSelector::Install(nullptr);
}

GProjection* SceneFixture::Open(int type, SIZE size)
{
    WorldViewPort camera(type == WorldViewPort::WVP_Perspective);
    camera.set_type(type);
    return GProjection::CreateFrameWindow(nullptr, size, camera.getCameraInfo(), false, nullptr,
                                          false);
}
} // namespace commandtest
