// The log dialog: it opens with the caller's text, an empty one included,
// in a read-only edit; typing and pasting change nothing; "OK" returns to
// the caller.
#include "app/AppResource.h"
#include "app/external/SecureLogDlg.h"

#include "platform/mfc/afxwin.h"
#include "platform/program/DialogUser.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Copies at most 255 characters and the terminator. The zeroed buffer makes a window without text,
// or a failed read, come back as an empty string.
std::string TextOf(HWND window)
{
    char text[256] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}
} // namespace

TEST(LogDialog, ShowsTheTextReadOnlyAndClosesOnOk)
{
    CWinApp app;
    for (const char* text : {"", "3DS export:\r\nmesh \"rock\" has no faces"})
    {
        SCOPED_TRACE(text);
        SecureLogDlg dialog(text, nullptr);
        std::string shown, afterTyping, caption;
        bool readOnly = false;
        // The first lambda works on the dialog while DoModal in the second is still running, so it
        // stores what it sees and the checks follow once the window is gone.
        const mrvtest::DialogRun run = mrvtest::ActInDialog(
            [&](HWND window)
            {
                caption = TextOf(window);
                HWND edit = GetDlgItem(window, IDC_SECURE_LOG_TEXT);
                shown = TextOf(edit);
                readOnly = (GetWindowLong(edit, GWL_STYLE) & ES_READONLY) != 0;
                // Sent straight to the edit, these messages are handled before the text is read
                // again.
                SendMessage(edit, WM_CHAR, 'x', 0);
                SendMessage(edit, WM_PASTE, 0, 0);
                SendMessage(edit, WM_CHAR, VK_BACK, 0);
                afterTyping = TextOf(edit);
                // Posted, not sent, so "OK" is handled after this lambda has returned.
                PostMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            },
            [&] { return dialog.DoModal() == IDOK; });
        ASSERT_TRUE(run.opened);
        EXPECT_TRUE(run.result);
        EXPECT_EQ(caption, "Log");
        EXPECT_EQ(shown, text);
        EXPECT_TRUE(readOnly);
        EXPECT_EQ(afterTyping, text);
        EXPECT_EQ(std::string(dialog.text()), text);
    }
}
