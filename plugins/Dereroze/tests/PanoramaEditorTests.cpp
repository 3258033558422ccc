// The panorama in the property editor: its tree holds the panorama page,
// the move page and its cameras' rendering, composer and output pages; a
// width typed once on its rendering page gives all six faces that square
// picture; a face camera's pages show read-only. The tree is kept as
// build/screenshots/panorama-editor.png.
#include "plugins/Dereroze/Dereroze.h"
#include "plugins/Dereroze/DererozeCreation.h"
#include "plugins/Dereroze/DererozeModule.h"
#include "plugins/Dereroze/PanoramaHandlers.h"
#include "plugins/Dereroze/PanoramaPage.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "app/viewports/ManipulatorHandlers.h"
#include "gui/NamesMapper.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/G3D_Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr unsigned kWidth = 10024, kHeight = 10025;
/// A module's names of its classes.
constexpr unsigned kModuleNames = 64500;

struct PanoramaEditor : editorpages::EditorPages
{
    PanoramaEditor()
    {
        // The nodes' names, as the program reads them.
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE_LAYOUTS);
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE_OBJECT_PAGES);
        NamesMapper::InitializeFromMXM(g_hDererozeModule, kModuleNames);
        PanoramaCreator().create_it();
        for (G3D_Object_Traverser it(G3D_Object::Scene(), true); it(); ++it)
            if (auto* d = g_cast<Dereroze>(it.object()))
                panorama = d;
    }
    ~PanoramaEditor() override { editor.set_new_object(nullptr, false, true); }
    /// The classes of the root's children, in order.
    std::vector<std::string> Nodes()
    {
        std::vector<std::string> names;
        GEditorHandler* root = editor.get_root_handler();
        GEditorHandlerCollection* children = root ? root->get_subnodes() : nullptr;
        for (long i = 0; children && i < children->getCount(); ++i)
            names.push_back(children->at(i)->getClassName());
        return names;
    }
    Dereroze* panorama = nullptr;
};

} // namespace

TEST_F(PanoramaEditor, ItsTreeHoldsItsPagesAndItsRenderingPageSetsAllSixFaces)
{
    ASSERT_NE(panorama, nullptr);
    editor.set_new_object(panorama, false, true);
    EXPECT_EQ(Nodes(), (std::vector<std::string>{"PanoramaTypeHandler", "ShiftHandler",
                                                 "PanoramaRenderHandler", "GCameraZBufferHandler",
                                                 "GCameraOutputHandler"}));
    ASSERT_NE(Node(PanoramaTypeHandler::gMetaClass_), nullptr);
    EXPECT_NE(dynamic_cast<PanoramaTypePage*>(Page()), nullptr);
    EXPECT_TRUE(mrvtest::KeepWindowScreenshot(editor.m_hWnd, "panorama-editor.png"));

    ASSERT_NE(Node(PanoramaRenderHandler::gMetaClass_), nullptr);
    EXPECT_FALSE(Enabled(kHeight)) << "the width alone sets the square";
    ASSERT_TRUE(Enter(kWidth, "512"));
    for (int face = 0; face < Dereroze::kFaces; ++face)
    {
        unsigned long w = 0, h = 0;
        panorama->camera(face)->get_viewport_resolution(&w, &h);
        EXPECT_EQ(w, 512u) << face;
        EXPECT_EQ(h, 512u) << face;
    }

    // A face camera's pages are the camera's, shown disabled.
    editor.set_new_object(panorama->camera(2), false, true);
    for (const GMetaClass* page :
         {&GCamForPanoramaRenderHandler::gMetaClass_, &GCamForPanoramaOutputHandler::gMetaClass_,
          &GCamForPanoramaZBufferHandler::gMetaClass_, &GCamForPanoramaViewportHandler::gMetaClass_,
          &PanoramaPositionTargetHandler::gMetaClass_})
    {
        SCOPED_TRACE(page->getName());
        ASSERT_NE(Node(*page), nullptr);
        ASSERT_NE(Page(), nullptr);
        EXPECT_FALSE(Page()->IsWindowEnabled());
    }
    ASSERT_NE(Node(GCamForPanoramaRenderHandler::gMetaClass_), nullptr);
    EXPECT_FALSE(Enabled(kWidth));
}
