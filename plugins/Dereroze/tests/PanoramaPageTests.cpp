// The panorama's page driven by messages in a scene document: the faces
// listed in face order, the quality list shown but disabled, the type
// chosen by its radio buttons, and the face chosen on one page copied by
// "Camera" on another as one undo step.
#include "plugins/Dereroze/Dereroze.h"
#include "plugins/Dereroze/DererozeCreation.h"
#include "plugins/Dereroze/PanoramaPage.h"

#include "app/commands/tests/CommandTestScene.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
// Fixture holding all that a page needs while a test runs: a host window, the handlers and the
// pages they made. Tests call NewPanorama, then Open, and then drive the controls with window
// messages or hand the page back to its handler.
struct PanoramaPageStage : SceneFixture
{
    PanoramaPageStage()
    {
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 480, 320,
                                  nullptr, nullptr));
    }
    ~PanoramaPageStage() override
    {
        // The pages were made on the host, so their objects are deleted before DestroyWindow takes
        // down the host and its child windows.
        pages.clear();
        host.DestroyWindow();
    }
    Dereroze* NewPanorama()
    {
        PanoramaCreator().create_it();
        Dereroze* made = nullptr;
        // The creator returns nothing here, so the new panorama is found by searching the scene
        // for one that is not the panorama made before. The result is null when there is no such
        // object, and the tests assert on that.
        for (G3D_Object_Traverser it(G3D_Object::Scene(), true); it(); ++it)
            if (auto* d = g_cast<Dereroze>(it.object()); d && d != last)
                made = d;
        return last = made;
    }
    /// The page of a new handler for the panorama, filled from it.
    PanoramaTypePage* Open(Dereroze* panorama)
    {
        // Handlers are kept for the fixture's life, and handlers.back() is the one belonging to
        // the page opened last; the radio button test relies on that.
        handlers.push_back(std::make_unique<PanoramaTypeHandler>());
        PanoramaTypeHandler& handler = *handlers.back();
        handler.set_object(panorama);
        pages.emplace_back(handler.get_editor(&host));
        if (pages.back())
            handler.set_data(*pages.back());
        // Null when the handler gave no editor or one of another type, so callers assert before
        // using the page.
        return dynamic_cast<PanoramaTypePage*>(pages.back().get());
    }
    // Sends what a control sends its parent: the id in the low word, the notification code in the
    // high word and the control's handle. SendMessage returns after the page has handled it, so
    // results can be checked on the next line.
    static void Command(CWnd& page, int id, int code)
    {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, code),
                         LPARAM(page.GetDlgItem(id)->GetSafeHwnd()));
    }
    static std::vector<std::string> Items(CWnd& page, int id)
    {
        auto* box = static_cast<CComboBox*>(page.GetDlgItem(id));
        std::vector<std::string> items;
        for (int i = 0; i < box->GetCount(); ++i)
        {
            CString text;
            box->GetLBText(i, text);
            items.push_back(static_cast<const char*>(text));
        }
        return items;
    }
    // Adds one for each scene object that casts to Camera, so the copy and its undo show up as 1
    // and 0.
    int Cameras()
    {
        int n = 0;
        for (G3D_Object_Traverser it(G3D_Object::Scene(), true); it(); ++it)
            n += g_cast<Camera>(it.object()) != nullptr;
        return n;
    }

    CWnd host;
    Dereroze* last = nullptr;
    std::vector<std::unique_ptr<PanoramaTypeHandler>> handlers;
    // Declared after the handlers, so that members too are destroyed pages first.
    std::vector<std::unique_ptr<PEPage>> pages;
};
} // namespace

TEST_F(PanoramaPageStage, ListsTheFacesInFaceOrderAndShowsTheQualityDisabled)
{
    Dereroze* p = NewPanorama();
    ASSERT_NE(p, nullptr);
    struct Case
    {
        int rendering_type;
        // Each pair is a rendering type and the expected index in the quality list: 5 gives 2,
        // "Production"; 4 gives 1, "Preview"; both 3 and 1 give 0, "Draft".
        int quality;
    } cases[] = {{5, 2}, {4, 1}, {3, 0}, {1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rendering_type);
        // The type is set before Open, because the page takes its values when Open fills it.
        p->camera(0)->set_viewport_rendering_type(c.rendering_type);
        PanoramaTypePage* page = Open(p);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Items(*page, 1001),
                  (std::vector<std::string>{"Up (UP)", "Down (DN)", "Front (FT)", "Back (BK)",
                                            "Right (RT)", "Left (LF)"}));
        EXPECT_EQ(Items(*page, 1004), (std::vector<std::string>{"Draft", "Preview", "Production"}));
        EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(1004))->GetCurSel(), c.quality);
        EXPECT_FALSE(page->GetDlgItem(1004)->IsWindowEnabled());
        // Button 14538 is the one that stands for Cubic in the next test, so a new panorama is
        // expected to open as cubic.
        EXPECT_EQ(page->IsDlgButtonChecked(14538), BST_CHECKED);
    }
}

TEST_F(PanoramaPageStage, TheRadioButtonsSetTheType)
{
    Dereroze* p = NewPanorama();
    PanoramaTypePage* page = Open(p);
    ASSERT_NE(page, nullptr);
    // CheckRadioButton clears the range and checks its third argument without a click, so the
    // panorama changes only when get_data reads the page.
    page->CheckRadioButton(14538, 14563, 14563);
    ASSERT_TRUE(handlers.back()->get_data(*page));
    EXPECT_EQ(p->type(), Dereroze::Spherical);
    page->CheckRadioButton(14538, 14563, 14538);
    ASSERT_TRUE(handlers.back()->get_data(*page));
    EXPECT_EQ(p->type(), Dereroze::Cubic);
}

// The chosen face is shared: "Left (LF)" on one panorama's page, then
// "Camera" on another's copies the other's left face, camera and target
// in one undo step.
TEST_F(PanoramaPageStage, CameraCopiesTheFaceChosenOnAnyPageAndUndoes)
{
    Dereroze* first = NewPanorama();
    Dereroze* second = NewPanorama();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    PanoramaTypePage* one = Open(first);
    PanoramaTypePage* two = Open(second);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    static_cast<CComboBox*>(one->GetDlgItem(1001))->SetCurSel(5);
    // SetCurSel sends no CBN_SELCHANGE, so the page learns of index 5, "Left (LF)", only through
    // this message.
    Command(*one, 1001, CBN_SELCHANGE);
    EXPECT_EQ(PanoramaTypePage::SelectedFace(), 5);

    const int before = undo.get_current();
    // The click goes to the second page although the face was chosen on the first; label and
    // direction below show that the copy comes from the second panorama.
    Command(*two, 1002, BN_CLICKED);
    EXPECT_EQ(undo.get_current(), before + 1);
    ASSERT_EQ(Cameras(), 1);
    Camera* made = nullptr;
    for (G3D_Object_Traverser it(G3D_Object::Scene(), true); it(); ++it)
        if (auto* c = g_cast<Camera>(it.object()))
            made = c;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->get_label()), std::string(second->get_label()) + "_LF");
    EXPECT_LT((made->get_dir().normalized() - Vector3D(-1, 0, 0)).length(), 1e-5);
    undo.Undo();
    EXPECT_EQ(Cameras(), 0);
    // The chosen face outlives the pages, being read through a static call, so it is put back to
    // index 0 for the tests that follow.
    static_cast<CComboBox*>(one->GetDlgItem(1001))->SetCurSel(0);
    Command(*one, 1001, CBN_SELCHANGE);
}

// "Viewport" opens a window of the main frame that looks through the
// chosen face, titled with the face camera's label.
TEST_F(PanoramaPageStage, ViewportLooksThroughTheChosenFace)
{
    Dereroze* p = NewPanorama();
    ASSERT_NE(p, nullptr);
    p->set_label("Hall");
    // Face 3 is "Back (BK)" in the list's order, hence the view along negative y and the "_BK" in
    // the title.
    WorldViewPort* port = p->open_face_viewport(3);
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(port->draw_axes());
    EXPECT_LT((port->getNormal().normalized() - Vector3D(0, -1, 0)).length(), 1e-5);
    CString title;
    port->GetParentFrame()->GetWindowText(title);
    EXPECT_STREQ(static_cast<const char*>(title), "Hall_BK");
    // This frame is not a child of the fixture's host, so the test destroys it itself.
    port->GetParentFrame()->DestroyWindow();
}
