#include "app/controls/TablePages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/controls/ArrowEdit.h"
#include "gui/dialogs/GNumEdit.h"
#include "platform/mfc/afxdlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace PageConversions
{
namespace
{
constexpr double kThousand = 1000.0;
constexpr double kByte = 255.0;
} // namespace

double Same(double v)
{
    return v;
}

double TimesThousand(double v)
{
    return v * kThousand;
}

double Thousandth(double v)
{
    return v / kThousand;
}

double ByteToUnit(double v)
{
    return v / kByte;
}

double UnitToByteTruncated(double v)
{
    return std::trunc(v * kByte);
}

double UnitToByteRounded(double v)
{
    return std::round(v * kByte);
}

double Negated(double v)
{
    return v != 0.0 ? 0.0 : 1.0;
}

int32_t TruncatedInt32(double v)
{
    if (std::isnan(v))
        return 0;
    const double lowest = double(INT32_MIN), highest = double(INT32_MAX);
    return int32_t(std::trunc(std::clamp(v, lowest, highest)));
}
} // namespace PageConversions

PageField WholeNumber(unsigned id, double min, double max)
{
    PageField field{PageField::Number, id, min, max};
    field.whole = true;
    return field;
}

PageField LengthNumber(unsigned id, double min, double max)
{
    PageField field{PageField::Number, id, min, max};
    field.length = true;
    return field;
}

namespace
{
std::vector<const PageTable*>& Tables()
{
    static std::vector<const PageTable*> tables;
    return tables;
}

std::unique_ptr<CWnd> ControlFor(PageField::Kind kind)
{
    switch (kind)
    {
    case PageField::Number:
        return std::make_unique<GNumEditCtrl>();
    case PageField::Check:
        return std::make_unique<GCheckBoxCtrl>();
    case PageField::Radio:
        return std::make_unique<GRadioButtonCtrl>();
    case PageField::Color:
        return std::make_unique<GColorButtonCtrl>();
    case PageField::Combo:
        return std::make_unique<GComboBoxCtrl>();
    case PageField::Slider:
        return std::make_unique<GSliderCtrl>();
    case PageField::Azimuth:
        return std::make_unique<GArrowEdit>();
    }
    return nullptr;
}

/// The colour page's values come from its handler; the page only binds.
const PageTable kObjectColorTable{"ObjectColorPEPage",
                                  IDD_OBJECT_COLOR,
                                  {{PageField::Color, IDC_OBJECT_COLOR_NORMAL},
                                   {PageField::Check, IDC_OBJECT_COLOR_NORMAL_PARENT},
                                   {PageField::Color, IDC_OBJECT_COLOR_SELECTED},
                                   {PageField::Check, IDC_OBJECT_COLOR_SELECTED_PARENT}},
                                  {}};
} // namespace

const std::vector<const PageTable*>& PageTable::All()
{
    return Tables();
}

PageTableRegistrator::PageTableRegistrator(PageTable& table, PEPage* (*make)(CWnd*))
    : m_table(table)
{
    table.make = make;
    Tables().push_back(&table);
}

PageTableRegistrator::~PageTableRegistrator()
{
    std::vector<const PageTable*>& tables = Tables();
    tables.erase(std::remove(tables.begin(), tables.end(), &m_table), tables.end());
}

// ---- TablePEPage ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(TablePEPage, PEPage)

MRV_EMPTY_MESSAGE_MAP(TablePEPage, PEPage)

TablePEPage::TablePEPage(const PageTable& table, CWnd* parent)
    : PEPage(table.dialogId, parent), m_table(table), m_values(table.fields.size())
{
    for (const PageField& field : table.fields)
        m_controls.push_back(ControlFor(field.kind));
}

TablePEPage::~TablePEPage()
{
    // The controls go before the page's window: unsubclass them first.
    for (auto& control : m_controls)
        if (control && control->m_hWnd)
            control->UnsubclassWindow();
    for (auto& button : m_groupButtons)
        if (button->m_hWnd)
            button->UnsubclassWindow();
}

void TablePEPage::bind_radio_group(CWnd& first)
{
    for (HWND c = ::GetWindow(first.m_hWnd, GW_HWNDNEXT); c; c = ::GetWindow(c, GW_HWNDNEXT))
    {
        if (GetWindowLongA(c, GWL_STYLE) & WS_GROUP)
            break;
        if (!(::SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) ||
            CWnd::FromHandlePermanent(c))
            continue;
        auto button = std::make_unique<GRadioButtonCtrl>();
        if (button->SubclassWindow(c))
            m_groupButtons.push_back(std::move(button));
    }
}

bool TablePEPage::CreatePage(CWnd* parent)
{
    if (m_table.module)
        return Create(*m_table.module, m_table.dialogId, parent) != 0;
    return Create(m_table.dialogId, parent) != 0;
}

PageValue* TablePEPage::value_of(unsigned controlId)
{
    for (size_t i = 0; i < m_table.fields.size(); ++i)
        if (m_table.fields[i].controlId == controlId)
            return &m_values[i];
    return nullptr;
}

CWnd* TablePEPage::control_of(unsigned controlId)
{
    for (size_t i = 0; i < m_table.fields.size(); ++i)
        if (m_table.fields[i].controlId == controlId)
            return m_controls[i].get();
    return nullptr;
}

void TablePEPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    if (!m_bound)
    {
        for (size_t i = 0; i < m_table.fields.size(); ++i)
            DDX_Control(dx, int(m_table.fields[i].controlId), *m_controls[i]);
        for (size_t i = 0; i < m_table.fields.size(); ++i)
        {
            const PageField& field = m_table.fields[i];
            if (field.typed_number())
            {
                auto& edit = static_cast<GNumEditCtrl&>(*m_controls[i]);
                edit.set_min(field.min);
                edit.set_max(field.max);
            }
            else if (field.kind == PageField::Slider)
                static_cast<GSliderCtrl&>(*m_controls[i]).SetRange(int(field.min), int(field.max));
            else if (field.kind == PageField::Radio && m_controls[i]->m_hWnd)
                bind_radio_group(*m_controls[i]);
        }
        m_bound = true;
    }
    // In table order: the first refused value stops the exchange.
    for (size_t i = 0; i < m_table.fields.size(); ++i)
    {
        const PageField& field = m_table.fields[i];
        PageValue& value = m_values[i];
        const int id = int(field.controlId);
        CWnd& control = *m_controls[i];
        switch (field.kind)
        {
        case PageField::Number:
        case PageField::Azimuth:
        {
            GDouble shown =
                field.length ? GDouble(TGSNumber<double, 1>(value.number)) : GDouble(value.number);
            DDX_Double(dx, id, shown);
            if (dx->m_bSaveAndValidate)
            {
                if (field.whole && shown.get() != std::floor(shown.get()))
                {
                    AfxMessageBox(AFX_IDP_PARSE_INT);
                    dx->Fail();
                }
                DDV_MinMaxDouble(dx, shown.get(), field.min, field.max);
                value.number = field.length ? double(shown) : shown.get();
                if (field.kind == PageField::Azimuth)
                    DDX_ArrowEdit(dx, id, static_cast<GArrowEdit&>(control));
            }
            break;
        }
        case PageField::Check:
        {
            int state = int(value.number);
            DDX_Check(dx, id, state);
            value.number = state;
            break;
        }
        case PageField::Radio:
        {
            int index = int(value.number);
            DDX_Radio(dx, id, index);
            value.number = index;
            break;
        }
        case PageField::Combo:
        {
            int index = int(value.number);
            DDX_CBIndex(dx, id, index);
            value.number = index;
            break;
        }
        case PageField::Slider:
        {
            auto& slider = static_cast<GSliderCtrl&>(control);
            if (dx->m_bSaveAndValidate)
                value.number = slider.GetPos();
            else
                slider.SetPos(int(value.number));
            break;
        }
        case PageField::Color:
        {
            auto& button = static_cast<GColorButtonCtrl&>(control);
            if (dx->m_bSaveAndValidate)
                value.colour = button.get_color();
            else if (button.get_color() != value.colour)
                button.GColorButton::set_color(value.colour);
            break;
        }
        }
    }
}

void TablePEPage::apply_enable_rules(PageEnableRule::When when)
{
    if (!GetSafeHwnd())
        return;
    for (const PageEnableRule& rule : m_table.enables)
    {
        const bool runs = rule.when == when ||
                          (when == PageEnableRule::OnFill && rule.when == PageEnableRule::BothWays);
        if (!runs)
            continue;
        CWnd* target = GetDlgItem(int(rule.controlId));
        CWnd* switcher = GetDlgItem(int(rule.switchId));
        if (!target || !switcher)
            continue;
        const bool checked = switcher->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
        target->EnableWindow(checked == (rule.sense == PageEnableRule::WhenChecked));
    }
}

BOOL TablePEPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED)
        for (const PageEnableRule& rule : m_table.enables)
            if (rule.switchId == LOWORD(wParam) && rule.when == PageEnableRule::BothWays)
            {
                apply_enable_rules(PageEnableRule::BothWays);
                break;
            }
    return PEPage::OnCommand(wParam, lParam);
}

void TablePEPage::idle()
{
    PEPage::idle();
    apply_enable_rules(PageEnableRule::AtIdle);
}

// ---- PageTableBinder -------------------------------------------------------------------------

namespace
{
/// The field of the control, or null.
const PageField* TableFieldOf(const PageTable& table, unsigned controlId)
{
    for (const PageField& field : table.fields)
        if (field.controlId == controlId)
            return &field;
    return nullptr;
}

/// A divider that shows a number field's track as the field shows it.
std::function<TrackDivider*()> DividerInFieldUnits(const PageField* field)
{
    if (!field || !field->typed_number())
        return nullptr;
    const double offset = field->toPage(0.0);
    const double scale = field->toPage(1.0) - offset;
    if (!(scale != 0.0) || !std::isfinite(scale))
        return nullptr;
    const double minimum = field->min, maximum = field->max;
    return [=] { return new DoubleTrackDivider(minimum, maximum, scale, offset); };
}
} // namespace

std::vector<PageCurve> PageTableBinder::curves() const
{
    std::vector<PageCurve> list;
    for (const PageBinding& binding : bindings())
        if (binding.track)
            list.push_back({binding.track,
                            DividerInFieldUnits(TableFieldOf(page_table(), binding.controlId)),
                            binding.trackNameId, 0, binding.curveColour});
    return list;
}

PEPage* PageTableBinder::make_table_page(CWnd* parent) const
{
    const PageTable& table = page_table();
    return table.make ? table.make(parent) : nullptr;
}

int PageTableBinder::table_get_data(GObject* object, PEPage& base) const
{
    auto* page = dynamic_cast<TablePEPage*>(&base);
    if (!page || !object || &page->table() != &page_table() || !page->UpdateData(TRUE))
        return 0;
    const PageTable& table = page->table();
    for (const PageBinding& binding : bindings())
        for (size_t i = 0; i < table.fields.size(); ++i)
        {
            const PageField& field = table.fields[i];
            if (field.controlId != binding.controlId)
                continue;
            const PageValue& value = page->value_at(i);
            if (field.kind == PageField::Color)
            {
                if (binding.setColour)
                    binding.setColour(*object, value.colour);
            }
            else if (binding.set)
                binding.set(*object, field.fromPage(value.number));
        }
    return 1;
}

void PageTableBinder::table_set_data(GObject* object, PEPage& base) const
{
    auto* page = dynamic_cast<TablePEPage*>(&base);
    if (!page || !object || &page->table() != &page_table())
        return;
    const PageTable& table = page->table();
    for (const PageBinding& binding : bindings())
        for (size_t i = 0; i < table.fields.size(); ++i)
        {
            const PageField& field = table.fields[i];
            if (field.controlId != binding.controlId)
                continue;
            PageValue& value = page->value_at(i);
            if (field.kind == PageField::Color)
            {
                if (binding.getColour)
                    value.colour = binding.getColour(*object);
            }
            else if (binding.get)
                value.number = field.toPage(binding.get(*object));
        }
    page->UpdateData(FALSE);
    page->apply_enable_rules(PageEnableRule::OnFill);
}

void PageTableBinder::table_map_controls(GObject* object, PEPage& base) const
{
    auto* page = dynamic_cast<TablePEPage*>(&base);
    if (!page || !object)
        return;
    for (const PageBinding& binding : bindings())
        if (binding.track)
            if (GAnimationTrack* track = binding.track(*object))
                if (CWnd* control = page->control_of(binding.controlId))
                    page->wnd_track_pair(*control, *track);
}

void PageTableBinder::table_map_curves(GObject* object, TrackServiceCollection* tracks) const
{
    if (!tracks || !object)
        return;
    for (const PageCurve& curve : curves())
    {
        GAnimationTrack* track = curve.track ? curve.track(*object) : nullptr;
        if (!track)
            continue;
        CString name;
        if (curve.nameId)
            name.LoadString(curve.nameId);
        if (curve.nameId2)
        {
            CString second;
            second.LoadString(curve.nameId2);
            name += second;
        }
        tracks->append(new TrackServiceItem(track, curve.divider ? curve.divider() : nullptr,
                                            GString((const char*)name), curve.colour));
    }
}

// ---- TableEditorHandler ----------------------------------------------------------------------

PEPage* TableEditorHandler::get_editor(CWnd* parent)
{
    return make_table_page(parent);
}

int TableEditorHandler::get_data(PEPage& page)
{
    return table_get_data(get_object(), page);
}

void TableEditorHandler::set_data(PEPage& page)
{
    table_set_data(get_object(), page);
}

void TableEditorHandler::map_controls_to_tracks(PEPage& page)
{
    table_map_controls(get_object(), page);
}

void TableEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    table_map_curves(get_object(), tracks);
}

MRV_IMPLEMENT_TABLE_PAGE(ObjectColorPEPage, kObjectColorTable)
