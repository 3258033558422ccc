// The named colours: at start-up the style's file decides which colours
// there are and the registry's copy their colours, unless the style was
// changed, when the copy becomes the style's; the page lists all but the
// "__" labels, resets the selected rows to the style on Cancel and keeps
// every other change, and Reset All brings back exactly the style's file.
#include "app/AppResource.h"
#include "app/preferences/NamedColorsPreference.h"
#include "app/preferences/StartupPreference.h"
#include "app/preferences/tests/PreferenceRegistry.h"
#include "app/preferences/tests/PreferenceSheetDriver.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "image/ColorCollections.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// The style's colours, one hidden.
const char* const kStyleColorLines = "# the test style\n"
                                     "Sel,0=Normal,0,128,0\n"
                                     "Sel,1=Selected,255,0,0\n"
                                     "Icon,2=__mask,192,192,192\n";

/// A program folder with a default style, a registry profile, an object
/// selector and a context manager of their own.
struct NamedColorSettings : ::testing::Test
{
    NamedColorSettings()
    {
        const std::string style = folder.file("Styles/Default Style");
        std::filesystem::create_directories(style);
        std::ofstream(style + "/NamedColors.ini") << kStyleColorLines;
        ObjectSelector::Install(&selector);
        Start(false);
    }
    ~NamedColorSettings() override
    {
        ObjectSelector::Install(nullptr);
        GToolBarLoader::setImagePath("");
        GBitmapStretcher::setBitmapPath("");
    }
    /// A start of the program, after a change of style or not.
    void Start(bool styleChanged)
    {
        RegistryManager::get().WriteProfileInt("StartUp", "BuilderStyleChangedKey", styleChanged);
        StartupPreference::SetupUserInterfaceStyle(folder.file("").c_str());
    }
    NamedColorCollection& Live() { return *selector.get_named_color_collection(); }
    /// name,number=label,red,green,blue of each entry.
    static std::vector<std::string> Lines(const NamedColorCollection& colors)
    {
        std::vector<std::string> lines;
        for (long i = 0; i < colors.getCount(); ++i)
        {
            const NamedColorItem& e = *colors.at(i);
            const RGB_Color c = e.color;
            lines.push_back(std::string(e.name.c_str()) + "," + std::to_string(e.number) + "=" +
                            e.label.c_str() + "," + std::to_string(c.red) + "," +
                            std::to_string(c.green) + "," + std::to_string(c.blue));
        }
        return lines;
    }
    /// The registry's copy, read back as the start-up does.
    static std::vector<std::string> StoredLines()
    {
        unsigned char* data = nullptr;
        unsigned size = 0;
        if (!RegistryManager::get().GetProfileBinary("Advanced", "NamedColors", data, size) ||
            !data)
            return {};
        std::unique_ptr<unsigned char[]> owned(data);
        impstream is(data, long(size));
        NamedColorCollection stored;
        is.readStreamable(&stored);
        return Lines(stored);
    }

    mrvtest::ScratchFolder folder{"mrv-colors-"};
    PreferenceRegistry registry{folder.file("registry.txt"), "NamedColorsTests"};
    ContextManager contexts;
    ObjectSelector selector;
    NamedColorsPreference preference;
};

const std::vector<std::string> kStyleColors = {"Icon,2=__mask,192,192,192", "Sel,0=Normal,0,128,0",
                                               "Sel,1=Selected,255,0,0"};
} // namespace

TEST_F(NamedColorSettings, TheRegistryColoursTheStylesEntriesUnlessTheStyleWasChanged)
{
    // The user's colours of last time: one relabelled, one the style lacks.
    Live().add_entry("Sel", 0, "Old label", RGB_Color(1, 2, 3));
    Live().add_entry("Gone", 5, "Gone", RGB_Color(9, 9, 9));
    preference.save();

    Start(false);
    preference.load();
    EXPECT_EQ(Lines(Live()),
              (std::vector<std::string>{"Icon,2=__mask,192,192,192", "Sel,0=Normal,1,2,3",
                                        "Sel,1=Selected,255,0,0"}));

    Start(true);
    preference.load();
    EXPECT_EQ(Lines(Live()), kStyleColors);
    EXPECT_EQ(StoredLines(), kStyleColors) << "the copy is the new style's";

    // A damaged copy is refused and the style's colours stand.
    const unsigned char damaged[] = {0x4e, 0x61, 0x6d, 0xff, 0xff, 0xff, 0x7f};
    RegistryManager::get().WriteProfileBinary("Advanced", "NamedColors", damaged, sizeof damaged);
    Live().add_entry("Sel", 1, "Selected", RGB_Color(7, 7, 7));
    Start(false);
    preference.load();
    EXPECT_EQ(Lines(Live()), kStyleColors);
}

TEST_F(NamedColorSettings, ThePageHidesUnderscoredLabelsAndCancelResetsOnlyTheSelectedRows)
{
    preference.load();
    std::vector<std::string> rows;
    std::vector<std::string> afterResetAll;
    GPreferencesList list(true);
    {
        PreferenceSheetDriver driver(
            {[&](CPropertySheet& sheet)
             {
                 ASSERT_TRUE(PreferenceSheetDriver::Show(sheet, "Colors"));
                 auto* page = dynamic_cast<NamedColorsPage*>(sheet.GetActivePage());
                 ASSERT_NE(page, nullptr);
                 for (int row = 0; row < page->m_list.GetItemCount(); ++row)
                     rows.push_back(LPCSTR(page->m_list.GetItemText(row, 0)));
                 // Every row a new colour, the hidden entry too; the second
                 // row selected.
                 for (int row = 0; row < page->m_list.GetItemCount(); ++row)
                     page->SetEntryColor(page->EntryOfRow(row), 10, 20, 30);
                 page->SetEntryColor(0, 40, 50, 60);
                 page->m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
                 PreferenceSheetDriver::Press(sheet, IDCANCEL);
             }});
        EXPECT_FALSE(list.show_dialog());
        EXPECT_EQ(PreferenceSheetDriver::Left(), 0u);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Normal", "Selected"}));
    EXPECT_EQ(Lines(Live()),
              (std::vector<std::string>{"Icon,2=__mask,40,50,60", "Sel,0=Normal,10,20,30",
                                        "Sel,1=Selected,255,0,0"}));
    // The hidden entry travels with the others.
    preference.save();
    EXPECT_EQ(StoredLines(), Lines(Live()));

    // Reset All: the style's file again, a colour added meanwhile gone.
    Live().add_entry("Extra", 1, "Extra", RGB_Color(1, 1, 1));
    PreferenceSheetDriver driver({[&](CPropertySheet& sheet)
                                  {
                                      ASSERT_TRUE(PreferenceSheetDriver::Show(sheet, "Colors"));
                                      HWND page = sheet.GetActivePage()->GetSafeHwnd();
                                      SendMessageA(GetDlgItem(page, IDC_COLORS_RESET_ALL), BM_CLICK,
                                                   0, 0);
                                      afterResetAll = Lines(Live());
                                      PreferenceSheetDriver::Press(sheet, IDOK);
                                  }});
    EXPECT_TRUE(list.show_dialog());
    EXPECT_EQ(afterResetAll, kStyleColors);
    EXPECT_EQ(StoredLines(), kStyleColors);
}
