// A program of the display tests: a main window over a scene document that
// holds the link object, attached as "mv4" to the session "session" of the
// link server on the port its argument names. With MRV_SCRIPTED the test
// drives it (platform/program/ScriptedProgram.h); its state line is
//   "STATE range <first> <last> objects <n>"
// (the application's frame range and the scene's top objects). With a
// second argument "page" it shows the link object's property page on its
// main window and says "PAGE <left> <top> <right> <bottom>".
#include "hostlink/linkobject/CommObject.h"
#include "hostlink/linkobject/LinkCreation.h"
#include "hostlink/linkobject/LinkPage.h"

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
#include <string>

namespace
{
constexpr UINT kDocumentResource = 0x7700;
constexpr int kMainWidth = 640, kMainHeight = 480;
constexpr int kPageMargin = 40;

class DisplayScene : public CScene
{
    DECLARE_DYNCREATE(DisplayScene)
};
IMPLEMENT_DYNCREATE(DisplayScene, COleServerDoc)

DisplayScene* gDocument = nullptr;
int gPort = comm::kLinkPort;
bool gShowPage = false;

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
        if (gShowPage)
            ShowPage(main);
        std::fflush(stdout);
        mrvtest::ScriptedProgram::Start(&SayState, nullptr);
        return TRUE;
    }

    /// The page as the property editor shows it, on the main window.
    void ShowPage(CWnd* main)
    {
        m_handler = GEditorHandler::CreateEditorHandlerFor(m_link);
        if (!m_handler)
            return;
        m_handler->set_object(m_link);
        m_page = m_handler->get_editor(main);
        if (!m_page)
            return;
        m_page->SetWindowPos(nullptr, kPageMargin, kPageMargin, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_handler->set_data(*m_page);
        m_page->ShowWindow(SW_SHOW);
        CRect r;
        m_page->GetWindowRect(&r);
        std::printf("PAGE %ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right),
                    long(r.bottom));
    }

    int ExitInstance() override
    {
        if (m_page)
            m_page->DestroyWindow();
        delete m_page;
        delete m_handler;
        CCommMRV::Disconnect();
        GStreamable::Destroy(static_cast<G3D_Object*>(m_link));
        m_undo.flush();
        ObjectSelector::Install(nullptr);
        UndoBuffer::Set(nullptr);
        return CWinApp::ExitInstance();
    }

private:
    CommObject* m_link = nullptr;
    GEditorHandler* m_handler = nullptr;
    PEPage* m_page = nullptr;
    UndoBuffer m_undo;
    ObjectSelector m_selector;
};

LinkDisplayApp theApp;
} // namespace

/// The registrations of the link object's editor and items, kept in the
/// program as the module keeps them.
extern const GMetaClass* const g_linkClasses[];
const GMetaClass* const g_linkClasses[] = {&CommObjectCreator::gMetaClass_,
                                           &CommObjectHandler::gMetaClass_};

int main(int argc, char** argv)
{
    if (argc > 1)
        gPort = std::atoi(argv[1]);
    gShowPage = argc > 2 && std::string(argv[2]) == "page";
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
