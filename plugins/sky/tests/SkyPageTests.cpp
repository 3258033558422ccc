// The sky's pages driven by messages in a property editor of the
// command-test scene: the conversions between what a page shows and what a
// layer keeps (the star field's and the clouds' pages among them), refusals
// outside the pages' ranges, every store one undo step, the curve editor's
// items per page, the add-layer dialog (several
// classes in one step, the older clouds entry), "Refresh Order", the layer
// preview and the light list.
#include "plugins/sky/AltostratusClouds.h"
#include "plugins/sky/BitmapSkyLayer.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/Mrv20CloudsLayer.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/RandomStars.h"
#include "plugins/sky/SkyCloudPages.h"
#include "plugins/sky/SkyEditorHandlers.h"
#include "plugins/sky/SkyLayerPages.h"
#include "plugins/sky/SkyModule.h"
#include "plugins/sky/SunDiskWithHalo.h"

#include "animation/PixelMapLocationAnimation.h"
#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/tests/ClassPickerUser.h"
#include "math/ViewportRecords.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/sky/Clouds.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double kPagePi = std::numbers::pi;

// Each test starts from a scene that holds one compound sky without layers. The constructor
// inserts the sky and the destructor doesn't delete it, so a test that takes it out of the scene
// has to put it back.
struct SkyEditorPages : editorpages::EditorPages
{
    SkyEditorPages()
    {
        // The mapper's state is static and outlives a test, so it is cleared here before this
        // module's names go in, and cleared again at teardown.
        NamesMapper::Reset();
        NamesMapper::InitializeFromMXM(g_hSkyModule, 64500);
        sky = new CompoundSky;
        G3D_Object::Scene()->insert(sky);
    }
    ~SkyEditorPages() override
    {
        // The argument 0 may give null, as it does when no preview has been opened. A window left
        // open would reach the next test, and one of them expects to find none.
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
        // This body runs before the base fixture is torn down, so the editor still exists here and
        // can let go of its object while the sky and its layers are still there.
        editor.set_new_object(nullptr, false, true);
        NamesMapper::Reset();
    }
    // Puts a default-made layer into the sky and returns it, so that a test can change its fields
    // behind the page. The sky holds the layer from then on; the tests don't delete it.
    template <class Layer> Layer* Add()
    {
        auto* layer = new Layer;
        sky->insert(layer);
        return layer;
    }
    /// The captions of the handler's curve-editor items.
    static std::vector<std::string> Curves(GEditorHandler& handler)
    {
        // The collection is local, so the captions are copied into strings before it goes away.
        // Their leading and trailing spaces stay, and the expected lists have to match them
        // exactly.
        TrackServiceCollection items;
        handler.map_tracks_to_dividers(&items);
        std::vector<std::string> captions;
        for (long i = 0; i < items.getCount(); ++i)
            captions.emplace_back(items.at(i)->get_name().c_str());
        return captions;
    }
    CompoundSky* sky = nullptr;
};

// Walks the scene from its root and keeps the objects that cast to T, in the order the traverser
// meets them. Layers inside the sky are found too, which is how the picker test sees what the
// dialog added.
template <class T> std::vector<T*> SkyObjectsInScene()
{
    std::vector<T*> found;
    for (G3D_Object_Traverser it(G3D_Object::Scene(), true); it(); ++it)
        if (auto* o = g_cast<T>(it.object()))
            found.push_back(o);
    return found;
}
} // namespace

// One row covers one edit of one page. The row's value is written into the layer, the page is
// shown and its number compared, a new text is entered, the stored result is compared, and one
// undo must bring the old value back.
TEST_F(SkyEditorPages, PagesShowAndStoreTheLayersValuesByTheirRulesEachStoreOneStep)
{
    auto* bitmap = Add<BitmapSkyLayer>();
    auto* ramp = Add<RampLayer>();
    auto* sun = Add<SunDiskWithHalo>();
    auto* clouds = Add<AltostratusClouds>();
    auto* stars = Add<RandomStars>();
    // The azimuth shift shows turns as degrees from 90: 0.25 * 360 + 90 = 180, and entering 0
    // stores (0 - 90) / 360 = -0.25, not wrapped to 0.75. The lower angle maps -90..90 to 0..1, so
    // 0.5 shows 0 and -90 stores 0.
    struct Case
    {
        const char* what;
        GObject* object;
        const GMetaClass* node;
        // The bank azimuth is kept in radians, a quarter turn ahead of the number shown and
        // wrapped to one turn: a stored 0 shows 270, and 300 + 90 = 390 wraps to 30 degrees,
        // stored as pi / 6.
        std::function<void()> prepare; // the stored value before
        unsigned id;
        // Some pages show a function of the value. The horizon is kept as a sine, so 0.5 shows 30;
        // the glow radius as a cosine, so 1 shows 0 and 60 stores 0.5; the coverage as its
        // complement, so entering 0.3 stores 0.7.
        double shownBefore;
        const char* entered;
        // Reads the field afresh at each call, through references to the test's local pointers, so
        // one closure serves before the entry, after it and after the undo.
        std::function<double()> stored;
        // The obertones weight counts the nines: 1 - 10^-2 = 0.99 shows 2, and entering 1 stores 1
        // - 0.1 = 0.9. Others are plain scales: the disk radius is degrees / 180, the planet
        // radius is shown in thousands, the tiling times 10000, the star size times 1000 and the
        // turbulence times 100.
        double expected;
    } const cases[] = {
        {"azimuth shift 90", bitmap, &BitmapSkyMappingHandler::gMetaClass_,
         [&] { bitmap->m_azimuth_shift = 0.25; }, 1009, 180, "90",
         [&] { return bitmap->m_azimuth_shift; }, 0.0},
        {"azimuth shift 0", bitmap, &BitmapSkyMappingHandler::gMetaClass_,
         [&] { bitmap->m_azimuth_shift = 0; }, 1009, 90, "0",
         [&] { return bitmap->m_azimuth_shift; }, -0.25},
        {"from -90", bitmap, &BitmapSkyMappingHandler::gMetaClass_,
         [&] { bitmap->m_min_angle = 0.5; }, 1005, 0, "-90", [&] { return bitmap->m_min_angle; },
         0.0},
        {"rotate 90", bitmap, &BitmapSkyMappingHandler::gMetaClass_,
         [&] { bitmap->m_rotate = kPagePi; }, 1022, 180, "90", [&] { return bitmap->m_rotate; },
         kPagePi / 2},
        {"bank azimuth stored 0", ramp, &SkyRampHandler::gMetaClass_,
         [&] { ramp->m_bank_azimuth = 0; }, 14166, 270, "0",
         [&] { return double(ramp->m_bank_azimuth); }, kPagePi / 2},
        {"gradient depth 45", ramp, &SkyRampHandler::gMetaClass_,
         [&] { ramp->m_mixture_param = 0.2f; }, 14160, 18, "45",
         [&] { return double(ramp->m_mixture_param); }, 0.5},
        {"bank azimuth 300", ramp, &SkyRampHandler::gMetaClass_,
         [&] { ramp->m_bank_azimuth = float(kPagePi); }, 14166, 90, "300",
         [&] { return double(ramp->m_bank_azimuth); }, kPagePi / 6},
        {"horizon through its sine", ramp, &SkyRampHandler::gMetaClass_,
         [&] { ramp->m_horizont_cos = 0.5f; }, 14164, 30, "-30",
         [&] { return double(ramp->m_horizont_cos); }, -0.5},
        {"disk radius", sun, &DiskWithHaloHandler::gMetaClass_, [&] { sun->m_disk_r = 0.005; },
         1014, 0.9, "90", [&] { return sun->m_disk_r; }, 0.5},
        {"sunset altitude in half-turns", sun, &DiskWithHaloHandler::gMetaClass_,
         [&] { sun->m_dawn_altitude = 0.2; }, 1019, 36, "45", [&] { return sun->m_dawn_altitude; },
         0.25},
        {"rotation latitude", bitmap, &SkyMotionHandler::gMetaClass_,
         [&] { bitmap->m_sky_rotation.m_latitude = -kPagePi / 4; }, 1043, -45, "30",
         [&] { return bitmap->m_sky_rotation.m_latitude; }, kPagePi / 6},
        {"layer depth", ramp, &LayerDepthHandler::gMetaClass_, [&] { ramp->set_depth(5); }, 1006, 5,
         "-7", [&] { return ramp->get_depth(); }, -7},
        // The stars' and the clouds' pages.
        {"coverage", clouds, &CloudsVNoiseHandler::gMetaClass_,
         [&] { clouds->m_noise.m_alpha0 = 0.5; }, 1062, 0.5, "0.3",
         [&] { return clouds->m_noise.m_alpha0; }, 0.7},
        {"obertones weight", clouds, &CloudsVNoiseHandler::gMetaClass_,
         [&] { clouds->m_noise.m_spectrum_decal = 0.99; }, 1064, 2, "1",
         [&] { return clouds->m_noise.m_spectrum_decal; }, 0.9},
        {"planet radius", clouds, &CloudsLayerMappingHandler::gMetaClass_,
         [&] { clouds->m_mapping.m_earth_r = 6e6; }, 1049, 6000, "5",
         [&] { return clouds->m_mapping.m_earth_r; }, 5000},
        {"tiling", clouds, &CloudsLayerMappingHandler::gMetaClass_,
         [&] { clouds->m_mapping.m_scale_x = 0.0002; }, 1051, 2, "1",
         [&] { return clouds->m_mapping.m_scale_x; }, 0.0001},
        {"placement rotation", clouds, &CloudsLayerMappingHandler::gMetaClass_,
         [&] { clouds->m_mapping.m_angle = 0; }, 1055, 0, "90",
         [&] { return clouds->m_mapping.m_angle; }, kPagePi / 2},
        {"glow radius", clouds, &CloudsPhotometryHandler::gMetaClass_,
         [&] { clouds->m_photometry.m_glow_radius = 1; }, 1061, 0, "60",
         [&] { return clouds->m_photometry.m_glow_radius; }, 0.5},
        {"turbulence", clouds, &CloudsVNoiseAnimationHandler::gMetaClass_,
         [&] { clouds->m_noise.m_turbulence = 0.01; }, 1069, 1, "5",
         [&] { return clouds->m_noise.m_turbulence; }, 0.05},
        {"wind speed", clouds, &CloudsVNoiseAnimationHandler::gMetaClass_,
         [&] { clouds->m_noise.m_wind_speed = 10; }, 1068, 1, "2",
         [&] { return clouds->m_noise.m_wind_speed; }, 20},
        {"star size", stars, &RandomStarsHandler::gMetaClass_, [&] { stars->m_size = 0.002; }, 1038,
         2, "5", [&] { return stars->m_size; }, 0.005},
        {"stars opacity", stars, &RandomStarsHandler::gMetaClass_, [&] { stars->m_alpha = 1; },
         1011, 1, "50", [&] { return stars->m_alpha; }, 50},
        {"clusters truncated", stars, &RandomStarsHandler::gMetaClass_,
         [&] { stars->m_cells = 50; }, 1032, 50, "70.8", [&] { return double(stars->m_cells); },
         70},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The value has to be in the layer before Show, because the page takes its numbers from
        // the layer when it is shown.
        c.prepare();
        ASSERT_NE(Show(*c.object, *c.node), nullptr);
        // The tolerance allows for fields kept as float and for the number's way through the
        // edit's text.
        EXPECT_NEAR(Number(c.id), c.shownBefore, 1e-4);
        // Read back from the layer instead of taken from the row, so a float field is compared
        // after the undo with what it really held.
        const double before = c.stored();
        // The steps add up over the rows, so the count is taken relative to the row's start.
        const int steps = Steps();
        ASSERT_TRUE(Enter(c.id, c.entered));
        EXPECT_NEAR(c.stored(), c.expected, 1e-6);
        EXPECT_EQ(Steps(), steps + 1);
        // Besides checking the undo, this takes the row's edit back before the next row uses the
        // same layer.
        undo.Undo();
        EXPECT_NEAR(c.stored(), before, 1e-6);
    }
    // The depth shows whole degrees, truncated.
    ramp->m_mixture_param = 0.51f;
    // 0.51 * 90 = 45.9, which would read 46 if it were rounded. The field was changed behind the
    // page, so the page has to be shown again before its text is read.
    ASSERT_NE(Show(*ramp, SkyRampHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Text(14160), "45");
}

// Rows enter a number just past a page's limit, such as 181 for a radius that ends at 180 or 9 for
// too few stars per cell. A refusal has to prompt the user, leave the field alone and add no undo
// step.
TEST_F(SkyEditorPages, EntriesOutsideAPagesRangeAreRefusedAndLeaveTheLayer)
{
    auto* bitmap = Add<BitmapSkyLayer>();
    auto* sun = Add<SunDiskWithHalo>();
    auto* clouds = Add<AltostratusClouds>();
    auto* stars = Add<RandomStars>();
    // One row is taken: 360 for the axis azimuth, which shows that the upper end belongs to the
    // range. The 1e39 for the space depth is a readable number, but lies beyond the largest float,
    // about 3.4e38.
    struct Case
    {
        GObject* object;
        const GMetaClass* node;
        // An id means something only together with its page: 1061 is the spectrum width on the
        // noise page and the glow radius on the photometry page.
        unsigned id;
        const char* entered;
        bool taken;
        std::function<double()> stored;
    } const cases[] = {
        {sun, &DiskWithHaloHandler::gMetaClass_, 1014, "181", false, [&] { return sun->m_disk_r; }},
        {sun, &DiskWithHaloHandler::gMetaClass_, 1019, "91", false,
         [&] { return sun->m_dawn_altitude; }},
        {bitmap, &SkyMotionHandler::gMetaClass_, 1043, "91", false,
         [&] { return bitmap->m_sky_rotation.m_latitude; }},
        {bitmap, &SkyMotionHandler::gMetaClass_, 1045, "-181", false,
         [&] { return bitmap->m_sky_rotation.m_angle; }},
        {bitmap, &SkyMotionHandler::gMetaClass_, 1044, "360", true,
         [&] { return bitmap->m_sky_rotation.m_axis_azimuth; }},
        {bitmap, &BitmapSkyMappingHandler::gMetaClass_, 1003, "1.5", false,
         [&] { return bitmap->m_fade_out; }},
        {sky, &CompoundSkyHandler::gMetaClass_, 1006, "1e39", false,
         [&] { return double(sky->m_space_depth); }},
        {clouds, &CloudsVNoiseHandler::gMetaClass_, 1062, "1.5", false,
         [&] { return clouds->m_noise.m_alpha0; }},
        {clouds, &CloudsVNoiseHandler::gMetaClass_, 1061, "17", false,
         [&] { return clouds->m_noise.m_spectrum_width; }},
        {clouds, &CloudsVNoiseAnimationHandler::gMetaClass_, 1069, "11", false,
         [&] { return clouds->m_noise.m_turbulence; }},
        {clouds, &CloudsPhotometryHandler::gMetaClass_, 1061, "91", false,
         [&] { return clouds->m_photometry.m_glow_radius; }},
        {clouds, &CloudsLayerMappingHandler::gMetaClass_, 1055, "361", false,
         [&] { return clouds->m_mapping.m_angle; }},
        {stars, &RandomStarsHandler::gMetaClass_, 1032, "9", false, [&] { return stars->m_cells; }},
        {stars, &RandomStarsHandler::gMetaClass_, 1038, "0.5", false,
         [&] { return stars->m_size; }},
    };
    for (const Case& c : cases)
    {
        // The id alone would not tell the rows apart, so the entered text joins it in the trace.
        SCOPED_TRACE(std::to_string(c.id) + " " + c.entered);
        ASSERT_NE(Show(*c.object, *c.node), nullptr);
        const double before = c.stored();
        const int steps = Steps();
        // The prompts are a running count, so a refusal is seen as a rise over this value.
        const int prompts = editorpages::Prompts();
        EXPECT_EQ(Enter(c.id, c.entered), c.taken);
        EXPECT_EQ(Steps(), steps + (c.taken ? 1 : 0));
        if (!c.taken)
        {
            // Compared exactly, without a tolerance: a refused entry must not even write the old
            // value back through the page's conversion, which could change its last digits.
            EXPECT_EQ(c.stored(), before);
            EXPECT_GT(editorpages::Prompts(), prompts);
        }
    }
    // The accepted 360 is kept as a full turn, 2 pi, and isn't wrapped to 0. No undo follows in
    // this test, so the value is still there after the loop.
    EXPECT_NEAR(bitmap->m_sky_rotation.m_axis_azimuth, 2 * kPagePi, 1e-9);
}

// The captions are compared as whole lists, so a missing, extra, renamed or moved curve fails the
// row of its page.
TEST_F(SkyEditorPages, EachPageListsItsCurvesInItsOrderColoursAsRedGreenBlue)
{
    auto* bitmap = Add<BitmapSkyLayer>();
    auto* ramp = Add<RampLayer>();
    auto* sun = Add<SunDiskWithHalo>();
    auto* clouds = Add<AltostratusClouds>();
    auto* stars = Add<RandomStars>();
    // The component's name is put straight after the caption, so the caption brings its own space:
    // " Background " gives " Background Red", " Background Green" and " Background Blue".
    auto colour = [](const std::string& c) {
        return std::vector<std::string>{c + "Red", c + "Green", c + "Blue"};
    };
    // Flattens the parts in the order given, so that a page's colour triples and its plain curves
    // can be written as they follow each other in the editor.
    auto join = [](std::vector<std::vector<std::string>> parts)
    {
        std::vector<std::string> all;
        for (auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case
    {
        GObject* object;
        const GMetaClass* node;
        std::vector<std::string> curves;
    } const cases[] = {
        {sky, &CompoundSkyHandler::gMetaClass_, colour(" Background ")},
        {ramp, &LayerDepthHandler::gMetaClass_, {"Depth"}},
        {bitmap,
         &BitmapSkyMappingHandler::gMetaClass_,
         {"Opacity", "From Altitude ", "Up to Altitude ", "Left Azimuth ", "Right Azimuth ",
          "Rotate", "Azimuth Shift "}},
        {bitmap, &SkyMotionHandler::gMetaClass_, {"latitude", "rotation axis", "rotation angle"}},
        {ramp,
         &SkyRampHandler::gMetaClass_,
         {" gradient depth", " horizon angle", " opacity", "bank angle", "bank azimuth"}},
        {sun, &DiskWithHaloHandler::gMetaClass_,
         join({colour(" disk color "),
               colour(" disk sunset color "),
               {" disk soft edge", " disk radius", "disk width", "disk height"},
               colour(" halo color "),
               colour(" halo sunset color "),
               {" halo opacity", " halo sunset opacity", " halo radius", "halo width",
                "halo height", " sunset altitude"}})},
        {sun,
         &SpikesAroundSunHandler::gMetaClass_,
         {"spikes length", "spikes width", "spikes opacity"}},
        {stars, &RandomStarsHandler::gMetaClass_, {" opacity", " stars per cell", " star size"}},
        {clouds,
         &CloudsLayerMappingHandler::gMetaClass_,
         {" Planet radius", "Altitude ", "tiling X", "tiling Y", " shift X", " shift Y",
          "rotation "}},
        {clouds,
         &CloudsVNoiseHandler::gMetaClass_,
         {" obertones", " fragmentation", " brightness", " feathering", " coverage",
          " fake 3D thickness", " shadow density", " distance", " distant opacity",
          " details fading"}},
        {clouds, &CloudsPhotometryHandler::gMetaClass_,
         join({colour("Ambient Color "),
               {"Ambient "},
               colour("Diffuse Color "),
               {"Diffuse Brightness", "Bumping"},
               colour("Translucency Color "),
               {"Glow Brightness", "Glow Edge Width", "Translucency Brightness",
                "Shading Softness"}})},
        {clouds,
         &CloudsVNoiseAnimationHandler::gMetaClass_,
         {" wind direction", " wind speed", " turbulence"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.node->getName());
        GEditorHandler* node = Show(*c.object, *c.node);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Curves(*node), c.curves);
    }
    // The colours' items carry the component curves' colours.
    TrackServiceCollection items;
    // On this page items 0 to 2 are the disk colour and 3 to 5 its sunset colour, so item 6, the
    // soft edge, is the first plain curve and carries the default colour.
    Show(*sun, DiskWithHaloHandler::gMetaClass_)->map_tracks_to_dividers(&items);
    EXPECT_EQ(items.at(0)->get_color(), GCurveEditor::getRColor());
    EXPECT_EQ(items.at(1)->get_color(), GCurveEditor::getGColor());
    EXPECT_EQ(items.at(2)->get_color(), GCurveEditor::getBColor());
    EXPECT_EQ(items.at(6)->get_color(), GCurveEditor::getDColor());
}

// Guards against a store that writes the whole page back: the page still shows the gradient it was
// filled with, and writing that along with the opacity would undo a change made elsewhere.
TEST_F(SkyEditorPages, TheRampKeepsItsGradientWhenOnlyTheOpacityChanges)
{
    auto* ramp = Add<RampLayer>();
    ASSERT_NE(Show(*ramp, SkyRampHandler::gMetaClass_), nullptr);
    // Kept to prove at the end that the stop's first colour was not already (1, 2, 3); if it were,
    // the check that the new colour stays would pass even when the page overwrote it.
    const RGB_Color first = ramp->m_SkyColor.at(0)->color;
    // A colour put into the gradient behind the page's back stays.
    ramp->m_SkyColor.at(0)->color = RGB_Color(1, 2, 3);
    ASSERT_TRUE(Enter(1011, "0.5"));
    EXPECT_FLOAT_EQ(ramp->m_alpha, 0.5f);
    EXPECT_EQ(ramp->m_SkyColor.at(0)->color, RGB_Color(1, 2, 3));
    EXPECT_NE(first, RGB_Color(1, 2, 3));
}

// With the spikes off the count's edit is greyed but still shows the layer's number, so switching
// them off loses nothing.
TEST_F(SkyEditorPages, TheSpikesEditsFollowEnableAndKeepTheirValues)
{
    auto* sun = Add<SunDiskWithHalo>();
    sun->m_spikes_enabled = false;
    ASSERT_NE(Show(*sun, SpikesAroundSunHandler::gMetaClass_), nullptr);
    EXPECT_FALSE(Enabled(1094));
    EXPECT_EQ(Number(1094), sun->m_spikes_number);
    sun->m_spikes_enabled = true;
    // The flag was set on the layer directly, so the page is shown anew to bring the edit's state
    // up to date.
    ASSERT_NE(Show(*sun, SpikesAroundSunHandler::gMetaClass_), nullptr);
    EXPECT_TRUE(Enabled(1094));
    // A fraction is cut off, not rounded: 12.7 becomes 12 spikes, not 13.
    ASSERT_TRUE(Enter(1094, "12.7"));
    EXPECT_EQ(sun->m_spikes_number, 12);
}

// Ticks three classes at once and expects one undo step for them together. The sky starts empty,
// so the single objects found in the scene come from the dialog.
TEST_F(SkyEditorPages, AddLayerPutsThePickedClassesIntoTheSkyInOneStep)
{
    GEditorHandler* node = Show(*sky, CompoundSkyHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    mrvtest::MessageBoxAnswer boxes(IDOK);
    const int steps = Steps();
    // The dialog holds up the call that opens it, so the work inside it is handed over beforehand:
    // the first function acts on the open box, the second one clicks the button. The result tells
    // whether a dialog opened.
    auto run = mrvtest::ActInDialog(
        [](HWND box) {
            mrvtest::TickClassesAndConfirm(box,
                                           {"Ramp Layer", "Mrv 2.0 Clouds Layer", "Bitmap Layer"});
        },
        [&]
        {
            Click(1000);
            return true;
        });
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(SkyObjectsInScene<RampLayer>().size(), 1u);
    EXPECT_EQ(SkyObjectsInScene<BitmapSkyLayer>().size(), 1u);
    // The older entry is offered under its own name, but picking it makes a Clouds object owned by
    // the sky; no Mrv20CloudsLayer may turn up.
    ASSERT_EQ(SkyObjectsInScene<Clouds>().size(), 1u);
    EXPECT_EQ(SkyObjectsInScene<Clouds>().front()->get_owner(), sky);
    EXPECT_TRUE(SkyObjectsInScene<Mrv20CloudsLayer>().empty());
    undo.Undo();
    // One undo takes out the three layers together and leaves the sky as empty as it began.
    EXPECT_EQ(sky->getCount(), 0);
}

TEST_F(SkyEditorPages, AddOnALayerWithoutASkyOpensNothing)
{
    // The ramp goes straight into the scene, so no compound sky owns it and there is nowhere to
    // add a neighbour.
    G3D_Object::Scene()->remove(sky);
    auto* ramp = new RampLayer;
    G3D_Object::Scene()->insert(ramp);
    GEditorHandler* node = Show(*ramp, RampLayerHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    const int steps = Steps();
    // Runs only if a dialog opens against expectation; cancelling it lets the test fail on its
    // checks instead of waiting in the box.
    auto run = mrvtest::ActInDialog([](HWND box) { ::PostMessage(box, WM_COMMAND, IDCANCEL, 0); },
                                    [&]
                                    {
                                        Command(*node, ID_PE_ADD);
                                        Command(*node, ID_PE_SHOW_PREVIEW);
                                        return true;
                                    });
    EXPECT_FALSE(run.opened);
    EXPECT_EQ(Steps(), steps);
    // Asked with 0, which doesn't create a window, so null proves that the preview command opened
    // none.
    EXPECT_EQ(GEditorHandler::GetPreviewWnd(0), nullptr);
    G3D_Object::Scene()->insert(sky);
}

TEST_F(SkyEditorPages, RefreshOrderPutsTheLayersNearestFirst)
{
    // The depths go in as 5, 1, 3, so neither leaving the order alone nor reversing it to 3, 1, 5
    // would give the expected 1, 3, 5.
    for (double depth : {5.0, 1.0, 3.0})
        Add<RampLayer>()->set_depth(depth);
    ASSERT_NE(Show(*sky, CompoundSkyHandler::gMetaClass_), nullptr);
    Click(1001);
    std::vector<double> order;
    for (long i = 0; i < sky->getCount(); ++i)
        order.push_back(g_cast<SkyLayer>(sky->at(i))->get_depth());
    EXPECT_EQ(order, (std::vector<double>{1, 3, 5}));
}

// The check box is the opposite of the stored flag: not hidden shows as checked, and one click
// unchecks it and sets the flag. The colour is left in place, so drawing the background again
// needs no new choice.
TEST_F(SkyEditorPages, DrawBackgroundSetsTheHiddenFlagAndKeepsTheColour)
{
    sky->m_background = GFColor(0.2f, 0.4f, 0.6f);
    sky->m_background_hidden = false;
    ASSERT_NE(Show(*sky, CompoundSkyHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Checked(1088), 1);
    const int steps = Steps();
    Click(1088);
    EXPECT_TRUE(sky->m_background_hidden);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FLOAT_EQ(sky->m_background.green, 0.4f);
    undo.Undo();
    EXPECT_FALSE(sky->m_background_hidden);
}

// Two lights enter the scene, but only the parallel one is listed under its label, followed by the
// entry for no light.
TEST_F(SkyEditorPages, TheLightListHoldsTheParallelLightsAndNoLightLast)
{
    auto* sun = Add<SunDiskWithHalo>();
    auto* parallel = new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(0, 10, 10),
                                              Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    parallel->set_label("Sun light");
    auto* point = new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(1, 1, 1),
                                           Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    G3D_Object::Scene()->insert(parallel);
    G3D_Object::Scene()->insert(point);
    ASSERT_NE(Show(*sun, PickLightHandler::gMetaClass_), nullptr);
    auto* list = static_cast<CListBox*>(Control(1012));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    CString text;
    list->GetText(0, text);
    EXPECT_EQ(std::string(text), "Sun light");
    list->GetText(1, text);
    EXPECT_EQ(std::string(text), "NO LIGHT");
    // The sun has no light source yet, so the closing entry is the selected one.
    EXPECT_EQ(list->GetCurSel(), 1);
    // Setting the selection from code sends the page no change notification, so the handler is
    // told directly to read the page; without that call the sun would keep its old light.
    list->SetCurSel(0);
    ASSERT_TRUE(editor.get_current_handler()->get_data(*Page()));
    EXPECT_EQ(sun->get_light_source(), parallel);
}

// Covers two camera rules: a second preview of the same bitmap keeps the camera the user has
// moved, while the sun's preview turns back to the camera the sun asks for.
TEST_F(SkyEditorPages, APreviewDrawsWithoutTheABufferAndKeepsAMovedCameraButTheSuns)
{
    auto* ramp = Add<RampLayer>();
    auto* bitmap = Add<BitmapSkyLayer>();
    auto* sun = Add<SunDiskWithHalo>();
    // Taken before the first preview, so that the last check shows whether a preview left a light
    // behind in the global list.
    const size_t lights = LightSource::gList.size();
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    ASSERT_NE(window, nullptr);
    WorldViewPort* port = window->get_viewport();
    ASSERT_NE(port, nullptr);
    // Shows the layer's page, sends it the preview command and waits for the drawing to end, so
    // the camera and the viewport are read at rest. A failed assertion here leaves only the
    // lambda, not the test.
    auto preview = [&](GObject& layer, const GMetaClass& node)
    {
        GEditorHandler* handler = Show(layer, node);
        ASSERT_NE(handler, nullptr);
        Command(*handler, ID_PE_SHOW_PREVIEW);
        port->wait_rendering();
    };
    preview(*bitmap, BitmapSkyHandler::gMetaClass_);
    EXPECT_FALSE(port->UseABuffer());
    EXPECT_EQ(GEditorHandler::LastPreviewedObject(), bitmap);
    CameraParameters_Info moved = port->getCameraInfo();
    // Any direction would do that differs from the preview's own; along x it is easy to recognise,
    // as the normal's x reads 1 if the camera was kept.
    moved.normal = Vector3D(1, 0, 0);
    port->setCameraInfo(moved);
    preview(*bitmap, BitmapSkyHandler::gMetaClass_);
    EXPECT_NEAR(port->getCameraInfo().normal.x, 1.0, 1e-6);
    preview(*sun, DiskWithHaloLayerHandler::gMetaClass_);
    // The camera is turned away first; otherwise it would already be aimed at the sun and the
    // second preview would prove nothing.
    port->setCameraInfo(moved);
    preview(*sun, DiskWithHaloLayerHandler::gMetaClass_);
    CameraParameters_Info aimed;
    sun->get_preview_camera(aimed);
    EXPECT_NEAR(port->getCameraInfo().normal.x, aimed.normal.x, 1e-5);
    EXPECT_EQ(LightSource::gList.size(), lights);
    (void)ramp;
}

TEST_F(SkyEditorPages, UncheckingLoopGivesThePictureTrackALinearInterpolator)
{
    auto* bitmap = Add<BitmapSkyLayer>();
    // The box reflects the kind of interpolator on the track, so the looping one has to be in
    // place before the page is shown for it to start checked.
    bitmap->m_map_location_track.set_interpolator(new GLoopPixelMapLocationInterpolator);
    ASSERT_NE(Show(*bitmap, BitmapSkyPixelMapHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Checked(14473), 1);
    Click(14473);
    // Looping is a matter of the interpolator's class, not of a flag, so the test looks at the
    // type of the object now on the track.
    EXPECT_NE(dynamic_cast<GLinearPixelMapLocationInterpolator*>(
                  bitmap->m_map_location_track.get_interpolator()),
              nullptr);
}

TEST_F(SkyEditorPages, ALightThatLeftTheSceneListsNoLightAndTheRampKeepsFiftyStops)
{
    auto* sun = Add<SunDiskWithHalo>();
    auto* light = new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(0, 10, 10),
                                           Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    // The light is given to the sun but not inserted into the scene. The list is made from the
    // scene, so it holds one entry, the one for no light, and selects it although the sun still
    // has a source.
    sun->set_light_source(light);
    ASSERT_NE(Show(*sun, PickLightHandler::gMetaClass_), nullptr);
    auto* list = static_cast<CListBox*>(Control(1012));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetCurSel(), 0);
    // The sun lets go of the light before it is destroyed, so that it isn't left pointing at a
    // dead object.
    sun->set_light_source(nullptr);
    GStreamable::destroy(light);

    auto* ramp = Add<RampLayer>();
    ASSERT_NE(Show(*ramp, SkyRampHandler::gMetaClass_), nullptr);
    // The stop limit belongs to the gradient control inside the page, so the general page is cast
    // to its own class to reach it.
    auto* page = dynamic_cast<SkyRampPage*>(Page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->gradient_view().getMaxN(), 50);
}

// Any three of the offered layer classes make three new layers of the sky
// in one undo step (the old clouds layer comes as the application's
// clouds, as the single pick above shows).
TEST_F(SkyEditorPages, AnyThreePickedClassesAddThreeLayersInOneStep)
{
    // Seven names give 7 * 6 * 5 / 6 = 35 sets of three. They have to match the picker's entries
    // letter for letter, as they are ticked by name.
    const std::vector<std::string> offered = {
        "Mrv 2.0 Clouds Layer", "Altostratus Clouds", "Random Stars",           "Moon and Halo",
        "Ramp Layer",           "Bitmap Layer",       "Sun as a Disk with Halo"};
    mrvtest::MessageBoxAnswer boxes(IDOK);
    // The indices rise strictly, from 0, 1, 2 to 4, 5, 6, so no class is picked twice in a round
    // and no set comes up again in another order.
    for (size_t a = 0; a < offered.size(); ++a)
        for (size_t b = a + 1; b < offered.size(); ++b)
            for (size_t c = b + 1; c < offered.size(); ++c)
            {
                // These strings live until the round ends, so the pointers taken from them inside
                // the dialog's function stay valid while the box is open.
                const std::string picked[] = {offered[a], offered[b], offered[c]};
                SCOPED_TRACE(picked[0] + ", " + picked[1] + ", " + picked[2]);
                ASSERT_NE(Show(*sky, CompoundSkyHandler::gMetaClass_), nullptr);
                // Counts the sky's members whatever their class, so the round needs no special
                // case for the older clouds entry, which arrives as another class.
                const long layers = sky->getCount();
                const int steps = Steps();
                auto run = mrvtest::ActInDialog(
                    [&](HWND box) {
                        mrvtest::TickClassesAndConfirm(
                            box, {picked[0].c_str(), picked[1].c_str(), picked[2].c_str()});
                    },
                    [&]
                    {
                        Click(1000);
                        return true;
                    });
                ASSERT_TRUE(run.opened);
                EXPECT_EQ(sky->getCount() - layers, 3);
                EXPECT_EQ(Steps(), steps + 1);
                // Takes the three layers out again, so the next round starts from the same sky and
                // a failure points to its own set.
                undo.Undo();
                EXPECT_EQ(sky->getCount(), layers);
            }
}
