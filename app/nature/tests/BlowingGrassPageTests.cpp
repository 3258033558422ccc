// The wind in a meadow's grass on its page: compass azimuths stored a
// quarter turn ahead within (-180, 180], the wave period as 15 over the
// wave speed, the wave length in thousandths (also on its curve), the
// wave fields greyed while the grass does not blow, counts out of range
// refused with the block unchanged.
#include "app/nature/BlowingGrassHandlers.h"

#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/object_editors/tests/EditorPageFixture.h"
#include "scene3d/vegetation/GrassDialogData.h"
#include "scene3d/vegetation/MeadowContents.h"
#include "scene3d/vegetation/WindInTheGrass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using editorpages::EditorPages;
using editorpages::Prompts;

namespace
{
/// The node on a meadow and its page inside the editor's window.
struct BlowingGrass : EditorPages
{
    BlowingGrass()
    {
        node.reset(GEditorHandler::CreateByClassName("BlowingGrassEditorHandler", &meadow));
        if (node)
            page.reset(node->get_editor(&editor));
        if (page)
            node->set_data(*page);
    }
    ~BlowingGrass() override
    {
        if (page)
            page->DestroyWindow();
    }
    LightBreezeInTheGrass& wind()
    {
        return *g_cast<LightBreezeInTheGrass>(meadow.get_grass().get_wind());
    }
    /// Typed into the page and applied; the handler's answer.
    int Apply(unsigned id, const char* text)
    {
        page->SetDlgItemText(int(id), text);
        return node->get_data(*page);
    }
    double Shown(unsigned id)
    {
        node->set_data(*page);
        CString text;
        page->GetDlgItemText(int(id), text);
        return std::stod(static_cast<const char*>(text));
    }
    bool Enabled(unsigned id) { return page->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }

    MeadowContents meadow;
    std::unique_ptr<GEditorHandler> node;
    std::unique_ptr<PEPage> page;
};
} // namespace

TEST_F(BlowingGrass, AzimuthsPeriodsAndWaveLengthsAreStoredInTheWindsUnits)
{
    ASSERT_NE(page, nullptr);
    const struct
    {
        const char* typed;
        double stored;
    } turns[] = {{"0", 90.0}, {"180", -90.0}, {"90", 180.0}, {"300", 30.0}};
    for (const auto& turn : turns)
    {
        SCOPED_TRACE(turn.typed);
        ASSERT_EQ(Apply(IDC_BG_AZIMUTH, turn.typed), 1);
        EXPECT_DOUBLE_EQ(wind().get_azimuth(), turn.stored);
        EXPECT_NEAR(Shown(IDC_BG_AZIMUTH), std::stod(turn.typed), 1e-9);
    }
    for (const auto& [stored, shown] : {std::pair{-90.0, 180.0}, std::pair{90.0, 0.0}})
    {
        wind().set_azimuth(stored);
        EXPECT_NEAR(Shown(IDC_BG_AZIMUTH), shown, 1e-9) << stored;
    }

    ASSERT_EQ(Apply(IDC_BG_PERIOD, "30"), 1);
    EXPECT_DOUBLE_EQ(wind().get_velocity(), 0.5);
    EXPECT_NEAR(Shown(IDC_BG_PERIOD), 30.0, 0);
    // A still wave shows the longest period rather than an infinite one.
    wind().set_velocity(0.0);
    EXPECT_NEAR(Shown(IDC_BG_PERIOD), 10000.0, 0);

    ASSERT_EQ(Apply(IDC_BG_WAVE_LENGTH, "250"), 1);
    EXPECT_DOUBLE_EQ(wind().get_length(), 0.25);
    TrackServiceCollection items;
    node->map_tracks_to_dividers(&items);
    const char* const names[] = {"Wave Length", "Amplitude", "Normal",
                                 "Time Scale ", "Strength",  "Azimuth "};
    ASSERT_EQ(items.getCount(), long(std::size(names)));
    for (long i = 0; i < items.getCount(); ++i)
        EXPECT_STREQ(items.at(i)->get_name().c_str(), names[i]) << i;
    TrackServiceItem& length = *items.at(0);
    length.get_track()->set_key_from_object(0);
    EXPECT_NEAR(length.get_divider()->get_value(length.get_track(), 0), 250.0, 1e-9);
}

TEST_F(BlowingGrass, StillGrassGreysTheWavesButNotTheSeedAndCountsOutOfRangeAreRefused)
{
    ASSERT_NE(page, nullptr);
    const unsigned waves[] = {IDC_BG_AZIMUTH,    IDC_BG_WAVE_LENGTH,   IDC_BG_TIME_SCALE,
                              IDC_BG_DEFLECTION, IDC_BG_NOISE_SOURCES, IDC_BG_PERIOD,
                              IDC_BG_AMPLITUDE,  IDC_BG_STRENGTH};
    for (bool blowing : {true, false})
    {
        SCOPED_TRACE(blowing);
        wind().switch_on(blowing);
        node->set_data(*page);
        for (unsigned id : waves)
            EXPECT_EQ(Enabled(id), blowing) << id;
        EXPECT_TRUE(Enabled(IDC_BG_SEED));
    }

    wind().switch_on(true);
    node->set_data(*page);
    ASSERT_EQ(Apply(IDC_BG_NOISE_SOURCES, "100"), 1);
    for (const char* typed : {"101", "0", "2.5"})
    {
        SCOPED_TRACE(typed);
        node->set_data(*page);
        const int prompts = Prompts();
        EXPECT_EQ(Apply(IDC_BG_NOISE_SOURCES, typed), 0);
        EXPECT_EQ(Prompts(), prompts + 1);
        EXPECT_EQ(wind().get_n_sources(), 100);
    }
    // Only meadows.
    GObject other;
    node->set_object(&other);
    EXPECT_EQ(node->get_object(), nullptr);
    EXPECT_EQ(node->get_data(*page), 0);
}
