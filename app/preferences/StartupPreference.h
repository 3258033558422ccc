// What the application opens at start-up, how projects are saved, and the
// user-interface style: a folder with the tool-bar images, bitmaps and
// named colours of the interface, chosen by name from the "Styles" folder
// beside the program or from its "styles.ini".
//
// - `StartupPreference` (`CStartUpPage`, "Project") — "StartUp", "Project";
//   `StartUpChoices::LoadTemplate`/`LoadLastProject`/`TemplateName`, `CScene::m_IncrementalSave`,
//   `CScene::m_BackupNumber`, the style name; -; .
//
// The user-interface style (`StartupPreference::setup_user_interface_style`, before the plug-ins
// load): the folder of the style named by "StartUp"/"BuilderStyleKey" is the right side of its line
// in "Styles/styles.ini" beside the program ("#" lines are comments), else the folder of its name
// in "Styles", else "Styles/Default Style"; a folder counts only with a "NamedColors.ini". It gives
// `GToolBarLoader::setImagePath` ("ToolbarImageLists") and `GBitmapStretcher::setBitmapPath`
// ("Bitmaps"), and the context manager its UI and style paths.
#pragma once

#include "base/GString.h"
#include "gui/dialogs/GNumEdit.h"
#include "gui/dialogs/GPreference.h"
#include "platform/mfc/afxdlgs.h"

#include <vector>

/// What the application opens at start-up, as the start-up preference
/// keeps it: a template project, the last project, or a new one.
struct StartUpChoices
{
    static bool LoadTemplate();
    static void LoadTemplate(bool on);
    static bool LoadLastProject();
    static void LoadLastProject(bool on);
    static CString& TemplateName();
};

class CStartUpPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CStartUpPage)
    DECLARE_MESSAGE_MAP()
public:
    /// Rows of the radio groups.
    enum StartUpChoice
    {
        NewProject = 0,
        LastProject = 1,
        TemplateProject = 2
    };
    enum SavingChoice
    {
        IncrementalSave = 0,
        BackupFiles = 1
    };

    CStartUpPage();
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnRadio();
    void OnBrowse();
    void OnStyleChosen();

    CString m_templateName;
    int m_startUp = NewProject;
    int m_saving = IncrementalSave;
    long m_backups = 5;
    CString m_style;

private:
    GNumEdit m_backupsEdit;
};

class StartupPreference : public GPreference
{
public:
    /// The style that is used when no other is found.
    static const char* const DefaultStyle;

    CPropertyPage* get_page() override { return new CStartUpPage; }
    void data_to_page(CPropertyPage& page) override;
    void data_from_page(CPropertyPage& page) override;
    void save() override;
    void load() override;

    /// The chosen style's name.
    static GString& StyleName();
    /// The style changed before this start (the named colours follow it).
    static bool StyleChangedBeforeStart();

    /// The "Styles" folder beside the program.
    static GString StylesFolder(const GString& programFolder);
    /// The folder of a style: its line in "styles.ini", else the folder of
    /// its name in the styles folder, else "Default Style" there; a folder
    /// counts only when it holds "NamedColors.ini".
    static GString FindStyleFolder(const GString& stylesFolder, const GString& name);
    /// The names of the styles there are: "Default Style", the folders of
    /// the styles folder and the lines of "styles.ini", each once.
    static std::vector<GString> ListStyles(const GString& stylesFolder);

    /// Finds the chosen style's folder and hands its tool-bar images and
    /// bitmaps to the libraries that draw the interface.
    static void setup_user_interface_style();
    static void SetupUserInterfaceStyle(const GString& programFolder);
    /// The styles folder and the style folder of the last set-up.
    static const GString& UIPath();
    static const GString& StylePath();
    /// Gives the context manager the folders of the set-up.
    static void ApplyStylePaths();

    G_DECLARE_META()
};
