// The placing and distribution condition pages with test handlers that
// copy them to and from the conditions as their owners do: "Ignore All"
// greys the nine edits at once, a flat terrain shows a highest height one
// above the lowest, a full azimuth range accepts every exposure, and every
// refused entry shows the framework's prompt and leaves the conditions as
// they were.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/GEditorHandler.h"
#include "app/object_nodes/nature/ConditionPages.h"

#include "math/Vector3D.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/meshes/forests/DistribConditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
/// As the owners do: the seven values and the flag both ways, the
/// terrain's range into the read-only edits.
class TestPlacingHandler : public GEditorHandler
{
public:
    // Hands the new page to the caller, who must delete it; when the window cannot be created the
    // page is deleted here and null returned.
    PEPage* get_editor(CWnd* parent) override
    {
        auto* page = new PlacingConditionsDialog(nullptr);
        if (!page->Create(g_hAppModule, IDD_PLACING_CONDITIONS, parent))
        {
            delete page;
            return nullptr;
        }
        return page;
    }
    // The page's members are filled first, because the base call at the end is what brings them to
    // the controls.
    void set_data(PEPage& base) override
    {
        auto& page = static_cast<PlacingConditionsDialog&>(base);
        page.m_ignore = conditions.m_Ignore;
        page.m_minHeight = conditions.m_MinH;
        page.m_maxHeight = conditions.m_MaxH;
        page.m_minSlopeAngle = conditions.m_MinSlopeAngle;
        page.m_maxSlopeAngle = conditions.m_MaxSlopeAngle;
        page.m_threshold = conditions.m_ExposureThresholdAngle;
        page.m_azimuth = conditions.m_Azimuth;
        page.m_azimuthRange = conditions.m_AzimuthRange;
        page.m_lowestTerrainHeight = lowest;
        // Heights closer than 1e-12 count as flat, and the upper one is then shown as the lowest
        // plus one: 5 and 5 give 5 and 6.
        page.m_highestTerrainHeight = std::fabs(highest - lowest) < 1e-12 ? lowest + 1 : highest;
        GEditorHandler::set_data(page);
    }
    // The base call reads and checks the controls first. When it refuses an entry, 0 is returned
    // before a single condition has been written, so a refusal cannot leave the conditions half
    // changed.
    int get_data(PEPage& base) override
    {
        auto& page = static_cast<PlacingConditionsDialog&>(base);
        if (!GEditorHandler::get_data(page))
            return 0;
        conditions.m_Ignore = page.m_ignore;
        conditions.m_MinH = page.m_minHeight.get();
        conditions.m_MaxH = page.m_maxHeight.get();
        conditions.m_MinSlopeAngle = page.m_minSlopeAngle.get();
        conditions.m_MaxSlopeAngle = page.m_maxSlopeAngle.get();
        conditions.m_ExposureThresholdAngle = page.m_threshold.get();
        conditions.m_Azimuth = page.m_azimuth.get();
        conditions.m_AzimuthRange = page.m_azimuthRange.get();
        // Comes last, when the new values are in place; the azimuth test calls valid() on these
        // conditions straight afterwards.
        conditions.set_auxiliary();
        return 1;
    }

    PlacingConditions conditions{0, 0.0f, 100.0f, 0.0f, 90.0f, 0.0f, 0.0f, 360.0f};
    // The terrain's range is shown by set_data but not read back by get_data.
    double lowest = 0, highest = 50;
};

struct PlacingPage : ::testing::Test
{
    // The host window has to exist before the page, which is created as its child. A constructor
    // cannot use the ASSERT macros, so a missing page is recorded here and each test asserts on it
    // again before using it.
    PlacingPage()
    {
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 700,
                                  nullptr, nullptr));
        page = static_cast<PlacingConditionsDialog*>(handler.get_editor(&host));
        EXPECT_NE(page, nullptr);
        if (page)
            handler.set_data(*page);
    }
    // The page's window goes before its object is deleted, and the host it belongs to goes last.
    ~PlacingPage() override
    {
        if (page)
            page->DestroyWindow();
        delete page;
        host.DestroyWindow();
    }
    std::string Text(int id)
    {
        CString text;
        page->GetDlgItemText(id, text);
        return std::string(text);
    }
    // One character for each edit, in the order of kEdits, 1 for enabled and 0 for grey, so a
    // failed comparison shows which edit is wrong.
    std::string EnabledEdits()
    {
        std::string s;
        for (int id : kEdits)
            s += page->GetDlgItem(id)->IsWindowEnabled() ? '1' : '0';
        return s;
    }
    static constexpr int kEdits[9] = {
        IDC_PC_AZIMUTH,    IDC_PC_LOWEST_TERRAIN, IDC_PC_HIGHEST_TERRAIN,
        IDC_PC_THRESHOLD,  IDC_PC_MIN_HEIGHT,     IDC_PC_MIN_SLOPE,
        IDC_PC_MAX_HEIGHT, IDC_PC_MAX_SLOPE,      IDC_PC_AZIMUTH_RANGE};

    // Declared before the host window, so it is constructed earlier and destroyed later than the
    // window.
    CWinApp app;
    TestPlacingHandler handler;
    CWnd host;
    PlacingConditionsDialog* page = nullptr;
};
} // namespace

TEST_F(PlacingPage, IgnoreAllGreysTheNineEditsAndClearingItFreesThemAtOnce)
{
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(EnabledEdits(), "111111111");
    // BM_CLICK acts like a click of the mouse and notifies the page; setting the check mark
    // directly would not, and the edits would stay as they were.
    page->m_ignoreCheck.SendMessage(BM_CLICK);
    EXPECT_EQ(page->m_ignoreCheck.GetCheck(), BST_CHECKED);
    EXPECT_EQ(EnabledEdits(), "000000000");
    page->m_ignoreCheck.SendMessage(BM_CLICK);
    EXPECT_EQ(EnabledEdits(), "111111111");
}

TEST_F(PlacingPage, AFlatTerrainShowsAHighestHeightOneAboveTheLowest)
{
    ASSERT_NE(page, nullptr);
    // The third pair differs by 1e-13, below the limit of 1e-12, so it counts as flat and shows -2
    // as its highest height.
    const struct
    {
        double lowest, highest;
        const char *shownLowest, *shownHighest;
    } cases[] = {{5, 5, "5", "6"}, {2, 7, "2", "7"}, {-3, -3 + 1e-13, "-3", "-2"}};
    for (const auto& k : cases)
    {
        handler.lowest = k.lowest;
        handler.highest = k.highest;
        handler.set_data(*page);
        EXPECT_EQ(Text(IDC_PC_LOWEST_TERRAIN), k.shownLowest);
        EXPECT_EQ(Text(IDC_PC_HIGHEST_TERRAIN), k.shownHighest);
    }
}

TEST_F(PlacingPage, AFullAzimuthRangeAcceptsEveryExposure)
{
    ASSERT_NE(page, nullptr);
    page->SetDlgItemText(IDC_PC_AZIMUTH, "90");
    page->SetDlgItemText(IDC_PC_THRESHOLD, "10");
    const struct
    {
        // The directions stand 45 degrees apart. A range of 60 reaches 30 degrees to each side of
        // azimuth 90 and so holds one of them; 60 degrees to each side would hold three.
        const char* range;
        int acceptedOf8;
    } cases[] = {{"360", 8}, {"60", 1}};
    for (const auto& k : cases)
    {
        page->SetDlgItemText(IDC_PC_AZIMUTH_RANGE, k.range);
        ASSERT_EQ(handler.get_data(*page), 1);
        int accepted = 0;
        for (int i = 0; i < 8; ++i)
        {
            // A slope of 45 degrees facing each of eight directions.
            const double a = i * 3.14159265358979 / 4;
            // The horizontal part has length 1 and so has the vertical, which makes the slope 45
            // degrees: above the threshold of 10 and within the slope limits, so the exposure
            // decides.
            Vector3D normal(std::cos(a), std::sin(a), 1);
            normal.normalize();
            accepted += handler.conditions.valid(Vector3D(0, 0, 10), normal);
        }
        EXPECT_EQ(accepted, k.acceptedOf8) << k.range;
    }
}

TEST_F(PlacingPage, ARefusedEntryShowsThePromptAndLeavesTheConditions)
{
    ASSERT_NE(page, nullptr);
    const struct
    {
        int id;
        const char* text;
        bool accepted;
    } cases[] = {
        {IDC_PC_AZIMUTH, "0", true},          {IDC_PC_AZIMUTH, "360", true},
        {IDC_PC_AZIMUTH, "361", false},       {IDC_PC_AZIMUTH, "-1", false},
        {IDC_PC_AZIMUTH_RANGE, "361", false}, {IDC_PC_MAX_SLOPE, "181", false},
        {IDC_PC_MIN_SLOPE, "-1", false},      {IDC_PC_THRESHOLD, "91", false},
        {IDC_PC_MAX_HEIGHT, "-20000", true}, // heights take any number
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.id) + " " + k.text);
        // Each case starts from fresh conditions, since an accepted entry before it has changed
        // them.
        handler.conditions = PlacingConditions(0, 0.0f, 100.0f, 0.0f, 90.0f, 0.0f, 45.0f, 360.0f);
        handler.set_data(*page);
        const PlacingConditions before(handler.conditions);
        // Answers the prompt with OK, so the test does not stop at an open box, and records it. A
        // new one for each case starts the count at zero.
        mrvtest::MessageBoxAnswer boxes(IDOK);
        page->SetDlgItemText(k.id, k.text);
        EXPECT_EQ(handler.get_data(*page), k.accepted ? 1 : 0);
        EXPECT_EQ(boxes.boxes().size(), k.accepted ? 0u : 1u);
        // An accepted entry is meant to change its value, so the comparisons below are for refused
        // ones.
        if (k.accepted)
            continue;
        EXPECT_EQ(handler.conditions.m_Azimuth, before.m_Azimuth);
        EXPECT_EQ(handler.conditions.m_AzimuthRange, before.m_AzimuthRange);
        EXPECT_EQ(handler.conditions.m_MaxSlopeAngle, before.m_MaxSlopeAngle);
        EXPECT_EQ(handler.conditions.m_MinSlopeAngle, before.m_MinSlopeAngle);
        EXPECT_EQ(handler.conditions.m_ExposureThresholdAngle, before.m_ExposureThresholdAngle);
    }
}

namespace
{
struct DistributionPage : commandtest::SceneFixture
{
    // The object enters the scene before the page is created, so it is there for the page's tree
    // to show.
    DistributionPage()
    {
        object->set_label("rock");
        doc->insert(object);
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400,
                                  nullptr, nullptr));
        EXPECT_TRUE(page.Create(g_hAppModule, IDD_DISTRIB_CONDITIONS, &host));
    }
    ~DistributionPage() override
    {
        page.DestroyWindow();
        host.DestroyWindow();
    }
    // Handed to the document by the constructor; the fixture does not delete it.
    G3D_Object* object = new G3D_Object;
    CWnd host;
    DistribCondPEPage page{nullptr};
};
} // namespace

TEST_F(DistributionPage, TheRadiusTakesZeroToTenThousandAndTheTreeShowsTheScene)
{
    EXPECT_EQ(std::string(page.m_tree.GetItemText(page.m_tree.GetRootItem())).empty(), false);
    // The mark goes into the tree and is read back as the very same object, not one that merely
    // looks alike.
    G3D_Object_List marked;
    marked.insert(object);
    page.m_tree.change_marked_objects(marked);
    G3D_Object_List read;
    page.m_tree.get_marked_objects(read);
    ASSERT_EQ(read.getCount(), 1);
    EXPECT_EQ(read.at(0), object);
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {{"0", true}, {"10000", true}, {"10001", false}, {"-1", false}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.text);
        // 25 is none of the entries tried, so finding it afterwards proves that a refused entry
        // left the member alone.
        page.m_radius = 25;
        page.UpdateData(FALSE);
        mrvtest::MessageBoxAnswer boxes(IDOK);
        page.SetDlgItemText(IDC_DC_RADIUS, k.text);
        // UpdateData(TRUE) moves the edit's text into the member and answers 0 when a check
        // refuses it.
        EXPECT_EQ(page.UpdateData(TRUE) != 0, k.accepted);
        EXPECT_EQ(boxes.boxes().size(), k.accepted ? 0u : 1u);
        EXPECT_EQ(page.m_radius.get(), k.accepted ? std::atof(k.text) : 25.0);
    }
}
