#include "app/controls/TablePages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "gui/GNumEdit.h"
#include "platform/mfc/afxdlg.h"

#include <algorithm>
#include <cmath>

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
} // namespace PageConversions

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
}

bool TablePEPage::CreatePage(CWnd* parent)
{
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
            if (field.kind == PageField::Number)
            {
                auto& edit = static_cast<GNumEditCtrl&>(*m_controls[i]);
                edit.set_min(field.min);
                edit.set_max(field.max);
            }
            else if (field.kind == PageField::Slider)
                static_cast<GSliderCtrl&>(*m_controls[i]).SetRange(int(field.min), int(field.max));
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
        {
            GDouble shown(value.number);
            DDX_Double(dx, id, shown);
            if (dx->m_bSaveAndValidate)
            {
                DDV_MinMaxDouble(dx, shown.get(), field.min, field.max);
                value.number = shown.get();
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

// ---- TableEditorHandler ----------------------------------------------------------------------

PEPage* TableEditorHandler::get_editor(CWnd* parent)
{
    const PageTable& table = page_table();
    return table.make ? table.make(parent) : nullptr;
}

int TableEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<TablePEPage*>(&base);
    GObject* object = get_object();
    if (!page || !object || !page->UpdateData(TRUE))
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

void TableEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<TablePEPage*>(&base);
    GObject* object = get_object();
    if (!page || !object)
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

void TableEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<TablePEPage*>(&base);
    GObject* object = get_object();
    if (!page || !object)
        return;
    for (const PageBinding& binding : bindings())
        if (binding.track)
            if (GAnimationTrack* track = binding.track(*object))
                if (CWnd* control = page->control_of(binding.controlId))
                    page->wnd_track_pair(*control, *track);
}

void TableEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    GObject* object = get_object();
    if (!tracks || !object)
        return;
    for (const PageBinding& binding : bindings())
    {
        GAnimationTrack* track = binding.track ? binding.track(*object) : nullptr;
        if (!track)
            continue;
        CString name;
        if (binding.trackNameId)
            name.LoadString(binding.trackNameId);
        // No divider yet: the curve editor shows the stored values.
        tracks->append(
            new TrackServiceItem(track, nullptr, GString((const char*)name), binding.curveColour));
    }
}

MRV_IMPLEMENT_TABLE_PAGE(ObjectColorPEPage, kObjectColorTable)
