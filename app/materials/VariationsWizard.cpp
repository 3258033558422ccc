/*
 * Runs a dialog that shows the variants held by a Variator in picture slots and lets the user
 * mutate, crossbreed, select, render and drag them. Slot 0 is the initial variant, the sample
 * slots follow, and kCurrent is the variant from which mutations start. Tree marks and the slider
 * are written into the variator's channel records, and update_image fetches the resulting
 * pictures. The first data exchange fills the controls through initiate. The object owns its
 * variator and deletes itself after its window is gone, so it must be created with new.
 */
#include "app/materials/VariationsWizard.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/ObjectRepresentation.h"
#include "app/materials/Variator.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GMover.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxgdi.h"
#include "platform/windows_ui.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/viewports/GViewportOptionsDialog.h"

#include <algorithm>
#include <memory>
#include <vector>

BEGIN_MESSAGE_MAP(VariationsWizard, GDialog)
ON_CBN_SELCHANGE(IDC_VW_VIEW, OnViewChanged)
ON_BN_CLICKED(IDC_VW_ALL_ON, OnAllOn)
ON_BN_CLICKED(IDC_VW_ALL_OFF, OnAllOff)
ON_BN_CLICKED(IDC_VW_INVERT, OnInvert)
ON_WM_VSCROLL()
ON_NOTIFY(NM_CLICK, IDC_VW_CHANNELS, OnTreeClick)
ON_COMMAND(IDC_VW_TAKE_CHECKS, OnTakeChecks)
ON_COMMAND(IDC_VW_CURRENT, OnCurrentClicked)
ON_BN_CLICKED(IDC_VW_CUSTOM_OPTIONS, OnCustomOptions)
ON_COMMAND(ID_VW_RUN_MUTATION, OnRunMutation)
ON_COMMAND(ID_VW_CROSSBREED, OnCrossbreed)
ON_UPDATE_COMMAND_UI(ID_VW_CROSSBREED, OnUpdateCrossbreed)
ON_COMMAND(ID_VW_RENDER_X2, OnRenderX2)
ON_COMMAND(ID_VW_RENDER_X3, OnRenderX3)
ON_COMMAND(ID_VW_RENDER_X4, OnRenderX4)
ON_COMMAND(ID_VW_RENDER_CUSTOM, OnRenderCustom)
ON_COMMAND(ID_VW_SET_CUSTOM_RESOLUTION, OnSetCustomResolution)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace
{
/// The picture control of each slot.
constexpr unsigned kWizardViewIds[VariationsWizard::kSlots] = {
    IDC_VW_INITIAL, IDC_VW_SAMPLE1, IDC_VW_SAMPLE2, IDC_VW_SAMPLE3, IDC_VW_SAMPLE4,
    IDC_VW_SAMPLE5, IDC_VW_SAMPLE6, IDC_VW_SAMPLE7, IDC_VW_SAMPLE8, IDC_VW_CURRENT};
const char* const kWizardSampleCounts[] = {"2", "3", "4", "5", "6", "7", "8"};
constexpr int kDiversitySteps = 100;
constexpr int kInitialDiversity = 50;
constexpr int kTreeItemHeight = 14;
constexpr int kStateImageSize = 12;
const COLORREF kSelectedFrame = RGB(64, 175, 64);
const COLORREF kPlainFrame = RGB(64, 64, 64);
constexpr DROPEFFECT kWizardDragEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE;

/// The "Viewport Options" dialog for a size alone: its switches are off.
class WizardSizeDialog : public GViewportOptionsDialog
{
public:
    WizardSizeDialog(int width, int height, CWnd* parent) : GViewportOptionsDialog(nullptr, parent)
    {
        // The base class's size fields serve as input and output: they are set before the dialog
        // runs, and OnSetCustomResolution reads them after OK.
        m_width = UINT(width);
        m_height = UINT(height);
    }

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = GViewportOptionsDialog::OnInitDialog();
        for (int id : {IDC_WVP_DISABLED, IDC_WVP_DRAW_AXES, IDC_WVP_DRAW_GRID, IDC_WVP_DRAW_MAP})
            if (CWnd* box = GetDlgItem(id))
                box->EnableWindow(FALSE);
        return result;
    }
};

/// The tree items below `item`, recursively, take the mark and the flag.
void MarkBelow(CTreeCtrl& tree, HTREEITEM item, BOOL check)
{
    // The item itself is left alone; its caller has already dealt with it.
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
    {
        // Setting a mark from code raises no click notification, so the channel's flag has to be
        // set along with it.
        tree.SetCheck(child, check);
        if (auto* channel = reinterpret_cast<VariatorChannelInfo*>(tree.GetItemData(child)))
            channel->enabled = check != FALSE;
        MarkBelow(tree, child, check);
    }
}
} // namespace

VariationsWizard::VariationsWizard(Variator* variator, CWnd* parent)
    : GDialog(g_hAppModule, unsigned(IDD_VARIATIONS_WIZARD), parent), m_variator(variator)
{
    construct();
}

VariationsWizard::VariationsWizard(Variator* variator, HINSTANCE module, CWnd* parent)
    : GDialog(module, unsigned(IDD_VARIATIONS_WIZARD), parent), m_variator(variator)
{
    construct();
}

void VariationsWizard::construct()
{
    // Runs from the constructors, before there is a window, so it touches no controls.
    for (GPixelMapView& view : m_views)
        view.set_draw_type(GPixelMapView::Fill);
    // One variant per slot, so slot numbers serve directly as the variator's variant numbers.
    if (m_variator)
        m_variator->init_variants_storage(kSlots);
}

VariationsWizard::~VariationsWizard()
{
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_variator;
}

CString VariationsWizard::text_of(unsigned id) const
{
    CString text;
    text.LoadString(id);
    return text;
}

CString VariationsWizard::selected_text(CComboBox& combo)
{
    CString text;
    if (!combo.GetSafeHwnd())
        return text;
    const int at = combo.GetCurSel();
    // GetCurSel gives -1 when no list entry is chosen; the text in the box's edit field is taken
    // then.
    if (at >= 0)
        combo.GetLBText(at, text);
    else
        combo.GetWindowText(text);
    return text;
}

// ---------------------------------------------------------------- selection

void VariationsWizard::select_sample(int slot, bool toggle)
{
    // view_by_point's -1 for a miss ends here, so a click beside the views keeps the selection.
    if (slot < 0 || slot >= kSlots)
        return;
    // A slot without a picture cannot be selected, and a click on it leaves the other slots' marks
    // as they are. With a picture, a toggle changes this slot alone, and a plain click makes it
    // the single selection.
    if (!m_views[slot].map())
        m_selected[slot] = false;
    else if (toggle)
        m_selected[slot] = !m_selected[slot];
    else
    {
        std::fill(std::begin(m_selected), std::end(m_selected), false);
        m_selected[slot] = true;
    }
    // No erase is needed, because OnPaint draws the new frames exactly over the old ones.
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

int VariationsWizard::n_selected() const
{
    return int(std::count(std::begin(m_selected), std::end(m_selected), true));
}

int VariationsWizard::first_selected() const
{
    for (int slot = 0; slot < kSlots; ++slot)
        if (m_selected[slot])
            return slot;
    return -1;
}

int VariationsWizard::get_n_active_samples()
{
    // Runs the whole data exchange, so the diversity and the fit switch are refreshed as well as
    // the sample count.
    if (GetSafeHwnd())
        UpdateData(TRUE);
    // Just the first character counts: "8" gives 8, "12" gives 1, and an empty text gives 0.
    const int n = m_samplesText.IsEmpty() ? 0 : m_samplesText[0] - '0';
    // Whatever is typed, only the eight sample views exist.
    return std::clamp(n, 0, kSamples);
}

int VariationsWizard::get_rendering_type()
{
    // Without a selection GetCurSel is -1, which becomes the first renderer.
    return m_renderingBox.GetSafeHwnd() ? std::max(0, m_renderingBox.GetCurSel()) : 0;
}

int VariationsWizard::view_by_point(CPoint point)
{
    for (int slot = 0; slot < kSlots; ++slot)
    {
        if (!m_views[slot].GetSafeHwnd())
            continue;
        CRect r;
        m_views[slot].GetWindowRect(&r);
        // Window rectangles are in screen coordinates, while the point is in the dialog's client
        // coordinates.
        ScreenToClient(&r);
        if (r.PtInRect(point))
        {
            // A hit is also remembered as the slot for later menu commands, which carry no
            // position of their own. A miss keeps the previous slot.
            m_lastView = slot;
            return slot;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- pictures

void VariationsWizard::repaint_slot(int slot)
{
    m_views[slot].Invalidate();
    // Painted at once instead of when messages are next handled, so each picture appears as soon
    // as it is ready during a long run over the slots.
    m_views[slot].UpdateWindow();
    // Only the initial and the current slot have a caption to repaint; 0 stands for none.
    const int label = slot == 0          ? IDC_VW_INITIAL_LABEL
                      : slot == kCurrent ? IDC_VW_CURRENT_LABEL
                                         : 0;
    if (CWnd* text = label ? GetDlgItem(label) : nullptr)
    {
        text->Invalidate();
        text->UpdateWindow();
    }
}

void VariationsWizard::show_copy(int slot, const PixelMap* picture)
{
    // The copy is made before the view gives up its old picture, so `picture` may even be the one
    // this slot is showing. Null empties and disables the view.
    m_views[slot].set_map(picture ? new PixelMap(*picture) : nullptr, true);
    m_views[slot].EnableWindow(picture != nullptr);
    repaint_slot(slot);
}

void VariationsWizard::update_image(int slot, int active)
{
    if (slot < 0 || slot >= kSlots || !m_variator)
        return;
    GPixelMapView& view = m_views[slot];
    view.set_map(nullptr, false);
    // `active` is the last slot to be filled. With 3, slots 1 to 3 get pictures and higher ones
    // show the "no image" text. Callers that want a slot rendered regardless of the sample count
    // pass kSlots.
    if (slot > active)
    {
        view.SetWindowText(text_of(IDS_VW_NO_IMAGE));
        view.EnableWindow(FALSE);
        view.Invalidate();
        return;
    }
    view.EnableWindow(TRUE);
    view.SetWindowText(text_of(IDS_VW_WORKING));
    view.Invalidate();
    // Shows the "working" text before get_picture, which blocks this thread while it runs.
    view.UpdateWindow();
    PixelMap* picture =
        m_variator->get_picture(slot, get_rendering_type(), std::max(0, m_viewBox.GetCurSel()),
                                IsDlgButtonChecked(IDC_VW_FIT) != 0);
    view.EnableWindow(picture != nullptr);
    // The picture may be null; the view then stays empty and disabled, with the "no image" text.
    view.set_map(picture, true);
    if (!picture)
        view.SetWindowText(text_of(IDS_VW_NO_IMAGE));
    repaint_slot(slot);
}

bool VariationsWizard::any_sample_shown()
{
    const int n = get_n_active_samples();
    // The initial and the current slot do not count; OnCancel uses this to decide whether closing
    // needs a question.
    for (int slot = 1; slot <= n; ++slot)
        if (m_views[slot].map())
            return true;
    return false;
}

// ---------------------------------------------------------------- steps

void VariationsWizard::get_check_states()
{
    if (!m_variator || !m_tree.GetSafeHwnd())
        return;
    TGCollection<VariatorChannelInfo>& channels = m_variator->channels();
    // Copies the marks one by one, without passing a group's mark on to the items below it.
    // Channels without a tree item keep their flag.
    for (long i = 0; i < channels.getCount(); ++i)
        if (VariatorChannelInfo* channel = channels.at(i); channel->tree_item)
            channel->enabled = m_tree.GetCheck(channel->tree_item) != FALSE;
}

void VariationsWizard::repeat_step()
{
    if (!m_variator)
        return;
    GWaitCursor wait;
    const int n = get_n_active_samples();
    // The marks are read just before mutating, so a click whose posted IDC_VW_TAKE_CHECKS has not
    // been handled yet still counts.
    get_check_states();
    for (int slot = 1; slot <= kSamples; ++slot)
    {
        // All sample slots get a new variant, even those beyond the chosen count; update_image
        // merely leaves these without a picture.
        m_variator->run_mutation(kCurrent, slot);
        update_image(slot, n);
        // Checked after each slot, so a key press leaves finished slots complete and the remaining
        // ones with their earlier variants and pictures.
        if (GTools::InterruptedByKey())
            break;
    }
}

void VariationsWizard::make_step_from(int slot)
{
    // The initial slot and a miss are refused; kCurrent is allowed and mutates again without
    // changing the current variant.
    if (slot < 1 || slot >= kSlots || !m_variator)
        return;
    if (slot != kCurrent)
    {
        m_variator->set_as_current(slot);
        const PixelMap* picture = m_views[slot].map();
        if (!picture)
            return;
        // The sample's picture is already there, so it is copied instead of rendered a second
        // time.
        show_copy(kCurrent, picture);
    }
    repeat_step();
}

void VariationsWizard::crossbreed()
{
    if (n_selected() < 2)
    {
        MsgBox::message_box(text_of(IDS_VW_SELECT_TWO), MB_ICONWARNING | MB_OK);
        return;
    }
    if (!m_variator)
        return;
    // The parents are passed in ascending slot order. The current slot can be one of them although
    // it also receives the result.
    std::vector<int> slots;
    for (int slot = 0; slot < kSlots; ++slot)
        if (m_selected[slot])
            slots.push_back(slot);
    m_variator->crossbreed(slots.data(), int(slots.size()), kCurrent);
    update_image(kCurrent, kSlots);
}

void VariationsWizard::render_larger(int factor)
{
    if (!m_variator || m_lastView < 0)
        return;
    // A factor of zero or less selects the size kept by set_custom_size.
    if (factor > 0)
        m_variator->set_picture_size(kPictureWidth * factor, kPictureHeight * factor);
    else
        m_variator->set_picture_size(m_customWidth, m_customHeight);
    ShowWindow(SW_MINIMIZE);
    std::unique_ptr<PixelMap> picture(m_variator->get_picture(m_lastView, get_rendering_type(),
                                                              std::max(0, m_viewBox.GetCurSel()),
                                                              IsDlgButtonChecked(IDC_VW_FIT) != 0));
    // The size is a lasting setting of the variator, so it is put back; otherwise the next
    // update_image would render its slot at the large size.
    m_variator->set_picture_size(kPictureWidth, kPictureHeight);
}

void VariationsWizard::set_custom_size(int width, int height)
{
    m_customWidth = width;
    m_customHeight = height;
}

// ---------------------------------------------------------------- channels

void VariationsWizard::add_node_items(VariatorNode* node)
{
    GEditorHandler* handler = node ? node->get_handler() : nullptr;
    if (!handler)
        return;
    // A node hangs below the last tree item of its parent node, so parents have to be inserted
    // before their children. The recursion at the end of this method keeps that order. Without
    // such an item the node goes to the root.
    HTREEITEM parent = TVI_ROOT;
    if (VariatorNode* above = VariatorNode::NodeOf(handler->get_parent()))
        if (HTREEITEM last = above->get_last_htreeitem())
            parent = last;
    TGCollection<VariatorChannelInfo>& own = node->channels();
    // Channels are collected just once per node; a later call for the same node finds them in
    // place.
    if (own.isEmpty())
        node->collect_channels(own);
    if (own.isEmpty())
    {
        // A node without channels still gets one group entry, so that it has a tree item and its
        // children have something to hang below.
        auto* group = new VariatorChannelInfo(node, ": const");
        group->group = true;
        own.insert(group);
    }
    CString caption = handler->get_caption();
    handler->modify_caption(caption);
    HTREEITEM last = nullptr;
    for (long i = 0; i < own.getCount(); ++i)
    {
        VariatorChannelInfo* channel = own.at(i);
        CString text = caption;
        // A plain channel's name is set off by a colon: caption "Wood" and channel "Red" give
        // "Wood:Red". A group's name follows the caption directly.
        if (!channel->group)
            text += ":";
        text += channel->name.c_str();
        last = m_tree.InsertItem(text, parent);
        // Item and channel point to each other: MarkBelow goes from item to channel, and the
        // methods that read or set marks go from channel to item.
        m_tree.SetItemData(last, DWORD_PTR(channel));
        channel->tree_item = last;
        channel->node = node;
    }
    if (GEditorHandlerCollection* children = handler->get_subnodes())
        for (long i = 0; i < children->getCount(); ++i)
            if (VariatorNode* child = VariatorNode::NodeOf(children->at(i)))
                add_node_items(child);
    // Done after the children are inserted, because a tree item without children cannot be
    // expanded.
    if (last)
        m_tree.Expand(parent == TVI_ROOT ? last : parent, TVE_EXPAND);
}

void VariationsWizard::build_channel_tree()
{
    if (!m_variator || !m_tree.GetSafeHwnd())
        return;
    m_tree.DeleteAllItems();
    m_variator->collect_nodes();
    TGCollection<VariatorNode>& nodes = m_variator->nodes();
    for (long i = 0; i < nodes.getCount(); ++i)
        add_node_items(nodes.at(i));
    // The variator's overall list is gathered after the tree is built, since add_node_items may
    // still have given nodes new channel records.
    m_variator->channels().remove_all();
    m_variator->collect_channels(m_variator->channels());
    // Posted instead of called: this runs within the first data exchange, before OnInitDialog has
    // given the tree its state images. The marks are set once that is done.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDC_VW_ALL_ON, BN_CLICKED), 0);
}

void VariationsWizard::set_all_checks(int mode)
{
    if (!m_variator)
        return;
    TGCollection<VariatorChannelInfo>& channels = m_variator->channels();
    for (long i = 0; i < channels.getCount(); ++i)
    {
        VariatorChannelInfo* channel = channels.at(i);
        // A negative mode inverts each flag, zero clears it and a positive one sets it. Flag and
        // mark are then written together, so they stay equal; a channel without a tree item
        // changes its flag alone.
        const bool on = mode < 0 ? !channel->enabled : mode > 0;
        channel->enabled = on;
        if (channel->tree_item && m_tree.GetSafeHwnd())
            m_tree.SetCheck(channel->tree_item, on);
    }
    if (m_tree.GetSafeHwnd())
    {
        m_tree.Invalidate();
        m_tree.UpdateWindow();
    }
}

void VariationsWizard::OnAllOn()
{
    set_all_checks(1);
}

void VariationsWizard::OnAllOff()
{
    set_all_checks(0);
}

void VariationsWizard::OnInvert()
{
    set_all_checks(-1);
}

void VariationsWizard::OnTreeClick(NMHDR*, LRESULT* result)
{
    // The check mark changes after the click: look at it then.
    PostMessage(WM_COMMAND, IDC_VW_TAKE_CHECKS, 0);
    *result = 0;
}

void VariationsWizard::OnTakeChecks()
{
    if (!m_variator)
        return;
    TGCollection<VariatorChannelInfo>& channels = m_variator->channels();
    for (long i = 0; i < channels.getCount(); ++i)
    {
        VariatorChannelInfo* channel = channels.at(i);
        if (!channel->tree_item)
            continue;
        const BOOL mark = m_tree.GetCheck(channel->tree_item);
        // Acts only where mark and flag differ, that is, on what the user has just changed. A
        // group that was not clicked therefore does not overwrite the separate marks below it.
        if ((mark != FALSE) == channel->enabled)
            continue;
        channel->enabled = mark != FALSE;
        // A changed group hands its mark to everything below it. MarkBelow sets flags and marks
        // alike, so the loop finds those channels in agreement when it reaches them later.
        if (channel->group)
            MarkBelow(m_tree, channel->tree_item, mark);
    }
}

// ---------------------------------------------------------------- dialog

void VariationsWizard::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    // Controls are bound at the first exchange; later calls to UpdateData find their windows
    // attached and skip this.
    for (int slot = 0; slot < kSlots; ++slot)
        if (!m_views[slot].GetSafeHwnd())
            DDX_Control(dx, int(kWizardViewIds[slot]), m_views[slot]);
    if (!m_tree.GetSafeHwnd())
        DDX_Control(dx, IDC_VW_CHANNELS, m_tree);
    if (!m_samplesBox.GetSafeHwnd())
    {
        DDX_Control(dx, IDC_VW_SAMPLES, m_samplesBox);
        DDX_Control(dx, IDC_VW_VIEW, m_viewBox);
        DDX_Control(dx, IDC_VW_RENDERING, m_renderingBox);
        DDX_Control(dx, IDC_VW_DIVERSITY, m_slider);
    }
    DDX_CBString(dx, IDC_VW_SAMPLES, m_samplesText);
    DDX_Check(dx, IDC_VW_FIT, m_fitToView);
    // The first exchange towards the screen fills the dialog. It has to come after the bindings
    // above, because initiate works on the bound controls, and m_initiated keeps later exchanges
    // from repeating it.
    if (!dx->m_bSaveAndValidate && !m_initiated && !m_views[0].map())
        initiate();
    // The slider is read when saving; its starting position is set by initiate.
    if (dx->m_bSaveAndValidate && m_slider.GetSafeHwnd())
        m_diversity = m_slider.GetPos();
}

void VariationsWizard::initiate()
{
    // Set before the work begins, so an exchange started meanwhile cannot enter here again.
    m_initiated = true;
    if (!m_variator)
        return;
    GWaitCursor wait;
    // Refills a box from the names, selects the last or the first entry and returns the selected
    // text. An empty list leaves nothing selected.
    auto fill = [](CComboBox& combo, TGVector<GString>& names, bool last)
    {
        combo.ResetContent();
        for (long i = 0; i < names.getCount(); ++i)
            combo.AddString(names[i].c_str());
        if (combo.GetCount() > 0)
            combo.SetCurSel(last ? combo.GetCount() - 1 : 0);
        return selected_text(combo);
    };
    m_viewName = fill(m_viewBox, m_variator->get_view_names(), false);
    m_rendererName = fill(m_renderingBox, m_variator->get_renderer_names(), true);
    m_samplesBox.ResetContent();
    for (const char* count : kWizardSampleCounts)
        m_samplesBox.AddString(count);
    // The exchange of this text has already run when initiate is called, so box and member are
    // both set here.
    m_samplesBox.SelectString(-1, "8");
    m_samplesText = "8";
    m_slider.SetRange(0, kDiversitySteps);
    m_slider.SetPos(kInitialDiversity);
    m_diversity = kInitialDiversity;
    m_variator->set_picture_size(kPictureWidth, kPictureHeight);
    // The index matches what the boxes now show, the last renderer and the first view. Three
    // renderers give index 2, and none gives 0.
    const int renderers = int(m_variator->get_renderer_names().getCount());
    if (PixelMap* initial = m_variator->get_picture(0, std::max(0, renderers - 1), 0, true))
    {
        // The view may shrink the picture it takes: Current copies it first.
        show_copy(kCurrent, initial);
        m_views[0].set_map(initial, true);
        m_views[0].EnableWindow(TRUE);
    }
    build_channel_tree();
}

BOOL VariationsWizard::OnInitDialog()
{
    // The base class runs the first data exchange, so the tree is bound and filled before the
    // lines below use it.
    GDialog::OnInitDialog();
    Register(this);
    m_tree.SetItemHeight(kTreeItemHeight);
    // If the bitmap cannot be loaded, the tree keeps its own check marks.
    if (m_states.Create(IDB_VARIATIONS_STATES, kStateImageSize, 0, CLR_NONE))
        m_tree.SetImageList(&m_states, TVSIL_STATE);
    return TRUE;
}

void VariationsWizard::OnCancel()
{
    if (any_sample_shown() &&
        MsgBox::message_box(text_of(IDS_VW_CLOSE), MB_ICONWARNING | MB_OKCANCEL) != IDOK)
        return;
    // Leads to PostNcDestroy, which deletes this object, so no member may be used after this call.
    DestroyWindow();
}

void VariationsWizard::PostNcDestroy()
{
    GDialog::PostNcDestroy();
    Revoke();
    // Has to be the last statement. The destructor also frees the variator.
    delete this;
}

void VariationsWizard::OnViewChanged()
{
    const CString name = selected_text(m_viewBox);
    // Choosing the same view again renders nothing.
    if (name == m_viewName)
        return;
    m_viewName = name;
    update_image(0, kSlots);
    update_image(kCurrent, kSlots);
    const int n = get_n_active_samples();
    for (int slot = 1; slot <= kSamples; ++slot)
    {
        // Samples that were not shown stay empty; a change of view does not bring up new ones.
        if (!m_views[slot].map())
            continue;
        update_image(slot, n);
        if (GTools::InterruptedByKey())
            break;
    }
}

void VariationsWizard::OnVScroll(UINT code, UINT, CScrollBar* bar)
{
    // Waits for the end of a slider movement, so the channels are not rewritten for each step on
    // the way.
    if (code != TB_ENDTRACK && code != SB_ENDSCROLL)
        return;
    if ((bar && bar->GetSafeHwnd() != m_slider.GetSafeHwnd()) || !m_variator)
        return;
    UpdateData(TRUE);
    // The level falls as the slider rises: position 25 gives 0.75, 50 gives 0.5 and 100 gives 0.
    const float level = float(kDiversitySteps - m_diversity) * 0.01f;
    TGCollection<VariatorChannelInfo>& channels = m_variator->channels();
    for (long i = 0; i < channels.getCount(); ++i)
        channels.at(i)->level = level;
}

void VariationsWizard::OnCurrentClicked()
{
    repeat_step();
}

void VariationsWizard::OnCustomOptions()
{
    if (m_variator)
        m_variator->custom_options_dialog();
}

void VariationsWizard::OnRunMutation()
{
    // The slot was stored by view_by_point at the click that opened the menu.
    make_step_from(m_lastView);
}

void VariationsWizard::OnCrossbreed()
{
    crossbreed();
}

void VariationsWizard::OnUpdateCrossbreed(CCmdUI* ui)
{
    ui->Enable(n_selected() >= 2);
}

void VariationsWizard::OnSetCustomResolution()
{
    WizardSizeDialog dialog(m_customWidth, m_customHeight, this);
    // Cancelling keeps the earlier custom size.
    if (dialog.DoModal() != IDOK)
        return;
    set_custom_size(int(dialog.m_width), int(dialog.m_height));
}

// ---------------------------------------------------------------- mouse

bool VariationsWizard::menu_opens_for(int slot)
{
    return slot >= 0 && slot <= get_n_active_samples() + 1 && slot < kSlots &&
           m_views[slot].map() != nullptr;
}

void VariationsWizard::run_menu_for(int slot, CPoint point)
{
    if (!menu_opens_for(slot))
        return;
    CMenu menu;
    // Once attached, the menu is destroyed by the CMenu object when this method ends.
    if (!menu.Attach(::LoadMenuA(g_hAppModule, MAKEINTRESOURCE(IDR_VARIATIONS_MENU))))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // The same limit of two slots that crossbreed checks, applied directly to the popup before it
    // is shown.
    popup->EnableMenuItem(ID_VW_CROSSBREED,
                          MF_BYCOMMAND | (n_selected() > 1 ? MF_ENABLED : MF_GRAYED));
    // TrackPopupMenu expects screen coordinates.
    ClientToScreen(&point);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void VariationsWizard::OnLButtonDown(UINT flags, CPoint point)
{
    GDialog::OnLButtonDown(flags, point);
    const int slot = view_by_point(point);
    const bool toggle = (flags & MK_CONTROL) != 0;
    CPoint screen = point;
    ClientToScreen(&screen);
    // DragDetect waits until the mouse leaves the small drag area or the button is released.
    // Without a drag the press is an ordinary click and just changes the selection.
    if (slot < 0 || !::DragDetect(m_hWnd, screen))
    {
        select_sample(slot, toggle);
        return;
    }
    // With several slots selected, the selection is kept so that all of them are dragged together.
    if (n_selected() <= 1)
        select_sample(slot, toggle);
    GMover mover(this);
    // Keeps the dragged objects alive until the drag is over and destroys them when the method
    // ends.
    std::vector<std::unique_ptr<GStreamable, void (*)(GStreamable*)>> objects;
    for (int s = 0; s < kSlots && m_variator; ++s)
    {
        if (!m_selected[s])
            continue;
        GStreamable* object = m_variator->get_draggable(s);
        if (!object)
            continue;
        objects.emplace_back(object, [](GStreamable* o) { GStreamable::destroy(o); });
        mover.add_dragged_object(new StreamableDraggedObject(object));
        // The object's drag picture is a copy, so the slot keeps its own.
        if (const PixelMap* picture = m_views[s].map())
            set_object_representation(object, new PixelMap(*picture));
    }
    // Tells OnDrop that the drag started in this wizard; it is set only while do_dragdrop runs.
    m_dragging = true;
    mover.do_dragdrop(kWizardDragEffects);
    m_dragging = false;
}

void VariationsWizard::OnLButtonDblClk(UINT, CPoint point)
{
    make_step_from(view_by_point(point));
}

void VariationsWizard::OnRButtonDown(UINT, CPoint point)
{
    run_menu_for(view_by_point(point), point);
}

void VariationsWizard::OnPaint()
{
    CPaintDC dc(this);
    for (int slot = 0; slot < kSlots; ++slot)
    {
        if (!m_views[slot].GetSafeHwnd())
            continue;
        CRect r;
        m_views[slot].GetWindowRect(&r);
        ScreenToClient(&r);
        CBrush brush(m_selected[slot] ? kSelectedFrame : kPlainFrame);
        // The rings lie one and two pixels outside the view, where its own painting does not cover
        // them. A view from 100 to 200 gets frames from 99 to 201 and from 98 to 202.
        for (int ring = 1; ring <= 2; ++ring)
        {
            CRect frame = r;
            frame.InflateRect(ring, ring);
            dc.FrameRect(&frame, &brush);
        }
    }
}

// ---------------------------------------------------------------- drops

DROPEFFECT VariationsWizard::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT VariationsWizard::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point)
{
    if (!m_variator)
        return DROPEFFECT_NONE;
    const int slot = view_by_point(point);
    if (slot < 0)
        return DROPEFFECT_NONE;
    // The variator receives a slot number instead of a point and decides which effect is possible
    // there.
    return m_variator->OnDragOver(data, keyState, slot);
}

BOOL VariationsWizard::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    const int slot = m_variator ? view_by_point(point) : -1;
    if (slot < 0 || !m_variator->OnDrop(data, effect, slot))
        return FALSE;
    // This is -1 without a selection; the count is tested first below, so it is not used as an
    // index then.
    const int only = first_selected();
    // When a single slot of this wizard was dragged, its picture is known and is copied. A drop
    // from elsewhere, or of several slots, has to be rendered.
    if (m_dragging && n_selected() == 1 && m_views[only].map())
        show_copy(slot, m_views[only].map());
    else
        update_image(slot, kSlots);
    return TRUE;
}
