// Preferences: registry helpers, collection and the project block.
#include "gui/tests/GuiTestSupport.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/GPreference.h"
#include "platform/mfc/afxdlgs.h"

#include "gui/tests/data/GuiTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Runs preference objects, their registry values, their project blocks and the dialogs that edit
// them. The small classes below leave traces in gLoaded and gSaved, so tests can tell which object
// was loaded or saved and in what order. Modal dialogs are driven from inside: SoftnessPage calls
// gUser when it becomes active, and that function edits fields and posts the message that closes
// the sheet. Because these globals are shared, tests clear them around use.
std::string gLoaded;
int gSaved = 0;

/// A preference with project data.
class TerrainPrefs : public GPreference
{
public:
    void save() override { ++gSaved; }
    void load() override {}
    // A number and then a string; loading has to read them in this order and yields "1234ridge;"
    // in gLoaded.
    void save_project_data(opstream& os) override { os << int(1234) << "ridge"; }
    void load_project_data(ipstream& is) override
    {
        int n = 0;
        is >> n;
        GString s;
        is >> s;
        gLoaded += std::to_string(n) + s.c_str() + ";";
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TerrainPrefs, GPreference, nullptr)

/// A preference without project data.
class SilentPrefs : public GPreference
{
public:
    void save() override { ++gSaved; }
    void load() override {}
    G_DECLARE_META()
};
G_IMPLEMENT_META(SilentPrefs, GPreference, nullptr)

/// A preference that reads more than its block holds.
class GreedyPrefs : public GPreference
{
public:
    // Leaves gSaved alone, unlike the two classes above, which matters for the count expected
    // after saving a collected list.
    void save() override {}
    void load() override {}
    void save_project_data(opstream& os) override { os << int(7); }
    void load_project_data(ipstream& is) override
    {
        char buffer[64];
        // Asks for 64 bytes where the block holds one int. The list must confine the read to this
        // block, or it would swallow what follows.
        is.readBytes(buffer, sizeof buffer);
        gLoaded += "greedy;";
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(GreedyPrefs, GPreference, nullptr)

/// What the user does once the preferences page is shown.
std::function<void(CPropertyPage&)> gUser;

class SoftnessPage : public CPropertyPage
{
public:
    SoftnessPage() : CPropertyPage(IDD_TEST_PAGE) {}
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, IDC_TEST_EDIT, m_softness); }
    BOOL OnSetActive() override
    {
        // The base class activates the page first, so the hook below acts on a page that is ready.
        // Its result is kept and returned after the hook.
        BOOL r = CPropertyPage::OnSetActive();
        if (gUser)
            gUser(*this);
        return r;
    }
    long m_softness = 0;
};

/// A preference with a page.
class ShadowPrefs : public GPreference
{
public:
    // Every call makes a new page, so values travel by data_to_page and data_from_page and not
    // through a lasting page object.
    CPropertyPage* get_page() override { return new SoftnessPage; }
    void data_to_page(CPropertyPage& page) override
    {
        // The cast is valid because get_page creates a SoftnessPage and nothing else.
        static_cast<SoftnessPage&>(page).m_softness = m_softness;
    }
    void data_from_page(CPropertyPage& page) override
    {
        m_softness = static_cast<SoftnessPage&>(page).m_softness;
    }
    void save() override { WritePrefLong("Shadows", "Softness", m_softness); }
    void load() override { ReadPrefLong("Shadows", "Softness", m_softness); }
    // The default of 4 stays in place when the registry holds no value, as reading then leaves the
    // variable untouched.
    long m_softness = 4;
    G_DECLARE_META()
};
G_IMPLEMENT_META(ShadowPrefs, GPreference, nullptr)
} // namespace

TEST(GPreferencesList, DialogAppliesTheValuesOnOkOnly)
{
    RegistryManager& registry = RegistryManager::get();
    registry.Initialize("Velmark", "Prefs");
    // A remembered page whose class does not exist must not keep the dialog from opening.
    registry.WriteProfileString("Advanced", "Last preference page", "NoSuchClass");
    // The stored 0 differs from the object's 4, so the text shown reveals that the dialog takes
    // its value from the object.
    registry.WriteProfileInt("Shadows", "Softness", 0);
    // With false the list starts empty, and the test inserts its own objects.
    GPreferencesList list(false);
    list.insert(new SilentPrefs);
    auto* shadows = new ShadowPrefs;
    list.insert(shadows);

    std::string caption, shown;
    // Runs within the sheet's modal loop. OK is posted, not sent, so the page finishes activating
    // before the sheet handles it.
    gUser = [&](CPropertyPage& page)
    {
        char text[64] = {0};
        ::GetWindowTextA(::GetParent(page), text, sizeof text);
        caption = text;
        ::GetDlgItemTextA(page, IDC_TEST_EDIT, text, sizeof text);
        shown = text;
        ::SetDlgItemTextA(page, IDC_TEST_EDIT, "9");
        ::PostMessageA(::GetParent(page), WM_COMMAND, IDOK, 0);
    };
    EXPECT_TRUE(list.show_dialog());
    EXPECT_EQ(caption, "Morvane Preferences");
    EXPECT_EQ(shown, "4");
    EXPECT_EQ(shadows->m_softness, 9);
    EXPECT_EQ(registry.GetProfileInt("Shadows", "Softness", 0), 9u);
    // The page is remembered under the class name of its preference, replacing the unknown name
    // stored above.
    EXPECT_EQ(std::string(registry.GetProfileString("Advanced", "Last preference page", "")),
              "ShadowPrefs");

    // Cancel keeps the values as they were.
    gUser = [](CPropertyPage& page)
    {
        ::SetDlgItemTextA(page, IDC_TEST_EDIT, "2");
        ::PostMessageA(::GetParent(page), WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_FALSE(list.show_dialog());
    EXPECT_EQ(shadows->m_softness, 9);
    EXPECT_EQ(registry.GetProfileInt("Shadows", "Softness", 0), 9u);
    // The first function captured locals by reference, and the hook is global, so no function may
    // stay installed for later tests.
    gUser = nullptr;

    // Without any page there is nothing to show.
    GPreferencesList none(false);
    none.insert(new SilentPrefs);
    EXPECT_FALSE(none.show_dialog());
}

TEST(GPreference, RegistryHelpersKeepTheValueWhenNothingIsStored)
{
    RegistryManager::get().Initialize("Velmark", "Prefs");
    long v = 17;
    GPreference::ReadPrefLong("Advanced", "Missing", v);
    EXPECT_EQ(v, 17);
    unsigned char flag = 1;
    GPreference::ReadPrefBool("Advanced", "MissingFlag", flag);
    EXPECT_EQ(flag, 1);
    GPreference::WritePrefLong("Advanced", "Five", 5);
    // The assignment inside the call resets the flag and passes the same variable by reference. A
    // stored 5 then reads as 1, since any nonzero number means true.
    GPreference::ReadPrefBool("Advanced", "Five", flag = 0);
    EXPECT_EQ(flag, 1);
    GPreference::WritePrefBool("Advanced", "Off", 0);
    GPreference::ReadPrefBool("Advanced", "Off", flag = 1);
    EXPECT_EQ(flag, 0);
    GPreference::WritePrefLong("Advanced", "Negative", -3);
    GPreference::ReadPrefLong("Advanced", "Negative", v);
    // The sign must survive storage.
    EXPECT_EQ(v, -3);
}

TEST(GPreferencesList, CollectsOneObjectOfEachClass)
{
    GPreferencesList list(true);
    // The four are TerrainPrefs, SilentPrefs, GreedyPrefs and ShadowPrefs, collected without any
    // insert call.
    ASSERT_EQ(list.getCount(), 4);
    EXPECT_STREQ(list.at(0)->getClassName(), "TerrainPrefs");
    EXPECT_STREQ(list.at(1)->getClassName(), "SilentPrefs");
    gSaved = 0;
    list.save();
    // Of the four, only TerrainPrefs and SilentPrefs count their saves.
    EXPECT_EQ(gSaved, 2);
    list.collect(); // again: still one each
    EXPECT_EQ(list.getCount(), 4);
}

TEST(GPreferencesList, ProjectBlocksRoundTripAndSkipWhatIsUnknownOrOverlong)
{
    GPreferencesList list(true);
    mpstream out;
    list.save_project_data(out);
    // version, two blocks (Silent writes none), end
    std::string bytes(out.buffer(), size_t(out.length()));
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes.find("SilentPrefs"), std::string::npos);
    // Four zero bytes close the data and tell the loader that no block follows.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));

    // The same data naming a class this process does not know.
    std::string unknown(bytes);
    {
        // Rename TerrainPrefs to an unknown class name of the same length.
        size_t at = unknown.find("TerrainPrefs");
        ASSERT_NE(at, std::string::npos);
        // Both names have 12 characters, so the lengths and block sizes around them stay correct.
        unknown.replace(at, 12, "TerrainPrefX");
    }
    gLoaded.clear();
    impstream in(unknown.data(), long(unknown.size()));
    list.load_project_data(in);
    EXPECT_EQ(gLoaded, "greedy;"); // the unknown block was skipped by its size
    // Ending exactly at the end shows that skipping neither stopped short nor ran over.
    EXPECT_EQ(in.tellg(), long(unknown.size()));

    gLoaded.clear();
    impstream again(bytes.data(), long(bytes.size()));
    list.load_project_data(again);
    // The greedy reader ran out of its own block, not into the end marker.
    EXPECT_EQ(gLoaded, "1234ridge;greedy;");
    EXPECT_EQ(again.tellg(), long(bytes.size()));

    // A block size beyond the data is refused.
    std::string cut = bytes.substr(0, 12);
    impstream shortStream(cut.data(), long(cut.size()));
    EXPECT_THROW(list.load_project_data(shortStream), GException);
}

TEST(GPropertySheet, OpensAgainOnThePageShownLast)
{
    // Declared before the sheet, so the pages are destroyed after it; the sheet holds pointers to
    // them.
    SoftnessPage pages[3];
    GPropertySheet sheet("Sheet", nullptr, 0);
    for (SoftnessPage& p : pages)
        sheet.AddPage(&p);
    std::vector<CPropertyPage*> shown;
    std::vector<bool> questionMark;
    // The first two activations send a right arrow to the tab control, moving from page 0 to 1 and
    // then 2. The third cancels, so the function runs three times.
    gUser = [&](CPropertyPage& page)
    {
        shown.push_back(&page);
        questionMark.push_back(::GetWindowLongA(sheet, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
        HWND tab = AfxGetSafeHwnd(sheet.GetTabControl());
        if (shown.size() < 3)
            ::PostMessageA(tab, WM_KEYDOWN, VK_RIGHT, 0);
        else
            ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2], &pages[2]);
    // The last page is remembered even though the sheet was cancelled.
    EXPECT_EQ(sheet.m_psh.nStartPage, 2u);

    EXPECT_FALSE(questionMark[0]);

    // With context help the caption gets its question mark.
    shown.clear();
    questionMark.clear();
    // The style is read when a page becomes active, so support has to be switched on before the
    // sheet is shown again.
    sheet.support_context_help(true);
    gUser = [&](CPropertyPage& page)
    {
        shown.push_back(&page);
        questionMark.push_back(::GetWindowLongA(sheet, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
        ::PostMessageA(sheet, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(sheet.DoModal(), IDOK);
    ASSERT_EQ(shown.size(), 1u);
    // The first page to become active is the third one, with no key pressed.
    EXPECT_EQ(shown[0], &pages[2]);
    EXPECT_TRUE(questionMark[0]);
    // The function refers to locals of this test and must not outlive them.
    gUser = nullptr;
}
