// The application's main window: an MDI frame with the scene's frames in
// its client, menus 14006 (no document) and 14007, the routing of every
// command, and the question before closing while a rendering runs.
//
// `CMainFrame::MakeLayout` applies it on 1256 and after the chooser (`CLayoutDialog`, dialog
// 14022). The layout commands (`app/shell/LayoutCommands.h`) reach the frame through the main
// window and never enter the undo buffer.
//
// `CMainFrame::EnableDocking` makes the frame's sides `GMfcDockBar`s and its floating frames
// `GMiniDockFrameWnd`s: a right click on a side or on a floating frame's caption opens the tool-bar
// manager's menu, and a floating frame closed by its box hides and tells the manager, whose dialog
// then shows the bar unchecked.
#pragma once

#include "app/frame/MDIClient.h"
#include "app/module/Forward.h"
#include "base/InstalledHook.h"
#include "platform/mfc/afxframe.h"

#include <memory>

/// A tool window of the main frame as the application's commands reach it.
/// The window's own code installs it (CMainFrame::ToolWindows); until then
/// it is absent.
class ToolWindowEntry
{
public:
    virtual ~ToolWindowEntry() = default;
    virtual bool is_visible() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    /// The page a properties editor shows; null for other windows.
    virtual CWnd* page() { return nullptr; }
    /// The window a container holds (the library window); null for others.
    virtual CWnd* child() { return nullptr; }
};

/// The window of a container that a part of the application above the
/// shell makes (the landscape painter): installed when its library loads
/// (CMainFrame::ContainerWindows),
/// readied once at start-up and put into its container by the main frame.
class ContainerWindowMaker
{
public:
    virtual ~ContainerWindowMaker() = default;
    /// Once at start-up, after the context managers.
    virtual void init() = 0;
    /// The window object, not yet created; the maker keeps it.
    virtual CWnd* window() = 0;
};

/// The floating editor window of a part above the shell (the material
/// editor): made hidden with the frame's window, asked to keep its work when
/// the frame saves its window state, destroyed with the frame.
class FrameEditorMaker
{
public:
    virtual ~FrameEditorMaker() = default;
    /// The window as a child of `frame`; it registers its tool-window entry.
    virtual void create(CWnd* frame) = 0;
    virtual void save() = 0;
    virtual void destroy() = 0;
    /// The window whose placement the frame's window state keeps; null
    /// while there is none.
    virtual CWnd* window() { return nullptr; }
};

class CMainFrame : public CMDIFrameWnd
{
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    /// The frame of resource `frameId` (title, accelerators, the menu of
    /// no document) with menu `menuId` as its default menu. FALSE when the
    /// frame cannot be made; the object has then deleted itself.
    BOOL LoadFrameAndMenu(UINT frameId, UINT menuId);

    /// The project document that the window commands and the close act
    /// on, or null while there is none.
    static CDocument* Project();
    /// How the project is found; the application installs it once.
    using ProjectFinder = CDocument* (*)();
    using ProjectFinderHook = GHook<ProjectFinder, CMainFrame>;

    /// The window state in section "Layout" of the registry; both do
    /// nothing while Ctrl is held, and a frame never shown saves nothing
    /// (its placement is not the user's).
    void SaveWindowState();
    void LoadWindowState();

    /// The frame's own top, bottom and left bars, then (when `managed`) the
    /// tool-bar manager's bars, which replace the top and left ones; FALSE
    /// when a bar cannot be made. A frame that is never shown (a job without
    /// a display) keeps its own bars, as it does when the manager's fail.
    BOOL CreateToolBars(bool managed = true);
    GMainToolBarTop* GetTopBar() const { return m_topBar.get(); }
    GMainToolBarBottom* GetBottomBar() const { return m_bottomBar.get(); }
    GMainToolBarLeft* GetLeftBar() const { return m_leftBar.get(); }
    /// The dock bar of the scene tree and the property editor on the right,
    /// after the frame's bars, whose editor becomes the application's
    /// property editor with the top bar's third tool bar as its command
    /// bar; it is the properties-editor window of the tool-window entries.
    /// FALSE when it cannot be made.
    BOOL CreatePropertiesBar();
    GPropertiesDockBar* GetPropertiesBar() const { return m_propertiesBar.get(); }
    /// The key-frame bar under the frame, the track-bar window of the
    /// tool-window entries; FALSE when it cannot be made.
    BOOL CreateTrackBar();
    GKeyFrameBar* GetTrackBar() const { return m_trackBar.get(); }
    /// Floating bars get the frame's own floating frame, and each side of
    /// `style` without a dock bar gets one of the frame's.
    void EnableDocking(DWORD style);

    /// The floating container windows.
    enum Container
    {
        LibraryContainer,
        LandscapePainterContainer,
        CurveEditorContainer,
        ContainerCount
    };
    /// The three container dialogs, hidden and placed inside the frame;
    /// they carry no child until their windows exist. FALSE when one cannot
    /// be made.
    BOOL CreateContainers();
    /// Null before CreateContainers or out of range.
    GContainerDialog* GetContainer(Container which) const;
    /// The maker of each container's window (null: none).
    using ContainerWindows = GHook<ContainerWindowMaker*, ContainerWindowMaker, ContainerCount>;
    /// The library browser of the library container, or null.
    GLibraryMainWindow* ODB_window() const;
    /// The wider of the browser's two library windows (the second on a
    /// tie), its container shown and made active; null without a browser.
    GLibraryWindow* GetBiggestLibraryWindow();

    /// The size of the MDI client; 0 x 0 without one.
    SIZE GetClientSize() const;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void GetMessageString(UINT id, CString& message) const override;
    /// Prompts go to the first status line.
    CWnd* GetMessageBar() override;
    void RecalcLayout(BOOL notify = TRUE) override;

    int LockLayout() { return ++m_layoutLock; }
    int UnlockLayout() { return m_layoutLock > 0 ? --m_layoutLock : 0; }
    int LayoutLocked() const { return m_layoutLock; }

    /// The first identifier of a generated range of 32 menu commands.
    static UINT CollapseRange(UINT id);

    /// The main window when it is a CMainFrame, else null.
    static CMainFrame* Get();

    /// Arranges the scene window by the descriptor: its top style, view
    /// types and layout; nothing while a rendering runs.
    void MakeLayout(const LayoutStruct* layout);

    /// The scene window's registry value ("Layout", "Splitter").
    void SerializeSplitterFrame(bool save);

    /// The MDI client, which paints its own border.
    GMRVMDIClient& GetMDIClient() { return m_mdiClient; }

    /// The scene window, while there is one.
    GSplitterFrame* GetSplitterFrame() const { return m_splitterFrame; }
    void SetSplitterFrame(GSplitterFrame* frame) { m_splitterFrame = frame; }
    enum ToolWindow
    {
        LibraryWindow,
        AnimationBar,
        TrackEditor,
        PropertiesEditor,
        CreationBar,
        LandscapePainter,
        MaterialEditor,
        CurveEditor,
        ToolWindowCount
    };
    /// Each window's entry; null while the window is absent.
    using ToolWindows = GHook<ToolWindowEntry*, ToolWindowEntry, ToolWindowCount>;
    /// The maker of the material editor (null: none).
    using MaterialEditorMaker = GHook<FrameEditorMaker*, FrameEditorMaker>;
    /// The material editor's window, hidden; nothing without its maker.
    void CreateMaterialEditor();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL CreateClient(LPCREATESTRUCT cs, CMenu* windowMenu) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnClose();
    /// Actions' tips are their tool-tip texts.
    BOOL OnToolTipText(UINT id, NMHDR* notice, LRESULT* result);
    void OnProcessContext(UINT id);
    void OnUpdateProcessContext(CCmdUI* ui);
    void OnCameraRender(UINT id);
    void OnCameraWindow(UINT id);
    void OnNewViewWindow(UINT id);
    void OnWindowNewCurrent();
    void OnUpdateSceneExists(CCmdUI* ui);
    /// "Customize Layout...": the layout chooser, applied on OK.
    void OnCpLayOut();
    /// "Customize Toolbars...": the modeless tool-bar dialog.
    void OnCustomizeToolbars();
    void OnUpdateCustomizeToolbars(CCmdUI* ui);
    /// "&Open library..." and "&New library...": the wider library window's
    /// open and new.
    void onOpenLibrary();
    void onNewLibrary();

    DECLARE_MESSAGE_MAP()

private:
    /// The bar at the end of the owner chain, which a new bar docks to.
    GDockBar* LastDockBar() const;
    /// The chain's bars come first among the frame's children, so the
    /// layout pass places them before the docked tool bars take their rows.
    void KeepDockBarsFirst();

    int m_layoutLock = 0;
    bool m_everShown = false;
    GSplitterFrame* m_splitterFrame = nullptr;
    std::unique_ptr<GMainToolBarTop> m_topBar;
    std::unique_ptr<GMainToolBarBottom> m_bottomBar;
    std::unique_ptr<GMainToolBarLeft> m_leftBar;
    std::unique_ptr<ToolWindowEntry> m_animationEntry;
    std::unique_ptr<ToolWindowEntry> m_creationEntry;
    std::unique_ptr<GPropertiesDockBar> m_propertiesBar;
    std::unique_ptr<ToolWindowEntry> m_propertiesEntry;
    std::unique_ptr<GKeyFrameBar> m_trackBar;
    std::unique_ptr<ToolWindowEntry> m_trackEntry;
    std::unique_ptr<GContainerDialog> m_containers[ContainerCount];
    std::unique_ptr<ToolWindowEntry> m_painterEntry;
    std::unique_ptr<ToolWindowEntry> m_curveEditorEntry;
    std::unique_ptr<ToolWindowEntry> m_libraryEntry;
    GMRVMDIClient m_mdiClient;
};

/// Holds the main frame's layout lock for a scope.
class CLayoutLocker
{
public:
    explicit CLayoutLocker(CMainFrame* frame) : m_frame(frame)
    {
        if (m_frame)
            m_frame->LockLayout();
    }
    ~CLayoutLocker() { Unlock(); }
    void Unlock()
    {
        if (m_frame)
            m_frame->UnlockLayout();
        m_frame = nullptr;
    }

private:
    CMainFrame* m_frame;
};
