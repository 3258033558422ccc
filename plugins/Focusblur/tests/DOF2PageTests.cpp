// The depth-of-field page in a property editor, driven by typed entries:
// what it stores (the aperture raised to its least), what it refuses, one
// undo step per store, its three curves and the switch of its menu.
#include "plugins/Focusblur/DOF2Filter.h"
#include "plugins/Focusblur/DOF2Handler.h"

#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "base/GSUSInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using editorpages::Prompts;

namespace
{
using DOF2Editor = editorpages::EditorPages;

// Ids by which the tests below address the page's entries in Number() and Enter(). They are plain
// numbers, so they have to be kept equal to the page's own.
enum : unsigned
{
    Aperture = 1000,
    FocusDistance = 1001,
    Accuracy = 1002,
    FocusRange = 1003,
};
} // namespace

// Three stages share one filter and one undo stack: five accepted entries, five refused ones, then
// five undos back to the defaults. Each stage relies on the state the one before it left.
TEST_F(DOF2Editor, EntriesAreStoredAsTheFilterTakesThemAndEachUndoesAlone)
{
    DOF2Filter filter;
    ASSERT_NE(Show(filter, DOF2Handler::gMetaClass_), nullptr);
    EXPECT_EQ(Number(Aperture), 100.0);
    EXPECT_EQ(Number(Accuracy), 2.0);
    // Each row pairs a typed text with the value the filter must then hold and a lambda that reads
    // it. The lambdas capture nothing, so they fit a plain function pointer; the accuracy is
    // widened to double to share its type.
    const struct
    {
        unsigned id;
        const char* text;
        double stored;
        double (*read)(const DOF2Filter&);
    } entries[] = {
        {Aperture, "50", 50, [](const DOF2Filter& f) { return f.get_ApertureSize(); }},
        // No aperture is narrower than a millionth.
        {Aperture, "0", 1e-6, [](const DOF2Filter& f) { return f.get_ApertureSize(); }},
        {FocusDistance, "250", 250, [](const DOF2Filter& f) { return f.get_FocusDistance(); }},
        {FocusRange, "20", 20, [](const DOF2Filter& f) { return f.get_FocusRange(); }},
        {Accuracy, "7", 7, [](const DOF2Filter& f) { return double(f.get_Accuracy()); }},
    };
    // Counted before the first entry, so that only the steps the entries add are compared.
    const int steps = Steps();
    for (const auto& e : entries)
    {
        EXPECT_TRUE(Enter(e.id, e.text)) << e.text;
        EXPECT_DOUBLE_EQ(e.read(filter), e.stored) << e.text;
    }
    // The aperture is typed twice, 50 and then 0, and makes two of the five steps: entries in the
    // same field aren't merged.
    EXPECT_EQ(Steps() - steps, 5);
    EXPECT_EQ(Prompts(), 0);

    // Refused with the framework's prompt, nothing stored.
    for (const auto& [id, text] : std::vector<std::pair<unsigned, const char*>>{{Accuracy, "0"},
                                                                                {Accuracy, "101"},
                                                                                {Accuracy, "2.5"},
                                                                                {Aperture, "1001"},
                                                                                {FocusRange, "-1"}})
    {
        Prompts() = 0;
        Enter(id, text);
        EXPECT_EQ(Prompts(), 1) << text;
        editor.get_current_handler()->set_data(*Page());
    }
    // The accepted 7 outlives the refused 0, 101 and 2.5.
    EXPECT_EQ(filter.get_Accuracy(), 7);
    EXPECT_EQ(Steps() - steps, 5);

    for (int i = 0; i < 5; ++i)
        undo.Undo();
    EXPECT_EQ(filter.get_ApertureSize(), 100.0);
    EXPECT_EQ(filter.get_FocusDistance(), 1000.0);
    EXPECT_EQ(filter.get_FocusRange(), 0.0);
    EXPECT_EQ(filter.get_Accuracy(), 2);
}

TEST_F(DOF2Editor, AFocusDistanceIsShownAndTypedInTheUsersUnitsAndKeptInSceneUnits)
{
    DOF2Filter filter;
    // The view units are global and outlast the test, so the former ones are kept here and put
    // back on its last line.
    const GSUSInfo::SUSViewInfo before = GSUSInfo::GetViewInfo();
    // Lengths shown in hundreds of scene units.
    GSUSInfo::SUSViewInfo hundreds = before;
    hundreds.view = GSUSInfo::ViewCustom;
    hundreds.custom = SUSUnit::Metres;
    hundreds.customRatio = 100;
    // Changed before the page is shown, so its first numbers already use them: 1000 scene units
    // read as 1000 / 100 = 10, and a typed 2.5 is stored as 2.5 * 100 = 250.
    GSUSInfo::SetViewInfo(hundreds);
    ASSERT_NE(Show(filter, DOF2Handler::gMetaClass_), nullptr);
    EXPECT_EQ(Number(FocusDistance), 10.0);
    EXPECT_TRUE(Enter(FocusDistance, "2.5"));
    EXPECT_DOUBLE_EQ(filter.get_FocusDistance(), 250.0);
    // The aperture is no length.
    EXPECT_EQ(Number(Aperture), 100.0);
    GSUSInfo::SetViewInfo(before);
}

TEST_F(DOF2Editor, ItsCurvesAreNamedByThePluginAndItsMenuSwitchesTheFilterOffUndoably)
{
    DOF2Filter filter;
    GEditorHandler* node = Show(filter, DOF2Handler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    TrackServiceCollection curves;
    node->map_tracks_to_dividers(&curves);
    std::vector<std::string> names;
    for (long i = 0; i < curves.getCount(); ++i)
        names.push_back(curves.at(i)->get_name().c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"Aperture Size", "Focus Distance", "Focus Range"}));
    // Compared by address: the curve has to be the filter's own track and not a copy.
    EXPECT_EQ(curves.at(0)->get_track(), &filter.m_ApertureSize_track);

    Command(*node, ID_PE_TURN_OFF);
    EXPECT_TRUE(filter.is_turnoff());
    undo.Undo();
    EXPECT_FALSE(filter.is_turnoff());
}
