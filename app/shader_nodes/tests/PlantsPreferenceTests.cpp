// The plants preference: the needles type read from its registry words,
// file names kept as written, an unset type shown as all fast, refused
// segment counts keeping the sheet open, and its three project bytes.
#include "app/AppResource.h"
#include "app/preferences/plants/PlantsPreference.h"
#include "app/preferences/tests/PreferenceRegistry.h"
#include "app/preferences/tests/PreferenceSheetDriver.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/StumpCell.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/// A registry of its own; the settings put back afterwards.
struct PlantsSettings : ::testing::Test
{
    // The needles and stump settings are statics that outlast a test, so the copies taken below
    // are written back here. A test that changes a further static needs a copy of it in this
    // fixture too.
    ~PlantsSettings() override
    {
        FuzzyCell::FastNeedles = needles;
        FuzzyCell::NoTransparency = transparency;
        FuzzyCell::PineNeedlesMask = pine;
        StumpCell::SegmentsAcrossStump = across;
    }
    void Store(const char* key, const char* value)
    {
        RegistryManager::get().WriteProfileString(PlantsPreference::Section, key, value);
    }

    // Declared before the registry, whose file lies in this folder: the folder is made first and
    // removed last.
    mrvtest::ScratchFolder folder{"mrv-plants-"};
    PreferenceRegistry registry{folder.file("registry.txt"), "PlantsTests"};
    const FuzzyCell::NeedlesType needles = FuzzyCell::FastNeedles;
    const unsigned char transparency = FuzzyCell::NoTransparency;
    const GFile pine = FuzzyCell::PineNeedlesMask;
    const int across = StumpCell::SegmentsAcrossStump;
    PlantsPreference preference;
};
} // namespace

TEST_F(PlantsSettings, TheNeedlesTypeComesFromItsWordsAndFileNamesKeepTheirCase)
{
    // The case with no stored value has to come first, because the later ones write the key and
    // nothing removes it again. The words are matched without regard to case or outer blanks, and
    // an unknown word such as "quick" gives the same type as no value: AllSlow.
    const struct
    {
        const char* stored; // null: no value at all
        FuzzyCell::NeedlesType loaded;
    } cases[] = {{nullptr, FuzzyCell::AllSlow},
                 {" Fast In Areas ", FuzzyCell::FastInAreas},
                 {"all fast", FuzzyCell::AllFast},
                 {"all slow", FuzzyCell::AllSlow},
                 {"quick", FuzzyCell::AllSlow}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored)
            Store("NeedlesType", c.stored);
        // Reset before each load, so that the loaded type cannot be one left over from the round
        // before. Both "all slow" and "quick" expect AllSlow and would otherwise prove nothing.
        FuzzyCell::FastNeedles = FuzzyCell::Undefined;
        preference.load();
        EXPECT_EQ(FuzzyCell::FastNeedles, c.loaded);
    }

    // Outer blanks are cut as they are for the needles words, but the capitals and the blank
    // inside the name must survive.
    Store("PineNeedlesMask", "  Masks/Pine Needles.TIF ");
    preference.load();
    EXPECT_STREQ(FuzzyCell::PineNeedlesMask.c_str(), "Masks/Pine Needles.TIF");

    // An unset type is saved as all fast.
    FuzzyCell::FastNeedles = FuzzyCell::Undefined;
    preference.save();
    EXPECT_EQ(std::string(LPCSTR(RegistryManager::get().GetProfileString(PlantsPreference::Section,
                                                                         "NeedlesType", ""))),
              "all fast");
}

TEST_F(PlantsSettings, TheProjectKeepsVersionNeedlesTypeAndTransparency)
{
    FuzzyCell::FastNeedles = FuzzyCell::FastInAreas;
    FuzzyCell::NoTransparency = 1;
    {
        auto* out = new GMemoryIO;
        opstream os(out);
        preference.save_project_data(os);
        // The bytes are looked at through the memory object underneath, so whatever the stream
        // still holds has to be written out first.
        os.flush();
        // Both strings are built with a length because the first byte, the version, is zero and
        // would end a plain C string at once. FastInAreas and the transparency flag follow as 1
        // and 1.
        EXPECT_EQ(std::string(out->buffer(), size_t(out->length())),
                  std::string("\x00\x01\x01", 3));
    }

    // Both settings are set to values other than the stored ones, so the checks pass only if the
    // load really changes them. The stored type 2 must come back as AllFast.
    FuzzyCell::FastNeedles = FuzzyCell::AllSlow;
    FuzzyCell::NoTransparency = 0;
    const char stored[] = {0, 2, 1};
    ipstream is(new GMemoryIO(stored, 3, IO_Read));
    preference.load_project_data(is);
    EXPECT_EQ(FuzzyCell::FastNeedles, FuzzyCell::AllFast);
    EXPECT_EQ(FuzzyCell::NoTransparency, 1);
}

TEST_F(PlantsSettings, AnUnsetTypeShowsAllFastAndARefusedCountKeepsTheSheetOpen)
{
    FuzzyCell::FastNeedles = FuzzyCell::Undefined;
    // An allowed count, there to be kept: the "2" typed below is under the least value of 3, so
    // the 6 must still stand at the end.
    StumpCell::SegmentsAcrossStump = 6;
    GPreferencesList list(true);
    mrvtest::MessageBoxAnswer boxes;
    std::string style;
    bool openAfterOk = false;
    {
        // The steps run one after the other while show_dialog is busy with the sheet. The first
        // types the bad count and presses OK, the second sees whether the sheet outlived that and
        // then cancels it.
        PreferenceSheetDriver driver({[&](CPropertySheet& sheet)
                                      {
                                          // A failed assertion leaves only this step, not the
                                          // test. The next step still presses Cancel, so the sheet
                                          // gets closed.
                                          ASSERT_TRUE(PreferenceSheetDriver::Show(sheet, "Plants"));
                                          HWND page = sheet.GetActivePage()->GetSafeHwnd();
                                          char text[64] = {};
                                          ::GetDlgItemTextA(page, IDC_PP_NEEDLES_STYLE, text,
                                                            sizeof text);
                                          style = text;
                                          ::SetDlgItemTextA(page, IDC_PP_STUMP_ACROSS, "2");
                                          PreferenceSheetDriver::Press(sheet, IDOK);
                                      },
                                      [&](CPropertySheet& sheet)
                                      {
                                          openAfterOk = ::IsWindow(sheet.GetSafeHwnd()) != FALSE;
                                          PreferenceSheetDriver::Press(sheet, IDCANCEL);
                                      }});
        // False because the sheet ends by Cancel. No steps left over means that both of them ran.
        EXPECT_FALSE(list.show_dialog());
        EXPECT_EQ(PreferenceSheetDriver::Left(), 0u);
    }
    EXPECT_EQ(style, "FLAT - all plants /Fast");
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(StumpCell::SegmentsAcrossStump, 6);
}

TEST_F(PlantsSettings, EachSegmentCountHasItsRange)
{
    // The least value depends on the control: 1 for line segments and along the stump, 3 across
    // the stump, 2 for the leaf counts. The tape rows try the upper end, where 1000 passes and
    // 1001 does not.
    const struct
    {
        int control;
        const char* text;
        bool accepted;
    } cases[] = {{IDC_PP_LINE_SEGMENTS, "0", false}, {IDC_PP_LINE_SEGMENTS, "1", true},
                 {IDC_PP_STUMP_ACROSS, "2", false},  {IDC_PP_STUMP_ACROSS, "3", true},
                 {IDC_PP_LEAF_ALONG, "1", false},    {IDC_PP_LEAF_ACROSS, "2", true},
                 {IDC_PP_TAPE_ACROSS, "1000", true}, {IDC_PP_TAPE_ALONG, "1001", false},
                 {IDC_PP_STUMP_ALONG, "1", true},    {IDC_PP_LEAF_ACROSS, "1", false}};
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr));
    mrvtest::MessageBoxAnswer boxes;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new page for each row, so a refused text does not stay behind to spoil the next one.
        // It is filled before Create, and after that only the one control is changed, which makes
        // that control the cause of any refusal.
        PlantsPreferencePage page;
        preference.data_to_page(page);
        ASSERT_TRUE(page.Create(IDD_PREF_PLANTS, &host));
        boxes.clear();
        ::SetDlgItemTextA(page.GetSafeHwnd(), c.control, c.text);
        EXPECT_EQ(page.UpdateData(TRUE) != FALSE, c.accepted) << c.control;
        // A message box must come with each refusal and with no accepted count, so a silent
        // refusal fails as well.
        EXPECT_EQ(boxes.count() == 0, c.accepted) << c.control;
        page.DestroyWindow();
    }
    host.DestroyWindow();
}
