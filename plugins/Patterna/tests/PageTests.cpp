// The pages of the Patterna shaders in a property editor, driven by the
// messages a user's typing and clicking sends: what each page shows and
// stores, the entries it refuses, fitting the cracks to their object, the
// enabled state of Lambert's weight, the compound material's parts, and one
// undo step per store.
#include "plugins/Patterna/CompoundMaterial.h"
#include "plugins/Patterna/ExposureShader.h"
#include "plugins/Patterna/Indicators.h"
#include "plugins/Patterna/PatternaHandlers.h"
#include "plugins/Patterna/PatternaModule.h"
#include "plugins/Patterna/Photometries.h"
#include "plugins/Patterna/PlanarCracks.h"

#include "app/animation/TrackService.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"
#include "scene3d/meshes/Cube.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

using editorpages::Prompts;

namespace
{
// Opens a handler's page on an object in a property editor, acts on its controls by id, and then
// reads the object itself to see what was stored. Show, Enter, Click and the like come from the
// EditorPages fixture; Steps is compared before and after an action to count undo steps, and
// Prompts counts the refusals shown to the user. This fixture adds the module's names, which the
// node texts need, and holds them as long as the editor's window exists.
struct PatternaPages : editorpages::EditorPages
{
    PatternaPages()
    {
        NamesMapper::Reset();
        NamesMapper::InitializeFromMXM(g_hPatternaModule, 64500);
    }
    ~PatternaPages() override
    {
        // The window goes first, while the names its nodes show are still loaded.
        editor.DestroyWindow();
        NamesMapper::Reset();
    }
    // Null if the current page is not a table page.
    TablePEPage* TablePage() { return dynamic_cast<TablePEPage*>(Page()); }
    /// Fills the page again from its object.
    void Refresh() { editor.get_current_handler()->set_data(*Page()); }
};

/// One entry typed into a page, and what the object then holds.
struct Entry
{
    unsigned id;
    const char* text;
    // What the object holds afterwards, which need not be the typed number: the page may negate,
    // scale or truncate it.
    double stored;
};
} // namespace

TEST_F(PatternaPages, EachNumberEntryStoresItsConvertedValueInOneStep)
{
    ExposureShader exposure;
    ExposureIndicator indicator;
    PlanarCracksTexture cracks;
    cracks.set_amplitude(-1.0);
    PhongRGBPhotometryShader phong;
    SimplifiedLambertPhotometry lambert;
    // The weight's edit, 1076, is disabled while the normal is ignored, so this is switched off
    // before typing into it.
    lambert.set_ignore_normal(false);
    const struct
    {
        GObject& object;
        const GMetaClass& handler;
        std::vector<Entry> entries;
        // Reads the values back after the typing. They must come in the order of the entries, as
        // the loop below pairs the two lists by index.
        std::function<std::vector<double>()> stored;
    } pages[] = {
        {exposure,
         ExposureShaderHandler::gMetaClass_,
         {{1022, "2.5", 2.5}, {1024, "0.5", 0.5}},
         [&] {
             return std::vector<double>{exposure.get_amplitude(), exposure.get_contrast()};
         }},
        {indicator,
         ExposureIndicatorHandler::gMetaClass_,
         {{1015, "0.25", 0.25}, {1018, "2", 2}, {1019, "0.75", 0.75}},
         [&]
         {
             return std::vector<double>{indicator.get_dir().x, indicator.get_shift(),
                                        indicator.get_scale()};
         }},
        // The amplitude shows negated, the width in hundredths, whole
        // numbers are truncated.
        {cracks,
         PlanarCracksHandler::gMetaClass_,
         {{1001, "3", -3},
          {1011, "50", 0.5},
          {1010, "12.7", 12},
          {1000, "-7.9", -7},
          {1009, "17.5", 17},
          {1022, "4.2", 4},
          {1004, "-2", -2},
          {1006, "40", 40}},
         [&]
         {
             // "3" is stored as -3 and "50" as 50 / 100 = 0.5. Truncation goes toward zero: "-7.9"
             // becomes -7, where rounding down would give -8.
             return std::vector<double>{cracks.get_amplitude(),
                                        cracks.get_crack_width(),
                                        double(cracks.get_seed()),
                                        double(cracks.get_count()),
                                        double(cracks.get_shader_type()),
                                        double(cracks.fractalizer().get_details()),
                                        cracks.get_origin().y,
                                        cracks.get_size()};
         }},
        {phong,
         RGBPhongHandler::gMetaClass_,
         {{1035, "0.5", 0.5}, {1036, "2", 2}, {1081, "1000", 1000}, {1007, "25", 25}},
         [&] {
             return std::vector<double>{phong.get_ka(), phong.get_kd(), phong.get_ks(),
                                        phong.get_n()};
         }},
        {lambert,
         SimpleLambertHandler::gMetaClass_,
         {{1075, "0.25", 0.25}, {1079, "3", 3}, {1076, "0.5", 0.5}},
         [&] {
             return std::vector<double>{lambert.get_ka(), lambert.get_kd(),
                                        lambert.get_phong_weight()};
         }},
    };
    for (const auto& page : pages)
    {
        ASSERT_NE(Show(page.object, page.handler), nullptr) << page.handler.getName();
        // Counted after the page is open, so that only the entries add to it.
        const int steps = Steps();
        for (const Entry& e : page.entries)
            EXPECT_TRUE(Enter(e.id, e.text)) << page.handler.getName() << " " << e.id;
        // Read once after all entries, so an entry that disturbs an earlier one is noticed too.
        const std::vector<double> stored = page.stored();
        ASSERT_EQ(stored.size(), page.entries.size());
        for (size_t i = 0; i < stored.size(); ++i)
            EXPECT_NEAR(stored[i], page.entries[i].stored, 1e-6)
                << page.handler.getName() << " " << page.entries[i].id;
        EXPECT_EQ(Steps() - steps, int(page.entries.size())) << page.handler.getName();
        EXPECT_EQ(Prompts(), 0);
        // The tracks are keyed on the page; no curve lists them.
        TrackServiceCollection curves;
        // The collection starts empty, so a count of 0 means that the handler added no track to
        // it.
        editor.get_current_handler()->map_tracks_to_dividers(&curves);
        EXPECT_EQ(curves.getCount(), 0) << page.handler.getName();
    }
}

TEST_F(PatternaPages, EntriesOutOfRangeAreRefusedAndChangeNothing)
{
    // The objects keep their defaults and are shared by the rows, so the checks at the end cover
    // all refusals together.
    ExposureShader exposure;
    PlanarCracksTexture cracks;
    PhongRGBPhotometryShader phong;
    SimplifiedLambertPhotometry lambert;
    lambert.set_ignore_normal(false);
    const struct
    {
        GObject& object;
        const GMetaClass& handler;
        unsigned id;
        const char* text;
    } refused[] = {
        {exposure, ExposureShaderHandler::gMetaClass_, 1022, "0"},
        {exposure, ExposureShaderHandler::gMetaClass_, 1024, "11"},
        {cracks, PlanarCracksHandler::gMetaClass_, 1011, "0"},
        {cracks, PlanarCracksHandler::gMetaClass_, 1011, "-5"},
        {cracks, PlanarCracksHandler::gMetaClass_, 1009, "1001"},
        {phong, RGBPhongHandler::gMetaClass_, 1035, "-1"},
        {lambert, SimpleLambertHandler::gMetaClass_, 1076, "1.5"},
    };
    for (const auto& r : refused)
    {
        ASSERT_NE(Show(r.object, r.handler), nullptr);
        // Prompts gives a reference to the counter; setting it to 0 lets each row count its own
        // messages.
        Prompts() = 0;
        const int steps = Steps();
        // Enter reports false for a refused entry. The user must also be told, and no undo step
        // may be left behind.
        EXPECT_FALSE(Enter(r.id, r.text)) << r.id << " " << r.text;
        EXPECT_GE(Prompts(), 1) << r.id;
        EXPECT_EQ(Steps(), steps) << r.id;
        // Puts the stored value back in place of the refused text before the next row opens its
        // page.
        Refresh();
    }
    EXPECT_EQ(exposure.get_amplitude(), 1.5f);
    EXPECT_EQ(exposure.get_contrast(), 1.0f);
    // The edit shows hundredths, so the refused "0" and "-5" leave the width at 1.0, shown as 100.
    EXPECT_EQ(cracks.get_crack_width(), 1.0);
    EXPECT_EQ(cracks.get_shader_type(), PlanarCracksTexture::DefaultShaderType);
    EXPECT_EQ(lambert.get_phong_weight(), 0.0f);
}

TEST_F(PatternaPages, TheIndicatorPageListsItsMethodsAndStoresMinAndMaxInOrder)
{
    LocationIndicator indicator;
    indicator.set_method(ExposureIndicator::Average);
    indicator.set_global(false);
    GEditorHandler* node = Show(indicator, LocationIndicatorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(std::string(node->get_node_text()), "Linear Indicator");
    auto* methods = static_cast<CComboBox*>(Control(1013));
    ASSERT_NE(methods, nullptr);
    // Filled again on every refresh, never twice over.
    Refresh();
    // Show has filled the list once and Refresh a second time; a fill that did not clear it first
    // would give six entries.
    ASSERT_EQ(methods->GetCount(), 3);
    const char* names[] = {"Overwrite", "Multiply", "Average"};
    for (int i = 0; i < 3; ++i)
    {
        CString text;
        methods->GetLBText(i, text);
        EXPECT_STREQ(text, names[i]);
    }
    // The position in the list is the method's number, so the names' order above must follow the
    // enum.
    EXPECT_EQ(methods->GetCurSel(), int(ExposureIndicator::Average));
    // The box shows the opposite of the global flag: it is checked while global is false, and the
    // click below that clears it makes global true.
    EXPECT_EQ(Checked(1014), BST_CHECKED);

    // 0.8 goes into the minimum's edit and 0.2 into the maximum's. The pair ends up in order, with
    // 0.2 as minimum and 0.8 as maximum.
    EXPECT_TRUE(Enter(1020, "0.8"));
    EXPECT_TRUE(Enter(1021, "0.2"));
    EXPECT_EQ(indicator.get_min(), 0.2);
    EXPECT_EQ(indicator.get_max(), 0.8);
    Click(1014);
    EXPECT_TRUE(indicator.get_global());
    // CB_SETCURSEL sends no notification to the parent, so the messages of opening and closing the
    // list are sent by hand around it, as a user's choice would cause them.
    Page()->SendMessage(WM_COMMAND, MAKEWPARAM(1013, CBN_DROPDOWN), LPARAM(methods->m_hWnd));
    methods->SendMessage(CB_SETCURSEL, 1, 0);
    Page()->SendMessage(WM_COMMAND, MAKEWPARAM(1013, CBN_CLOSEUP), LPARAM(methods->m_hWnd));
    EXPECT_EQ(indicator.get_method(), int(ExposureIndicator::Multiply));
    // The three direction edits and the mapping edits edit their tracks.
    const struct
    {
        unsigned id;
        GAnimationTrack& track;
    } pairs[] = {{1015, indicator.dir_track()},   {1016, indicator.dir_track()},
                 {1017, indicator.dir_track()},   {1018, indicator.shift_track()},
                 {1019, indicator.scale_track()}, {1020, indicator.min_track()},
                 {1021, indicator.max_track()}};
    // Compared by address: the three direction edits must share one track, while the other four
    // have one each.
    for (const auto& p : pairs)
        EXPECT_EQ(Page()->get_active_track(Control(p.id)), &p.track) << p.id;
}

TEST_F(PatternaPages, PhongColoursCrossBetweenTheButtonsAndTheShader)
{
    PhongRGBPhotometryShader phong;
    // Neither 0 nor 1 in two channels, so the button shows whether fractions are converted and not
    // just full colours.
    phong.set_diffuse_color(GFColor(0.5f, 0.25f, 1.0f));
    ASSERT_NE(Show(phong, RGBPhongHandler::gMetaClass_), nullptr);
    const struct
    {
        unsigned id;
        RGB_Color shown, picked;
        // A pointer to the getter, so that each row reads its colour from the shader after the
        // change.
        const GFColor& (PhongRGBPhotometryShader::*stored)() const;
    } colours[] = {
        {1012, RGB_Color(255, 0, 0), RGB_Color(10, 20, 30),
         &PhongRGBPhotometryShader::get_ambient_color},
        {1013, RGB_Color(GFColor(0.5f, 0.25f, 1.0f)), RGB_Color(255, 128, 0),
         &PhongRGBPhotometryShader::get_diffuse_color},
        {1014, RGB_Color(0, 0, 255), RGB_Color(0, 255, 64),
         &PhongRGBPhotometryShader::get_specular_color},
    };
    const int steps = Steps();
    for (const auto& c : colours)
    {
        auto* button = dynamic_cast<GColorButtonCtrl*>(TablePage()->control_of(c.id));
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_EQ(button->get_color(), c.shown) << c.id;
        button->change_color(c.picked);
        // Compared as RGB_Color, the form the button works in, and not as the floats the shader
        // stores.
        EXPECT_EQ(RGB_Color((phong.*c.stored)()), c.picked) << c.id;
    }
    // One undo step for each of the three colours.
    EXPECT_EQ(Steps() - steps, 3);
    EXPECT_EQ(Page()->get_active_track(TablePage()->control_of(1013)),
              &phong.diffuse_color_track());
}

TEST_F(PatternaPages, LambertsWeightIsDisabledWhileTheNormalIsIgnored)
{
    SimplifiedLambertPhotometry lambert;
    // The test relies on this default: the first click must switch the flag off.
    ASSERT_TRUE(lambert.get_ignore_normal());
    ASSERT_NE(Show(lambert, SimpleLambertHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Checked(1024), BST_CHECKED);
    EXPECT_FALSE(Enabled(1076));
    const int steps = Steps();
    Click(1024);
    EXPECT_FALSE(lambert.get_ignore_normal());
    EXPECT_TRUE(Enabled(1076));
    Click(1024);
    EXPECT_TRUE(lambert.get_ignore_normal());
    EXPECT_FALSE(Enabled(1076));
    // Switching back is a step of its own and does not cancel the first.
    EXPECT_EQ(Steps() - steps, 2);
}

TEST_F(PatternaPages, FitToTheObjectTakesTheBoxOfTheRenderableAboveTheTexture)
{
    // The box starts at (-100, 50, 0) with edges of 300, so its centre is (-100 + 150, 50 + 150, 0
    // + 150) = (50, 200, 150), which the fit must store as the origin.
    auto* cube = new Cube(
        GBox(Vector3D(-100, 50, 0), Vector3D(300, 0, 0), Vector3D(0, 300, 0), Vector3D(0, 0, 300)));
    auto* cracks = new PlanarCracksTexture;
    cube->attach_shader(cracks);
    // The editor gets the cube and not the texture, so that the cracks' node has a renderable
    // above it to fit to.
    ASSERT_NE(Show(*cube, PlanarCracksHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Text(1011), "100");
    const int steps = Steps();
    Click(1008);
    EXPECT_EQ(cracks->get_origin().x, 50.0);
    EXPECT_EQ(cracks->get_origin().y, 200.0);
    EXPECT_EQ(cracks->get_origin().z, 150.0);
    // A fifth of the box's edge: 300 / 5 = 60.
    EXPECT_DOUBLE_EQ(cracks->get_size(), 60.0);
    EXPECT_DOUBLE_EQ(cracks->get_crack_width(), 1.0);
    // The edits must show the new values without a Refresh from the test.
    EXPECT_EQ(Text(1006), "60");
    EXPECT_EQ(Text(1011), "100");
    EXPECT_EQ(Text(1003), "50");
    // Unlike a typed entry, the fit adds no undo step.
    EXPECT_EQ(Steps(), steps);
    // The editor must let go of the cube before it is deleted, or its nodes would still point to
    // it.
    editor.set_new_object(nullptr, false, true);
    delete cube;

    // A texture on its own has no object to fit to.
    PlanarCracksTexture alone;
    ASSERT_NE(Show(alone, PlanarCracksHandler::gMetaClass_), nullptr);
    Click(1008);
    // With no renderable above, the click leaves the defaults as they were.
    EXPECT_EQ(alone.get_size(), 300.0);
    EXPECT_EQ(alone.get_crack_width(), 1.0);
    EXPECT_EQ(alone.get_origin().x, 0.0);
}

TEST_F(PatternaPages, FitToAFlatBoxLeavesTheTexture)
{
    // The two nodes are put together by hand, without a page: the parent holds the cube and the
    // child the texture, which is all that fit_to_object needs.
    GEditorHandler object;
    // All three edges are zero, so the box has no extent from which a size could be taken.
    auto* cube =
        new Cube(GBox(Vector3D(0, 0, 0), Vector3D(0, 0, 0), Vector3D(0, 0, 0), Vector3D(0, 0, 0)));
    object.set_object(cube);
    PlanarCracksTexture cracks;
    PlanarCracksHandler handler;
    handler.set_object(&cracks);
    handler.set_parent(&object);
    handler.fit_to_object();
    EXPECT_EQ(cracks.get_size(), 300.0);
    EXPECT_EQ(cracks.get_crack_width(), 1.0);
    // The handlers outlive the cube, so the parent drops its pointer before the delete.
    object.set_object(nullptr);
    delete cube;
}

TEST_F(PatternaPages, ANewCompoundMaterialGetsItsThreeLabelledPartsOnce)
{
    CompoundMaterial material;
    // The test sets no parts itself; they are there once the handler has been given the material.
    GEditorHandler* node = Show(material, CompoundMaterialHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(std::string(node->get_node_text()), "Compound Material");
    Shader* parts[] = {material.get_selector(), material.get_component_a(),
                       material.get_component_b()};
    const char* labels[] = {"Selector", "Component A", "Component B"};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(parts[i], nullptr) << labels[i];
        EXPECT_STREQ(parts[i]->get_label().c_str(), labels[i]);
        EXPECT_EQ(parts[i]->getType(), Shader::MaterialShader);
    }
    // The editor may have filled the subnodes already; they are filled here only if it has not.
    if (!node->get_subnodes())
        node->fill_subnodes();
    ASSERT_NE(node->get_subnodes(), nullptr);
    ASSERT_EQ(node->get_subnodes()->getCount(), 3);
    // The child nodes follow the order selector, component A, component B, and hold the very parts
    // of the material.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(node->get_subnodes()->at(i)->get_object(), parts[i]) << labels[i];

    // A second handler on the same material must keep the parts it finds. The addresses are
    // compared, so new parts with the same labels would fail.
    CompoundMaterialHandler again;
    again.set_object(&material);
    EXPECT_EQ(material.get_selector(), parts[0]);
    EXPECT_EQ(material.get_component_a(), parts[1]);
    EXPECT_EQ(material.get_component_b(), parts[2]);
    // Only compound materials are kept.
    ExposureShader other;
    // The refused object also replaces the material held before: the handler ends up with none.
    again.set_object(&other);
    EXPECT_EQ(again.get_object(), nullptr);
}
