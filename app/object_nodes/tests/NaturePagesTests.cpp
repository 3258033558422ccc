// The pages the nature editors show, each through a handler of the tests:
// the contents' shadow switches, the oscillation of plant cells, blowing
// grass and the air-brush foliage of plants and tree contents. Refused
// entries show the framework's prompt and leave the object and the undo
// buffer as they were.
#include "app/object_nodes/nature/AirBrushShadowHandlers.h"
#include "app/object_nodes/nature/NaturePages.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "app/shader_nodes/SizeDensityPages.h"

#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/SamplePlants.h"
#include "scene3d/vegetation/TreeContents.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using editorpages::EditorPages;
using editorpages::Prompts;

namespace
{
/// Numbers by control, as a handler's object keeps them.
class PageValues : public GObject
{
public:
    // Operator[] adds a missing control with the value 0, so a field no test has set reads as 0,
    // and merely reading a field can make the map grow.
    std::map<unsigned, double> values;
    G_DECLARE_META()
};

/// Binds every field of a table to the values of the object.
class ValuesHandler : public TableEditorHandler
{
public:
    // Built on the first call and kept. It cannot be done in a constructor, because page_table()
    // is virtual and comes from the derived handler. The list is mutable since this method is
    // const.
    const std::vector<PageBinding>& bindings() const override
    {
        if (m_bindings.empty())
            for (const PageField& field : page_table().fields)
            {
                // Both functions capture the id by value, because they outlive this loop; a
                // captured reference would dangle.
                PageBinding b{field.controlId};
                const unsigned id = field.controlId;
                b.get = [id](GObject& o) { return static_cast<PageValues&>(o).values[id]; };
                b.set = [id](GObject& o, double v) { static_cast<PageValues&>(o).values[id] = v; };
                m_bindings.push_back(b);
            }
        return m_bindings;
    }

private:
    mutable std::vector<PageBinding> m_bindings;
};

// The three value classes add nothing but their own metaclass. They need it because a registrator
// pairs a handler with the metaclass of an object, and each page has its own handler.
class ShadowValues : public PageValues
{
public:
    G_DECLARE_META()
};
class OscillationValues : public PageValues
{
public:
    G_DECLARE_META()
};
class GrassValues : public PageValues
{
public:
    G_DECLARE_META()
};

// A handler here supplies just the page's table; ValuesHandler turns the table's fields into
// bindings.
class ShadowValuesHandler : public ValuesHandler
{
public:
    const PageTable& page_table() const override { return CastShadowPage::Table(); }
    G_DECLARE_META()
};
class OscillationValuesHandler : public ValuesHandler
{
public:
    const PageTable& page_table() const override { return CellOscillationsPage::Table(); }
    G_DECLARE_META()
};
class GrassValuesHandler : public ValuesHandler
{
public:
    const PageTable& page_table() const override { return BlowingGrassPage::Table(); }
    G_DECLARE_META()
};
} // namespace

// ValuesHandler declares no metaclass, so the three handlers name GEditorHandler as their parent,
// while the value classes chain through PageValues.
G_IMPLEMENT_META(PageValues, GObject, nullptr)
G_IMPLEMENT_META(ShadowValues, PageValues, nullptr)
G_IMPLEMENT_META(OscillationValues, PageValues, nullptr)
G_IMPLEMENT_META(GrassValues, PageValues, nullptr)
G_IMPLEMENT_META(ShadowValuesHandler, GEditorHandler, nullptr)
G_IMPLEMENT_META(OscillationValuesHandler, GEditorHandler, nullptr)
G_IMPLEMENT_META(GrassValuesHandler, GEditorHandler, nullptr)

namespace
{
// These objects are constructed before the tests run, so the handlers are registered by the time
// the first page is shown.
const GEditorRegistrator gShadowValuesEditor(&ShadowValuesHandler::gMetaClass_,
                                             &ShadowValues::gMetaClass_);
const GEditorRegistrator gOscillationValuesEditor(&OscillationValuesHandler::gMetaClass_,
                                                  &OscillationValues::gMetaClass_);
const GEditorRegistrator gGrassValuesEditor(&GrassValuesHandler::gMetaClass_,
                                            &GrassValues::gMetaClass_);

struct NaturePages : EditorPages
{
    /// Typed entries refused, each with one prompt, leaving `values` and
    /// the undo buffer as they were.
    void ExpectRefused(GObject& object, const GMetaClass& handler, PageValues& values,
                       std::initializer_list<std::pair<unsigned, const char*>> entries)
    {
        // Counted once around the whole list, so a step added by any refused entry shows at the
        // end.
        const int steps = Steps();
        for (const auto& [id, typed] : entries)
        {
            SCOPED_TRACE(typed);
            // Shown again for each entry, so that text refused before is not still standing in a
            // control.
            Show(object, handler);
            // Copied after the page is shown: filling a page reads through the bindings, which can
            // add zero entries to the map. An earlier copy could differ from the map although
            // nothing was typed.
            const auto before = values.values;
            const int prompts = Prompts();
            // Refused by the edit's range, or by the page's save.
            Enter(id, typed);
            EXPECT_EQ(Prompts(), prompts + 1) << id;
            EXPECT_EQ(values.values, before) << id;
        }
        EXPECT_EQ(Steps(), steps);
    }
};
} // namespace

TEST_F(NaturePages, CastShadowEnablesItsFlipboardCheckAtOnce)
{
    ShadowValues shadow;
    ASSERT_NE(Show(shadow, ShadowValuesHandler::gMetaClass_), nullptr);
    // The values start empty, so the first pass finds the box off, clicks nothing and checks the
    // opening state. The next two passes switch it on and off again.
    for (int on : {0, 1, 0})
    {
        SCOPED_TRACE(on);
        // A click toggles the box, so it is made only when the state differs from the wanted one.
        if (Checked(IDC_CS_CAST_SHADOW) != on)
            Click(IDC_CS_CAST_SHADOW);
        EXPECT_EQ(Enabled(IDC_CS_SHADOW_FLIPBOARD), on == 1);
        EXPECT_EQ(shadow.values[IDC_CS_CAST_SHADOW], on);
        // The other row follows its own switch only.
        EXPECT_FALSE(Enabled(IDC_CS_REFLECTIONS_FLIPBOARD));
    }
}

TEST_F(NaturePages, AnOscillationsAzimuthIsWithinTheFullTurn)
{
    OscillationValues swing;
    ASSERT_NE(Show(swing, OscillationValuesHandler::gMetaClass_), nullptr);
    // 360 and 10000 are accepted, while one more of each, 361 and 10001, is refused below.
    ASSERT_TRUE(Enter(IDC_CO_AZIMUTH, "360"));
    ASSERT_TRUE(Enter(IDC_CO_CHAOS, "10000"));
    EXPECT_DOUBLE_EQ(swing.values[IDC_CO_AZIMUTH], 360);
    // The same object is passed twice: once to be shown, once for its values to be compared.
    ExpectRefused(swing, OscillationValuesHandler::gMetaClass_, swing,
                  {{IDC_CO_AZIMUTH, "361"}, {IDC_CO_CHAOS, "10001"}});
}

TEST_F(NaturePages, BlowingGrassGreysItsWavesAtOnceButNotTheSeed)
{
    GrassValues grass;
    // Fields left out here read as 0, which the noise sources and the period refuse, as the
    // entries at the end show. They get acceptable numbers first, so that clicking the box is not
    // held up by them.
    grass.values[IDC_BG_BLOW] = 1;
    grass.values[IDC_BG_PERIOD] = 25;
    grass.values[IDC_BG_NOISE_SOURCES] = 4;
    grass.values[IDC_BG_TIME_SCALE] = 1;
    grass.values[IDC_BG_WAVE_LENGTH] = 1;
    ASSERT_NE(Show(grass, GrassValuesHandler::gMetaClass_), nullptr);
    // The seed is left out of this list because it stays enabled in both states.
    const unsigned waves[] = {IDC_BG_WAVE_LENGTH,   IDC_BG_TIME_SCALE, IDC_BG_DEFLECTION,
                              IDC_BG_NOISE_SOURCES, IDC_BG_PERIOD,     IDC_BG_AMPLITUDE,
                              IDC_BG_STRENGTH,      IDC_BG_AZIMUTH};
    // The page opens with blowing on, so the first click turns it off and the second turns it on.
    for (int on : {0, 1})
    {
        SCOPED_TRACE(on);
        Click(IDC_BG_BLOW);
        EXPECT_EQ(grass.values[IDC_BG_BLOW], on);
        for (unsigned id : waves)
            EXPECT_EQ(Enabled(id), on == 1) << id;
        EXPECT_TRUE(Enabled(IDC_BG_SEED));
    }
    // The noise sources refuse 0 and 101. The period refuses 0 and the fraction 2.5, though it
    // began at 25.
    ExpectRefused(grass, GrassValuesHandler::gMetaClass_, grass,
                  {{IDC_BG_NOISE_SOURCES, "0"},
                   {IDC_BG_NOISE_SOURCES, "101"},
                   {IDC_BG_PERIOD, "0"},
                   {IDC_BG_PERIOD, "2.5"}});
}

TEST_F(NaturePages, AirBrushFoliageTakesItsRangesAndNamesItsChannels)
{
    // The plant is released through GStreamableDestroyer and not by a plain delete.
    std::unique_ptr<Plant, GStreamableDestroyer> plant(SamplePlants::Build(0));
    TreeContents trees;
    // The pointers reach the two fields directly, so one loop can check plants and tree contents
    // without going through the handlers being tested.
    struct Row
    {
        GObject* object;
        const GMetaClass* handler;
        double* density;
        double* shadow;
    } rows[] = {{plant.get(), &AirBrushShadowHandler::gMetaClass_, &plant->foliage_density,
                 &plant->foliage_shadow_density},
                {&trees, &AirBrushShadowInAreaHandler::gMetaClass_, &trees.foliage_density,
                 &trees.foliage_shadow_density}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.handler->getName());
        // A node made by class name, apart from the one Show opens. It must come already bound to
        // its object, and it serves below for the names of the channels.
        std::unique_ptr<GEditorHandler> node(
            GEditorHandler::CreateByClassName(row.handler->getName(), row.object));
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->get_object(), row.object);
        ASSERT_NE(Show(*row.object, *row.handler), nullptr);
        // 10 and 1 are accepted as typed; 10.5 and 1.1 are refused in the loop below.
        ASSERT_TRUE(Enter(IDC_AB_DENSITY, "10"));
        ASSERT_TRUE(Enter(IDC_AB_SHADOW, "1"));
        *row.shadow = 0.5;
        const int steps = Steps();
        for (const auto& [id, typed] :
             {std::pair{IDC_AB_DENSITY, "10.5"}, std::pair{IDC_AB_SHADOW, "1.1"}})
        {
            // Showing the object again also brings the 0.5, written straight into the field, onto
            // the page. Otherwise the page could still hold the typed 1.
            Show(*row.object, *row.handler);
            const int prompts = Prompts();
            EXPECT_FALSE(Enter(id, typed));
            EXPECT_EQ(Prompts(), prompts + 1);
        }
        EXPECT_DOUBLE_EQ(*row.density, 10);
        // 0.5 is neither the accepted 1 nor the refused 1.1, so an entry cut down to 1 instead of
        // refused would show here.
        EXPECT_DOUBLE_EQ(*row.shadow, 0.5);
        EXPECT_EQ(Steps(), steps);

        TrackServiceCollection channels;
        // The names are compared exactly, with the blank at their end, and in this order.
        node->map_tracks_to_dividers(&channels);
        ASSERT_EQ(channels.getCount(), 2);
        EXPECT_STREQ(channels.at(0)->get_name(), "Foliage ");
        EXPECT_STREQ(channels.at(1)->get_name(), "Foliage Shadow ");
    }
    // Each keeps only its own class.
    AirBrushShadowHandler onPlants;
    // Handing a handler the other class leaves it with a null object, not with one of the wrong
    // type. The check runs both ways.
    onPlants.set_object(&trees);
    EXPECT_EQ(onPlants.get_object(), nullptr);
    AirBrushShadowInAreaHandler inAreas;
    inAreas.set_object(plant.get());
    EXPECT_EQ(inAreas.get_object(), nullptr);
}

TEST_F(NaturePages, TreeContentsHaveTheAirBrushNodeOnlyWithTheirFlag)
{
    TreeContents trees;
    // On first, then off: the second showing must also drop the node that the first one had.
    for (int flag : {1, 0})
    {
        SCOPED_TRACE(flag);
        trees.air_brush = flag;
        Show(trees, TreeContentsEditorHandler::gMetaClass_);
        GEditorHandler* node = Node(AirBrushShadowInAreaHandler::gMetaClass_);
        EXPECT_EQ(node != nullptr, flag == 1);
        // On the pass without the flag the node is null, so its object is asked for only when
        // there is one.
        if (node)
        {
            EXPECT_EQ(node->get_object(), &trees);
        }
    }
}
