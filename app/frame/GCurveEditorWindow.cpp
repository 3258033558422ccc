// The curve editor's window: its tool bar of tools and commands over a
// static splitter of the track tree and the curves area, hosted by the main
// frame's curve-editor container.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CurveEditorContexts.h"
#include "app/animation/GCurveCrispValueDialog.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/GCurveEditorCurvesArea.h"
#include "app/editor/PropertiesEditor.h"
#include "app/frame/ActionToolBar.h"
#include "app/frame/MainFrame.h"
#include "app/keyframes/GCurveEditorTree.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/mfc/afxext.h"

// Commands and their button updates are routed by id range, so a tool whose id lies between the
// two limits needs no entry of its own here.
BEGIN_MESSAGE_MAP(GCurveEditor, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_MOUSEWHEEL()
ON_COMMAND_RANGE(GCurveEditor::kFirstContextId, GCurveEditor::kLastContextId,
                 GCurveEditor::OnProcessContext)
ON_UPDATE_COMMAND_UI_RANGE(GCurveEditor::kFirstContextId, GCurveEditor::kLastContextId,
                           GCurveEditor::OnUpdateContext)
END_MESSAGE_MAP()

namespace
{
// The tool bar's pictures, 16 by 15 a button.
constexpr int kCurveEditorImageWidth = 16, kCurveEditorImageHeight = 15;
// The module handle is passed by address, so a value assigned after this static object is
// constructed can still be read through it.
GToolBarIL gCurveEditorBarImages(&g_hAppModule, IDS_CURVE_EDITOR_TOOLBAR,
                                 GToolBarImages(kCurveEditorImageWidth, kCurveEditorImageHeight,
                                                IDB_CURVE_EDITOR_TOOLBAR));

/// The editor as the main frame's curve-editor container window: its
/// manager collects the tools, then the editor takes its colours and
/// refresh entries.
class CurveEditorContainerWindow : public ContainerWindowMaker
{
public:
    void init() override
    {
        if (CurveEditorContextManager* manager = CurveEditorContextManager::Get())
            manager->Init();
        GCurveEditor::Init();
    }
    CWnd* window() override { return &GCurveEditor::getEditor(); }
};

// Installs the container while the module's static objects are constructed. The main frame is
// given the address of the window member, which stays valid because this object lives as long as
// the module.
struct CurveEditorAtLoad
{
    CurveEditorAtLoad()
    {
        GCurveEditor::getEditor();
        CMainFrame::ContainerWindows::Install(CMainFrame::CurveEditorContainer, &window);
    }
    CurveEditorContainerWindow window;
} gCurveEditorAtLoad;
} // namespace

// Returning -1 makes Windows destroy the new window, so whatever was made before a failure is left
// for OnDestroy to free.
int GCurveEditor::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_toolBar = new GActionToolBarCtrl;
    // The 1 by 1 rectangle is only a placeholder; OnSize gives the bar its real width and height.
    if (!m_toolBar->Create(this, CRect(0, 0, 1, 1), kToolBarId) ||
        !(*m_toolBar)->LoadToolBar(g_hAppModule, kToolBarString, 0))
        return -1;
    m_toolBar->SentMessagesTo(this);
    m_splitter = new CSplitterWnd;
    // A static splitter needs a view in each of its panes. The tree starts kTreeWidth wide, and
    // the curves area passes 0 because the last column takes the remaining width.
    if (!m_splitter->CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
        !m_splitter->CreateView(0, 0, RUNTIME_CLASS(GCurveEditorTree), CSize(kTreeWidth, 0),
                                nullptr) ||
        !m_splitter->CreateView(0, 1, RUNTIME_CLASS(GCurveEditorCurvesArea), CSize(0, 0), nullptr))
        return -1;
    // The splitter creates the panes from their runtime classes, so OnDestroy deletes the splitter
    // but never the panes themselves. A pane of another class would give null here.
    auto* tree = dynamic_cast<GCurveEditorTree*>(m_splitter->GetPane(0, 0));
    auto* area = dynamic_cast<GCurveEditorCurvesArea*>(m_splitter->GetPane(0, 1));
    if (tree)
        tree->setAutoDelete(true);
    if (area)
        area->setAutoDelete(true);
    setPanes(tree, area);
    m_crispDialog = new GCurveCrispValueDialog(this);
    if (!m_crispDialog->Create(g_hAppModule, unsigned(IDD_CURVE_CRISP_VALUE), this))
        return -1;
    m_crispDialog->updateDialog();
    return 0;
}

void GCurveEditor::OnDestroy()
{
    // A gesture still running is taken back before the panes go.
    if (CurveEditorContextManager* manager = CurveEditorContextManager::Get())
        manager->activate_context(static_cast<AbstractCurveEditorContext*>(nullptr));
    // The pane pointers are cleared before the splitter is deleted, so that handlers which test
    // them, such as OnMouseWheel, don't reach a pane that is going away.
    setPanes(nullptr, nullptr);
    // The handle is tested because the dialog object exists even when its Create failed. Its
    // window is destroyed while the object is still whole, and only then is the object deleted.
    if (m_crispDialog && m_crispDialog->GetSafeHwnd())
        m_crispDialog->DestroyWindow();
    delete m_crispDialog;
    m_crispDialog = nullptr;
    // Child windows still exist while their parent handles WM_DESTROY, so the splitter and the
    // tool bar are deleted before the base call. Nulling the pointers makes OnSize skip them and
    // lets OnCreate start afresh.
    delete m_splitter;
    m_splitter = nullptr;
    delete m_toolBar;
    m_toolBar = nullptr;
    CWnd::OnDestroy();
}

// The tool bar takes the full width at the height its rows need, and the splitter gets the rest.
// In an 800 by 600 client area with 26 pixels of bars, the splitter covers (0,26,800,600). The
// checks matter because a size message can arrive when either child is absent.
void GCurveEditor::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    CRect rest(0, 0, cx, cy);
    if (m_toolBar && m_toolBar->GetSafeHwnd())
    {
        CRect bars;
        m_toolBar->GetRectForAllBars(bars);
        m_toolBar->MoveWindow(0, 0, cx, bars.Height());
        rest.top = bars.Height();
    }
    if (m_splitter && m_splitter->GetSafeHwnd())
        m_splitter->MoveWindow(&rest);
}

// The tree is rebuilt on showing only, so changes made while the window was hidden appear when it
// comes back.
void GCurveEditor::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    if (show)
        rebuildTree();
    // Showing or hiding takes back a gesture and starts with selection.
    if (CurveEditorContextManager* manager = CurveEditorContextManager::Get())
        manager->activate_context(GString("SelectKeyContext"));
}

// Passes the wheel on to the curves area, since Windows delivers it by focus and it may arrive
// here instead. The casts keep the sign in 16 bits: a delta of -120 travels as 0xFF88 and reads
// back as -120. Without an area, FALSE reports the message as unhandled.
BOOL GCurveEditor::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (!m_area || !m_area->GetSafeHwnd())
        return FALSE;
    // The wheel's point is in screen coordinates, as the area takes it.
    return BOOL(m_area->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, WORD(delta)),
                                    MAKELPARAM(point.x, point.y)));
}

// The properties editor is given the id before the manager runs the command, so it still meets the
// state from before the change.
void GCurveEditor::OnProcessContext(UINT id)
{
    PropertiesEditor::PreProcessContext(id);
    if (CurveEditorContextManager* manager = CurveEditorContextManager::Get())
        manager->ProcessCommand(id);
}

// Handles the same id range as OnProcessContext, so the manager that runs a command also decides
// how its button looks.
void GCurveEditor::OnUpdateContext(CCmdUI* ui)
{
    if (CurveEditorContextManager* manager = CurveEditorContextManager::Get())
        manager->UpdateCommand(ui);
}
