// The icon list of an area's contents: 64 x 64 pictures (red without one)
// with the contents' names or their class's, laid out in rows of the view's
// width, rebuilt when contents come and go, one icon replaced when one
// picture changes, Delete as one undo step while the other keys it does not
// handle go on, and a contents dragged out of the view never taken back.
#include "app/nature/ContentsList.h"

#include "app/commands/PropertyCommands.h"
#include "app/commands/tests/CommandTestScene.h"
#include "gui/NamesMapper.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessagePump.h"
#include "platform/windows_ui.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using commandtest::SceneFixture;

namespace
{
/// Contents whose picture the test sets; none at first.
class PicturedContents : public FloraContents
{
public:
    explicit PicturedContents(const char* name) : FloraContents(name) {}
    // The contents keeps ownership of the picture. The null returned before the first paint() is
    // how the tests get the list's fallback for contents without one.
    PixelMap* get_representation_map(const GPoint&) override { return picture.get(); }
    // Swaps the picture without telling any view, so a test has to call set_area or
    // change_contents_representation before it looks at the icon.
    void paint(const RGB_Color& colour)
    {
        picture = std::make_unique<PixelMap>(64, 64, AbstractImage::RGB);
        picture->full_fill(colour);
    }
    std::unique_ptr<PixelMap> picture;
};

// An area that starts without contents, and the list view as a 300 x 200 child of the main window.
// The view is not bound to the area until a test calls set_area, so contents added before that are
// listed in one build.
struct ContentsListView : SceneFixture
{
    ContentsListView()
    {
        auto* outline = new Polyangle(RGB_Color(255, 255, 255), 0);
        for (const Vector2D& p : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
            outline->add_point_data(p);
        area = std::make_unique<Area>(outline);
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_EQ(view.Create(main, CRect(0, 0, 300, 200)), 1);
    }
    ~ContentsListView() override
    {
        view.DestroyWindow();
        // The undo steps refer to the area. This body runs before the members are destroyed, so
        // they are dropped while the area still exists; the undo list itself belongs to the base
        // and outlives it.
        undo.flush();
    }
    PicturedContents* Add(const char* name)
    {
        auto* contents = new PicturedContents(name);
        // An empty name is left unset, which makes the list fall back to the class's name.
        if (*name)
            contents->set_name(name);
        // Added directly and not by a command, so the undo counts in the tests start at zero.
        area->add_contents(contents);
        return contents;
    }
    /// The colour at the middle of icon i as the view draws it.
    COLORREF IconColour(int i)
    {
        CImageList* images = view.GetImageList(LVSIL_NORMAL);
        if (!images)
            return CLR_NONE;
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        // Made compatible with the screen: a fresh memory DC holds a monochrome bitmap, and one
        // compatible with it would lose the colour.
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 64, 64);
        HGDIOBJ before = ::SelectObject(dc, bitmap);
        ::ImageList_Draw(*images, i, dc, 0, 0, ILD_NORMAL);
        const COLORREF colour = ::GetPixel(dc, 32, 32);
        ::SelectObject(dc, before);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
        return colour;
    }
    /// Whether the view keeps the key down to itself.
    bool Key(WPARAM key)
    {
        // Handed straight to the view, bypassing the message queue, so the result is the view's
        // own decision about this key.
        MSG msg{view.m_hWnd, WM_KEYDOWN, key, 0, 0, {}};
        return view.PreTranslateMessage(&msg) != FALSE;
    }
    // Declared before the view, so the view is destroyed first.
    std::unique_ptr<Area> area;
    CContentsList view;
};
} // namespace

TEST_F(ContentsListView, ListsEachContentsAsAnIconUnderItsNameOrItsClasssName)
{
    view.set_area(area.get());
    EXPECT_EQ(view.GetItemCount(), 0);
    EXPECT_EQ(view.GetImageList(LVSIL_NORMAL), nullptr) << "nothing built for an empty list";

    PicturedContents* named = Add("Pines");
    PicturedContents* unnamed = Add("");
    named->paint(RGB_Color(0, 0, 255));
    view.set_area(area.get());
    ASSERT_EQ(view.GetItemCount(), 2);
    EXPECT_EQ(std::string(LPCSTR(view.GetItemText(0, 0))), "Pines");
    EXPECT_EQ(std::string(LPCSTR(view.GetItemText(1, 0))),
              std::string(LPCSTR(NamesMapper::user_name_for(unnamed->getMetaClass()))));
    EXPECT_EQ(IconColour(0), RGB(0, 0, 255));
    EXPECT_EQ(IconColour(1), RGB(255, 0, 0)) << "no picture: a red square";
    EXPECT_EQ(view.get_selected_contents(), named);

    // One picture changed while the counts match: that icon alone.
    unnamed->paint(RGB_Color(0, 255, 0));
    // Kept to show that the same image list survives the change, which a full rebuild need not
    // guarantee.
    CImageList* images = view.GetImageList(LVSIL_NORMAL);
    view.change_contents_representation(unnamed);
    EXPECT_EQ(view.GetImageList(LVSIL_NORMAL), images);
    EXPECT_EQ(IconColour(1), RGB(0, 255, 0));
    EXPECT_EQ(IconColour(0), RGB(0, 0, 255));

    // Bound list gone with its area: nothing shown at the next rebuild.
    area.reset();
    // The view still has the destroyed area set; the rebuild must notice that and drop the
    // selection too.
    view.update_list();
    EXPECT_EQ(view.GetItemCount(), 0);
    EXPECT_EQ(view.get_selected_contents(), nullptr);
}

TEST_F(ContentsListView, ItemsStandInRowsOfTheViewsWidth)
{
    for (const char* name : {"a", "b", "c", "d"})
        Add(name);
    view.set_area(area.get());
    const struct
    {
        int width;
        int perRow;
    } cases[] = {{81, 1}, {300, 3}, {170, 2}};
    // The width grows and then shrinks, so items have to move both up into fuller rows and back
    // down.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        // The border on both sides is added so that the case's width is what remains for the
        // items.
        view.MoveWindow(0, 0, c.width + 2 * ::GetSystemMetrics(SM_CXBORDER), 300);
        CRect client;
        view.GetClientRect(&client);
        view.arrange_list();
        for (int i = 0; i < 4; ++i)
        {
            CPoint at;
            view.GetItemPosition(i, &at);
            EXPECT_EQ(at.x, CContentsList::kItemMargin + (i % c.perRow) * CContentsList::kItemStep)
                << i << " in " << client.Width();
            CPoint first;
            view.GetItemPosition(0, &first);
            // With two per row, item 1 stands one step right at item 0's height, and item 2 is
            // back at the margin and lower. The row height itself is left open.
            EXPECT_EQ(at.y > first.y, i >= c.perRow) << i;
        }
    }
}

TEST_F(ContentsListView, DeleteIsOneUndoStepAndOnlyTheKeysItHandlesStopThere)
{
    Add("Pines");
    Add("Ferns");
    view.set_area(area.get());
    ASSERT_EQ(view.GetItemCount(), 2);
    for (WPARAM key : {WPARAM(VK_LEFT), WPARAM(VK_DOWN), WPARAM(VK_HOME), WPARAM(VK_NEXT)})
        EXPECT_TRUE(Key(key)) << key;
    EXPECT_EQ(area->get_contents_count(), 2);
    EXPECT_FALSE(Key('Z')) << "Ctrl+Z goes on to the frame's accelerators";

    // Deletes the selected contents, which after set_area is the first, so "Ferns" remains.
    EXPECT_TRUE(Key(VK_DELETE));
    ASSERT_EQ(area->get_contents_count(), 1);
    EXPECT_STREQ(area->get_contents(0)->get_name().c_str(), "Ferns");
    EXPECT_EQ(view.GetItemCount(), 1);
    EXPECT_EQ(undo.getCount(), 1);
    undo.Undo();
    EXPECT_EQ(area->get_contents_count(), 2);
    EXPECT_EQ(view.GetItemCount(), 2) << "rebuilt by the area's call-back";

    // Contents added by a command elsewhere: rebuilt, the first selected.
    auto* add = new AddRemoveContentsCommand(true);
    add->set_object(area.get());
    add->set_property(new FloraContents("Moss"));
    ASSERT_TRUE(add->Do());
    EXPECT_EQ(view.GetItemCount(), 3);
    EXPECT_EQ(view.get_selected_contents(), area->get_contents(0));
}

TEST_F(ContentsListView, AContentsDraggedOutOfTheViewIsNotTakenBackAndOneFromElsewhereIs)
{
    Add("Pines");
    view.set_area(area.get());
    ::SetWindowPos(view.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CRect screen;
    view.GetWindowRect(&screen);
    const CPoint to(screen.right - 20, screen.bottom - 20); // below the item
    // Were another window on top, the drag would miss the view and the refusal below would pass
    // for the wrong reason.
    ASSERT_EQ(::WindowFromPoint(POINT{to.x, to.y}), view.m_hWnd);
    const auto drag = [&](GMover& mover)
    {
        // The whole gesture is injected beforehand, because do_dragdrop returns only once the drag
        // has ended.
        MrvInjectMouse(WM_LBUTTONDOWN, to.x + 2, to.y + 2, 0);
        MrvInjectMouse(WM_MOUSEMOVE, to.x + 1, to.y + 1, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
        const DROPEFFECT effect = mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, 0);
        mrvtest::PumpPendingMessages();
        return effect;
    };
    FloraContents grass("Grass");
    {
        GMover mine(&view);
        mine.add_dragged_object(new StreamableDraggedObject(area->get_contents(0)));
        EXPECT_EQ(drag(mine), DROPEFFECT(DROPEFFECT_NONE));
    }
    EXPECT_EQ(area->get_contents_count(), 1);
    {
        // The same gesture and allowed effects, but with the main window as the source instead of
        // the view.
        GMover other(main);
        other.add_dragged_object(new StreamableDraggedObject(&grass));
        EXPECT_EQ(drag(other), DROPEFFECT(DROPEFFECT_COPY));
    }
    EXPECT_EQ(area->get_contents_count(), 2);
    EXPECT_EQ(view.GetItemCount(), 2);
    // The one step comes from the second drop; the refused drag recorded none.
    EXPECT_EQ(undo.getCount(), 1);
}
