/*
 * Lets the user bind a cascade to a river, set it up on a page and put the tongue on the river.
 * The handler creates the page with plain pointers to the cascade and its river; set_data() loads
 * the cascade's values into the page and get_data() stores them back. The page's own message
 * handlers act at once instead: OnLocate() places the waterfall and adds or removes the tongue by
 * a command, and a finished slider scroll changes the tongue or the cascade directly. The river
 * pick runs as a separate context that must be given the cascade as its target.
 */
#include "plugins/Rarazor/RarazorEditing.h"

#include "plugins/Rarazor/RarazorModule.h"
#include "plugins/Rarazor/RarazorResource.h"
#include "plugins/Rarazor/SimpleCascade.h"
#include "plugins/Rarazor/spraymaker/WaterSprayGenerator.h"

#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Vevuz/RiverSurface.h"

#include "app/commands/PropertyCommands.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/ContextManager.h"

namespace
{
/// The scroll code of a slider's last step.
constexpr UINT kEndOfScroll = 8;

/// The share of the slider's range its position stands at, 0 ... 1.
double ShareOf(const CSliderCtrl& slider)
{
    // An empty range counts as share 0, which avoids a division by zero; centre_offset() then
    // reads -1 and tongue_length() 0.
    const int lo = slider.GetRangeMin(), hi = slider.GetRangeMax();
    return hi > lo ? double(slider.GetPos() - lo) / (hi - lo) : 0.0;
}

void ShowShare(CSliderCtrl& slider, double share)
{
    // The cast truncates to a whole slider step: share 0.555 on a range of 0 ... 100 sets 55,
    // which ShareOf() reads back as 0.55.
    const int lo = slider.GetRangeMin(), hi = slider.GetRangeMax();
    slider.SetPos(lo + int((hi - lo) * share));
}
} // namespace

// --- the river pick ------------------------------------------------------------------------

RiverSurface* AssignRiverCommand::river_of(GObject* object) const
{
    auto* cascade = g_cast<SimpleCascade>(object);
    return cascade ? cascade->river.get() : nullptr;
}

bool AssignRiverCommand::bind(GObject* object, RiverSurface* river)
{
    auto* cascade = g_cast<SimpleCascade>(object);
    if (!cascade)
        return false;
    // Null is stored as well; whether the river is usable is checked later, in
    // SimpleCascade::bind_objects().
    cascade->river = river;
    return true;
}

// --- the page ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SimpleCascadePage, PEPage)
ON_BN_CLICKED(IDC_RARAZOR_SELECT_RIVER, OnSelectRiver)
ON_BN_CLICKED(IDC_RARAZOR_LOCATE, OnLocate)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

SimpleCascadePage::SimpleCascadePage(CWnd* parent) : PEPage(IDD_RARAZOR_CASCADE, parent) {}

SimpleCascadePage::~SimpleCascadePage() = default;

void SimpleCascadePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_RARAZOR_TONGUE, tongue);
    DDX_Control(dx, IDC_RARAZOR_TONGUE_LENGTH, length_slider);
    DDX_Control(dx, IDC_RARAZOR_CENTRE_OFFSET, offset_slider);
    // The check box is bound twice: as a control, which OnLocate() asks directly, and as
    // tongue_check, which is current only after an exchange.
    DDX_Check(dx, IDC_RARAZOR_TONGUE, tongue_check);
}

double SimpleCascadePage::centre_offset() const
{
    return 2 * ShareOf(offset_slider) - 1;
}

double SimpleCascadePage::tongue_length() const
{
    return ShareOf(length_slider);
}

void SimpleCascadePage::show_centre_offset(double offset)
{
    // The inverse of centre_offset(): an offset of 0.5 stands at share 0.75 of the range.
    ShowShare(offset_slider, (offset + 1) / 2);
}

void SimpleCascadePage::show_tongue_length(double length)
{
    ShowShare(length_slider, length);
}

RiverTail* SimpleCascadePage::TailOf(RiverSurface& river)
{
    G3D_Modifiers_List& modifiers = river.get_modifiers();
    for (long i = 0; i < modifiers.getCount(); ++i)
        if (auto* tail = g_cast<RiverTail>(modifiers.at(i)))
            return tail;
    return nullptr;
}

void SimpleCascadePage::OnSelectRiver()
{
    if (!cascade)
        return;
    ContextManager* manager = ContextManager::Get();
    if (!manager)
        return;
    manager->activate_context(GString("AssignRiverContext"), true);
    // The target can be set only after the activation, when the current context is the new pick.
    if (auto* pick = dynamic_cast<AssignRiverContext*>(ContextManager::GetCurrentContext()))
        pick->target = cascade;
}

void SimpleCascadePage::OnLocate()
{
    if (!river || !cascade)
        return;
    cascade->locate_waterfall();
    RiverTail* tail = TailOf(*river);
    const bool ticked = tongue.GetCheck() == BST_CHECKED;
    if (ticked && !tail)
    {
        // The tail gets its source from the cascade's owner; the cast that doesn't fit the owner
        // leaves its pointer null.
        tail = new RiverTail;
        tail->spray_generator = g_cast<Spraymaker::WaterSprayGenerator>(cascade->get_owner());
        tail->waterfall = g_cast<WaterFall2>(cascade->get_owner());
        tail->tongue_length = tongue_length();
        auto* command = new AddExternalModifierCommand(true);
        command->set_mask(0);
        command->set_object(river);
        command->set_property(tail);
        command->Do();
        // Called after the command because valid() takes the river from the tail's owner, which
        // the tail has only once it is attached.
        tail->valid();
    }
    else if (!ticked && tail)
    {
        auto* command = new AddExternalModifierCommand(false);
        command->set_mask(0);
        command->set_object(river);
        command->set_property(tail);
        command->Do();
    }
    river->set_mesh_changed();
}

void SimpleCascadePage::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    PEPage::OnHScroll(code, position, bar);
    if (code != kEndOfScroll || !bar || !river)
        return;
    // Reads the user's tick into tongue_check first; otherwise the UpdateData(FALSE) below would
    // put an older state back into the check box.
    UpdateData(TRUE);
    // The sliders are told apart by window handle, so bar need not point to the member object. The
    // length changes an existing tongue only, and a new centre offset moves the waterfall at the
    // next OnLocate().
    if (bar->m_hWnd == length_slider.m_hWnd)
    {
        if (RiverTail* tail = TailOf(*river))
        {
            tail->tongue_length = tongue_length();
            river->set_mesh_changed();
        }
    }
    else if (bar->m_hWnd == offset_slider.m_hWnd && cascade)
        cascade->centre_offset = centre_offset();
    UpdateData(FALSE);
}

// --- the handler ----------------------------------------------------------------------------

PEPage* SimpleCascadeEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new SimpleCascadePage(parent);
    if (!page->Create(g_hRarazorModule, IDD_RARAZOR_CASCADE, parent))
    {
        delete page;
        return nullptr;
    }
    if (auto* cascade = g_cast<SimpleCascade>(get_object()))
    {
        page->cascade = cascade;
        page->river = cascade->river.get();
    }
    return page;
}

int SimpleCascadeEditorHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<SimpleCascadePage*>(&page);
    auto* cascade = g_cast<SimpleCascade>(get_object());
    // The base class comes before the copying below, since tongue_check is filled by the exchange,
    // while the slider values are read straight from the controls.
    if (!values || !cascade || !GEditorHandler::get_data(page))
        return 0;
    cascade->river = values->river;
    cascade->centre_offset = values->centre_offset();
    cascade->tongue_length = values->tongue_length();
    cascade->make_tongue = values->tongue_check != 0;
    return 1;
}

void SimpleCascadeEditorHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<SimpleCascadePage*>(&page);
    auto* cascade = g_cast<SimpleCascade>(get_object());
    if (!values || !cascade)
        return;
    values->river = cascade->river.get();
    values->show_centre_offset(cascade->centre_offset);
    values->show_tongue_length(cascade->tongue_length);
    values->tongue_check = cascade->make_tongue ? 1 : 0;
    if (CWnd* label = values->GetDlgItem(IDC_RARAZOR_RIVER_LABEL))
        label->SetWindowText(values->river ? values->river->get_label() : "");
    GEditorHandler::set_data(page);
}
