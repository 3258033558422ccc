// The "Function Plot" page over a real library file: the page edits a
// copy, and the entry changes only when the page's data is taken.
#include "plugins/Sproutgram/FunctionPlotPage.h"

#include "app/browsers/GObjectLibraryViewer.h"
#include "app/browsers/LibraryObjectPages.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/PropertiesEditor.h"
#include "gui/ODBPlacement.h"

#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct FunctionPlotLibrary : commandtest::SceneFixture
{
    FunctionPlotLibrary()
    {
        {
            ObjectDatabase make(file.c_str(), IO_ReadWrite);
            FunctionOnGrid rising(2, 0.0f);
            rising.values[1] = 1.0f;
            make.append_object(&rising, GResourcePath(), "Rising", nullptr);
        }
        EXPECT_TRUE(library.open(file.c_str(), IO_ReadWrite));
        before = PropertiesEditor::set_editor(&editor);
        EXPECT_TRUE(editor.CreateEditorWindow(main));
        editor.ShowWindow(SW_SHOW);
        editor.set_new_object(G3D_Object::Scene(), false, true);
    }
    ~FunctionPlotLibrary() override
    {
        editor.DestroyWindow();
        PropertiesEditor::set_editor(before);
        undo.flush();
        ODBObjectPropertiesHandler::reset_editable_property();
        library.close();
    }
    void Open(const char* name)
    {
        LibraryViewerNotice notice{library.get_server(),
                                   library.get_mediator(GResourcePath(), name)};
        ResourceFile::EvokeCallback(GObjectLibraryViewer::Reason_ItemClicked, &notice);
        mrvtest::PumpPendingMessages();
    }
    FunctionOnGridHandler* Handler()
    {
        GEditorHandler* found = editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*) { return !g_cast<FunctionOnGridHandler>(&h); }, nullptr);
        if (found)
            editor.make_current(found);
        return static_cast<FunctionOnGridHandler*>(found);
    }
    std::vector<float> Stored(const char* name)
    {
        ObjectDatabase reread(file.c_str(), IO_Read);
        GOwned<GStreamable> stored(reread.get_object(GResourcePath(), name));
        auto* plot = g_cast<FunctionOnGrid>(stored.get());
        return plot ? plot->values : std::vector<float>{};
    }

    mrvtest::ScratchFolder scratch{"function-plots"};
    std::string file = scratch.file("plots.odb");
    ObjectDatabase library;
    PropertiesEditor editor;
    PropertiesEditor* before = nullptr;
};

TEST_F(FunctionPlotLibrary, ThePageEditsACopyThatReachesTheLibraryWhenItsDataIsTaken)
{
    Open("Rising");
    FunctionOnGridHandler* handler = Handler();
    ASSERT_NE(handler, nullptr);
    auto* page = dynamic_cast<FunctionPlotPage*>(editor.get_current_page());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->function, nullptr);
    EXPECT_EQ(page->function->values, (std::vector<float>{0, 1}));
    EXPECT_NE(page->function.get(), handler->get_object());
    EXPECT_NE(page->GetDlgItem(1484), nullptr);

    page->function->values = {0.5f, 0.25f, 1.0f};
    EXPECT_EQ(Stored("Rising"), (std::vector<float>{0, 1})) << "nothing before the data is taken";
    EXPECT_EQ(g_cast<FunctionOnGrid>(handler->get_object())->values, (std::vector<float>{0, 1}));
    ASSERT_EQ(handler->get_data(*page), 1);
    EXPECT_EQ(Stored("Rising"), (std::vector<float>{0.5f, 0.25f, 1.0f}));
}
} // namespace
