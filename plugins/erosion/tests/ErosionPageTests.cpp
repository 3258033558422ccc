// The erosion model's pages in a property editor, driven through their
// controls: the node tree, the ranges refused with the modifier unchanged,
// the friction and critical speed kept by the main page, and the old
// method's box with the cut it enables.
#include "plugins/erosion/ErosionByParticle.h"
#include "plugins/erosion/ErosionPages.h"
#include "plugins/erosion/ErosionResource.h"

#include "app/object_nodes/tests/EditorPageFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using editorpages::EditorPages;

namespace
{
/// The seven parameters, compared as a whole.
struct ErosionValues
{
    explicit ErosionValues(const ErosionByParticle& e)
    {
        e.getErosionPar(particles, omega, kappa, speed, seed, width, roughness);
        bottom = e.getMinHeight();
        old = e.getOldMethod();
    }
    // The defaulted comparison covers each member and compares doubles exactly, so a page that
    // rounds a value it was not asked to change fails the test.
    bool operator==(const ErosionValues&) const = default;
    int particles = 0, seed = 0;
    double omega = 0, kappa = 0, speed = 0, width = 0, roughness = 0, bottom = 0;
    bool old = false;
};

/// A modifier with values of its own, as a project holding the old method
/// would give it.
void ErosionOldProject(ErosionByParticle& erosion)
{
    erosion.setErosionPar(500, 0.3, 0.4, 2.5, 77, 6, 0.2);
    erosion.setMinHeight(3);
    erosion.setOldMethod(true);
    // The setters mark the modifier as changed; clearing that here means a later mark comes from
    // the page under test.
    erosion.set_changed(false);
}
} // namespace

TEST_F(EditorPages, TheErosionNodesComeInOrderAndTheModelRunsAfterTheSkin)
{
    ErosionByParticle erosion;
    // The mode starts at the wrong value on purpose: creating the handler is what moves it to
    // PostProcess, and the step count shows that this leaves nothing to undo.
    erosion.set_mode(MeshModifierBehaviour::PreProcess);
    const int steps = Steps();
    std::unique_ptr<GEditorHandler> handler(GEditorHandler::CreateEditorHandlerFor(&erosion));
    ASSERT_NE(dynamic_cast<ErosionEditorHandler*>(handler.get()), nullptr);
    EXPECT_EQ(erosion.get_mode(), MeshModifierBehaviour::PostProcess);
    EXPECT_EQ(Steps(), steps);
    // The children are there to be read only after this call.
    handler->fill_subnodes();
    GEditorHandlerCollection* children = handler->get_subnodes();
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->getCount(), 3);
    EXPECT_EQ(children->at(0)->getMetaClass(), &ErosionAddParametersHandler::gMetaClass_);
    EXPECT_EQ(children->at(1)->getMetaClass(), &MeshModifierInAreaHandler::gMetaClass_);
    for (long i = 0; i < 2; ++i)
        EXPECT_EQ(children->at(i)->get_object(), &erosion);
    // The placing conditions last, on the modifier's own.
    EXPECT_EQ(children->at(2)->getMetaClass(),
              GMetaClass::FindByName("PlacingConditionsEditorHandler"));
    // Unlike the first two nodes, this one edits the conditions object held inside the modifier
    // and not the modifier itself.
    EXPECT_EQ(children->at(2)->get_object(), &erosion.get_conditions());
    handler->free_subnodes();

    // Another class is not taken.
    LandscapeErosion obsolete;
    ErosionAddParametersHandler additional;
    additional.set_object(&obsolete);
    EXPECT_EQ(additional.get_object(), nullptr);
}

TEST_F(EditorPages, TheMainPageRefusesItsRangesAndKeepsTheFriction)
{
    ErosionByParticle erosion;
    ErosionOldProject(erosion);
    ASSERT_NE(Show(erosion, ErosionEditorHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Number(IDC_EROSION_PARTICLES), 500);
    EXPECT_EQ(Number(IDC_EROSION_SEED), 77);
    EXPECT_EQ(Number(IDC_EROSION_WIDTH), 6);
    // Taken after the page is shown, so it is the state each refused entry has to leave untouched.
    const ErosionValues before(erosion);
    const struct
    {
        unsigned id;
        const char* text;
    } refused[] = {{IDC_EROSION_PARTICLES, "100001"}, {IDC_EROSION_PARTICLES, "-1"},
                   {IDC_EROSION_KAPPA, "1.5"},        {IDC_EROSION_ROUGHNESS, "-0.1"},
                   {IDC_EROSION_WIDTH, "0.5"},        {IDC_EROSION_WIDTH, "51"}};
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.text);
        // The prompts are compared with the count just before the entry, so each refusal must show
        // exactly one, whatever earlier cases added.
        const int prompts = editorpages::Prompts();
        EXPECT_FALSE(Enter(c.id, c.text));
        EXPECT_EQ(editorpages::Prompts(), prompts + 1);
        EXPECT_TRUE(ErosionValues(erosion) == before);
        EXPECT_FALSE(erosion.get_changed());
        // The page is shown again so that the next case starts from the modifier's values and not
        // from the refused text.
        ASSERT_NE(Show(erosion, ErosionEditorHandler::gMetaClass_), nullptr);
    }

    // Only the width changes: the friction and critical speed stay.
    EXPECT_TRUE(Enter(IDC_EROSION_WIDTH, "12.5"));
    // The expected set is the old one with one member replaced, so the comparison also proves that
    // omega and the critical speed, which this page must carry through, did not move.
    ErosionValues expected = before;
    expected.width = 12.5;
    EXPECT_TRUE(ErosionValues(erosion) == expected);
    EXPECT_TRUE(erosion.get_changed());
    EXPECT_TRUE(Enter(IDC_EROSION_PARTICLES, "250.9"));
    // The fraction is cut off, not rounded: 250.9 gives 250 and not 251.
    EXPECT_EQ(ErosionValues(erosion).particles, 250);
}

TEST_F(EditorPages, TheOldMethodBoxChoosesTheCut)
{
    ErosionByParticle erosion;
    ErosionOldProject(erosion);
    ASSERT_NE(Show(erosion, ErosionAddParametersHandler::gMetaClass_), nullptr);
    // The box decides which field can be used: checked enables the critical speed, unchecked the
    // bottom level, never both.
    EXPECT_EQ(Checked(IDC_EROSION_OLD_METHOD), BST_CHECKED);
    EXPECT_TRUE(Enabled(IDC_EROSION_CRITICAL_SPEED));
    EXPECT_FALSE(Enabled(IDC_EROSION_BOTTOM_LEVEL));
    EXPECT_EQ(Number(IDC_EROSION_CRITICAL_SPEED), 2.5);

    const ErosionValues before(erosion);
    for (const auto& [id, text] :
         {std::pair{IDC_EROSION_CRITICAL_SPEED, "10.5"}, std::pair{IDC_EROSION_OMEGA, "1.01"}})
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Enter(id, text));
        EXPECT_TRUE(ErosionValues(erosion) == before);
        EXPECT_FALSE(erosion.get_changed());
        ASSERT_NE(Show(erosion, ErosionAddParametersHandler::gMetaClass_), nullptr);
    }

    // Unchecked: the constant cut down to the bottom level, one undo step.
    const int steps = Steps();
    // The click reaches the modifier by itself, with no entry to confirm, and changes only the
    // method; the speed of 2.5 stays stored although its field is now disabled.
    Click(IDC_EROSION_OLD_METHOD);
    EXPECT_FALSE(Enabled(IDC_EROSION_CRITICAL_SPEED));
    EXPECT_TRUE(Enabled(IDC_EROSION_BOTTOM_LEVEL));
    EXPECT_FALSE(erosion.getOldMethod());
    EXPECT_TRUE(erosion.get_changed());
    EXPECT_EQ(Steps(), steps + 1);
    ErosionValues expected = before;
    expected.old = false;
    EXPECT_TRUE(ErosionValues(erosion) == expected);
    undo.Undo();
    EXPECT_TRUE(erosion.getOldMethod());
    // Undo changes the modifier, so the page is shown again to bring the box back to checked; the
    // next click then unchecks it once more.
    ASSERT_NE(Show(erosion, ErosionAddParametersHandler::gMetaClass_), nullptr);
    Click(IDC_EROSION_OLD_METHOD);
    EXPECT_FALSE(erosion.getOldMethod());

    // This has to follow the click, because the bottom level is disabled while the old method is
    // on. Negative levels are accepted.
    EXPECT_TRUE(Enter(IDC_EROSION_BOTTOM_LEVEL, "-4"));
    EXPECT_EQ(erosion.getMinHeight(), -4);
    EXPECT_EQ(ErosionValues(erosion).speed, 2.5);
}
