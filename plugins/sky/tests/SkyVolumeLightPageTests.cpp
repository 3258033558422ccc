// The volumetric light's pages driven by messages in a property editor:
// its values by their conversions, refusals, one undo step per store, its
// curves, and the lights list, which follows the scene's lights and keeps
// no entry of a light deleted and brought back by undo.
#include "plugins/sky/SkyEditorHandlers.h"
#include "plugins/sky/SkyModule.h"
#include "plugins/sky/SkyVolumeLightPages.h"
#include "plugins/sky/VolumetricHazeFilter.h"

#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "app/viewports/SceneCommands.h"
#include "gui/NamesMapper.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace
{
// Sends text and mouse clicks to the property pages of a VolumetricHazeFilter and reads the effect
// back from the filter, the undo steps and the list box. A test opens a page with Show(), and
// Items() and Toggle() then act on whatever page is current. After the scene's lights change, the
// page has to be shown again before its items are read. The names mapper is shared state, so the
// fixture resets it both before loading the module's names and at the end.
struct VolumeLightPages : editorpages::EditorPages
{
    VolumeLightPages()
    {
        NamesMapper::Reset();
        NamesMapper::InitializeFromMXM(g_hSkyModule, 64500);
    }
    ~VolumeLightPages() override
    {
        // The filter shown is a local of the test body and is gone by now, so the editor is given
        // no object first.
        editor.set_new_object(nullptr, false, true);
        NamesMapper::Reset();
    }
    UniformLightSource3D* AddLight(const char* label)
    {
        auto* light = new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(0, 0, 10),
                                               Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
        light->set_label(label);
        G3D_Object::Scene()->insert(light);
        // The light is already in the scene; the pointer returned serves to name it later, as when
        // the lamp is deleted.
        return light;
    }
    /// The lights page's items and whether each is selected.
    std::vector<std::pair<std::string, bool>> Items()
    {
        // With another page current the result is empty, so a comparison fails instead of reading
        // through null.
        auto* page = dynamic_cast<SkyLightListPage*>(Page());
        std::vector<std::pair<std::string, bool>> items;
        if (!page)
            return items;
        for (int i = 0; i < page->list().GetCount(); ++i)
        {
            CString text;
            page->list().GetText(i, text);
            // GetSel returns a negative value on error; testing for more than 0 keeps that from
            // counting as selected.
            items.emplace_back((const char*)text, page->list().GetSel(i) > 0);
        }
        return items;
    }
    /// Item `i` clicked with Ctrl, as a user toggles it.
    void Toggle(int i)
    {
        auto* page = dynamic_cast<SkyLightListPage*>(Page());
        ASSERT_NE(page, nullptr);
        GListBoxCtrl& list = page->list();
        ::SetFocus(list.m_hWnd);
        CRect r;
        list.GetItemRect(i, &r);
        // With Ctrl held, a click changes this item alone and keeps the others' selection. The
        // point lies 2 pixels inside the item's corner, in the list's own coordinates.
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL,
                         MAKELPARAM(r.left + 2, r.top + 2));
        // The left button is up by this message, so only the Ctrl flag remains.
        list.SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(r.left + 2, r.top + 2));
        ::SetFocus(editor.m_hWnd);
    }
    std::vector<std::string> Excluded(const VolumetricHazeFilter& f)
    {
        // References that no longer lead to an object are left out, so an empty result does not
        // prove that the filter's own list is empty.
        std::vector<std::string> labels;
        for (const LightReference& r : f.excluded_lights())
            if (r.object())
                labels.emplace_back(r.object()->get_label());
        return labels;
    }
};
} // namespace

TEST_F(VolumeLightPages, TheParametersStoreByTheirConversionsAndRefuseWhatIsOutOfRange)
{
    VolumetricHazeFilter filter;
    ASSERT_NE(Show(filter, VolumeHazeHandler::gMetaClass_), nullptr);
    const int steps = Steps();
    // The page takes degrees and the filter keeps radians: 180 is stored as pi.
    ASSERT_TRUE(Enter(1086, "180"));
    EXPECT_NEAR(filter.m_glow_radius, std::numbers::pi, 1e-6);
    ASSERT_TRUE(Enter(1075, "200"));
    EXPECT_EQ(filter.m_min_steps, 200.0f);
    EXPECT_EQ(Steps(), steps + 2);
    // A refused value leaves the filter at 200 and shows a prompt.
    EXPECT_FALSE(Enter(1075, "5"));
    EXPECT_EQ(filter.m_min_steps, 200.0f);
    EXPECT_GT(editorpages::Prompts(), 0);
    editor.get_current_handler()->set_data(*Page());
    // Two accepted entries made two steps, so two undos bring the glow radius back to 0.1; the
    // refused 5 added none.
    undo.Undo();
    undo.Undo();
    EXPECT_NEAR(filter.m_glow_radius, 0.1f, 1e-7);

    TrackServiceCollection curves;
    editor.get_current_handler()->map_tracks_to_dividers(&curves);
    // Asserted, because the indices used below go up to 18, the last of 19.
    ASSERT_EQ(curves.getCount(), 19);
    EXPECT_STREQ(curves.at(0)->get_name().c_str(), " Ambient Brightness");
    EXPECT_STREQ(curves.at(4)->get_name().c_str(), "Ambient Color Red");
    // The altitudes' items edit their own tracks.
    EXPECT_STREQ(curves.at(17)->get_name().c_str(), "Min Altitude ");
    EXPECT_EQ(curves.at(17)->get_track(), &filter.m_min_h_track);
    EXPECT_EQ(curves.at(18)->get_track(), &filter.m_max_h_track);
}

TEST_F(VolumeLightPages, TheLightsListExcludesLightsAndSurvivesADeletedLightAndItsUndo)
{
    UniformLightSource3D* lamp = AddLight("lamp");
    AddLight("torch");
    VolumetricHazeFilter filter;
    ASSERT_NE(Show(filter, VolumeLightsListHandler::gMetaClass_), nullptr);
    using Shown = std::vector<std::pair<std::string, bool>>;
    // A selected item is a light that the filter takes in, so a new filter shows both selected and
    // excludes none.
    EXPECT_EQ(Items(), (Shown{{"lamp", true}, {"torch", true}}));
    EXPECT_TRUE(filter.excluded_lights().empty());

    const int steps = Steps();
    // Deselecting the lamp stores it as excluded, in one undo step.
    Toggle(0);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Excluded(filter), std::vector<std::string>{"lamp"});

    // The lamp deleted: no item of it, no excluded entry that reads.
    auto* deletion = new DeleteCommand;
    G3D_Object* target = lamp;
    deletion->Set(target, SelectionCommand::KeepSelection);
    ASSERT_TRUE(deletion->Do());
    ASSERT_NE(Show(filter, VolumeLightsListHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Items(), (Shown{{"torch", true}}));
    // The filter may keep its entry for the deleted lamp, as long as that entry reads as null or
    // still leads to the lamp.
    for (const LightReference& r : filter.excluded_lights())
        EXPECT_EQ(r.get() == nullptr || r.object() == lamp, true);
    // The deletion undone: the lamp is back, switched on last, still
    // left out.
    undo.Undo();
    ASSERT_NE(Show(filter, VolumeLightsListHandler::gMetaClass_), nullptr);
    // The lamp returns behind the torch, so its index is now 1, and it is still unselected because
    // its exclusion outlived the deletion.
    EXPECT_EQ(Items(), (Shown{{"torch", true}, {"lamp", false}}));
    // Selecting the lamp again removes its entry, which leaves the exclusion list empty.
    Toggle(1);
    EXPECT_TRUE(filter.excluded_lights().empty());
}
