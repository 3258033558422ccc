// The variations wizard on a test variator of a value, a seed, a colour
// and a gradient channel: steps with fewer samples than views, double
// clicks on Initial and Current, the slider's levels on release, selection
// without pictures, the crossbreed warning, closing, the samples box held
// within the eight views, and Escape during a step.
#include "app/materials/VariationsWizard.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/GEditorHandler.h"
#include "app/materials/Variator.h"
#include "app/materials/tests/WizardTestVariator.h"

#include "app/AppResource.h"
#include "image/ColorCollections.h"
#include "image/Colors.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxctrl.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using wizardtest::WizardTestVariator;

namespace
{
// Fixture that opens the wizard on a WizardTestVariator, which records the calls made to it. Tests
// drive the wizard through its methods or through the messages its controls would send, then
// compare the recorded lists and the slots that hold a picture. Slot 0 is Initial, 1 to 8 are the
// samples and 9 is Current.
struct WizardStage : commandtest::SceneFixture
{
    WizardStage()
    {
        wizard = new VariationsWizard(variator, main);
        // Only remembered here, because a fatal assertion cannot be used in a constructor; each
        // test asserts it first.
        created = wizard->Create(main) != 0;
        // Kept apart from the wizard so that a test can ask whether the window still exists
        // without touching the wizard after it has closed.
        handle = wizard->GetSafeHwnd();
        mrvtest::PumpPendingMessages();
    }
    ~WizardStage() override
    {
        // The interrupt is static state in GTools, so an Escape from one test would otherwise
        // carry over into the next.
        GTools::ResetInterrupt();
        // A test may already have closed the window.
        if (::IsWindow(handle))
            wizard->DestroyWindow();
    }
    void Samples(const char* text)
    {
        wizard->SetDlgItemText(IDC_VW_SAMPLES, text);
        CComboBox& box = wizard->samples_box();
        // Selects the entry that matches the whole text; the -1 starts the search at the top of
        // the list.
        box.SetCurSel(box.FindStringExact(-1, text));
    }
    bool Shows(int slot) { return wizard->view(slot).map() != nullptr; }
    std::vector<int> Shown()
    {
        // Filled in ascending order, so tests can compare it with a plain list of slots.
        std::vector<int> slots;
        for (int slot = 0; slot < VariationsWizard::kSlots; ++slot)
            if (Shows(slot))
                slots.push_back(slot);
        return slots;
    }
    std::vector<float> Levels()
    {
        std::vector<float> levels;
        for (long i = 0; i < variator->channels().getCount(); ++i)
            levels.push_back(variator->channels().at(i)->level);
        return levels;
    }
    void Slider(int position)
    {
        CSliderCtrl& slider = wizard->diversity_slider();
        // Setting the position from code sends no notification, so the scroll message of a dragged
        // thumb is sent by hand.
        slider.SetPos(position);
        wizard->SendMessage(WM_VSCROLL, MAKEWPARAM(TB_THUMBTRACK, position),
                            LPARAM(slider.GetSafeHwnd()));
    }
    void Release()
    {
        // The message a slider sends when the mouse button or key is let go.
        wizard->SendMessage(WM_VSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                            LPARAM(wizard->diversity_slider().GetSafeHwnd()));
    }

    WizardTestVariator* variator = new WizardTestVariator;
    VariationsWizard* wizard = nullptr;
    bool created = false;
    HWND handle = nullptr;
};
} // namespace

TEST_F(WizardStage, OpensWithInitialAndCurrentAndEveryChannelCheckedInTheTree)
{
    ASSERT_TRUE(created);
    EXPECT_EQ(variator->slot_count(), 10);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 9}));
    // Both maps are dereferenced next, so a missing one has to end the test here.
    ASSERT_TRUE(Shows(0) && Shows(9));
    const PixelMap &initial = *wizard->view(0).map(), &current = *wizard->view(9).map();
    EXPECT_EQ(current.get_pixel(current.get_width() / 2, current.get_height() / 2),
              initial.get_pixel(initial.get_width() / 2, initial.get_height() / 2))
        << "Current starts as a copy of Initial";
    EXPECT_EQ(variator->picture_width(), VariationsWizard::kPictureWidth);
    // Value, seed, three colour components and the gradient.
    ASSERT_EQ(variator->channels().getCount(), 6);
    for (long i = 0; i < variator->channels().getCount(); ++i)
    {
        VariatorChannelInfo* channel = variator->channels().at(i);
        ASSERT_NE(channel->tree_item, nullptr);
        EXPECT_TRUE(wizard->channel_tree().GetCheck(channel->tree_item));
        EXPECT_TRUE(channel->enabled);
    }
    EXPECT_EQ(std::string(LPCSTR(
                  wizard->channel_tree().GetItemText(variator->channels().at(0)->tree_item))),
              "Test:Value");
    // All channels start checked, so inverting clears them; channel 2 stands for the rest, both in
    // its own flag and in the tree's check box.
    wizard->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VW_INVERT, BN_CLICKED), 0);
    EXPECT_FALSE(variator->channels().at(2)->enabled);
    EXPECT_FALSE(wizard->channel_tree().GetCheck(variator->channels().at(2)->tree_item));
}

TEST_F(WizardStage, AStepWithThreeSamplesMutatesAllEightAndShowsThreeAndTheMenuFollows)
{
    ASSERT_TRUE(created);
    Samples("3");
    EXPECT_EQ(wizard->get_n_active_samples(), 3);
    wizard->make_step_from(9);
    ASSERT_EQ(variator->mutations.size(), 8u);
    // Each record is a pair of source and target slot, and the list starts at 0 while samples
    // start at 1: entry 0 is (9, 1) and entry 7 is (9, 8). The number of samples limits the
    // pictures, not the mutations.
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ(variator->mutations[size_t(slot - 1)], std::make_pair(9, slot));
    EXPECT_TRUE(variator->currents.empty()) << "Current mutates without changing";
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 9}));
    CString text;
    wizard->view(4).GetWindowText(text);
    EXPECT_STREQ(LPCSTR(text), "No image");
    // Slots 4 to 8 have no picture and so no menu, and Current has none although it does show one.
    for (int slot = 0; slot < VariationsWizard::kSlots; ++slot)
        EXPECT_EQ(wizard->menu_opens_for(slot), slot <= 3) << slot;

    // A double click on Initial does nothing; on a sample it becomes current.
    variator->mutations.clear();
    wizard->make_step_from(0);
    EXPECT_TRUE(variator->mutations.empty());
    // Slot 2 is first made current, and then all eight samples are mutated again.
    wizard->make_step_from(2);
    EXPECT_EQ(variator->currents, std::vector<int>{2});
    EXPECT_EQ(variator->mutations.size(), 8u);
}

TEST_F(WizardStage, TheSliderSetsEveryLevelOnlyWhenReleased)
{
    ASSERT_TRUE(created);
    // One level for each of the six channels.
    const std::vector<float> start(6, 0.5f);
    EXPECT_EQ(Levels(), start);
    Slider(0);
    EXPECT_EQ(Levels(), start) << "not before the release";
    Release();
    // The scale runs downwards: position 0 gives level 1 and position 100 gives level 0.
    EXPECT_EQ(Levels(), std::vector<float>(6, 1.0f));
    Slider(100);
    Release();
    EXPECT_EQ(Levels(), std::vector<float>(6, 0.0f));
}

TEST_F(WizardStage, SelectionCrossbreedingAndTheSamplesBox)
{
    ASSERT_TRUE(created);
    wizard->select_sample(4, true);
    EXPECT_EQ(wizard->n_selected(), 0) << "a view without a picture";
    // False starts a new selection, while true, as for slot 9 below, adds to the one there is.
    wizard->select_sample(0, false);
    EXPECT_EQ(wizard->first_selected(), 0);

    // Has to exist before crossbreed is called, as it answers the message box that would otherwise
    // wait for a user, and it collects the box's text.
    mrvtest::MessageBoxAnswer answer;
    wizard->crossbreed();
    ASSERT_EQ(answer.texts().size(), 1u);
    EXPECT_NE(answer.texts()[0].find("select two or more"), std::string::npos);
    EXPECT_TRUE(variator->crosses.empty());
    wizard->select_sample(9, true);
    wizard->crossbreed();
    // One crossing with both selected slots as parents; the refused attempt before it left no
    // record.
    EXPECT_EQ(variator->crosses, (std::vector<std::vector<int>>{{0, 9}}));

    // Whatever is typed, no slot beyond the eighth is touched.
    for (const char* typed : {"9", "x"})
    {
        SCOPED_TRACE(typed);
        wizard->SetDlgItemText(IDC_VW_SAMPLES, typed);
        // Removing the selection also clears the edit field, which is why the text is set once
        // more afterwards.
        wizard->samples_box().SetCurSel(-1);
        wizard->SetDlgItemText(IDC_VW_SAMPLES, typed);
        EXPECT_LE(wizard->get_n_active_samples(), 8);
        // Cleared for each typed text, so the slots checked below belong to this step alone.
        variator->pictured.clear();
        wizard->make_step_from(9);
        for (int slot : variator->pictured)
            EXPECT_LE(slot, 8);
    }
}

TEST_F(WizardStage, EscapeEndsAStepAfterTheSlotBeingRendered)
{
    ASSERT_TRUE(created);
    // This thread is the main window's, whose queue the key reaches.
    static DWORD testThread = 0;
    // The variable is static because the function given to GTools is a lambda without captures,
    // which could not reach an ordinary local.
    testThread = GetCurrentThreadId();
    const GTools::MainWindowThreadFunction before =
        GTools::SetMainWindowThreadFunction([] { return testThread; });
    variator->escapeAt = 3;
    wizard->make_step_from(9);
    // Put back before the checks, so that the replacement does not stay in force for later tests.
    GTools::SetMainWindowThreadFunction(before);
    // Each slot is mutated and rendered before the next one is begun: Escape during slot 3 still
    // lets that slot finish and show, and slots 4 to 8 are not mutated at all.
    EXPECT_EQ(variator->mutations.size(), 3u);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 9}));
}

TEST_F(WizardStage, ClosingAsksOnlyOnceASampleWasRendered)
{
    ASSERT_TRUE(created);
    {
        // The prepared answer would refuse the closing, so a window that is gone together with an
        // empty list of texts shows that no question was put.
        mrvtest::MessageBoxAnswer answer(IDCANCEL);
        wizard->SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(answer.texts().empty());
        EXPECT_FALSE(::IsWindow(handle)) << "closed at once";
    }
}

TEST_F(WizardStage, ClosingAfterAStepAsksAndCancelKeepsTheWizard)
{
    ASSERT_TRUE(created);
    wizard->make_step_from(9);
    mrvtest::MessageBoxAnswer answer(IDCANCEL);
    wizard->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_EQ(answer.texts().size(), 1u);
    EXPECT_EQ(answer.texts()[0], "Close dialog?");
    // The Cancel that answers the question stops the closing, so here the fixture's destructor
    // destroys the window.
    EXPECT_TRUE(::IsWindow(handle));
}

TEST_F(WizardStage, AnotherViewRendersAgainOnlyWhenItsNameChanges)
{
    ASSERT_TRUE(created);
    auto* views = dynamic_cast<CComboBox*>(wizard->GetDlgItem(IDC_VW_VIEW));
    ASSERT_NE(views, nullptr);
    auto choose = [&](int entry)
    {
        variator->pictured.clear();
        views->SetCurSel(entry);
        // Selecting an entry from code sends no notification, so the change message is sent by
        // hand.
        wizard->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VW_VIEW, CBN_SELCHANGE),
                            LPARAM(views->GetSafeHwnd()));
        return variator->pictured;
    };
    EXPECT_EQ(choose(1), (std::vector<int>{0, 9})) << "no sample shows yet";
    // The same entry again leaves the view's name unchanged, so no picture is rendered.
    EXPECT_TRUE(choose(1).empty());
    EXPECT_EQ(choose(0), (std::vector<int>{0, 9}));
}
