/*
 * Shows a two-state button by swapping the single button of a tool bar between two stored
 * descriptions. Create loads both buttons from the resource, keeps their descriptions and deletes
 * the second; GCheck then replaces the remaining one. The shown button itself is the record of the
 * state, which is_checked reads back.
 */
#include "app/animation/GKeyModeButtons.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "gui/toolbars/GToolBarLoader.h"

GKeyModeButton::GKeyModeButton(unsigned resourceId, const char* settingsName)
    : m_resourceId(resourceId), m_settingsName(settingsName)
{
}

BOOL GKeyModeButton::Create(CWnd* parent, unsigned placeholderId)
{
    GToolBarLoader* loader = getLoader();
    // Set before loading, so that the loader has the picture size when it builds the buttons.
    loader->setSizes(SIZE{kImageSize, kImageSize}, SIZE{0, 0});
    if (!GToolBarCtrl::Create(parent, placeholderId))
        return 0;
    if (!loader->LoadToolBar(g_hAppModule, GString(m_settingsName), m_resourceId) ||
        SendMessage(TB_BUTTONCOUNT) != 2)
        return 0;
    SendMessage(TB_GETBUTTON, 0, LPARAM(&m_uncheckedForm));
    SendMessage(TB_GETBUTTON, 1, LPARAM(&m_checkedForm));
    m_uncheckedForm.fsState &= BYTE(~TBSTATE_CHECKED);
    m_checkedForm.fsState |= TBSTATE_CHECKED;
    // One command for both forms, so a click sends the same id whichever is shown.
    m_checkedForm.idCommand = m_uncheckedForm.idCommand;
    SendMessage(TB_DELETEBUTTON, 1);
    return 1;
}

bool GKeyModeButton::is_checked() const
{
    TBBUTTON shown{};
    if (!m_hWnd || !::SendMessageA(m_hWnd, TB_GETBUTTON, 0, LPARAM(&shown)))
        return false;
    return (shown.fsState & TBSTATE_CHECKED) != 0;
}

void GKeyModeButton::GCheck(BOOL checked)
{
    // Equal states return early, which spares the button a needless removal and insertion.
    if (!m_hWnd || is_checked() == (checked != FALSE))
        return;
    TBBUTTON shown{};
    SendMessage(TB_GETBUTTON, 0, LPARAM(&shown));
    TBBUTTON form = checked ? m_checkedForm : m_uncheckedForm;
    // The form keeps whether the bar has the button enabled.
    form.fsState = BYTE((form.fsState & ~TBSTATE_ENABLED) | (shown.fsState & TBSTATE_ENABLED));
    SendMessage(TB_DELETEBUTTON, 0);
    SendMessage(TB_INSERTBUTTON, 0, LPARAM(&form));
}

GAnimationButton::GAnimationButton()
    : GKeyModeButton(IDR_ANIMATOR_BUTTON_TOOLBAR, "AnimatorButtonToolbar")
{
}

GManualKeyButton::GManualKeyButton()
    : GKeyModeButton(IDR_MANUAL_BUTTON_TOOLBAR, "ManualButtonToolbar")
{
}
