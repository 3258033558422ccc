// The scene window: an MDI child frame without caption or border that
// fills the MDI client and stays at the bottom, so that other view frames
// float above it. Its top layout places the view-port area beside the
// properties pane, which holds the main frame's properties bar while the
// frame lives, and above the track bar; the view-port area holds one of
// fourteen named layouts of up to four view ports and the library window,
// or one view shown alone. The frame remembers the split
// positions per layout and stores all of it with the project and in the
// registry.
//
// The scene window (`GSplitterFrame`) takes the bar into its properties pane while it lives (the
// bar stops taking a strip of the frame) and gives it back, hidden, when it goes. A display test
// shows the bar over a scene of a group with a hidden object and two marked ones beside the editor
// (`build/screenshots/scene-tree-dock-bar.png`).
#pragma once

#include "app/module/Forward.h"
#include "app/viewports/SplitterLayout.h"
#include "app/viewports/SplitterPaneFrame.h"
#include "gui/GIdler.h"
#include "platform/mfc/afxframe.h"

#include <memory>
#include <string>
#include <vector>

class ipstream;
class opstream;

/// Toggle single view (wParam: the window, null for the active pane).
#define WM_MRV_TOGGLE_SINGLE 1124
/// A view port of the frame was activated.
#define WM_MRV_VIEW_ACTIVATED 1125

class GSplitterFrame : public CMDIChildWnd, public GIdler, public SplitterPaneFrame
{
    DECLARE_DYNCREATE(GSplitterFrame)
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int kViewPorts = 4;
    static constexpr int kLayouts = 14;
    static constexpr int kSingle = 0;
    static constexpr UINT kPaneId = 59648;
    /// Top styles.
    enum : unsigned
    {
        NoProperties = 0x1,
        PropertiesLeft = 0x2,
        NoTrackEditor = 0x4,
        AnimationCollapsed = 0x8
    };
    /// View types of a layout window without a kind of its own.
    enum : int
    {
        ViewPortOfItsNumber = 0,
        Library = 2
    };

    GSplitterFrame();
    ~GSplitterFrame() override;

    /// Made without a view of the context; the frame makes its own.
    BOOL Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                CCreateContext* context) override;

    int getLayoutCount() const { return int(m_layouts.size()); }
    SplitterLayout* getLayout(int index);
    int getActiveLayoutIndex() const { return m_activeIndex; }
    int getViewType(int index) const;
    void setViewType(int index, int value) override;
    SplitterViewPort* getViewPort(int index) const;
    int getViewPortType(int index) const;
    void setViewPortType(int index, int type);
    bool IsSingleMode() const override { return m_single != nullptr; }
    unsigned getTopStyle() const { return m_topStyle; }
    void setTopStyle(unsigned style) { m_topStyle = style; }
    unsigned addTopStyle(unsigned bits, bool set);
    /// Index 0-9 of the window in the active layout; -1 when absent.
    int getViewIndex(CWnd* window) const override;
    SplitterLayout& getTopLayout() { return *m_top; }
    GMainSplitter* getLayoutSplitter() const { return m_layoutSplitter; }
    GMainSplitter* getTopSplitter() const { return m_topSplitter; }

    bool AttachTopLayout();
    bool AttachLayout(int index);
    bool UpdateLayout() override { return AttachLayout(m_activeIndex); }
    bool DetachLayout() { return AttachLayout(-1); }
    /// Shows `window` (null: the active pane) alone, or ends single mode;
    /// with `leaveOnly` it only ends it.
    void ToggleSingleMode(CWnd* window, bool leaveOnly) override;
    void SaveActiveLayout() override;
    void SaveTopLayout();
    /// The layout at `index` (the active one when out of range) takes its
    /// size script again.
    void ResetLayout(int index);
    void ResetTopLayout();
    void ResetViewPorts();

    /// The registry value: version, active layout, view-port types, view
    /// types, top style.
    std::string Serialize() const;
    /// Sets the values of a registry value without attaching anything;
    /// false (and nothing changed) for one that is not ours.
    bool Deserialize(const std::string& bytes);
    /// The frame's block of a project.
    void save(opstream& os);
    /// Reads a block written by save; a record that is not ours is refused
    /// with the stream error and the frame keeps what it had.
    void load(ipstream& is);
    /// Reads a block without a scene window to take it.
    static void Skip(ipstream& is);

    void idle() override;

    /// The default view-port types: top, front, left, perspective.
    static const int kDefaultViewPortTypes[kViewPorts];

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    void OnDestroy();
    void OnSetFocus(CWnd* old);
    BOOL OnEraseBkgnd(CDC* dc);
    int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    LRESULT OnToggleSingle(WPARAM wParam, LPARAM lParam);
    LRESULT OnViewActivated(WPARAM wParam, LPARAM lParam);
    LRESULT OnSplitterRightClick(WPARAM wParam, LPARAM lParam);
    LRESULT OnSplitterDoubleClick(WPARAM wParam, LPARAM lParam);

public:
    /// Moves the frame over the whole client area of the MDI client.
    void FillClient();
    void BringWindowToBottom();

private:
    bool CreateClient(CCreateContext* context);
    void InitLayoutList();
    SplitterLayout* CreateLayout(const char* name, const char* layoutScript, const char* sizeScript,
                                 bool add);
    void UpdateTopLayoutScript();
    void UpdateAttachList(SplitterLayout& layout);
    void ViewportVisibility(bool restore);
    /// `next` takes the place of `old` (parent, id, rectangle) in the top
    /// layout; `old` is hidden.
    void TakePlace(CWnd* old, CWnd* next, bool park);
    /// Detaches the layout; a library window it held goes back to its
    /// container.
    void DetachKeepingLibrary(SplitterLayout& layout);
    void ReturnLibrary();
    void HideLibraryContainerFor(SplitterLayout& layout);
    void ShowBarsOf(SplitterLayout& layout);
    void DestroyTree(GMainSplitter*& root);
    void RedrawBorders();

    SplitterViewPort* m_viewPorts[kViewPorts] = {};
    int m_viewPortTypes[kViewPorts];
    int m_viewTypes[SplitterLayout::kSlots] = {};
    bool m_wasVisible[kViewPorts] = {};
    int m_activePane = -1;
    bool m_hadFocus = false;
    GMainSplitter* m_topSplitter = nullptr;
    GMainSplitter* m_layoutSplitter = nullptr;
    GMainSplitter* m_single = nullptr;
    GEmptyWnd* m_placeholder = nullptr;
    /// The main frame's properties bar while this frame holds it.
    GPropertiesDockBar* m_propertiesBar = nullptr;
    /// The main frame's key-frame bar while this frame holds it.
    GDockBar* m_trackBar = nullptr;
    /// The main frame's library container and the window inside it.
    GContainerDialog* m_libraryContainer = nullptr;
    CWnd* m_library = nullptr;
    struct SingleRecord
    {
        CWnd* window = nullptr;
        CWnd* parent = nullptr;
        int id = 0;
        CRect rect{0, 0, 0, 0};
        bool visible = false;
    } m_singleRecord;
    unsigned m_topStyle = 0;
    std::vector<std::unique_ptr<SplitterLayout>> m_layouts;
    SplitterLayout* m_active = nullptr;
    int m_activeIndex = -1;
    std::unique_ptr<SplitterLayout> m_top;
    bool m_lastAnimate = false, m_lastManualKey = false, m_lastActive = false;
};
