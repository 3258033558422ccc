// The Fresnel water shader in a property editor, driven as a user drives
// it: the node tree (the environment map's own children first), the
// components mixing page with its refused refraction indices, the colours
// and shallows pages, and the curve editor's items of each page.
#include "plugins/Aqualume/AqualumeModule.h"
#include "plugins/Aqualume/WaterPages.h"
#include "plugins/Aqualume/WaterPhotometryShader.h"

#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/editor/GEditorHandler.h"
#include "app/object_nodes/ExcludeObjectsHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using editorpages::Prompts;

namespace
{
// Puts a default water shader into the property editor for each test. The tests reach a node with
// Child, open its page with ShowNode, then type or click and read the result back from the shader
// itself.
struct WaterPageEditing : editorpages::EditorPages
{
    WaterPageEditing()
    {
        NamesMapper::Reset();
        // The names are loaded before the editor receives the shader, since the tests expect node
        // texts such as "Fresnel Water" and not class names.
        NamesMapper::InitializeFromMXM(g_hAqualumeModule, 64500);
        editor.set_new_object(&water, false, true);
    }
    // The editor is inherited and the water is a member of this struct. C++ destroys members of
    // the derived part first, so without the explicit DestroyWindow the editor's window would
    // outlive the shader.
    ~WaterPageEditing() override
    {
        // The editor goes before the water it shows.
        editor.DestroyWindow();
        NamesMapper::Reset();
    }
    // Gives null for a null parent, for children not yet filled and for an index past the end, so
    // a wrong tree ends in a failed assertion in the calling test.
    GEditorHandler* Child(GEditorHandler* parent, long i)
    {
        GEditorHandlerCollection* children = parent ? parent->get_subnodes() : nullptr;
        return children && i < children->getCount() ? children->at(i) : nullptr;
    }
    // Makes the node current and returns its page, or null if the handler is null or the page
    // shown is of another type.
    template <class Page> Page* ShowNode(GEditorHandler* handler)
    {
        if (!handler)
            return nullptr;
        editor.make_current(handler);
        return dynamic_cast<Page*>(editor.get_current_page());
    }

    WaterPhotometryShader water;
};

/// The captions of the curve editor's items, and the range each divider
/// clamps an edited number to (written into a key at frame 0).
struct CurveItem
{
    std::string caption;
    double low, high;
};

std::vector<CurveItem> CurveItems(GEditorHandler& handler)
{
    TrackServiceCollection items;
    handler.map_tracks_to_dividers(&items);
    std::vector<CurveItem> out;
    for (long i = 0; i < items.getCount(); ++i)
    {
        TrackServiceItem* item = items.at(i);
        TrackDivider* divider = item->get_divider();
        item->get_track()->set_key_from_object(0);
        divider->set_value(item->get_track(), 0, -1e9);
        // Read before the next write, which replaces the value in the same key.
        const double low = divider->get_value(item->get_track(), 0);
        divider->set_value(item->get_track(), 0, 1e9);
        out.push_back(
            {(const char*)item->get_name(), low, divider->get_value(item->get_track(), 0)});
    }
    return out;
}
} // namespace

TEST_F(WaterPageEditing, TheMapsChildrenComeFirstThenTheWaterNodes)
{
    GEditorHandler* root = editor.get_root_handler();
    ASSERT_NE(dynamic_cast<FrenselWaterHandler*>(root), nullptr);
    EXPECT_EQ(std::string(root->get_node_text()), "Fresnel Water");
    ASSERT_NE(root->get_subnodes(), nullptr);
    // Two nodes from the environment map and two from the water. The shallows node is not among
    // them, as it sits under the mixing node.
    ASSERT_EQ(root->get_subnodes()->getCount(), 4);
    EXPECT_NE(dynamic_cast<EnvironmentPhotometryHandler*>(Child(root, 0)), nullptr);
    EXPECT_NE(dynamic_cast<EnvironmentExcludeObjectsHandler*>(Child(root, 1)), nullptr);
    GEditorHandler* mixing = Child(root, 2);
    GEditorHandler* colours = Child(root, 3);
    ASSERT_NE(dynamic_cast<WaterPhotometryHandler*>(mixing), nullptr);
    ASSERT_NE(dynamic_cast<WaterColorsHandler*>(colours), nullptr);
    EXPECT_EQ(std::string(mixing->get_node_text()), "Components Mixing");
    EXPECT_EQ(std::string(colours->get_node_text()), "Colors/Depth");
    for (GEditorHandler* child : {Child(root, 0), mixing, colours})
        EXPECT_EQ(child->get_object(), &water);
    // Children may not be filled yet; until they are, get_subnodes gives null and Child would find
    // nothing.
    if (!mixing->get_subnodes())
        mixing->fill_subnodes();
    GEditorHandler* shallows = Child(mixing, 0);
    ASSERT_NE(dynamic_cast<ShallowLightingHandler*>(shallows), nullptr);
    EXPECT_EQ(std::string(shallows->get_node_text()), "Lighting at Shallows");
    EXPECT_EQ(mixing->get_menu_idr(), 14128u);
    EXPECT_EQ(colours->get_menu_idr(), 14128u);
}

TEST_F(WaterPageEditing, TheMixingPageShowsTheWeightsAndRefusesAnIndexOutOfRange)
{
    auto* page = ShowNode<ComponentsMixingPage>(Child(editor.get_root_handler(), 2));
    ASSERT_NE(page, nullptr);
    const struct
    {
        int id;
        const char* shown;
    } shown[] = {{1116, "0.4"}, {1113, "1"},   {1114, "0.8"},
                 {1118, "0.8"}, {1117, "0.7"}, {1115, "1.33"}};
    for (const auto& s : shown)
        EXPECT_EQ(Text(s.id), s.shown) << s.id;

    // The accepted range is 0.01 to 10, so these lie just below it, above it and on the negative
    // side.
    for (const char* refused : {"0.005", "11", "-1"})
    {
        // Prompts is a shared counter; clearing it each time ties the prompt counted below to this
        // one value.
        Prompts() = 0;
        EXPECT_FALSE(Enter(1115, refused)) << refused;
        EXPECT_GE(Prompts(), 1) << refused;
        editor.get_current_handler()->set_data(*editor.get_current_page());
    }
    EXPECT_EQ(water.getSnellCoeff(), 1.33);
    EXPECT_FALSE(Enter(1114, "1.5"));
    editor.get_current_handler()->set_data(*editor.get_current_page());
    // None of the four refused entries may count as a step.
    EXPECT_EQ(Steps(), 0);

    // Several values sit exactly on a limit and must be accepted: 0.01 for the index, 10 for the
    // reflection and 0 for the polarization. Saturation takes 3, as it is a factor that may exceed
    // 1.
    const struct
    {
        int id;
        const char* text;
        double (WaterPhotometryShader::*get)() const;
        double stored;
    } entries[] = {
        {1115, "0.01", &WaterPhotometryShader::getSnellCoeff, 0.01},
        {1116, "2.5", &WaterPhotometryShader::getPhongCoeff, 2.5},
        {1113, "10", &WaterPhotometryShader::getReflectionCoeff, 10},
        {1114, "0", &WaterPhotometryShader::getPolarization, 0},
        {1118, "3", &WaterPhotometryShader::getSaturation, 3},
        {1117, "0.25", &WaterPhotometryShader::getValue, 0.25},
    };
    for (const auto& e : entries)
    {
        EXPECT_TRUE(Enter(e.id, e.text)) << e.id;
        EXPECT_DOUBLE_EQ((water.*e.get)(), e.stored) << e.id;
    }
    // One step for each accepted entry, six in all.
    EXPECT_EQ(Steps(), int(std::size(entries)));
    // Every edit is paired with its track.
    const struct
    {
        int id;
        GAnimationTrack& track;
    } pairs[] = {{1116, water.phong_coeff_track()},  {1113, water.reflection_coeff_track()},
                 {1114, water.polarization_track()}, {1118, water.saturation_track()},
                 {1117, water.value_track()},        {1115, water.snell_coeff_track()}};
    // Compares addresses: the page must hand out the shader's own track object, not merely one of
    // the same type.
    for (const auto& p : pairs)
        EXPECT_EQ(page->get_active_track(page->edit(p.id)), &p.track) << p.id;
}

TEST_F(WaterPageEditing, TheColoursAndShallowsPagesReachTheShader)
{
    GEditorHandler* root = editor.get_root_handler();
    auto* colours = ShowNode<WaterColors>(Child(root, 3));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->surface_button().get_color(), RGB_Color(218, 218, 218));
    EXPECT_EQ(colours->deep_button().get_color(), RGB_Color(0, 0, 0));
    EXPECT_EQ(Text(14271), "10");
    colours->surface_button().change_color(RGB_Color(10, 120, 200));
    // The shader holds its colours as GFColor, so they are converted to 8-bit channels before
    // being compared with the button's colour.
    EXPECT_EQ(RGB_Color(water.getSurfaceColor()), RGB_Color(10, 120, 200));
    colours->deep_button().change_color(RGB_Color(0, 30, 60));
    EXPECT_EQ(RGB_Color(water.getDeepColor()), RGB_Color(0, 30, 60));
    EXPECT_TRUE(Enter(14271, "25"));
    EXPECT_DOUBLE_EQ(double(water.getDepth()), 25.0);
    // Two colour changes and one depth entry.
    EXPECT_EQ(Steps(), 3);

    GEditorHandler* mixing = Child(root, 2);
    if (!mixing->get_subnodes())
        mixing->fill_subnodes();
    auto* shallows = ShowNode<ShallowLightingPage>(Child(mixing, 0));
    ASSERT_NE(shallows, nullptr);
    EXPECT_EQ(shallows->IsDlgButtonChecked(1004), BST_UNCHECKED);
    ::SetFocus(shallows->GetDlgItem(1004)->m_hWnd);
    // BM_CLICK acts like a mouse click, so the page is notified as it would be by a user; setting
    // the check mark alone sends no notification. SendMessage returns only after the click is
    // handled, so the shader can be checked at once.
    shallows->GetDlgItem(1004)->SendMessage(BM_CLICK, 0, 0);
    EXPECT_TRUE(water.getShallowLighting());
    shallows->color_button().change_color(RGB_Color(255, 240, 200));
    EXPECT_EQ(RGB_Color(water.getShallowColorAmplitude()), RGB_Color(255, 240, 200));
    EXPECT_EQ(Prompts(), 0);
}

TEST_F(WaterPageEditing, TheCurveItemsFollowThePagesInOrder)
{
    GEditorHandler* root = editor.get_root_handler();
    const std::vector<CurveItem> mixing = CurveItems(*Child(root, 2));
    // Polarization ends at 1 because it is a share: the p-polarised reflectance is weighted by P
    // and the s-polarised one by 1 - P. The other weights are plain factors up to 10.
    const CurveItem expectedMixing[] = {
        {"Phong Component", 0, 10}, {"Reflected Light Intensity", 0, 10},
        {"Polarization", 0, 1},     {"Saturation", 0, 10},
        {"Value", 0, 10},           {"Refraction Index", 0.01, 10},
    };
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(mixing.size(), std::size(expectedMixing));
    for (size_t i = 0; i < mixing.size(); ++i)
    {
        EXPECT_EQ(mixing[i].caption, expectedMixing[i].caption);
        EXPECT_DOUBLE_EQ(mixing[i].low, expectedMixing[i].low) << mixing[i].caption;
        EXPECT_DOUBLE_EQ(mixing[i].high, expectedMixing[i].high) << mixing[i].caption;
    }
    const std::vector<CurveItem> colours = CurveItems(*Child(root, 3));
    // Each colour is split into three channel items, so two colours and the depth give seven.
    const CurveItem expectedColours[] = {
        {"Surface Color Red", 0, 255},  {"Surface Color Green", 0, 255},
        {"Surface Color Blue", 0, 255}, {"Deep Color Red", 0, 255},
        {"Deep Color Green", 0, 255},   {"Deep Color Blue", 0, 255},
        {"Deep at", 0, 10000},
    };
    ASSERT_EQ(colours.size(), std::size(expectedColours));
    for (size_t i = 0; i < colours.size(); ++i)
    {
        EXPECT_EQ(colours[i].caption, expectedColours[i].caption);
        EXPECT_NEAR(colours[i].low, expectedColours[i].low, 1e-9) << colours[i].caption;
        EXPECT_NEAR(colours[i].high, expectedColours[i].high, 1e-9) << colours[i].caption;
    }
}
