// The arrow edit of a placing-conditions page in a property editor beside
// a top view and a perspective view, driven by focus changes and mouse
// messages and read back from the views' pixels: while the field has the
// focus the top view draws the arrow from its centre, 75 pixels long at
// every zoom; dragging its head turns the field live and the release is
// one undo step; a perspective view draws none and selects as before. Over
// the arrow the cursor is an open hand, while it is dragged a closed one.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/controls/ArrowEdit.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/nature/ConditionPages.h"
#include "app/viewports/ArrowEditContext.h"
#include "app/viewports/tests/ManipulationFixture.h"

#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

/// The object whose direction the page edits.
class ArrowSite : public GObject
{
public:
    double azimuth = 30;
    G_DECLARE_META()
};
G_IMPLEMENT_META(ArrowSite, GObject, nullptr)

class ArrowSiteHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override
    {
        auto* page = new PlacingConditionsDialog(nullptr);
        if (!page->Create(g_hAppModule, IDD_PLACING_CONDITIONS, parent))
        {
            delete page;
            return nullptr;
        }
        return page;
    }
    void set_data(PEPage& base) override
    {
        if (auto* site = g_cast<ArrowSite>(get_object()))
            static_cast<PlacingConditionsDialog&>(base).m_azimuth = site->azimuth;
        GEditorHandler::set_data(base);
    }
    int get_data(PEPage& base) override
    {
        auto* site = g_cast<ArrowSite>(get_object());
        if (!site || !GEditorHandler::get_data(base))
            return 0;
        site->azimuth = static_cast<PlacingConditionsDialog&>(base).m_azimuth.get();
        return 1;
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(ArrowSiteHandler, GEditorHandler, nullptr)

namespace
{
GEditorRegistrator gArrowSiteRegistration(&ArrowSiteHandler::gMetaClass_, &ArrowSite::gMetaClass_);

constexpr COLORREF kArrow = RGB(64, 192, 255);

struct ArrowEditing : manipulationtest::Tool
{
    ArrowEditing()
    {
        // On black the window shows the arrow's own colour: the context
        // layer is laid over the scene's with a bitwise or.
        ViewPortSettings::BackgroundColor(RGB_Color(0, 0, 0));
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 500, 0, 420, 700,
                                  nullptr, nullptr));
        EXPECT_TRUE(editor.CreateEditorWindow(&host));
        editor.SetWindowPos(nullptr, 0, 0, 420, 700, SWP_NOZORDER);
        editor.ShowWindow(SW_SHOW);
        editor.set_new_object(&site, false, true);
    }
    ~ArrowEditing() override
    {
        editor.DestroyWindow();
        host.DestroyWindow();
        undo.flush();
        ViewPortSettings::BackgroundColor(backgroundBefore);
    }
    PlacingConditionsDialog* Page()
    {
        return dynamic_cast<PlacingConditionsDialog*>(editor.get_current_page());
    }
    GArrowEdit& Field() { return Page()->m_azimuthEdit; }
    std::string FieldText()
    {
        CString text;
        Field().GetWindowText(text);
        return std::string(text);
    }
    /// The view takes the focus from the field, as a click on it does.
    void ToView(WorldViewPort* view) { ::SetFocus(view->m_hWnd); }
    GArrowEditContext* Arrow() { return GArrowEditContext::Current(); }
    /// The view drawn again, its pixel read from its window.
    COLORREF PixelOf(WorldViewPort* view, GPoint p)
    {
        view->reset_rendering_list(true);
        view->mask_redraw(0x100 | 0x20);
        HDC dc = ::GetDC(view->m_hWnd);
        const COLORREF c = ::GetPixel(dc, p.x, p.y);
        ::ReleaseDC(view->m_hWnd, dc);
        return c;
    }
    /// The farthest pixel of the arrow's colour from the centre along the
    /// direction.
    int ArrowLength(WorldViewPort* view, double degrees)
    {
        const double a = degrees * 3.14159265358979 / 180;
        const GPoint c(manipulationtest::kWidth / 2, manipulationtest::kHeight / 2);
        view->reset_rendering_list(true);
        view->mask_redraw(0x100 | 0x20);
        HDC dc = ::GetDC(view->m_hWnd);
        int length = 0;
        for (int r = 0; r < 120; ++r)
        {
            const int x = c.x + int(std::lround(-std::sin(a) * r));
            const int y = c.y - int(std::lround(std::cos(a) * r));
            for (int dx = -1; dx <= 1; ++dx)
                if (::GetPixel(dc, x + dx, y) == kArrow)
                    length = r;
        }
        ::ReleaseDC(view->m_hWnd, dc);
        return length;
    }
    int Entries() const { return undo.get_current() + 1; }
    GPoint Centre() const
    {
        return GPoint(manipulationtest::kWidth / 2, manipulationtest::kHeight / 2);
    }
    /// A drag of the arrow's head (75 pixels up at azimuth 0, and so on).
    void DragHead(double fromDegrees, GPoint to, bool release = true)
    {
        const double a = fromDegrees * 3.14159265358979 / 180;
        const GPoint c = Centre();
        const GPoint head(c.x + int(std::lround(-std::sin(a) * 75)),
                          c.y - int(std::lround(std::cos(a) * 75)));
        Draw();
        Press(head);
        Move(GPoint((head.x + to.x) / 2, (head.y + to.y) / 2));
        Move(to);
        if (release)
            Release(to);
    }

    RGB_Color backgroundBefore = ViewPortSettings::BackgroundColor();
    CWnd host;
    PropertiesEditor editor;
    ArrowSite site;
};
} // namespace

TEST_F(ArrowEditing, TheFocusedFieldShowsTheArrowFromTheTopViewsCentreAtEveryZoom)
{
    ASSERT_NE(port, nullptr);
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(PixelOf(port, GPoint(Centre().x, Centre().y - 40)), PixelOf(port, GPoint(5, 5)));
    Field().SetFocus();
    ASSERT_NE(Arrow(), nullptr);
    EXPECT_STREQ(Arrow()->getPreviousContext()->getMetaClass()->getName(), "SelectionContext");
    for (float width : {30.0f, 3.0f})
    {
        SCOPED_TRACE(width);
        port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1),
                                                  Vector3D(0, 1, 0), width, 0.0f));
        EXPECT_NEAR(ArrowLength(port, 30), 75, 1);
    }
}

TEST_F(ArrowEditing, DraggingTheHeadTurnsTheFieldLiveAndTheReleaseIsOneUndoStep)
{
    ASSERT_NE(port, nullptr);
    ASSERT_NE(Page(), nullptr);
    site.azimuth = 0;
    editor.set_new_object(&site, false, true);
    const GPoint c = Centre();
    const struct
    {
        GPoint to;
        const char* shown;
    } cases[] = {
        {GPoint(c.x, c.y - 50), "0"},        {GPoint(c.x - 50, c.y), "90"},
        {GPoint(c.x, c.y + 50), "180"},      {GPoint(c.x + 50, c.y), "270"},
        {GPoint(c.x + 40, c.y - 40), "315"},
    };
    double from = 0;
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.shown);
        Field().SetFocus();
        ToView(port);
        const int entries = Entries();
        DragHead(from, k.to, false);
        EXPECT_EQ(FieldText(), k.shown); // live, before the release
        Release(k.to);
        const double now = std::atof(k.shown);
        EXPECT_EQ(site.azimuth, now);
        EXPECT_EQ(Entries(), entries + (now == from ? 0 : 1));
        from = now;
    }
    undo.Undo();
    EXPECT_EQ(site.azimuth, 270);
    EXPECT_EQ(FieldText(), "270");
}

TEST_F(ArrowEditing, AReleaseOnTheCentreOrACancelChangesNothing)
{
    ASSERT_NE(port, nullptr);
    ASSERT_NE(Page(), nullptr);
    Field().SetFocus();
    ToView(port);
    DragHead(30, Centre());
    EXPECT_EQ(site.azimuth, 30);
    EXPECT_EQ(FieldText(), "30");
    EXPECT_EQ(Entries(), 0);
    // The right button cancels a drag: the field shows its value again.
    DragHead(30, GPoint(Centre().x + 50, Centre().y), false);
    EXPECT_EQ(FieldText(), "270");
    contexts.onRButtonDown(MK_RBUTTON, GPoint(Centre().x + 50, Centre().y), port);
    EXPECT_EQ(FieldText(), "30");
    EXPECT_EQ(site.azimuth, 30);
    EXPECT_EQ(Entries(), 0);
    EXPECT_FALSE(Arrow()->is_dragging_arrow());
}

TEST_F(ArrowEditing, APerspectiveViewDrawsNoArrowAndSelectsAsUsual)
{
    ASSERT_NE(port, nullptr);
    ASSERT_NE(Page(), nullptr);
    G3D_Object* cube = Add(Vector3D(0, 0, 0));
    Field().SetFocus();
    EXPECT_NEAR(ArrowLength(port, 30), 75, 1);
    // The perspective view's frame comes over the top view's.
    GProjection* other = Open(WorldViewPort::WVP_Perspective,
                              SIZE{manipulationtest::kWidth + 40, manipulationtest::kHeight + 60});
    WorldViewPort* perspective = other ? other->get_viewport() : nullptr;
    ASSERT_NE(perspective, nullptr);
    perspective->set_renderer_type(RendererType::Wireframe);
    perspective->set_resolution(GPoint(manipulationtest::kWidth, manipulationtest::kHeight), true);
    EXPECT_EQ(ArrowLength(perspective, 30), 0);
    Arrow()->set_viewport(perspective);
    EXPECT_FALSE(Arrow()->valid_viewport());
    Arrow()->set_viewport(port);
    EXPECT_TRUE(Arrow()->valid_viewport());
    // A drag over the top view away from the arrow draws a band and selects.
    ToView(port);
    const GPoint p = Pixel(Vector3D(0, 0, 0));
    Drag(GPoint(p.x - 20, p.y + 20), GPoint(p.x + 20, p.y + 40));
    EXPECT_FALSE(IsSelected(cube));
    Drag(GPoint(p.x - 20, p.y - 20), GPoint(p.x + 20, p.y + 20));
    EXPECT_TRUE(IsSelected(cube));
    EXPECT_EQ(site.azimuth, 30);
}

TEST_F(ArrowEditing, ClosingThePageRemovesTheArrowAndBringsBackThePreviousContext)
{
    ASSERT_NE(port, nullptr);
    ASSERT_NE(Page(), nullptr);
    UseTool("MoveContext");
    Field().SetFocus();
    ASSERT_NE(Arrow(), nullptr);
    EXPECT_NEAR(ArrowLength(port, 30), 75, 1);
    editor.set_new_object(nullptr, false, true);
    EXPECT_STREQ(Current(), "MoveContext");
    EXPECT_EQ(ArrowLength(port, 30), 0);
    EXPECT_EQ(GArrowEditContext::Find()->get_ctrl(), nullptr);
}

TEST_F(ArrowEditing, TheFieldTakesZeroToThreeHundredSixty)
{
    ASSERT_NE(Page(), nullptr);
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {{"0", true}, {"360", true}, {"361", false}, {"-1", false}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.text);
        site.azimuth = 30;
        editor.set_new_object(&site, false, true);
        mrvtest::MessageBoxAnswer boxes(IDOK);
        Page()->SetDlgItemText(IDC_PC_AZIMUTH, k.text);
        PEPage& page = *Page();
        EXPECT_EQ(editor.get_current_handler()->get_data(page), k.accepted ? 1 : 0);
        EXPECT_EQ(boxes.boxes().size(), k.accepted ? 0u : 1u);
        EXPECT_EQ(site.azimuth, k.accepted ? std::atof(k.text) : 30.0);
        EXPECT_EQ(Entries(), 0);
    }
}

namespace
{
/// "open" or "closed" for the two hands (told by their hot spot and the
/// finger at (8, 1) that only the open one has), else "other".
std::string HandShown()
{
    ICONINFO info{};
    HCURSOR cursor = ::GetCursor();
    if (!cursor || !::GetIconInfo(cursor, &info))
        return "other";
    std::string kind = "other";
    if (info.xHotspot == 8 && info.yHotspot == 7 && info.hbmColor)
    {
        HDC dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, info.hbmColor);
        kind = ::GetPixel(dc, 8, 1) == RGB(255, 255, 255) ? "open" : "closed";
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
    }
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return kind;
}
} // namespace

TEST_F(ArrowEditing, TheArrowShowsAnOpenHandAndWhileDraggedAClosedOne)
{
    ASSERT_NE(port, nullptr);
    ASSERT_NE(Page(), nullptr);
    Field().SetFocus();
    ToView(port);
    Draw();
    // The head of 30 degrees: up and to the left of the centre.
    const GPoint head(Centre().x - 37, Centre().y - 65);
    const GPoint away(Centre().x + 60, Centre().y + 60);
    HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    contexts.onSetCursor(head, port);
    EXPECT_EQ(HandShown(), "open");
    ::SetCursor(arrow);
    contexts.onSetCursor(away, port);
    EXPECT_EQ(HandShown(), "other");
    Press(head);
    ::SetCursor(arrow);
    contexts.onSetCursor(away, port);
    EXPECT_EQ(HandShown(), "closed");
    contexts.onRButtonDown(MK_RBUTTON, away, port); // cancelled
    EXPECT_EQ(site.azimuth, 30);
}
