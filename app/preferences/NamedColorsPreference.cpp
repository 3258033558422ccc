#include "app/preferences/NamedColorsPreference.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/preferences/StartupPreference.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/ColorCollections.h"
#include "platform/windows_ui.h"
#include "scene3d/selection/ObjectSelector.h"

#include <exception>
#include <memory>
#include <vector>

namespace
{
const char* const kColorsEntry = "NamedColors";
const char* const kColorsFileName = "NamedColors.ini";
const char* const kColorsFilter = "INI Files (*.ini)|*.ini|All Files (*.*)|*.*||";
const char* const kColorsColumn = "Colors";
/// Labels of this prefix are kept but never listed.
const char* const kHiddenPrefix = "__";
constexpr int kSwatchSide = 18, kSwatchGrowth = 512;
constexpr unsigned char kColorsProjectVersion = 1;

NamedColorCollection* LiveColors()
{
    ObjectSelector* selector = ObjectSelector::Get();
    return selector ? selector->get_named_color_collection() : nullptr;
}

void ColorsChanged()
{
    if (ObjectSelector* selector = ObjectSelector::Get())
        selector->update_indexed_colors();
}

bool HiddenLabel(const GString& label)
{
    return label.length() >= 2 && std::string(label.c_str()).rfind(kHiddenPrefix, 0) == 0;
}
} // namespace

IMPLEMENT_DYNCREATE(NamedColorsPage, CPropertyPage)

BEGIN_MESSAGE_MAP(NamedColorsPage, CPropertyPage)
ON_BN_CLICKED(IDC_COLORS_LOAD, OnLoad)
ON_BN_CLICKED(IDC_COLORS_SAVE, OnSave)
ON_BN_CLICKED(IDC_COLORS_RESET, OnReset)
ON_BN_CLICKED(IDC_COLORS_RESET_ALL, OnResetAll)
ON_NOTIFY(NM_DBLCLK, IDC_COLORS_LIST, OnDoubleClick)
END_MESSAGE_MAP()

NamedColorsPage::NamedColorsPage() : CPropertyPage(IDD_PREF_NAMED_COLORS), m_colors(LiveColors()) {}

NamedColorsPage::~NamedColorsPage() = default;

void NamedColorsPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_COLORS_LIST, m_list);
}

BOOL NamedColorsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_swatches.Create(kSwatchSide, kSwatchSide, ILC_COLOR24, 0, kSwatchGrowth);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    CRect client;
    m_list.GetClientRect(&client);
    m_list.InsertColumn(0, kColorsColumn, LVCFMT_LEFT,
                        client.Width() - GetSystemMetrics(SM_CXVSCROLL) - 2);
    m_list.SetImageList(&m_swatches, LVSIL_SMALL);
    Rebuild();
    return TRUE;
}

void NamedColorsPage::Swatch(int entry)
{
    const RGB_Color& c = m_colors->at(entry)->color;
    // 32-bit pixels, blue first.
    const unsigned pixel = unsigned(c.blue) | unsigned(c.green) << 8 | unsigned(c.red) << 16;
    std::vector<unsigned> bits(size_t(kSwatchSide * kSwatchSide), pixel);
    CBitmap picture;
    picture.CreateBitmap(kSwatchSide, kSwatchSide, 1, 32, bits.data());
    if (entry < m_swatches.GetImageCount())
        m_swatches.Replace(entry, &picture, nullptr);
    else
        m_swatches.Add(&picture, static_cast<CBitmap*>(nullptr));
}

void NamedColorsPage::Rebuild()
{
    if (!m_colors)
        return;
    while (m_swatches.GetImageCount() > 0)
        m_swatches.Remove(m_swatches.GetImageCount() - 1);
    for (int i = 0; i < int(m_colors->getCount()); ++i)
        Swatch(i);
    m_list.DeleteAllItems();
    for (int i = int(m_colors->getCount()) - 1; i >= 0; --i)
        if (!HiddenLabel(m_colors->at(i)->label))
            m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, 0,
                              m_colors->at(i)->label.c_str(), 0, 0, i, LPARAM(i));
    m_list.Invalidate();
    ColorsChanged();
}

int NamedColorsPage::EntryOfRow(int row) const
{
    if (!m_colors || row < 0 || row >= m_list.GetItemCount())
        return -1;
    const auto entry = long(m_list.GetItemData(row));
    return entry >= 0 && entry < m_colors->getCount() ? int(entry) : -1;
}

void NamedColorsPage::SetEntryColor(int entry, unsigned char red, unsigned char green,
                                    unsigned char blue)
{
    if (!m_colors || entry < 0 || entry >= m_colors->getCount())
        return;
    m_colors->at(entry)->color = RGB_Color(red, green, blue);
    if (m_swatches.GetSafeHandle())
        Swatch(entry);
    if (m_list.m_hWnd)
        m_list.Invalidate();
    ColorsChanged();
}

void NamedColorsPage::OnDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int entry = EntryOfRow(m_list.GetNextItem(-1, LVNI_SELECTED));
    if (entry < 0)
        return;
    RGB_Color colour = m_colors->at(entry)->color;
    if (GStandardDialog::SelectColor(colour))
        SetEntryColor(entry, colour.red, colour.green, colour.blue);
}

void NamedColorsPage::OnReset()
{
    if (!m_colors || !m_list.m_hWnd || m_list.GetSelectedCount() == 0)
        return;
    NamedColorCollection style;
    if (!style.load(NamedColorsPreference::StyleColorsFile().c_str(), false))
        return;
    POSITION position = m_list.GetFirstSelectedItemPosition();
    while (position)
    {
        const int row = m_list.GetNextSelectedItem(position);
        const int entry = EntryOfRow(row);
        if (entry < 0)
            continue;
        NamedColorItem* item = m_colors->at(entry);
        const long found = style.find_color(item->name.c_str(), item->number);
        if (found < 0)
            continue;
        item->label = style.at(found)->label;
        item->color = style.at(found)->color;
        Swatch(entry);
        m_list.SetItemText(row, 0, item->label.c_str());
    }
    m_list.Invalidate();
    ColorsChanged();
}

void NamedColorsPage::OnResetAll()
{
    if (m_colors && m_colors->load(NamedColorsPreference::StyleColorsFile().c_str(), false))
        Rebuild();
}

void NamedColorsPage::OnLoad()
{
    const std::string initial = NamedColorsPreference::StyleColorsFile();
    CFileDialog dialog(TRUE, "ini", initial.c_str(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER, kColorsFilter, this);
    if (dialog.DoModal() == IDOK && m_colors && m_colors->load(LPCSTR(dialog.GetPathName()), false))
        Rebuild();
}

void NamedColorsPage::OnSave()
{
    const std::string initial = NamedColorsPreference::StyleColorsFile();
    CFileDialog dialog(FALSE, "ini", initial.c_str(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER, kColorsFilter, this);
    if (dialog.DoModal() != IDOK || !m_colors)
        return;
    try
    {
        if (!m_colors->save(LPCSTR(dialog.GetPathName()), false))
            AfxMessageBox(LPCSTR("The colours could not be written to " + dialog.GetPathName()));
    }
    catch (const std::exception& error)
    {
        AfxMessageBox(error.what());
    }
}

std::string NamedColorsPreference::StyleColorsFile()
{
    ObjectSelector* selector = ObjectSelector::Get();
    std::string folder = selector ? selector->getStylePath().c_str() : "";
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + kColorsFileName;
}

void NamedColorsPreference::save()
{
    NamedColorCollection* colors = LiveColors();
    if (!colors)
        return;
    ompstream memory;
    memory.writeStreamable(colors);
    RegistryManager::get().WriteProfileBinary(
        AdvancedUserTopic, kColorsEntry, reinterpret_cast<const unsigned char*>(memory.buffer()),
        unsigned(memory.length()));
}

void NamedColorsPreference::load()
{
    NamedColorCollection* colors = LiveColors();
    if (!colors)
        return;
    colors->load(StyleColorsFile().c_str(), false);
    if (StartupPreference::StyleChangedBeforeStart())
        save();
    else
    {
        unsigned char* data = nullptr;
        unsigned size = 0;
        if (RegistryManager::get().GetProfileBinary(AdvancedUserTopic, kColorsEntry, data, size) &&
            data)
        {
            std::unique_ptr<unsigned char[]> owned(data);
            try
            {
                impstream is(data, long(size));
                NamedColorCollection stored;
                is.readStreamable(&stored);
                is.check();
                colors->add_collection(stored, false, false, true);
            }
            catch (const std::exception&)
            {
                // Damaged bytes leave the style's colours in force.
            }
        }
    }
    ColorsChanged();
}

void NamedColorsPreference::save_project_data(opstream& os)
{
    os << kColorsProjectVersion;
}

void NamedColorsPreference::load_project_data(ipstream& is)
{
    unsigned char version = 0;
    is >> version;
}

G_IMPLEMENT_META(NamedColorsPreference, GPreference, &g_hAppModule)
