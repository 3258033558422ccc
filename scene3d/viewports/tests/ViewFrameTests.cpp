// View-port frames without caption: the border hit test and shades, the
// in-view caption, and moving a frame by it.
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/viewports/GChildFrame.h"
#include "scene3d/viewports/GFrameViewType.h"
#include "scene3d/viewports/GMRVView.h"

#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/Headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
TEST(ViewFrame, BorderHitTestFollowsTheBandsAndCorners)
{
    const RECT r{100, 50, 400, 350}; // right and bottom lie outside
    struct Case
    {
        int x, y;
        LRESULT hit;
    } cases[] = {
        {103, 60, HTTOPLEFT},  {103, 80, HTLEFT},         {130, 52, HTTOP},
        {110, 52, HTTOPLEFT},  {100, 340, HTBOTTOMLEFT},  {390, 53, HTTOPRIGHT},
        {399, 200, HTRIGHT},   {397, 340, HTBOTTOMRIGHT}, {200, 349, HTBOTTOM},
        {200, 200, HTCLIENT},  {400, 200, HTNOWHERE},     {99, 200, HTNOWHERE},
        {200, 350, HTNOWHERE}, {104, 60, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GChildFrame::BorderHitTest(r, POINT{c.x, c.y}), c.hit) << c.x << ", " << c.y;
}

TEST(ViewFrame, BorderShadesAndDefaultColours)
{
    COLORREF q, h;
    GChildFrame::BorderShades(RGB(255, 0, 100), q, h);
    EXPECT_EQ(q, RGB(191, 0, 75));
    EXPECT_EQ(h, RGB(128, 0, 50));
    EXPECT_EQ(GChildFrame::BorderColor(0), RGB(255, 255, 255));
    EXPECT_EQ(GChildFrame::BorderColor(1), RGB(0, 0, 255));
    EXPECT_EQ(GChildFrame::BorderColor(2), RGB(255, 0, 0));
    EXPECT_EQ(GChildFrame::BorderColor(4), RGB(255, 0, 0));
}

class TestView : public GMRVView
{
public:
    CString text;
    void GetCaptionText(CString& t) override { t = text; }
};

TEST(ViewFrame, CaptionRectangleAndClicksOutsideAChildFrame)
{
    TestView view;
    EXPECT_EQ(view.GetCaptionColor(), RGB(245, 245, 245));
    EXPECT_FALSE(view.IsCaptionEnabled());
    EXPECT_EQ(view.ProcessLButtonDown(0, CPoint(5, 5)), 0);

    // An empty caption still leaves a clickable rectangle 22 pixels wide.
    view.DrawCaptionText(nullptr);
    EXPECT_EQ(view.caption_rect(), CRect(3, 0, 25, 15));
    EXPECT_TRUE(view.PointInCaption(CPoint(3, 0)));
    EXPECT_TRUE(view.PointInCaption(CPoint(24, 14)));
    EXPECT_FALSE(view.PointInCaption(CPoint(25, 5)));
    EXPECT_FALSE(view.PointInCaption(CPoint(10, 15)));

    // A text is measured on one line from (3, 0).
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    view.text = "Perspective";
    view.DrawCaptionText(&dc);
    const CRect r = view.caption_rect();
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 0);
    EXPECT_GT(r.right, 25);
    EXPECT_LT(r.right, 256);
    EXPECT_GT(r.bottom, 10);
}

namespace
{
/// A view whose caption is drawn, over a picture of one colour.
class ShownCaptionView : public TestView
{
public:
    bool IsCaptionEnabled() override { return true; }
};

/// The caption drawn over a picture of the colour: how many of the pixels
/// of its rectangle are the caption's colour, and how many are dark or
/// light enough to set it off.
std::pair<int, int> CaptionOver(COLORREF picture, COLORREF caption)
{
    struct View : ShownCaptionView
    {
        COLORREF colour = 0;
        COLORREF GetCaptionColor() override { return colour; }
    } view;
    view.colour = caption;
    view.text = "Demo camera";
    CDC dc;
    EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.CreateBitmap(160, 24, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(CRect(0, 0, 160, 24), picture);
    view.DrawCaptionText(&dc);
    const CRect r = view.caption_rect();
    int own = 0, edge = 0;
    const int pictureLight = GetRValue(picture) + GetGValue(picture) + GetBValue(picture);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            const COLORREF p = dc.GetPixel(x, y);
            const int light = GetRValue(p) + GetGValue(p) + GetBValue(p);
            own += p == caption;
            edge += std::abs(light - pictureLight) > 300 && p != caption;
        }
    dc.SelectObject(old);
    return {own, edge};
}
} // namespace

// A light caption reads over a bright picture by its dark edge, a dark one
// over a dark picture by its light edge; the whole text lies in its
// rectangle.
TEST(ViewFrame, TheCaptionReadsOverAnyPicture)
{
    const struct
    {
        COLORREF picture, caption;
    } cases[] = {{RGB(250, 250, 250), RGB(245, 245, 245)},
                 {RGB(200, 220, 255), RGB(245, 245, 245)},
                 {RGB(10, 10, 10), RGB(20, 20, 20)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.picture);
        const auto [own, edge] = CaptionOver(c.picture, c.caption);
        EXPECT_GT(own, 40);
        EXPECT_GT(edge, 40) << "nothing sets the caption off the picture";
    }
}

TEST(ViewFrame, CaptionDragStopsAtTheClientEdge)
{
    CWinApp app("ViewFrameTest");
    auto* main = new CMDIFrameWnd;
    ASSERT_TRUE(
        main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 650, 490)));
    app.m_pMainWnd = main;
    GChildFrame::SetCreateWithCaption(0);
    auto* frame = new GChildFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Top", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                              CRect(40, 30, 240, 180), main));
    EXPECT_TRUE(frame->WithOutCaption());
    frame->SetCaptionStyle(1);
    EXPECT_FALSE(frame->WithOutCaption());
    frame->SetCaptionStyle(0);
    EXPECT_TRUE(frame->WithOutCaption());

    CRect client;
    CWnd* mdiClient = frame->GetParent();
    mdiClient->GetClientRect(&client);
    mdiClient->ClientToScreen(&client);
    CRect before;
    frame->GetWindowRect(&before);
    const CPoint start(before.left + 10, before.top + 5);
    ASSERT_EQ(frame->StartDraging(start), 1);
    EXPECT_TRUE(frame->IsDragging());
    frame->DuringDrag(CPoint(start.x + 20, start.y + 7));
    CRect moved;
    frame->GetWindowRect(&moved);
    EXPECT_EQ(moved.TopLeft(), CPoint(before.left + 20, before.top + 7));
    // Far beyond the left and top edges: the point stops at the client's edge.
    frame->DuringDrag(CPoint(client.left - 500, client.top - 300));
    CPoint cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor, client.TopLeft());
    frame->GetWindowRect(&moved);
    EXPECT_EQ(moved.left, before.left + client.left - start.x);
    EXPECT_EQ(moved.top, before.top + client.top - start.y);
    frame->StopDraging();
    EXPECT_FALSE(frame->IsDragging());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    main->DestroyWindow();
}

class Owner : public CWnd
{
public:
    std::vector<std::pair<UINT, WPARAM>> got;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == GFrameViewType::kChangedMessage || message == WM_COMMAND)
            got.emplace_back(message, wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(ViewFrame, FrameViewTypeMenuAndChoices)
{
    Owner owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    GFrameViewType type(&owner);
    CMenu& menu = type.GetPopPopUpMenu();
    std::vector<UINT> ids;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i)
        ids.push_back(menu.GetMenuItemID(int(i)));
    EXPECT_EQ(ids, (std::vector<UINT>{ID_WVP_VIEW_TOP, ID_WVP_VIEW_BOTTOM, ID_WVP_VIEW_FRONT,
                                      ID_WVP_VIEW_BACK, ID_WVP_VIEW_LEFT, ID_WVP_VIEW_RIGHT,
                                      ID_WVP_VIEW_PERSPECTIVE, ID_PANE_LIBRARY, ID_PANE_EMPTY}));
    type.GetPopPopUpMenu(); // filled again, not appended
    EXPECT_EQ(menu.GetMenuItemCount(), 9u);

    EXPECT_EQ(type.OnMenuCmd(ID_WVP_VIEW_FRONT), 1);
    EXPECT_EQ(type.kind(), GFrameViewType::Projection);
    EXPECT_EQ(type.projection_type(), 0);
    EXPECT_STREQ(type.GetString(), "Front");
    ASSERT_EQ(owner.got.size(), 1u);
    EXPECT_EQ(owner.got[0], std::make_pair(UINT(1337), WPARAM(&type)));

    // Library keeps the projection type; a camera takes its text.
    EXPECT_EQ(type.OnMenuCmd(ID_PANE_LIBRARY), 1);
    EXPECT_EQ(type.kind(), GFrameViewType::Library);
    EXPECT_EQ(type.projection_type(), 0);
    EXPECT_STREQ(type.GetString(), "Library");
    // Other ids go to the owner as commands.
    type.OnMenuCmd(40001);
    EXPECT_EQ(owner.got.back(), std::make_pair(UINT(WM_COMMAND), WPARAM(40001)));
    owner.DestroyWindow();
}
} // namespace
