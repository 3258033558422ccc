// The About box: it takes the picture's size, lists the name, the version
// texts and one line per credits segment, and a click on the picture or
// on the list closes it.
#include "app/shell/AboutBox.h"

#include "app/AppModule.h"
#include "app/AppResource.h"

#include "platform/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/// Clicks into itself (or its list) once it is shown, and notes what it
/// showed.
class ClickedAbout : public CAboutDlg
{
public:
    explicit ClickedAbout(bool onList) : onList(onList) {}
    BOOL OnInitDialog() override
    {
        CAboutDlg::OnInitDialog();
        lines = m_credits.GetCount();
        if (lines > 6)
            m_credits.GetText(6, firstCredit);
        CRect r;
        GetClientRect(&r);
        client = r.Size();
        m_picture.GetWindowRect(&r);
        picture = r.Size();
        // Above the picture in the z-order: nearer the top of the siblings.
        for (HWND w = ::GetWindow(m_hWnd, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
            if (w == m_credits.m_hWnd || w == m_picture.m_hWnd)
            {
                creditsOnTop = w == m_credits.m_hWnd;
                break;
            }
        CWnd* target = onList ? static_cast<CWnd*>(&m_credits) : this;
        target->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        return TRUE;
    }
    bool onList;
    int lines = 0;
    CString firstCredit;
    CSize client, picture;
    bool creditsOnTop = false;
};
} // namespace

TEST(AboutBox, TakesThePicturesSizeListsTheCreditsAndClosesOnAClick)
{
    const struct
    {
        bool onList;
        INT_PTR result;
    } clicks[] = {{false, IDOK}, {true, IDCANCEL}};
    for (const auto& click : clicks)
    {
        SCOPED_TRACE(click.onList);
        ClickedAbout about(click.onList);
        EXPECT_EQ(about.DoModal(), click.result);
        // The six fixed lines, then the eleven credits segments.
        EXPECT_EQ(about.lines, 6 + 11);
        EXPECT_STREQ(static_cast<const char*>(about.firstCredit), "Design");
        // The picture's bitmap at the screen's dialog scale is the whole
        // box.
        HBITMAP bitmap = ::LoadBitmapA(g_hAppModule, MAKEINTRESOURCE(IDB_ABOUT));
        BITMAP size{};
        ASSERT_TRUE(::GetObjectA(bitmap, sizeof size, &size));
        ::DeleteObject(bitmap);
        double fx = 1, fy = 1;
        GBitmapStretcher::DialogUnitScale(fx, fy);
        EXPECT_EQ(about.picture, CSize(int(size.bmWidth * fx), int(size.bmHeight * fy)));
        EXPECT_EQ(about.client, about.picture);
        EXPECT_TRUE(about.creditsOnTop) << "the credits lie over the picture";
    }
}
