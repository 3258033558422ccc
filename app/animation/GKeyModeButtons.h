// The animator bar's two key-mode buttons: one large button each, for the
// automatic-key and the manual-key mode, that shows its released or its
// pressed picture as the mode is off or on.
#pragma once

#include "gui/toolbars/GToolBar.h"
#include "platform/commctrl.h"

/// A tool bar of one button with two forms: unchecked (picture 0) and
/// checked (picture 1), both with one command.
class GKeyModeButton : public GToolBarCtrl
{
public:
    /// The size of the pictures; the buttons are 8 pixels larger.
    static constexpr int kImageSize = 39;

    /// Takes the place of the parent's control `placeholderId` and loads
    /// the two-button resource as the two forms, of which the unchecked
    /// one shows. 0 when creation or loading fails, else 1.
    BOOL Create(CWnd* parent, unsigned placeholderId);
    /// Shows the checked or unchecked form; nothing when it shows already.
    void GCheck(BOOL checked);
    bool is_checked() const;

protected:
    GKeyModeButton(unsigned resourceId, const char* settingsName);

private:
    unsigned m_resourceId;
    const char* m_settingsName;
    TBBUTTON m_checkedForm{};
    TBBUTTON m_uncheckedForm{};
};

/// The automatic-key mode's button (command 37108).
class GAnimationButton : public GKeyModeButton
{
public:
    GAnimationButton();
};

/// The manual-key mode's button (command 14790).
class GManualKeyButton : public GKeyModeButton
{
public:
    GManualKeyButton();
};
