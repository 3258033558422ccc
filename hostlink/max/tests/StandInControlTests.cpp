// The stand-in 3ds Max's custom controls as the plug-in's panels rely on
// them: a spinner and its edit, the colour swatch, the custom button and
// the status text, in a window that records what they tell it.
#include "hostsdk/max/include/MaxControls.h"

#include "platform/controls.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Heard
{
    UINT message;
    int id;
    int flag;
};
std::vector<Heard> g_heard;

LRESULT CALLBACK Listener(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == CC_SPINNER_CHANGE || m == CC_COLOR_CHANGE || m == WM_CUSTEDIT_ENTER ||
        (m == WM_COMMAND && HIWORD(wp) == BN_CLICKED))
        g_heard.push_back({m, int(LOWORD(wp)), m == WM_CUSTEDIT_ENTER ? 0 : int(HIWORD(wp))});
    return DefWindowProcA(h, m, wp, lp);
}

/// A window holding controls, as a dialog would.
class ControlHolder
{
public:
    ControlHolder()
    {
        RegisterCustomControls();
        WNDCLASSA wc{};
        wc.lpfnWndProc = Listener;
        wc.lpszClassName = "StandInControlHolder";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "StandInControlHolder", "holder", WS_OVERLAPPEDWINDOW, 0, 0,
                                 200, 200, nullptr, nullptr, nullptr, nullptr);
        g_heard.clear();
    }
    ~ControlHolder()
    {
        if (window)
            DestroyWindow(window);
    }
    HWND Add(const char* cls, int id, const char* text = "")
    {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, window,
                               HMENU(INT_PTR(id)), nullptr, nullptr);
    }
    HWND window = nullptr;
};

std::string Text(HWND h)
{
    char text[64] = {};
    GetWindowTextA(h, text, sizeof text);
    return text;
}

/// What a person does who types into the edit and presses Return.
void Type(HWND edit, const char* text)
{
    SetWindowTextA(edit, text);
    SendMessageA(edit, WM_CHAR, '\r', 0);
}

TEST(StandInControls, ASpinnerTakesTheTypedValueAndItsArrowsKeepWithinTheLimits)
{
    ControlHolder holder;
    holder.Add(SPINNERWINDOWCLASS, 10);
    const HWND edit = holder.Add(CUSTEDITWINDOWCLASS, 11);
    ISpinnerControl* spin = SetupFloatSpinner(holder.window, 10, 11, 0.0f, 177.0f, 45.0f, 0.1f);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(Text(edit), "45.0");
    EXPECT_TRUE(g_heard.empty()) << "setting up tells nobody";

    // A typed value reaches the dialog as typed, beyond the limits too.
    Type(edit, "180");
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].message, UINT(CC_SPINNER_CHANGE));
    EXPECT_EQ(g_heard[0].id, 10);
    EXPECT_EQ(spin->GetFVal(), 180.0f);
    EXPECT_EQ(Text(edit), "180.0");
    // Text that is no number leaves the value and tells nobody.
    Type(edit, "abc");
    EXPECT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(Text(edit), "180.0");

    // The upper arrow steps by the scale and stops at the limit.
    spin->SetValue(176.95f, FALSE);
    const HWND arrows = spin->GetHwnd();
    SendMessageA(arrows, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 1));
    SendMessageA(arrows, WM_LBUTTONUP, 0, MAKELPARAM(2, 1));
    EXPECT_EQ(spin->GetFVal(), 177.0f);
    EXPECT_EQ(g_heard.back().message, UINT(CC_SPINNER_CHANGE));
    EXPECT_EQ(g_heard.back().flag, 1) << "while the arrow is held";
    const size_t heard = g_heard.size();
    spin->SetValue(3.0f, TRUE);
    EXPECT_EQ(g_heard.size(), heard + 1);
    ReleaseISpinner(spin);
}

TEST(StandInControls, AnIntegerSpinnerRoundsAndAnEditAloneSaysReturn)
{
    ControlHolder holder;
    holder.Add(SPINNERWINDOWCLASS, 20);
    const HWND edit = holder.Add(CUSTEDITWINDOWCLASS, 21);
    const HWND alone = holder.Add(CUSTEDITWINDOWCLASS, 22);
    ISpinnerControl* spin = SetupIntSpinner(holder.window, 20, 21, 0, 4096, 512);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(Text(edit), "512");
    Type(edit, "99.6");
    EXPECT_EQ(spin->GetIVal(), 100);
    EXPECT_EQ(Text(edit), "100");
    // Leaving the edit unchanged tells nobody.
    const size_t heard = g_heard.size();
    SendMessageA(GetWindow(edit, GW_CHILD), WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(g_heard.size(), heard);

    ICustEdit* field = GetICustEdit(alone);
    ASSERT_NE(field, nullptr);
    field->SetText(2.5f, 2);
    EXPECT_EQ(Text(alone), "2.50");
    BOOL valid = FALSE;
    EXPECT_EQ(field->GetFloat(&valid), 2.5f);
    EXPECT_TRUE(valid);
    SendMessageA(alone, WM_CHAR, '\r', 0);
    EXPECT_EQ(g_heard.back().message, UINT(WM_CUSTEDIT_ENTER));
    EXPECT_EQ(g_heard.back().id, 22);
    ReleaseICustEdit(field);
    ReleaseISpinner(spin);
}

TEST(StandInControls, SwatchButtonAndStatusTellTheirDialogAndOutliveNothing)
{
    ControlHolder holder;
    ICustButton* button = GetICustButton(holder.Add(CUSTBUTTONWINDOWCLASS, 30, "Connect"));
    IColorSwatch* swatch =
        GetIColorSwatch(holder.Add(COLORSWATCHWINDOWCLASS, 31), RGB(1, 2, 3), "Pick");
    ICustStatus* status = GetICustStatus(holder.Add(CUSTSTATUSWINDOWCLASS, 32));
    ASSERT_TRUE(button && swatch && status);
    EXPECT_EQ(GetISpinner(button->GetHwnd()), nullptr) << "a button is no spinner";
    EXPECT_EQ(GetICustButton(holder.window), nullptr);

    EXPECT_EQ(swatch->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(swatch->SetColor(RGB(200, 100, 50), TRUE), RGB(1, 2, 3));
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].message, UINT(CC_COLOR_CHANGE));
    EXPECT_EQ(g_heard[0].flag, 1) << "the final change";

    // A click of the mouse inside the button is a BN_CLICKED; outside none.
    const HWND b = button->GetHwnd();
    SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(b, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(b, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[1].id, 30);
    button->SetType(CBT_CHECK);
    SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(b, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(button->IsChecked());
    button->Disable();
    EXPECT_FALSE(button->IsEnabled());
    button->SetText("Disconnect");
    button->SetTooltip(TRUE, "Connect with the application");
    char text[32] = {};
    button->GetText(text, sizeof text);
    EXPECT_STREQ(text, "Disconnect");
    status->SetText("Connected");
    status->GetText(text, sizeof text);
    EXPECT_STREQ(text, "Connected");

    // Handles released after their windows went do nothing harmful.
    DestroyWindow(holder.window);
    holder.window = nullptr;
    EXPECT_FALSE(button->IsEnabled());
    swatch->SetColor(0, TRUE);
    status->SetText("gone");
    ReleaseICustButton(button);
    ReleaseIColorSwatch(swatch);
    ReleaseICustStatus(status);
}
} // namespace
