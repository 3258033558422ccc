// The units of measure: the registry keeps ratios to four decimal places,
// cut rather than rounded, and gives back every setting; the page applies a
// change as one undo step and nothing at all without one, and undoing
// restores only the kinds of settings that changed; the conversion dialog
// is asked only with automatic conversion and offers the last choice again.
#include "app/AppResource.h"
#include "app/preferences/UnitsPreference.h"
#include "app/preferences/tests/PreferenceRegistry.h"
#include "app/preferences/tests/PreferenceSheetDriver.h"
#include "gui/RegistryManager.h"
#include "platform/program/DialogUser.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/UndoBuffer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
/// A registry profile of its own, an undo buffer, and the unit settings
/// put back afterwards.
struct UnitSettings : ::testing::Test
{
    ~UnitSettings() override
    {
        // The unit settings are shared by the whole process, so each test has to leave them as the
        // members below found them.
        GSUSInfo::SetInfo(info);
        GSUSInfo::SetViewInfo(view);
        undo.flush();
        // The current undo buffer is a pointer to the member `undo`, which is destroyed right
        // after this body; the former buffer must be current again by then.
        UndoBuffer::Set(undoBefore);
    }
    // Gives -1 for a key that was never written, so a missing value fails the comparison instead
    // of passing as 0.
    long Stored(const char* key)
    {
        return long(RegistryManager::get().GetProfileInt("SUnits", key, -1));
    }

    mrvtest::ScratchFolder folder{"mrv-units-"};
    PreferenceRegistry registry{folder.file("registry.txt"), "UnitsTests"};
    // Taken when the fixture is built, before a test body can change anything; the destructor and
    // the undo test both rely on it.
    const GSUSInfo::SUSInfo info = GSUSInfo::GetInfo();
    const GSUSInfo::SUSViewInfo view = GSUSInfo::GetViewInfo();
    UndoBuffer undo;
    // Must follow `undo`, whose address it passes on. Set() returns the buffer that was current
    // until then, which the destructor puts back.
    UndoBuffer* undoBefore = UndoBuffer::Set(&undo);
    UnitsPreference preference;
};
} // namespace

TEST_F(UnitSettings, TheRegistryKeepsFourDecimalPlacesCutAndGivesEverySettingBack)
{
    // Times 10000 this is 12345.6, stored as 12345; rounding would give 12346.
    GSUSInfo::SetInfo(SUSUnit::Centimetres, 1.23456, true);
    // 0.99999 is the sharper case: cut it is stored as 9999, rounded it would become 10000, a
    // ratio of exactly 1.
    GSUSInfo::SetViewInfo(GSUSInfo::ViewCustom, SUSUnit::Millimetres, SUSUnit::Inches, 2.5, true,
                          SUSUnit::Yards, 0.99999);
    preference.save();
    const struct
    {
        const char* key;
        long stored;
    } cases[] = {
        {"Convert", 1},
        {"Ratio", 12345},
        {"Unit", SUSUnit::Centimetres},
        {"View", 1},
        {"Metric", 48},
        {"British", SUSUnit::Inches},
        {"Fractional", 1},
        {"BritishRatioKey", 25000},
        {"Custom", SUSUnit::Yards},
        {"CustomRatio", 9999},
    };
    // Metric is compared with a plain number where the other units use their enumerators.
    // Renumbering the units would therefore fail here, as it would change the meaning of values
    // already stored.
    for (const auto& c : cases)
        EXPECT_EQ(Stored(c.key), c.stored) << c.key;

    // Both settings are overwritten with default ones first, so that what is compared below can
    // only have come from load().
    GSUSInfo::SetInfo(GSUSInfo::SUSInfo());
    GSUSInfo::SetViewInfo(GSUSInfo::SUSViewInfo());
    preference.load();
    // The ratio returns as 12345 / 10000 = 1.2345, not as the 1.23456 that was set.
    EXPECT_TRUE(GSUSInfo::GetInfo() == GSUSInfo::SUSInfo(SUSUnit::Centimetres, 1.2345, true));
    EXPECT_TRUE(GSUSInfo::GetViewInfo() ==
                GSUSInfo::SUSViewInfo(GSUSInfo::ViewCustom, SUSUnit::Millimetres, SUSUnit::Inches,
                                      2.5, true, SUSUnit::Yards, 0.9999));
}

TEST_F(UnitSettings, APageWithoutAChangeLeavesNoStepAndAChangeIsOneThatUndoesOnlyItsKind)
{
    // No window is created for the page; the settings travel through its member variables alone.
    CUnitsPage page;
    preference.data_to_page(page);
    preference.data_from_page(page);
    // -1 is the position of an empty buffer; the first step kept has position 0.
    EXPECT_EQ(undo.get_current(), -1) << "nothing changed, nothing kept";

    // Only the general settings are changed, none of the view's, so the step should hold that one
    // kind.
    page.m_info.unit = SUSUnit::Feet;
    page.m_info.ratio = 3;
    preference.data_from_page(page);
    EXPECT_EQ(undo.get_current(), 0);
    EXPECT_TRUE(GSUSInfo::GetInfo() == GSUSInfo::SUSInfo(SUSUnit::Feet, 3, info.convert));

    // The view was not part of the change: undo leaves a later view alone.
    GSUSInfo::SUSViewInfo later = view;
    // Set directly and not through the page, so this change makes no undo step of its own.
    later.view = GSUSInfo::ViewGeneric;
    GSUSInfo::SetViewInfo(later);
    ASSERT_TRUE(undo.canUndo());
    // A step that had kept the view too would now bring back the view from before and fail the
    // ViewGeneric check.
    undo.Undo();
    EXPECT_TRUE(GSUSInfo::GetInfo() == info);
    EXPECT_EQ(GSUSInfo::GetViewInfo().view, GSUSInfo::ViewGeneric);
    ASSERT_TRUE(undo.canRedo());
    undo.Redo();
    EXPECT_EQ(GSUSInfo::GetInfo().unit, SUSUnit::Feet);
}

TEST_F(UnitSettings, TheConversionDialogIsAskedOnlyWithConversionAndOffersTheLastChoice)
{
    double ratio = 0;
    GSUSInfo::SetInfo(SUSUnit::Centimetres, 2, false);
    // Runs the ratio question with `user` acting on the dialog if one opens. The run tells apart
    // whether a dialog opened and what the function returned.
    auto ask = [&](const std::function<void(HWND)>& user)
    {
        return mrvtest::ActInDialog(
            user, [&] { return GSUSImportExportDialog::GetImportExportRatio(ratio); });
    };
    // Without conversion: the plain scale, no dialog.
    mrvtest::DialogRun run = ask([](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    // The callback would cancel, so a true result together with `opened` false shows that the
    // ratio came without any question.
    EXPECT_TRUE(run.result);
    EXPECT_FALSE(run.opened);
    EXPECT_DOUBLE_EQ(ratio, GSUSInfo::Scale());

    // Unit and ratio stay the same; only the conversion flag differs from the run before.
    GSUSInfo::SetInfo(SUSUnit::Centimetres, 2, true);
    run = ask([](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_TRUE(run.opened);
    EXPECT_FALSE(run.result) << "cancelled";

    // Feet, 2.5 a unit: the import scale, remembered in the registry.
    run = ask(
        [](HWND dialog)
        {
            HWND list = GetDlgItem(dialog, IDC_UNITS_SYSTEM);
            const int rows = int(SendMessage(list, CB_GETCOUNT, 0, 0));
            // The row is found by the unit id in its item data, so neither the order nor the
            // wording of the list matters.
            for (int row = 0; row < rows; ++row)
                if (SendMessage(list, CB_GETITEMDATA, row, 0) == SUSUnit::Feet)
                    SendMessage(list, CB_SETCURSEL, row, 0);
            SetDlgItemTextA(dialog, IDC_UNITS_RATIO, "2.5");
            // Posted, so the callback can return before the dialog handles the OK.
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    ASSERT_TRUE(run.opened);
    EXPECT_TRUE(run.result);
    EXPECT_DOUBLE_EQ(ratio, GSUSInfo::ImportScale());
    EXPECT_EQ(GSUSInfo::DefaultImportUnits(), SUSUnit::Feet);
    EXPECT_EQ(Stored("IOUnit"), SUSUnit::Feet);
    // 2.5 times 10000, the same four-place form as the other ratios.
    EXPECT_EQ(Stored("IORatio"), 25000);

    // The next time it opens on that choice, also when the defaults were
    // lost meanwhile (a new start).
    GSUSInfo::DefaultImportUnits(SUSUnit::Metres);
    // Only the values in memory are replaced. The registry still holds Feet and 25000, so the
    // dialog can show them again only by reading it.
    GSUSInfo::DefaultImportRatio(1);
    long shownUnit = 0;
    std::string shownRatio;
    run = ask(
        [&](HWND dialog)
        {
            HWND list = GetDlgItem(dialog, IDC_UNITS_SYSTEM);
            const LRESULT row = SendMessage(list, CB_GETCURSEL, 0, 0);
            // The selected row is turned into its unit id, as row numbers depend on how the list
            // was filled.
            shownUnit = long(SendMessage(list, CB_GETITEMDATA, WPARAM(row), 0));
            char text[32] = {};
            GetDlgItemTextA(dialog, IDC_UNITS_RATIO, text, sizeof text);
            shownRatio = text;
            PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(shownUnit, SUSUnit::Feet);
    // Compared as a number, so "2.5" and "2.50" are equally right.
    EXPECT_EQ(std::stod(shownRatio), 2.5);
}

TEST_F(UnitSettings, ThePageListsTheOfferedUnitsOfEachKindAndAViewButtonEnablesItsControls)
{
    // Metres, Feet and Inches differ, so a list that showed another list's unit would be caught.
    // The view starts as metric, which makes the later click on the custom button a real change.
    GSUSInfo::SetInfo(SUSUnit::Metres, 1, false);
    GSUSInfo::SetViewInfo(GSUSInfo::ViewMetric, SUSUnit::Metres, SUSUnit::Feet, 1, false,
                          SUSUnit::Inches, 1);
    // The expected contents come from the unit table itself. The two flags are tested separately,
    // so a unit may belong to both lists or to neither.
    std::set<long> offered, us, metric;
    for (int i = 0; i < GSUSInfo::getCount(); ++i)
        if (const SUSUnit& unit = GSUSInfo::at(i); unit.offered)
        {
            offered.insert(unit.id);
            if (unit.flags & SUSUnit::US)
                us.insert(unit.id);
            if (unit.flags & SUSUnit::Metric)
                metric.insert(unit.id);
        }
    // Indexed like `ids` below: all units, US, metric, custom.
    std::set<long> shown[4];
    long selected[4] = {};
    bool enabled[3] = {}, kept = false;
    GPreferencesList list(true);
    PreferenceSheetDriver driver(
        {[&](CPropertySheet& sheet)
         {
             ASSERT_TRUE(PreferenceSheetDriver::Show(sheet, "Units"));
             HWND page = sheet.GetActivePage()->GetSafeHwnd();
             const int ids[] = {IDC_UNITS_SYSTEM, IDC_UNITS_US_LIST, IDC_UNITS_METRIC_LIST,
                                IDC_UNITS_CUSTOM_LIST};
             for (int k = 0; k < 4; ++k)
             {
                 const int rows = int(SendDlgItemMessageA(page, ids[k], CB_GETCOUNT, 0, 0));
                 for (int row = 0; row < rows; ++row)
                     shown[k].insert(
                         long(SendDlgItemMessageA(page, ids[k], CB_GETITEMDATA, row, 0)));
                 const LRESULT row = SendDlgItemMessageA(page, ids[k], CB_GETCURSEL, 0, 0);
                 selected[k] =
                     long(SendDlgItemMessageA(page, ids[k], CB_GETITEMDATA, WPARAM(row), 0));
             }
             // Taken before the click, so the picture shows the page as it opens.
             kept = mrvtest::KeepWindowScreenshot(sheet.GetSafeHwnd(), "units-page.png");
             // The click is handled before SendMessage returns, so the enabled states can be read
             // straight after it.
             SendMessageA(GetDlgItem(page, IDC_UNITS_CUSTOM), BM_CLICK, 0, 0);
             enabled[0] = IsWindowEnabled(GetDlgItem(page, IDC_UNITS_CUSTOM_LIST));
             enabled[1] = IsWindowEnabled(GetDlgItem(page, IDC_UNITS_CUSTOM_RATIO));
             enabled[2] = IsWindowEnabled(GetDlgItem(page, IDC_UNITS_METRIC_LIST));
             // The view buttons exclude each other: choosing custom has to clear metric.
             EXPECT_EQ(IsDlgButtonChecked(page, IDC_UNITS_METRIC), BST_UNCHECKED);
             PreferenceSheetDriver::Press(sheet, IDOK);
         }});
    list.show_dialog();
    EXPECT_TRUE(kept) << "units-page.png";
    // Sets are compared, so the order of the rows is not checked here, nor would a repeated unit
    // show.
    EXPECT_EQ(shown[0], offered);
    EXPECT_EQ(shown[1], us);
    EXPECT_EQ(shown[2], metric);
    EXPECT_EQ(shown[3], offered);
    EXPECT_EQ(selected[0], SUSUnit::Metres);
    EXPECT_EQ(selected[1], SUSUnit::Feet);
    EXPECT_EQ(selected[3], SUSUnit::Inches);
    EXPECT_TRUE(enabled[0] && enabled[1]) << "the custom list and ratio";
    EXPECT_FALSE(enabled[2]) << "the metric list";
    // OK applies the custom view as one step.
    EXPECT_EQ(GSUSInfo::GetViewInfo().view, GSUSInfo::ViewCustom);
    // Position 0 means a single step, although the page holds both kinds of settings.
    EXPECT_EQ(undo.get_current(), 0);
}
