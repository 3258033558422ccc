// The node of area contents in the property editor: its page on dialog
// 14176 with an editable caption, the wire-frame switch of seeded contents
// and the preview background shared with the material pages, rendered
// again only when the background that is used changed.
#include "app/object_nodes/nature/ContentsEditorHandlers.h"

#include "app/AppResource.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "app/shader_nodes/MaterialHandlers.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/viewports/GProjection.h"

#include <memory>

using editorpages::EditorPages;

namespace
{
/// Counts the preview command that the page's exchange runs.
class CountingContentsHandler : public ContentsEditorHandler
{
public:
    int previews = 0;
    void OnPreview() { ++previews; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingContentsHandler, ContentsEditorHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPreview)
END_MESSAGE_MAP()

struct ContentsNode : EditorPages
{
    ~ContentsNode() override
    {
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
        MaterialEditorHandler::use_background_color = kept;
        MaterialEditorHandler::background_color = keptColour;
    }
    int kept = MaterialEditorHandler::use_background_color;
    GFColor keptColour = MaterialEditorHandler::background_color;
};
} // namespace

TEST_F(ContentsNode, ThePageEditsTheCaptionAndTheWireModeOfSeededContentsOnly)
{
    GardenerContents seeded;
    GEditorHandler* node = Show(seeded, ContentsEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->get_menu_idr(), unsigned(IDR_PE_CONTENTS_MENU));
    ASSERT_NE(Page(), nullptr);
    EXPECT_FALSE(Control(IDC_REPRESENTATION_NAME)->GetStyle() & ES_READONLY);
    EXPECT_TRUE(Visible(IDC_CONTENTS_WIRE_MODE));
    EXPECT_NE(Text(IDC_REPRESENTATION_NAME).find("  :ON"), std::string::npos);
    EXPECT_EQ(Checked(IDC_CONTENTS_WIRE_MODE), 0);
    Click(IDC_CONTENTS_WIRE_MODE);
    ASSERT_EQ(node->get_data(*Page()), 1);
    EXPECT_TRUE(seeded.get_wire_mode());

    Contents plain;
    ASSERT_NE(Show(plain, ContentsEditorHandler::gMetaClass_), nullptr);
    EXPECT_FALSE(Visible(IDC_CONTENTS_WIRE_MODE));
}

TEST_F(ContentsNode, OnlyAChangeOfTheUsedBackgroundRendersThePreviewAgain)
{
    Contents contents;
    CountingContentsHandler node;
    node.set_object(&contents);
    std::unique_ptr<PEPage> page(node.get_editor(&editor));
    ASSERT_NE(page, nullptr);
    auto& shown = dynamic_cast<PEPageWithRepresentation&>(*page);
    ASSERT_NE(GEditorHandler::GetPreviewWnd(1), nullptr);
    MaterialEditorHandler::use_background_color = 0;
    MaterialEditorHandler::background_color = GFColor(RGB_Color(10, 20, 30));
    node.set_data(*page);

    // The colour alone, while the box is clear: no rendering.
    shown.background_button().set_color(RGB_Color(200, 100, 50));
    ASSERT_EQ(node.get_data(*page), 1);
    EXPECT_EQ(node.previews, 0);
    EXPECT_EQ(RGB_Color(MaterialEditorHandler::background_color), RGB_Color(200, 100, 50));

    // The box set: once; the same again: not.
    page->CheckDlgButton(IDC_REPRESENTATION_USE_BACKGROUND, BST_CHECKED);
    ASSERT_EQ(node.get_data(*page), 1);
    EXPECT_EQ(node.previews, 1);
    ASSERT_EQ(node.get_data(*page), 1);
    EXPECT_EQ(node.previews, 1);
    // Another colour while it is used: again.
    shown.background_button().set_color(RGB_Color(0, 0, 255));
    ASSERT_EQ(node.get_data(*page), 1);
    EXPECT_EQ(node.previews, 2);
    page->DestroyWindow();
}
