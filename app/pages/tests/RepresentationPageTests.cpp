// The page with a representation picture: the preview's finished rendering
// taken without rendering again, a click with no picture anywhere rendering
// one at the button's size, a stored picture of another size drawn scaled
// (read back from the drawn pixels) and kept, and the checker board of a
// preview background counted pixel by pixel.
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/tests/PreviewTestScene.h"

#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/ObjectRepresentation.h"
#include "app/editor/PreviewViewPort.h"
#include "app/pages/RepresentationPage.h"
#include "image/PixelMap.h"
#include "platform/gdi.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/viewports/GProjection.h"

#include <gtest/gtest.h>

#include <memory>

using commandtest::SceneFixture;

namespace
{
/// A deriving page that counts its renderings and renders a red picture.
class CountingRepresentationPage : public PEPageWithRepresentation
{
public:
    using PEPageWithRepresentation::PEPageWithRepresentation;
    // The picture is as large as the page asks for and red all over, so a test can tell it from a
    // viewport's rendering by the count, the size or the colour.
    void render_new_representation(const GPoint& size) override
    {
        ++renderings;
        asked = size;
        auto* picture = new PixelMap(size.x, size.y, AbstractImage::RGB);
        picture->full_fill(RGB_Color(255, 0, 0));
        set_representation(picture);
    }
    int renderings = 0;
    GPoint asked;
};

struct RepresentationPage : SceneFixture
{
    // The handler gets its object before the page is built on the handler. A failing Create is
    // recorded by EXPECT_TRUE, but the constructor still runs to its end.
    RepresentationPage()
    {
        object.set_label("sample");
        handler.set_object(&object);
        page = std::make_unique<CountingRepresentationPage>(&handler, main);
        EXPECT_TRUE(page->Create(IDD_PE_REPRESENTATION, main));
    }
    ~RepresentationPage() override
    {
        // The window is destroyed while the page is still a whole object; the check skips a page
        // whose Create failed.
        if (page->GetSafeHwnd())
            page->DestroyWindow();
        page.reset();
        // The object is a member and still lives here, since members are destroyed after this
        // body. Its stored picture is cleared once the page no longer uses it.
        set_object_representation(&object, nullptr);
        // The preview window comes from a static call and not from the fixture, so it is closed
        // here to keep one test's viewport settings out of the next.
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
    }
    CWnd* Button() { return page->GetDlgItem(IDC_REPRESENTATION_PICTURE); }
    GPoint ButtonSize()
    {
        CRect r;
        Button()->GetClientRect(&r);
        return GPoint(r.Width(), r.Height());
    }

    // The order matters: the handler points to the object and the page to the handler, and
    // destruction runs from the last member to the first.
    G3D_Group object;
    GEditorHandler handler;
    std::unique_ptr<CountingRepresentationPage> page;
};
} // namespace

// The sphere is green while the page's own rendering would be red and counted. No rendering and an
// equal centre pixel together show that the picture came from the viewport.
TEST_F(RepresentationPage, APageRightAfterThePreviewShowsItsRenderingWithoutRendering)
{
    PreviewViewPort::SetDefaultRenderType(PreviewViewPort::Production);
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    ASSERT_NE(window, nullptr);
    WorldViewPort* port = window->get_viewport();
    ASSERT_NE(port, nullptr);
    auto* sphere = previewtest::MakeSphere(20, GFColor(0.2f, 0.8f, 0.2f));
    sphere->isForPreview(1);
    G3D_ObjectListToRender list;
    list.insert(sphere);
    port->set_rendering_list(list);
    handler.draw_preview(true);

    page->update_representation();
    EXPECT_EQ(page->renderings, 0);
    PixelMap* shown = page->get_representation();
    ASSERT_NE(shown, nullptr);
    const PixelMap* rendered = port->get_picture(false);
    ASSERT_NE(rendered, nullptr);
    EXPECT_EQ(shown->get_width(), rendered->get_width());
    EXPECT_EQ(shown->get_pixel(shown->get_width() / 2, shown->get_height() / 2),
              rendered->get_pixel(rendered->get_width() / 2, rendered->get_height() / 2));
}

TEST_F(RepresentationPage, AClickWithoutAnyPictureRendersOneAtTheButtonsSize)
{
    ASSERT_EQ(page->get_representation(), nullptr);
    // This is the message a button sends its parent on a click. SendMessage returns after the
    // handler has run, so the results can be checked at once.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REPRESENTATION_PICTURE, BN_CLICKED),
                      LPARAM(Button()->m_hWnd));
    EXPECT_EQ(page->renderings, 1);
    EXPECT_EQ(page->asked, ButtonSize());
    ASSERT_NE(page->get_representation(), nullptr);
    // A stored picture is not rendered again.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REPRESENTATION_PICTURE, BN_CLICKED),
                      LPARAM(Button()->m_hWnd));
    EXPECT_EQ(page->renderings, 1);
}

TEST_F(RepresentationPage, AStoredPictureOfAnotherSizeIsDrawnScaledAndKeepsItsSize)
{
    // Left half blue, right half yellow, 4 x 2 pixels.
    auto* picture = new PixelMap(4, 2, AbstractImage::RGB);
    picture->full_fill(RGB_Color(255, 255, 0));
    // The bar includes both corners: columns 0 and 1 of rows 0 and 1, which is the left half at
    // full height.
    picture->bar(0, 0, 1, 1, RGB_Color(0, 0, 255), 0);
    page->set_representation(picture);

    const GPoint size = ButtonSize();
    // Above 8 pixels the samples keep off the outermost columns. A width of 80 samples x = 10 and
    // x = 69, both far from the colour border at 40, where scaling might blend.
    ASSERT_GT(size.x, 8);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen, since a new memory context holds a monochrome
    // bitmap and would yield another one without colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.x, size.y);
    HGDIOBJ before = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = IDC_REPRESENTATION_PICTURE;
    item.hwndItem = Button()->m_hWnd;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, size.x, size.y};
    page->SendMessage(WM_DRAWITEM, IDC_REPRESENTATION_PICTURE, LPARAM(&item));
    const COLORREF left = GetPixel(dc, size.x / 8, size.y / 2);
    const COLORREF right = GetPixel(dc, size.x - 1 - size.x / 8, size.y / 2);
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a context.
    SelectObject(dc, before);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);

    EXPECT_EQ(left, RGB(0, 0, 255));
    EXPECT_EQ(right, RGB(255, 255, 0));
    // The same pointer and the size of 4 x 2 show that drawing did not replace the stored picture
    // by a scaled copy.
    ASSERT_EQ(page->get_representation(), picture);
    EXPECT_EQ(picture->get_width(), 4);
    EXPECT_EQ(picture->get_height(), 2);
}

TEST_F(RepresentationPage, TheCheckerBoardHasFiveCellsAndLeavesTheRestStripWhite)
{
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    ASSERT_NE(window, nullptr);
    WorldViewPort* port = window->get_viewport();
    ASSERT_NE(port, nullptr);
    port->lock_resolution(true);
    // Neither side divides by five: 103 / 5 gives cells 20 wide with 3 columns left over, and 52 /
    // 5 gives cells 10 high with 2 rows left over.
    port->set_resolution(GPoint(103, 52), true);
    ASSERT_EQ(port->get_resolution().x, 103);
    set_checkered_preview_background(*port);
    const PixelMap* board = port->get_background_map();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(port->draw_background_map());
    ASSERT_EQ(board->get_width(), 103);
    const RGB_Color black(0, 0, 0), white(255, 255, 255);
    // Along the first row: black 0..19, white 20..39, black 40..59,
    // white 60..79, black 80..99, and the strip 100..102 white.
    for (int x = 0; x < 103; ++x)
    {
        // x = 45 lies in cell 2, which is even and black; x = 65 lies in cell 3, which is odd and
        // white.
        const bool dark = x < 100 && (x / 20) % 2 == 0;
        EXPECT_EQ(board->get_pixel(x, 0), dark ? black : white) << "x " << x;
    }
    // The second row of cells starts white.
    EXPECT_EQ(board->get_pixel(0, 10), white);

    // A plain colour is held as a background map too, and this one differs from both colours of
    // the board. The reset below drops the map and returns the viewport to its background colour.
    set_preview_background_color(*port, RGB_Color(10, 20, 30));
    ASSERT_NE(port->get_background_map(), nullptr);
    EXPECT_EQ(port->get_background_map()->get_pixel(50, 20), RGB_Color(10, 20, 30));
    reset_preview_background(*port);
    EXPECT_EQ(port->get_background_map(), nullptr);
    EXPECT_FALSE(port->draw_background_map());
    EXPECT_TRUE(port->draw_background_color());
}
