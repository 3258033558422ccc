// The post filters' pages in a property editor, driven by the messages a
// user's typing and clicking sends: what each page shows and stores, the
// entries it refuses, one undo step per store, switching a filter off from
// its menu, the haze's altitude order and curves, the levels measured by a
// rendering, and the shadow mask's output files.
#include "plugins/Postfilter/BoxFilter.h"
#include "plugins/Postfilter/CameraMotionBlurFilter.h"
#include "plugins/Postfilter/ColorFilters.h"
#include "plugins/Postfilter/FilterEditors.h"
#include "plugins/Postfilter/HazeFilters.h"
#include "plugins/Postfilter/PostfilterModule.h"
#include "plugins/Postfilter/ShadowMaskRecorder.h"
#include "plugins/Postfilter/SoftEdgeFilter.h"

#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/cameras/CameraPages.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"
#include "gui/responders/GMover.h"
#include "image/BMPReaderWriter.h"
#include "render/Z_Buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using editorpages::Prompts;

namespace
{
// Adds two helpers to the shared page fixture. The calls that type, click and read take only a
// control's id, not a page, so they act on the page that Show opened last; a test has to show an
// object before it uses them.
struct FilterPages : editorpages::EditorPages
{
    /// Fills the page again from its object.
    void Refresh() { editor.get_current_handler()->set_data(*Page()); }
    // Asks the current handler for its animation curves and returns their names in the handler's
    // own order, which the tests rely on when they index the result. Colours are appended to the
    // given vector, not written over it, so pass an empty one to get one colour per name.
    std::vector<std::string> CurveNames(std::vector<RGB_Color>* colours = nullptr)
    {
        TrackServiceCollection curves;
        editor.get_current_handler()->map_tracks_to_dividers(&curves);
        std::vector<std::string> names;
        for (long i = 0; i < curves.getCount(); ++i)
        {
            // The std::string is a copy of the text, so the names stay valid after the local
            // collection is gone.
            names.push_back(curves.at(i)->get_name().c_str());
            if (colours)
                colours->push_back(curves.at(i)->get_color());
        }
        return names;
    }
};

// One value typed into one control, with the number the filter should then hold. Text and number
// may differ in scale: the levels page takes "64" and the filter holds 64/255, about 0.251.
struct Entry
{
    unsigned id;
    const char* text;
    double stored;
};

/// A filter's page: the entries typed in turn and what the filter then
/// holds for each, and an entry the page refuses.
struct FilterPage
{
    // A reference, as is the handler below, so the filters must be declared before the table and
    // outlive it.
    GObject& filter;
    const GMetaClass& handler;
    // Typed in this order. Entry i is compared with value i of stored(), so the two lists must
    // have the same length and order.
    std::vector<Entry> entries;
    // Reads the filter anew on each call, which lets the same function give the values before
    // typing, after typing and after undo.
    std::function<std::vector<double>()> stored;
    Entry refused;
};

// One step of a byte channel in the filter's 0 to 1 scale: 128 on the page is 128 * kLevel, about
// 0.502.
constexpr double kLevel = 1.0 / 255.0;
} // namespace

// Runs one sequence over a table of pages: type the entries, compare what was stored, try the
// refused entry, then undo everything. To cover another page, add a row whose stored() gives one
// value per entry.
TEST_F(FilterPages, EachPageStoresItsEntriesOneUndoStepEachAndRefusesValuesOutOfRange)
{
    CameraMotionBlurFilter blur;
    GammaCorrectionFilter gamma;
    HSVFilter hsv;
    SoftEdgeFilter soft;
    HazeFilter haze;
    RGBLevelsFilter levels;
    // While autolevels is on, the original ranges are disabled on the page, and the row below
    // types into one of them (1014).
    levels.set_autolevels(false);
    const FilterPage pages[] = {
        {blur,
         CameraMotionBlurFilterHandler::gMetaClass_,
         {{1002, "2", 2}, {1003, "0", 0}},
         [&] {
             return std::vector<double>{blur.m_subframe_prev, blur.m_subframe_next};
         },
         {1002, "10.5", 2}},
        {gamma,
         GammaCorrectionEditorHandler::gMetaClass_,
         {{IDC_GAMMA_VALUE, "2.2", 2.2}},
         [&] { return std::vector<double>{gamma.get_gamma()}; },
         {IDC_GAMMA_VALUE, "5.5", 2.2}},
        {hsv,
         HSVFilterHandler::gMetaClass_,
         {{IDC_HSV_HUE, "2", 2}, {IDC_HSV_SATURATION, "0.5", 0.5}, {IDC_HSV_VALUE, "255", 255}},
         [&] {
             return std::vector<double>{hsv.get_H_Coeff(), hsv.get_S_Coeff(), hsv.get_V_Coeff()};
         },
         {IDC_HSV_HUE, "256", 2}},
        {soft,
         SoftEdgeFilterHandler::gMetaClass_,
         {{1001, "5", 5}, {14217, "2", 2}, {14218, "0.25", 0.25}, {14219, "1", 1}},
         [&]
         {
             return std::vector<double>{soft.m_start_depth, soft.m_delta_depth, soft.m_blur_weight,
                                        soft.m_max_effect};
         },
         {14218, "1.5", 0.25}},
        // A half distance of 0 is full haze, and taken.
        {haze,
         HazeFilterHandler::gMetaClass_,
         {{1007, "2", 2}, {1008, "0", 0}, {1011, "500", 500}},
         [&]
         {
             return std::vector<double>{haze.haze().get_intensity(),
                                        haze.haze().get_half_distance_red(),
                                        haze.haze().get_maxdistance()};
         },
         {1009, "-1", 200}},
        // Levels are shown times 255.
        {levels,
         RGBLevelsFilterHandler::gMetaClass_,
         {{1014, "64", 64 * kLevel}, {14234, "128", 128 * kLevel}},
         [&]
         {
             // These are the first and the last of the twelve levels in the order the page lists
             // its curves: red's original minimum and blue's target maximum.
             const RGBLevelsFilter::Levels l = levels.get_levels();
             return std::vector<double>{l.lo[0], l.target_hi[2]};
         },
         {14225, "300", 1.0}},
    };
    for (const FilterPage& page : pages)
    {
        SCOPED_TRACE(page.handler.getName());
        ASSERT_NE(Show(page.filter, page.handler), nullptr);
        // Values and step count are taken once the page is open, so only the typing below is
        // measured.
        const std::vector<double> before = page.stored();
        const int steps = Steps();
        for (const Entry& e : page.entries)
            EXPECT_TRUE(Enter(e.id, e.text)) << e.id;
        std::vector<double> stored = page.stored();
        // Stops here on a length mismatch, because the loops below use one index for both lists.
        ASSERT_EQ(stored.size(), page.entries.size());
        for (size_t i = 0; i < stored.size(); ++i)
            EXPECT_NEAR(stored[i], page.entries[i].stored, 1e-6) << page.entries[i].id;
        // Each entry has to make its own step: the soft edge page's four entries give four, not
        // one for the whole page.
        EXPECT_EQ(Steps() - steps, int(page.entries.size()));
        EXPECT_EQ(Prompts(), 0);

        // Refused with the framework's prompt; nothing stored, no step.
        EXPECT_FALSE(Enter(page.refused.id, page.refused.text));
        EXPECT_EQ(Prompts(), 1);
        EXPECT_EQ(Steps() - steps, int(page.entries.size()));
        // Fills the controls from the filter again, so the refused text does not stay on the page.
        Refresh();
        // Prompts() gives access to a running count. Without this reset the next page's check for
        // no prompts would fail.
        Prompts() = 0;

        // One undo per entry leads back to the values read before typing; a store that made no
        // step, or two, would end elsewhere.
        for (size_t i = 0; i < page.entries.size(); ++i)
            undo.Undo();
        stored = page.stored();
        for (size_t i = 0; i < stored.size(); ++i)
            EXPECT_NEAR(stored[i], before[i], 1e-6) << "undone " << page.entries[i].id;
        // Empties the history so that the next page starts without this filter's steps.
        undo.flush();
    }
    // The refused haze entry was checked against green's distance.
    EXPECT_EQ(double(haze.haze().get_half_distance_green()), HazeHolder::DefaultHalfGreen);
}

// Checks for each filter that the handler chosen from the object alone is the expected class, then
// shows the filter under that class to try its menu and its drag.
TEST_F(FilterPages, EveryFilterOpensItsOwnHandlerItsMenuSwitchesItOffUndoablyAndItsNodeDragsIt)
{
    CameraMotionBlurFilter blur;
    GammaCorrectionFilter gamma;
    HazeFilter haze;
    HSVFilter hsv;
    ReducingVideoFlickeringFilter flicker;
    RGBLevelsFilter levels;
    ShadowMaskRecorder mask;
    SoftEdgeFilter soft;
    const std::pair<GRenderingFilter*, const GMetaClass*> filters[] = {
        {&blur, &CameraMotionBlurFilterHandler::gMetaClass_},
        {&gamma, &GammaCorrectionEditorHandler::gMetaClass_},
        {&haze, &HazeFilterHandler::gMetaClass_},
        {&hsv, &HSVFilterHandler::gMetaClass_},
        {&flicker, &ReducingVideoFlickeringHandler::gMetaClass_},
        {&levels, &RGBLevelsFilterHandler::gMetaClass_},
        {&mask, &ShadowMaskOutputHandler::gMetaClass_},
        {&soft, &SoftEdgeFilterHandler::gMetaClass_},
    };
    for (const auto& [filter, handlerClass] : filters)
    {
        SCOPED_TRACE(handlerClass->getName());
        // The handler made here belongs to the caller, hence the delete below. It serves only the
        // class check; the menu and drag checks use the one that Show returns.
        GEditorHandler* made = GEditorHandler::CreateEditorHandlerFor(filter);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getMetaClass(), handlerClass);
        delete made;

        GEditorHandler* node = Show(*filter, *handlerClass);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->get_menu_idr(), unsigned(IDR_PE_FOG_MENU));
        EXPECT_FALSE(filter->is_turnoff());
        const int steps = Steps();
        Command(*node, ID_PE_TURN_OFF);
        EXPECT_TRUE(filter->is_turnoff());
        EXPECT_EQ(Steps(), steps + 1);
        undo.Undo();
        EXPECT_FALSE(filter->is_turnoff());
        undo.Redo();
        EXPECT_TRUE(filter->is_turnoff());
        undo.flush();
        filter->turn_off(0);

        // The node's drag carries the filter.
        GMover mover;
        node->catchdrag(mover);
        // Must hold before the dragged object is fetched by index.
        ASSERT_EQ(mover.get_dragged_object_count(), 1);
        EXPECT_EQ(mover.dragged_object(0)->get_object_class_id(), filter->getMetaClass());
    }
    // The haze shader's handler, and no handler keeps an object of another
    // class.
    HazeShader shader;
    GEditorHandler* made = GEditorHandler::CreateEditorHandlerFor(&shader);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getMetaClass(), &HazeShaderHandler::gMetaClass_);
    // A haze filter is not a haze shader, although both carry haze settings, so this handler has
    // to end up holding no object at all.
    made->set_object(&haze);
    EXPECT_EQ(made->get_object(), nullptr);
    delete made;
}

// The filter and the shader are separate classes, but their pages use the same control ids and
// must keep the same rules, so one loop body tests both.
TEST_F(FilterPages, TheHazePageKeepsTheAltitudesInOrderAndListsTenCurves)
{
    NamesMapper::Reset();
    HazeFilter filter;
    HazeShader shader;
    for (GObject* haze : {static_cast<GObject*>(&filter), static_cast<GObject*>(&shader)})
    {
        // Returns bottom and top as the object holds them at the time of the call, not as the page
        // shows them.
        auto altitudes = [&]
        {
            const HazeRGB& h = haze == &filter ? filter.haze() : shader.haze();
            return std::pair<double, double>(h.get_bottomHeight(), h.get_topHeight());
        };
        const GMetaClass& cls =
            haze == &filter ? HazeFilterHandler::gMetaClass_ : HazeShaderHandler::gMetaClass_;
        SCOPED_TRACE(cls.getName());
        ASSERT_NE(Show(*haze, cls), nullptr);
        EXPECT_EQ(Number(1012), HazeHolder::DefaultBottom);
        EXPECT_EQ(Number(1013), HazeHolder::DefaultTop);
        // A bottom above the top: the two are exchanged. The store follows
        // the page's values alone, so undo gives each step back exactly.
        const int steps = Steps();
        // The page now reads bottom 100 and top DefaultTop. The exchange expected next depends on
        // DefaultTop being less than 100.
        EXPECT_TRUE(Enter(1012, "100"));
        EXPECT_EQ(altitudes(), std::make_pair(HazeHolder::DefaultTop, 100.0));
        // Equal ones: the top one unit above.
        EXPECT_TRUE(Enter(1013, "100"));
        // The bottom control still shows the 100 typed earlier, not the exchanged value, so the
        // page reads 100 and 100 and the top moves to 101. If the page had been refilled after the
        // first store, the result would be DefaultTop and 100.
        EXPECT_EQ(altitudes(), std::make_pair(100.0, 101.0));
        EXPECT_EQ(Steps(), steps + 2);
        undo.Undo();
        EXPECT_EQ(altitudes(), std::make_pair(HazeHolder::DefaultTop, 100.0));
        undo.Undo();
        EXPECT_EQ(altitudes(), std::make_pair(HazeHolder::DefaultBottom, HazeHolder::DefaultTop));
        undo.flush();

        std::vector<RGB_Color> colours;
        // The names are compared exactly, including the space that ends both altitude names.
        EXPECT_EQ(
            CurveNames(&colours),
            (std::vector<std::string>{"Haze Color Red", "Haze Color Green", "Haze Color Blue",
                                      "Intensity", "Half Trans. Dist. for Red",
                                      "Half Trans. Dist. for Green", "Half Trans. Dist. for Blue",
                                      "Min Altitude ", "Max Altitude ", "Max Distance"}));
        const RGB_Color r = GCurveEditor::getRColor(), g = GCurveEditor::getGColor(),
                        b = GCurveEditor::getBColor(), d = GCurveEditor::getDColor();
        // Red, green and blue curves take their channel's colour; intensity, the altitudes and the
        // maximum distance share the fourth one.
        EXPECT_EQ(colours, (std::vector<RGB_Color>{r, g, b, d, r, g, b, d, d, d}));
    }
    // "No 3D effects" makes the filter's haze and its element flat.
    ASSERT_NE(Show(filter, HazeFilterHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Checked(1017), BST_UNCHECKED);
    Click(1017);
    EXPECT_FALSE(filter.haze().get_volumetric());
    EXPECT_FALSE(filter.element()->get_volumetric());
}

TEST_F(FilterPages, TheLevelsPageShowsTheRangesARenderingMeasuredAndKeepsEachRangeInOrder)
{
    RGBLevelsFilter levels;
    ASSERT_NE(Show(levels, RGBLevelsFilterHandler::gMetaClass_), nullptr);
    // Measured ranges cannot be typed.
    EXPECT_EQ(Checked(1015), BST_CHECKED);
    // The six original limits, a minimum and a maximum for each channel. The target limits are not
    // measured, so 1016 stays open.
    for (unsigned id : {1014u, 14225u, 14226u, 14227u, 14228u, 14229u})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(1016));

    // A rendering whose red spans 64 to 192, green 10 to 20, blue 0 to 255.
    Z_Buffer picture(2, 1);
    picture.set_pixel(0, 0, RGB_Color(64, 10, 0));
    picture.set_pixel(1, 0, RGB_Color(192, 20, 255));
    // Autolevels is still on, so this call measures the picture. With just two pixels, each
    // channel's two values are its minimum and maximum.
    levels.postprocess(picture, RFilterInfo{});
    Refresh();
    // Limits are held from 0 to 1 and shown times 255: green's 10/255 appears as 10. The targets
    // were not touched and still show the full range, 0 to 255.
    const std::pair<unsigned, double> shown[] = {{1014, 64},  {14225, 192}, {14226, 10},
                                                 {14227, 20}, {14228, 0},   {14229, 255},
                                                 {1016, 0},   {14230, 255}};
    for (const auto& [id, value] : shown)
        EXPECT_NEAR(Number(id), value, 1e-3) << id;

    // Autolevels off: the originals open; a target typed below its minimum
    // is exchanged with it.
    Click(1015);
    EXPECT_FALSE(levels.get_autolevels());
    EXPECT_TRUE(Enabled(1014));
    // 200 is below the target maximum of 255, so this entry is in order. The 100 typed next as the
    // maximum falls below it, and the pair is stored as 100 to 200.
    EXPECT_TRUE(Enter(1016, "200"));
    EXPECT_TRUE(Enter(14230, "100"));
    const RGBLevelsFilter::Levels l = levels.get_levels();
    EXPECT_NEAR(l.target_lo[0], 100 * kLevel, 1e-6);
    EXPECT_NEAR(l.target_hi[0], 200 * kLevel, 1e-6);
    // The measured ranges stay as the rendering left them.
    EXPECT_NEAR(l.lo[0], 64 * kLevel, 1e-6);
    EXPECT_NEAR(l.hi[2], 1.0, 1e-6);

    const std::vector<std::string> names = CurveNames();
    // Guards the fixed indices below. Minimum and maximum alternate channel by channel, which puts
    // green's original maximum at index 3.
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names[0], "OriginalMin Red");
    EXPECT_EQ(names[3], "OriginalMax Green");
    EXPECT_EQ(names[11], "TargetMax Blue");
}

TEST_F(FilterPages, TheShadowMaskPageShowsAndStoresTheRecordersOwnOutputFiles)
{
    ShadowMaskRecorder mask;
    CameraOutputFormatList formats;
    auto* bmp = new CameraOutputFormat(new BMPReaderWriter);
    bmp->set_filename(GFile("/tmp/mask.bmp"), false);
    formats.insert(bmp);
    mask.set_output_formats(formats);
    mask.set_output_overwrite(false);

    // Page() is asked for only if Show succeeded; otherwise the cast gets a null pointer and the
    // assertion below reports it.
    auto* page = dynamic_cast<CCPEOutputDialog*>(
        Show(mask, ShadowMaskOutputHandler::gMetaClass_) ? Page() : nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Checked(IDC_CO_REPLACE), BST_UNCHECKED);
    EXPECT_EQ(Checked(IDC_CO_FRAME_EXT), BST_CHECKED);
    auto* list = dynamic_cast<CCheckListBox*>(page->GetDlgItem(IDC_CO_FORMATS));
    ASSERT_NE(list, nullptr);
    int checked = -1;
    // The list can offer more formats than the one stored, so the stored one is found by its check
    // mark; -1 means that none is checked.
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetCheck(i) == BST_CHECKED)
            checked = i;
    ASSERT_GE(checked, 0);
    list->SetCurSel(checked);
    // SetCurSel sends no notification to the parent window, so the message that a user's click
    // would cause is sent by hand. It makes the page show the selected format's path.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CO_FORMATS, LBN_SELCHANGE), LPARAM(list->m_hWnd));
    EXPECT_EQ(Text(IDC_CO_PATH), "/tmp/mask.bmp");

    // Another path, with the writer's extension kept, and the replace switch.
    page->SetDlgItemText(IDC_CO_PATH, "/tmp/shadows.png");
    ASSERT_EQ(editor.get_current_handler()->get_data(*page), 1);
    CameraOutputFormatList stored;
    mask.get_output_formats(stored);
    ASSERT_EQ(stored.getCount(), 1);
    EXPECT_STREQ(stored.item(0)->get_filename().c_str(), "/tmp/shadows.bmp");
    // Counted after the path was stored, so the difference below comes from the click alone.
    const int steps = Steps();
    Click(IDC_CO_REPLACE);
    EXPECT_TRUE(mask.get_output_overwrite());
    EXPECT_EQ(Steps(), steps + 1);
    undo.Undo();
    EXPECT_FALSE(mask.get_output_overwrite());
}
