// The application's Preferences sheet in a process of its own, with the
// settings of MRV_REGISTRY_FILE: it answers "SHOWN <tab>" for the page it
// opened on, shows the page named by its argument (if any) and closes the
// sheet with OK, or with Cancel when no page is named.
#include "app/AppModule.h"
#include "app/preferences/tests/PreferenceSheetDriver.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GPreference.h"
#include "platform/module.h"
#include "platform/windows_ui.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    MrvInitModules();
    // The application library holds the preferences and their pages.
    if (!g_hAppModule)
        return 2;
    MrvSetHeadless(TRUE);
    RegistryManager::get().Initialize("Velmark", "Morvane 4");
    GPreferencesList preferences(true);
    preferences.load();
    const std::string page = argc > 1 ? argv[1] : "";
    bool found = page.empty();
    PreferenceSheetDriver driver(
        {[&](CPropertySheet& sheet)
         {
             std::printf("SHOWN %s\n",
                         PreferenceSheetDriver::Caption(sheet.GetActivePage()).c_str());
             if (!page.empty())
                 found = PreferenceSheetDriver::Show(sheet, page);
             PreferenceSheetDriver::Press(sheet, found && !page.empty() ? IDOK : IDCANCEL);
         }});
    preferences.show_dialog();
    std::fflush(stdout);
    return found && PreferenceSheetDriver::Left() == 0 ? 0 : 1;
}
