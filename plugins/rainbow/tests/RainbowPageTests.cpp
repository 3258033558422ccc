// The rainbow's pages driven through their controls in a scene document:
// lengths shown in the rainbow's own scale, angles and factors refused
// outside their ranges with the rainbow unchanged, the destination edit
// enabled with its check box, and the destination taken from the first
// view port.
#include "plugins/rainbow/RainbowPages.h"
#include "plugins/rainbow/ZivaBow.h"
#include "plugins/testsupport/PageStage.h"

#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/commands/tests/CommandTestScene.h"
#include "math/Matrix3D.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

using commandtest::SceneFixture;

namespace
{
struct BowPageStage : pagetest::PageStage
{
    BowPageStage() : PageStage(480, 320) {}
};
} // namespace

TEST_F(BowPageStage, LengthsFollowTheScaleAndTheRangesAreKept)
{
    ZivaBow bow;
    bow.set_loc_matr(Matrix3D::scale(Vector3D(1, 1, 2)));
    ZivaBowHandler handler;
    ASSERT_NE(Open(handler, &bow), nullptr);
    EXPECT_DOUBLE_EQ(Shown(1000), 2 * bow.get_radius());
    Type(1000, "100");
    ASSERT_TRUE(handler.get_data(*page));
    EXPECT_DOUBLE_EQ(bow.get_radius(), 50);

    struct Case
    {
        int id;
        const char* text;
        int answer;
        double (ZivaBow::*get)() const;
        double kept; // the value afterwards
    } const cases[] = {
        {1006, "200", 0, &ZivaBow::get_start_fade, 0},
        {1006, "180", 1, &ZivaBow::get_start_fade, 180},
        {1007, "-1", 0, &ZivaBow::get_end_fade, 0},
        {1004, "200", 0, &ZivaBow::get_start_angle, 0},
        {1005, "90", 1, &ZivaBow::get_stop_angle, 90},
        {1008, "1.5", 0, &ZivaBow::get_transparency, 0.8},
        {1014, "0.5", 1, &ZivaBow::get_border_transparency_coeff, 0.5},
    };
    mrvtest::MessageBoxAnswer boxes(IDOK);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        handler.set_data(*page);
        Type(c.id, c.text);
        EXPECT_EQ(handler.get_data(*page), c.answer);
        EXPECT_NEAR((bow.*c.get)(), c.kept, 1e-9);
    }
}

TEST_F(BowPageStage, TheDestinationIsEditedWhenFixedAndTakenFromTheFirstViewPort)
{
    GProjection* frame = SceneFixture::Open(WorldViewPort::WVP_Perspective);
    ASSERT_NE(frame, nullptr);
    WorldViewPort* port = WorldViewPort::GetFirst();
    ASSERT_NE(port, nullptr);
    ZivaBow bow;
    // 850 beyond the first view port's view plane, which lies the focus
    // distance in front of its eye.
    const double plane = port->getProjectorInfo().focus_distance();
    bow.set_loc_matr(Matrix3D::shift(port->focusWorldPoint() +
                                     port->getNormal().normalized() * (850 + plane) -
                                     bow.get_center()));
    ZivaBowBehaviourHandler handler;
    ASSERT_NE(Open(handler, &bow), nullptr);
    EXPECT_FALSE(page->GetDlgItem(1011)->IsWindowEnabled());
    page->CheckDlgButton(1009, BST_CHECKED);
    Click(1009);
    EXPECT_TRUE(page->GetDlgItem(1011)->IsWindowEnabled());
    Click(1010);
    EXPECT_TRUE(bow.fixed_destination());
    EXPECT_NEAR(Shown(1011), 850, 1e-3);
    EXPECT_NEAR(bow.get_destination(), 850, 1e-3);
}

// The curve editor's entries: each track paired with its label, in order,
// showing the bow's own value.
TEST(RainbowCurves, TheEightTracksAreListedWithTheirLabels)
{
    ZivaBow bow;
    bow.set_width(11);
    bow.set_radius(222);
    bow.set_start_fade(13);
    bow.set_end_fade(14);
    bow.set_start_angle(15);
    bow.set_stop_angle(160);
    bow.set_transparency(0.3);
    bow.set_border_transparency_coeff(0.4);
    ZivaBowHandler handler;
    handler.set_object(&bow);
    TrackServiceCollection tracks;
    handler.map_tracks_to_dividers(&tracks);
    struct Case
    {
        const char* label;
        double shown;
    } const cases[] = {
        {"Width", 11},       {"Radius", 222},     {"Start Fade", 13}, {"End Fade", 14},
        {"Start Angle", 15}, {"Stop Angle", 160}, {"Opacity", 0.3},   {"Border Transparency", 0.4},
    };
    ASSERT_EQ(tracks.getCount(), long(std::size(cases)));
    for (long i = 0; i < tracks.getCount(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        TrackServiceItem* item = tracks.at(i);
        EXPECT_STREQ(item->get_name().c_str(), c.label);
        ASSERT_NE(item->get_divider(), nullptr);
        EXPECT_NEAR(item->get_divider()->get_value(item->get_track(), 0), c.shown, 1e-9);
    }
}
