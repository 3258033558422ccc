// The main frame's command routing, seen by spies on every stop: the active
// child frame (its view, the view's document, its own map, the
// application), then the frame's own map, then the application once more;
// action identifiers stop at the frame's map.
#include "app/AppResource.h"
#include "app/frame/MainFrame.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxdoc.h"
#include "platform/mfc/afxframe.h"
#include "scene3d/actions/ActionManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> gStops;
constexpr UINT kProbe = 40123; // handled by nobody
constexpr UINT kAction = 3000; // an action identifier

bool Probed(UINT id, int code)
{
    return code == CN_COMMAND && (id == kProbe || id == kAction);
}

class SpyApp : public CWinApp
{
public:
    SpyApp() : CWinApp("RoutingTest") {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (Probed(id, code))
            gStops.push_back("app");
        return CWinApp::OnCmdMsg(id, code, extra, info);
    }
};

class SpyDoc : public CDocument
{
    DECLARE_DYNCREATE(SpyDoc)
public:
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (Probed(id, code))
            gStops.push_back("document");
        return CDocument::OnCmdMsg(id, code, extra, info);
    }
};
IMPLEMENT_DYNCREATE(SpyDoc, CDocument)

class SpyView : public CView
{
    DECLARE_DYNCREATE(SpyView)
public:
    void OnDraw(CDC*) override {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (Probed(id, code))
            gStops.push_back("view");
        return CView::OnCmdMsg(id, code, extra, info);
    }
};
IMPLEMENT_DYNCREATE(SpyView, CView)

class SpyChild : public CMDIChildWnd
{
    DECLARE_DYNCREATE(SpyChild)
public:
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (Probed(id, code))
            gStops.push_back("child");
        return CMDIChildWnd::OnCmdMsg(id, code, extra, info);
    }
};
IMPLEMENT_DYNCREATE(SpyChild, CMDIChildWnd)

/// The system's action manager while it lives: every action is enabled.
class SpyActions : public ActionManager
{
public:
    void ProcessCommand(unsigned id) override { gStops.push_back("actions " + std::to_string(id)); }
    void UpdateCommand(CCmdUI* ui) override { ui->Enable(TRUE); }
};
} // namespace

TEST(MainFrame, RoutesCommandsInOrder)
{
    SpyApp app;
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrameAndMenu(IDR_MAINFRAME, IDR_MRVTYPE));
    app.m_pMainWnd = frame;
    app.AddDocTemplate(new CMultiDocTemplate(IDR_MRVTYPE, RUNTIME_CLASS(SpyDoc),
                                             RUNTIME_CLASS(SpyChild), RUNTIME_CLASS(SpyView)));
    ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
    ASSERT_NE(frame->MDIGetActive(), nullptr);

    gStops.clear();
    frame->SendMessage(WM_COMMAND, kProbe);
    EXPECT_EQ(gStops, (std::vector<std::string>{"child", "view", "document", "app", "app"}));

    // An action's identifier is the frame's own (for the action manager):
    // the application is not asked a second time.
    {
        SpyActions actions;
        ASSERT_EQ(ActionManager::Get(), &actions);
        gStops.clear();
        frame->SendMessage(WM_COMMAND, kAction);
        EXPECT_EQ(gStops,
                  (std::vector<std::string>{"child", "view", "document", "app", "actions 3000"}));
    }

    // No longer the main window, it leaves the thread no quit message.
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
}

// A window command whose precondition fails (no project to open a view of,
// no camera of that number) makes nothing, and says why instead of
// returning in silence.
TEST(MainFrame, WindowCommandsWithoutTheirObjectsSayWhyAndMakeNothing)
{
    SpyApp app;
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrameAndMenu(IDR_MAINFRAME, IDR_MRVTYPE));
    app.m_pMainWnd = frame;
    const CMainFrame::ProjectFinder finder = CMainFrame::ProjectFinderHook::Install(nullptr);
    const struct
    {
        UINT command;
        const char* said;
    } cases[] = {
        {ID_WINDOW_NEW_TOP, "refused: scene && scene->GetDocTemplate()"},
        {ID_WINDOW_NEW_RIGHT, "refused: scene && scene->GetDocTemplate()"},
        {ID_CAMERA_RENDER_FIRST, "refused: camera != nullptr"},
        {ID_CAMERA_WINDOW_FIRST + 3, "refused: camera != nullptr"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        testing::internal::CaptureStderr();
        frame->SendMessage(WM_COMMAND, c.command);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("MainFrame.cpp:"), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(frame->MDIGetActive(), nullptr);
    }
    CMainFrame::ProjectFinderHook::Install(finder);
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
}
