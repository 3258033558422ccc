// The support lights' rollups in the stand-in 3ds Max's modify panel, used
// as a person uses them: values typed into the edits, boxes clicked,
// buttons pressed and the dialogs they open answered.
#include "hostlink/max/MaxLinkResource.h"
#include "hostlink/max/SupportLights.h"
#include "hostlink/max/tests/ShadowMapSupport.h"

#include "hostsdk/max/include/MaxControls.h"
#include "hostsdk/max/src/MaxHost.h"

#include "platform/controls.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace maxtest;

namespace
{
// Drives the three rollups of a spot light through real window messages and checks both sides
// after each step, the light's own values and what the controls show. Each test builds a fresh
// SelectedSpot, whose constructor opens the rollups, then types, clicks or presses through its
// helpers. The page constants index the host's page list, so their order must match the order in
// which the rollups open, which the first test checks by title. Modal dialogs are answered by a
// handler that has to be installed before the click that opens them, because that click does not
// return until the dialog has closed.
enum Page
{
    kGeneral,
    kShadow,
    kSpot
};

/// A support spot light in the scene, selected in the modify panel.
struct SelectedSpot
{
    maxsim::Host host;
    // Held as a raw pointer because the constructor hands ownership to the scene node. The host is
    // declared first, so it exists before the light is created.
    MRVSpotLight* light = new MRVSpotLight;
    INode* node = nullptr;
    SelectedSpot()
    {
        light->BuildParamBlocks();
        node = host.Root().AddChild("Spot", std::unique_ptr<Object>(light));
        // A second object in the scene, which gives the exclusion dialog something to list.
        maxsim::AddBox(host.Root(), "Box", Point3(0, 0, 0), 10.0f);
        host.Modify(node);
    }
    // Throws when the page is not open, so controls must be fetched before the rollups are closed.
    HWND Page(int page) const { return host.Pages().at(size_t(page)); }
    HWND Item(int page, int id) const { return GetDlgItem(Page(page), id); }
    std::string Text(int page, int id) const
    {
        // Zeroed, so a control that is missing or has no text reads as an empty string. Longer
        // text is cut to 63 characters.
        char text[64] = {};
        GetWindowTextA(Item(page, id), text, sizeof text);
        return text;
    }
    void Type(int page, int id, const std::string& text) { host.Type(size_t(page), id, text); }
    /// A click of the mouse on a check box or button.
    void Click(int page, int id) { SendMessageA(Item(page, id), BM_CLICK, 0, 0); }
    bool Checked(int page, int id) const
    {
        return SendMessageA(Item(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
};

// Each title is followed by a bar, so the order and number of the pages are compared in one
// string, and no pages give an empty one.
std::string Titles(const maxsim::Host& host)
{
    std::string titles;
    for (HWND page : host.Pages())
    {
        char text[64] = {};
        GetWindowTextA(page, text, sizeof text);
        titles += std::string(text) + "|";
    }
    return titles;
}

TEST(LightPanels, ASelectedSpotLightShowsItsThreeRollupsUntilItsEditingEnds)
{
    SelectedSpot spot;
    // Set while the rollup is already open, so the 30.0 expected below can only come from a
    // refresh, not from the values loaded at opening.
    spot.light->SetHotspot(0, 30.0f);
    EXPECT_EQ(Titles(spot.host), "General parameters|Shadow Parameters|Spot light|");
    EXPECT_EQ(spot.Text(kSpot, IDC_HOTSPOT_EDIT), "30.0") << "refreshed from the light";
    EXPECT_EQ(spot.Text(kShadow, IDC_MAP_SIZE_EDIT), "512");
    EXPECT_EQ(spot.Text(kGeneral, IDC_MULTIPLIER_EDIT), "1.00");
    EXPECT_TRUE(spot.Checked(kGeneral, IDC_LIGHT_ON));
    EXPECT_EQ(spot.host.DialogWindows().size(), 3u);
    spot.host.Modify(nullptr);
    EXPECT_TRUE(spot.host.Pages().empty());
    EXPECT_TRUE(spot.host.DialogWindows().empty());
    // Opened again, and closed by the light's deletion.
    spot.host.Modify(spot.node);
    EXPECT_EQ(spot.host.Pages().size(), 3u);
    // No call to Modify comes in between: deleting the node must itself end the editing and take
    // the pages away.
    GetCOREInterface()->DeleteNode(spot.node);
    EXPECT_TRUE(spot.host.Pages().empty());
}

TEST(LightPanels, HotspotAndFalloffStayTwoDegreesApartAndTooLargeAnglesSnapBack)
{
    // Each row gives the starting angles, the edit and text typed, the angles the light must then
    // hold, and the texts shown. Typing hotspot 46 against falloff 47 leaves less than two
    // degrees, so the falloff is pushed to 48. Typing falloff 46 against hotspot 45 gives 47.
    // Hotspot 180 leaves the light at 45 while the edit shows 177.0, two below the largest falloff
    // of 179.
    const struct
    {
        float hotspot, falloff;
        int edit;
        const char* typed;
        float lightHotspot, lightFalloff;
        const char* hotspotShown;
        const char* falloffShown;
    } cases[] = {
        {40, 47, IDC_HOTSPOT_EDIT, "46", 46, 48, "46.0", "48.0"},
        {45, 60, IDC_FALLOFF_EDIT, "46", 45, 47, "45.0", "47.0"},
        {45, 60, IDC_HOTSPOT_EDIT, "180", 45, 60, "177.0", "60.0"},
        {45, 60, IDC_FALLOFF_EDIT, "200", 45, 60, "45.0", "179.0"},
        {30, 60, IDC_HOTSPOT_EDIT, "20", 20, 60, "20.0", "60.0"},
        {30, 60, IDC_FALLOFF_EDIT, "90", 30, 90, "30.0", "90.0"},
    };
    SelectedSpot spot;
    for (const auto& c : cases)
    {
        spot.light->SetHotspot(0, c.hotspot);
        spot.light->SetFallsize(0, c.falloff);
        // Read after the setters, so only redraws caused by the typing count.
        const int redraws = spot.host.Redraws();
        spot.Type(kSpot, c.edit, c.typed);
        const std::string which =
            std::string(c.edit == IDC_HOTSPOT_EDIT ? "hotspot " : "falloff ") + c.typed;
        EXPECT_EQ(spot.light->GetHotspot(0), c.lightHotspot) << which;
        EXPECT_EQ(spot.light->GetFallsize(0), c.lightFalloff) << which;
        EXPECT_EQ(spot.Text(kSpot, IDC_HOTSPOT_EDIT), c.hotspotShown) << which;
        EXPECT_EQ(spot.Text(kSpot, IDC_FALLOFF_EDIT), c.falloffShown) << which;
        // The two rows whose angle is too large leave the light unchanged and so must cause no
        // redraw; the other rows must cause at least one.
        const bool snapped = std::string(c.typed) == "180" || std::string(c.typed) == "200";
        EXPECT_EQ(spot.host.Redraws() > redraws, !snapped) << which;
    }
}

TEST(LightPanels, TheColourSwatchAndTheRgbAndHsvSpinnersFollowEachOther)
{
    SelectedSpot spot;
    const HWND swatchWindow = spot.Item(kGeneral, IDC_LIGHT_COLOR);
    // A click on the swatch, red picked: the light and all six spinners.
    spot.host.OnDialogIdle(
        [](HWND picker)
        {
            // The idle handler can run more than once for the same dialog; the property on the
            // window makes it answer only the first time.
            if (GetPropA(picker, "answered"))
                return;
            SetPropA(picker, "answered", HANDLE(1));
            const UINT red[3] = {255, 0, 0};
            for (int i = 0; i < 3; ++i)
                SetDlgItemInt(picker, 1001 + i, red[i], FALSE);
            // Posted rather than sent, so the handler returns before the dialog acts on OK.
            PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    SendMessageA(swatchWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageA(swatchWindow, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    spot.host.OnDialogIdle(nullptr);
    ASSERT_FALSE(spot.host.DialogsSeen().empty());
    // A search that may match only at position 0 is a prefix test. The 180 is the red the light
    // had before the pick.
    EXPECT_EQ(spot.host.DialogsSeen()[0].rfind("Select Light Color|Red:|180|", 0), 0u)
        << spot.host.DialogsSeen()[0];
    EXPECT_EQ(spot.light->GetRGBColor(0), Point3(1, 0, 0));
    IColorSwatch* swatch = GetIColorSwatch(swatchWindow, RGB(255, 0, 0), nullptr);
    ASSERT_NE(swatch, nullptr);
    // Row i holds the texts of the i-th RGB edit and the i-th HSV edit: pure red is 255, 0, 0 and
    // also hue 0, saturation 255, value 255.
    const char* red[][2] = {{"255", "0"}, {"0", "255"}, {"0", "255"}};
    const int rgbEdits[3] = {IDC_RED_EDIT, IDC_GREEN_EDIT, IDC_BLUE_EDIT};
    const int hsvEdits[3] = {IDC_HUE_EDIT, IDC_SATURATION_EDIT, IDC_VALUE_EDIT};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(spot.Text(kGeneral, rgbEdits[i]), red[i][0]) << i;
        EXPECT_EQ(spot.Text(kGeneral, hsvEdits[i]), red[i][1]) << i;
    }
    // Green typed: the swatch and H, S and V show the yellow.
    spot.Type(kGeneral, IDC_GREEN_EDIT, "255");
    EXPECT_EQ(spot.light->GetRGBColor(0), Point3(1, 1, 0));
    EXPECT_EQ(swatch->GetColor(), RGB(255, 255, 0));
    int h = 0, s = 0, v = 0;
    RGBtoHSV(RGB(255, 255, 0), &h, &s, &v);
    EXPECT_EQ(spot.Text(kGeneral, IDC_HUE_EDIT), std::to_string(h));
    // Value typed: the RGB spinners and the swatch show the darker yellow.
    spot.Type(kGeneral, IDC_VALUE_EDIT, "128");
    // Hue and saturation are still those of the yellow, as only the value was typed.
    const DWORD darker = HSVtoRGB(h, s, 128);
    EXPECT_EQ(swatch->GetColor(), darker);
    EXPECT_EQ(spot.Text(kGeneral, IDC_RED_EDIT), std::to_string(GetRValue(darker)));
    EXPECT_EQ(spot.Text(kGeneral, IDC_BLUE_EDIT), "0");
    // A swatch change that is not the final one changes nothing.
    swatch->SetColor(RGB(0, 0, 255), FALSE);
    SendMessageA(spot.Page(kGeneral), CC_COLOR_CHANGE, MAKEWPARAM(IDC_LIGHT_COLOR, FALSE),
                 LPARAM(swatch->GetHwnd()));
    EXPECT_EQ(spot.light->GetRGBColor(0).z, 0.0f);
    ReleaseIColorSwatch(swatch);

    spot.Type(kGeneral, IDC_MULTIPLIER_EDIT, "2.5");
    EXPECT_EQ(spot.light->GetIntensity(0), 2.5f);
    spot.Click(kGeneral, IDC_LIGHT_ON);
    EXPECT_FALSE(spot.light->GetUseLight());
}

TEST(LightPanels, TheExclusionListTakesWhatTheDialogChose)
{
    SelectedSpot spot;
    // The rounds build on each other: OK puts the box in the list, then Cancel, after deselecting
    // it in the dialog, must leave that entry in place.
    for (const bool ok : {true, false})
    {
        spot.host.OnDialogIdle(
            [&](HWND dialog)
            {
                if (GetPropA(dialog, "answered"))
                    return;
                SetPropA(dialog, "answered", HANDLE(1));
                const HWND list = GetDlgItem(dialog, 1001);
                const int box =
                    int(SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Box")));
                SendMessageA(list, LB_SETSEL, ok ? TRUE : FALSE, LPARAM(box));
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(ok ? IDOK : IDCANCEL, BN_CLICKED), 0);
            });
        ASSERT_TRUE(spot.host.Press(kGeneral, IDC_EXCLUDE));
        ExclList& list = spot.light->GetExclList();
        ASSERT_EQ(list.Count(), 1) << ok;
        EXPECT_STREQ(list[0]->GetName(), "Box");
    }
    // The handler captures the loop's variable by reference, so it is removed once the loop is
    // over.
    spot.host.OnDialogIdle(nullptr);
    EXPECT_EQ(spot.host.DialogsSeen().at(0).rfind("Exclude/Include|Exclude:|", 0), 0u)
        << spot.host.DialogsSeen().at(0);
}

TEST(LightPanels, ShadowMapsLoadFromAFileAndACancelledLoadLeavesNone)
{
    SelectedSpot spot;
    const std::string file = (TestFolder("maxlink-light-panels") / "spot.shm").string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the panel reads it.
    std::ofstream(file, std::ios::binary) << Shmp({{LightView(true, 2), 2, {1, 2, 3, 4}}}, 0.0254);
    EXPECT_FALSE(IsWindowEnabled(spot.Item(kShadow, IDC_LOAD)));
    EXPECT_FALSE(IsWindowEnabled(spot.Item(kShadow, IDC_LOAD_FROM_FILE)));
    // Loading is unlocked in two steps: using shadows enables the load-from-file box, and ticking
    // that box enables the Load button.
    spot.Click(kShadow, IDC_USE_SHADOW);
    EXPECT_TRUE(IsWindowEnabled(spot.Item(kShadow, IDC_LOAD_FROM_FILE)));
    spot.Click(kShadow, IDC_LOAD_FROM_FILE);
    EXPECT_TRUE(IsWindowEnabled(spot.Item(kShadow, IDC_LOAD)));
    EXPECT_EQ(spot.light->GetShadow(), 1);
    // The empty name stands for a cancelled dialog. It comes second, when one map is already
    // loaded, so a count of 0 shows that cancelling drops the earlier map.
    for (const std::string& picked : {file, std::string()})
    {
        spot.host.OnDialogIdle([&](HWND dialog) { AnswerFileDialog(dialog, picked); });
        ASSERT_TRUE(spot.host.Press(kShadow, IDC_LOAD));
        const int maps = spot.light->ShadowMaps() ? spot.light->ShadowMaps()->Count() : 0;
        EXPECT_EQ(maps, picked.empty() ? 0 : 1) << picked;
    }
    spot.host.OnDialogIdle(nullptr);
}

TEST(LightPanels, ClearingUseShadowDisablesLoadingAndStoresTheMapSpinners)
{
    SelectedSpot spot;
    spot.Click(kShadow, IDC_USE_SHADOW);
    spot.Click(kShadow, IDC_LOAD_FROM_FILE);
    spot.Type(kShadow, IDC_MAP_SIZE_EDIT, "1024");
    EXPECT_EQ(spot.light->GetMapSize(0), 1024);
    // The change reloads the rollup from the light, which keeps the box.
    EXPECT_TRUE(spot.Checked(kShadow, IDC_LOAD_FROM_FILE));
    EXPECT_TRUE(IsWindowEnabled(spot.Item(kShadow, IDC_LOAD)));
    // Spinners moved without telling the panel, as while a drag is held.
    const struct
    {
        int spin;
        float value;
    } moved[] = {
        {IDC_MAP_BIAS_SPIN, 2.5f}, {IDC_MAP_SIZE_SPIN, 256.0f}, {IDC_MAP_RANGE_SPIN, 7.0f}};
    for (const auto& m : moved)
    {
        ISpinnerControl* s = GetISpinner(spot.Item(kShadow, m.spin));
        // FALSE means no notification, so the light still holds its old values until the next
        // click makes the panel read the spinners.
        s->SetValue(m.value, FALSE);
        ReleaseISpinner(s);
    }
    // The second click on this box clears it, which stores bias 2.5, size 256 and range 7 in the
    // light.
    spot.Click(kShadow, IDC_USE_SHADOW);
    EXPECT_EQ(spot.light->GetShadow(), 0);
    EXPECT_FALSE(IsWindowEnabled(spot.Item(kShadow, IDC_LOAD)));
    EXPECT_FALSE(IsWindowEnabled(spot.Item(kShadow, IDC_LOAD_FROM_FILE)));
    EXPECT_EQ(spot.light->GetMapBias(0), 2.5f);
    EXPECT_EQ(spot.light->GetMapSize(0), 256);
    EXPECT_EQ(spot.light->GetMapRange(0), 7.0f);
    // The load-from-file choice survives although its box is now disabled.
    EXPECT_EQ(spot.light->GetLoadFromFile(), 1);
    // Closing the rollups stores them too.
    ISpinnerControl* range = GetISpinner(spot.Item(kShadow, IDC_MAP_RANGE_SPIN));
    range->SetValue(9.0f, FALSE);
    ReleaseISpinner(range);
    spot.host.Modify(nullptr);
    EXPECT_EQ(spot.light->GetMapRange(0), 9.0f);
}
} // namespace
