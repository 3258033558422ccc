// The "Add object" dialog run modally with a scripted user: its texts, no
// choice at first, the program's choice shown and the user's read back.
#include "scene3d/actions/ContentsDropObjectDialog.h"

#include "platform/mfc/afxwin.h"
#include "platform/program/Headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Drives the modal dialog without a person: initialisation posts a private message, and its
// handler runs the test's `user` callback inside the DoModal loop. The callback reads the
// controls, may click one, and posts the command that ends the dialog. It must be set before
// DoModal, since calling an empty std::function throws.
class ScriptedDropDialog : public ContentsDropObjectDialog
{
public:
    std::function<void(ScriptedDropDialog&)> user;

    std::string Text(int id)
    {
        CString t;
        GetDlgItemText(id, t);
        return std::string(LPCSTR(t));
    }
    /// Which radio buttons are checked, as "00", "10" or "01".
    std::string Checks()
    {
        // A checked radio button yields 1 and an unchecked one 0, so the first digit stands for
        // choice 0 and the second for choice 1.
        return std::to_string(IsDlgButtonChecked(IDC_DROP_ADD_TO_CONTENTS)) +
               std::to_string(IsDlgButtonChecked(IDC_DROP_NEW_CONTENTS));
    }

protected:
    BOOL OnInitDialog() override
    {
        BOOL r = ContentsDropObjectDialog::OnInitDialog();
        // Posted rather than sent, so the script waits until initialisation has returned and
        // messages are being dispatched.
        PostMessage(WM_APP + 7);
        return r;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 7)
        {
            user(*this);
            return 0;
        }
        return ContentsDropObjectDialog::WindowProc(message, wParam, lParam);
    }
};

TEST(ContentsDropDialog, ShowsItsTextsAndTheChoice)
{
    ScriptedDropDialog dialog;
    EXPECT_EQ(dialog.m_choice, -1);
    std::string caption, add, create, checks;
    dialog.user = [&](ScriptedDropDialog& d)
    {
        char text[64] = {};
        d.GetWindowText(text, sizeof text);
        caption = text;
        add = d.Text(IDC_DROP_ADD_TO_CONTENTS);
        create = d.Text(IDC_DROP_NEW_CONTENTS);
        checks = d.Checks();
        d.PostMessage(WM_COMMAND, IDCANCEL);
    };
    ASSERT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, "Add object");
    EXPECT_EQ(add, "Add object to existing contents");
    EXPECT_EQ(create, "Create new contents");
    EXPECT_EQ(checks, "00");
    EXPECT_EQ(dialog.m_choice, -1);
}

TEST(ContentsDropDialog, TheClickedButtonIsTheChoiceOnOkOnly)
{
    // In the third row, preset 1 shows "01", the click moves the check to the first button, and OK
    // stores 0. In the last, Cancel discards the click and leaves the preset 0.
    const struct
    {
        int preset;
        int click; // control id, 0 for none
        int end;
        const char* shown;
        int choice;
    } cases[] = {
        {-1, 0, IDOK, "00", -1},
        {-1, IDC_DROP_NEW_CONTENTS, IDOK, "00", 1},
        {1, IDC_DROP_ADD_TO_CONTENTS, IDOK, "01", 0},
        {0, 0, IDOK, "10", 0},
        {0, IDC_DROP_NEW_CONTENTS, IDCANCEL, "10", 0},
    };
    for (const auto& c : cases)
    {
        ScriptedDropDialog dialog;
        dialog.m_choice = c.preset;
        std::string shown;
        dialog.user = [&](ScriptedDropDialog& d)
        {
            shown = d.Checks();
            // BM_CLICK is sent, so the click is fully handled before the closing command is
            // posted.
            if (c.click)
                d.SendDlgItemMessage(c.click, BM_CLICK, 0, 0);
            d.PostMessage(WM_COMMAND, WPARAM(c.end));
        };
        ASSERT_EQ(dialog.DoModal(), c.end);
        EXPECT_EQ(shown, c.shown) << c.preset << " " << c.click;
        EXPECT_EQ(dialog.m_choice, c.choice) << c.preset << " " << c.click;
    }
}
} // namespace
