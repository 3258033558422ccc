/*
 * Runs the MDI child window that fills the main frame's client area and shows the view ports in
 * nested splitters. Two trees are kept: the top layout with view area, track pane and properties
 * pane, and, in its view-area cell, the active layout out of a fixed list. UpdateAttachList picks
 * a window for each slot, then the SplitterLayout builds the splitters around them; the windows
 * move between parents and are not made anew. A third tree stands in for the active layout while
 * one pane is shown alone. Sizes have to be saved before a tree is detached.
 */
#include "app/frame/SplitterFrame.h"

#include "animation/MovieController.h"
#include "app/browsers/ContainerDialog.h"
#include "app/browsers/PropertiesDockBar.h"
#include "app/frame/MainFrame.h"
#include "app/keyframes/GKeyFrameBar.h"
#include "app/viewports/MainSplitter.h"
#include "app/viewports/SplitterViewPort.h"
#include "base/Check.h"
#include "base/GException.h"
#include "base/GObject.h"
#include "base/pstream.h"
#include "platform/menus.h"
#include "platform/mfc/afxdoc.h"
#include "platform/standalone/FieldError.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cstring>
#include <optional>

IMPLEMENT_DYNCREATE(GSplitterFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(GSplitterFrame, CMDIChildWnd)
ON_WM_DESTROY()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_MRV_TOGGLE_SINGLE, OnToggleSingle)
ON_MESSAGE(WM_MRV_VIEW_ACTIVATED, OnViewActivated)
ON_MESSAGE(WM_MRV_SPLITTER_RCLICK, OnSplitterRightClick)
ON_MESSAGE(WM_MRV_SPLITTER_DBLCLK, OnSplitterDoubleClick)
END_MESSAGE_MAP()

const int GSplitterFrame::kDefaultViewPortTypes[kViewPorts] = {
    WorldViewPort::WVP_Top, WorldViewPort::WVP_Front, WorldViewPort::WVP_Left,
    WorldViewPort::WVP_Perspective};

namespace
{
// Written by both Serialize and save. Readers also take version 1, which lacks the top style in
// the byte string and the view port states in the stream.
constexpr uint8_t kVersion = 2;
// Id of a window that has left its cell. TakePlace hands the cell's own id to the successor, so
// the two do not share one.
constexpr UINT kParkedId = GMainSplitter::kParkedId;
/// Pane flags the frame gives its panes.
constexpr unsigned kViewPortPane = GMainSplitter::ViewportColours,
                   kOtherPane = GMainSplitter::Borderless;
/// The properties pane grows to this share of the editor's width.
constexpr double kPropertiesMaxShare = 2.2;
/// The track pane is this much lower than its bar.
constexpr int kTrackBarInset = 6;
/// Ids of the layout pop-up menu.
constexpr UINT kMenuReset = 1, kMenuResetAll = 2, kMenuFirstLayout = 1000;

// In a layout script "Crc" is a grid of r rows and c columns, brackets nest a grid in a cell, and
// each W is a slot. Sizes are shares as width,height: "C21 W0 W1" with "W0=1.0,0.33 W1=1.0,0.66"
// puts a third of the height above two thirds at full width. The position in this table is the
// layout index that Serialize and save store, so a reordering changes what stored data selects.
const struct
{
    const char* name;
    const char* layout;
    const char* sizes;
} kLayoutList[GSplitterFrame::kLayouts] = {
    {"Single", "C11 W0", "W0=1.0,1.0"},
    {"Double Vertical", "C12 W0 W1", "W0=0.5,1.0 W1=0.5,1.0"},
    {"Double Horizontal", "C21 W0 W1", "W0=1.0,0.5 W1=1.0,0.5"},
    {"Double Horizontal 1/3", "C21 W0 W1", "W0=1.0,0.33 W1=1.0,0.66"},
    {"Double Horizontal 2/3", "C21 W0 W1", "W0=1.0,0.66 W1=1.0,0.33"},
    {"2 Left, 1 Right", "C12 [C21 W0 W1] W2", "W0=0.5,0.5 W1=0.5,0.5 W2=0.5,1.0"},
    {"1 Left, 2 Right", "C12 W0 [C21 W1 W2]", "W0=0.5,1.0 W1=0.5,0.5 W2=0.5,0.5"},
    {"2 Top, 1 Bottom", "C21 [C12 W0 W1] W2", "W0=0.5,0.5 W1=0.5,0.5 W2=1.0,0.5"},
    {"1 Top, 2 Bottom", "C21 W0 [C12 W1 W2]", "W0=1.0,0.5 W1=0.5,0.5 W2=0.5,0.5"},
    {"3 Left, 1 Right", "C12 [C31 W0 W1 W2] W3",
     "W0=0.33,0.33 W1=0.33,0.33 W2=0.33,0.33 W3=0.66,1.0"},
    {"1 Left, 3 Right", "C12 W0 [C31 W1 W2 W3]",
     "W0=0.66,1.0 W1=0.33,0.33 W2=0.33,0.33 W3=0.33,0.33"},
    {"3 Top, 1 Bottom", "C21 [C13 W0 W1 W2] W3",
     "W0=0.33,0.33 W1=0.33,0.33 W2=0.33,0.33 W3=1.0,0.66"},
    {"1 Top, 3 Bottom", "C21 W0 [C13 W1 W2 W3]",
     "W0=1.0,0.66 W1=0.33,0.33 W2=0.33,0.33 W3=0.33,0.33"},
    {"Quad", "C22 W0 W1 W2 W3", "W0=0.5,0.5 W1=0.5,0.5 W2=0.5,0.5 W3=0.5,0.5"},
};
// The top layout uses slots W4 to W6, apart from the W0 to W3 of the list above. W4 is the view
// area, W5 the track pane and W6 the properties pane; UpdateTopLayoutScript leaves out W5 or W6 by
// style.
const char kTopName[] = "TopLayout", kTopSizes[] = "W4=0,0,X W5=1,0.1,T W6=0.1,1,P";

// True for a window object whose handle still names an existing window. The object itself has to
// exist, since its handle is read from it.
bool Live(CWnd* w)
{
    return w && w->m_hWnd && ::IsWindow(w->m_hWnd);
}

// The range test relies on WVP_Front being the lowest and WVP_Perspective the highest of the
// kinds; a kind added outside them would be refused by Deserialize and load.
bool ValidViewPortType(int32_t type)
{
    return type >= WorldViewPort::WVP_Front && type <= WorldViewPort::WVP_Perspective;
}

// Appends four bytes, lowest first, whatever the machine's byte order: 258 becomes 02 01 00 00,
// and -1 becomes four times FF.
void PutInt(std::string& bytes, int32_t v)
{
    for (int b = 0; b < 4; ++b)
        bytes.push_back(char((uint32_t(v) >> (8 * b)) & 0xFF));
}

// Reads what PutInt wrote and moves `at` past it. With fewer than four bytes left it returns false
// and leaves `at` and `v` as they were.
bool GetInt(const std::string& bytes, size_t& at, int32_t& v)
{
    if (at + 4 > bytes.size())
        return false;
    uint32_t u = 0;
    // The cast to uint8_t comes first because char may be signed: a byte FF would otherwise widen
    // to FFFFFFFF and overwrite the higher bytes.
    for (int b = 0; b < 4; ++b)
        u |= uint32_t(uint8_t(bytes[at + size_t(b)])) << (8 * b);
    v = int32_t(u);
    at += 4;
    return true;
}

/// The window's rectangle in its parent's client coordinates.
CRect PlaceOf(CWnd* w)
{
    CRect r;
    w->GetWindowRect(&r);
    // A window without a parent keeps its screen coordinates.
    if (CWnd* parent = w->GetParent())
        parent->ScreenToClient(&r);
    return r;
}
} // namespace

// Makes no windows, only the default view port kinds and the layout objects, so load and
// Deserialize can work on a frame that has no window yet.
GSplitterFrame::GSplitterFrame() : GIdler(true), m_top(nullptr)
{
    std::copy(std::begin(kDefaultViewPortTypes), std::end(kDefaultViewPortTypes), m_viewPortTypes);
    InitLayoutList();
}

GSplitterFrame::~GSplitterFrame() = default;

// Rebuilds the list in table order, so that a table position equals the index getLayout takes. The
// active layout points into the list and is therefore cleared along with it. The top layout is
// kept apart in m_top, which takes over the object CreateLayout releases.
void GSplitterFrame::InitLayoutList()
{
    m_layouts.clear();
    m_active = nullptr;
    m_activeIndex = -1;
    for (const auto& l : kLayoutList)
        CreateLayout(l.name, l.layout, l.sizes, true);
    m_top.reset(CreateLayout(kTopName, "C12 [C21 W4 W5] W6", kTopSizes, false));
}

// Ownership depends on `add`: with it the list owns the layout and the result is a borrowed
// pointer; without it the caller owns the result. A script that yields no windows gives null, and
// the layout is dropped.
SplitterLayout* GSplitterFrame::CreateLayout(const char* name, const char* layoutScript,
                                             const char* sizeScript, bool add)
{
    auto layout = std::make_unique<SplitterLayout>(name, layoutScript, sizeScript,
                                                   add ? static_cast<CWnd*>(this) : nullptr);
    if (layout->getWindowCount() <= 0)
        return nullptr;
    if (!add)
        return layout.release();
    m_layouts.push_back(std::move(layout));
    return m_layouts.back().get();
}

// ---------------------------------------------------------------- accessors

SplitterLayout* GSplitterFrame::getLayout(int index)
{
    return index >= 0 && index < getLayoutCount() ? m_layouts[size_t(index)].get() : nullptr;
}

int GSplitterFrame::getViewType(int index) const
{
    return index >= 0 && index < SplitterLayout::kSlots ? m_viewTypes[index] : 0;
}

// Stores the choice only; the panes follow when UpdateAttachList next runs for an attach. An index
// outside the slots is ignored.
void GSplitterFrame::setViewType(int index, int value)
{
    if (index >= 0 && index < SplitterLayout::kSlots)
        m_viewTypes[index] = value;
}

SplitterViewPort* GSplitterFrame::getViewPort(int index) const
{
    return index >= 0 && index < kViewPorts ? m_viewPorts[index] : nullptr;
}

int GSplitterFrame::getViewPortType(int index) const
{
    return index >= 0 && index < kViewPorts ? m_viewPortTypes[index] : 0;
}

// Changes the remembered kind, not the port. The port takes it in CreateClient or ResetViewPorts.
void GSplitterFrame::setViewPortType(int index, int type)
{
    if (index >= 0 && index < kViewPorts)
        m_viewPortTypes[index] = type;
}

// Sets or clears the bits and returns the whole new style. The panes on screen stay until
// AttachTopLayout builds the script from it.
unsigned GSplitterFrame::addTopStyle(unsigned bits, bool set)
{
    m_topStyle = set ? (m_topStyle | bits) : (m_topStyle & ~bits);
    return m_topStyle;
}

// Slot of the active layout whose pane is this window, or -1 when no layout is active or none
// holds it. Windows of the top layout are not searched.
int GSplitterFrame::getViewIndex(CWnd* window) const
{
    if (!m_active || !window)
        return -1;
    for (int i = 0; i < SplitterLayout::kSlots; ++i)
        if (m_active->getAttachEntry(i).pane == window)
            return i;
    return -1;
}

// ---------------------------------------------------------------- creation

BOOL GSplitterFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMDIChildWnd::PreCreateWindow(cs))
        return FALSE;
    // Replaces the style outright, so the frame has no caption, border or system menu and can lie
    // in the MDI client as a plain area.
    cs.style = WS_CHILD | WS_VISIBLE;
    return TRUE;
}

BOOL GSplitterFrame::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect,
                            CMDIFrameWnd* parent, CCreateContext* context)
{
    // The view ports are made from the document in the context, so nothing is created without one.
    if (!context || !context->m_pCurrentDoc)
    {
        // No window was made, so no WM_NCDESTROY will come. Calling the handler directly lets the
        // base class free the object as it would after a real window; the caller must not use the
        // frame after FALSE.
        PostNcDestroy();
        return FALSE;
    }
    // The context is held back from the base class, because CreateClient makes the views itself
    // from a copy of it.
    if (!CMDIChildWnd::Create(className, title, style, rect, parent, nullptr))
        return FALSE;
    if (!CreateClient(context))
    {
        // Destroying the window runs OnDestroy and then PostNcDestroy, which in MFC deletes the
        // frame, so no member may be touched afterwards.
        DestroyWindow();
        return FALSE;
    }
    if (CMainFrame* main = CMainFrame::Get())
    {
        // From here on the main frame knows this frame. OnDestroy undoes this block only if the
        // main frame still names this one.
        main->SetSplitterFrame(this);
        main->GetMDIClient().SetBorderStyle(GMRVMDIClient::Raised, true, 0);
        // The properties bar leaves the main frame's edge for its pane of
        // the top layout.
        if (GPropertiesDockBar* bar = main->GetPropertiesBar(); bar && bar->GetSafeHwnd())
        {
            // The bar stays hidden under the frame until ShowBarsOf finds it in an attached
            // layout. The main frame's RecalcLayout then closes the gap at its edge.
            bar->setDocked(false);
            bar->ShowWindow(SW_HIDE);
            bar->SetParent(this);
            m_propertiesBar = bar;
            main->RecalcLayout();
        }
        // The library window may fill a layout's library cell.
        if (GContainerDialog* container = main->GetContainer(CMainFrame::LibraryContainer))
        {
            // Both the container and its child are remembered: the child moves into a library
            // cell, and ReturnLibrary needs the container to put it back.
            m_libraryContainer = container;
            m_library = container->GetChild();
        }
        // So does the key-frame bar, for the pane the top layouts keep.
        if (GDockBar* bar = main->GetTrackBar(); bar && bar->GetSafeHwnd())
        {
            bar->setDocked(false);
            bar->ShowWindow(SW_HIDE);
            bar->SetParent(this);
            m_trackBar = bar;
            main->RecalcLayout();
        }
    }
    FillClient();
    return TRUE;
}

// Makes the placeholder and all view ports once, hidden; layouts only move them around afterwards.
// If any is missing the result is false and Create destroys the frame along with those already
// made.
bool GSplitterFrame::CreateClient(CCreateContext* context)
{
    CCreateContext made = *context;
    made.m_pNewViewClass = RUNTIME_CLASS(GEmptyWnd);
    m_placeholder = dynamic_cast<GEmptyWnd*>(CreateView(&made, kPaneId));
    made.m_pNewViewClass = RUNTIME_CLASS(SplitterViewPort);
    for (SplitterViewPort*& port : m_viewPorts)
        port = dynamic_cast<SplitterViewPort*>(CreateView(&made, kPaneId));
    if (!m_placeholder ||
        std::find(std::begin(m_viewPorts), std::end(m_viewPorts), nullptr) != std::end(m_viewPorts))
        return false;
    m_placeholder->ShowWindow(SW_HIDE);
    for (int i = 0; i < kViewPorts; ++i)
    {
        SplitterViewPort* port = m_viewPorts[i];
        port->ShowWindow(SW_HIDE);
        port->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
        port->SetSplitterFrame(this);
        port->set_type(m_viewPortTypes[i]);
        // Sent last, so that the view's first update already finds its frame and its kind set.
        port->SendMessage(WM_INITIALUPDATE);
    }
    return true;
}

void GSplitterFrame::OnDestroy()
{
    // Idle calls stop first, since idle redraws the splitters that are about to go.
    allow_idle(false);
    if (CMainFrame* main = CMainFrame::Get(); main && main->GetSplitterFrame() == this)
    {
        main->SetSplitterFrame(nullptr);
        main->GetMDIClient().SetBorderStyle(GMRVMDIClient::SystemBorder, false, 0);
        // The properties bar goes back to the main frame's edge, hidden.
        if (m_propertiesBar && m_propertiesBar->GetSafeHwnd())
        {
            // Windows destroys children with their parent, so the bars have to leave the frame
            // before the base class handler and the end of the window.
            m_propertiesBar->ShowWindow(SW_HIDE);
            m_propertiesBar->SetParent(main);
            m_propertiesBar->setDocked(true);
        }
        if (m_trackBar && m_trackBar->GetSafeHwnd())
        {
            m_trackBar->ShowWindow(SW_HIDE);
            m_trackBar->SetParent(main);
            m_trackBar->setDocked(true);
        }
    }
    m_propertiesBar = nullptr;
    m_trackBar = nullptr;
    // The library goes back only if it still sits in a pane. One already in its container is left
    // in place.
    if (Live(m_library) && Live(m_libraryContainer) && m_library->GetParent() != m_libraryContainer)
        ReturnLibrary();
    m_library = nullptr;
    m_libraryContainer = nullptr;
    // The view ports are children of the splitters: they go with the frame
    // whatever tree holds them.
    CMDIChildWnd::OnDestroy();
}

void GSplitterFrame::PostNcDestroy()
{
    CMDIChildWnd::PostNcDestroy();
}

// Sizes the frame to its parent's client area, then the outermost splitter to the frame. The
// splitter is moved even if the frame already fits, because it may have just been attached.
// Without a top layout the layout splitter fills the frame, provided it is a direct child.
void GSplitterFrame::FillClient()
{
    CWnd* client = GetParent();
    if (!m_hWnd || !client)
        return;
    CRect area;
    client->GetClientRect(&area);
    CRect now = PlaceOf(this);
    if (!now.EqualRect(&area))
        SetWindowPos(nullptr, 0, 0, area.Width(), area.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_topSplitter && Live(m_topSplitter))
    {
        CRect inside;
        GetClientRect(&inside);
        m_topSplitter->MoveWindow(&inside);
    }
    else if (m_layoutSplitter && Live(m_layoutSplitter) && m_layoutSplitter->GetParent() == this)
    {
        CRect inside;
        GetClientRect(&inside);
        m_layoutSplitter->MoveWindow(&inside);
    }
}

// The frame covers the whole MDI client, so it has to lie below the other child windows or it
// would hide them. Position, size and activation stay unchanged. OnSetFocus and idle call this, as
// activation can raise the frame again.
void GSplitterFrame::BringWindowToBottom()
{
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
}

// ---------------------------------------------------------------- messages

void GSplitterFrame::OnSetFocus(CWnd* old)
{
    CMDIChildWnd::OnSetFocus(old);
    BringWindowToBottom();
}

BOOL GSplitterFrame::OnEraseBkgnd(CDC* dc)
{
    // With a splitter in place its panes cover the area, and painting beneath them would flicker.
    // The result is TRUE either way, so Windows does no erasing of its own.
    if (!m_topSplitter && !m_layoutSplitter && !m_single)
    {
        CRect clip;
        dc->GetClipBox(&clip);
        dc->FillSolidRect(&clip, ::GetSysColor(COLOR_APPWORKSPACE));
    }
    return TRUE;
}

int GSplitterFrame::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message)
{
    const int result = CMDIChildWnd::OnMouseActivate(desktop, hitTest, message);
    if (result != MA_NOACTIVATE && result != MA_NOACTIVATEANDEAT)
    {
        RedrawBorders();
        // Posted, not sent, so that the playback view is chosen after this click's activation has
        // been handled.
        PostMessage(WM_MRV_VIEW_ACTIVATED, 0, 0);
    }
    return result;
}

// MFC sends this to the children while their parent lays itself out. The frame takes the whole
// client area and claims no strip of it, hence the direct FillClient.
LRESULT GSplitterFrame::OnSizeParent(WPARAM, LPARAM)
{
    FillClient();
    return 0;
}

LRESULT GSplitterFrame::OnToggleSingle(WPARAM wParam, LPARAM)
{
    // Only one of the frame's own windows can be shown alone.
    CWnd* window = nullptr;
    // wParam is compared as a number and not followed as a pointer, so a value that matches no
    // port does no harm here.
    for (SplitterViewPort* port : m_viewPorts)
        if (port && WPARAM(port) == wParam)
            window = port;
    // A value that matched no port leaves `window` null, and ToggleSingleMode then takes the
    // active pane.
    ToggleSingleMode(window, false);
    return 0;
}

LRESULT GSplitterFrame::OnViewActivated(WPARAM, LPARAM)
{
    ViewPortSettings::SetActiveWVPForPlayback(WorldViewPort::GetFirst());
    return 0;
}

// Shows the layout menu at the click and carries out the choice. The menu returns the id instead
// of sending a command; 0, for a menu closed without a choice, matches no branch. Layout ids are
// 1000 plus the index, so "Quad", at index 13, is 1013. Nothing happens while a rendering runs.
LRESULT GSplitterFrame::OnSplitterRightClick(WPARAM, LPARAM lParam)
{
    if (ViewPortSettings::RenderingRunning())
        return 0;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kMenuReset, "Reset");
    menu.AppendMenu(MF_STRING, kMenuResetAll, "Reset All");
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    for (int i = 0; i < getLayoutCount(); ++i)
        menu.AppendMenu(MF_STRING | (i == m_activeIndex ? MF_CHECKED : 0),
                        kMenuFirstLayout + UINT(i), m_layouts[size_t(i)]->getName());
    // The casts to short keep the sign: on a monitor left of the main one x can be negative, and
    // FFF6 has to become -10, not 65526.
    const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
    const UINT id = UINT(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, this));
    menu.DestroyMenu();
    if (id == kMenuReset)
    {
        ResetLayout(m_activeIndex);
        UpdateLayout();
    }
    else if (id == kMenuResetAll)
    {
        // Each layout's sizes are reset, though only the active one is on screen; the others show
        // it when they are next attached.
        for (int i = 0; i < getLayoutCount(); ++i)
            ResetLayout(i);
        UpdateLayout();
    }
    else if (id >= kMenuFirstLayout && int(id - kMenuFirstLayout) < getLayoutCount() &&
             int(id - kMenuFirstLayout) != m_activeIndex)
    {
        // AttachLayout detaches the present tree without storing its sizes, so they are saved
        // before it.
        SaveActiveLayout();
        AttachLayout(int(id - kMenuFirstLayout));
    }
    return 0;
}

LRESULT GSplitterFrame::OnSplitterDoubleClick(WPARAM, LPARAM)
{
    if (ViewPortSettings::RenderingRunning())
        return 0;
    ResetLayout(m_activeIndex);
    UpdateLayout();
    return 0;
}

// Walks all three trees, each from its root through GetNext. A null root ends its walk at once, so
// it does not matter which trees exist.
void GSplitterFrame::RedrawBorders()
{
    for (GMainSplitter* root : {m_topSplitter, m_layoutSplitter, m_single})
        for (GMainSplitter* s = root; s; s = s->GetNext())
            if (Live(s))
                s->DrawAllSplitBorders(nullptr);
}

// Compares the animation state, the manual key state and whether this is the active MDI child with
// those of the last run, and redraws the borders only on a change. The playback view is chosen
// anew only when the active state changed.
void GSplitterFrame::idle()
{
    const MovieController* movie = MovieController::Get();
    const bool animate = movie && movie->isAnimate(), manual = movie && movie->getManualKey();
    bool active = false;
    if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()))
        active = main->MDIGetActive() == this;
    if (animate != m_lastAnimate || manual != m_lastManualKey || active != m_lastActive)
    {
        RedrawBorders();
        if (active != m_lastActive)
            ViewPortSettings::SetActiveWVPForPlayback(m_viewPorts[0]);
        m_lastAnimate = animate;
        m_lastManualKey = manual;
        m_lastActive = active;
    }
    BringWindowToBottom();
}

// ---------------------------------------------------------------- layouts

void GSplitterFrame::DestroyTree(GMainSplitter*& root)
{
    // The child windows go with the root, so panes that are to survive must have been moved out
    // before. The caller's pointer is cleared even if the window was already gone.
    if (root && Live(root))
        root->DestroyWindow();
    root = nullptr;
}

// Puts `next` in the cell of `old`: same parent, id and rectangle. Splitters find their panes by
// control id, so the id must move too, and `old` gets the parked one. With `park` the old window
// moves to the frame; without it, it stays hidden under its parent. The layout's own attach list
// is not touched, so AttachLayout also calls ReplaceWindow.
void GSplitterFrame::TakePlace(CWnd* old, CWnd* next, bool park)
{
    if (!Live(old) || !Live(next))
        return;
    CWnd* parent = old->GetParent();
    const int id = old->GetDlgCtrlID();
    const CRect rect = PlaceOf(old);
    old->ShowWindow(SW_HIDE);
    old->SetDlgCtrlID(int(kParkedId));
    if (park)
        old->SetParent(this);
    next->SetParent(parent);
    next->SetDlgCtrlID(id);
    next->MoveWindow(&rect);
    next->ShowWindow(SW_SHOW);
}

// Builds the script from an outer grid and the view-area part. No style gives "C12 [C21 W4 W5]
// W6"; PropertiesLeft gives "C12 W6 [C21 W4 W5]"; NoProperties with NoTrackEditor gives "C11 W4".
// W4 is in each of them, so the active layout has its cell whatever the style.
void GSplitterFrame::UpdateTopLayoutScript()
{
    std::string a = (m_topStyle & NoProperties) ? "C11" : "C12";
    std::string b = (m_topStyle & NoTrackEditor) ? " W4" : " [C21 W4 W5]";
    if (!(m_topStyle & NoProperties))
        ((m_topStyle & PropertiesLeft) ? a : b) += " W6";
    m_top->setLayoutScript((a + b).c_str());
}

// Fills every slot's attach entry anew from the slot's kind, and must run before the layout is
// attached. Bars, library and view ports are looked up at this moment, so windows that came or
// went since the last attach are taken into account.
void GSplitterFrame::UpdateAttachList(SplitterLayout& layout)
{
    // Indexed by kind. A window can have one parent only, so the first slot of a kind gets it and
    // later ones keep a blank entry.
    bool used[128] = {};
    const bool top = &layout == m_top.get();
    for (int i = 0; i < SplitterLayout::kSlots; ++i)
    {
        LayoutAttachEntry& entry = layout.getAttachEntry(i);
        entry = LayoutAttachEntry{};
        int32_t kind = layout.getWinInfo(i).kind;
        // A slot whose script names no kind follows the user's choice. Slot 2 set to
        // ViewPortOfItsNumber becomes '2' and so m_viewPorts[2]; a slot numbered beyond the view
        // ports becomes empty.
        if (kind == 0 || kind == SplitterLayout::kDefaultKind)
            kind = getViewType(i) == ViewPortOfItsNumber && i < kViewPorts ? '0' + i
                   : getViewType(i) == Library ? SplitterLayout::kLibrary
                                               : SplitterLayout::kEmpty;
        // The range tests stand before used[kind], as the kind is its index.
        if (kind <= 0 || kind >= 128 || used[kind] || kind == SplitterLayout::kEmpty)
            continue;
        used[kind] = true;
        if (kind >= '0' && kind < '0' + kViewPorts)
        {
            entry.window = m_viewPorts[kind - '0'];
            entry.pane_flags = kViewPortPane;
        }
        else if (kind == SplitterLayout::kViewArea && top)
        {
            // While no layout is attached the placeholder keeps the cell; AttachLayout later swaps
            // the splitter in.
            entry.window = m_layoutSplitter ? static_cast<CWnd*>(m_layoutSplitter)
                                            : static_cast<CWnd*>(m_placeholder);
            entry.pane_flags = kOtherPane;
        }
        else if (kind == SplitterLayout::kPropertiesBar && m_propertiesBar)
        {
            entry.window = m_propertiesBar;
            entry.pane_flags = kOtherPane;
            // The editor's own width is the least the pane may have: 200 wide allows up to 440.
            entry.min_width = int(m_propertiesBar->get_editor_size().cx);
            entry.max_width = int(entry.min_width * kPropertiesMaxShare);
        }
        else if (kind == SplitterLayout::kTrackBar && m_trackBar)
        {
            entry.window = m_trackBar;
            entry.pane_flags = kOtherPane;
            // Equal limits fix the height, so the pane cannot be dragged: a bar 100 high gets a
            // pane of 94.
            entry.min_height = entry.max_height = m_trackBar->getHeight() - kTrackBarInset;
        }
        else if (kind == SplitterLayout::kLibrary && Live(m_library))
        {
            entry.window = m_library;
            entry.pane_flags = kOtherPane;
        }
        else if (kind == SplitterLayout::kLibrary || kind == SplitterLayout::kPropertiesBar ||
                 kind == SplitterLayout::kTrackBar)
            // Without its window the cell is an empty pane.
            entry.pane_flags = kOtherPane;
    }
}

void GSplitterFrame::DetachKeepingLibrary(SplitterLayout& layout)
{
    // Asked before the detach, which takes the windows out of the layout. Without the return the
    // library would be left outside its container.
    const bool library = Live(m_library) && layout.IsWindowAttached(m_library);
    layout.DetachLayout(this);
    if (library)
        ReturnLibrary();
}

// Gives the library back its usual pane id and makes it fill its container again. Does nothing if
// either window is gone.
void GSplitterFrame::ReturnLibrary()
{
    if (!Live(m_library) || !Live(m_libraryContainer))
        return;
    m_library->SetParent(m_libraryContainer);
    m_library->SetDlgCtrlID(int(kPaneId));
    CRect inside;
    m_libraryContainer->GetClientRect(&inside);
    m_library->MoveWindow(&inside);
    m_library->ShowWindow(SW_SHOW);
}

// While the library sits in a pane, its container would stand there as an empty window.
void GSplitterFrame::HideLibraryContainerFor(SplitterLayout& layout)
{
    if (Live(m_library) && Live(m_libraryContainer) && layout.IsWindowAttached(m_library))
        m_libraryContainer->ShowWindow(SW_HIDE);
}

void GSplitterFrame::ShowBarsOf(SplitterLayout& layout)
{
    // The bars show in their panes.
    for (CWnd* bar : {static_cast<CWnd*>(m_propertiesBar), static_cast<CWnd*>(m_trackBar)})
        if (bar && layout.IsWindowAttached(bar))
            bar->ShowWindow(SW_SHOW);
}

// Rebuilds the outer tree after a change of style or bars. An attached layout splitter survives:
// it is detached from the old tree and put into the new one by UpdateAttachList. The script has to
// be set before the attach list is filled, because the slots' kinds are read from the layout.
bool GSplitterFrame::AttachTopLayout()
{
    // Single mode has put its own splitter in the layout's place, so the normal arrangement must
    // be back before anything is detached.
    ToggleSingleMode(nullptr, true);
    // Notes which ports are visible and which one is active while they still are; the call with
    // true below picks this up.
    ViewportVisibility(false);
    DetachKeepingLibrary(*m_top);
    DestroyTree(m_topSplitter);
    UpdateTopLayoutScript();
    UpdateAttachList(*m_top);
    m_topSplitter = m_top->AttachLayout(this, nullptr, kPaneId);
    if (m_topSplitter)
        HideLibraryContainerFor(*m_top);
    // The column flag is left out when the properties pane is the first column instead of the
    // last.
    if (m_topSplitter)
        for (GMainSplitter* s = m_topSplitter; s; s = s->GetNext())
            s->SetSplitterFlag((m_topStyle & PropertiesLeft)
                                   ? GMainSplitter::RowsFromLast
                                   : GMainSplitter::RowsFromLast | GMainSplitter::ColumnsFromLast);
    RecalcLayout();
    FillClient();
    if (m_topSplitter)
    {
        m_topSplitter->RecalcLayout();
        ViewportVisibility(true);
        ShowBarsOf(*m_top);
    }
    return m_topSplitter != nullptr;
}

// Makes the layout at `index` the active one, building the top layout first if there is none. An
// index outside the list detaches the present layout, leaves the placeholder in the view area and
// returns false. Sizes of the old layout are not saved here: a caller that wants them kept calls
// SaveActiveLayout first.
bool GSplitterFrame::AttachLayout(int index)
{
    SplitterLayout* layout = getLayout(index);
    if (!m_topSplitter)
        AttachTopLayout();
    ToggleSingleMode(nullptr, true);
    ViewportVisibility(false);
    if (m_active)
        DetachKeepingLibrary(*m_active);
    if (m_layoutSplitter)
    {
        // The placeholder takes the cell before the old tree is destroyed, so the top splitter is
        // not left with a cell without a window. The old splitter need not be parked, as it is
        // destroyed two steps later.
        TakePlace(m_layoutSplitter, m_placeholder, false);
        m_top->ReplaceWindow(m_layoutSplitter, m_placeholder);
        DestroyTree(m_layoutSplitter);
    }
    m_active = nullptr;
    m_activeIndex = -1;
    if (!layout)
    {
        if (m_placeholder)
            m_placeholder->ShowWindow(SW_SHOW);
        return false;
    }
    UpdateAttachList(*layout);
    m_layoutSplitter = layout->AttachLayout(this, nullptr, kPaneId);
    if (m_layoutSplitter)
    {
        m_active = layout;
        m_activeIndex = index;
        HideLibraryContainerFor(*layout);
        for (GMainSplitter* s = m_layoutSplitter; s; s = s->GetNext())
            s->SetSplitterFlag(GMainSplitter::KeepRelative);
        // Normally the splitter replaces the placeholder, which is parked under the frame for the
        // next change. If the top layout does not hold the placeholder, the splitter fills the
        // frame directly.
        if (m_topSplitter && m_top->IsWindowAttached(m_placeholder))
        {
            TakePlace(m_placeholder, m_layoutSplitter, true);
            m_top->ReplaceWindow(m_placeholder, m_layoutSplitter);
        }
        else
        {
            CRect inside;
            GetClientRect(&inside);
            m_layoutSplitter->MoveWindow(&inside);
        }
        m_layoutSplitter->RecalcLayout();
        ViewportVisibility(true);
        ShowBarsOf(*layout);
    }
    return m_layoutSplitter != nullptr;
}

// Shows one window alone, or ends that. While single mode is on, any call ends it, whatever its
// arguments; `leaveOnly` keeps a call made outside single mode from starting it, which lets the
// attach methods call this without a test. A null window means the active pane.
void GSplitterFrame::ToggleSingleMode(CWnd* window, bool leaveOnly)
{
    SplitterLayout* single = getLayout(kSingle);
    if (m_single)
    {
        if (single)
            single->DetachLayout(this);
        // The window goes back under its old parent with its old id, place and visibility. This
        // has to precede DestroyTree, which would destroy it along with the single splitter.
        SingleRecord& r = m_singleRecord;
        if (Live(r.window) && Live(r.parent))
        {
            r.window->SetParent(r.parent);
            r.window->SetDlgCtrlID(r.id);
            r.window->MoveWindow(&r.rect);
            r.window->ShowWindow(r.visible ? SW_SHOW : SW_HIDE);
        }
        if (m_layoutSplitter)
            TakePlace(m_single, m_layoutSplitter, false);
        DestroyTree(m_single);
        r = SingleRecord{};
        ViewportVisibility(true);
        return;
    }
    // With the "Single" layout active there is already just one pane, so there is nothing to
    // enlarge.
    if (leaveOnly || m_activeIndex == kSingle || !single || !m_layoutSplitter)
        return;
    if (!window)
        window = m_layoutSplitter->GetActivePane();
    if (!Live(window))
        return;
    // Must come before m_single is set, because SaveActiveLayout does nothing in single mode.
    SaveActiveLayout();
    // Recorded before the window is hidden and moved, as parent, id, place and visibility all
    // change from here on.
    m_singleRecord = SingleRecord{window, window->GetParent(), window->GetDlgCtrlID(),
                                  PlaceOf(window), window->IsWindowVisible() != FALSE};
    window->ShowWindow(SW_HIDE);
    // Entries of an earlier use are cleared, so that slot 0 alone carries a window.
    for (int i = 0; i < SplitterLayout::kSlots; ++i)
        single->getAttachEntry(i) = LayoutAttachEntry{};
    single->getAttachEntry(0).window = window;
    single->getAttachEntry(0).pane_flags = kViewPortPane;
    m_single = single->AttachLayout(this, nullptr, kPaneId);
    if (m_single)
    {
        // The layout splitter is not parked: it waits hidden under its present parent until the
        // mode ends and it takes the cell back.
        TakePlace(m_layoutSplitter, m_single, false);
        window->SetFocus();
        m_single->RecalcLayout();
        ViewportVisibility(false);
    }
}

void GSplitterFrame::SaveActiveLayout()
{
    // In single mode one pane is missing from the tree; its sizes were saved when the mode began.
    if (m_active && !m_single)
        m_active->SaveWindowSizes(nullptr);
}

void GSplitterFrame::SaveTopLayout()
{
    m_top->SaveWindowSizes(nullptr);
}

// An index outside the list, such as -1, means the active layout; with none active nothing
// happens. This sets the layout's sizes back by its script, and the callers here follow with
// UpdateLayout to show them.
void GSplitterFrame::ResetLayout(int index)
{
    SplitterLayout* layout = getLayout(index);
    if (!layout)
        layout = m_active;
    if (layout)
        layout->ExecuteParamScript();
}

void GSplitterFrame::ResetTopLayout()
{
    m_top->ExecuteParamScript();
}

// Releases each port from its object, resets its state and gives it the remembered kind if it has
// another.
void GSplitterFrame::ResetViewPorts()
{
    for (int i = 0; i < kViewPorts; ++i)
        if (SplitterViewPort* port = m_viewPorts[i])
        {
            port->AttachToObject(nullptr);
            port->reset_state();
            if (port->get_type() != m_viewPortTypes[i])
                port->set_type(m_viewPortTypes[i]);
        }
}

// Called in pairs around a change of panes: with false it records visible ports, active port and
// focus, with true it brings the active view back and records anew. A port that has become visible
// since the record gets its scene invalidated, as it was not on screen in between.
void GSplitterFrame::ViewportVisibility(bool restore)
{
    bool visible[kViewPorts];
    for (int i = 0; i < kViewPorts; ++i)
        visible[i] = Live(m_viewPorts[i]) && m_viewPorts[i]->IsWindowVisible();
    const int stored = m_activePane;
    // The active pane is none (-1) or one of the ports, set only here.
    MRV_CHECK_IN(stored, -1, kViewPorts);
    m_activePane = -1;
    bool reactivated = stored < 0;
    for (int i = 0; i < kViewPorts; ++i)
    {
        if (restore)
        {
            if (!m_wasVisible[i] && visible[i])
                m_viewPorts[i]->invalidate_scene();
            // The search starts at the port that was active and wraps round: from 2 it tries 2, 3,
            // 0, 1 and takes the first visible one. With none stored, -1 would give a negative
            // index, but `reactivated` is then already true and visible[at] is not read.
            const int at = (stored + i) % kViewPorts;
            if (!reactivated && visible[at])
            {
                SetActiveView(m_viewPorts[at]);
                if (m_hadFocus)
                    m_viewPorts[at]->SetFocus();
                m_activePane = at;
                reactivated = true;
            }
        }
        if (m_viewPorts[i] && GetActiveView() == m_viewPorts[i])
        {
            m_activePane = i;
            // Remembered so that a later restore gives the focus back only if a port had it, and
            // does not take it from another window.
            m_hadFocus = ::GetFocus() == m_viewPorts[i]->m_hWnd;
        }
        m_wasVisible[i] = visible[i];
    }
}

// ---------------------------------------------------------------- persistence

std::string GSplitterFrame::Serialize() const
{
    // The order is version, active index, view port kinds, slot choices, top style. With four
    // ports and ten slots that is 1 + 16 * 4 = 65 bytes. The stream of save is another format and
    // has the slot choices before the port kinds.
    std::string bytes(1, char(kVersion));
    PutInt(bytes, m_activeIndex);
    for (int t : m_viewPortTypes)
        PutInt(bytes, t);
    for (int t : m_viewTypes)
        PutInt(bytes, t);
    PutInt(bytes, int32_t(m_topStyle));
    return bytes;
}

// Reads everything into locals first, so a false result leaves the frame as it was. Bytes after
// the expected ones are ignored.
bool GSplitterFrame::Deserialize(const std::string& bytes)
{
    if (bytes.empty())
        return false;
    const uint8_t version = uint8_t(bytes[0]);
    if (version != 1 && version != kVersion)
        return false;
    size_t at = 1;
    int32_t active = 0, portTypes[kViewPorts], viewTypes[SplitterLayout::kSlots], style = 0;
    if (!GetInt(bytes, at, active) || active < -1 || active >= getLayoutCount())
        return false;
    for (int32_t& t : portTypes)
        if (!GetInt(bytes, at, t) || !ValidViewPortType(t))
            return false;
    // Slot choices are not checked for range: UpdateAttachList treats a value it does not know as
    // an empty slot.
    for (int32_t& t : viewTypes)
        if (!GetInt(bytes, at, t))
            return false;
    if (version >= 2 && !GetInt(bytes, at, style))
        return false;
    // Nothing is attached here: an attached layout stays until the next
    // attach.
    if (!m_active)
        m_activeIndex = active;
    std::copy(std::begin(portTypes), std::end(portTypes), m_viewPortTypes);
    std::copy(std::begin(viewTypes), std::end(viewTypes), m_viewTypes);
    // Version 1 carries no style, so the present one stays.
    if (version >= 2)
        m_topStyle = unsigned(style);
    return true;
}

void GSplitterFrame::save(opstream& os)
{
    // Brings the sizes on screen into the active layout before the layouts are written.
    SaveActiveLayout();
    os.writeByte(kVersion);
    os.writeDWord(uint32_t(m_activeIndex));
    os.writeDWord(uint32_t(getLayoutCount()));
    // From here the order must match ReadStoredFrame: layouts, slot choices, port kinds, then
    // projector and state port by port, and the attached objects in a loop of their own at the
    // end.
    for (auto& layout : m_layouts)
        layout->save(os);
    for (int t : m_viewTypes)
        os.writeDWord(uint32_t(t));
    for (int t : m_viewPortTypes)
        os.writeDWord(uint32_t(t));
    for (SplitterViewPort* port : m_viewPorts)
    {
        os << port->getProjectorInfo();
        port->save_state(os);
    }
    for (SplitterViewPort* port : m_viewPorts)
        os.writeStreamablePointer(dynamic_cast<GStreamable*>(port->get_owner()), false);
}

namespace
{
/// A scene window's block as stored, read whole: a frame takes it only
/// once all of it is read, and a reader without a frame reads it all the
/// same without making one.
struct StoredFrame
{
    int32_t active = -1;
    int32_t viewTypes[SplitterLayout::kSlots] = {};
    int32_t portTypes[GSplitterFrame::kViewPorts] = {};
    ProjectorInfo infos[GSplitterFrame::kViewPorts];
    /// Empty for blocks of version 1, which carry no states.
    std::optional<WorldViewPort::StoredState> states[GSplitterFrame::kViewPorts];
    // Null for a port without an object, and also for a stored pointer that is not a GObject.
    GObject* objects[GSplitterFrame::kViewPorts] = {};
};

/// Reads a block into `stored` and its layouts into `layouts` (those
/// beyond them are read and dropped); the active layout is one of
/// `layoutCount`.
void ReadStoredFrame(ipstream& is, StoredFrame& stored, std::vector<SplitterLayout>& layouts,
                     int layoutCount)
{
    // Throws on an unknown version, an active index outside the list or an unknown view kind.
    // `stored` and `layouts` may be half filled by then, which is why callers pass temporaries.
    const uint8_t version = is.readByte();
    stored.active = int32_t(is.readDWord());
    const uint32_t count = is.readDWord();
    is.check();
    if (version < 1 || version > kVersion)
        throw InvalidPStream_Exception(
            mrv::FieldError("The scene window's layout", "version", version, "is unknown."));
    // -1 is allowed and means that no layout was active.
    if (stored.active < -1 || stored.active >= layoutCount)
        throw InvalidPStream_Exception(mrv::FieldError("The scene window's layout", "active layout",
                                                       stored.active, "is none of its list."));
    // Every stored layout holds at least its version, name and ten slots.
    constexpr uint64_t kLeastLayout = 1 + 4 + SplitterLayout::kSlots * 12;
    // Holds the count against the least size before the loop runs: with ten slots a layout takes
    // at least 1 + 4 + 120 = 125 bytes, so a count of 1000 needs 125000.
    is.checkCount(count, kLeastLayout);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Layouts beyond those of the list are read and dropped.
        SplitterLayout dropped;
        (i < layouts.size() ? layouts[i] : dropped).load(is);
    }
    for (int32_t& t : stored.viewTypes)
        t = int32_t(is.readDWord());
    for (int32_t& t : stored.portTypes)
        t = int32_t(is.readDWord());
    is.check();
    for (int32_t t : stored.portTypes)
        if (!ValidViewPortType(t))
            throw InvalidPStream_Exception(
                mrv::FieldError("The scene window", "view kind", t, "is none of the kinds."));
    for (int i = 0; i < GSplitterFrame::kViewPorts; ++i)
    {
        is >> stored.infos[i];
        is.check();
        if (version >= 2)
            stored.states[i] = WorldViewPort::ReadState(is);
    }
    for (GObject*& object : stored.objects)
    {
        object = dynamic_cast<GObject*>(is.readPointer());
        is.check();
    }
}
} // namespace

// Loads into copies of the layouts, so an exception while reading leaves the frame unchanged. A
// block with fewer layouts than the list leaves the remaining ones as they are.
void GSplitterFrame::load(ipstream& is)
{
    std::vector<SplitterLayout> layouts;
    for (auto& l : m_layouts)
        layouts.push_back(*l);
    StoredFrame stored;
    ReadStoredFrame(is, stored, layouts, getLayoutCount());
    // Everything read: the frame takes it.
    for (size_t i = 0; i < layouts.size(); ++i)
        *m_layouts[i] = layouts[i];
    // The layouts were assigned into the existing objects, not replaced, so m_active still points
    // to a valid one for the detach in AttachLayout.
    std::copy(std::begin(stored.viewTypes), std::end(stored.viewTypes), m_viewTypes);
    std::copy(std::begin(stored.portTypes), std::end(stored.portTypes), m_viewPortTypes);
    for (int i = 0; i < kViewPorts; ++i)
        if (SplitterViewPort* port = m_viewPorts[i])
        {
            // The state is empty for a block of version 1. The projector is applied from its own
            // record in either version.
            port->apply_state(stored.states[i]);
            port->setCameraInfo(CameraParameters_Info(stored.infos[i]));
            port->PostProjectorInfo(stored.infos[i]);
            port->AttachToObject(stored.objects[i]);
        }
    // With a window the layout is shown at once, and -1 leaves the placeholder. Without one the
    // index is just kept.
    if (m_hWnd)
        AttachLayout(stored.active);
    else
        m_activeIndex = stored.active;
}

// Moves the stream past one block with the same checks and exceptions as load. The empty vector
// makes every stored layout a dropped one, and kLayouts stands in for the list's length, as there
// is no frame to ask.
void GSplitterFrame::Skip(ipstream& is)
{
    std::vector<SplitterLayout> none;
    StoredFrame stored;
    ReadStoredFrame(is, stored, none, kLayouts);
}
