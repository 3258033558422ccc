#include "app/preferences/StartupPreference.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/preferences/PreferencePages.h"
#include "base/FileSystem.h"
#include "base/GFile.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/mfc/afxctrl.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/document/CScene.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

const char* const StartupPreference::DefaultStyle = "Default Style";

namespace
{
const char* const kStartUp = "StartUp";
const char* const kProject = "Project";
const char* const kLoadLast = "LoadLastProject";
const char* const kLoadTemplate = "LoadTempProject";
const char* const kTemplateName = "TempProjectName";
const char* const kStyle = "BuilderStyleKey";
const char* const kStyleChanged = "BuilderStyleChangedKey";
const char* const kIncrementalSave = "IncrementalSave";
const char* const kBackups = "IncrementalSize";
const char* const kStylesIni = "styles.ini";
const char* const kColorsFile = "NamedColors.ini";
const char* const kToolbarImages = "ToolbarImageLists";
const char* const kBitmaps = "Bitmaps";
constexpr size_t kMaxStyleLine = 2047;

bool g_styleChangedBefore = false;
bool g_styleChangedNow = false;
GString g_uiPath, g_stylePath;

GString Join(const GString& folder, const char* name)
{
    std::string path = folder.c_str();
    if (!path.empty() && path.back() != '/')
        path += '/';
    return (path + name).c_str();
}

bool IsStyleFolder(const GString& folder)
{
    return !folder.isEmpty() && FileSystem::IsRegularFile(Join(folder, kColorsFile).c_str());
}

/// The lines "name=folder" of "styles.ini", comments left out.
std::vector<std::pair<std::string, std::string>> StyleLines(const GString& stylesFolder)
{
    std::vector<std::pair<std::string, std::string>> lines;
    std::ifstream in(Join(stylesFolder, kStylesIni).c_str());
    std::string line;
    while (std::getline(in, line))
    {
        if (line.size() > kMaxStyleLine)
            line.resize(kMaxStyleLine);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return lines;
}

/// The folder a line of "styles.ini" names, else the folder of that name
/// in the styles folder; empty when neither is a style.
GString StyleLineFolder(const GString& stylesFolder, const std::string& folder)
{
    if (IsStyleFolder(folder.c_str()))
        return folder.c_str();
    const GString inside = Join(stylesFolder, folder.c_str());
    return IsStyleFolder(inside) ? inside : GString();
}

GString ProgramFolder()
{
    char path[2048] = {0};
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return GString();
    return GFile(path).get_directory();
}
} // namespace

// ---------------------------------------------------------------- styles

GString& StartupPreference::StyleName()
{
    static GString name = DefaultStyle;
    return name;
}

bool StartupPreference::StyleChangedBeforeStart()
{
    return g_styleChangedBefore;
}

GString StartupPreference::StylesFolder(const GString& programFolder)
{
    return Join(programFolder, "Styles");
}

GString StartupPreference::FindStyleFolder(const GString& stylesFolder, const GString& name)
{
    for (const auto& [left, right] : StyleLines(stylesFolder))
        if (left == name.c_str())
        {
            const GString folder = StyleLineFolder(stylesFolder, right);
            if (!folder.isEmpty())
                return folder;
        }
    const GString own = Join(stylesFolder, name.c_str());
    return IsStyleFolder(own) ? own : Join(stylesFolder, DefaultStyle);
}

std::vector<GString> StartupPreference::ListStyles(const GString& stylesFolder)
{
    std::vector<GString> names{DefaultStyle};
    auto add = [&](const std::string& name)
    {
        for (const GString& known : names)
            if (strcasecmp(known.c_str(), name.c_str()) == 0)
                return;
        names.emplace_back(name.c_str());
    };
    std::error_code error;
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(stylesFolder.c_str(), error))
        if (entry.is_directory(error) && IsStyleFolder(entry.path().string().c_str()))
            folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders)
        add(folder);
    for (const auto& [left, right] : StyleLines(stylesFolder))
        if (!StyleLineFolder(stylesFolder, right).isEmpty())
            add(left);
    return names;
}

void StartupPreference::setup_user_interface_style()
{
    const GString program = ProgramFolder();
    if (!program.isEmpty())
        SetupUserInterfaceStyle(program);
}

void StartupPreference::SetupUserInterfaceStyle(const GString& programFolder)
{
    RegistryManager& registry = RegistryManager::get();
    StyleName() = LPCSTR(registry.GetProfileString(kStartUp, kStyle, DefaultStyle));
    g_uiPath = StylesFolder(programFolder);
    g_stylePath = FindStyleFolder(g_uiPath, StyleName());
    GToolBarLoader::setImagePath(Join(g_stylePath, kToolbarImages).c_str());
    GBitmapStretcher::setBitmapPath(Join(g_stylePath, kBitmaps).c_str());
    ApplyStylePaths();
    g_styleChangedBefore = registry.GetProfileInt(kStartUp, kStyleChanged, 0) != 0;
    registry.WriteProfileInt(kStartUp, kStyleChanged, 0);
}

const GString& StartupPreference::UIPath()
{
    return g_uiPath;
}

const GString& StartupPreference::StylePath()
{
    return g_stylePath;
}

void StartupPreference::ApplyStylePaths()
{
    if (ContextManager* manager = ContextManager::Get())
    {
        manager->setUIPath(g_uiPath.c_str());
        manager->setStylePath(g_stylePath.c_str());
    }
}

// ---------------------------------------------------------------- preference

namespace
{
bool g_loadTemplate = false;
bool g_loadLastProject = false;
} // namespace

bool StartUpChoices::LoadTemplate()
{
    return g_loadTemplate;
}

void StartUpChoices::LoadTemplate(bool on)
{
    g_loadTemplate = on;
}

bool StartUpChoices::LoadLastProject()
{
    return g_loadLastProject;
}

void StartUpChoices::LoadLastProject(bool on)
{
    g_loadLastProject = on;
}

CString& StartUpChoices::TemplateName()
{
    static CString name;
    return name;
}

void StartupPreference::data_to_page(CPropertyPage& base)
{
    auto& page = static_cast<CStartUpPage&>(base);
    page.m_templateName = StartUpChoices::TemplateName();
    page.m_startUp = StartUpChoices::LoadTemplate()      ? CStartUpPage::TemplateProject
                     : StartUpChoices::LoadLastProject() ? CStartUpPage::LastProject
                                                         : CStartUpPage::NewProject;
    page.m_saving =
        CScene::m_IncrementalSave ? CStartUpPage::IncrementalSave : CStartUpPage::BackupFiles;
    page.m_backups = CScene::m_BackupNumber;
    page.m_style = StyleName().c_str();
}

void StartupPreference::data_from_page(CPropertyPage& base)
{
    const auto& page = static_cast<CStartUpPage&>(base);
    StartUpChoices::TemplateName() = page.m_templateName;
    StartUpChoices::LoadTemplate(page.m_startUp == CStartUpPage::TemplateProject);
    StartUpChoices::LoadLastProject(page.m_startUp == CStartUpPage::LastProject);
    CScene::m_IncrementalSave = page.m_saving == CStartUpPage::IncrementalSave;
    CScene::m_BackupNumber =
        std::clamp(page.m_backups, PreferenceRanges::MinBackups, PreferenceRanges::MaxBackups);
    if (StyleName() != LPCSTR(page.m_style))
    {
        StyleName() = LPCSTR(page.m_style);
        g_styleChangedNow = true;
    }
}

void StartupPreference::save()
{
    RegistryManager& registry = RegistryManager::get();
    WritePrefBool(kStartUp, kLoadLast, StartUpChoices::LoadLastProject());
    WritePrefBool(kStartUp, kLoadTemplate, StartUpChoices::LoadTemplate());
    registry.WriteProfileString(kStartUp, kTemplateName, StartUpChoices::TemplateName());
    registry.WriteProfileString(kStartUp, kStyle, StyleName().c_str());
    registry.WriteProfileInt(kStartUp, kStyleChanged, g_styleChangedNow ? 1 : 0);
    WritePrefBool(kProject, kIncrementalSave, CScene::m_IncrementalSave);
    WritePrefLong(kProject, kBackups, CScene::m_BackupNumber);
}

void StartupPreference::load()
{
    RegistryManager& registry = RegistryManager::get();
    unsigned char last = StartUpChoices::LoadLastProject();
    ReadPrefBool(kStartUp, kLoadLast, last);
    StartUpChoices::LoadLastProject(last != 0);
    unsigned char loadTemplate = StartUpChoices::LoadTemplate();
    ReadPrefBool(kStartUp, kLoadTemplate, loadTemplate);
    StartUpChoices::LoadTemplate(loadTemplate != 0);
    StartUpChoices::TemplateName() =
        registry.GetProfileString(kStartUp, kTemplateName, StartUpChoices::TemplateName());
    StyleName() = LPCSTR(registry.GetProfileString(kStartUp, kStyle, DefaultStyle));
    unsigned char incremental = CScene::m_IncrementalSave;
    ReadPrefBool(kProject, kIncrementalSave, incremental);
    CScene::m_IncrementalSave = incremental != 0;
    long backups = CScene::m_BackupNumber;
    ReadPrefLong(kProject, kBackups, backups);
    CScene::m_BackupNumber =
        std::clamp(backups, PreferenceRanges::MinBackups, PreferenceRanges::MaxBackups);
}

G_IMPLEMENT_META(StartupPreference, GPreference, &g_hAppModule)

// ---------------------------------------------------------------- page

IMPLEMENT_DYNCREATE(CStartUpPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CStartUpPage, CPropertyPage)
ON_BN_CLICKED(IDC_STARTUP_NEW, OnRadio)
ON_BN_CLICKED(IDC_STARTUP_LAST, OnRadio)
ON_BN_CLICKED(IDC_STARTUP_TEMPLATE, OnRadio)
ON_BN_CLICKED(IDC_STARTUP_INCREMENTAL, OnRadio)
ON_BN_CLICKED(IDC_STARTUP_BACKUPS, OnRadio)
ON_BN_CLICKED(IDC_STARTUP_BROWSE, OnBrowse)
ON_CBN_SELCHANGE(IDC_STARTUP_STYLE, OnStyleChosen)
END_MESSAGE_MAP()

CStartUpPage::CStartUpPage() : CPropertyPage(IDD_PREF_STARTUP) {}

void CStartUpPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Radio(dx, IDC_STARTUP_NEW, m_startUp);
    DDX_Text(dx, IDC_STARTUP_TEMPLATE_NAME, m_templateName);
    DDX_Radio(dx, IDC_STARTUP_INCREMENTAL, m_saving);
    DDX_WholeNumber(dx, IDC_STARTUP_BACKUP_COUNT, m_backupsEdit, m_backups,
                    PreferenceRanges::MinBackups, PreferenceRanges::MaxBackups);
    if (dx->m_bSaveAndValidate)
        return;
    const bool byTemplate = m_startUp == TemplateProject;
    const bool backups = m_saving == BackupFiles;
    for (int id : {IDC_STARTUP_BROWSE, IDC_STARTUP_TEMPLATE_NAME})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), byTemplate);
    for (int id : {IDC_STARTUP_BACKUP_COUNT, IDC_STARTUP_BACKUP_LABEL, IDC_STARTUP_BACKUP_SPIN})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), backups);
}

BOOL CStartUpPage::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    HWND spin = ::GetDlgItem(m_hWnd, IDC_STARTUP_BACKUP_SPIN);
    ::SendMessageA(spin, UDM_SETBUDDY, WPARAM(::GetDlgItem(m_hWnd, IDC_STARTUP_BACKUP_COUNT)), 0);
    ::SendMessageA(spin, UDM_SETRANGE32, PreferenceRanges::MinBackups,
                   PreferenceRanges::MaxBackups);
    ::SendMessageA(spin, UDM_SETPOS32, 0, m_backups);

    const GString program = ProgramFolder();
    HWND list = ::GetDlgItem(m_hWnd, IDC_STARTUP_STYLE);
    if (program.isEmpty() || !list)
        return result;
    const GString styles = StartupPreference::StylesFolder(program);
    ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (const GString& name : StartupPreference::ListStyles(styles))
        ::SendMessageA(list, CB_ADDSTRING, 0, LPARAM(name.c_str()));
    LRESULT row = ::SendMessageA(list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(LPCSTR(m_style)));
    if (row == CB_ERR)
        row = ::SendMessageA(list, CB_FINDSTRINGEXACT, WPARAM(-1),
                             LPARAM(StartupPreference::DefaultStyle));
    ::SendMessageA(list, CB_SETCURSEL, WPARAM(row), 0);
    ::EnableWindow(list, FileSystem::IsDirectory(styles.c_str()));
    return result;
}

void CStartUpPage::OnRadio()
{
    if (UpdateData(TRUE))
        UpdateData(FALSE);
}

void CStartUpPage::OnBrowse()
{
    GFile file{LPCSTR(m_templateName)};
    const GString title(g_hAppModule, IDS_SELECT_PRELOAD_SCENE);
    if (MsgBox::FileBox("*.mrv", title.c_str(), file, false) != 1)
        return;
    m_templateName = file.c_str();
    ::SetDlgItemTextA(m_hWnd, IDC_STARTUP_TEMPLATE_NAME, m_templateName);
}

void CStartUpPage::OnStyleChosen()
{
    HWND list = ::GetDlgItem(m_hWnd, IDC_STARTUP_STYLE);
    const LRESULT row = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (row == CB_ERR)
        return;
    char text[256] = {0};
    if (::SendMessageA(list, CB_GETLBTEXTLEN, WPARAM(row), 0) >= LRESULT(sizeof text))
        return;
    ::SendMessageA(list, CB_GETLBTEXT, WPARAM(row), LPARAM(text));
    m_style = text;
    if (StartupPreference::StyleName() != text)
        MsgBox::message_box(GString(g_hAppModule, IDS_RESTART_TO_APPLY).c_str(), 2);
}
