/*
 * Shows a landscape's post-process modifiers as rows with check boxes and turns what the user does
 * there into commands: a check box switches a modifier, while the buttons and dragging swap two
 * priorities. A row stores its modifier's address, which is looked up among the landscape's
 * current modifiers before it is used. The rows are rebuilt after a swap, so code that spans
 * several swaps keeps modifiers and not row numbers. While the code itself changes rows, m_filling
 * is raised so that the list's notifications are not taken for clicks. The page creates the
 * controls in init once its dialog item is bound, and ends the drop registration in deinit.
 */
#include "app/painter/LandPriorities.h"

#include "app/AppResource.h"
#include "app/painter/ModifierCommands.h"
#include "gui/NamesMapper.h"
#include "gui/responders/GMover.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{
/// The column's text.
const char* const kPrioritiesColumn = "Modifiers";
/// The room the column leaves of the list's width beside a scroll bar.
constexpr int kPrioritiesColumnMargin = 2;
/// The buttons' height, the room the list leaves them and their gap.
constexpr int kPrioritiesButtonHeight = 18, kPrioritiesButtonRoom = 20, kPrioritiesButtonGap = 4;
/// The check-box states of a list item.
constexpr unsigned kPrioritiesUnchecked = 1, kPrioritiesChecked = 2;
/// The item states that follow a modifier through a swap.
constexpr UINT kPrioritiesKeptStates = LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED;
/// The drag's data type.
constexpr unsigned long kPrioritiesRowDrag = 0;

const unsigned short gLandPriorityFormat =
    static_cast<unsigned short>(RegisterClipboardFormatA("MV_LANDPRIORITY"));

// The list keeps the check box as a state image number inside the item state; the mask isolates
// those bits, so the selection and focus do not disturb the comparison.
bool PrioritiesRowChecked(const CListCtrl& list, int row)
{
    return list.GetItemState(row, LVIS_STATEIMAGEMASK) ==
           UINT(INDEXTOSTATEIMAGEMASK(kPrioritiesChecked));
}

/// The row's modifier while the landscape still has it; null otherwise, so
/// that a row left from a modifier since gone is never used.
MeshModifierBehaviour* PrioritiesRowModifier(const CListCtrl& list, int row, ZMatrix* landscape)
{
    if (!landscape || row < 0 || row >= list.GetItemCount())
        return nullptr;
    // The stored address is compared with the current modifiers and not followed, so a stale one
    // does no harm here.
    const auto data = list.GetItemData(row);
    TGSortedVector<TMeshModifierBehaviour> modifiers;
    MeshModifierBehaviour::get_post_process_modifiers(landscape, modifiers);
    for (long i = 0; i < modifiers.getCount(); ++i)
        if (MeshModifierBehaviour* modifier = modifiers.at(i).get();
            modifier && DWORD_PTR(modifier) == data)
            return modifier;
    return nullptr;
}

/// Raises a flag for its scope.
class PrioritiesFilling
{
public:
    // The former value is kept and put back, so an inner scope does not lower a flag that an outer
    // one has raised.
    explicit PrioritiesFilling(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~PrioritiesFilling() { m_flag = m_was; }
    PrioritiesFilling(const PrioritiesFilling&) = delete;
    PrioritiesFilling& operator=(const PrioritiesFilling&) = delete;

private:
    bool& m_flag;
    bool m_was;
};
} // namespace

// ---------------------------------------------------------------- the list

BEGIN_MESSAGE_MAP(GPrioritiesListBox, CWnd)
ON_NOTIFY(LVN_ITEMCHANGED, GPrioritiesListBox::kListId, OnItemChanged)
ON_NOTIFY(LVN_BEGINDRAG, GPrioritiesListBox::kListId, OnBeginDrag)
ON_BN_CLICKED(GPrioritiesListBox::kUpId, OnUp)
ON_BN_CLICKED(GPrioritiesListBox::kDownId, OnDown)
END_MESSAGE_MAP()

GPrioritiesListBox::GPrioritiesListBox() = default;
GPrioritiesListBox::~GPrioritiesListBox()
{
    // Gone with its children while their objects still live.
    Revoke();
    if (GetSafeHwnd())
        DestroyWindow();
}

unsigned short GPrioritiesListBox::DragFormat()
{
    return gLandPriorityFormat;
}

void GPrioritiesListBox::init()
{
    // Nothing is done before the control has its window, nor on a second call once the list
    // exists.
    if (!GetSafeHwnd() || m_list.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // In a client 100 high and 200 wide the list ends at 80, the buttons reach from 82 to 100, and
    // they span 0 to 96 and 104 to 200.
    const CRect listRect(client.left, client.top, client.right,
                         client.bottom - kPrioritiesButtonRoom);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_LIST | LVS_SHOWSELALWAYS, listRect, this,
                  kListId);
    // The check box style comes before the first fill, because the list supplies the state images
    // 1 and 2 that fillList sets through this style.
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    CRect inside;
    m_list.GetClientRect(&inside);
    m_list.InsertColumn(0, kPrioritiesColumn, LVCFMT_LEFT,
                        inside.Width() - GetSystemMetrics(SM_CXVSCROLL) - kPrioritiesColumnMargin);
    const int buttonsTop = client.bottom - kPrioritiesButtonHeight;
    const int middle = client.right / 2;
    m_up.Create("Up", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                CRect(client.left, buttonsTop, middle - kPrioritiesButtonGap, client.bottom), this,
                kUpId);
    m_down.Create("Down", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                  CRect(middle + kPrioritiesButtonGap, buttonsTop, client.right, client.bottom),
                  this, kDownId);
    if (CFont* font = GetFont())
    {
        m_up.SetFont(font);
        m_down.SetFont(font);
    }
    // The list is registered as the drop target; dropRow hands the drop point to its HitTest
    // unchanged.
    Register(&m_list);
    // A landscape set before the list existed is shown now, since fillList returned early at that
    // time.
    fillList();
}

void GPrioritiesListBox::deinit()
{
    Revoke();
}

void GPrioritiesListBox::setLandscape(ZMatrix* landscape)
{
    m_landscape = landscape;
    if (!landscape)
        m_landscape.reset();
    fillList();
}

void GPrioritiesListBox::fillList()
{
    if (!m_list.GetSafeHwnd())
        return;
    // Inserting an item and setting its box both send LVN_ITEMCHANGED. Without the flag, a new row
    // whose box is not yet checked would differ from its enabled modifier and switch it off.
    PrioritiesFilling filling(m_filling);
    // Rows are removed before the landscape is tested, so that no landscape means an empty list.
    m_list.DeleteAllItems();
    ZMatrix* landscape = m_landscape.get();
    if (!landscape)
        return;
    TGSortedVector<TMeshModifierBehaviour> modifiers;
    MeshModifierBehaviour::get_post_process_modifiers(landscape, modifiers);
    for (long i = 0; i < modifiers.getCount(); ++i)
    {
        MeshModifierBehaviour* modifier = modifiers.at(i).get();
        if (!modifier)
            continue;
        char number[32];
        std::snprintf(number, sizeof number, " (%u)", unsigned(modifier->get_value()));
        const CString text = NamesMapper::user_name_for(modifier->getMetaClass()) + number;
        // The data comes with the item, before its check box is set.
        const int item = m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, m_list.GetItemCount(), text, 0,
                                           0, 0, LPARAM(modifier));
        m_list.SetItemState(item,
                            INDEXTOSTATEIMAGEMASK(modifier->get_enabled() ? kPrioritiesChecked
                                                                          : kPrioritiesUnchecked),
                            LVIS_STATEIMAGEMASK);
    }
}

void GPrioritiesListBox::OnItemChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    // This notification comes for selection and focus changes as well; applyCheckBoxes then finds
    // no box that differs and does nothing.
    if (!m_filling)
        applyCheckBoxes();
}

// Finds the clicked box by comparing each row with its modifier's state, so the notification's own
// data is not needed. It stops after one command, as the walk does not go on over a landscape that
// has just changed.
void GPrioritiesListBox::applyCheckBoxes()
{
    for (int row = 0; row < m_list.GetItemCount(); ++row)
    {
        MeshModifierBehaviour* modifier = PrioritiesRowModifier(m_list, row, m_landscape.get());
        if (!modifier || PrioritiesRowChecked(m_list, row) == modifier->get_enabled())
            continue;
        auto* command = new TurnoffLandscapeModifierCommand;
        command->Set(modifier);
        command->Do();
        return;
    }
}

// Exchanges the priorities of the modifiers in rows a and b. If either row no longer leads to a
// living modifier, nothing is swapped.
void GPrioritiesListBox::swapPriorities(int a, int b)
{
    MeshModifierBehaviour* first = PrioritiesRowModifier(m_list, a, m_landscape.get());
    MeshModifierBehaviour* second = PrioritiesRowModifier(m_list, b, m_landscape.get());
    if (!first || !second)
        return;
    // The states are stored by modifier because fillList deletes the items and their selection
    // with them. If B is selected in A, B, C and rows 1 and 0 are swapped, the order becomes B, A,
    // C and the selection must return at row 0.
    std::vector<std::pair<MeshModifierBehaviour*, UINT>> states;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        states.emplace_back(PrioritiesRowModifier(m_list, row, m_landscape.get()),
                            m_list.GetItemState(row, kPrioritiesKeptStates));
    auto* command = new SwapModifierPriorityCommand;
    command->Set(first, second);
    command->Do();
    // The rows in the new order; the states follow their modifiers.
    fillList();
    // The flag raised by fillList fell when it returned, and setting the states sends
    // notifications again.
    PrioritiesFilling filling(m_filling);
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        for (const auto& [modifier, state] : states)
            if (modifier == PrioritiesRowModifier(m_list, row, m_landscape.get()))
                m_list.SetItemState(row, state, kPrioritiesKeptStates);
}

void GPrioritiesListBox::moveSelectedUp()
{
    moveSelected(-1);
}

void GPrioritiesListBox::moveSelectedDown()
{
    moveSelected(1);
}

// Moves the selected modifiers one row, up for -1 and down for 1, by swapping each with its
// neighbour. Fewer than two rows or an empty selection leave the order alone.
void GPrioritiesListBox::moveSelected(int step)
{
    const int count = m_list.GetSafeHwnd() ? m_list.GetItemCount() : 0;
    if (count < 2 || m_list.GetSelectedCount() == 0)
        return;
    // The selected modifiers before the first swap, walked from the end
    // they move towards.
    std::vector<MeshModifierBehaviour*> selected;
    for (int row = 0; row < count; ++row)
        if (m_list.GetItemState(row, LVIS_SELECTED))
            selected.push_back(PrioritiesRowModifier(m_list, row, m_landscape.get()));
    // The leading modifier must go first. With B and C of A, B, C, D moving down, C passes D and
    // then B passes D, giving A, D, B, C. Starting with B would swap B and C and then swap them
    // back.
    if (step > 0)
        std::reverse(selected.begin(), selected.end());
    // The last modifier that could not move. A selected one right behind it stays as well, so a
    // block at the end keeps its order: with A and B selected in A, B, C, moving up leaves A at
    // the top, and B does not pass it.
    MeshModifierBehaviour* blocked = nullptr;
    for (MeshModifierBehaviour* modifier : selected)
    {
        int row = -1;
        // The row is searched anew for each modifier, because the swaps before it have rebuilt the
        // list. One that is not found leaves -1 and is treated as unable to move.
        for (int r = 0; r < m_list.GetItemCount(); ++r)
            if (PrioritiesRowModifier(m_list, r, m_landscape.get()) == modifier)
                row = r;
        const int next = row + step;
        const bool atEnd = row < 0 || next < 0 || next >= m_list.GetItemCount();
        if (atEnd || (blocked && PrioritiesRowModifier(m_list, next, m_landscape.get()) == blocked))
        {
            blocked = modifier;
            continue;
        }
        // A gap ends the blocking: with A and C selected in A, B, C, D, moving up holds A, but C
        // still passes B.
        blocked = nullptr;
        swapPriorities(row, next);
    }
}

void GPrioritiesListBox::OnUp()
{
    moveSelectedUp();
}

void GPrioritiesListBox::OnDown()
{
    moveSelectedDown();
}

void GPrioritiesListBox::OnBeginDrag(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* view = reinterpret_cast<const NMLISTVIEW*>(header);
    if (view->iItem < 0)
        return;
    // The mover carries the row number as its data and this control as its sender; ownRow checks
    // the sender and OnDrop reads the number back.
    GMover mover(this, kPrioritiesRowDrag, static_cast<unsigned long>(view->iItem));
    mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, DragFormat());
}

// Gives the row a drop is meant for, or -1 for no target. The label and the check box count as
// hits on a row.
int GPrioritiesListBox::dropRow(CPoint point) const
{
    if (!m_list.GetSafeHwnd())
        return -1;
    UINT flags = 0;
    const int row = m_list.HitTest(point, &flags);
    if (row >= 0 && (flags & (LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)))
        return row;
    // Empty space inside the list stands for the last row: 5 rows give 4, and an empty list gives
    // -1. The comparison is exact, so a point outside the client area is no target.
    if (row < 0 && flags == LVHT_NOWHERE)
        return m_list.GetItemCount() - 1;
    return -1;
}

GMover* GPrioritiesListBox::ownRow(COleDataObject* data)
{
    // A row of another list names a row of that list only.
    GMover* mover = GMover::GetMover(data, DragFormat());
    return mover && mover->get_sender() == this && mover->get_data_type() == kPrioritiesRowDrag
               ? mover
               : nullptr;
}

// The point plays no part here, so the cursor shows a move anywhere over the list for a row of its
// own; the place is judged at the drop.
DROPEFFECT GPrioritiesListBox::OnDragEnter(COleDataObject* data, DWORD, CPoint)
{
    return ownRow(data) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

DROPEFFECT GPrioritiesListBox::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragEnter(data, keyState, point);
}

BOOL GPrioritiesListBox::OnDrop(COleDataObject* data, DROPEFFECT, CPoint point)
{
    GMover* mover = ownRow(data);
    if (!mover)
        return FALSE;
    const int target = dropRow(point);
    // A drop swaps two rows and does not insert between them: row 0 dropped on row 3 calls
    // swapPriorities(0, 3). Without a target nothing is swapped, yet the drop still counts as
    // handled.
    if (target >= 0)
        swapPriorities(int(mover->get_data()), target);
    return TRUE;
}

// ---------------------------------------------------------------- the page

BEGIN_MESSAGE_MAP(GLandPrioritiesPEPage, PEPage)
ON_WM_DESTROY()
END_MESSAGE_MAP()

GLandPrioritiesPEPage::GLandPrioritiesPEPage(CWnd* parent)
    : PEPage(IDD_LAND_PRIORITIES_PAGE, parent)
{
}

// This may come before the dialog exists; the control then keeps the landscape until init fills
// the list.
void GLandPrioritiesPEPage::setLandscape(ZMatrix* landscape)
{
    m_priorities.setLandscape(landscape);
}

void GLandPrioritiesPEPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // Binds the control object to the dialog's item, which gives it the window that init requires.
    DDX_Control(dx, IDC_LAND_PRIORITIES, m_priorities);
}

BOOL GLandPrioritiesPEPage::OnInitDialog()
{
    PEPage::OnInitDialog();
    // The base call comes first, since it runs the data exchange that binds m_priorities; init
    // would otherwise return without creating anything.
    m_priorities.init();
    // FALSE tells the dialog manager not to set the default focus.
    return FALSE;
}

void GLandPrioritiesPEPage::OnDestroy()
{
    // The registration ends while the list's window still exists, as child windows are destroyed
    // after their parent has received WM_DESTROY.
    m_priorities.deinit();
    PEPage::OnDestroy();
}
