// The placement and fractalizer pages, driven through their controls in a
// scene document: the skeleton lines ticked in the scene's tree, the
// cluster values typed in, the ranges the pages refuse, what marks a
// garden out of date, and the placement page shown first under each
// contents node.
#include "plugins/Scatterer/AreaFractalizer.h"
#include "plugins/Scatterer/PlacedContents.h"
#include "plugins/Scatterer/ScattererPages.h"
#include "plugins/Scatterer/ScattererResource.h"
#include "plugins/Scatterer/tests/ScattererTestSupport.h"
#include "plugins/testsupport/PageStage.h"

#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/commands/tests/CommandTestScene.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/areas/Area.h"
#include "scene3d/cameras/Camera.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

using commandtest::SceneFixture;
using namespace scatterertest;

namespace
{
/// Tree clusters with a generator of plain seedlings, so that a build
/// succeeds without plants.
class PlantedClusters : public TreesClustersInArea
{
protected:
    SeedlingGenerator* makeSeedlingGenerator() override { return new SeedlingGenerator; }
};

/// A host window for the pages of one handler at a time.
struct PageStage : pagetest::PageStage
{
    PageStage() : pagetest::PageStage(480, 320) {}
    // Puts text into a control and nothing more; the edited object changes when the handler's
    // get_data reads the page.
    void Type(unsigned id, const char* text) { page->SetDlgItemText(int(id), text); }
    void Tick(unsigned id, bool on) { page->CheckDlgButton(int(id), on ? BST_CHECKED : 0); }
};
} // namespace

TEST_F(PageStage, TickedSkeletonLinesBecomeTheArrayAndUntickingAllMarksTheGarden)
{
    auto* first = new ProjectableBrokenLine3D;
    first->insert_last(Vector3D(0, 0, 0));
    auto* second = new ProjectableBrokenLine3D;
    second->insert_last(Vector3D(1, 1, 0));
    auto* camera = new Camera;
    // The scene's tree shows the latest first: the lines, then the camera.
    doc->insert(camera);
    // Inserted in reverse, so that the tree lists first above second and the entries read from it
    // come out in that order.
    doc->insert(second);
    doc->insert(first);
    TreesArrayInArea array;
    ScattererHandler handler;
    // The page is opened on the TreeContents part of the array. The handler has to find the
    // Scatterer part of the same object by itself, which the check on get_object confirms.
    auto* skeletons =
        dynamic_cast<ScattererPage*>(Open(handler, static_cast<TreeContents*>(&array)));
    ASSERT_NE(skeletons, nullptr);
    EXPECT_EQ(g_cast<Scatterer>(handler.get_object()), static_cast<Scatterer*>(&array));

    for (G3D_Object* o : {static_cast<G3D_Object*>(first), static_cast<G3D_Object*>(second),
                          static_cast<G3D_Object*>(camera)})
        skeletons->tree().mark_object(o, true);
    Tick(IDC_SCATTERER_USE_HEIGHT, true);
    ASSERT_EQ(handler.get_data(*skeletons), 1);
    // The ticked camera counts as an entry but is no skeleton line, so the array holds null in its
    // place and the size is 3.
    ASSERT_EQ(array.get_lines_count(), 3);
    EXPECT_EQ(array.get_line(0), first);
    EXPECT_EQ(array.get_line(1), second);
    EXPECT_EQ(array.get_line(2), nullptr);
    EXPECT_TRUE(array.isUseHeight());
    EXPECT_FALSE(array.isSettleInBoundaryNodes());

    // Shown again: exactly the two lines ticked.
    handler.set_data(*skeletons);
    EXPECT_TRUE(skeletons->tree().object_marked(first));
    EXPECT_TRUE(skeletons->tree().object_marked(second));
    EXPECT_FALSE(skeletons->tree().object_marked(camera));

    // Untick all on an up-to-date garden: no lines, out of date.
    auto mesh = FlatGrid();
    Area area(RegionOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    array.clear_lines();
    array.set_area(&area);
    array.build_garden(mesh.get());
    array.set_area(nullptr);
    for (G3D_Object* o : {static_cast<G3D_Object*>(first), static_cast<G3D_Object*>(second)})
        skeletons->tree().mark_object(o, false);
    GrassArrayInArea grass;
    grass.set_area(&area);
    ASSERT_TRUE(grass.build_garden(mesh.get()));
    grass.set_area(nullptr);
    // Taking the area away does not set the flag, so the mark found at the end comes from reading
    // the page.
    ASSERT_FALSE(grass.get_dirty());
    ScattererHandler grassHandler;
    auto* grassPage =
        dynamic_cast<ScattererPage*>(Open(grassHandler, static_cast<MeadowContents*>(&grass)));
    ASSERT_NE(grassPage, nullptr);
    ASSERT_EQ(grassHandler.get_data(*grassPage), 1);
    EXPECT_EQ(grass.get_lines_count(), 0);
    // With nothing ticked the garden is marked even though the grass had no lines before: the mark
    // does not depend on the number of lines having changed.
    EXPECT_TRUE(grass.get_dirty());
    // The page belongs to the fixture and would outlive the handlers and arrays of this test, so
    // it is destroyed while they still exist.
    page.reset();
}

TEST_F(PageStage, TheSameClusterValuesMarkNothingAndAChangedDiameterMarks)
{
    auto mesh = FlatGrid();
    Area area(RegionOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    PlantedClusters clusters;
    clusters.set_n_obj_min(0);
    clusters.set_n_obj_max(0);
    clusters.set_area(&area);
    ObjectsClustersHandler handler;
    ASSERT_NE(Open(handler, static_cast<TreeContents*>(&clusters)), nullptr);
    struct Case
    {
        const char* what;
        unsigned id;
        const char* text;
        int answer;
        bool dirties;
    };
    // The rows work on the same clusters and build on one another: 25 and 7 are accepted and stay,
    // the two refused texts change nothing. A least number of 7 over a most of 0 is taken as it
    // is, neither swapped nor clamped.
    const Case cases[] = {
        {"the same values", 0, nullptr, 1, false},
        {"a changed diameter", IDC_SCATTERER_DIAM_MAX, "25", 1, true},
        {"the fewest above the most", IDC_SCATTERER_N_OBJ_MIN, "7", 1, true},
        {"too many objects", IDC_SCATTERER_N_OBJ_MAX, "100001", 0, false},
        {"a rim scale of 0", IDC_SCATTERER_BOUNDARY_SCALE, "0", 0, false},
    };
    // Stands ready with OK for the whole loop, so that a message box raised for a refused value
    // does not wait for a user.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(clusters.build_garden(mesh.get()));
        ASSERT_FALSE(clusters.get_dirty());
        // Refills the controls from the clusters. Without it the refused 100001 would still stand
        // on the page in the next row and the rim scale would not be tested by itself.
        handler.set_data(*page);
        if (c.text)
            Type(c.id, c.text);
        // The answer is 1 when the page was taken over and 0 when it was refused; a refusal must
        // also leave the dirty flag clear.
        EXPECT_EQ(handler.get_data(*page), c.answer);
        EXPECT_EQ(clusters.get_dirty(), c.dirties);
    }
    EXPECT_EQ(clusters.get_diam_max(), 25);
    EXPECT_EQ(clusters.get_n_obj_min(), 7);
    EXPECT_EQ(clusters.get_n_obj_max(), 0);
    EXPECT_EQ(clusters.get_boundary_scale(), 1);
    clusters.set_area(nullptr);
    page.reset();
}

TEST_F(PageStage, TheFractalizerPageTakesItsRangesOnly)
{
    LocationFractalizer altitude;
    LocationFractalizerHandler handler;
    ASSERT_NE(Open(handler, &altitude), nullptr);
    struct Case
    {
        const char* what;
        const char* scale;
        const char* amplitude;
        const char* details;
        int answer;
    };
    // The first row sits on two limits, an amplitude of -10 and 7 octaves, and is the one
    // accepted. In the others a single value is out of range and the rest are good.
    const Case cases[] = {{"inside the ranges", "250", "-10", "7", 1},
                          {"eight octaves", "250", "1", "8", 0},
                          {"no octave", "250", "1", "0", 0},
                          {"an amplitude beyond 10", "250", "10.5", "3", 0},
                          {"a negative scale", "-1", "1", "3", 0}};
    mrvtest::MessageBoxAnswer boxes(IDOK);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        handler.set_data(*page);
        Type(IDC_SCATTERER_SCALE, c.scale);
        Type(IDC_SCATTERER_AMPLITUDE, c.amplitude);
        Type(IDC_SCATTERER_DETAILS, c.details);
        EXPECT_EQ(handler.get_data(*page), c.answer);
    }
    EXPECT_EQ(altitude.get_scale(), 250);
    // Three refused rows carried a valid amplitude of 1. Still finding -10 here shows that a
    // refused page stores none of its fields, not even the good ones.
    EXPECT_EQ(altitude.get_amplitude(), -10);
    EXPECT_EQ(altitude.get_details(), 7);
    page.reset();
}

TEST(ScattererHandlers, EachFractalizerListsItsScaleAndAmplitudeCurves)
{
    AreaFractalizer boundary;
    LocationFractalizer altitude;
    NormalFractalizer exposure;
    // The element type is spelled out because the three pointers have different types and a bare
    // braced list could not settle on one.
    for (AreaFractalizer* fractalizer :
         std::initializer_list<AreaFractalizer*>{&boundary, &altitude, &exposure})
    {
        SCOPED_TRACE(fractalizer->getClassName());
        std::unique_ptr<GEditorHandler> handler(
            GEditorHandler::CreateEditorHandlerFor(fractalizer));
        ASSERT_NE(handler, nullptr);
        fractalizer->set_scale(250);
        fractalizer->set_amplitude(-2.5);
        TrackServiceCollection items;
        handler->map_tracks_to_dividers(&items);
        ASSERT_EQ(items.getCount(), 2);
        TrackServiceItem& scale = *items.at(0);
        TrackServiceItem& amplitude = *items.at(1);
        // Compares addresses: the listed item has to drive the fractalizer's own track, not a
        // copy, with the scale ahead of the amplitude.
        EXPECT_EQ(scale.get_track(), &fractalizer->scale_track());
        EXPECT_EQ(amplitude.get_track(), &fractalizer->amplitude_track());
        EXPECT_STREQ(scale.get_name().c_str(), "Boundary Fragment.");
        EXPECT_STREQ(amplitude.get_name().c_str(), "Amplitude");
        EXPECT_EQ(scale.get_color(), GCurveEditor::getDColor());
        EXPECT_EQ(amplitude.get_color(), GCurveEditor::getDColor());

        // The curves show the stored values as they are and clamp an
        // edited number to the page's ranges.
        const struct
        {
            TrackServiceItem& item;
            // What the curve shows at time 0, the number put in, and what is left after clamping:
            // a scale of 2e7 ends at 1e7 and -3 at 0, an amplitude of 12 ends at 10, and 0.75 lies
            // inside and stays.
            double stored, entered, kept;
        } curves[] = {{scale, 250, 2e7, 1e7},
                      {scale, 250, -3, 0},
                      {amplitude, -2.5, 12, 10},
                      {amplitude, -2.5, -40, -10},
                      {amplitude, -2.5, 0.75, 0.75}};
        for (const auto& c : curves)
        {
            SCOPED_TRACE(c.item.get_name().c_str());
            GAnimationTrack* track = c.item.get_track();
            // Takes the key from the fractalizer again. The first row leaves 1e7 in the track, yet
            // the second finds 250, because an edited curve value goes into the track and not into
            // the fractalizer.
            track->set_key_from_object(0);
            EXPECT_DOUBLE_EQ(c.item.get_divider()->get_value(track, 0), c.stored);
            c.item.get_divider()->set_value(track, 0, c.entered);
            EXPECT_DOUBLE_EQ(c.item.get_divider()->get_value(track, 0), c.kept);
        }
    }

    // A handler kept without a fractalizer lists nothing.
    AreaFractalizerHandler none;
    none.set_object(nullptr);
    TrackServiceCollection items;
    none.map_tracks_to_dividers(&items);
    none.map_tracks_to_dividers(nullptr);
    EXPECT_EQ(items.getCount(), 0);
}

TEST(ScattererHandlers, EachContentsShowsItsPlacementPageFirst)
{
    const struct
    {
        // Returns a new object that the caller owns. The lambdas name their return type because
        // each new yields a different class, and a function pointer needs the common base.
        GardenerContents* (*make)();
        const GMetaClass* placement;
    } cases[] = {
        {[]() -> GardenerContents* { return new TreesArrayInArea; },
         &ScattererHandler::gMetaClass_},
        {[]() -> GardenerContents* { return new GrassArrayInArea; },
         &ScattererHandler::gMetaClass_},
        {[]() -> GardenerContents* { return new RenderableScattererInArea; },
         &ScattererHandler::gMetaClass_},
        {[]() -> GardenerContents* { return new TreesClustersInArea; },
         &ObjectsClustersHandler::gMetaClass_},
        {[]() -> GardenerContents* { return new RenderableObjectsClustersInArea; },
         &ObjectsClustersHandler::gMetaClass_},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<GardenerContents, GStreamableDestroyer> contents(c.make());
        std::unique_ptr<GEditorHandler> handler(
            GEditorHandler::CreateEditorHandlerFor(contents.get()));
        ASSERT_NE(handler, nullptr) << contents->getClassName();
        // The subnodes are made here and released by free_subnodes, so first may be used between
        // the two calls.
        handler->fill_subnodes();
        ASSERT_NE(handler->get_subnodes(), nullptr);
        ASSERT_GE(handler->get_subnodes()->getCount(), 1);
        GEditorHandler* first = handler->get_subnodes()->at(0);
        EXPECT_EQ(first->getMetaClass(), c.placement) << contents->getClassName();
        // The placement page edits the contents' placement part.
        EXPECT_NE(first->get_object(), nullptr);
        handler->free_subnodes();
    }
}

TEST_F(PageStage, ThePlacementPagesAreKeptAsAPicture)
{
    auto* line = new ProjectableBrokenLine3D;
    line->insert_last(Vector3D(0, 0, 0));
    line->set_label("skeleton");
    doc->insert(line);
    TreesArrayInArea array;
    array.add_line(line);
    ScattererHandler skeletons;
    ASSERT_NE(Open(skeletons, static_cast<TreeContents*>(&array)), nullptr);
    // Open puts the new page into the member page. The first page is moved out beforehand, so that
    // both are alive for the picture.
    std::unique_ptr<PEPage> left = std::move(page);
    TreesClustersInArea clusters;
    ObjectsClustersHandler values;
    ASSERT_NE(Open(values, static_cast<TreeContents*>(&clusters)), nullptr);
    CRect box;
    left->GetWindowRect(&box);
    left->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    page->SetWindowPos(nullptr, box.Width() + 8, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    left->ShowWindow(SW_SHOW);
    page->ShowWindow(SW_SHOW);
    EXPECT_TRUE(dynamic_cast<ScattererPage&>(*left).tree().object_marked(line));
    EXPECT_EQ(left->IsDlgButtonChecked(IDC_SCATTERER_BOUNDARY), 0u);
    EXPECT_TRUE(mrvtest::KeepWindowScreenshot(host.GetSafeHwnd(), "scatterer-pages.png"));
    left.reset();
    page.reset();
}
