// The application's preferences: what an empty registry leaves, the sheet
// and its pages, the records projects carry, styles, start-up choices, the
// library list and the redirection of the file layer.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/GObjectLibraryViewer.h"
#include "app/editor/PreviewViewPort.h"
#include "app/preferences/CompatibilityPreferences.h"
#include "app/preferences/LSystemPreference.h"
#include "app/preferences/LibraryPreferences.h"
#include "app/preferences/StartupPreference.h"
#include "app/preferences/ViewportPreference.h"
#include "app/preferences/tests/PreferenceSheetDriver.h"
#include "app/shell/CMRVScene.h"
#include "app/shell/CMrv20App.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/GInitializationFile.h"
#include "base/RedirectionFile.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GNumEdit.h"
#include "gui/dialogs/GTreeCtrl.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/document/CScene.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using mrvtest::ScratchFolder;

namespace
{
/// A registry of its own for each test: a product nobody wrote to.
void FreshRegistry()
{
    // The counter outlives the call, so a run of the tests gets "Preferences 1", "Preferences 2"
    // and so on. Values written under one name are not found under the next, and a loop that needs
    // a clean start for each case calls this again.
    static int run = 0;
    RegistryManager::get().Initialize("Velmark", ("Preferences " + std::to_string(++run)).c_str());
}

/// The values the preferences handle, as texts to compare.
std::vector<std::pair<std::string, std::function<std::string()>>> Settings()
{
    // Wraps a getter so that its value is read when the row is called, not when the table is
    // built. std::to_string sets the form of the texts: a bool becomes "0" or "1", a double gets
    // six decimals, as in "1.500000".
    auto n = [](auto f) { return [f] { return std::to_string(f()); }; };
    return {
        {"threads", n([] { return GForkRendering::m_CPUNumber; })},
        {"undo", n([] { return UndoBuffer::GetUndoBufferSize(); })},
        {"put pixel", n([] { return ViewPortSettings::GetUsePutPixel(); })},
        {"pyramidal", n([] { return ViewPortSettings::UsePyramidalDepthBuffer(); })},
        {"field order", n([] { return int(GFieldRenderingInfo::getFieldOrder()); })},
        {"grid", n([] { return ViewPortSettings::DrawGrid(); })},
        {"drag mode", n([] { return int(ViewPortSettings::GetModeDuringDragging()); })},
        {"preview", n([] { return PreviewViewPort::GetDefaultRenderType(); })},
        {"library options", n([] { return GObjectLibraryViewer::gOptions; })},
        {"snap", n([] { return GNumEdit::Snap(); })},
        {"unmark", n([] { return GTreeCtrl::UnMarkAllItemsOnClick(); })},
        {"depth", n([] { return PE_options::data.number; })},
        {"l-system flags", n([] { return PE_options::data.bits; })},
        {"backups", n([] { return CScene::m_BackupNumber; })},
        {"transition", n([] { return MeshShader::GetSelectMaterialsByOrder(); })},
    };
}

// Reads the settings at the moment of the call, so two snapshots around an action compare equal
// only if it left the listed settings alone. The name in front of each value tells which one
// differs when a comparison fails.
std::vector<std::string> Snapshot()
{
    std::vector<std::string> values;
    for (const auto& [name, value] : Settings())
        values.push_back(name + "=" + value());
    return values;
}

/// A project part with the given records: (class, bytes) each.
std::string ProjectPart(const std::vector<std::pair<const GMetaClass*, std::string>>& records)
{
    // Lays the records out as load_project_data reads them: one zero byte, then for each record
    // the length of its bytes, its class and the bytes. The length leaves the class out, which
    // lets a reader step over the bytes of a class it cannot create.
    ompstream os;
    os.writeByte(0);
    for (const auto& [meta, bytes] : records)
    {
        os.writeDWord(uint32_t(bytes.size()));
        os << meta;
        os.writeBytes(bytes.data(), bytes.size());
    }
    // A length of zero ends the list. A record given with no bytes would write the same zero, so
    // the records passed in need at least their version byte.
    os.writeDWord(0);
    return std::string(os.buffer(), size_t(os.length()));
}

// Builds a record byte by byte, the version first. Each value is cut to one char, so only 0 to 255
// come through unchanged.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

std::string DWords(uint8_t version, std::initializer_list<uint32_t> values)
{
    // One version byte, then four bytes for each value, lowest first. DWords(2, {4, 1, 0, 0, 0})
    // is thus 21 bytes long, and 100000 (0x186A0) is written as A0 86 01 00.
    std::string s(1, char(version));
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            s += char((v >> (8 * i)) & 0xFF);
    return s;
}

// Goes through the same static entry for a whole part, so what a record changes is seen in the
// global settings afterwards. An exception from a bad record passes through to the caller.
void LoadPart(const std::string& part)
{
    impstream is(part.data(), long(part.size()));
    GPreferencesList::load_project_data(is);
}

void WriteFile(const std::string& path, const std::string& text)
{
    mrvtest::WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::string ReadFile(const std::string& path)
{
    const std::vector<unsigned char> bytes = mrvtest::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

TEST(ApplicationPreferences, AnEmptyRegistryKeepsTheOwningLibrariesValues)
{
    // The number format is not among the rows of Snapshot, so it is kept by hand and has its own
    // check below.
    const CString numberFormat = GDouble::DefaultFormat;
    FreshRegistry();
    // Taken after the new profile is in place and before the load, so the comparison below shows
    // what load does when it finds no stored value: it keeps the current one and does not fall
    // back to zero.
    const std::vector<std::string> before = Snapshot();
    GPreferencesList list(true);
    list.load();
    EXPECT_EQ(Snapshot(), before);
    // The initial values of their libraries.
    EXPECT_EQ(std::string(LPCSTR(GDouble::DefaultFormat)), "%.2lf");
    // From here on the values are absolute ones. They hold only while tests run earlier in the
    // same process put back what they changed, which is why the tests below end by restoring the
    // globals they touch.
    EXPECT_EQ(GObjectLibraryViewer::gOptions, 223u);
    EXPECT_EQ(UndoBuffer::GetUndoBufferSize(), 25);
    EXPECT_EQ(PE_options::data.number, 214783520);
    EXPECT_EQ(ViewportPreference::GetUpdateMode(), ViewportPreference::UpdateAll);
    EXPECT_TRUE(GTreeCtrl::UnMarkAllItemsOnClick()); // "Keep selection" unchecked
    EXPECT_EQ(std::string(StartupPreference::StyleName().c_str()), "Default Style");
    EXPECT_EQ(ViewPortSettings::GetModeDuringDragging(), RendererType::Skeleton);
    EXPECT_EQ(PreviewViewPort::GetDefaultRenderType(), PreviewViewPort::Production);
    GDouble::DefaultFormat = numberFormat;
}

TEST(ApplicationPreferences, TheSheetOpensOnItsFirstPageThenOnThePageShownLast)
{
    FreshRegistry();
    GPreferencesList list(true);
    std::vector<std::string> shown;
    std::string first, last;
    int pages = 0;
    // Runs as a step inside the sheet's modal loop and copies what it needs into the locals, since
    // the sheet is gone once show_dialog returns.
    auto note = [&](CPropertySheet& sheet)
    {
        shown.push_back(PreferenceSheetDriver::Caption(sheet.GetActivePage()));
        pages = sheet.GetPageCount();
        first = PreferenceSheetDriver::Caption(sheet.GetPage(0));
        last = PreferenceSheetDriver::Caption(sheet.GetPage(pages - 1));
    };
    {
        // Two steps, one for each message the loop takes: the first notes the page the sheet
        // opened on, the second moves to the last page and cancels. Press posts the command, so
        // the step returns before the sheet starts to close.
        PreferenceSheetDriver driver({note, [](CPropertySheet& sheet)
                                      {
                                          // Page indexes start at 0; with the 14 pages expected
                                          // below this activates index 13.
                                          sheet.SetActivePage(sheet.GetPageCount() - 1);
                                          PreferenceSheetDriver::Press(sheet, IDCANCEL);
                                      }});
        // Cancel gives false, yet the page on show is still remembered: the second sheet below
        // opens on it.
        EXPECT_FALSE(list.show_dialog());
        // Read while the driver lives, because its destructor clears the steps. Zero means that
        // both steps ran and the sheet was not closed before them.
        EXPECT_EQ(PreferenceSheetDriver::Left(), 0u);
    }
    {
        // The drivers share one static queue of steps, so the first has to be gone before this one
        // is made; hence the separate blocks. The same list object shows both sheets.
        PreferenceSheetDriver driver(
            {note, [](CPropertySheet& sheet) { PreferenceSheetDriver::Press(sheet, IDCANCEL); }});
        list.show_dialog();
    }
    // Every page of the application is there.
    EXPECT_EQ(pages, 14);
    // Has to stop the test on failure, since the lines below index both entries.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], first);
    // Without this the last check could hold for a sheet that simply opens on its first page
    // again.
    EXPECT_NE(first, last);
    EXPECT_EQ(shown[1], last);
}

namespace
{
// The page is activated first because a property page gets its window only when it is first shown;
// before that there would be no control to write to.
void SetText(CPropertySheet& sheet, const std::string& caption, int id, const char* text)
{
    // A failed assertion leaves only this helper. The sheet stays open and the later steps still
    // run, so the step that presses a button still closes it.
    ASSERT_TRUE(PreferenceSheetDriver::Show(sheet, caption)) << caption;
    ::SetDlgItemTextA(sheet.GetActivePage()->GetSafeHwnd(), id, text);
}

// Turns the check box over instead of setting it, so the expected result depends on the state
// before: checked becomes unchecked and the other way round.
void ClickPreference(CPropertySheet& sheet, const std::string& caption, int id)
{
    ASSERT_TRUE(PreferenceSheetDriver::Show(sheet, caption)) << caption;
    // BM_SETCHECK changes the box without telling its parent, unlike a real click. The new state
    // reaches the page when it reads its controls.
    HWND box = ::GetDlgItem(sheet.GetActivePage()->GetSafeHwnd(), id);
    ::SendMessageA(box, BM_SETCHECK, ::SendMessageA(box, BM_GETCHECK, 0, 0) ? 0 : 1, 0);
}
} // namespace

TEST(ApplicationPreferences, PagesChangeTheSettingsOnOkOnly)
{
    FreshRegistry();
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string ini = folder.file("mrv.ini");
    // Starts with one rule for *.tif and none for *.jpg, so that finding bark.jpg later can only
    // come from the rule typed into the sheet.
    WriteFile(ini, "[Redirection]\n*.tif = /nowhere\n");
    // The file has to be named before the load on the next line, which takes the rules from the
    // current initialization file.
    GInitializationFile::SetFile(ini.c_str());
    RedirectionPreference().load();
    const std::string textures = folder.file("textures");
    std::filesystem::create_directories(textures);
    WriteFile(textures + "/bark.jpg", "jpg");

    GPreferencesList list(true);
    // Kept for two uses: the check that Cancel changes nothing, and putting the settings back at
    // the end.
    const int threads = GForkRendering::m_CPUNumber;
    const unsigned options = GObjectLibraryViewer::gOptions;
    // Lines end in carriage return and line feed here, as a multi-line edit control holds them;
    // the file is expected to have line feeds alone.
    const std::string redirection = "*.jpg = " + textures + "\r\n*.tif = /nowhere\r\n";
    // The same edits go into both sheets, one left with Cancel and one with OK, so the button is
    // the only difference between the two outcomes. They cover three pages and three targets: a
    // global number, a bit of an option word and a file.
    auto edit = [&](CPropertySheet& sheet)
    {
        SetText(sheet, "Compatibility", IDC_COMPAT_THREADS, "7");
        ClickPreference(sheet, "Libraries", IDC_LIB_CONFIRM_DELETE);
        SetText(sheet, "Redirection", IDC_REDIRECTION_TEXT, redirection.c_str());
    };
    {
        PreferenceSheetDriver driver(
            {edit, [](CPropertySheet& sheet) { PreferenceSheetDriver::Press(sheet, IDCANCEL); }});
        EXPECT_FALSE(list.show_dialog());
    }
    EXPECT_EQ(GForkRendering::m_CPUNumber, threads);
    EXPECT_EQ(GObjectLibraryViewer::gOptions, options);
    // Compared as a whole, so Cancel may not even rewrite the file with equal rules in another
    // form.
    EXPECT_EQ(ReadFile(ini), "[Redirection]\n*.tif = /nowhere\n");
    GString found;
    // The file layer still has no rule for *.jpg, although the text with one was in the sheet when
    // it was cancelled.
    EXPECT_FALSE(fpbase::GetRedirectionFile()->locate("bark.jpg", found));

    {
        PreferenceSheetDriver driver(
            {edit, [](CPropertySheet& sheet) { PreferenceSheetDriver::Press(sheet, IDOK); }});
        EXPECT_TRUE(list.show_dialog());
    }
    EXPECT_EQ(GForkRendering::m_CPUNumber, 7);
    // An exclusive or, because the click turned the box over once. Had the cancelled sheet kept
    // its click, the second one would have brought the bit back to where it started.
    EXPECT_EQ(GObjectLibraryViewer::gOptions, options ^ GObjectLibraryViewer::ConfirmDelete);
    // The default of 0 differs from 7, so the value must really have been stored and not only set
    // in memory.
    EXPECT_EQ(RegistryManager::get().GetProfileInt("Advanced", "Number of rendering threads", 0),
              7u);
    // The redirection reaches the file with line feeds, and the file layer.
    const std::string written = ReadFile(ini);
    EXPECT_EQ(written.find('\r'), std::string::npos);
    // The rules stand in the order typed, directly below the section's name, with the old *.tif
    // rule kept as the second line.
    EXPECT_NE(written.find("[Redirection]\n*.jpg = " + textures + "\n*.tif = /nowhere\n"),
              std::string::npos);
    ASSERT_TRUE(fpbase::GetRedirectionFile());
    EXPECT_TRUE(fpbase::GetRedirectionFile()->locate("bark.jpg", found));
    EXPECT_EQ(std::string(found.c_str()), textures + "/bark.jpg");

    // Shown again, the page has carriage returns.
    CEditRedirectionPage page;
    // A new page and a new preference object: the text can only come from the state the sheet left
    // behind, and it equals the typed one byte for byte.
    RedirectionPreference().data_to_page(page);
    EXPECT_EQ(std::string(LPCSTR(page.m_text)), redirection);

    GForkRendering::m_CPUNumber = threads;
    GObjectLibraryViewer::gOptions = options;
    // The load follows the change of file, as at the start; the other order would read the scratch
    // folder's rules once more and leave them to later tests.
    GInitializationFile::SetFile(nullptr);
    RedirectionPreference().load();
}

TEST(ApplicationPreferences, PagesRefuseValuesOutsideTheirRanges)
{
    // Tells which page class and dialog template a case needs; the switch below creates them
    // together.
    enum Page
    {
        Compatibility,
        Dialogs,
        StartUp
    };
    struct Case
    {
        Page page;
        int control;
        const char* text;
        bool accepted;
    };
    // The cases sit on the limits: 64 threads are taken and 65 refused, 1 and 10000 backups are
    // taken, 0 and 10001 refused. The refused snap of 0.00001 is positive, so being above zero is
    // not enough.
    const Case cases[] = {
        {Compatibility, IDC_COMPAT_THREADS, "64", true},
        {Compatibility, IDC_COMPAT_THREADS, "65", false},
        {Compatibility, IDC_COMPAT_UNDO_SIZE, "1", false},
        {Compatibility, IDC_COMPAT_UNDO_SIZE, "100", true},
        {Dialogs, IDC_DIALOGS_DIGITS, "11", false},
        {Dialogs, IDC_DIALOGS_SNAP, "0.00001", false},
        {Dialogs, IDC_DIALOGS_SNAP, "0.5", true},
        {StartUp, IDC_STARTUP_BACKUP_COUNT, "0", false},
        {StartUp, IDC_STARTUP_BACKUP_COUNT, "1", true},
        {StartUp, IDC_STARTUP_BACKUP_COUNT, "10000", true},
        {StartUp, IDC_STARTUP_BACKUP_COUNT, "10001", false},
    };
    // The pages are created straight as children of a plain window, without a sheet, so one page's
    // data exchange can be tried alone. The window has no WS_VISIBLE style and stays hidden.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr));
    mrvtest::MessageBoxAnswer boxes;
    for (const Case& c : cases)
    {
        // A new page for each case, so a value refused in one cannot linger in the next.
        std::unique_ptr<CPropertyPage> page;
        UINT dialog = 0;
        switch (c.page)
        {
        case Compatibility:
            page = std::make_unique<CCompatibilityPage>(), dialog = IDD_PREF_COMPATIBILITY;
            break;
        case Dialogs:
            page = std::make_unique<CEditDialogOptionsPage>(), dialog = IDD_PREF_DIALOGS;
            break;
        case StartUp:
            page = std::make_unique<CStartUpPage>(), dialog = IDD_PREF_STARTUP;
            break;
        }
        // Creating the dialog fills the controls from the page's members. The text of the case is
        // therefore set afterwards, or it would be overwritten.
        ASSERT_TRUE(page->Create(dialog, &host));
        // Clears the count after creation, so that only boxes raised by the exchange below are
        // counted.
        boxes.clear();
        ::SetDlgItemTextA(page->GetSafeHwnd(), c.control, c.text);
        // UpdateData(TRUE) moves the controls into the members and checks the ranges on the way;
        // it gives FALSE at the first value refused.
        EXPECT_EQ(page->UpdateData(TRUE) != FALSE, c.accepted) << c.control << " " << c.text;
        // A refusal has to tell the user with a box, and an accepted value has to pass without
        // one.
        EXPECT_EQ(boxes.count() == 0, c.accepted) << c.control << " " << c.text;
        // The window goes while the page object still exists; the unique_ptr deletes the object at
        // the end of the round.
        page->DestroyWindow();
    }
    host.DestroyWindow();
}

TEST(ApplicationPreferences, RegistryValuesAreClampedToThePagesRanges)
{
    const CString numberFormat = GDouble::DefaultFormat;
    struct Case
    {
        const char* key;
        const char* text; ///< stored as a number unless it holds no digit first
        std::function<std::string()> value;
        const char* expected;
    };
    auto n = [](auto f) { return [f] { return std::to_string(f()); }; };
    // Numbers out of range move to the nearest limit: 100000 threads become 64, an undo size of 1
    // becomes 2, 20 digits become 10. The snap is different: "abc" and "-2" are ignored and the
    // current value stays. A page refuses such input with a message, whereas a load corrects it
    // silently.
    const Case cases[] = {
        {"Number of rendering threads", "100000", n([] { return GForkRendering::m_CPUNumber; }),
         "64"},
        {"Number of rendering threads", "-3", n([] { return GForkRendering::m_CPUNumber; }), "0"},
        {"UndoBufferSize", "1", n([] { return UndoBuffer::GetUndoBufferSize(); }), "2"},
        {"UndoBufferSize", "500", n([] { return UndoBuffer::GetUndoBufferSize(); }), "100"},
        {"Digits in dialogs", "20", [] { return std::string(LPCSTR(GDouble::DefaultFormat)); },
         "%.10lf"},
        {"Digits in dialogs", "0", [] { return std::string(LPCSTR(GDouble::DefaultFormat)); },
         "%.0lf"},
        {"SpinnerSnap", "abc", n([] { return GNumEdit::Snap(); }), "1.500000"},
        {"SpinnerSnap", "-2", n([] { return GNumEdit::Snap(); }), "1.500000"},
        {"SpinnerSnap", "0.25", n([] { return GNumEdit::Snap(); }), "0.250000"},
    };
    const int threads = GForkRendering::m_CPUNumber;
    const int undo = UndoBuffer::GetUndoBufferSize();
    const double snap = GNumEdit::Snap();
    for (const Case& c : cases)
    {
        FreshRegistry();
        // A known value that no case stores, so a text that is ignored shows as "1.500000" and
        // cannot be mistaken for a result of the load.
        GNumEdit::Snap(1.5);
        // The snap is a fraction and is stored as text; the other keys hold integers. Each has to
        // be written in the kind the load reads.
        if (std::string(c.key) == "SpinnerSnap")
            RegistryManager::get().WriteProfileString("Advanced", c.key, c.text);
        else
            RegistryManager::get().WriteProfileInt("Advanced", c.key, std::stoi(c.text));
        GPreferencesList(true).load();
        EXPECT_EQ(c.value(), c.expected) << c.key << " = " << c.text;
    }
    GForkRendering::m_CPUNumber = threads;
    UndoBuffer::SetUndoBufferSize(undo);
    GNumEdit::Snap(snap);
    // Two digits agree with "%.2lf", the format the first test expects. The saved text is put back
    // last, so it stands whatever SetDigits leaves.
    DialogPreference::SetDigits(2);
    GDouble::DefaultFormat = numberFormat;
}

TEST(ProjectPreferences, RecordsApplyTheirSettingsOnOpen)
{
    const int threads = GForkRendering::m_CPUNumber;
    const bool pyramidal = ViewPortSettings::UsePyramidalDepthBuffer();
    const auto order = GFieldRenderingInfo::getFieldOrder();
    const bool transition = MeshShader::GetSelectMaterialsByOrder();
    // Joins the four settings in a fixed order, so one text in the table states both what a record
    // changes and what it must leave alone.
    auto state = []
    {
        return std::to_string(GForkRendering::m_CPUNumber) + " " +
               std::to_string(ViewPortSettings::UsePyramidalDepthBuffer()) + " " +
               std::to_string(int(GFieldRenderingInfo::getFieldOrder())) + " " +
               std::to_string(MeshShader::GetSelectMaterialsByOrder());
    };
    const GMetaClass* compatibility = &CompatibilityPreference::gMetaClass_;
    const GMetaClass* viewport = &ViewportPreference::gMetaClass_;
    const GMetaClass* areas = &AreasPreference::gMetaClass_;
    struct Case
    {
        const char* what;
        std::vector<std::pair<const GMetaClass*, std::string>> records;
        const char* expected; ///< threads, pyramidal, field order, transition
    };
    // In the first case the compatibility record gives 4 threads, and the view port record, after
    // its version 3, turns on the pyramidal buffer and the odd fields: "4 1 1 1". Settings without
    // a record in a case show their preset, such as the trailing 1 where no areas record is given.
    const Case cases[] = {
        {"threads 4, pyramidal, odd fields",
         {{compatibility, DWords(2, {4, 1, 0, 0, 0})}, {viewport, Bytes({3, 1, 1, 0})}},
         "4 1 1 1"},
        {"too many threads", {{compatibility, DWords(2, {100000, 1, 0, 0, 0})}}, "64 0 0 1"},
        {"first versions",
         {{compatibility, DWords(0, {3, 1, 0})}, {viewport, Bytes({0, 1})}},
         "3 1 0 1"},
        {"old material transition", {{areas, Bytes({0})}}, "0 0 0 0"},
        {"gradual material transition", {{areas, Bytes({1, 1})}}, "0 0 0 1"},
    };
    for (const Case& c : cases)
    {
        // Presets before each case, or a setting left by the one before could pass for a result.
        // The transition starts as true because the old areas record is the one that has to turn
        // it off.
        GForkRendering::m_CPUNumber = 0;
        ViewPortSettings::UsePyramidalDepthBuffer(false);
        GFieldRenderingInfo::setFieldOrder(GFieldRenderingInfo::EvenFirst);
        MeshShader::SetSelectMaterialsByOrder(true);
        LoadPart(ProjectPart(c.records));
        EXPECT_EQ(state(), c.expected) << c.what;
    }

    // A record of a class this build does not know is skipped by its length.
    std::string part =
        ProjectPart({{viewport, Bytes({3, 1, 1, 0})}, {compatibility, DWords(2, {9, 1, 0, 0, 0})}});
    const size_t at = part.find("ViewportPreference");
    ASSERT_NE(at, std::string::npos);
    // The new name has the same 18 characters as the old one, so a length stored with it and the
    // position of what follows stay right. Only the class becomes unknown.
    part.replace(at, 18, "ViewportPreferencX");
    ViewPortSettings::UsePyramidalDepthBuffer(false);
    LoadPart(part);
    EXPECT_FALSE(ViewPortSettings::UsePyramidalDepthBuffer());
    // The record after the unknown one is read correctly, which shows that the skip went over
    // exactly its 4 bytes. One byte more or less would garble the next length.
    EXPECT_EQ(GForkRendering::m_CPUNumber, 9);

    // A record cut short is refused and changes nothing.
    GForkRendering::m_CPUNumber = 2;
    // Nine bytes, where the version 2 records above have 21. The 5 for the threads is complete in
    // itself, yet it must not reach the setting, so values may be applied only once the whole
    // record has been read.
    EXPECT_THROW(LoadPart(ProjectPart({{compatibility, DWords(2, {5, 1})}})), GException);
    EXPECT_EQ(GForkRendering::m_CPUNumber, 2);

    // A record of version 2 of the view ports brings the background colour.
    LoadPart(ProjectPart({{viewport, Bytes({2, 0, 1, 0, 10, 20, 30})}}));
    // The record carries three colour bytes more than the one of version 3. The load has to get
    // past them, and the field order is still taken from the third byte.
    EXPECT_EQ(int(GFieldRenderingInfo::getFieldOrder()), 1);

    GForkRendering::m_CPUNumber = threads;
    ViewPortSettings::UsePyramidalDepthBuffer(pyramidal);
    GFieldRenderingInfo::setFieldOrder(order);
    MeshShader::SetSelectMaterialsByOrder(transition);
}

TEST(ProjectPreferences, AProjectOpensWithTheSettingsItWasSavedWith)
{
    const int threads = GForkRendering::m_CPUNumber;
    const bool pyramidal = ViewPortSettings::UsePyramidalDepthBuffer();
    const auto order = GFieldRenderingInfo::getFieldOrder();
    // Declared outside the blocks, so the bytes outlive the document that wrote them and the
    // second document has nothing else to draw on.
    std::string saved;
    {
        CMRVScene doc;
        ASSERT_TRUE(doc.OnNewDocument());
        // Set after OnNewDocument, so nothing the new document sets up can replace these values
        // before they are saved.
        GForkRendering::m_CPUNumber = 4;
        ViewPortSettings::UsePyramidalDepthBuffer(true);
        GFieldRenderingInfo::setFieldOrder(GFieldRenderingInfo::OddFirst);
        ompstream os;
        doc.save_desktop(os);
        // Copies the bytes while the stream still exists; its buffer goes with it at the end of
        // the block.
        saved.assign(os.buffer(), size_t(os.length()));
    }
    // All three settings now differ from the saved ones, so each check below can hold only if the
    // load brought its value back.
    GForkRendering::m_CPUNumber = 1;
    ViewPortSettings::UsePyramidalDepthBuffer(false);
    GFieldRenderingInfo::setFieldOrder(GFieldRenderingInfo::EvenFirst);
    {
        CMRVScene doc;
        impstream is(saved.data(), long(saved.size()));
        ASSERT_TRUE(doc.loadProjectFromStream(is));
    }
    EXPECT_EQ(GForkRendering::m_CPUNumber, 4);
    EXPECT_TRUE(ViewPortSettings::UsePyramidalDepthBuffer());
    EXPECT_EQ(GFieldRenderingInfo::getFieldOrder(), GFieldRenderingInfo::OddFirst);
    GForkRendering::m_CPUNumber = threads;
    ViewPortSettings::UsePyramidalDepthBuffer(pyramidal);
    GFieldRenderingInfo::setFieldOrder(order);
}

TEST(UserInterfaceStyle, TheFolderComesFromStylesIniOrTheStylesFolder)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string program = folder.file("program"), styles = program + "/Styles";
    const std::string night = folder.file("elsewhere/night");
    // These three folders count as styles because they hold a NamedColors.ini. "Bare", created
    // after them, has none and must be passed over.
    for (const std::string& style : {styles + "/Default Style", styles + "/Day", night})
    {
        std::filesystem::create_directories(style);
        WriteFile(style + "/NamedColors.ini", "[Colors]\n");
    }
    std::filesystem::create_directories(styles + "/Bare");
    // The lines try one form each: a comment, a full path, the name of a folder beside the file, a
    // path that does not exist and a line without "=". Night's line ends in "\r\n", so the
    // carriage return must not stay part of its path.
    WriteFile(styles + "/styles.ini", "# Hidden=" + night + "\nNight=" + night +
                                          "\r\nDusk=Day\nBroken=" + folder.file("none") +
                                          "\nno separator\n");
    struct Case
    {
        const char* name;
        std::string folder;
    };
    const Case cases[] = {
        {"Night", night},                       // outside the styles folder
        {"Dusk", styles + "/Day"},              // a folder of the styles folder
        {"Day", styles + "/Day"},               // by its folder's name
        {"Hidden", styles + "/Default Style"},  // a comment line
        {"Bare", styles + "/Default Style"},    // no NamedColors.ini
        {"Broken", styles + "/Default Style"},  // a folder that is not there
        {"Missing", styles + "/Default Style"}, // nowhere
        {"Default Style", styles + "/Default Style"},
    };
    // A name that leads to no usable folder falls back to "Default Style", so the caller gets a
    // folder with colours even when the stored style has been deleted.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(StartupPreference::FindStyleFolder(styles.c_str(), c.name).c_str()),
                  c.folder)
            << c.name;

    std::vector<std::string> listed;
    for (const GString& name : StartupPreference::ListStyles(styles.c_str()))
        listed.push_back(name.c_str());
    // The default comes first, then the folders found, then the names from styles.ini in the order
    // of its lines. Bare and Broken are left out, so the user cannot choose a style that would
    // fall back to the default.
    EXPECT_EQ(listed, (std::vector<std::string>{"Default Style", "Day", "Night", "Dusk"}));

    // The set-up hands the style's folders on.
    FreshRegistry();
    // Stored before the set-up, which reads the style's name and the mark for a changed style from
    // the registry.
    RegistryManager::get().WriteProfileString("StartUp", "BuilderStyleKey", "Night");
    RegistryManager::get().WriteProfileInt("StartUp", "BuilderStyleChangedKey", 1);
    // Takes the program's folder, not the styles folder used above, and looks in "Styles" below
    // it.
    StartupPreference::SetupUserInterfaceStyle(program.c_str());
    EXPECT_EQ(std::string(GToolBarLoader::getImagePath().c_str()), night + "/ToolbarImageLists");
    EXPECT_EQ(std::string(StartupPreference::StylePath().c_str()), night);
    EXPECT_TRUE(StartupPreference::StyleChangedBeforeStart());
    // The mark is used up by the set-up: it was 1 and is 0 afterwards, so the next start does not
    // count as changed. The default of 1 makes a missing value fail too.
    EXPECT_EQ(RegistryManager::get().GetProfileInt("StartUp", "BuilderStyleChangedKey", 1), 0u);
    GToolBarLoader::setImagePath("");
}

TEST(StartupPreference, ThePagesChoicesBecomeTheStartUpSettings)
{
    struct Case
    {
        int choice;
        bool loadTemplate, loadLast;
    };
    const Case cases[] = {
        {CStartUpPage::NewProject, false, false},
        {CStartUpPage::LastProject, false, true},
        {CStartUpPage::TemplateProject, true, false},
    };
    // One registry serves the three cases, so a save also has to overwrite what the case before
    // stored: TemplateProject must turn off the "last project" choice that LastProject turned on.
    FreshRegistry();
    StartupPreference preference;
    for (const Case& c : cases)
    {
        CStartUpPage page;
        // Fills the page first, so the fields the case does not touch hold their current values
        // when data_from_page takes the page back.
        preference.data_to_page(page);
        page.m_startUp = c.choice;
        page.m_templateName = "/projects/start.mrv";
        preference.data_from_page(page);
        preference.save();
        // Both choices are cleared between save and load, so a true afterwards must come from the
        // registry.
        StartUpChoices::LoadTemplate(false);
        StartUpChoices::LoadLastProject(false);
        preference.load();
        EXPECT_EQ(StartUpChoices::LoadTemplate(), c.loadTemplate) << c.choice;
        EXPECT_EQ(StartUpChoices::LoadLastProject(), c.loadLast) << c.choice;
        // The name is kept whatever the choice.
        EXPECT_EQ(std::string(LPCSTR(StartUpChoices::TemplateName())), "/projects/start.mrv");
        // The way back: the two flags together have to lead to the one choice they came from.
        CStartUpPage again;
        preference.data_to_page(again);
        EXPECT_EQ(again.m_startUp, c.choice);
    }
    StartUpChoices::LoadTemplate(false);
    StartUpChoices::LoadLastProject(false);
    StartUpChoices::TemplateName() = "";
}

TEST(LibraryPreference, EmptyEntriesAreDroppedAndLongPathsShortenedButWholeInTheirTips)
{
    FreshRegistry();
    RegistryManager& registry = RegistryManager::get();
    // The count includes the empty entry in the middle. After the load the two others have closed
    // up, and "/c.odb" moves from number 2 to index 1.
    registry.WriteProfileInt("LibrariesInMenu", "LibrariesInMenuNumber", 3);
    registry.WriteProfileString("LibrariesInMenu", "MenuLibrary0", "/a.odb = A");
    registry.WriteProfileString("LibrariesInMenu", "MenuLibrary1", "");
    registry.WriteProfileString("LibrariesInMenu", "MenuLibrary2", "/c.odb = C");
    // The entries are a static list shared with the menu; the copy puts them back once they have
    // been checked.
    const TGVector<GString> before = LibraryMenu::Entries;
    LibraryPreference().load();
    ASSERT_EQ(LibraryMenu::Entries.getCount(), 2);
    EXPECT_STREQ(LibraryMenu::Entries[1].c_str(), "/c.odb = C");
    LibraryMenu::Entries = before;

    struct Case
    {
        const char* entry;
        const char* shown;
    };
    // A short path stays as it is. In a longer one the leading folders become "..." while the last
    // folder and the file stay. A file name too long by itself loses its front: of 33 characters
    // the last 25 remain. The title after " = " is not shortened.
    const Case cases[] = {
        {"/data/trees.odb = Trees", "/data/trees.odb = Trees"},
        {"/home/user/libraries/nature/trees.odb = Trees", "/.../nature/trees.odb = Trees"},
        {"/home/user/libs/averyveryverylongnamedlibrary.odb = L",
         "/...yverylongnamedlibrary.odb = L"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CEditLibraryOptionsPage::DisplayText(c.entry).c_str(), c.shown);
    // The page shows a long path shortened; its row's tip shows it whole.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 700, 500, nullptr, nullptr));
    CEditLibraryOptionsPage page;
    // Added before the window is created, since the list box is filled from m_entries when the
    // page comes up.
    page.m_entries.append(cases[1].entry);
    ASSERT_TRUE(page.Create(IDD_PREF_LIBRARIES, &host));
    HWND list = ::GetDlgItem(page.GetSafeHwnd(), IDC_LIB_LIST);
    char row[256] = {0};
    ASSERT_NE(::SendMessageA(list, LB_GETTEXT, 0, LPARAM(row)), LB_ERR);
    EXPECT_STREQ(row, cases[1].shown);
    // The row's rectangle is in the list's coordinates, whereas the hit test below expects the
    // page's; hence the mapping of its middle.
    RECT r{};
    ::SendMessageA(list, LB_GETITEMRECT, 0, LPARAM(&r));
    POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::MapWindowPoints(list, page.GetSafeHwnd(), &middle, 1);
    TOOLINFOA tool{};
    // Returns the number of the tip below the point; -1 would mean none. The same number is then
    // sent back in the request for the text.
    const INT_PTR id = page.OnToolHitTest(CPoint(middle), &tool);
    ASSERT_GT(id, 0);
    // Built by hand as the tooltip control would send it, so the page's own handler supplies the
    // text without a mouse or a visible tip.
    TOOLTIPTEXTA tip{};
    tip.hdr.hwndFrom = page.GetSafeHwnd();
    tip.hdr.idFrom = UINT_PTR(id);
    tip.hdr.code = TTN_NEEDTEXT;
    ::SendMessageA(page.GetSafeHwnd(), WM_NOTIFY, WPARAM(id), LPARAM(&tip));
    ASSERT_NE(tip.lpszText, nullptr);
    // Compared before the page is destroyed, as the pointer may lead into storage the page owns.
    EXPECT_STREQ(tip.lpszText, cases[1].entry);
    page.DestroyWindow();
    host.DestroyWindow();
}

TEST(LSystemPreference, ThePageDecidesBothFlagsAndAStoredFalseKeepsABit)
{
    const PE_options_data saved = PE_options::data;
    LSystemPreference preference;
    CLSystemsPreferences page;
    // Both bits start set and both boxes are then cleared; the result of 0 shows that
    // data_from_page removes bits as well as adding them.
    PE_options::data.bits = LSystemPreference::GarbageCounter | LSystemPreference::LObjectReport;
    preference.data_to_page(page);
    EXPECT_NE(page.m_garbageCounter, 0);
    page.m_garbageCounter = page.m_report = 0;
    preference.data_from_page(page);
    EXPECT_EQ(PE_options::data.bits, 0);

    FreshRegistry();
    RegistryManager::get().WriteProfileInt("Flora for 3DS", "GarbageCounterOn", 0);
    RegistryManager::get().WriteProfileInt("Flora for 3DS", "GenerateLObjectReport", 1);
    // Only the first bit is set before the load. The stored 0 for it does not clear it and the
    // stored 1 adds the other, so load only ever adds these bits, unlike the page above.
    PE_options::data.bits = LSystemPreference::GarbageCounter;
    preference.load();
    EXPECT_EQ(PE_options::data.bits,
              LSystemPreference::GarbageCounter | LSystemPreference::LObjectReport);
    PE_options::data = saved;
}

TEST(ApplicationPreferences, TheSheetReopensOnItsLastPageAfterARestart)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    char saved[1024] = {0};
    ::GetEnvironmentVariableA("MRV_REGISTRY_FILE", saved, sizeof saved);
    ::SetEnvironmentVariableA("MRV_REGISTRY_FILE", folder.file("registry").c_str());
    const std::string program = mrvtest::QuoteArgument(MRV_PREFERENCES_APP);
    std::string first, second;
    // Start as failures, so an exit code that was never filled in does not pass for success.
    DWORD firstCode = 1, secondCode = 1;
    // The order counts: the first run has to end, with its page stored, before the second starts.
    // The second gets no page name and must find "Viewport" in the registry.
    const bool ran = mrvtest::RunProgram(program + " Viewport", &first, &firstCode) &&
                     mrvtest::RunProgram(program, &second, &secondCode);
    ::SetEnvironmentVariableA("MRV_REGISTRY_FILE", saved);
    // Checked after the variable has been put back, so a failure here does not leave the later
    // tests on the scratch registry.
    ASSERT_TRUE(ran);
    EXPECT_EQ(firstCode, 0u);
    EXPECT_EQ(secondCode, 0u);
    // A new registry opens on the first page; the next run on the page
    // the last one closed on.
    EXPECT_EQ(first, "SHOWN Compatibility\n");
    EXPECT_EQ(second, "SHOWN Viewport\n");
}

TEST(OldObjectConversion, SceneObjectsOfLibrariesStayAsRead)
{
    // The application library's conversion is registered with every run;
    // it loads no converter and hands each object on as it was read.
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    ObjectDatabase db(folder.file("old.odb").c_str(), IO_ReadWrite);
    Point3D point(Vector3D(1, 2, 3), RGB_Color(40, 50, 60));
    db.append_object(&point, "point", nullptr);
    // Reads a new object by its name; the local point was only the source, and the caller has to
    // destroy what it gets.
    GStreamable* read = db.get_object("point");
    // The cast gives null if the object came back as another class, which is how a conversion
    // would show. Both pointers name one object, so it is destroyed once, through read.
    auto* copy = g_cast<Point3D>(read);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_color_value(), RGB_Color(40, 50, 60));
    GStreamable::destroy(read);
}

TEST(AVIPreference, TheOptionsTravelThroughTheRegistryAndDamagedBytesChangeNothing)
{
    FreshRegistry();
    const GAVICompressionOptions saved = GOutputAVIFile::GetDefaultOptions();
    auto setRate = [](int rate)
    {
        GAVICompressionOptions options;
        options.set_frame_rate(rate);
        GOutputAVIFile::SetDefaultOptions(options);
    };
    // 25 is saved, then 15 takes its place in memory, so the 25 found after the load must have
    // come from the registry.
    setRate(25);
    AVIPreference().save();
    setRate(15);
    AVIPreference().load();
    EXPECT_EQ(GOutputAVIFile::GetDefaultOptions().get_frame_rate(), 25);

    // Three bytes that form no valid options, written over the good ones. The rate is set to 12,
    // unlike the 25 stored earlier, so the check shows that a failed load keeps the current
    // options and brings back no older ones.
    const unsigned char damaged[] = {9, 9, 9};
    RegistryManager::get().WriteProfileBinary("Advanced", "AVI Options", damaged, sizeof damaged);
    setRate(12);
    AVIPreference().load();
    EXPECT_EQ(GOutputAVIFile::GetDefaultOptions().get_frame_rate(), 12);
    GOutputAVIFile::SetDefaultOptions(saved);
}

TEST(ViewportPreference, RedrawModesAndDraggingModesMapToTheirRows)
{
    struct Case
    {
        int stored; ///< "ViewportUpdateMode"
        int row;    ///< the row the page shows
        int taken;  ///< the mode OK with that row gives
    };
    // The load keeps a stored mode as it is, even one without a row of its own; OK on the page
    // replaces it by the mode of the row shown. A stored 5 stays 5 after the load, appears in row
    // 0 and becomes 61, while 2 appears in row 1 and becomes 62.
    const Case cases[] = {
        {61, 0, 61}, {62, 1, 62}, {0, 2, 0}, {2, 1, 62}, {5, 0, 61}, {128, 2, 0},
    };
    const unsigned char mode = ViewportPreference::GetUpdateMode();
    const RendererType dragging = ViewPortSettings::GetModeDuringDragging();
    ViewportPreference preference;
    for (const Case& c : cases)
    {
        FreshRegistry();
        RegistryManager::get().WriteProfileInt("Advanced", "ViewportUpdateMode", c.stored);
        preference.load();
        EXPECT_EQ(ViewportPreference::GetUpdateMode(), c.stored);
        CEditViewportOptionsPage page;
        preference.data_to_page(page);
        EXPECT_EQ(page.m_redrawRow, c.row) << c.stored;
        preference.data_from_page(page);
        EXPECT_EQ(ViewportPreference::GetUpdateMode(), c.taken) << c.stored;
    }
    // The position in the array is the row on the page, so a change to the order of the rows has
    // to be made here as well.
    const RendererType rows[] = {RendererType::Skeleton, RendererType::Wireframe,
                                 RendererType::OpenGL};
    for (int row = 0; row < 3; ++row)
    {
        CEditViewportOptionsPage page;
        // The page is filled before its row is changed, because data_from_page takes the redraw
        // mode from the same page.
        preference.data_to_page(page);
        page.m_modeRow = row;
        preference.data_from_page(page);
        EXPECT_EQ(ViewPortSettings::GetModeDuringDragging(), rows[row]);
        // Checks the way back with a new page, so the two mappings between rows and modes cannot
        // drift apart unnoticed.
        CEditViewportOptionsPage again;
        preference.data_to_page(again);
        EXPECT_EQ(again.m_modeRow, row);
    }
    ViewportPreference::SetUpdateMode(mode);
    ViewPortSettings::SetModeDuringDragging(dragging);
}
