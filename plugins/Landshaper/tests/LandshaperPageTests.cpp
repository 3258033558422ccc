// The landscape modifiers' pages in a property editor, driven through
// their controls: the nodes below each modifier, the ranges refused with
// the modifier unchanged, the terrace azimuth compared in hundredths, the
// azimuth greyed for circular terraces, "Rebuild Footprints", the profile
// dragged in the spline editor, the skin's shown scales, the rolling
// particles' values, and two pages as a person sees them.
#include "plugins/Landshaper/AdvancedFootprints.h"
#include "plugins/Landshaper/BoundaryConditions.h"
#include "plugins/Landshaper/LandshaperModule.h"
#include "plugins/Landshaper/LandshaperPages.h"
#include "plugins/Landshaper/LandshaperResource.h"
#include "plugins/Landshaper/RollingParticles.h"
#include "plugins/Landshaper/SkinInAreas.h"
#include "plugins/Landshaper/TerraceMaker.h"

#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"
#include "math/SimpleSpline.h"
#include "platform/program/ScreenComparison.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using editorpages::EditorPages;

namespace
{
/// A modifier built by its class, edited by its handler class.
struct LandshaperPageCase
{
    const char* what;
    std::function<MeshModifierBehaviour*()> make;
    const GMetaClass* handler;
};

std::vector<LandshaperPageCase> LandshaperModifiers()
{
    return {
        {"terraces", [] { return new TerraceMaker; }, &TerraceMakerHandler::gMetaClass_},
        {"smoothing", [] { return new SmoothingInAreas; }, &SmoothingInAreasHandler::gMetaClass_},
        {"footprints", [] { return new AdvancedFootprints; },
         &AdvancedFootprintsHandler::gMetaClass_},
        {"skin", [] { return new SkinInAreas; }, &SkinInAreasHandler::gMetaClass_},
        {"boundary", [] { return new BoundaryConditions; },
         &BoundaryConditionsHandler::gMetaClass_},
        {"rolling particles", [] { return new RollingParticles; },
         &ParticleErosionHandler::gMetaClass_},
    };
}
} // namespace

TEST(LandshaperHandlers, EachModifierGetsItsHandlerItsNodesInOrderAndItsSwitch)
{
    const std::vector<const GMetaClass*> area{&MeshModifierInAreaHandler::gMetaClass_};
    const std::vector<std::vector<const GMetaClass*>> below = {
        area,
        area,
        {&FootprintsProfileHandler::gMetaClass_, &MeshModifierInAreaHandler::gMetaClass_},
        area,
        {},
        area,
    };
    const std::vector<LandshaperPageCase> cases = LandshaperModifiers();
    for (size_t c = 0; c < cases.size(); ++c)
    {
        SCOPED_TRACE(cases[c].what);
        std::unique_ptr<MeshModifierBehaviour, GStreamableDestroyer> modifier(cases[c].make());
        std::unique_ptr<GEditorHandler> handler(
            GEditorHandler::CreateEditorHandlerFor(modifier.get()));
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->getMetaClass(), cases[c].handler);
        handler->fill_subnodes();
        GEditorHandlerCollection* children = handler->get_subnodes();
        long count = children ? children->getCount() : 0;
        // The generic modifier node adds the placing conditions last.
        if (count > 0 && children->at(count - 1)->getMetaClass() ==
                             GMetaClass::FindByName("PlacingConditionsEditorHandler"))
        {
            EXPECT_EQ(children->at(count - 1)->get_object(), &modifier->get_conditions());
            --count;
        }
        ASSERT_EQ(size_t(count), below[c].size());
        for (long i = 0; i < count; ++i)
        {
            EXPECT_EQ(children->at(i)->getMetaClass(), below[c][size_t(i)]);
            EXPECT_EQ(children->at(i)->get_object(), modifier.get());
        }
        handler->free_subnodes();
    }
    // The profile edits footprints only.
    TerraceMaker terraces;
    FootprintsProfileHandler profile;
    profile.set_object(&terraces);
    EXPECT_EQ(profile.get_object(), nullptr);

    // A modifier's switch: asking changes nothing, mode 0 switches it off
    // and marks it for re-applying.
    TerraceMakerHandler node;
    node.set_object(&terraces);
    terraces.set_changed(false);
    EXPECT_EQ(node.turn_off(1), 0);
    EXPECT_TRUE(terraces.get_enabled());
    EXPECT_FALSE(terraces.get_changed());
    EXPECT_EQ(node.turn_off(0), 1);
    EXPECT_FALSE(terraces.get_enabled());
    EXPECT_TRUE(terraces.get_changed());
    EXPECT_EQ(node.turn_off(0), 0);
    EXPECT_TRUE(terraces.get_enabled());
    TerraceMakerHandler none;
    EXPECT_EQ(none.turn_off(0), 0);
}

TEST_F(EditorPages, TheLandscapePagesRefuseTheirRangesAndKeepTheModifier)
{
    TerraceMaker terraces;
    AdvancedFootprints footprints;
    SkinInAreas skin;
    SmoothingInAreas smoothing;
    RollingParticles rolling;
    struct Case
    {
        MeshModifierBehaviour& modifier;
        const GMetaClass& handler;
        unsigned id;
        const char* text;
    };
    const Case cases[] = {
        {terraces, TerraceMakerHandler::gMetaClass_, IDC_TERRACE_WIDTH_AVERAGE, "0"},
        // The defaults are width 20 +- 5 and depth 10 +- 3.
        {terraces, TerraceMakerHandler::gMetaClass_, IDC_TERRACE_WIDTH_VARIANCE, "20.5"},
        {terraces, TerraceMakerHandler::gMetaClass_, IDC_TERRACE_DEPTH_VARIANCE, "11"},
        {terraces, TerraceMakerHandler::gMetaClass_, IDC_TERRACE_HEIGHT, "1001"},
        {terraces, TerraceMakerHandler::gMetaClass_, IDC_TERRACE_NUMBER, "100001"},
        {terraces, TerraceMakerHandler::gMetaClass_, IDC_TERRACE_AZIMUTH, "361"},
        {smoothing, SmoothingInAreasHandler::gMetaClass_, IDC_SMOOTHING_RADIUS, "0"},
        {footprints, AdvancedFootprintsHandler::gMetaClass_, IDC_FOOTPRINTS_WIDTH, "0.05"},
        {footprints, AdvancedFootprintsHandler::gMetaClass_, IDC_FOOTPRINTS_BIAS, "1.5"},
        {footprints, AdvancedFootprintsHandler::gMetaClass_, IDC_FOOTPRINTS_SEED, "-1"},
        {footprints, FootprintsProfileHandler::gMetaClass_, IDC_PROFILE_TENSION, "0.01"},
        {skin, SkinInAreasHandler::gMetaClass_, IDC_SKIN_IN_AREAS_EVOLUTION, "0.5"},
        {skin, SkinInAreasHandler::gMetaClass_, IDC_SKIN_IN_AREAS_ROUGHNESS, "101"},
        {rolling, ParticleErosionHandler::gMetaClass_, IDC_EROSION2_PARTICLES, "0"},
        {rolling, ParticleErosionHandler::gMetaClass_, IDC_EROSION2_ITERATIONS, "11"},
        {rolling, ParticleErosionHandler::gMetaClass_, IDC_EROSION2_DEPTH, "0"},
        {rolling, ParticleErosionHandler::gMetaClass_, IDC_EROSION2_STRENGTH, "1.1"},
        {rolling, ParticleErosionHandler::gMetaClass_, IDC_EROSION2_SEED, "-5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.handler.getName());
        c.modifier.set_changed(false);
        ASSERT_NE(Show(c.modifier, c.handler), nullptr);
        const std::string before = Text(c.id);
        // Refused by the control's range or by the page's own check: one
        // prompt either way.
        const int prompts = editorpages::Prompts();
        Enter(c.id, c.text);
        EXPECT_EQ(editorpages::Prompts(), prompts + 1);
        EXPECT_FALSE(c.modifier.get_changed());
        ASSERT_NE(Show(c.modifier, c.handler), nullptr);
        EXPECT_EQ(Text(c.id), before);
    }
    EXPECT_EQ(terraces.get_width_variance(), 5);
    EXPECT_EQ(terraces.get_depth_variance(), 3);
    EXPECT_EQ(rolling.get_particles_number(), RollingParticles::DefaultParticles);

    // A variance equal to its average is taken.
    ASSERT_NE(Show(terraces, TerraceMakerHandler::gMetaClass_), nullptr);
    EXPECT_TRUE(Enter(IDC_TERRACE_DEPTH_VARIANCE, "10"));
    EXPECT_EQ(terraces.get_depth_variance(), 10);
}

TEST_F(EditorPages, TheTerraceAzimuthCountsInHundredthsAndCircularTerracesGreyIt)
{
    TerraceMaker terraces;
    terraces.set_azimuth(10.004);
    terraces.set_changed(false);
    ASSERT_NE(Show(terraces, TerraceMakerHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Checked(IDC_TERRACE_PLANAR), BST_CHECKED);
    EXPECT_TRUE(Enabled(IDC_TERRACE_AZIMUTH));
    const struct
    {
        const char* typed;
        bool marks;
    } turns[] = {{"10.001", false}, {"10.006", true}, {"10.0149", false}, {"10.015", true}};
    for (const auto& t : turns)
    {
        SCOPED_TRACE(t.typed);
        terraces.set_changed(false);
        EXPECT_TRUE(Enter(IDC_TERRACE_AZIMUTH, t.typed));
        EXPECT_EQ(terraces.get_changed(), t.marks);
        EXPECT_NEAR(terraces.get_azimuth(), std::stod(t.typed), 1e-9);
    }

    // "Circular" is one undo step.
    const int steps = Steps();
    Click(IDC_TERRACE_CIRCULAR);
    EXPECT_FALSE(Enabled(IDC_TERRACE_AZIMUTH));
    EXPECT_EQ(terraces.get_terrace_type(), TerraceMaker::Circular);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_NE(Show(terraces, TerraceMakerHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Checked(IDC_TERRACE_CIRCULAR), BST_CHECKED);
    EXPECT_FALSE(Enabled(IDC_TERRACE_AZIMUTH));
    Click(IDC_TERRACE_PLANAR);
    EXPECT_TRUE(Enabled(IDC_TERRACE_AZIMUTH));

    // The number is truncated.
    EXPECT_TRUE(Enter(IDC_TERRACE_NUMBER, "12.8"));
    EXPECT_EQ(terraces.get_terrace_number(), 12);
}

TEST_F(EditorPages, RebuildFootprintsMarksTheModifierAndTheProfileIsDragged)
{
    AdvancedFootprints footprints;
    footprints.set_changed(false);
    ASSERT_NE(Show(footprints, AdvancedFootprintsHandler::gMetaClass_), nullptr);
    Click(IDC_FOOTPRINTS_REBUILD);
    EXPECT_TRUE(footprints.get_changed());
    EXPECT_EQ(footprints.get_width_coefficient(), 1);
    footprints.set_changed(false);
    EXPECT_TRUE(Enter(IDC_FOOTPRINTS_SEED, "4242.7"));
    EXPECT_EQ(footprints.get_random_seed(), 4242);
    EXPECT_TRUE(footprints.get_changed());

    ASSERT_NE(Show(footprints, FootprintsProfileHandler::gMetaClass_), nullptr);
    auto* page = dynamic_cast<FootprintsProfilePage*>(Page());
    ASSERT_NE(page, nullptr);
    SplineEditor& editor = page->editor();
    SimpleSpline* profile = footprints.get_profile();
    ASSERT_EQ(editor.m_spline, profile);
    EXPECT_EQ(editor.m_xIndicator, page->GetDlgItem(IDC_PROFILE_X));
    EXPECT_EQ(editor.m_yIndicator, page->GetDlgItem(IDC_PROFILE_Y));
    EXPECT_EQ(editor.m_min.x, 0);
    EXPECT_EQ(editor.m_min.y, -1);
    EXPECT_EQ(editor.m_max.x, 1);
    EXPECT_EQ(editor.m_max.y, 1);
    EXPECT_EQ(editor.m_gridLines, 11);

    // The middle point dragged down by a quarter of the height.
    const int middle = profile->get_points_num() / 2;
    double x = 0, y = 0;
    profile->get_point(middle, x, y);
    CRect client;
    editor.GetClientRect(&client);
    CPoint from, to;
    editor.double2int(x, y, client, from);
    editor.double2int(x, y - 0.5, client, to);
    editor.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    editor.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    editor.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    double nx = 0, ny = 0;
    profile->get_point(middle, nx, ny);
    EXPECT_NEAR(ny, y - 0.5, 0.05);
    EXPECT_NEAR(nx, x, 0.05);

    EXPECT_TRUE(Enter(IDC_PROFILE_TENSION, "3.5"));
    EXPECT_EQ(profile->get_tension(), 3.5);
}

TEST_F(EditorPages, TheSkinPageShowsItsScales)
{
    SkinInAreas skin;
    skin.set_skin_roughness(0.73);
    skin.set_evolution(1.5);
    ASSERT_NE(Show(skin, SkinInAreasHandler::gMetaClass_), nullptr);
    EXPECT_DOUBLE_EQ(Number(IDC_SKIN_IN_AREAS_ROUGHNESS), 73);
    EXPECT_DOUBLE_EQ(Number(IDC_SKIN_IN_AREAS_EVOLUTION), 15);
    skin.set_changed(false);
    EXPECT_TRUE(Enter(IDC_SKIN_IN_AREAS_ROUGHNESS, "40"));
    EXPECT_TRUE(Enter(IDC_SKIN_IN_AREAS_EVOLUTION, "25"));
    EXPECT_DOUBLE_EQ(skin.get_skin_roughness(), 0.4);
    EXPECT_DOUBLE_EQ(skin.get_evolution(), 2.5);
    EXPECT_TRUE(skin.get_changed());
}

TEST_F(EditorPages, TheRollingParticlePageStoresItsValues)
{
    RollingParticles rolling;
    ASSERT_NE(Show(rolling, ParticleErosionHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Number(IDC_EROSION2_PARTICLES), RollingParticles::DefaultParticles);
    EXPECT_EQ(Number(IDC_EROSION2_SEED), RollingParticles::DefaultSeed);
    const struct
    {
        unsigned id;
        const char* text;
        std::function<double()> stored;
    } edits[] = {
        {IDC_EROSION2_PARTICLES, "2500.7", [&] { return rolling.get_particles_number(); }},
        {IDC_EROSION2_ITERATIONS, "5", [&] { return rolling.get_iterations_number(); }},
        {IDC_EROSION2_DEPTH, "4.5", [&] { return rolling.get_excavation_depth(); }},
        {IDC_EROSION2_WIDTH, "12", [&] { return rolling.get_channel_width(); }},
        {IDC_EROSION2_TWISTING, "0", [&] { return rolling.get_channel_twisting(); }},
        {IDC_EROSION2_ROUGHNESS, "0", [&] { return rolling.get_soil_roughness(); }},
        {IDC_EROSION2_STRENGTH, "0.25", [&] { return rolling.get_erosion_strength(); }},
        {IDC_EROSION2_SEED, "2147483647", [&] { return rolling.get_random_seed(); }},
    };
    const double expected[] = {2500, 5, 4.5, 12, 0, 0, 0.25, 2147483647};
    for (size_t i = 0; i < std::size(edits); ++i)
    {
        SCOPED_TRACE(edits[i].text);
        rolling.set_changed(false);
        EXPECT_TRUE(Enter(edits[i].id, edits[i].text));
        EXPECT_EQ(edits[i].stored(), expected[i]);
        EXPECT_TRUE(rolling.get_changed());
    }
}

namespace
{
/// The editor on a fresh modifier's node as a person sees it: every
/// control of the page whole inside the editor and its text (the label,
/// the value) readable where the control is, in the order of the page.
/// The picture is kept.
struct LandshaperPagePicture : EditorPages
{
    std::vector<std::string> Shown(MeshModifierBehaviour* made, const GMetaClass& handler,
                                   const char* picture)
    {
        std::vector<std::string> texts;
        modifier.reset(made);
        NamesMapper::InitializeFromMXM(g_hLandshaperModule, IDS_LANDSHAPER_NAMES);
        EXPECT_NE(Show(*modifier, handler), nullptr);
        EXPECT_TRUE(Page() && mrvtest::CaptureWindowPixels(editor.GetSafeHwnd(), &shot));
        RECT visible{};
        editor.GetWindowRect(&visible);
        for (HWND c = Page() ? ::GetWindow(Page()->GetSafeHwnd(), GW_CHILD) : nullptr; c;
             c = ::GetWindow(c, GW_HWNDNEXT))
        {
            CWnd* control = CWnd::FromHandle(c);
            CString text;
            control->GetWindowText(text);
            if (!(control->GetStyle() & WS_VISIBLE) || text.IsEmpty())
                continue;
            texts.emplace_back(static_cast<const char*>(text));
            SCOPED_TRACE(texts.back());
            RECT r{}, both{};
            control->GetWindowRect(&r);
            EXPECT_TRUE(IntersectRect(&both, &r, &visible) && EqualRect(&both, &r))
                << "cut by the editor";
            const bool edit = dynamic_cast<GNumEditCtrl*>(CWnd::FromHandlePermanent(c)) != nullptr;
            const POINT at =
                mrvtest::FindShownText(shot, editor.GetSafeHwnd(), c, texts.back(),
                                       GetSysColor(edit ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
            EXPECT_GE(at.x, 0) << "not readable";
        }
        EXPECT_TRUE(mrvtest::KeepWindowScreenshot(editor.GetSafeHwnd(), picture));
        return texts;
    }
    /// The colour of the middle of a radio button's circle in the picture.
    uint32_t RadioMiddle(unsigned id)
    {
        RECT outer{}, r{};
        editor.GetWindowRect(&outer);
        Control(id)->GetWindowRect(&r);
        constexpr int kCircle = 13;
        return shot.At(r.left - outer.left + kCircle / 2,
                       r.top - outer.top + (r.bottom - r.top - kCircle) / 2 + kCircle / 2);
    }
    ~LandshaperPagePicture() override
    {
        editor.set_new_object(nullptr, false, true);
        NamesMapper::Reset();
    }

    std::unique_ptr<MeshModifierBehaviour, GStreamableDestroyer> modifier;
    mrvtest::XwdImage shot;
};

/// A colour of the system as a picture holds it.
uint32_t Pixel(int index)
{
    const COLORREF c = GetSysColor(index);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}
} // namespace

// The group box's label and the planar type chosen show too: the page once
// covered its group with the box's stale ground.
TEST_F(LandshaperPagePicture, TheTerracePageShowsItsControlsAndValues)
{
    const std::vector<std::string> texts =
        Shown(new TerraceMaker, TerraceMakerHandler::gMetaClass_, "landshaper-terrace-page.png");
    EXPECT_EQ(texts, (std::vector<std::string>{"Terrace Maker Parameters",
                                               "Type of Terraces",
                                               "Planar",
                                               "Circular",
                                               "Terrace Dimensions:",
                                               "Average",
                                               "Variance",
                                               "Width",
                                               "20",
                                               "5",
                                               "Depth",
                                               "10",
                                               "3",
                                               "Height",
                                               "2",
                                               "Terr. Number",
                                               "30",
                                               "Azimuth",
                                               "0",
                                               "Random Seed",
                                               "15021991"}));
    EXPECT_EQ(RadioMiddle(IDC_TERRACE_PLANAR), Pixel(COLOR_WINDOWTEXT));
    EXPECT_EQ(RadioMiddle(IDC_TERRACE_CIRCULAR), Pixel(COLOR_WINDOW));
}

TEST_F(LandshaperPagePicture, TheRollingParticlePageShowsItsControlsAndValues)
{
    const std::vector<std::string> texts =
        Shown(new RollingParticles, ParticleErosionHandler::gMetaClass_, "erosion-type2-page.png");
    EXPECT_EQ(texts, (std::vector<std::string>{"Landscape Erosion Type II", "Particles Number",
                                               "1000", "Iterations Number", "3", "Excavation Depth",
                                               "10", "Channel Width", "30", "Channel Twisting",
                                               "10", "Soil Roughness", "0.5", "Erosion Strength",
                                               "0.5", "Random Seed", "1197531"}));
}
