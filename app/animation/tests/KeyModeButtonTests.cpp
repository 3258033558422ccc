// The key-mode buttons: one button in place of a placeholder, its released
// picture until checked, its pressed one after, and the same command in
// both forms.
#include "app/AppResource.h"
#include "app/animation/GKeyModeButtons.h"
#include "platform/commctrl.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/// The colour of image `index` of the list at (x, y).
COLORREF KeyModePicturePixel(HIMAGELIST list, int index, int x, int y)
{
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    HDC dc = ::CreateCompatibleDC(nullptr);
    // A fresh memory DC holds a 1 by 1 monochrome bitmap. Without this 32-bit one selected into
    // it, the picture would lose its colours and the point read below would lie outside.
    HBITMAP target = ::CreateBitmap(cx, cy, 1, 32, nullptr);
    HGDIOBJ old = ::SelectObject(dc, target);
    ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
    // Read while the bitmap is still selected. The old object then goes back first, because a
    // bitmap cannot be deleted while a DC holds it.
    const COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(target);
    ::DeleteDC(dc);
    return c;
}

// Returns a copy of the data of the button at index 0, so it has to be called again after every
// GCheck.
TBBUTTON ShownKeyModeButton(GKeyModeButton& button)
{
    TBBUTTON b{};
    button.SendMessage(TB_GETBUTTON, 0, LPARAM(&b));
    return b;
}
} // namespace

TEST(KeyModeButtons, EachShowsOneButtonWhosePictureFollowsItsCheck)
{
    const struct
    {
        const char* name;
        std::unique_ptr<GKeyModeButton> button;
        int command;
        COLORREF pressed; // inside the pressed picture's disc or diamond
    } cases[] = {
        {"automatic", std::make_unique<GAnimationButton>(), ID_ANIM_ANIMATE, RGB(0xC0, 0, 0)},
        {"manual", std::make_unique<GManualKeyButton>(), ID_ANIM_MANUAL_KEY, RGB(0, 0, 0xC0)},
    };
    for (const auto& c : cases)
    {
        CWnd parent;
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 200, 100,
                                    nullptr, nullptr));
        // Create gets just the parent and this id, so the id is what ties the button to the static
        // control made here.
        constexpr int kPlaceholder = 4711;
        ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 10, 5, 60, 60, parent.GetSafeHwnd(),
                          HMENU(INT_PTR(kPlaceholder)), nullptr, nullptr);
        GKeyModeButton& button = *c.button;
        ASSERT_TRUE(button.Create(&parent, kPlaceholder)) << c.name;
        EXPECT_EQ(button.SendMessage(TB_BUTTONCOUNT), 1) << c.name;
        // Width is in the low word, height in the high word. The placeholder is 60 by 60, so 47
        // shows that the button does not take its size from it.
        const LRESULT size = button.SendMessage(TB_GETBUTTONSIZE);
        EXPECT_EQ(LOWORD(size), 47) << c.name;
        EXPECT_EQ(HIWORD(size), 47) << c.name;
        EXPECT_EQ(ShownKeyModeButton(button).idCommand, c.command) << c.name;
        EXPECT_EQ(ShownKeyModeButton(button).iBitmap, 0) << c.name;
        EXPECT_FALSE(button.is_checked()) << c.name;

        auto* pictures = reinterpret_cast<HIMAGELIST>(button.SendMessage(TB_GETIMAGELIST));
        ASSERT_NE(pictures, nullptr) << c.name;
        EXPECT_EQ(ImageList_GetImageCount(pictures), 2) << c.name;
        // Both released pictures are grey at this point; the pressed ones differ there, which
        // tells the two buttons apart.
        EXPECT_EQ(KeyModePicturePixel(pictures, 0, 19, 32), RGB(0x80, 0x80, 0x80)) << c.name;
        EXPECT_EQ(KeyModePicturePixel(pictures, 1, 19, 32), c.pressed) << c.name;

        // Checked, the pressed form shows with the same command; a second
        // check changes nothing; a disabled button stays disabled.
        button.SendMessage(TB_ENABLEBUTTON, WPARAM(c.command), FALSE);
        // Round 0 goes from unchecked to checked, round 1 checks a checked button. A GCheck that
        // toggled would show picture 0 in round 1.
        for (int round = 0; round < 2; ++round)
        {
            button.GCheck(TRUE);
            // Catches a change of form that adds the pressed button without taking the released
            // one away.
            EXPECT_EQ(button.SendMessage(TB_BUTTONCOUNT), 1) << c.name;
            EXPECT_EQ(ShownKeyModeButton(button).iBitmap, 1) << c.name;
            EXPECT_EQ(ShownKeyModeButton(button).idCommand, c.command) << c.name;
            EXPECT_TRUE(button.is_checked()) << c.name;
            // The enabled bit was cleared before the loop and has to survive the change of
            // picture.
            EXPECT_FALSE(ShownKeyModeButton(button).fsState & TBSTATE_ENABLED) << c.name;
        }
        button.GCheck(FALSE);
        EXPECT_EQ(ShownKeyModeButton(button).iBitmap, 0) << c.name;
        EXPECT_FALSE(button.is_checked()) << c.name;
        button.DestroyWindow();
        parent.DestroyWindow();
    }
}
