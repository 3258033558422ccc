// The variations wizard on a test variator of a value, a seed, a colour
// and a gradient channel: steps with fewer samples than views, double
// clicks on Initial and Current, the slider's levels on release, selection
// without pictures, the crossbreed warning, closing, the samples box held
// within the eight views, and Escape during a step.
#include "app/material_editor/VariationsWizard.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/GEditorHandler.h"
#include "app/material_editor/Variator.h"

#include "app/AppResource.h"
#include "image/ColorCollections.h"
#include "image/Colors.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxcmn.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
/// The test object's node: a value, a seed, a colour and a gradient.
class WizardTestNode : public GEditorHandler, public VariatorNode
{
public:
    WizardTestNode()
    {
        gradient.insert(new OrderedColor(RGB_Color(10, 20, 30), 0.0));
        gradient.insert(new OrderedColor(RGB_Color(200, 100, 50), 1.0));
    }
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override
    {
        auto* v = new ValueVariatorChannelInfo<double>(this, "Value");
        v->target = &value;
        v->minimum = 0.0;
        v->maximum = 1.0;
        v->values[VariatorChannelInfo::kInitialSlot] = value;
        v->values[VariatorChannelInfo::kCurrentSlot] = value;
        list.insert(v);
        SeedVariatorChannelInfo::Add(list, this, "Seed", &seed);
        AddFColorVariationChannels(list, this, "Colour", &colour, 1.0f);
        auto* g = new OrderedColorCollectionVariatorChannel(this, "Gradient");
        g->set_ptr(&gradient);
        list.insert(g);
    }
    CString get_caption() override { return "Test"; }

    double value = 0.5;
    int seed = 7;
    GFColor colour{0.2f, 0.4f, 0.6f};
    OrderedColorCollection gradient;
};

/// Records what the wizard asks; a slot's picture is grey by its value.
class WizardTestVariator : public Variator
{
public:
    WizardTestVariator() { VariatorChannelInfo::SetSeed(1234); }
    ~WizardTestVariator() override
    {
        m_channels.remove_all();
        m_nodes.remove_all();
        delete node;
        VariatorChannelInfo::ClearSeed();
    }
    void collect_nodes() override
    {
        m_nodes.remove_all();
        m_nodes.insert(node);
    }
    TGVector<GString>& get_view_names() override
    {
        m_viewNames.clear();
        m_viewNames.append(GString("Front"));
        m_viewNames.append(GString("Top"));
        return m_viewNames;
    }
    TGVector<GString>& get_renderer_names() override
    {
        m_rendererNames.clear();
        m_rendererNames.append(GString("Draft"));
        m_rendererNames.append(GString("Final"));
        return m_rendererNames;
    }
    PixelMap* get_picture(int slot, int, int, bool) override
    {
        pictured.push_back(slot);
        if (slot == escapeAt)
            ::PostMessageA(AfxGetMainWnd()->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
        auto* picture = new PixelMap(picture_width(), picture_height(), AbstractImage::RGB);
        const auto grey = static_cast<unsigned char>(20 * slot);
        picture->full_fill(RGB_Color(grey, grey, grey));
        return picture;
    }
    void run_mutation(int from, int to) override
    {
        mutations.emplace_back(from, to);
        for (long i = 0; i < m_channels.getCount(); ++i)
            m_channels.at(i)->run_mutation(from, to);
    }
    void set_as_current(int slot) override
    {
        currents.push_back(slot);
        for (long i = 0; i < m_channels.getCount(); ++i)
            m_channels.at(i)->set_as_current(slot);
    }
    void crossbreed(int* slots, int count, int to) override
    {
        crosses.emplace_back(slots, slots + count);
        for (long i = 0; i < m_channels.getCount(); ++i)
            m_channels.at(i)->crossbreed(slots, count, to);
    }

    WizardTestNode* node = new WizardTestNode;
    std::vector<std::pair<int, int>> mutations;
    std::vector<int> currents;
    std::vector<std::vector<int>> crosses;
    std::vector<int> pictured;
    int escapeAt = -1;
};

struct WizardStage : commandtest::SceneFixture
{
    WizardStage()
    {
        wizard = new VariationsWizard(variator, main);
        created = wizard->Create(main) != 0;
        handle = wizard->GetSafeHwnd();
        mrvtest::PumpPendingMessages();
    }
    ~WizardStage() override
    {
        GTools::ResetInterrupt();
        if (::IsWindow(handle))
            wizard->DestroyWindow();
    }
    void Samples(const char* text)
    {
        wizard->SetDlgItemText(IDC_VW_SAMPLES, text);
        auto* box = static_cast<CComboBox*>(wizard->GetDlgItem(IDC_VW_SAMPLES));
        box->SetCurSel(box->FindStringExact(-1, text));
    }
    bool Shows(int slot) { return wizard->view(slot).map() != nullptr; }
    std::vector<int> Shown()
    {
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
        auto* slider = static_cast<CSliderCtrl*>(wizard->GetDlgItem(IDC_VW_DIVERSITY));
        slider->SetPos(position);
        wizard->SendMessage(WM_VSCROLL, MAKEWPARAM(TB_THUMBTRACK, position),
                            LPARAM(slider->GetSafeHwnd()));
    }
    void Release()
    {
        auto* slider = wizard->GetDlgItem(IDC_VW_DIVERSITY);
        wizard->SendMessage(WM_VSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), LPARAM(slider->GetSafeHwnd()));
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
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ(variator->mutations[size_t(slot - 1)], std::make_pair(9, slot));
    EXPECT_TRUE(variator->currents.empty()) << "Current mutates without changing";
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 9}));
    CString text;
    wizard->view(4).GetWindowText(text);
    EXPECT_STREQ(LPCSTR(text), "No image");
    for (int slot = 0; slot < VariationsWizard::kSlots; ++slot)
        EXPECT_EQ(wizard->menu_opens_for(slot), slot <= 3) << slot;

    // A double click on Initial does nothing; on a sample it becomes current.
    variator->mutations.clear();
    wizard->make_step_from(0);
    EXPECT_TRUE(variator->mutations.empty());
    wizard->make_step_from(2);
    EXPECT_EQ(variator->currents, std::vector<int>{2});
    EXPECT_EQ(variator->mutations.size(), 8u);
}

TEST_F(WizardStage, TheSliderSetsEveryLevelOnlyWhenReleased)
{
    ASSERT_TRUE(created);
    const std::vector<float> start(6, 0.5f);
    EXPECT_EQ(Levels(), start);
    Slider(0);
    EXPECT_EQ(Levels(), start) << "not before the release";
    Release();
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
    wizard->select_sample(0, false);
    EXPECT_EQ(wizard->first_selected(), 0);

    mrvtest::MessageBoxAnswer answer;
    wizard->crossbreed();
    ASSERT_EQ(answer.texts().size(), 1u);
    EXPECT_NE(answer.texts()[0].find("select two or more"), std::string::npos);
    EXPECT_TRUE(variator->crosses.empty());
    wizard->select_sample(9, true);
    wizard->crossbreed();
    EXPECT_EQ(variator->crosses, (std::vector<std::vector<int>>{{0, 9}}));

    // Whatever is typed, no slot beyond the eighth is touched.
    for (const char* typed : {"9", "x"})
    {
        SCOPED_TRACE(typed);
        wizard->SetDlgItemText(IDC_VW_SAMPLES, typed);
        static_cast<CComboBox*>(wizard->GetDlgItem(IDC_VW_SAMPLES))->SetCurSel(-1);
        wizard->SetDlgItemText(IDC_VW_SAMPLES, typed);
        EXPECT_LE(wizard->get_n_active_samples(), 8);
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
    testThread = GetCurrentThreadId();
    const GTools::MainWindowThreadFunction before =
        GTools::SetMainWindowThreadFunction([] { return testThread; });
    variator->escapeAt = 3;
    wizard->make_step_from(9);
    GTools::SetMainWindowThreadFunction(before);
    EXPECT_EQ(variator->mutations.size(), 3u);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 9}));
}

TEST_F(WizardStage, ClosingAsksOnlyOnceASampleWasRendered)
{
    ASSERT_TRUE(created);
    {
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
    EXPECT_TRUE(::IsWindow(handle));
}
