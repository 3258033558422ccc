/*
 * Runs the area editor, an MDI child window with a combo box bar that picks and renames areas, a
 * contents list below it, and commands that create, copy, load, hide and lock areas. A pick climbs
 * from the combo box through the bar to the window, which keeps the current area and tells
 * listeners through Area's call-backs. Insertions and removals come from the collection's reports,
 * after which the window refills the bar and chooses the current area. A terrain change just marks
 * the map outdated; idle() rebuilds it once rendering has stopped and no object holds the input.
 */
#include "app/object_nodes/terrain/AreaEditorWindow.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/nature/ContentsList.h"
#include "app/object_nodes/terrain/AreaHandlers.h"
#include "app/object_nodes/terrain/AreaListFile.h"
#include "base/GString.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/ObjectClipboard.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <cstring>

// The window constructed last; its destructor clears the pointer only if it still names that
// window.
CAreaEditorWindow* CAreaEditorWindow::s_live = nullptr;
// Zero until the first window has been laid out, which OnGetMinMaxInfo takes as "no limit yet".
CSize CAreaEditorWindow::s_minTrack(0, 0);

namespace
{
/// The bar's style (CBRS_TOP with tips, fly-by, in-place hiding and
/// dynamic size), the window's style and its help id.
constexpr UINT kAreaBarStyle = 0x283C;
constexpr DWORD kAreaWindowStyle = 0x54CF0000;
constexpr UINT kAreaWindowHelp = 12225;
/// The bar's default size and the combo box's place on it.
constexpr int kAreaBarWidth = 200, kAreaBarHeight = 25;
constexpr int kAreaComboLeft = 2, kAreaComboTop = 3, kAreaComboWidth = 196;
/// The gap between the bar's combo box and the contents list.
constexpr int kAreaListGap = 4;
/// The notifications of the window's children.
constexpr unsigned kAreaNoNotice = 4002;
/// An outline needs more points than this to be copied.
constexpr int kAreaCopyPoints = 2;

bool AreaRenderingRuns()
{
    return ViewPortSettings::RenderingRunning();
}

bool AreaInputGrabbed()
{
    return G3D_Object::InputGrabbedBy() != nullptr;
}

Polyangle* AreaOutline(Area* area)
{
    return area ? area->get_region() : nullptr;
}
} // namespace

// ---- the bar -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAreaList, CDialogBar)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CAreaList::CAreaList() = default;
CAreaList::~CAreaList() = default;

// The combo box comes from the dialog template and is subclassed, so that m_combo handles the
// existing control. A failure here makes the window's OnCreate fail as well.
bool CAreaList::insert(CFrameWnd* parent, bool draggable)
{
    if (!Create(parent, IDD_AREA_LIST_BAR, kAreaBarStyle | WS_CHILD | WS_VISIBLE,
                IDD_AREA_LIST_BAR))
        return false;
    CWnd* box = GetDlgItem(IDC_AREA_LIST_COMBO);
    if (!box || !m_combo.SubclassWindow(box->m_hWnd))
        return false;
    m_combo.ModifyStyle(0, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL);
    m_combo.LimitText(kNameLimit);
    m_draggable = draggable;
    return true;
}

// The old selection is dropped before the list is refilled, since it belongs to the previous
// collection.
void CAreaList::set_collection(AreaCollection* areas)
{
    m_areas = areas;
    m_selected = nullptr;
    update_list(nullptr);
}

// Answers -1 for a null area, an unknown one or a missing collection; given to SetCurSel, -1
// clears the selection, so callers need no separate case.
int CAreaList::index_of(Area* area) const
{
    return m_areas && area ? int(m_areas->indexOf(area)) : -1;
}

// Refills the combo box in the collection's order. Other methods rely on row and area index being
// the same number.
void CAreaList::update_list(Area* select)
{
    if (!m_combo.m_hWnd)
        return;
    m_combo.ResetContent();
    if (m_areas)
        for (long i = 0; i < m_areas->getCount(); ++i)
            m_combo.AddString(m_areas->area_at(int(i))->get_name().c_str());
    m_selected = select;
    m_combo.SetCurSel(index_of(select));
}

// Moves the selection without telling the parent: SetCurSel sends no notification, so the window
// can call this from its own select_area without being called back.
void CAreaList::select_area(Area* area)
{
    if (!m_areas || area == get_select_area())
        return;
    m_selected = area;
    if (m_combo.m_hWnd)
        m_combo.SetCurSel(index_of(area));
}

Area* CAreaList::get_select_area() const
{
    return g_cast<Area>(m_selected.get());
}

// Puts the selected area's name into the edit field with its whole text marked, ready to be typed
// over, and scrolls its row to the top. No row stays selected in the list itself.
void CAreaList::OnNeedUpdateSelection()
{
    Area* area = get_select_area();
    const int index = index_of(area);
    if (index < 0 || !m_combo.m_hWnd)
        return;
    m_combo.SetCurSel(-1);
    m_combo.SetWindowText(area->get_name().c_str());
    m_combo.SetEditSel(0, -1);
    m_combo.SetTopIndex(index);
}

BOOL CAreaList::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_areas && LOWORD(wParam) == IDC_AREA_LIST_COMBO)
    {
        switch (HIWORD(wParam))
        {
        case CBN_SELENDOK:
        {
            // The row number is checked against the collection before use, as GetCurSel answers -1
            // when no row is selected.
            const int index = m_combo.GetCurSel();
            if (index >= 0 && index < m_areas->getCount() &&
                m_areas->area_at(index) != get_select_area())
                select_area(m_areas->area_at(index));
            // Sent even when the same area is picked again, because the window then still brings
            // its line in the contents list up to date. The notice travels in the high word of
            // wParam, where the window's OnCommand looks for it.
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), kAreaPicked),
                                    LPARAM(m_hWnd));
            break;
        }
        case CBN_SELENDCANCEL:
            // Leaving the list without a choice puts back the row of the area that is still
            // selected.
            m_combo.SetCurSel(index_of(get_select_area()));
            break;
        case CBN_EDITUPDATE:
            // Typing renames the selected area at once, but not while the list is dropped down.
            if (Area* area = get_select_area(); area && !m_combo.GetDroppedState())
            {
                CString text;
                m_combo.GetWindowText(text);
                if (text.GetLength() > kNameLimit)
                    text = text.Left(kNameLimit);
                if (std::strcmp(text, area->get_own_name().c_str()) != 0)
                {
                    // Read before the row is replaced, because SetCurSel rewrites the edit field
                    // and would move the caret away while the user types. The start is in the low
                    // word and the end in the high word.
                    const DWORD caret = m_combo.GetEditSel();
                    area->set_name(text);
                    const int index = index_of(area);
                    if (index >= 0)
                    {
                        // A combo box cannot change the text of a row, so the row is deleted and
                        // inserted again at the same index, which keeps rows and areas in step.
                        m_combo.DeleteString(UINT(index));
                        m_combo.InsertString(index, text);
                        m_combo.SetCurSel(index);
                    }
                    m_combo.SetEditSel(LOWORD(caret), HIWORD(caret));
                }
            }
            break;
        default:
            break;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

// Without m_draggable the click is dropped here, so the control bar does not start a drag. The
// editor window inserts its bar this way.
void CAreaList::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_draggable)
        CControlBar::OnLButtonDown(flags, point);
}

void CAreaList::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_draggable)
        CControlBar::OnLButtonDblClk(flags, point);
}

// ---- the window --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAreaEditorWindow, CMDIChildWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_CONTEXTMENU()
ON_MESSAGE(CAreaEditorWindow::kDetermineStateMessage, OnDetermineState)
ON_MESSAGE(CAreaEditorWindow::kRedrawMessage, OnRedrawMessage)
ON_COMMAND_RANGE(ID_AREA_HEIGHT_MAP, ID_AREA_HEIGHT_MAP, OnMapType)
ON_COMMAND_RANGE(ID_AREA_FLAT_MAP, ID_AREA_WIREFRAME_MAP, OnMapType)
ON_COMMAND_RANGE(ID_AREA_GOURAUD_MAP, ID_AREA_GOURAUD_MAP, OnMapType)
ON_COMMAND_RANGE(ID_AREA_PHONG_MAP, ID_AREA_PHONG_MAP, OnMapType)
ON_COMMAND_RANGE(ID_AREA_GREY_MAP, ID_AREA_GREY_MAP, OnMapType)
ON_UPDATE_COMMAND_UI(ID_AREA_HEIGHT_MAP, OnUpdateMapType)
ON_UPDATE_COMMAND_UI(ID_AREA_SKELETON_MAP, OnUpdateMapType)
ON_UPDATE_COMMAND_UI(ID_AREA_WIREFRAME_MAP, OnUpdateMapType)
ON_UPDATE_COMMAND_UI(ID_AREA_FLAT_MAP, OnUpdateMapType)
ON_UPDATE_COMMAND_UI(ID_AREA_GOURAUD_MAP, OnUpdateMapType)
ON_UPDATE_COMMAND_UI(ID_AREA_PHONG_MAP, OnUpdateMapType)
ON_UPDATE_COMMAND_UI(ID_AREA_GREY_MAP, OnUpdateMapType)
ON_COMMAND(ID_AREA_SAVE_MAP, OnNoAction)
ON_COMMAND(ID_AREA_REDRAW, OnRedraw)
ON_UPDATE_COMMAND_UI(ID_AREA_REDRAW, OnUpdateWhenNotRendering)
ON_COMMAND(ID_AREA_HIDE_ALL, OnHideAll)
ON_COMMAND(ID_AREA_SHOW_ALL, OnShowAll)
ON_COMMAND(ID_AREA_LOCK_ALL, OnLockAll)
ON_COMMAND(ID_AREA_UNLOCK_ALL, OnUnlockAll)
ON_COMMAND(ID_AREA_HIDE, OnHideArea)
ON_UPDATE_COMMAND_UI(ID_AREA_HIDE, OnUpdateHideArea)
ON_COMMAND(ID_AREA_LOCK, OnLockArea)
ON_UPDATE_COMMAND_UI(ID_AREA_LOCK, OnUpdateLockArea)
ON_COMMAND(ID_AREA_FULL, OnFullArea)
ON_UPDATE_COMMAND_UI(ID_AREA_FULL, OnUpdateWhenNotRendering)
ON_COMMAND(ID_AREA_NEW, OnNewArea)
ON_COMMAND(ID_AREA_COPY, OnCopyArea)
ON_UPDATE_COMMAND_UI(ID_AREA_COPY, OnUpdateCopyArea)
ON_COMMAND(ID_AREA_CUT, OnCutArea)
ON_UPDATE_COMMAND_UI(ID_AREA_CUT, OnUpdateCutArea)
ON_COMMAND(ID_AREA_PASTE, OnPasteArea)
ON_UPDATE_COMMAND_UI(ID_AREA_PASTE, OnUpdatePasteArea)
ON_COMMAND(ID_AREA_LOAD, OnLoadAreas)
ON_COMMAND(ID_AREA_SAVE, OnSaveAreas)
ON_UPDATE_COMMAND_UI(ID_AREA_SAVE, OnUpdateSaveAreas)
ON_COMMAND_RANGE(ID_AREA_ORIGINAL_SIZE, ID_AREA_ZOOM, OnNoActionIn)
ON_UPDATE_COMMAND_UI_RANGE(ID_AREA_ORIGINAL_SIZE, ID_AREA_ZOOM, OnUpdateWhenNotRendering)
ON_COMMAND(ID_AREA_SELECT, OnNoAction)
ON_COMMAND_RANGE(ID_AREA_DELETE_POINT, ID_AREA_MOVE, OnNoActionIn)
ON_UPDATE_COMMAND_UI_RANGE(ID_AREA_DELETE_POINT, ID_AREA_MOVE, OnUpdateWithArea)
ON_COMMAND(ID_AREA_DELETE, OnNoAction)
ON_UPDATE_COMMAND_UI(ID_AREA_DELETE, OnUpdateDeleteArea)
END_MESSAGE_MAP()

CAreaEditorWindow::CAreaEditorWindow(AreaEditBehaviour* behaviour)
    : GIdler(true), m_contents(std::make_unique<CContentsList>()), m_behaviour(behaviour)
{
    if (behaviour)
    {
        // The collection and the mesh are taken from the behaviour once, here; set_collection is
        // the way to change the collection later.
        m_areas = behaviour->get_areas();
        m_mesh = g_cast<RenderableMesh>(static_cast<GObject*>(behaviour->get_owner()));
    }
    // Each registration is identified by reason, function and this pointer, and the destructor has
    // to repeat the same three. One left behind would call into a deleted window.
    Area::RegisterCallback(GAnyReason, &OnAreaCall, this);
    ViewPortSettings::RegisterCallback(GAnyReason, &OnViewportCall, this);
    ZMatrix::RegisterCallback(ZMatrix::skin_rebuilt, &OnTerrainCall, this);
    G3D_Object::RegisterCallback(G3D_Object::child_removed, &OnObjectCall, this);
    s_live = this;
}

CAreaEditorWindow::~CAreaEditorWindow()
{
    // Idle calls and call-backs are stopped before anything else, so none arrives while the window
    // is being taken apart.
    allow_idle(false);
    Area::UnRegisterCallback(GAnyReason, &OnAreaCall, this);
    ViewPortSettings::UnRegisterCallback(GAnyReason, &OnViewportCall, this);
    ZMatrix::UnRegisterCallback(ZMatrix::skin_rebuilt, &OnTerrainCall, this);
    G3D_Object::UnRegisterCallback(G3D_Object::child_removed, &OnObjectCall, this);
    // Listeners still learn which area was current. They receive the window during its
    // destruction, so the pointer must not be kept.
    AreaPickInfo closed{get_current_area(), this};
    Area::EvokeCallback(AreaWindowClosed, &closed);
    if (s_live == this)
        s_live = nullptr;
}

CAreaEditorWindow* CAreaEditorWindow::Get()
{
    return s_live;
}

BOOL CAreaEditorWindow::Create(const char* title, CMDIFrameWnd* parent, const CRect& rect)
{
    if (!CMDIChildWnd::Create(nullptr, title, kAreaWindowStyle, rect, parent))
        return FALSE;
    if (HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME)))
    {
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
    }
    m_nIDHelp = kAreaWindowHelp;
    return TRUE;
}

// Builds the bar, then the contents list below it, and selects the first area. Returning -1 makes
// the creation of the window fail.
int CAreaEditorWindow::OnCreate(LPCREATESTRUCT cs)
{
    // Size messages can arrive while the children are still being made; until m_laidOut is set,
    // OnSize leaves the contents list alone.
    m_laidOut = false;
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_bar.insert(this, false))
        return -1;
    EnableDocking(CBRS_ALIGN_TOP);
    m_bar.m_sizeDefault = CSize(kAreaBarWidth, kAreaBarHeight);
    const int h = combo_height();
    m_bar.combo().MoveWindow(kAreaComboLeft, kAreaComboTop, kAreaComboWidth, h);
    RecalcLayout();
    CRect client;
    GetClientRect(&client);
    m_contents->Create(this, CRect(0, h + kAreaListGap, kMinClientWidth, kMinClientHeight));
    CRect frame;
    GetWindowRect(&frame);
    // Window size less client size is what the frame takes, and the smallest client size is added
    // to it. A window 300 wide with a client width of 284 has 16 of frame, so its least width is
    // kMinClientWidth + 16.
    s_minTrack = CSize(frame.Width() - client.Width() + kMinClientWidth,
                       frame.Height() - client.Height() + kMinClientHeight);
    m_bar.set_collection(m_areas);
    if (m_areas && m_areas->getCount() > 0)
        select_area(m_areas->area_at(0));
    m_laidOut = true;
    return 0;
}

// Answers 0 while the combo box has no window, since the rectangle then stays empty.
int CAreaEditorWindow::combo_height() const
{
    CRect r;
    if (m_bar.m_hWnd && const_cast<CAreaList&>(m_bar).combo().m_hWnd)
        const_cast<CAreaList&>(m_bar).combo().GetWindowRect(&r);
    return r.Height();
}

void CAreaEditorWindow::OnSize(UINT type, int cx, int cy)
{
    CMDIChildWnd::OnSize(type, cx, cy);
    if (!m_laidOut || type == SIZE_MINIMIZED || !m_contents->m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int top = combo_height() + kAreaListGap;
    // The list fills what lies below the combo box. A client area lower than that would give a
    // negative height, which is raised to 0.
    m_contents->MoveWindow(0, top, cx, std::max(0, int(client.bottom) - top));
    m_contents->arrange_list();
}

void CAreaEditorWindow::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CMDIChildWnd::OnGetMinMaxInfo(info);
    // Windows asks for this before WM_CREATE too, when the first window's limit is still zero and
    // the default has to stand.
    if (info && s_minTrack.cx > 0)
        info->ptMinTrackSize = CPoint(s_minTrack.cx, s_minTrack.cy);
}

// The last call a window receives: the object frees itself here. It must therefore be made with
// new, and no pointer to it may be used after DestroyWindow.
void CAreaEditorWindow::PostNcDestroy()
{
    delete this;
}

AreaEditBehaviour* CAreaEditorWindow::get_behavior() const
{
    return g_cast<AreaEditBehaviour>(m_behaviour.get());
}

RenderableMesh* CAreaEditorWindow::get_mesh() const
{
    return g_cast<RenderableMesh>(m_mesh.get());
}

Area* CAreaEditorWindow::get_current_area() const
{
    return g_cast<Area>(m_current.get());
}

// Null as soon as the behaviour is gone, even if the mesh is still there.
Shader* CAreaEditorWindow::get_landscape_shaders() const
{
    RenderableMesh* mesh = get_behavior() ? get_mesh() : nullptr;
    return mesh ? mesh->get_shaders() : nullptr;
}

void CAreaEditorWindow::set_collection(AreaCollection* areas)
{
    // Deselects and announces that before the collection changes, so listeners let go of the old
    // area first. Passing the present collection again is allowed and refreshes the bar.
    select_area(nullptr);
    m_areas = areas;
    m_bar.set_collection(areas);
}

// Makes an area current and announces it; null means none. The early return keeps a repeated
// choice from being announced twice, and m_current is set before the call-back so that a listener
// asking for the current area gets the new one.
void CAreaEditorWindow::select_area(Area* area)
{
    if (area == get_current_area())
        return;
    m_current = area;
    m_bar.select_area(area);
    AreaPickInfo made{area, this};
    Area::EvokeCallback(AreaMadeCurrent, &made);
}

// Makes a newly inserted area current. It does not insert it: the area must already be in the
// collection, because the bar is refilled from there. Unlike select_area it has no early return,
// so the new row always appears.
void CAreaEditorWindow::add_area(Area* area)
{
    if (!area)
        return;
    m_current = area;
    m_bar.update_list(area);
    AreaPickInfo made{area, this};
    Area::EvokeCallback(AreaMadeCurrent, &made);
}

void CAreaEditorWindow::remove_area(Area* area)
{
    GPointer alive(area);
    // A locked area stays. The next current area is not chosen here but in OnAreaRemoved, when the
    // collection reports the removal.
    if (!area || !alive.get() || area->get_locked_state() || !m_areas)
        return;
    const long index = m_areas->indexOf(area);
    if (index >= 0)
        m_areas->delete_area(index);
}

void CAreaEditorWindow::OnAreaRemoved(AreaCollection* areas, Area*, long index)
{
    if (!areas || areas != m_areas)
        return;
    const long count = m_areas->getCount();
    // The area before the removed one becomes current, and for the first or last place it is the
    // last one left. With three areas left, index 2 gives area 1, while 0 and 3 both give area 2.
    if (index < 1 || index >= count)
        index = count;
    if (index > 0)
    {
        Area* next = m_areas->area_at(int(index - 1));
        m_bar.update_list(next);
        // Cleared first, because select_area would return without an announcement if the chosen
        // neighbour were already current.
        m_current = nullptr;
        select_area(next);
    }
    else
    {
        m_bar.update_list(nullptr);
        m_current = nullptr;
    }
    // select_area did not run in this case, so the contents list is emptied directly.
    if (count == 0)
        m_contents->set_area(nullptr);
}

// Shows the behaviour's map under a wait cursor. Only a rebuild clears the outdated mark; a map
// fetched without one leaves it for idle().
void CAreaEditorWindow::change_map(bool rebuild)
{
    AreaEditBehaviour* behaviour = get_behavior();
    if (!behaviour)
        return;
    CWinApp* app = AfxGetApp();
    if (app)
        app->BeginWaitCursor();
    set_map(behaviour->get_map(rebuild));
    if (app)
        app->EndWaitCursor();
    if (rebuild)
        m_mapOutdated = false;
}

void CAreaEditorWindow::change_contents_representation(Contents* contents)
{
    m_contents->change_contents_representation(contents);
}

bool CAreaEditorWindow::editing_allowed() const
{
    return !AreaRenderingRuns() && !AreaInputGrabbed();
}

// Greys the bar and the contents list while editing is not allowed. It may run before either has a
// window, hence the checks.
void CAreaEditorWindow::determine_state()
{
    const BOOL on = editing_allowed();
    if (m_bar.m_hWnd)
        m_bar.EnableWindow(on);
    if (m_contents->m_hWnd)
        m_contents->EnableWindow(on);
}

void CAreaEditorWindow::idle()
{
    AreaEditBehaviour* behaviour = get_behavior();
    // Rebuilding waits for idle time, so several terrain changes in a row cost one new map. The
    // mark stays set while a rendering runs or an object holds the input.
    if (editing_allowed() && behaviour && m_mapOutdated &&
        (behaviour->get_map_type() == AreaEditBehaviour::HeightMap ||
         behaviour->get_map_type() == AreaEditBehaviour::GreyMap))
        change_map(true);
    determine_state();
}

LRESULT CAreaEditorWindow::OnDetermineState(WPARAM, LPARAM)
{
    determine_state();
    return 0;
}

LRESULT CAreaEditorWindow::OnRedrawMessage(WPARAM, LPARAM)
{
    OnRedraw();
    return 0;
}

BOOL CAreaEditorWindow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The high word holds the children's notification code. Menu commands carry 0 there and
    // accelerators 1, so both go on to the base class and the message map.
    switch (HIWORD(wParam))
    {
    case CContentsList::kSelectionChanged:
    {
        AreaPickInfo picked{m_contents->get_current_area(), m_contents->get_selected_contents()};
        Area::EvokeCallback(AreaContentsPicked, &picked);
        return TRUE;
    }
    case CAreaList::kAreaPicked:
    {
        Area* area = m_bar.get_select_area();
        // The bar has already moved its own selection, so the window compares with its current
        // area and announces just a real change. The line in the contents list is marked in either
        // case.
        if (area != get_current_area())
            select_area(area);
        SelectAreaLine(area);
        return TRUE;
    }
    case kAreaNoNotice:
        return TRUE;
    default:
        return CMDIChildWnd::OnCommand(wParam, lParam);
    }
}

BOOL CAreaEditorWindow::PreTranslateMessage(MSG* msg)
{
    // Shift+F10 and a queued context menu message end here: TRUE means handled, so they are not
    // dispatched. The high bit of GetKeyState tells that Shift is down.
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    if ((key && msg->wParam == VK_F10 && (::GetKeyState(VK_SHIFT) & 0x8000)) ||
        msg->message == WM_CONTEXTMENU)
        return TRUE;
    return CMDIChildWnd::PreTranslateMessage(msg);
}

void CAreaEditorWindow::OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd* deactivateWnd)
{
    CMDIChildWnd::OnMDIActivate(activate, activateWnd, deactivateWnd);
    // Announced when this window is the one coming to the front, not when it is left, and not
    // while an object holds the input.
    if (activate && activateWnd == this && !AreaInputGrabbed())
    {
        AreaPickInfo active{get_current_area(), this};
        Area::EvokeCallback(AreaWindowActivated, &active);
    }
}

// ---- call-backs --------------------------------------------------------------------------

void CAreaEditorWindow::OnAreaCall(GCallBackReason reason, void* info, void* data)
{
    auto* self = static_cast<CAreaEditorWindow*>(data);
    const int why = int(reason);
    if (why != Area::ReasonRemoved && why != Area::ReasonInserted)
        return;
    auto* change = static_cast<AreaCallBackInfo*>(info);
    if (!change || !self->m_areas || change->collection != self->m_areas)
        return;
    // Only the window's own collection: temporary ones never make an
    // area current.
    if (why == Area::ReasonRemoved)
        self->OnAreaRemoved(change->collection, change->area, change->index);
    else
        self->add_area(change->area);
}

void CAreaEditorWindow::OnViewportCall(GCallBackReason reason, void* info, void* data)
{
    auto* self = static_cast<CAreaEditorWindow*>(data);
    // Only the reports of a drawing carry the view port's report.
    if (int(reason) != ViewPortSettings::Reason_DrawEnded)
        return;
    const auto* report = static_cast<const ViewPortSettings::Reason_BaseInfo*>(info);
    if (!report || !report->viewport || !self->m_hWnd || !report->full)
        return;
    // Posted rather than called, so the state is read when the message loop runs again and not
    // from inside the drawing's own report.
    if (report->viewport->getRootObject() == G3D_Object::Scene() &&
        int(report->renderer_type) > int(G3D_Object::WhatAutomaticRedraw()))
        self->PostMessage(kDetermineStateMessage, 0, 0);
}

void CAreaEditorWindow::OnTerrainCall(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<CAreaEditorWindow*>(data);
    // The info is the address of a terrain pointer, not the terrain itself.
    ZMatrix* terrain = info ? *static_cast<ZMatrix**>(info) : nullptr;
    AreaEditBehaviour* behaviour = self->get_behavior();
    if (!terrain || !behaviour || static_cast<GObject*>(terrain) != self->m_mesh.get())
        return;
    // The height and grey maps alone are marked outdated by a new terrain skin; the other kinds
    // keep their picture until a redraw is asked for.
    if (behaviour->get_map_type() == AreaEditBehaviour::HeightMap ||
        behaviour->get_map_type() == AreaEditBehaviour::GreyMap)
        self->m_mapOutdated = true;
}

void CAreaEditorWindow::OnObjectCall(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<CAreaEditorWindow*>(data);
    const auto* removed = static_cast<const G3D_Object::RemoveInfo*>(info);
    // The edited mesh has left the scene, so the window closes. DestroyWindow ends in
    // PostNcDestroy, which deletes the object, so nothing may use self after this.
    if (removed && removed->child && self->m_hWnd &&
        static_cast<GObject*>(removed->child) == self->m_mesh.get())
        self->DestroyWindow();
}

// ---- commands ----------------------------------------------------------------------------

void CAreaEditorWindow::OnMapType(UINT id)
{
    AreaEditBehaviour* behaviour = get_behavior();
    if (!behaviour)
        return;
    // The height map is the default and needs no case of its own below.
    AreaEditBehaviour::MapType type = AreaEditBehaviour::HeightMap;
    switch (id)
    {
    case ID_AREA_SKELETON_MAP:
        type = AreaEditBehaviour::SkeletonLineMap;
        break;
    case ID_AREA_WIREFRAME_MAP:
        type = AreaEditBehaviour::WireframeMap;
        break;
    case ID_AREA_FLAT_MAP:
        type = AreaEditBehaviour::FlatMap;
        break;
    case ID_AREA_GOURAUD_MAP:
        type = AreaEditBehaviour::GouraudMap;
        break;
    case ID_AREA_PHONG_MAP:
        type = AreaEditBehaviour::PhongMap;
        break;
    case ID_AREA_GREY_MAP:
        type = AreaEditBehaviour::GreyMap;
        break;
    default:
        break;
    }
    behaviour->set_map_type(type);
    change_map(true);
}

void CAreaEditorWindow::OnUpdateMapType(CCmdUI* ui)
{
    static const struct
    {
        UINT id;
        AreaEditBehaviour::MapType type;
    } kinds[] = {
        {ID_AREA_HEIGHT_MAP, AreaEditBehaviour::HeightMap},
        {ID_AREA_SKELETON_MAP, AreaEditBehaviour::SkeletonLineMap},
        {ID_AREA_WIREFRAME_MAP, AreaEditBehaviour::WireframeMap},
        {ID_AREA_FLAT_MAP, AreaEditBehaviour::FlatMap},
        {ID_AREA_GOURAUD_MAP, AreaEditBehaviour::GouraudMap},
        {ID_AREA_PHONG_MAP, AreaEditBehaviour::PhongMap},
        {ID_AREA_GREY_MAP, AreaEditBehaviour::GreyMap},
    };
    AreaEditBehaviour* behaviour = get_behavior();
    // The check mark follows the behaviour's map type, so one entry is checked at a time, and none
    // once the behaviour is gone.
    for (const auto& kind : kinds)
        if (kind.id == ui->m_nID)
            ui->SetCheck(behaviour && behaviour->get_map_type() == kind.type ? 1 : 0);
}

void CAreaEditorWindow::OnRedraw()
{
    change_map(true);
}

void CAreaEditorWindow::OnUpdateWhenNotRendering(CCmdUI* ui)
{
    ui->Enable(!AreaRenderingRuns());
}

namespace
{
// Applies a change to the areas from the last to the first; a null collection is skipped. The
// count is read once, so the change must not insert or remove areas.
template <class F> void EveryAreaFromTheLast(AreaCollection* areas, F change)
{
    if (areas)
        for (long i = areas->getCount() - 1; i >= 0; --i)
            change(*areas->area_at(int(i)));
}
} // namespace

void CAreaEditorWindow::OnHideAll()
{
    EveryAreaFromTheLast(m_areas, [](Area& a) { a.set_hidden(true); });
}

void CAreaEditorWindow::OnShowAll()
{
    EveryAreaFromTheLast(m_areas, [](Area& a) { a.set_hidden(false); });
}

void CAreaEditorWindow::OnLockAll()
{
    EveryAreaFromTheLast(m_areas, [](Area& a) { a.set_locked(true); });
}

void CAreaEditorWindow::OnUnlockAll()
{
    EveryAreaFromTheLast(m_areas, [](Area& a) { a.set_locked(false); });
}

void CAreaEditorWindow::OnHideArea()
{
    if (Area* area = get_current_area())
        area->set_hidden(!area->get_hidden_state());
}

void CAreaEditorWindow::OnUpdateHideArea(CCmdUI* ui)
{
    Area* area = get_current_area();
    ui->Enable(area && !AreaRenderingRuns());
    // A disabled entry keeps the check mark it had.
    if (area && !AreaRenderingRuns())
        ui->SetCheck(area->get_hidden_state() ? 1 : 0);
}

void CAreaEditorWindow::OnLockArea()
{
    if (Area* area = get_current_area())
        area->set_locked(!area->get_locked_state());
}

void CAreaEditorWindow::OnUpdateLockArea(CCmdUI* ui)
{
    Area* area = get_current_area();
    ui->Enable(area && !AreaRenderingRuns());
    if (area && !AreaRenderingRuns())
        ui->SetCheck(area->get_locked_state() ? 1 : 0);
}

void CAreaEditorWindow::new_area(bool full)
{
    // The old area is deselected even if there turns out to be no collection for a new one.
    select_area(nullptr);
    if (!m_areas)
        return;
    auto* outline = new Polyangle(RGB_Color(255, 0, 0), 0);
    // The outline of a full area is the unit square, its corners given in order around it.
    // Otherwise the outline starts empty, to be drawn by the user.
    if (full)
        for (const Vector2D& p : {Vector2D(0, 0), Vector2D(1, 0), Vector2D(1, 1), Vector2D(0, 1)})
            outline->add_point_data(p);
    auto* area = new Area(outline);
    const GString format(g_hAppModule, IDS_AREA_NEW_NAME);
    char name[64];
    // Starts one above the number of areas and counts up until no area has the name. With two
    // areas named by 1 and 3, the first try is 3, which is taken, and 4 is used.
    for (long n = m_areas->getCount() + 1;; ++n)
    {
        std::snprintf(name, sizeof name, format.c_str(), int(n));
        bool used = false;
        for (long i = m_areas->getCount() - 1; i >= 0 && !used; --i)
            used = std::strcmp(m_areas->area_at(int(i))->get_own_name().c_str(), name) == 0;
        if (!used)
            break;
    }
    // Named before the insertion, so the bar's refill already finds the name.
    area->set_name(name);
    // Inserting announces the area, which makes it current here.
    m_areas->insert_area(area);
    // Covers the case where the insertion's report did not make the area current.
    if (get_current_area() != area)
        add_area(area);
}

void CAreaEditorWindow::OnNewArea()
{
    new_area(false);
}

void CAreaEditorWindow::OnFullArea()
{
    new_area(true);
}

void CAreaEditorWindow::OnCopyArea()
{
    Area* area = get_current_area();
    Polyangle* outline = AreaOutline(area);
    // An outline of two points or fewer encloses nothing, so three is the least that is copied.
    if (outline && outline->count() > kAreaCopyPoints)
        Clipboard::put(area);
}

void CAreaEditorWindow::OnUpdateCopyArea(CCmdUI* ui)
{
    Polyangle* outline = AreaOutline(get_current_area());
    ui->Enable(!AreaRenderingRuns() && outline && outline->count() > kAreaCopyPoints);
}

void CAreaEditorWindow::OnCutArea()
{
    Area* area = get_current_area();
    Polyangle* outline = AreaOutline(area);
    if (!outline || outline->count() <= kAreaCopyPoints || area->get_locked_state())
        return;
    // The copy has to come first, while the area is still in the collection.
    OnCopyArea();
    remove_area(area);
}

void CAreaEditorWindow::OnUpdateCutArea(CCmdUI* ui)
{
    Area* area = get_current_area();
    Polyangle* outline = AreaOutline(area);
    // The outline is null whenever the area is, so testing it first keeps the lock from being
    // asked of a null area.
    ui->Enable(!AreaRenderingRuns() && outline && outline->count() > kAreaCopyPoints &&
               !area->get_locked_state());
}

void CAreaEditorWindow::OnPasteArea()
{
    GStreamable* pasted = Clipboard::get();
    auto* area = g_cast<Area>(pasted);
    if (!area || !m_areas)
    {
        // The clipboard can hold another kind of object. What it handed out and the collection
        // does not take is destroyed here.
        if (pasted)
            GStreamable::destroy(pasted);
        return;
    }
    m_areas->insert_area(area);
    if (get_current_area() != area)
        add_area(area);
}

void CAreaEditorWindow::OnUpdatePasteArea(CCmdUI* ui)
{
    ui->Enable(!AreaRenderingRuns() && !Clipboard::isEmpty());
}

void CAreaEditorWindow::OnLoadAreas()
{
    // Deselected before the file is asked for, so a load that yields nothing also leaves no area
    // current.
    select_area(nullptr);
    AreaCollection* loaded = arealist::AskAndRead();
    if (!loaded)
        return;
    if (!m_areas)
    {
        // Nothing to take them: the file's areas go.
        GStreamable::destroy(loaded);
        return;
    }
    AreaCollection* areas = m_areas;
    Area* first = arealist::TakeOver(loaded, *areas);
    // Areas arriving one by one may each have been made current. Setting the same collection again
    // clears that and refills the bar once, and then the first loaded area is selected.
    set_collection(areas);
    if (first)
        select_area(first);
}

void CAreaEditorWindow::OnSaveAreas()
{
    if (m_areas)
        arealist::AskAndSave(*m_areas, this);
}

void CAreaEditorWindow::OnUpdateSaveAreas(CCmdUI* ui)
{
    ui->Enable(get_current_area() && !AreaRenderingRuns());
}

void CAreaEditorWindow::OnUpdateWithArea(CCmdUI* ui)
{
    ui->Enable(get_current_area() && !AreaRenderingRuns());
}

void CAreaEditorWindow::OnUpdateDeleteArea(CCmdUI* ui)
{
    Area* area = get_current_area();
    // Unlike the other editing commands, deleting also needs the area to be unlocked.
    ui->Enable(area && !AreaRenderingRuns() && !area->get_locked_state());
}
