// A program of the display tests: a main window over a scene document that
// holds the link object, attached as "mv4" to the session "session" of the
// link server on the port its argument names. With MRV_SCRIPTED the test
// drives it (platform/program/ScriptedProgram.h); its state line is
//   "STATE range <first> <last> objects <n>"
// (the application's frame range and the scene's top objects).
#include "hostlink/linkobject/CommObject.h"

#include "animation/MovieController.h"
#include "platform/mfc/afxwin.h"
#include "platform/module.h"
#include "platform/program/ScriptedProgram.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
constexpr UINT kDocumentResource = 0x7700;
constexpr int kMainWidth = 640, kMainHeight = 480;

class DisplayScene : public CScene
{
    DECLARE_DYNCREATE(DisplayScene)
};
IMPLEMENT_DYNCREATE(DisplayScene, COleServerDoc)

DisplayScene* gDocument = nullptr;
int gPort = comm::kLinkPort;

void SayState()
{
    const MovieController* c = MovieController::Get();
    std::printf("STATE range %ld %ld objects %ld\n", c ? c->getFirstFrame() : 0L,
                c ? c->getLastFrame() : 0L, gDocument ? gDocument->getCount() : 0L);
    std::fflush(stdout);
}

class LinkDisplayApp : public CWinApp
{
public:
    LinkDisplayApp() : CWinApp("LinkObjectDisplay") {}

    BOOL InitInstance() override
    {
        auto* main = new CMDIFrameWnd;
        main->Create(nullptr, "Link object", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                     CRect(0, 0, kMainWidth, kMainHeight));
        m_pMainWnd = main;
        auto* tmpl = new CSceneTemplate(kDocumentResource, RUNTIME_CLASS(DisplayScene),
                                        RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
        AddDocTemplate(tmpl);
        gDocument = dynamic_cast<DisplayScene*>(tmpl->CreateNewDocument());
        UndoBuffer::Set(&m_undo);
        ObjectSelector::Install(&m_selector);
        if (MovieController* c = MovieController::Get())
            c->setFrameRange(0, 99, false);
        m_link = new CommObject;
        const bool attached = CCommMRV::Connect("local_host", gPort) &&
                              CCommMRV::AttachClient(comm::kApplicationSessionName, "pw");
        std::printf("%s\n", attached ? "attached" : "refused");
        std::fflush(stdout);
        mrvtest::ScriptedProgram::Start(&SayState, nullptr);
        return TRUE;
    }

    int ExitInstance() override
    {
        CCommMRV::Disconnect();
        GStreamable::Destroy(static_cast<G3D_Object*>(m_link));
        m_undo.flush();
        ObjectSelector::Install(nullptr);
        UndoBuffer::Set(nullptr);
        return CWinApp::ExitInstance();
    }

private:
    CommObject* m_link = nullptr;
    UndoBuffer m_undo;
    ObjectSelector m_selector;
};

LinkDisplayApp theApp;
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        gPort = std::atoi(argv[1]);
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
