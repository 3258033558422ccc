// The background picture filter's nodes: the options page's values into
// the filter, refused entries with the prompt and no step, the curves'
// names, the switch and its label, a fresh options node at every rebuild,
// and objects of other classes left out.
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/cameras/BackgroundHandlers.h"
#include "app/pages/ImageLocationPage.h"

#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "gui/NamesMapper.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/filters/SceneFilters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
struct BackgroundNodes : SceneFixture
{
    BackgroundNodes()
    {
        // The node names of the application's table.
        CString names;
        EXPECT_TRUE(names.LoadString(IDS_NAMES_TABLE_OBJECT_PAGES));
        NamesMapper::Initialize(names);
        EXPECT_TRUE(editor.CreateEditorWindow(main));
        editor.ShowWindow(SW_SHOW);
        editor.set_new_object(&filter, false, true);
    }
    ~BackgroundNodes() override
    {
        editor.DestroyWindow();
        undo.flush();
    }
    GEditorHandler* Root() { return editor.get_root_handler(); }
    GEditorHandler* Options()
    {
        GEditorHandlerCollection* children = Root() ? Root()->get_subnodes() : nullptr;
        return children && children->getCount() == 1 ? children->at(0) : nullptr;
    }
    TablePEPage* ShowOptions()
    {
        if (GEditorHandler* options = Options())
            editor.make_current(options);
        return dynamic_cast<TablePEPage*>(editor.get_current_page());
    }
    bool Enter(unsigned id, const char* text)
    {
        CWnd* edit = editor.get_current_page()->GetDlgItem(int(id));
        auto* control = dynamic_cast<GNumEditCtrl*>(CWnd::FromHandlePermanent(edit->m_hWnd));
        EXPECT_NE(control, nullptr);
        if (!control)
            return false;
        ::SetFocus(edit->m_hWnd);
        edit->SetWindowText(text);
        return control->execute_command(false);
    }
    /// The node's text as the tree shows it.
    static std::string Label(GEditorHandler* handler)
    {
        return std::string((const char*)handler->get_node_text());
    }
    int Steps() const { return undo.get_current() + 1; }

    BackgroundFilter filter;
    PropertiesEditor editor;
};
} // namespace

TEST_F(BackgroundNodes, ThePictureNodeHoldsAFreshOptionsNodeAndKeepsOnlyABackgroundFilter)
{
    ASSERT_NE(dynamic_cast<BackgroundPictureHandler*>(Root()), nullptr);
    EXPECT_EQ(Label(Root()).rfind("Background Picture", 0), 0u) << Label(Root());
    GEditorHandler* options = Options();
    ASSERT_NE(dynamic_cast<BackgroundFilterHandler*>(options), nullptr);
    EXPECT_EQ(options->get_object(), &filter);
    EXPECT_EQ(Label(options), "Background Options");
    EXPECT_EQ(options->get_menu_idr(), unsigned(IDR_PE_COPY_PASTE_MENU));
    EXPECT_EQ(Root()->get_menu_idr(), unsigned(IDR_PE_FOG_MENU));
    Root()->refresh_subtree();
    ASSERT_NE(Options(), nullptr);
    EXPECT_EQ(Options()->get_object(), &filter);

    FogRFilter fog;
    BackgroundPictureHandler picture;
    picture.set_object(&filter);
    picture.set_object(&fog);
    EXPECT_EQ(picture.get_object(), &filter);
    BackgroundFilterHandler values;
    values.set_object(&fog);
    EXPECT_EQ(values.get_object(), nullptr);
}

TEST_F(BackgroundNodes, DepthAndTransparencyReachTheFilterAndRefusedEntriesLeaveIt)
{
    TablePEPage* page = ShowOptions();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Enter(IDC_BACKGROUND_DEPTH, "500"));
    ASSERT_TRUE(Enter(IDC_BACKGROUND_TRANSPARENCY, "0.25"));
    EXPECT_EQ(filter.get_Depth(), 500.0);
    EXPECT_EQ(filter.get_TransPower(), 0.25);
    EXPECT_EQ(Steps(), 2);

    const struct
    {
        unsigned id;
        const char* text;
    } refused[] = {{IDC_BACKGROUND_DEPTH, "-1"}, {IDC_BACKGROUND_TRANSPARENCY, "2"}};
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.text);
        mrvtest::MessageBoxAnswer prompts(IDOK);
        EXPECT_FALSE(Enter(r.id, r.text));
        EXPECT_FALSE(prompts.boxes().empty());
        EXPECT_EQ(filter.get_Depth(), 500.0);
        EXPECT_EQ(filter.get_TransPower(), 0.25);
        EXPECT_EQ(Steps(), 2);
        editor.get_current_handler()->set_data(*editor.get_current_page());
    }
    // The switches and the key colour go the same way.
    page = ShowOptions();
    ASSERT_NE(page, nullptr);
    page->value_of(IDC_BACKGROUND_PREPROCESS)->number = 0;
    page->value_of(IDC_BACKGROUND_POSTPROCESS)->number = 1;
    page->value_of(IDC_BACKGROUND_USE_KEY_COLOR)->number = 0;
    page->value_of(IDC_BACKGROUND_KEY_COLOR)->colour = RGB_Color(1, 2, 3);
    page->UpdateData(FALSE);
    ASSERT_EQ(editor.get_current_handler()->get_data(*page), 1);
    EXPECT_FALSE(filter.get_apply_before());
    EXPECT_TRUE(filter.get_apply_after());
    EXPECT_FALSE(filter.get_use_key_color());
    EXPECT_EQ(filter.get_key_color(), RGB_Color(1, 2, 3));
}

TEST_F(BackgroundNodes, TheCurvesAreNamedPictureDepthAndTransparency)
{
    ASSERT_NE(Options(), nullptr);
    TrackServiceCollection items;
    Options()->map_tracks_to_dividers(&items);
    ASSERT_EQ(items.getCount(), 2);
    EXPECT_EQ(std::string(items.at(0)->get_name().c_str()), "Picture Depth");
    EXPECT_EQ(std::string(items.at(1)->get_name().c_str()), "Transparency ");
    EXPECT_EQ(items.at(0)->get_track(), &filter.depth_track());
    EXPECT_EQ(items.at(1)->get_track(), &filter.transparency_track());
}

TEST_F(BackgroundNodes, DisableSwitchesTheFilterOffWithTheLabelEndingInOff)
{
    ASSERT_NE(Root(), nullptr);
    editor.make_current(Root());
    editor.SendMessage(WM_COMMAND, ID_PE_TURN_OFF, 0);
    EXPECT_TRUE(filter.is_turnoff());
    const std::string off = Label(editor.get_current_handler());
    ASSERT_GE(off.size(), 5u);
    EXPECT_EQ(off.substr(off.size() - 5), " :OFF") << off;
    editor.SendMessage(WM_COMMAND, ID_PE_TURN_OFF, 0);
    EXPECT_FALSE(filter.is_turnoff());
    const std::string on = Label(editor.get_current_handler());
    EXPECT_EQ(on.find(":OFF"), std::string::npos) << on;
}
