#include "app/preferences/LibraryPreferences.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/GObjectLibraryViewer.h"
#include "base/GCollection.h"
#include "base/GFile.h"
#include "base/GInitializationFile.h"
#include "base/RedirectionFile.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GFileDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "platform/windows_ui.h"

#include <string>

namespace
{
const char* const kOptions = "LibrariesOptions";
const char* const kMenuSection = "LibrariesInMenu";
const char* const kMenuCount = "LibrariesInMenuNumber";
const char* const kMenuEntry = "MenuLibrary";
const char* const kRedirection = "Redirection";
const char* const kSeparator = " = ";
constexpr size_t kLongPath = 22;
constexpr size_t kPathTail = 25;
constexpr size_t kMaxName = 255;
constexpr unsigned kWarning = 0;

/// The check boxes of the option bits 0 to 7.
const int kOptionBoxes[GObjectLibraryViewer::OptionCount] = {
    IDC_LIB_CONFIRM_DELETE,   IDC_LIB_CONFIRM_REPLACE,   IDC_LIB_CONFIRM_COPY,
    IDC_LIB_CONFIRM_MOVE,     IDC_LIB_OPEN_WITH_PROJECT, IDC_LIB_SHOW_SUBTREES,
    IDC_LIB_CONFIRM_SHORTCUT, IDC_LIB_OPEN_READ_ONLY};

GString EntryKey(long i)
{
    return GString::Format("%s%ld", kMenuEntry, i);
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

/// The file layer follows the topic of the current initialisation file.
void RebuildRedirection()
{
    GInitializationFile* ini = GInitializationFile::GetFile();
    GFile file(ini ? ini->getName().c_str() : "");
    // Without a file and without a topic nothing is redirected.
    if (!ini || (!file.exists() && !ini->hasTopic(kRedirection)))
    {
        fpbase::SetRedirectionFile(nullptr);
        return;
    }
    auto* redirection = new RedirectionFile;
    redirection->load_from_string(ini->getTopic(kRedirection).c_str(), true);
    file.expand();
    redirection->setProjectFolder(file.get_directory().c_str());
    fpbase::SetRedirectionFile(redirection);
}
} // namespace

// ---------------------------------------------------------------- libraries

TGVector<GString> LibraryMenu::Entries(4);

GString LibraryMenu::Path(const GString& entry)
{
    const std::string text = entry.c_str();
    const size_t at = text.find(" = ");
    return text.substr(0, at).c_str();
}

GString LibraryMenu::Name(const GString& entry)
{
    const std::string text = entry.c_str();
    const size_t at = text.find(" = ");
    return at == std::string::npos ? GString() : GString(text.substr(at + 3).c_str());
}

void LibraryPreference::data_to_page(CPropertyPage& base)
{
    auto& page = static_cast<CEditLibraryOptionsPage&>(base);
    for (int bit = 0; bit < GObjectLibraryViewer::OptionCount; ++bit)
        page.m_options[bit] = (GObjectLibraryViewer::gOptions >> bit) & 1;
    page.m_entries = LibraryMenu::Entries;
}

void LibraryPreference::data_from_page(CPropertyPage& base)
{
    const auto& page = static_cast<CEditLibraryOptionsPage&>(base);
    unsigned options = 0;
    for (int bit = 0; bit < GObjectLibraryViewer::OptionCount; ++bit)
        if (page.m_options[bit])
            options |= 1u << bit;
    GObjectLibraryViewer::gOptions = options;
    LibraryMenu::Entries.clear();
    LibraryMenu::Entries = page.m_entries;
}

void LibraryPreference::save()
{
    RegistryManager& registry = RegistryManager::get();
    registry.WriteProfileInt(AdvancedUserTopic, kOptions, int(GObjectLibraryViewer::gOptions));
    const TGVector<GString>& entries = LibraryMenu::Entries;
    registry.WriteProfileInt(kMenuSection, kMenuCount, int(entries.getCount()));
    for (long i = 0; i < entries.getCount(); ++i)
        registry.WriteProfileString(kMenuSection, EntryKey(i).c_str(), entries[i].c_str());
}

void LibraryPreference::load()
{
    RegistryManager& registry = RegistryManager::get();
    GObjectLibraryViewer::gOptions =
        registry.GetProfileInt(AdvancedUserTopic, kOptions, int(GObjectLibraryViewer::gOptions));
    const long count = long(int(registry.GetProfileInt(kMenuSection, kMenuCount, 0)));
    TGVector<GString>& entries = LibraryMenu::Entries;
    entries.clear();
    for (long i = 0; i < count; ++i)
    {
        const CString entry = registry.GetProfileString(kMenuSection, EntryKey(i).c_str(), "");
        if (!entry.IsEmpty())
            entries.append(GString(LPCSTR(entry)));
    }
}

G_IMPLEMENT_META(LibraryPreference, GPreference, &g_hAppModule)

IMPLEMENT_DYNCREATE(CEditLibraryOptionsPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CEditLibraryOptionsPage, CPropertyPage)
ON_LBN_SELCHANGE(IDC_LIB_LIST, OnSelectionChanged)
ON_BN_CLICKED(IDC_LIB_ADD, OnAdd)
ON_BN_CLICKED(IDC_LIB_DELETE, OnDelete)
ON_BN_CLICKED(IDC_LIB_UP, OnUp)
ON_BN_CLICKED(IDC_LIB_DOWN, OnDown)
ON_BN_CLICKED(IDC_LIB_SELECT_NAME, OnSelectName)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CEditLibraryOptionsPage::CEditLibraryOptionsPage() : CPropertyPage(IDD_PREF_LIBRARIES) {}

GString CEditLibraryOptionsPage::DisplayText(const GString& entry)
{
    const std::string path = LibraryMenu::Path(entry).c_str();
    if (path.size() <= kLongPath)
        return entry;
    const char separator = '/';
    const size_t first = path.find(separator);
    const std::string head = first == std::string::npos ? "" : path.substr(0, first + 1);
    std::string tail = path.substr(path.size() - kPathTail);
    const size_t inTail = tail.find(separator);
    if (inTail != std::string::npos)
        tail = tail.substr(inTail);
    return (head + "..." + tail + kSeparator + LibraryMenu::Name(entry).c_str()).c_str();
}

void CEditLibraryOptionsPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    for (int bit = 0; bit < GObjectLibraryViewer::OptionCount; ++bit)
        DDX_Check(dx, kOptionBoxes[bit], m_options[bit]);
    if (!dx->m_bSaveAndValidate)
        refill(selected_row());
}

BOOL CEditLibraryOptionsPage::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    EnableToolTips(TRUE);
    return result;
}

INT_PTR CEditLibraryOptionsPage::OnToolHitTest(CPoint point, TOOLINFOA* info) const
{
    HWND list = ::GetDlgItem(m_hWnd, IDC_LIB_LIST);
    POINT inList = point;
    RECT client{};
    if (!list || !::GetClientRect(list, &client))
        return CPropertyPage::OnToolHitTest(point, info);
    ::MapWindowPoints(m_hWnd, list, &inList, 1);
    if (!::PtInRect(&client, inList))
        return CPropertyPage::OnToolHitTest(point, info);
    const LRESULT count = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count && row < LRESULT(m_entries.getCount()); ++row)
    {
        RECT r{};
        if (::SendMessageA(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r)) == LB_ERR ||
            !::PtInRect(&r, inList))
            continue;
        if (info)
        {
            ::MapWindowPoints(list, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
            info->hwnd = m_hWnd;
            info->uId = UINT_PTR(row) + RowToolBase;
            info->rect = r;
            info->lpszText = LPSTR_TEXTCALLBACK;
        }
        return INT_PTR(row) + INT_PTR(RowToolBase);
    }
    return CPropertyPage::OnToolHitTest(point, info);
}

BOOL CEditLibraryOptionsPage::OnToolTipText(UINT, NMHDR* notice, LRESULT* result)
{
    auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(notice);
    const UINT_PTR id = notice->idFrom;
    if (id < RowToolBase || id - RowToolBase >= UINT_PTR(m_entries.getCount()))
        return FALSE;
    m_tip = m_entries[long(id - RowToolBase)].c_str();
    tip->lpszText = const_cast<LPSTR>(LPCSTR(m_tip));
    *result = 0;
    return TRUE;
}

int CEditLibraryOptionsPage::selected_row() const
{
    HWND list = ::GetDlgItem(m_hWnd, IDC_LIB_LIST);
    const LRESULT row = list ? ::SendMessageA(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    return row == LB_ERR ? -1 : int(row);
}

void CEditLibraryOptionsPage::refill(int select)
{
    HWND list = ::GetDlgItem(m_hWnd, IDC_LIB_LIST);
    if (!list)
        return;
    ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const GString& entry : m_entries)
        if (!entry.isEmpty())
            ::SendMessageA(list, LB_ADDSTRING, 0, LPARAM(DisplayText(entry).c_str()));
    if (select >= 0 && select < int(m_entries.getCount()))
        ::SendMessageA(list, LB_SETCURSEL, WPARAM(select), 0);
    const bool rows = m_entries.getCount() > 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LIB_DELETE), rows);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LIB_SELECT_NAME), rows);
    update_buttons();
}

void CEditLibraryOptionsPage::update_buttons()
{
    const int row = selected_row();
    const int count = int(m_entries.getCount());
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LIB_UP), row > 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LIB_DOWN), row >= 0 && row < count - 1);
}

void CEditLibraryOptionsPage::OnSelectionChanged()
{
    update_buttons();
}

bool CEditLibraryOptionsPage::add_library(const GString& path)
{
    for (const GString& entry : m_entries)
        if (LibraryMenu::Path(entry) == path)
            return false;
    m_entries.append(GString(path.c_str()) + kSeparator + GFile(path.c_str()).get_name());
    refill(int(m_entries.getCount()) - 1);
    return true;
}

bool CEditLibraryOptionsPage::move_entry(int row, int step)
{
    const int to = row + step;
    if (row < 0 || to < 0 || row >= int(m_entries.getCount()) || to >= int(m_entries.getCount()))
        return false;
    std::swap(m_entries[row], m_entries[to]);
    refill(to);
    return true;
}

void CEditLibraryOptionsPage::OnAdd()
{
    GFileDialog dialog(TRUE, "odb", nullptr,
                       OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                           OFN_LONGNAMES,
                       GString(g_hAppModule, IDS_LIBRARY_FILES_FILTER).c_str(), AfxGetMainWnd());
    dialog.SetTitle(GString(g_hAppModule, IDS_SELECT_LIBRARY_FILE).c_str());
    if (dialog.DoModal() != IDOK)
        return;
    if (!add_library(GString(LPCSTR(dialog.GetPathName()))))
        MsgBox::message_box(GString(g_hAppModule, IDS_LIBRARY_IN_MENU).c_str(), kWarning);
}

void CEditLibraryOptionsPage::OnDelete()
{
    const int row = selected_row();
    if (row < 0 || row >= int(m_entries.getCount()))
        return;
    m_entries.remove(row);
    refill(std::min(row, int(m_entries.getCount()) - 1));
}

void CEditLibraryOptionsPage::OnUp()
{
    move_entry(selected_row(), -1);
}

void CEditLibraryOptionsPage::OnDown()
{
    move_entry(selected_row(), 1);
}

void CEditLibraryOptionsPage::OnSelectName()
{
    const int row = selected_row();
    if (row < 0 || row >= int(m_entries.getCount()))
        return;
    std::string name = LibraryMenu::Name(m_entries[row]).c_str();
    if (name.size() > kMaxName)
        name.resize(kMaxName);
    GStringCollection names;
    names.insert(new GString(name.c_str()));
    if (!GStandardDialog::RenameList(GString(g_hAppModule, IDS_SELECT_NAME).c_str(), names) ||
        names.getCount() < 1)
        return;
    m_entries[row] = LibraryMenu::Path(m_entries[row]) + kSeparator + *names.at(0);
    refill(row);
}

// ---------------------------------------------------------------- redirection

IMPLEMENT_DYNCREATE(CEditRedirectionPage, CPropertyPage)

CEditRedirectionPage::CEditRedirectionPage() : CPropertyPage(IDD_PREF_REDIRECTION) {}

void CEditRedirectionPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_REDIRECTION_TEXT, m_text);
}

void RedirectionPreference::data_to_page(CPropertyPage& page)
{
    GInitializationFile* ini = GInitializationFile::GetFile();
    const std::string topic = ini ? ini->getTopic(kRedirection).c_str() : "";
    static_cast<CEditRedirectionPage&>(page).m_text = Replace(topic, "\n", "\r\n").c_str();
}

void RedirectionPreference::data_from_page(CPropertyPage& page)
{
    GInitializationFile* ini = GInitializationFile::GetFile();
    if (!ini)
        return;
    const std::string text = LPCSTR(static_cast<CEditRedirectionPage&>(page).m_text);
    ini->setTopic(kRedirection, Replace(text, "\r", "").c_str());
}

void RedirectionPreference::save()
{
    if (GInitializationFile* ini = GInitializationFile::GetFile())
        ini->update();
    RebuildRedirection();
}

void RedirectionPreference::load()
{
    RebuildRedirection();
}

G_IMPLEMENT_META(RedirectionPreference, GPreference, &g_hAppModule)
