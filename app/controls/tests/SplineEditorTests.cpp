// The spline editor, driven by mouse messages and read back from its
// window's pixels: the grid falls on the quarters, a click takes the lowest
// of overlapping points, drags keep the end points on the edges and the
// interior points between their neighbours, and each finished edit is
// exactly one entry of the undo history that undo takes back; in animate
// mode it keys the tracks that the current page reports as changed.
#include "app/controls/SplineCommands.h"
#include "app/controls/SplineEditor.h"

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"
#include "math/SimpleSpline.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Mouse messages sent straight to a spline editor window change a spline that the test owns, and
// the results are read back as point text, window pixels and undo entries. The fixture installs
// its own undo buffer before creating the windows and puts the previous one back at the end, so
// the entry counts belong to one test. Pixel positions come from the editor's own coordinate
// conversion, which ties the clicks to its mapping. The last part builds a profile object, its
// page and its handler, and runs the same kind of drag inside a whole properties editor, with a
// movie controller deciding whether a key is set.
constexpr int kSplineW = 200;
constexpr int kSplineH = 100;

struct SplineControl : ::testing::Test
{
    SplineControl()
    {
        // Keeps what Set() hands back, so that the destructor can reinstall it.
        before = UndoBuffer::Set(&undo);
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                  nullptr, nullptr));
        EXPECT_TRUE(editor.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                                  CRect(0, 0, kSplineW, kSplineH), &host, 100));
        EXPECT_TRUE(xText.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 110, 50, 120), &host, 101));
        EXPECT_TRUE(yText.Create("", WS_CHILD | WS_VISIBLE, CRect(60, 110, 110, 120), &host, 102));
        Points({{0, 0}, {0.5, 0.5}, {1, 0.25}});
        // The editor works on the fixture's spline through this pointer, so the assertions on the
        // spline see its edits without asking the window.
        editor.m_spline = &spline;
    }
    ~SplineControl() override
    {
        // The windows go while the C++ objects around them still exist. The two text controls are
        // children of the host and are destroyed with it.
        editor.DestroyWindow();
        host.DestroyWindow();
        // The buffer in use is a member of this fixture, so it must be replaced before the members
        // are destroyed.
        UndoBuffer::Set(before);
    }
    void Points(const std::vector<std::pair<double, double>>& points)
    {
        // The count is set first because the loop writes to indexes 0 to size - 1. coeff() follows
        // once the last point is in place.
        spline.set_points_num(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            spline.set_point(int(i), points[i].first, points[i].second);
        spline.coeff();
    }
    std::string PointsText() const
    {
        std::string s;
        char text[64];
        for (int i = 0; i < spline.get_points_num(); ++i)
        {
            double x, y;
            spline.get_point(i, x, y);
            // Three significant digits hide the last bits of a pixel-to-value conversion, so 0.25
            // reads as 0.25. Each number takes at most ten characters, which fits the buffer
            // easily.
            std::snprintf(text, sizeof text, "%s(%.3g %.3g)", i ? " " : "", x, y);
            s += text;
        }
        return s;
    }
    CPoint PixelOf(double x, double y)
    {
        CPoint p;
        // The rectangle must match the one the control was created with, otherwise the computed
        // pixel would miss the point it stands for.
        editor.double2int(x, y, CRect(0, 0, kSplineW, kSplineH), p);
        return p;
    }
    void Send(UINT message, CPoint p, WPARAM keys = 0)
    {
        // SendMessage returns only after the window has handled the message, so the spline can be
        // checked at once. Coordinates travel as 16-bit words: an x of -100 is sent as 0xFF9C and
        // is negative again only if read as signed.
        editor.SendMessage(message, keys, MAKELPARAM(p.x, p.y));
    }
    void Drag(CPoint from, CPoint to)
    {
        Send(WM_LBUTTONDOWN, from, MK_LBUTTON);
        Send(WM_MOUSEMOVE, to, MK_LBUTTON);
        // The release carries no MK_LBUTTON, since the button is already up when Windows reports
        // it.
        Send(WM_LBUTTONUP, to);
    }
    COLORREF PixelAt(int x, int y)
    {
        // Invalidate only marks the window as stale; UpdateWindow paints it before returning.
        // Without the pair, GetPixel could read the picture from before the last change.
        editor.Invalidate();
        editor.UpdateWindow();
        HDC dc = ::GetDC(editor.m_hWnd);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(editor.m_hWnd, dc);
        return c;
    }
    // get_current() is the zero-based index of the latest entry and -1 when there is none, so
    // adding one gives a count: -1 becomes 0, and 0 becomes 1.
    int Entries() const { return undo.get_current() + 1; }

    CWinApp app;
    UndoBuffer undo;
    UndoBuffer* before = nullptr;
    // Declared ahead of the editor, so it is destroyed after the editor that points to it.
    SimpleSpline spline;
    CWnd host;
    SplineEditor editor;
    CStatic xText, yText;
};

COLORREF RefOf(const RGB_Color& c)
{
    // COLORREF keeps red in the lowest byte: red 1, green 2, blue 3 give 0x030201, the form
    // GetPixel returns.
    return RGB(c.red, c.green, c.blue);
}
} // namespace

TEST_F(SplineControl, TheGridFallsOnTheQuartersAndTheCurveOnTheSpline)
{
    editor.m_origin = Vector2D(-1, -1); // the axes out of the way
    const COLORREF grid = RefOf(ViewPortSettings::GridColor3());
    const COLORREF background = RefOf(ViewPortSettings::BackgroundColor());
    for (int q = 0; q < 4; ++q)
    {
        SCOPED_TRACE(q);
        // The vertical lines are expected at x = 0, 50, 100 and 150. Row 37 lies between the
        // horizontal lines at 25 and 50, so a match here cannot come from one of those.
        EXPECT_EQ(PixelAt(q * kSplineW / 4, 37), grid);
        EXPECT_EQ(PixelAt(q * kSplineW / 4 + 7, 37), background);
        // The same check turned round: lines at y = 0, 25, 50 and 75, read in column 13, which
        // lies between the vertical lines at 0 and 50.
        EXPECT_EQ(PixelAt(13, q * kSplineH / 4), grid);
        EXPECT_EQ(PixelAt(13, q * kSplineH / 4 + 7), background);
    }
    // The marker of the middle point and the curve through it.
    const COLORREF curve = RefOf(ViewPortSettings::FaceAxisColor());
    const CPoint middle = PixelOf(0.5, 0.5);
    EXPECT_EQ(PixelAt(middle.x - 3, middle.y - 3), curve);
    EXPECT_EQ(PixelAt(middle.x + 3, middle.y + 1), curve);
}

TEST_F(SplineControl, OfOverlappingPointsAClickTakesTheLowerIndex)
{
    // At 200 pixels wide, 0.5 and 0.505 are one pixel apart, so the click on point 2 is also
    // within reach of point 1.
    Points({{0, 0}, {0.5, 0.5}, {0.505, 0.5}, {1, 0}});
    int index = -1;
    EXPECT_TRUE(editor.spline_point_is_near(PixelOf(0.505, 0.5), index));
    EXPECT_EQ(index, 1);
    // A marker value that is no valid index: a miss must leave the caller's variable as it was.
    index = 7;
    EXPECT_FALSE(editor.spline_point_is_near(CPoint(100, 90), index));
    EXPECT_EQ(index, 7);
}

TEST_F(SplineControl, DragsKeepTheEndsOnTheEdgesAndInteriorPointsBetweenNeighbours)
{
    const struct
    {
        // The point to drag, the target in spline coordinates, which may lie outside 0 to 1, and
        // the whole spline expected afterwards.
        int index;
        double toX, toY;
        const char* after;
    } cases[] = {
        {0, 0.3, 0.75, "(0 0.75) (0.5 0.5) (1 0.25)"}, // only its y
        {2, 0.6, 0.5, "(0 0) (0.5 0.5) (1 0.5)"},      // likewise the last
        {1, 0.25, 0.75, "(0 0) (0.25 0.75) (1 0.25)"}, // freely between
        {1, 1.2, 0.5, "(0 0) (0.99 0.5) (1 0.25)"},    // stops short of the last
        {1, -0.5, 0.5, "(0 0) (0.01 0.5) (1 0.25)"},   // and of the first
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.after);
        Points({{0, 0}, {0.5, 0.5}, {1, 0.25}});
        // Starting at x = 0.1 makes the snap to the edge visible: a drag that merely left x alone
        // would end at 0.1 and not at the expected 0.
        if (k.index == 0) // the first point off the edge before
            spline.set_point(0, 0.1, 0);
        double x, y;
        spline.get_point(k.index, x, y);
        // The buffer is not emptied between cases, so the count is compared with its value just
        // before the drag.
        const int entries = Entries();
        Drag(PixelOf(x, y), PixelOf(k.toX, k.toY));
        EXPECT_EQ(PointsText(), k.after);
        EXPECT_EQ(Entries(), entries + 1);
        int hint = 0;
        // Steps of 1/29 fall between the points, never on 0.01, 0.25, 0.5 or 0.99. This evaluates
        // the segments themselves, including the narrow ones of width 0.01 that the clamped drags
        // leave.
        for (double at = 0; at <= 1; at += 1.0 / 29)
            EXPECT_TRUE(std::isfinite(spline.get(at, hint))) << at;
        undo.Undo();
        spline.get_point(k.index, x, y);
        // Compared exactly, because undo has to bring back the stored x and not one recomputed
        // from a pixel. For the first point that is the 0.1 set above, not the edge.
        EXPECT_EQ(x, k.index == 0 ? 0.1 : k.index == 1 ? 0.5 : 1.0);
    }
}

TEST_F(SplineControl, ADragEndingWhereItBeganMakesNoCommand)
{
    const CPoint p = PixelOf(0.5, 0.5);
    // The move message is still sent, but to the pixel of the press, so it is the unchanged
    // position that keeps the history empty.
    Drag(p, p);
    EXPECT_EQ(Entries(), 0);
    EXPECT_EQ(editor.m_dragCommand, nullptr);
    EXPECT_FALSE(editor.m_dragging);
}

TEST_F(SplineControl, AReleaseOutsideLeavesTheDragOpenUntilAReleaseOverTheControl)
{
    Send(WM_LBUTTONDOWN, PixelOf(0.5, 0.5), MK_LBUTTON);
    Send(WM_MOUSEMOVE, PixelOf(0.4, 0.6), MK_LBUTTON);
    // The release outside never reaches the control; moving back goes on.
    Send(WM_MOUSEMOVE, PixelOf(0.25, 0.75));
    // The last move came without MK_LBUTTON, so the drag lasts on the editor's own flag and not on
    // the button state in the message.
    EXPECT_TRUE(editor.m_dragging);
    Send(WM_LBUTTONUP, PixelOf(0.25, 0.75));
    EXPECT_EQ(PointsText(), "(0 0) (0.25 0.75) (1 0.25)");
    // One press, two moves and one release make a single entry; the intermediate stop at (0.4,
    // 0.6) leaves no trace.
    EXPECT_EQ(Entries(), 1);
}

TEST_F(SplineControl, ADoubleClickAddsOnePointThatUndoRemovesAndRedoAddsAgain)
{
    const struct
    {
        // Window pixels, not spline values: (50, 50) is x = 0.25 and y = 0.5. The second case is
        // two pixels from the middle point each way; the third is 20 pixels above it, clear of the
        // marker but at the same x.
        CPoint at;
        bool added;
        const char* what;
    } cases[] = {
        {CPoint(50, 50), true, "on the curve's extent"},
        {CPoint(102, 52), false, "within 3 pixels of a point"},
        {CPoint(100, 30), false, "refused by the spline: too close in x"},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        Points({{0, 0}, {0.5, 0.5}, {1, 0.25}});
        // Emptying the history for each case lets the count below be an absolute 0 or 1.
        undo.flush();
        Send(WM_LBUTTONDBLCLK, k.at);
        EXPECT_EQ(spline.get_points_num(), k.added ? 4 : 3);
        EXPECT_EQ(Entries(), k.added ? 1 : 0);
        if (!k.added)
            continue;
        EXPECT_EQ(PointsText(), "(0 0) (0.25 0.5) (0.5 0.5) (1 0.25)");
        undo.Undo();
        EXPECT_EQ(PointsText(), "(0 0) (0.5 0.5) (1 0.25)");
        undo.Redo();
        EXPECT_EQ(PointsText(), "(0 0) (0.25 0.5) (0.5 0.5) (1 0.25)");
    }
    // Outside the points' x-extent nothing is added.
    Points({{0.2, 0}, {0.8, 0.5}});
    undo.flush();
    // x = 0.1 lies left of the first point at 0.2.
    Send(WM_LBUTTONDBLCLK, PixelOf(0.1, 0.3));
    EXPECT_EQ(spline.get_points_num(), 2);
    EXPECT_EQ(Entries(), 0);
}

TEST_F(SplineControl, ARightClickRemovesAnInteriorPointAndUndoPutsItBackAtItsX)
{
    Send(WM_RBUTTONDOWN, PixelOf(0, 0));
    // Both end points are tried before the interior one, so that a single count of zero covers the
    // two refusals.
    Send(WM_RBUTTONDOWN, PixelOf(1, 0.25));
    EXPECT_EQ(Entries(), 0); // the ends stay
    Send(WM_RBUTTONDOWN, PixelOf(0.5, 0.5));
    EXPECT_EQ(PointsText(), "(0 0) (1 0.25)");
    EXPECT_EQ(Entries(), 1);
    undo.Undo();
    // The text lists points by index, so this also shows the point returning between its
    // neighbours and not at the end of the list.
    EXPECT_EQ(PointsText(), "(0 0) (0.5 0.5) (1 0.25)");
}

TEST_F(SplineControl, CommandsRefuseWhatTheSplineCannotDo)
{
    // A removal the spline refuses, an index beyond the points, no spline:
    // each fails on its first execution and leaves no entry.
    Points({{0, 0}, {1, 1}});
    (new RemovePointSimpleSplineCommand(&spline, 1))->Do();
    (new RemovePointSimpleSplineCommand(&spline, 2))->Do();
    (new SetPointSimpleSplineCommand(&spline, 2, 0, 0))->Do();
    (new AddPointSimpleSplineCommand(nullptr, 0.5, 0.5))->Do();
    // The two points have indexes 0 and 1: removing 1 would leave a single point, and 2 is one
    // past the end. The count stays at zero after all four attempts.
    EXPECT_EQ(Entries(), 0);
    EXPECT_EQ(PointsText(), "(0 0) (1 1)");
}

TEST_F(SplineControl, TheIndicatorsEchoTheValueUnderTheMouse)
{
    // Both indicator pointers are still unset here, and the call has to cope with that.
    editor.indicate(Vector2D(0.5, 0.25)); // without indicators: nothing
    editor.m_xIndicator = &xText;
    editor.m_yIndicator = &yText;
    editor.indicate(Vector2D(0.5, 0.25));
    CString x, y;
    xText.GetWindowText(x);
    yText.GetWindowText(y);
    // The text has two fixed decimals, so 0.5 is shown with its trailing zero.
    EXPECT_EQ(std::string(x), "0.50");
    EXPECT_EQ(std::string(y), "0.25");
}

// ---- in animate mode ---------------------------------------------------------------------------

/// A profile whose page holds its spline editor and reports its track as
/// changed.
class SplineProfile : public GObject, public GAnimatableObject
{
public:
    // Three points from the start, so the test can set indexes 0 to 2 without changing the count.
    SimpleSpline spline{3};
    GDoubleAnimationTrack track{*this};
    G_DECLARE_META()
};
G_IMPLEMENT_META(SplineProfile, GObject, nullptr)

class SplineProfilePage : public PEPage
{
public:
    SplineProfilePage(CWnd* parent, SplineProfile* profile)
        : PEPage(IDD_PE_NO_PROPERTIES, parent), m_profile(profile)
    {
    }
    void get_changed_tracks(GAnimationTrackList& out) override
    {
        // A page made without a profile reports no track.
        if (m_profile)
            out.insert(&m_profile->track);
    }
    // Held by value, so the control object lives exactly as long as its page.
    SplineEditor editor;

private:
    SplineProfile* m_profile;
};

class SplineProfileHandler : public GEditorHandler
{
public:
    // Returns a page with a working spline editor in it, or null if either window cannot be
    // created. The caller receives a heap object.
    PEPage* get_editor(CWnd* parent) override
    {
        auto* profile = g_cast<SplineProfile>(get_object());
        auto* page = new SplineProfilePage(parent, profile);
        // The order matters: the page window is the parent of the spline editor, and the || skips
        // the second creation when the first has failed.
        if (!page->Create(g_hAppModule, IDD_PE_NO_PROPERTIES, parent) ||
            !page->editor.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                                 CRect(0, 0, kSplineW, kSplineH), page, 100))
        {
            delete page;
            return nullptr;
        }
        page->editor.m_spline = profile ? &profile->spline : nullptr;
        return page;
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(SplineProfileHandler, GEditorHandler, nullptr)

namespace
{
// Constructed before main() runs, it links the handler to the profile class. That link is how the
// properties editor below arrives at a SplineProfilePage when given a profile.
GEditorRegistrator gSplineProfileRegistration(&SplineProfileHandler::gMetaClass_,
                                              &SplineProfile::gMetaClass_);
} // namespace

TEST(SplineAnimation, ASplineEditKeysTheTracksThePageReportsChanged)
{
    CWinApp app;
    UndoBuffer undo;
    // This test does not use the fixture, so it installs and restores the undo buffer itself.
    UndoBuffer* before = UndoBuffer::Set(&undo);
    MovieController controller;
    MovieController::Set(&controller);
    SplineProfile profile;
    const double points[3][2] = {{0, 0}, {0.5, 0.5}, {1, 0.25}};
    for (int i = 0; i < 3; ++i)
        profile.spline.set_point(i, points[i][0], points[i][1]);
    profile.spline.coeff();
    CWnd host;
    ASSERT_TRUE(
        host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 500, nullptr, nullptr));
    {
        // The inner block ends the editor's life before the host window is destroyed and the
        // buffer is emptied.
        PropertiesEditor editor;
        ASSERT_TRUE(editor.CreateEditorWindow(&host));
        editor.SetWindowPos(nullptr, 0, 0, 300, 500, SWP_NOZORDER);
        editor.ShowWindow(SW_SHOW);
        editor.set_new_object(&profile, false, true);
        auto* page = dynamic_cast<SplineProfilePage*>(editor.get_current_page());
        ASSERT_NE(page, nullptr);
        page->editor.SetFocus();
        page->idle(); // the editor of the focused page becomes the current one
        ASSERT_EQ(PEPage::GetCurrentEditor(), &editor);
        // The passes use different frames, so a key found at frame 5 cannot be left over from the
        // pass at frame 3.
        const struct
        {
            bool animate;
            long frame;
        } cases[] = {{false, 3}, {true, 5}};
        for (const auto& k : cases)
        {
            SCOPED_TRACE(k.animate);
            controller.setAnimate(k.animate);
            controller.setCurrentFrame(k.frame, GAnimationTrack::first_field);
            CPoint from, to;
            double x, y;
            // Read again in each pass, since the first drag has already moved the point to about y
            // = 0.6.
            profile.spline.get_point(1, x, y);
            page->editor.double2int(x, y, CRect(0, 0, kSplineW, kSplineH), from);
            // The targets differ, 0.6 and then 0.75, so the second drag really moves the point; a
            // drag ending where it began would make no command.
            page->editor.double2int(0.5, k.animate ? 0.75 : 0.6, CRect(0, 0, kSplineW, kSplineH),
                                    to);
            page->editor.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
            page->editor.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
            page->editor.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
            EXPECT_EQ(profile.track.get_key(k.frame) != nullptr, k.animate);
        }
        // Takes back only the latest edit, the one made in animate mode, and its key at frame 5
        // must go with it.
        undo.Undo();
        EXPECT_EQ(profile.track.get_key(5), nullptr);
        controller.setAnimate(false);
        editor.DestroyWindow();
    }
    host.DestroyWindow();
    // The commands hold pointers to the profile's spline, and the profile is destroyed before the
    // buffer. The entries are therefore dropped while both still exist.
    undo.flush();
    MovieController::Set(nullptr);
    UndoBuffer::Set(before);
}
