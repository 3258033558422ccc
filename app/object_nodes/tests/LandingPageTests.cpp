// The landing page's height above the chosen lands: the object's Z with no
// land chosen or none under it, the higher of two overlapping lands, 0 once
// its handler is gone; a typed height out of range fails the page's data
// exchange with the framework's prompt and keeps the value.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/GEditorHandler.h"
#include "app/object_nodes/LandingHandlerDlg.h"

#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

using commandtest::SceneFixture;

namespace
{
/// A flat land of the height over [x0, x0 + 4] x [0, 4].
ZMatrix* FlatLand(const char* label, float x0, float height)
{
    auto* land = new ZMatrix(2, x0, 0, 1, 1);
    land->set_option_rebuild_skin(0);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            land->set(i, j, height);
    land->set_label(label);
    return land;
}

struct LandingPage : SceneFixture
{
    LandingPage()
    {
        doc->insert(FlatLand("low", 0, 3));
        doc->insert(FlatLand("high", 2, 7));
        object->set_label("object");
        doc->insert(object);
        handler->set_object(object);
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                  nullptr, nullptr));
        EXPECT_TRUE(page.Create(g_hAppModule, IDD_LANDING, &host));
        page.ShowWindow(SW_SHOW);
        page.update_all();
    }
    ~LandingPage() override
    {
        page.DestroyWindow();
        host.DestroyWindow();
        delete handler;
    }
    void Place(double x, double y, double z)
    {
        object->set_loc_matr(Matrix3D::shift(Vector3D(x, y, z)));
    }
    /// Chooses the lands whose lines are named.
    void Choose(std::initializer_list<const char*> labels)
    {
        CListBox& list = *page.get_list_box();
        for (int i = 0; i < list.GetCount(); ++i)
        {
            CString text;
            list.GetText(i, text);
            bool on = false;
            for (const char* l : labels)
                on = on || text == l;
            list.SetSel(i, on);
        }
    }

    G3D_Object* object = new G3D_Object;
    GEditorHandler* handler = new GEditorHandler;
    CWnd host;
    LandingHandlerDlg page{handler, nullptr};
};
} // namespace

TEST_F(LandingPage, TheHeightIsMeasuredFromTheHighestChosenLandUnderTheObject)
{
    const struct
    {
        double x;
        std::initializer_list<const char*> chosen;
        double surface;
    } cases[] = {
        {3, {}, 0},              // nothing chosen: the Z location itself
        {3, {"low"}, 3},         //
        {3, {"low", "high"}, 7}, // overlapping: the higher counts
        {1, {"low", "high"}, 3}, // only the low one is under it
        {20, {"low", "high"}, 0} // outside every land
    };
    for (const auto& k : cases)
    {
        Place(k.x, 2, 10);
        Choose(k.chosen);
        EXPECT_DOUBLE_EQ(page.get_height_above_surface(), object->location().z - k.surface) << k.x;
    }
}

TEST_F(LandingPage, APageWithoutItsHandlerComputesZero)
{
    Place(3, 2, 10);
    delete handler;
    handler = nullptr;
    EXPECT_EQ(page.get_handler(), nullptr);
    EXPECT_EQ(page.get_height_above_surface(), 0);
}

TEST_F(LandingPage, AHeightOutOfRangeFailsTheExchangeAndKeepsTheValue)
{
    page.height_above_zero = 12;
    page.UpdateData(FALSE);
    mrvtest::MessageBoxAnswer boxes(IDOK);
    page.SetDlgItemText(IDC_LANDING_HEIGHT, "10001");
    EXPECT_FALSE(page.UpdateData(TRUE));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(double(page.height_above_zero), 12);
    page.SetDlgItemText(IDC_LANDING_HEIGHT, "10000");
    EXPECT_TRUE(page.UpdateData(TRUE));
    EXPECT_EQ(double(page.height_above_zero), 10000);
}
