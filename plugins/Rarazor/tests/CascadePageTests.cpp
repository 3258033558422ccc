// The cascade's page in a property editor, driven by its controls'
// messages: the sliders' ends, "Locate the Waterfall" with and without the
// tongue, and the river pick with its undo.
#include "plugins/Rarazor/RarazorEditing.h"
#include "plugins/Rarazor/RarazorResource.h"
#include "plugins/Rarazor/SimpleCascade.h"

#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "app/object_nodes/tests/EditorPageFixture.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

using rivertest::Shore;

namespace
{
struct CascadePage : editorpages::EditorPages
{
    CascadePage()
    {
        contexts.Init();
        UndoBuffer::SetUndoBufferSize(25);
        river = River();
        fall = new WaterFall2;
        doc->insert(fall);
        cascade = new SimpleCascade;
        fall->attach_modifier(cascade);
        cascade->river = river;
    }
    RiverSurface* River()
    {
        auto* r = new RiverSurface;
        ProjectableBrokenLine3D* left = Shore(0, 0, 300);
        ProjectableBrokenLine3D* right = Shore(-100, 0, 300);
        doc->insert(r);
        doc->insert(left);
        doc->insert(right);
        r->set_left_shore(left);
        r->set_right_shore(right);
        r->AssignSplines(0);
        r->AssignSplines(1);
        return r;
    }
    SimpleCascadePage* Open()
    {
        node = Show(*fall, SimpleCascadeEditorHandler::gMetaClass_);
        return node ? dynamic_cast<SimpleCascadePage*>(Page()) : nullptr;
    }
    // A slider moved to a position and let go.
    void Slide(CSliderCtrl& slider, int position)
    {
        slider.SetPos(position);
        Page()->SendMessage(WM_HSCROLL, MAKEWPARAM(8, 0), LPARAM(slider.m_hWnd));
    }
    int Tails()
    {
        int n = 0;
        G3D_Modifiers_List& modifiers = river->get_modifiers();
        for (long i = 0; i < modifiers.getCount(); ++i)
            n += g_cast<RiverTail>(modifiers.at(i)) ? 1 : 0;
        return n;
    }

    RiverSurface* river = nullptr;
    WaterFall2* fall = nullptr;
    SimpleCascade* cascade = nullptr;
    GEditorHandler* node = nullptr;
};
} // namespace

// A slider at its left end gives the offset -1 and the length 0, at its
// right end +1 and 1; the offset follows at once, the length at the apply.
TEST_F(CascadePage, TheSlidersEndsAreTheBanksAndTheLengthsBounds)
{
    SimpleCascadePage* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(IDC_RARAZOR_RIVER_LABEL), river->get_label());
    struct End
    {
        bool right;
        double offset, length;
    };
    for (const End& end : {End{false, -1, 0}, End{true, 1, 1}})
    {
        SCOPED_TRACE(end.right);
        for (CSliderCtrl* slider : {&page->offset_slider, &page->length_slider})
            Slide(*slider, end.right ? slider->GetRangeMax() : slider->GetRangeMin());
        EXPECT_EQ(cascade->centre_offset, end.offset);
        ASSERT_EQ(node->get_data(*page), 1);
        EXPECT_EQ(cascade->centre_offset, end.offset);
        EXPECT_EQ(cascade->tongue_length, end.length);
    }
}

// Locate twice with the box ticked adds one tongue; unticked, Locate takes
// it off by a command that undo reverses.
TEST_F(CascadePage, LocateAddsOneTongueAndRemovesItUndoably)
{
    SimpleCascadePage* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(Checked(IDC_RARAZOR_TONGUE), BST_CHECKED);
    Click(IDC_RARAZOR_LOCATE);
    Click(IDC_RARAZOR_LOCATE);
    EXPECT_EQ(Tails(), 1);
    EXPECT_NEAR((fall->make_global() * Vector3D(0, 0, 0)).x, 300, 1e-6);
    Click(IDC_RARAZOR_TONGUE);
    ASSERT_EQ(Checked(IDC_RARAZOR_TONGUE), BST_UNCHECKED);
    Click(IDC_RARAZOR_LOCATE);
    EXPECT_EQ(Tails(), 0);
    undo.Undo();
    EXPECT_EQ(Tails(), 1);
}

// A pick of a river is undone to the river before, also none, and redone;
// a rubber band or another object picked changes nothing.
TEST_F(CascadePage, ARiverPickIsUndoneToThePreviousRiver)
{
    cascade->river = nullptr;
    SimpleCascadePage* page = Open();
    ASSERT_NE(page, nullptr);
    RiverSurface* second = River();
    auto* other = new G3D_Object;
    doc->insert(other);
    auto pick = [&](GObject* picked)
    {
        Click(IDC_RARAZOR_SELECT_RIVER);
        auto* context = dynamic_cast<AssignRiverContext*>(ContextManager::GetCurrentContext());
        EXPECT_NE(context, nullptr);
        if (!context)
            return;
        if (picked)
        {
            ObjectSelectorItem* item = CreateObjectSelectorItemFor(picked);
            context->proceed_selection(item);
        }
        else
        {
            SelectorItemList band;
            context->proceed_selection(band);
        }
    };
    pick(river);
    EXPECT_EQ(cascade->river.get(), river);
    undo.Undo();
    EXPECT_EQ(cascade->river.get(), nullptr);
    undo.Redo();
    EXPECT_EQ(cascade->river.get(), river);
    pick(second);
    EXPECT_EQ(cascade->river.get(), second);
    undo.Undo();
    EXPECT_EQ(cascade->river.get(), river);
    pick(nullptr);
    pick(other);
    EXPECT_EQ(cascade->river.get(), river);
}
