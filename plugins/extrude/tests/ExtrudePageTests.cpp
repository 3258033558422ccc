// The displacement shader's page driven by messages: the shader's values
// shown, a zero level outside [0, 1] refused with the shader unchanged, a
// newly checked "Invert Colors" applied with the bump value of the new
// sign, the two edits bound to their tracks, and the handler keeping only
// displacement shaders; the shader's node with the mapping and the
// amplitude as its children.
#include "plugins/extrude/ExtrudePages.h"
#include "plugins/extrude/ExtrudeShader.h"

#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/shaders/StockShaders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
// Gives each test a shader with known values and a real page inside a host window, already filled
// by set_data. If the page cannot be created it stays null, which is why the tests assert it
// first.
struct ExtrudePageStage : ::testing::Test
{
    ExtrudePageStage()
    {
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200,
                                  nullptr, nullptr));
        // With the default filtering method and no inversion this amplitude stores the bump value
        // 5 · 0.2 · (-1) = -1, the starting point of the inversion test.
        shader.set_disp_value(0.04);
        shader.set_zero_shift(0.25);
        shader.modify_normal(false);
        handler.set_object(&shader);
        page.reset(handler.get_editor(&host));
        if (page)
            handler.set_data(*page);
    }
    ~ExtrudePageStage() override
    {
        // The page goes before its host, because destroying a parent window destroys its child
        // windows as well.
        page.reset();
        host.DestroyWindow();
    }
    double Shown(int id)
    {
        // The text is read from the control, not from the page's member, so a value counts only
        // once the exchange has put it in the window.
        CString text;
        page->GetDlgItemText(id, text);
        return std::atof(static_cast<const char*>(text));
    }

    CWnd host;
    ExtrudeShader shader;
    ExtrudeShaderHandler handler;
    std::unique_ptr<PEPage> page;
};
} // namespace

TEST_F(ExtrudePageStage, ValuesGoBothWaysAndTheZeroLevelKeepsToItsRange)
{
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(Shown(1000), 0.04);
    EXPECT_DOUBLE_EQ(Shown(1001), 0.25);
    EXPECT_EQ(page->IsDlgButtonChecked(1002), BST_UNCHECKED);
    EXPECT_EQ(page->IsDlgButtonChecked(1003), BST_UNCHECKED);

    mrvtest::MessageBoxAnswer boxes(IDOK);
    page->SetDlgItemText(1001, "1.5");
    // This amplitude would be valid on its own; it must still not reach the shader while the zero
    // level beside it is refused.
    page->SetDlgItemText(1000, "0.09");
    EXPECT_EQ(handler.get_data(*page), 0);
    EXPECT_EQ(boxes.texts().size(), 1u);
    EXPECT_DOUBLE_EQ(shader.get_zero_shift(), 0.25);
    EXPECT_DOUBLE_EQ(shader.get_disp_value(), 0.04);

    // The upper end itself is accepted. The amplitude edit still holds 0.09 from the refused
    // attempt, so this call applies it without typing it again.
    page->SetDlgItemText(1001, "1");
    page->CheckDlgButton(1002, BST_CHECKED);
    ASSERT_EQ(handler.get_data(*page), 1);
    EXPECT_DOUBLE_EQ(shader.get_zero_shift(), 1);
    EXPECT_DOUBLE_EQ(shader.get_disp_value(), 0.09);
    EXPECT_TRUE(shader.modify_normal());
    // 5 · √0.09 with the defaults' sign.
    EXPECT_NEAR(shader.get_bump_value(), -1.5, 1e-12);
}

TEST_F(ExtrudePageStage, ANewlyCheckedInversionStoresTheBumpValueWithTheNewSign)
{
    ASSERT_NE(page, nullptr);
    EXPECT_NEAR(shader.get_bump_value(), -1, 1e-12);
    // Only the box changes. The amplitude must stay 0.04 while the factor turns from -1 to (-1) ·
    // (-1) = 1, and the bump value with it.
    page->CheckDlgButton(1003, BST_CHECKED);
    ASSERT_EQ(handler.get_data(*page), 1);
    EXPECT_TRUE(shader.white_as_zero());
    EXPECT_NEAR(shader.get_bump_value(), 1, 1e-12);
    EXPECT_NEAR(shader.get_disp_value(), 0.04, 1e-15);
}

TEST_F(ExtrudePageStage, TheEditsFollowTheirTracksAndOnlyDisplacementShadersAreKept)
{
    ASSERT_NE(page, nullptr);
    handler.map_controls_to_tracks(*page);
    // The amplitude's edit is paired with the bump value's track, since the amplitude has no track
    // of its own.
    EXPECT_EQ(page->get_active_track(page->GetDlgItem(1000)), &shader.bump_value_track());
    EXPECT_EQ(page->get_active_track(page->GetDlgItem(1001)), &shader.zero_shift_track());

    ConstantOpacityShader other(0.5f);
    // The handler already holds a displacement shader and must keep it when offered another kind.
    handler.set_object(&other);
    EXPECT_EQ(handler.get_object(), &shader);
}

TEST(ExtrudeNode, TheShadersNodeHoldsTheMappingThenTheAmplitude)
{
    ExtrudeShader shader;
    ExtrudeMainHandler node;
    ConstantOpacityShader other(0.5f);
    // Unlike the amplitude's handler, the node takes null for a foreign shader.
    node.set_object(&other);
    EXPECT_EQ(node.get_object(), nullptr);
    node.set_object(&shader);
    ASSERT_EQ(node.get_object(), &shader);
    // The object has to be set before this, because the amplitude child takes it from the node
    // while the children are collected.
    node.fill_subnodes();
    GEditorHandlerCollection* children = node.get_subnodes();
    ASSERT_NE(children, nullptr);
    // The mapping comes from the texture handler, which collects first; the amplitude is added
    // behind it.
    ASSERT_EQ(children->getCount(), 2);
    EXPECT_EQ(children->at(0)->getMetaClass(), &MappingEditorHandler::gMetaClass_);
    EXPECT_EQ(children->at(1)->getMetaClass(), &ExtrudeShaderHandler::gMetaClass_);
    for (long i = 0; i < 2; ++i)
        EXPECT_EQ(children->at(i)->get_object(), &shader) << i;
}
