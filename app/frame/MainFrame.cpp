/*
 * Implements the main frame: it routes commands, owns the bars and tool-window containers, and
 * applies and saves the window arrangement. Commands go to the active child first, then to this
 * class's message map, then to the application. The bars form a chain through their owners, which
 * RecalcLayout restores in window order before it lays them out. Bars and containers are also
 * reachable through ToolWindows, where the frame installs entry objects it owns and takes them out
 * again in its destructor. A layout travels from the dialog to LayoutStruct::Current, then through
 * MakeLayout to the splitter frame, and is stored in the profile.
 */
#include "app/frame/MainFrame.h"
#include "base/Check.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/browsers/GLibraryWindows.h"
#include "app/browsers/PropertiesDockBar.h"
#include "app/commands/EnhancedMenu.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"
#include "app/frame/DockBars.h"
#include "app/frame/LayoutDialog.h"
#include "app/frame/LayoutStruct.h"
#include "app/frame/MainToolBars.h"
#include "app/frame/SplitterFrame.h"
#include "app/frame/ToolBarManager.h"
#include "app/frame/ToolBarManagerDlg.h"
#include "app/frame/WindowState.h"
#include "app/keyframes/GKeyFrameBar.h"
#include "app/viewports/SplitterViewPort.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/menus.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/actions/ActionManager.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GChildFrame.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

CDocument* CMainFrame::Project()
{
    // The project comes from an installed finder function; without one there is no project, and
    // callers have to cope with null.
    const ProjectFinder find = ProjectFinderHook::Get();
    return find ? find() : nullptr;
}

// The commands 2024 to 4072 belong to the action manager. GetMessageString and OnToolTipText test
// the same bounds, so a change of the range has to be made in all three places.
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CLOSE()
ON_COMMAND(ID_WINDOW_NEW, OnWindowNewCurrent)
ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateSceneExists)
ON_COMMAND_RANGE(ID_CAMERA_RENDER_FIRST, ID_CAMERA_RENDER_LAST, OnCameraRender)
ON_COMMAND_RANGE(ID_CAMERA_WINDOW_FIRST, ID_CAMERA_WINDOW_LAST, OnCameraWindow)
ON_COMMAND_RANGE(ID_WINDOW_NEW_TOP, ID_WINDOW_NEW_RIGHT, OnNewViewWindow)
ON_COMMAND_RANGE(2024, 4072, OnProcessContext)
ON_UPDATE_COMMAND_UI_RANGE(2024, 4072, OnUpdateProcessContext)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
ON_COMMAND(ID_CP_LAYOUT, OnCpLayOut)
ON_COMMAND(GToolBarManager::kCustomizeCommand, OnCustomizeToolbars)
ON_UPDATE_COMMAND_UI(GToolBarManager::kCustomizeCommand, OnUpdateCustomizeToolbars)
ON_COMMAND(ID_LIBRARY_OPEN, onOpenLibrary)
ON_COMMAND(ID_LIBRARY_NEW, onNewLibrary)
END_MESSAGE_MAP()

namespace
{
// Used for both writing and reading the splitter's bytes; a changed name would leave stored
// layouts unread.
const char kLayoutSection[] = "Layout", kSplitterEntry[] = "Splitter";

/// Camera `index` of the scene's list; null when there is none.
Camera* CameraAt(long index)
{
    GCollection cameras(10, 10, false);
    Camera::GetCameraList(cameras);
    return index >= 0 && index < cameras.getCount() ? static_cast<Camera*>(cameras.at(index))
                                                    : nullptr;
}
} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    // ToolWindows holds plain pointers to entries this frame owns, so they must be taken out
    // before the members are destroyed. An entry that someone else has installed in the meantime
    // is left alone.
    const std::pair<ToolWindow, ToolWindowEntry*> entries[] = {
        {AnimationBar, m_animationEntry.get()},      {CreationBar, m_creationEntry.get()},
        {PropertiesEditor, m_propertiesEntry.get()}, {LandscapePainter, m_painterEntry.get()},
        {CurveEditor, m_curveEditorEntry.get()},     {LibraryWindow, m_libraryEntry.get()},
        {TrackEditor, m_trackEntry.get()},
    };
    for (const auto& [window, mine] : entries)
        if (mine && ToolWindows::Get(window) == mine)
            ToolWindows::Install(window, nullptr);
}

CMainFrame* CMainFrame::Get()
{
    CWinApp* app = AfxGetApp();
    // Null when there is no application, no main window yet, or a main window of another class.
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style = 0x1CF8000;
    // The window class has its own device context and neither icon, cursor nor background brush.
    cs.lpszClass = AfxRegisterWndClass(CS_OWNDC, nullptr, nullptr, nullptr);
    return CMDIFrameWnd::PreCreateWindow(cs);
}

BOOL CMainFrame::LoadFrameAndMenu(UINT frameId, UINT menuId)
{
    // The same style value as in PreCreateWindow, so both ways of setting it agree.
    if (!LoadFrame(frameId, 0x1CF8000))
        return FALSE;
    HMENU menu = ::LoadMenuA(g_hAppModule, MAKEINTRESOURCE(menuId));
    // A missing menu is no failure: the frame stays with whatever menu LoadFrame gave it.
    if (!menu)
        return TRUE;
    // Items of id 1 name their actions by class.
    GEnhancedMenu::MapMenuCommands(CMenu::FromHandle(menu));
    // SetMenu does not destroy the menu it replaces, so the old one is remembered and destroyed
    // after the swap.
    HMENU previous = ::GetMenu(m_hWnd);
    ::SetMenu(m_hWnd, menu);
    if (previous && previous != menu)
        ::DestroyMenu(previous);
    // MFC puts this menu back when no child window is active; the old handle would by now be a
    // destroyed menu.
    m_hMenuDefault = menu;
    return TRUE;
}

SIZE CMainFrame::GetClientSize() const
{
    RECT r{};
    // Without a client window, or when the call fails, the size is 0 x 0.
    if (!m_hWndMDIClient || !::GetClientRect(m_hWndMDIClient, &r))
        return SIZE{0, 0};
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// ---------------------------------------------------------------- routing

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The active child (its view, the view's document, itself, the
    // application), then the frame's own map, then the application again.
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    // Calls CCmdTarget directly, past the frame classes between: their own routing would ask the
    // active child a second time.
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

UINT CMainFrame::CollapseRange(UINT id)
{
    // Each block of 32 command ids shares the text of its first id: 37150 becomes 37144, while
    // 37176 is already outside the block and stays as it is.
    static const UINT kFirsts[] = {37144, 37655, 37399, 37911, 38427, 38943};
    for (UINT first : kFirsts)
        if (id >= first && id < first + 32)
            return first;
    return id;
}

void CMainFrame::GetMessageString(UINT id, CString& message) const
{
    if (id >= 2024 && id <= 4072)
    {
        // Emptied first, so a command without a text, or a missing action manager, clears the line
        // instead of leaving the old prompt.
        message.Empty();
        if (ActionManager* actions = ActionManager::Get())
            if (const char* text = actions->GetStatusBarText(id))
                message = text;
        return;
    }
    CMDIFrameWnd::GetMessageString(CollapseRange(id), message);
}

CWnd* CMainFrame::GetMessageBar()
{
    // MFC sends its prompt texts to the window returned here, so they appear in the info line
    // rather than in a status bar of the frame.
    return MsgBox::GetInfoLine(MsgBox::PromptLine);
}

BOOL CMainFrame::OnToolTipText(UINT id, NMHDR* notice, LRESULT* result)
{
    const UINT_PTR tool = notice->idFrom;
    if (tool < 2024 || tool > 4072)
        return CMDIFrameWnd::OnToolTipText(id, notice, result);
    ActionManager* actions = ActionManager::Get();
    const char* text = actions ? actions->GetToolTipText(unsigned(tool)) : nullptr;
    // With nothing to show the notice counts as not handled.
    if (!text || !*text)
        return FALSE;
    auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(notice);
    // Only the pointer is handed over, so the text has to outlive this call. A null instance marks
    // it as a string and not a resource.
    tip->lpszText = const_cast<LPSTR>(text);
    tip->hinst = nullptr;
    *result = 1;
    return TRUE;
}

BOOL CMainFrame::CreateClient(LPCREATESTRUCT cs, CMenu* windowMenu)
{
    if (!CMDIFrameWnd::CreateClient(cs, windowMenu))
        return FALSE;
    // The client window exists only after the base call; from here on its border messages reach
    // m_mdiClient.
    m_mdiClient.SubclassWindow(m_hWndMDIClient);
    return TRUE;
}

void CMainFrame::RecalcLayout(BOOL notify)
{
    // While the lock is set nothing is laid out; whoever lifts it has to ask for a new layout.
    if (m_layoutLock)
        return;
    // Has to come before the base call, which gives out the space to the child windows in their
    // window order.
    KeepDockBarsFirst();
    CMDIFrameWnd::RecalcLayout(notify);
    // The scene window fills the MDI client.
    if (m_splitterFrame)
        m_splitterFrame->FillClient();
}

GDockBar* CMainFrame::LastDockBar() const
{
    // Finds the end of the owner chain by counting the owners above each bar: a bar without owner
    // has depth 0, one below two others depth 2. The deepest wins, and on a tie the first in the
    // list. CreateTrackBar and CreatePropertiesBar hand the result to the new bar, so the two can
    // be made in either order.
    GDockBar* last = nullptr;
    int lastDepth = -1;
    for (GDockBar* bar :
         std::initializer_list<GDockBar*>{m_topBar.get(), m_bottomBar.get(), m_leftBar.get(),
                                          m_propertiesBar.get(), m_trackBar.get()})
    {
        if (!bar)
            continue;
        int depth = 0;
        for (GDockBar* owner = bar->getOwner(); owner; owner = owner->getOwner())
            ++depth;
        if (depth > lastDepth)
        {
            last = bar;
            lastDepth = depth;
        }
    }
    return last;
}

void CMainFrame::KeepDockBarsFirst()
{
    // Walks from the last bar up to the first and inserts at the front, so the chain ends up with
    // the first owner at its head. Bars whose parent is not this frame are left out, as they take
    // no space in it.
    std::vector<HWND> chain;
    for (GDockBar* bar = LastDockBar(); bar; bar = bar->getOwner())
        if (HWND h = bar->GetSafeHwnd(); h && ::GetParent(h) == m_hWnd)
            chain.insert(chain.begin(), h);
    HWND before = nullptr;
    for (HWND h : chain)
    {
        // A bar is moved only when its predecessor is wrong, so a frame already in order is left
        // untouched. For the first bar the predecessor must be null, that is, it is the topmost
        // child.
        if (::GetWindow(h, GW_HWNDPREV) != before)
            ::SetWindowPos(h, before ? before : HWND_TOP, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        before = h;
    }
}

void CMainFrame::OnProcessContext(UINT id)
{
    if (ActionManager* actions = ActionManager::Get())
        actions->ProcessCommand(id);
}

void CMainFrame::OnUpdateProcessContext(CCmdUI* ui)
{
    ActionManager* actions = ActionManager::Get();
    if (!actions)
    {
        // Nothing could carry out the command, so the item is greyed.
        ui->Enable(FALSE);
        return;
    }
    actions->UpdateCommand(ui);
}

// ---------------------------------------------------------------- windows

void CMainFrame::OnWindowNewCurrent()
{
    CMDIChildWnd* child = MDIGetActive();
    // With an active document window MFC makes another window of the same document. Otherwise the
    // project's template makes one from nothing, in two steps: CreateNewFrame, then
    // InitialUpdateFrame, which initialises and shows it.
    if (child && child->GetActiveDocument())
    {
        CMDIFrameWnd::OnWindowNew();
        return;
    }
    CDocument* scene = Project();
    MRV_ENSURE(scene && scene->GetDocTemplate());
    CFrameWnd* frame = scene->GetDocTemplate()->CreateNewFrame(scene, nullptr);
    MRV_ENSURE(frame != nullptr);
    scene->GetDocTemplate()->InitialUpdateFrame(frame, scene);
}

void CMainFrame::OnUpdateSceneExists(CCmdUI* ui)
{
    ui->Enable(Project() != nullptr);
}

void CMainFrame::OnNewViewWindow(UINT id)
{
    // The commands from ID_WINDOW_NEW_TOP to ID_WINDOW_NEW_RIGHT, in order.
    static const WorldViewPort::WVP_Config_Type kTypes[] = {
        WorldViewPort::WVP_Top,  WorldViewPort::WVP_Bottom, WorldViewPort::WVP_Front,
        WorldViewPort::WVP_Back, WorldViewPort::WVP_Left,   WorldViewPort::WVP_Right};
    // Stops the build when the ids and the table no longer have the same number of entries; their
    // order still has to be kept by hand.
    static_assert(std::size(kTypes) == ID_WINDOW_NEW_RIGHT - ID_WINDOW_NEW_TOP + 1);
    // The difference is unsigned, so an id below the first wraps to a huge number and fails the
    // same test.
    MRV_ENSURE_LT(id - ID_WINDOW_NEW_TOP, std::size(kTypes));
    CDocument* scene = Project();
    MRV_ENSURE(scene && scene->GetDocTemplate());
    CFrameWnd* frame = scene->GetDocTemplate()->CreateNewFrame(scene, nullptr);
    MRV_ENSURE(frame != nullptr);
    auto* projection = dynamic_cast<GProjection*>(frame);
    // A frame of the wrong class is destroyed before the check below, so that no half-made window
    // stays behind.
    if (!projection)
        frame->DestroyWindow();
    MRV_ENSURE(projection != nullptr);
    scene->GetDocTemplate()->InitialUpdateFrame(frame, scene);
    WorldViewPort* port = projection->get_viewport();
    MRV_ENSURE(port != nullptr);
    // Set after the initial update. The third command, ID_WINDOW_NEW_TOP + 2, picks WVP_Front.
    port->set_type(kTypes[id - ID_WINDOW_NEW_TOP]);
}

void CMainFrame::OnCameraRender(UINT id)
{
    // The distance from the first id is the position in the camera list, so the menu has to list
    // the cameras in the order of that list.
    Camera* camera = CameraAt(long(id - ID_CAMERA_RENDER_FIRST));
    MRV_ENSURE(camera != nullptr);
    camera->RenderViewport(false, false);
}

void CMainFrame::OnCameraWindow(UINT id)
{
    Camera* camera = CameraAt(long(id - ID_CAMERA_WINDOW_FIRST));
    MRV_ENSURE(camera != nullptr);
    // A camera that already has a window gets it raised and activated instead of a second one.
    if (GProjection* frame = camera->GetViewportFrame())
    {
        ::SetWindowPos(frame->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        return;
    }
    camera->OpenViewportFrame();
}

// ---------------------------------------------------------------- close

void CMainFrame::OnClose()
{
    // Both questions come before anything is saved or closed, and declining either leaves the
    // frame open. A running rendering is cancelled as soon as the first is answered with yes, even
    // if the second then stops the closing.
    if (ViewPortSettings::RenderingRunning())
    {
        const GString text(g_hAppModule, IDS_RENDERING_RUNNING);
        const GString caption(g_hAppModule, IDS_WARNING);
        if (::MessageBoxA(m_hWnd, text.c_str(), caption.c_str(), MB_ICONWARNING | MB_YESNO) !=
            IDYES)
            return;
        WorldViewPort::CancelRendering();
    }
    // However the program is closed, a changed project is asked about.
    if (CDocument* scene = Project(); scene && !scene->SaveModified())
        return;
    // Saved while the bars and containers still have their windows, whose state is to be recorded.
    SaveWindowState();
    CMDIFrameWnd::OnClose();
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Lets other code change LayoutStruct::Current and then ask for it to be applied by message,
    // without calling the frame directly.
    if (message == WM_MRV_APPLY_LAYOUT)
    {
        MakeLayout(&LayoutStruct::Current());
        return 0;
    }
    // Remembered for SaveWindowState: a frame that was never on the screen has no state worth
    // keeping.
    if (message == WM_SHOWWINDOW && wParam)
        m_everShown = true;
    // WM_DESTROY arrives while the child windows still exist, so the manager can take down its
    // bars before the base class goes on. Another frame's manager is left alone.
    if (message == WM_DESTROY && GToolBarManager::Get().getOwner() == this)
        GToolBarManager::Get().Destroy();
    if (FrameEditorMaker* maker = MaterialEditorMaker::Get(); message == WM_DESTROY && maker)
        maker->destroy();
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- layout

void CMainFrame::MakeLayout(const LayoutStruct* layout)
{
    MRV_ENSURE(layout != nullptr);
    // Changing the layout destroys view windows, which must not happen under a running rendering.
    if (ViewPortSettings::RenderingRunning() || !m_splitterFrame)
        return;
    GSplitterFrame& scene = *m_splitterFrame;
    // The view frames of the scene close: the layout shows its views.
    SplitterViewPort* first = scene.getViewPort(0);
    // The view port of pane 0 leads to the document; without one there are no frames to close.
    if (CDocument* doc = first ? first->GetDocument() : nullptr)
    {
        // Collected first and destroyed afterwards, because destroying a frame takes its views out
        // of the list being walked. A frame with several views is entered once, so it is not
        // destroyed twice.
        std::vector<CFrameWnd*> frames;
        for (CView* view : doc->Views())
            if (auto* frame = dynamic_cast<GProjection*>(view ? view->GetParentFrame() : nullptr))
                if (std::find(frames.begin(), frames.end(), frame) == frames.end())
                    frames.push_back(frame);
        for (CFrameWnd* frame : frames)
            frame->DestroyWindow();
    }
    // The flags mostly say what is absent. A descriptor with its default values gives 0: editor on
    // the right, track editor present, animation controls open.
    unsigned style = 0;
    if (!layout->properties_editor)
        style |= GSplitterFrame::NoProperties;
    if (layout->properties_on_left)
        style |= GSplitterFrame::PropertiesLeft;
    if (!layout->track_editor)
        style |= GSplitterFrame::NoTrackEditor;
    if (!layout->animation_controls)
        style |= GSplitterFrame::AnimationCollapsed;
    // The outer arrangement comes first, then the pane types, and the split of the view ports
    // last, so that the panes are built with their new types.
    scene.setTopStyle(style);
    scene.ResetTopLayout();
    scene.AttachTopLayout();
    // All four panes get their types, also those the chosen kind does not show.
    for (int i = 0; i < LayoutStruct::kMaxPanes; ++i)
    {
        scene.setViewType(i, layout->panes[i].kind());
        scene.setViewPortType(i, layout->panes[i].projection_type());
    }
    scene.ResetViewPorts();
    scene.ResetLayout(layout->kind);
    scene.AttachLayout(layout->kind);
}

void CMainFrame::OnCpLayOut()
{
    LayoutStruct& current = LayoutStruct::Current();
    CLayoutDialog dialog;
    dialog.m_trackEditor = current.track_editor;
    dialog.m_animationControls = current.animation_controls;
    dialog.m_propertyEditor = current.properties_editor;
    dialog.m_windowsCaption = GChildFrame::IsCreateWithCaption();
    dialog.m_creationToolbar = current.creation_toolbar;
    // What the splitter shows now takes precedence; the stored descriptor is used only while there
    // is no splitter frame.
    dialog.m_layout.kind = m_splitterFrame ? m_splitterFrame->getActiveLayoutIndex() : current.kind;
    for (int i = 0; i < LayoutStruct::kMaxPanes; ++i)
        if (m_splitterFrame)
            dialog.m_layout.panes[i].set(m_splitterFrame->getViewType(i),
                                         m_splitterFrame->getViewPortType(i));
        else
            dialog.m_layout.panes[i] = current.panes[i];
    // Up to here only the dialog's copy was changed, so cancelling leaves the descriptor as it
    // was.
    if (dialog.DoModal() != IDOK)
        return;
    GChildFrame::SetCreateWithCaption(dialog.m_windowsCaption);
    current.kind = dialog.m_layout.kind;
    current.animation_controls = dialog.m_animationControls;
    current.track_editor = dialog.m_trackEditor;
    current.properties_editor = dialog.m_propertyEditor;
    current.creation_toolbar = dialog.m_creationToolbar;
    current.library = 0; // no library window yet
    for (int i = 0; i < LayoutStruct::kMaxPanes; ++i)
        current.panes[i] = dialog.m_layout.panes[i];
    MakeLayout(&current);
    // Follows MakeLayout because the bytes are taken from the splitter frame itself, not from the
    // descriptor.
    SerializeSplitterFrame(true);
}

void CMainFrame::SerializeSplitterFrame(bool save)
{
    CWinApp* app = AfxGetApp();
    if (!app || !m_splitterFrame)
        return;
    if (save)
    {
        const std::string bytes = m_splitterFrame->Serialize();
        // The string is used as a byte buffer, so its size is passed along and zeros inside it do
        // no harm.
        app->WriteProfileBinary(kLayoutSection, kSplitterEntry,
                                reinterpret_cast<const BYTE*>(bytes.data()), UINT(bytes.size()));
        return;
    }
    BYTE* data = nullptr;
    UINT size = 0;
    // GetProfileBinary allocates the buffer with new[] and leaves it to the caller. When nothing
    // is stored the pointer stays null, the splitter keeps its layout, and deleting null does
    // nothing.
    if (app->GetProfileBinary(kLayoutSection, kSplitterEntry, &data, &size) && data)
        m_splitterFrame->Deserialize(std::string(reinterpret_cast<const char*>(data), size));
    delete[] data;
}

// ---------------------------------------------------------------- window state

void CMainFrame::SaveWindowState()
{
    // Nothing is written while isCtrl() holds, so the stored state survives; LoadWindowState
    // passes over it under the same condition.
    if (AbstractContext::isCtrl() || !m_everShown)
        return;
    WindowState::Save(*this);
    // The manager is shared by the whole program; only the frame that owns its bars may save them.
    if (GToolBarManager::Get().getOwner() == this)
        GToolBarManager::Get().SaveToRegistry();
    if (FrameEditorMaker* maker = MaterialEditorMaker::Get())
        maker->save();
}

void CMainFrame::LoadWindowState()
{
    if (AbstractContext::isCtrl())
    {
        ShowWindow(SW_SHOWMAXIMIZED);
        return;
    }
    // User bars exist and standard bars have their strings before the
    // window's own state is applied.
    if (GToolBarManager::Get().getOwner() == this)
        GToolBarManager::Get().LoadFromRegistry();
    // Without a usable stored state the window opens maximised. With one, the bars are laid out
    // again for the restored size.
    if (WindowState::Load(*this))
        RecalcLayout();
    else
        ShowWindow(SW_SHOWMAXIMIZED);
}

// ---------------------------------------------------------------- tool bars

namespace
{
/// The bottom bar's animation controls as the animation-bar window.
class AnimationControlsEntry : public ToolWindowEntry
{
public:
    explicit AnimationControlsEntry(CMainFrame* frame) : m_frame(frame) {}
    bool is_visible() override
    {
        // The controls count as visible when the bottom bar is expanded; the bar itself stays in
        // either case.
        return m_frame->GetBottomBar() && m_frame->GetBottomBar()->is_expanded();
    }
    void show() override { set(true); }
    void hide() override { set(false); }

private:
    void set(bool on)
    {
        if (GMainToolBarBottom* bar = m_frame->GetBottomBar())
            bar->set_expanded(on);
        // The bar's height has changed, so the rest of the frame has to be arranged anew.
        m_frame->RecalcLayout();
    }
    CMainFrame* m_frame;
};

/// The creation tool bar: the manager's "Creation" bar while it has bars,
/// else the frame's left bar.
class CreationBarEntry : public ToolWindowEntry
{
public:
    explicit CreationBarEntry(CMainFrame* frame) : m_frame(frame) {}
    bool is_visible() override
    {
        GToolBarManager& manager = GToolBarManager::Get();
        // An owner means the manager has taken over, so the hidden left bar must not be asked.
        if (manager.getOwner())
        {
            GToolBar* bar = manager.getToolBar(GString("Creation;"));
            return bar && bar->IsVisible();
        }
        return m_frame->GetLeftBar() && m_frame->GetLeftBar()->IsWindowVisible();
    }
    void show() override { set(true); }
    void hide() override { set(false); }

private:
    void set(bool on)
    {
        GToolBarManager& manager = GToolBarManager::Get();
        if (manager.getOwner())
        {
            int index = manager.FindToolBar(GString("Creation;"));
            // A manager without this bar leaves the command without effect; it does not fall back
            // to the left bar.
            if (index >= 0)
                manager.ShowToolBar(index, on);
            return;
        }
        if (GMainToolBarLeft* bar = m_frame->GetLeftBar())
            bar->ShowWindow(on ? SW_SHOW : SW_HIDE);
        m_frame->RecalcLayout();
    }
    CMainFrame* m_frame;
};
} // namespace

BOOL CMainFrame::CreateToolBars(bool managed)
{
    m_topBar = std::make_unique<GMainToolBarTop>();
    m_bottomBar = std::make_unique<GMainToolBarBottom>();
    m_leftBar = std::make_unique<GMainToolBarLeft>();
    // Each bar is given the one before it as owner, which starts the chain top, bottom, left. The
    // first failure ends the call, and later bars are not tried.
    if (!m_topBar->CreateBar(this) || !m_bottomBar->CreateBar(this, m_topBar.get()) ||
        !m_leftBar->CreateBar(this, m_bottomBar.get()))
        return FALSE;
    m_animationEntry = std::make_unique<AnimationControlsEntry>(this);
    m_creationEntry = std::make_unique<CreationBarEntry>(this);
    ToolWindows::Install(AnimationBar, m_animationEntry.get());
    ToolWindows::Install(CreationBar, m_creationEntry.get());
    // The editor fills the top bar's third tool bar until the manager's
    // "Object" bar takes its place.
    if (::PropertiesEditor* editor = ::PropertiesEditor::get_editor())
        editor->set_command_toolbar(m_topBar->getToolBar(2).getActionLoader());
    // The managed bars are created first and the frame's own hidden only on success, so a failure
    // leaves the plain bars in use.
    if (managed && GToolBarManager::Get().Create(this))
    {
        // The managed bars replace the frame's own top and left bars.
        m_topBar->ShowWindow(SW_HIDE);
        m_leftBar->ShowWindow(SW_HIDE);
    }
    RecalcLayout();
    return TRUE;
}

void CMainFrame::EnableDocking(DWORD style)
{
    // Bars that are dragged off their side get a frame window of this class.
    m_pFloatingFrameClass = RUNTIME_CLASS(GMiniDockFrameWnd);
    static const struct
    {
        DWORD side;
        UINT id;
        DWORD style;
    } kSides[] = {{CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP, 0x2F80},
                  {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM, 0x8F80},
                  {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT, 0x1F80},
                  {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT, 0x4F80}};
    constexpr DWORD kDockWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    for (const auto& side : kSides)
    {
        // A side that was not asked for, or already has its dock bar, is passed over, so the
        // function can be called again with more sides.
        if (!(style & side.side) || GetDlgItem(int(side.id)))
            continue;
        auto* dock = new GMfcDockBar;
        // The frame keeps no pointer to the dock bar; it deletes itself along with its window.
        dock->m_bAutoDelete = TRUE;
        if (!dock->Create(this, side.style | kDockWindowStyle, side.id))
        {
            delete dock;
            AfxThrowResourceException();
        }
    }
}

namespace
{
/// The dock bar of the scene tree and the property editor as the
/// properties-editor window.
class PropertiesBarEntry : public ToolWindowEntry
{
public:
    explicit PropertiesBarEntry(CMainFrame* frame) : m_frame(frame) {}
    bool is_visible() override
    {
        // Shown by its own style, also while the frame is hidden.
        GPropertiesDockBar* bar = m_frame->GetPropertiesBar();
        return bar && bar->GetSafeHwnd() && (bar->GetStyle() & WS_VISIBLE);
    }
    void show() override { set(true); }
    void hide() override { set(false); }
    CWnd* page() override
    {
        GPropertiesDockBar* bar = m_frame->GetPropertiesBar();
        // Asked for anew each time, since the editor's current page changes; null until the bar
        // exists.
        return bar ? bar->editor().get_current_page() : nullptr;
    }

private:
    void set(bool on)
    {
        if (GPropertiesDockBar* bar = m_frame->GetPropertiesBar())
            bar->ShowWindow(on ? SW_SHOW : SW_HIDE);
        m_frame->RecalcLayout();
    }
    CMainFrame* m_frame;
};

/// The key-frame bar as the track-bar window.
class TrackBarEntry : public ToolWindowEntry
{
public:
    explicit TrackBarEntry(CMainFrame* frame) : m_frame(frame) {}
    bool is_visible() override
    {
        GKeyFrameBar* bar = m_frame->GetTrackBar();
        return bar && bar->GetSafeHwnd() && (bar->GetStyle() & WS_VISIBLE);
    }
    void show() override { set(true); }
    void hide() override { set(false); }

private:
    void set(bool on)
    {
        if (GKeyFrameBar* bar = m_frame->GetTrackBar())
            bar->ShowWindow(on ? SW_SHOW : SW_HIDE);
        m_frame->RecalcLayout();
    }
    CMainFrame* m_frame;
};
} // namespace

BOOL CMainFrame::CreateTrackBar()
{
    // A second call changes nothing and reports success.
    if (m_trackBar)
        return TRUE;
    // Built in a local pointer, so a failure leaves m_trackBar empty and the call can be repeated.
    auto bar = std::make_unique<GKeyFrameBar>();
    if (!bar->CreateBar(this, LastDockBar()))
    {
        if (bar->GetSafeHwnd())
            bar->DestroyWindow();
        return FALSE;
    }
    // Stored before the entry is installed and the layout made, since both find the bar through
    // this member.
    m_trackBar = std::move(bar);
    m_trackEntry = std::make_unique<TrackBarEntry>(this);
    ToolWindows::Install(TrackEditor, m_trackEntry.get());
    RecalcLayout();
    return TRUE;
}

BOOL CMainFrame::CreatePropertiesBar()
{
    if (m_propertiesBar)
        return TRUE;
    auto bar = std::make_unique<GPropertiesDockBar>();
    if (!bar->CreateBar(this, LastDockBar()))
    {
        if (bar->GetSafeHwnd())
            bar->DestroyWindow();
        return FALSE;
    }
    // Has to be in place before editor() is used below and before RecalcLayout, which puts the bar
    // into the chain.
    m_propertiesBar = std::move(bar);
    // The manager's "Object" bar holds the editor's commands while it has
    // bars, else the top bar's third tool bar.
    GToolBarManager& manager = GToolBarManager::Get();
    // A manager that owns bars but lacks this one also leads to the top bar's tool bar.
    GToolBar* object = manager.getOwner() ? manager.getToolBar(GString("Object;")) : nullptr;
    if (object)
        m_propertiesBar->editor().set_command_toolbar(object->getLoader());
    else if (m_topBar)
        m_propertiesBar->editor().set_command_toolbar(m_topBar->getToolBar(2).getActionLoader());
    m_propertiesEntry = std::make_unique<PropertiesBarEntry>(this);
    ToolWindows::Install(PropertiesEditor, m_propertiesEntry.get());
    RecalcLayout();
    return TRUE;
}

namespace
{
/// The container's default place over the frame, never smaller than its
/// resource nor narrower than its window's least width, and all of it on
/// the screen.
void PlaceOverFrame(GContainerDialog& container)
{
    container.SetDefaultPos();
    // Zeroed, so a window that does not fill in a least size asks for 0 and the size in hand wins.
    MINMAXINFO least{};
    container.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&least));
    CRect place;
    container.GetWindowRect(&place);
    // A window 200 wide with a least width of 320 becomes 320 wide; the left edge stays.
    place.right = place.left + std::max(place.Width(), int(least.ptMinTrackSize.x));
    place.bottom = place.top + std::max(place.Height(), int(least.ptMinTrackSize.y));
    if (CWnd* child = container.GetChild(); child && child->GetSafeHwnd())
    {
        MINMAXINFO childLeast{};
        child->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&childLeast));
        CRect inside;
        child->GetWindowRect(&inside);
        CRect now;
        container.GetWindowRect(&now);
        // What the container adds around its child. With a container of 300, a child of 280 and a
        // least child width of 400, the result is 400 + 20 = 420.
        const int around = now.Width() - inside.Width();
        place.right =
            place.left + std::max(place.Width(), int(childLeast.ptMinTrackSize.x) + around);
    }
    const SIZE screen = MrvScreenSize();
    // Moves the window back only by what sticks out: on a screen 1920 wide a right edge at 2000
    // gives a shift of -80.
    place.OffsetRect(std::min(0, int(screen.cx - place.right)),
                     std::min(0, int(screen.cy - place.bottom)));
    // Done last, so that a window larger than the screen keeps its top left corner in view.
    place.OffsetRect(std::max(0, int(-place.left)), std::max(0, int(-place.top)));
    container.MoveWindow(&place, TRUE);
}

/// A container with its window, as the tool-window commands reach it.
class ContainerToolWindowEntry : public ToolWindowEntry
{
public:
    // The container belongs to the frame, which has to keep it for as long as this entry is in
    // use.
    explicit ContainerToolWindowEntry(GContainerDialog* container) : m_container(container) {}
    bool is_visible() override
    {
        return m_container->GetSafeHwnd() && m_container->IsWindowVisible();
    }
    void show() override
    {
        // Placed over the frame as it is now: at start-up it was not yet at
        // its size.
        if (!m_placed)
            PlaceOverFrame(*m_container);
        // Set on the first showing only; after that the window reappears where the user left it.
        m_placed = true;
        m_container->Activate(true);
    }
    void hide() override { m_container->Activate(false); }
    CWnd* child() override { return m_container->GetChild(); }

private:
    GContainerDialog* m_container;
    bool m_placed = false;
};
} // namespace

BOOL CMainFrame::CreateContainers()
{
    // Indexed by the Container values, so the order has to match that enumeration.
    const UINT resources[ContainerCount] = {IDD_CONTAINER_LIBRARY, IDD_CONTAINER_LANDSCAPE_PAINTER,
                                            IDD_CONTAINER_CURVE_EDITOR};
    HICON icon = ::LoadIconA(g_hAppModule, MAKEINTRESOURCE(IDR_MAINFRAME));
    for (int i = 0; i < ContainerCount; ++i)
    {
        // Containers that already exist are kept, so a repeated call makes only those still
        // absent.
        if (m_containers[i])
            continue;
        auto container = std::make_unique<GContainerDialog>();
        ContainerWindowMaker* maker = ContainerWindows::Get(Container(i));
        // A container can be created without a child; it then gets no tool-window entry below.
        CWnd* child = maker ? maker->window() : nullptr;
        const BOOL made = child ? container->Create(resources[i], icon, child, this)
                                : container->Create(resources[i], icon, this);
        // Containers made before the failure stay in their slots, and another call goes on from
        // there.
        if (!made)
            return FALSE;
        container->SetDefaultPos();
        // Created inactive; the entry's show places the container over the frame when it is first
        // wanted.
        container->Activate(false);
        m_containers[i] = std::move(container);
    }
    // The painter's window, once it is there, is the painter's tool window.
    GContainerDialog* painter = m_containers[LandscapePainterContainer].get();
    // Tested apart from the creation above, so a container that got its child later is still
    // picked up by another call.
    if (!m_painterEntry && painter->GetChild())
    {
        m_painterEntry = std::make_unique<ContainerToolWindowEntry>(painter);
        ToolWindows::Install(LandscapePainter, m_painterEntry.get());
    }
    // So is the library's.
    GContainerDialog* library = m_containers[LibraryContainer].get();
    if (!m_libraryEntry && library->GetChild())
    {
        m_libraryEntry = std::make_unique<ContainerToolWindowEntry>(library);
        ToolWindows::Install(LibraryWindow, m_libraryEntry.get());
    }
    // So is the curve editor's.
    GContainerDialog* curves = m_containers[CurveEditorContainer].get();
    if (!m_curveEditorEntry && curves->GetChild())
    {
        m_curveEditorEntry = std::make_unique<ContainerToolWindowEntry>(curves);
        ToolWindows::Install(CurveEditor, m_curveEditorEntry.get());
    }
    return TRUE;
}

GLibraryMainWindow* CMainFrame::ODB_window() const
{
    GContainerDialog* library = GetContainer(LibraryContainer);
    // Null without a container, without a child, or when the child is a window of another class.
    return library ? dynamic_cast<GLibraryMainWindow*>(library->GetChild()) : nullptr;
}

GLibraryWindow* CMainFrame::GetBiggestLibraryWindow()
{
    GLibraryMainWindow* browser = ODB_window();
    if (!browser)
        return nullptr;
    // Goes through the entry rather than ShowWindow, so that the first showing also places the
    // container.
    if (!browser->IsWindowVisible())
        if (ToolWindowEntry* entry = ToolWindows::Get(LibraryWindow))
            entry->show();
    if (GContainerDialog* container = GetContainer(LibraryContainer))
        container->SetActiveWindow();
    GLibraryWindow* first = browser->getWindow(0, 0);
    GLibraryWindow* second = browser->getWindow(0, 1);
    // With only one window there is nothing to compare; with none the result is null.
    if (!first || !second)
        return first ? first : second;
    CRect a, b;
    first->GetClientRect(&a);
    second->GetClientRect(&b);
    // The wider client area wins; equal widths give the second.
    return a.Width() > b.Width() ? first : second;
}

void CMainFrame::onOpenLibrary()
{
    // Shows the library first if it is hidden. onNewLibrary differs only in the flag it passes.
    if (GLibraryWindow* window = GetBiggestLibraryWindow())
        window->onOpen(false);
}

void CMainFrame::onNewLibrary()
{
    if (GLibraryWindow* window = GetBiggestLibraryWindow())
        window->onOpen(true);
}

GContainerDialog* CMainFrame::GetContainer(Container which) const
{
    // The range test makes this usable with any number; a slot not filled yet gives null as well.
    return which >= 0 && which < ContainerCount ? m_containers[which].get() : nullptr;
}

void CMainFrame::OnCustomizeToolbars()
{
    GToolBarManagerDlg::Open(this);
}

void CMainFrame::OnUpdateCustomizeToolbars(CCmdUI* ui)
{
    // The dialog edits the manager's bars, so the command is greyed while the manager has no
    // owner.
    ui->Enable(GToolBarManager::Get().getOwner() != nullptr);
}

// ---------------------------------------------------------------- tool windows

void CMainFrame::CreateMaterialEditor()
{
    // Without an installed maker there is no material editor. SaveWindowState and WindowProc ask
    // for the same maker to save and destroy it.
    if (FrameEditorMaker* maker = MaterialEditorMaker::Get())
        maker->create(this);
}
