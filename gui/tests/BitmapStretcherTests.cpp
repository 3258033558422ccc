// The picture control's size follows its bitmap scaled by the measured
// dialog-unit scale of the screen.
#include "gui/dialogs/GBitmapStretcher.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

namespace
{
struct StretchFixture : ::testing::Test
{
    CWnd host;
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300,
                                  nullptr, nullptr));
    }
    void TearDown() override
    {
        host.DestroyWindow();
        GBitmapStretcher::SetMeasuredTestSize(0, 0);
    }
    // A picture control attached like a dialog's; returns its client size.
    CSize Attach(GBitmapStretcher& picture, DWORD style)
    {
        HWND h = ::CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_BITMAP | style, 5, 5,
                                   10, 10, host.m_hWnd, (HMENU)7, nullptr, nullptr);
        EXPECT_TRUE(picture.SubclassWindow(h));
        CRect r;
        picture.GetClientRect(&r);
        return r.Size();
    }
};

TEST_F(StretchFixture, RealSizeFollowsTheMeasuredScale)
{
    struct Case
    {
        int measuredW, measuredH;
        CSize size;
    } cases[] = {{188, 203, CSize(125, 124)}, {150, 163, CSize(100, 100)}};
    for (const Case& c : cases)
    {
        GBitmapStretcher::SetMeasuredTestSize(c.measuredW, c.measuredH);
        GBitmapStretcher picture;
        picture.setHandle(::CreateBitmap(100, 100, 1, 32, nullptr));
        EXPECT_EQ(Attach(picture, SS_REALSIZEIMAGE), c.size) << c.measuredW;
        EXPECT_NE(picture.GetBitmap(), nullptr);
        picture.DestroyWindow();
    }
    // Without the real-size style nothing is scaled: the static shows the
    // bitmap at its natural size.
    GBitmapStretcher::SetMeasuredTestSize(188, 203);
    GBitmapStretcher plain;
    plain = ::CreateBitmap(100, 100, 1, 32, nullptr);
    EXPECT_EQ(Attach(plain, 0), CSize(100, 100));
    plain.DestroyWindow();
}

TEST_F(StretchFixture, MeasuresTheTestDialogOnce)
{
    double x = 0, y = 0;
    GBitmapStretcher::DialogUnitScale(x, y);
    EXPECT_GT(x, 0.0);
    EXPECT_GT(y, 0.0);
}

TEST_F(StretchFixture, MissingFilesLeaveThePictureAlone)
{
    GBitmapStretcher::setBitmapPath("/nonexistent/");
    EXPECT_EQ(GBitmapStretcher::LoadBitmap("nothing.bmp"), nullptr);
    EXPECT_EQ(GBitmapStretcher::LoadPixelMap("nothing.bmp"), nullptr);
    GBitmapStretcher picture;
    picture.setName("nothing.bmp");
    EXPECT_EQ(Attach(picture, SS_REALSIZEIMAGE), CSize(10, 10));
    EXPECT_EQ(picture.GetBitmap(), nullptr);
    picture.DestroyWindow();
    GBitmapStretcher::setBitmapPath("");
}
} // namespace
