#include "app/preferences/PreferencePages.h"

#include "gui/RegistryManager.h"
#include "gui/dialogs/GPreference.h"
#include "platform/mfc/afxdlg.h"

void DDX_WholeNumber(CDataExchange* dx, int id, GNumEdit& edit, long& value, long min, long max)
{
    if (!edit.m_hWnd)
        DDX_Control(dx, id, edit);
    edit.floating_number(FALSE);
    DDX_Text(dx, id, value);
    DDV_MinMaxNumEdit(dx, edit, double(min), double(max));
}

namespace AdvancedSettings
{
bool ReadFlag(const char* key, bool current)
{
    return RegistryManager::get().GetProfileInt(GPreference::AdvancedUserTopic, key,
                                                current ? 1 : 0) != 0;
}

void WriteFlag(const char* key, bool on)
{
    RegistryManager::get().WriteProfileInt(GPreference::AdvancedUserTopic, key, on ? 1 : 0);
}

long ReadNumber(const char* key, long current)
{
    return long(int(
        RegistryManager::get().GetProfileInt(GPreference::AdvancedUserTopic, key, int(current))));
}
} // namespace AdvancedSettings
