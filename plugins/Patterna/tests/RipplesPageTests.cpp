// The ripples and caustics pages in a property editor, driven by messages:
// the page's units both ways for either shader, the refused entries, the
// curve editor's list, the caustics' light list as the scene's lights come
// and go, and the ripples played in the water preview.
#include "plugins/Patterna/Caustics.h"
#include "plugins/Patterna/RipplesPages.h"
#include "plugins/Patterna/SharpRipples.h"

#include "app/animation/CAnimationPlayer.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "app/viewports/ObjectCreationCommands.h"
#include "gui/NamesMapper.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "plugins/Patterna/PatternaModule.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using editorpages::Prompts;

namespace
{
struct RipplesPages : editorpages::EditorPages
{
    RipplesPages()
    {
        NamesMapper::Reset();
        NamesMapper::InitializeFromMXM(g_hPatternaModule, 64500);
    }
    ~RipplesPages() override
    {
        // The player is taken off before the preview window is destroyed, and the pointer to that
        // window is cleared afterwards so that the next test finds none.
        CAnimationPlayer::SetAnimationPlayer(nullptr);
        if (GProjection* frame = AdjustWaterShadersPreviewHandler::get_preview_window())
            frame->DestroyWindow();
        AdjustWaterShadersPreviewHandler::set_preview_window(nullptr);
        editor.DestroyWindow();
        NamesMapper::Reset();
    }
    // Fills the page from the object again. Tests call it after a refused entry, to drop the
    // rejected text, and after changes made outside the page.
    void Refresh() { editor.get_current_handler()->set_data(*Page()); }
    /// The ripples page of the shader's node: defaults, entries, refusals
    /// and tracks.
    void ExpectThePageOn(GObject& object, const GMetaClass& handler, SharpRipplesFunction& f,
                         const char* caption);
    // Picks a light as a user would. CB_SETCURSEL sends no notification to the parent, so the
    // drop-down and close-up messages are sent by hand around it.
    void ChooseLight(int index)
    {
        CWnd* list = Control(1040);
        ASSERT_NE(list, nullptr);
        Page()->SendMessage(WM_COMMAND, MAKEWPARAM(1040, CBN_DROPDOWN), LPARAM(list->m_hWnd));
        list->SendMessage(CB_SETCURSEL, WPARAM(index), 0);
        Page()->SendMessage(WM_COMMAND, MAKEWPARAM(1040, CBN_CLOSEUP), LPARAM(list->m_hWnd));
    }
    // Reads the captions in list order. A page without the control gives an empty list, just like
    // an empty combo box, so tests check the page's type first.
    std::vector<std::string> Lights()
    {
        std::vector<std::string> names;
        auto* list = static_cast<CComboBox*>(Control(1040));
        for (int i = 0; list && i < list->GetCount(); ++i)
        {
            CString text;
            list->GetLBText(i, text);
            names.emplace_back(text);
        }
        return names;
    }
};

/// A light of the scene, labelled.
std::unique_ptr<UniformLightSource3D> Lamp(const char* label)
{
    // Nothing here adds the light to the scene: the light list test counts on a lamp being listed
    // once it is built and gone once it is deleted.
    auto lamp =
        std::make_unique<UniformLightSource3D>(UniformLightSource3D::Point, Vector3D(0, 0, 100),
                                               Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    lamp->set_label(label);
    return lamp;
}
} // namespace

void RipplesPages::ExpectThePageOn(GObject& object, const GMetaClass& handler,
                                   SharpRipplesFunction& f, const char* caption)
{
    {
        GEditorHandler* node = Show(object, handler);
        ASSERT_NE(node, nullptr) << caption;
        EXPECT_EQ(std::string(node->get_node_text()), caption);
        auto* page = dynamic_cast<OceanRipplesPage*>(Page());
        ASSERT_NE(page, nullptr);
        // The numbers as the page shows them. Wave lengths are stored divided by 1000 (3 is
        // 0.003), the wind speed divided by 10000 (1.5 is 0.00015), the azimuth in radians, and
        // the spatial factor as its reciprocal (1 / 2.3 for 2.3).
        const struct
        {
            unsigned id;
            double shown;
        } defaults[] = {{1025, 75213}, {1034, 10},  {1026, 0.5},     {1027, 0.2},
                        {1028, 0.1},   {1029, 3},   {1030, 4},       {1031, 0},
                        {1032, 1.5},   {1033, 0.7}, {1035, 1 / 2.3}, {1036, 1.2}};
        for (const auto& d : defaults)
            EXPECT_NEAR(Number(d.id), d.shown, 1e-6) << caption << " " << d.id;
        // Exact equality: the page keeps the full double, not the rounded text of the control.
        EXPECT_EQ(page->m_spatial_factor.get(), 0.4347826086956522);

        // Taken before the entries, while the azimuth is 0, to be compared with the frame after
        // the turn to 90 degrees.
        const Vector2D before = f.wind_frame(1, 0, 0);
        const int steps = Steps();
        // Each row holds the typed text and the value expected in the function, so one loop checks
        // every conversion: 0.5 becomes 1 / 0.5 = 2, and -2 becomes -2 / 10000 = -0.0002. Negative
        // wind speeds and amplitudes are accepted.
        const struct
        {
            unsigned id;
            const char* text;
            double SharpRipplesFunction::*field;
            double stored;
        } entries[] = {
            {1035, "0.5", &SharpRipplesFunction::m_spatial_factor, 2},
            {1031, "90", &SharpRipplesFunction::m_wind_azimuth, std::numbers::pi / 2},
            {1029, "5", &SharpRipplesFunction::m_wave_length_x, 0.005},
            {1030, "2", &SharpRipplesFunction::m_wave_length_y, 0.002},
            {1032, "-2", &SharpRipplesFunction::m_wind_speed, -0.0002},
            {1026, "-2", &SharpRipplesFunction::m_amplitude, -2},
            {1027, "3", &SharpRipplesFunction::m_sharpness, 3},
            {1028, "50", &SharpRipplesFunction::m_turbulence, 50},
            {1033, "1.5", &SharpRipplesFunction::m_energy, 1.5},
            {1036, "0.25", &SharpRipplesFunction::m_timing_factor, 0.25},
        };
        for (const auto& e : entries)
        {
            EXPECT_TRUE(Enter(e.id, e.text)) << e.id;
            EXPECT_NEAR(f.*e.field, e.stored, 1e-15) << caption << " " << e.id;
        }
        // Seeds and sample counts typed with decimals are truncated.
        EXPECT_TRUE(Enter(1025, "12.7"));
        EXPECT_EQ(f.m_seed, 12);
        EXPECT_TRUE(Enter(1034, "3.9"));
        EXPECT_EQ(f.m_supersampling, 3);
        // Every accepted entry makes exactly one step: ten from the table and two for the seed and
        // the sample count.
        EXPECT_EQ(Steps() - steps, int(std::size(entries)) + 2);
        // The wind turned with the azimuth: along the wind is now y.
        const Vector2D after = f.wind_frame(1, 0, 0);
        EXPECT_NEAR(before.y, 0.0, 1e-12);
        EXPECT_NEAR(after.x, 0.0, 1e-12);
        // With the wave lengths now 0.005 and 0.002, the unit step along u becomes 0.4 and lies
        // wholly in y.
        EXPECT_NE(after.y, 0.0);
        EXPECT_EQ(Prompts(), 0);

        // Each entry lies just outside its control's range, for example 65 samples against the cap
        // of 64, or 361 degrees. A spatial factor of 0 has no reciprocal to store.
        for (const auto& [id, text] : std::vector<std::pair<unsigned, const char*>>{{1025, "-1"},
                                                                                    {1034, "65"},
                                                                                    {1029, "0.001"},
                                                                                    {1035, "0"},
                                                                                    {1036, "11"},
                                                                                    {1031, "361"},
                                                                                    {1032, "101"}})
        {
            // The count of prompts adds up over the test, so it is cleared for each entry;
            // otherwise the first prompt would satisfy all later checks.
            Prompts() = 0;
            EXPECT_FALSE(Enter(id, text)) << id << " " << text;
            EXPECT_GE(Prompts(), 1) << id;
            Refresh();
        }
        // The refused entries left the earlier accepted values in place.
        EXPECT_EQ(f.m_spatial_factor, 2.0);
        EXPECT_EQ(f.m_supersampling, 3);
        // Each edit but the seed and the sample count edits its track.
        const struct
        {
            unsigned id;
            GAnimationTrack& track;
        } pairs[] = {{1026, f.m_amplitude_track},      {1027, f.m_sharpness_track},
                     {1028, f.m_turbulence_track},     {1029, f.m_wave_length_x_track},
                     {1030, f.m_wave_length_y_track},  {1031, f.m_wind_azimuth_track},
                     {1032, f.m_wind_speed_track},     {1033, f.m_energy_track},
                     {1035, f.m_spatial_factor_track}, {1036, f.m_timing_factor_track}};
        // Focus on a control selects the track to edit, so a wrong pairing here would send keys to
        // another parameter's curve.
        for (const auto& p : pairs)
            EXPECT_EQ(Page()->get_active_track(Control(p.id)), &p.track) << p.id;
        EXPECT_EQ(Page()->get_active_track(Control(1025)), nullptr);
    }
}

TEST_F(RipplesPages, TheRipplesShaderShowsItsFunctionInThePagesUnitsAndStoresItBack)
{
    SharpRipplesShader ripples;
    ExpectThePageOn(ripples, SharpRipplesHandler::gMetaClass_, ripples.function(), "Ocean Ripples");
}

TEST_F(RipplesPages, TheCausticsShowTheirFunctionOnTheSamePage)
{
    CausticsShader caustics;
    ExpectThePageOn(caustics, CausticsHandler::gMetaClass_, caustics.function(), "Caustics");
}

TEST_F(RipplesPages, TheCurveListHoldsTheNineTracksInThePagesUnits)
{
    SharpRipplesShader ripples;
    CausticsShader caustics;
    SharpRipplesHandler ripplesNode;
    ripplesNode.set_object(&ripples);
    CausticsHandler causticsNode;
    causticsNode.set_object(&caustics);
    struct Item
    {
        const char* caption;
        double low, high, scale;
    };
    // The order is part of the check, as items are compared by index. Limits are in the page's
    // units: an azimuth in degrees, wave lengths in thousandths.
    const Item expected[] = {
        {"Amplitude", -FLT_MAX, FLT_MAX, 1},
        {"Sharpness", -FLT_MAX, FLT_MAX, 1},
        {"Turbulence", 0, 100, 1},
        {"Wave Length along Wind", 0.01, 100, 1000},
        {"Wave Length across Wind", 0.01, 100, 1000},
        {"Wind Azimuth", 0, 360, 57.29577951308232},
        {"Wind Speed", -100, 100, 10000},
        {"Obertones Weight", 0, 10, 1},
        {"Relative Speed", 0.01, 10, 1},
    };
    for (GEditorHandler* node :
         {static_cast<GEditorHandler*>(&ripplesNode), static_cast<GEditorHandler*>(&causticsNode)})
    {
        TrackServiceCollection items;
        node->map_tracks_to_dividers(&items);
        // Stops the test on a wrong count, since the loop below indexes the expected table by the
        // item's position.
        ASSERT_EQ(items.getCount(), long(std::size(expected)));
        for (long i = 0; i < items.getCount(); ++i)
        {
            const Item& e = expected[i];
            TrackServiceItem* item = items.at(i);
            EXPECT_EQ(std::string(item->get_name().c_str()), e.caption);
            GAnimationTrack* track = item->get_track();
            TrackDivider* divider = item->get_divider();
            // Puts a key at frame 0 with the object's present value, so the divider has a key to
            // change.
            track->set_key_from_object(0);
            // A value in range reads back in the page's units; beyond the
            // range it is clamped.
            divider->set_value(track, 0, e.low + 0.5 * (e.high - e.low) * 1e-3);
            const double inside = divider->get_value(track, 0);
            EXPECT_NEAR(inside, e.low + 0.5 * (e.high - e.low) * 1e-3,
                        std::abs(inside) * 1e-9 + 1e-9)
                << e.caption;
            divider->set_value(track, 0, -1e300);
            // The tolerance is relative, so where the limit is 0 the clamped value has to be
            // exactly 0.
            EXPECT_NEAR(divider->get_value(track, 0), e.low, std::abs(e.low) * 1e-6) << e.caption;
            divider->set_value(track, 0, 1e300);
            EXPECT_NEAR(divider->get_value(track, 0), e.high, std::abs(e.high) * 1e-6) << e.caption;
        }
    }
    // The spatial factor's curve is not listed; the wave length's key holds
    // the stored value, the page's number divided by the scale.
    TrackServiceCollection items;
    ripplesNode.map_tracks_to_dividers(&items);
    items.at(3)->get_divider()->set_value(items.at(3)->get_track(), 0, 5);
    // Moving the track to the frame writes the key into the field, which shows the stored unit: 5
    // on the page is 0.005 in the function.
    ripples.function().m_wave_length_x_track.go_to_frame(0, GAnimationTrack::first_field);
    EXPECT_NEAR(ripples.function().m_wave_length_x, 0.005, 1e-15);
    TrackServiceCollection none;
    CausticsDepthHandler depth;
    depth.set_object(&caustics);
    // The depth node shares the shader with its parent node but adds no curves of its own to the
    // list.
    depth.map_tracks_to_dividers(&none);
    EXPECT_EQ(none.getCount(), 0);
}

TEST_F(RipplesPages, TheLightListShowsTheScenesLightsAndLosesADeletedOne)
{
    CausticsShader caustics;
    GEditorHandler* root = Show(caustics, CausticsHandler::gMetaClass_);
    ASSERT_NE(root, nullptr);
    GEditorHandler* depth = Node(CausticsDepthHandler::gMetaClass_);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->get_parent(), root);
    EXPECT_EQ(depth->get_object(), &caustics);
    EXPECT_EQ(std::string(depth->get_node_text()), "Depth & Dispersion");
    ASSERT_NE(dynamic_cast<CausticsDepthPage*>(Page()), nullptr);
    EXPECT_EQ(Lights(), std::vector<std::string>{});
    EXPECT_EQ(static_cast<CComboBox*>(Control(1040))->GetCurSel(), -1);

    auto sun = Lamp("Sun");
    auto lamp = Lamp("Lamp");
    // The lamps were built after the page was filled, so the list has to be refreshed before they
    // appear.
    Refresh();
    EXPECT_EQ(Lights(), (std::vector<std::string>{"Sun", "Lamp"}));
    const int steps = Steps();
    ChooseLight(1);
    EXPECT_EQ(caustics.get_light(), lamp.get());
    EXPECT_EQ(Steps() - steps, 1);
    Refresh();
    EXPECT_EQ(static_cast<CComboBox*>(Control(1040))->GetCurSel(), 1);

    lamp.reset();
    // Checked before the refresh: deleting the light clears the shader's pointer by itself,
    // without help from the page.
    EXPECT_EQ(caustics.get_light(), nullptr);
    Refresh();
    EXPECT_EQ(Lights(), std::vector<std::string>{"Sun"});
    EXPECT_EQ(static_cast<CComboBox*>(Control(1040))->GetCurSel(), -1);

    // The depth values: the level as a length, the depth and refraction
    // in their ranges.
    EXPECT_TRUE(Enter(1038, "-2.5"));
    EXPECT_EQ(caustics.m_water_level, -2.5);
    EXPECT_TRUE(Enter(1037, "250"));
    EXPECT_EQ(caustics.m_max_depth, 250);
    EXPECT_TRUE(Enter(1041, "1.5"));
    EXPECT_EQ(caustics.m_refraction, 1.5);
    EXPECT_TRUE(Enter(1039, "0.3"));
    EXPECT_EQ(caustics.m_dispersion, 0.3);
    for (const auto& [id, text] :
         std::vector<std::pair<unsigned, const char*>>{{1037, "501"}, {1041, "0.5"}})
    {
        EXPECT_FALSE(Enter(id, text)) << id;
        Refresh();
    }
    EXPECT_EQ(caustics.m_max_depth, 250);
    EXPECT_EQ(caustics.m_refraction, 1.5);
    // The refraction is the one depth value without a track.
    const struct
    {
        unsigned id;
        GAnimationTrack* track;
    } pairs[] = {{1038, &caustics.water_level_track()},
                 {1037, &caustics.max_depth_track()},
                 {1039, &caustics.dispersion_track()},
                 {1041, nullptr}};
    for (const auto& p : pairs)
        EXPECT_EQ(Page()->get_active_track(Control(p.id)), p.track) << p.id;
}

namespace
{
/// A lake of the creation command with ocean ripples in its water's
/// material, and a node of its shore line above the ripples' node.
struct RipplesLake : RipplesPages
{
    // Sends temporary files to the scratch folder for the length of the test. The old value is
    // kept first, and an empty one counts as unset.
    RipplesLake()
    {
        oldTemp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
        SetEnvironmentVariableA("TMPDIR", scratch.path().c_str());
    }
    ~RipplesLake() override
    {
        // A null value removes the variable again instead of leaving it empty.
        SetEnvironmentVariableA("TMPDIR", oldTemp.empty() ? nullptr : oldTemp.c_str());
    }
    // Builds the lake, finds its water material and puts the ripples into it. Returns false as
    // soon as a piece is missing, so tests assert on it before they touch ripples or material.
    bool MakeLake()
    {
        if (!(new CreateLakeCommand)->DoCreate(nullptr, nullptr))
            return false;
        auto* surface = g_cast<RenderableMesh>(G3D_Object::Scene()->at(0));
        AbstractLineOnMesh* shore = nullptr;
        for (long i = 0; surface && i < surface->getCount(); ++i)
            if (auto* line = g_cast<AbstractLineOnMesh>(surface->at(i)))
                shore = line;
        // The material hangs off the shore line: its area's first contents are the flora that owns
        // the water's look.
        auto* flora = shore ? g_cast<FloraContents>(shore->get_area()->get_contents(0)) : nullptr;
        Shader* material = flora ? flora->get_material() : nullptr;
        if (!material)
            return false;
        ripples = new SharpRipplesShader;
        material->insert(ripples);
        this->material = material;
        shoreNode.set_object(shore);
        // The two nodes are linked by hand, as no editor tree is shown in these tests.
        node.set_parent(&shoreNode);
        node.set_object(ripples);
        return true;
    }

    SharpRipplesShader* ripples = nullptr;
    Shader* material = nullptr;
    GEditorHandler shoreNode;
    SharpRipplesHandler node;
    mrvtest::ScratchFolder scratch{"mrv_patterna_ripples"};
    std::string oldTemp;
};

/// A preview that holds at its second frame until the test lets it go on.
class HeldRipplesPreview : public RipplesAnimatedPreview
{
public:
    using RipplesAnimatedPreview::RipplesAnimatedPreview;
    // Runs on the player's side and blocks there, while the test goes on pumping messages. A test
    // that never opens goOn would leave the player stuck at frame 2.
    void record_frame(GOutputAVIFile& writer) override
    {
        if (frame() == 2)
        {
            reached.open();
            goOn.wait();
        }
        RipplesAnimatedPreview::record_frame(writer);
    }
    mrvtest::Latch reached, goOn;
};
} // namespace

TEST_F(RipplesLake, ThePreviewPlaysTheRipplesOwnTimeAndGivesTheMovieTimeBack)
{
    ASSERT_TRUE(MakeLake());
    SharpRipplesFunction& f = ripples->function();
    ASSERT_TRUE(f.m_use_global_time);
    node.OnPePreview();
    GProjection* frame = AdjustWaterShadersPreviewHandler::get_preview_window();
    ASSERT_NE(frame, nullptr);
    RipplesAnimatedPreview* player = nullptr;
    std::vector<double> times;
    ASSERT_TRUE(mrvtest::PumpMessagesUntil(
        [&]
        {
            player = dynamic_cast<RipplesAnimatedPreview*>(CAnimationPlayer::GetAnimationPlayer());
            // Notes the private time only when it changes, so the check for strictly rising times
            // below is not upset by two looks at the same frame.
            if (player && (times.empty() || times.back() != f.m_time))
                times.push_back(f.m_time);
            return player && player->frame() >= 3;
        }));
    EXPECT_FALSE(f.m_use_global_time);
    CAnimationPlayer::StopRun();
    ASSERT_FALSE(CAnimationPlayer::IsRunning());
    EXPECT_TRUE(f.m_use_global_time);
    // With fewer than two times the loop below would compare nothing and pass.
    ASSERT_GE(times.size(), 2u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GT(times[i], times[i - 1]);
}

TEST_F(RipplesLake, ThePreviewEndsCleanlyWhenTheShaderGoesWhileItPlays)
{
    ASSERT_TRUE(MakeLake());
    node.OnPePreview();
    // The node's own preview is run only to get the window and the mesh. It is stopped so that the
    // held player can take its place.
    CAnimationPlayer::StopRun();
    GProjection* frame = AdjustWaterShadersPreviewHandler::get_preview_window();
    ASSERT_NE(frame, nullptr);
    auto* player = new HeldRipplesPreview(node.previewed_mesh(), ripples, frame);
    player->start();
    // Once reached is open the player is inside frame 2 and waits, which gives the test a fixed
    // moment to act in the middle of playing.
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return player->reached.wait({}); }));
    EXPECT_FALSE(ripples->function().m_use_global_time);
    // The shader leaves its material before it is destroyed, so the material holds no pointer to a
    // dead object. The fixture's pointer is cleared for the same reason.
    material->remove(ripples);
    GStreamable::destroy(ripples);
    ripples = nullptr;
    player->goOn.open();
    // The player is let go only after the shader is gone, so its remaining work has to cope with
    // that and come to an end by itself.
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([] { return !CAnimationPlayer::IsRunning(); }));
    EXPECT_EQ(node.get_object(), nullptr);
}

TEST_F(RipplesLake, AClosedPreviewWindowGivesTheMovieTimeBack)
{
    ASSERT_TRUE(MakeLake());
    node.OnPePreview();
    CAnimationPlayer::StopRun();
    GProjection* frame = AdjustWaterShadersPreviewHandler::get_preview_window();
    ASSERT_NE(frame, nullptr);
    auto* player = new HeldRipplesPreview(node.previewed_mesh(), ripples, frame);
    player->start();
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return player->reached.wait({}); }));
    // The player is released before the window goes, so it is not held at frame 2 while the window
    // is destroyed.
    player->goOn.open();
    frame->DestroyWindow();
    // Clearing the pointer keeps the fixture's destructor from destroying the same window a second
    // time.
    AdjustWaterShadersPreviewHandler::set_preview_window(nullptr);
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([] { return !CAnimationPlayer::IsRunning(); }));
    // No call to StopRun here: losing the window alone has to end the run and switch the function
    // back to the global time.
    EXPECT_TRUE(ripples->function().m_use_global_time);
}
