// The system's file dialog: filter completion, the registry key shared by
// dialogs that offer the same kinds of file, the remembered state (a
// damaged value ignored), extension completion and the file boxes.
#include "gui/tests/GuiTestSupport.h"

#include "base/CRC.h"
#include "base/GCollection.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GFileDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "platform/commctrl.h"
#include "platform/program/MessageBoxAnswer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Lies in the range Windows leaves to applications, so it does not clash with system messages
// reaching the same window.
constexpr UINT kStep = WM_APP + 11;

/// Records the folder it starts in, types a name, picks a type and presses
/// OK (or Cancel) once the dialog is up.
class CDrivenFileDialog : public GFileDialog
{
public:
    using GFileDialog::GFileDialog;
    // Set typed, type and cancel before DoModal; the step reads them once the dialog is up.
    std::string typed;
    int type = 0; // 1-based type to choose, 0 keeps it
    bool cancel = false;
    // What the dialog showed before the step changed anything. Valid after DoModal has returned.
    std::string startFolder, startName;

protected:
    // Posted rather than done at once, so that the step runs after initialisation has finished and
    // the dialog can take input.
    void OnInitDone() override { PostMessage(kStep); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kStep)
            return GFileDialog::WindowProc(message, wParam, lParam);
        // The object's own window is a child of the system's dialog. The name field, the type list
        // and the OK and Cancel commands belong to the parent.
        HWND frame = ::GetParent(m_hWnd);
        startFolder = std::string(GetFolderPath());
        char name[MAX_PATH] = {};
        ::GetDlgItemTextA(frame, edt1, name, sizeof name);
        startName = name;
        // Setting a combo box selection from code sends no notification, so CBN_SELCHANGE is sent
        // by hand; without it the dialog would not learn of the new type. Type 2 becomes list
        // index 1.
        if (type)
        {
            HWND combo = ::GetDlgItem(frame, cmb1);
            ::SendMessageA(combo, CB_SETCURSEL, WPARAM(type - 1), 0);
            ::SendMessageA(frame, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), LPARAM(combo));
        }
        ::SetDlgItemTextA(frame, edt1, typed.c_str());
        ::PostMessageA(frame, WM_COMMAND, cancel ? IDCANCEL : IDOK, 0);
        // The OK or Cancel was posted, so the dialog closes after this handler has returned and
        // not underneath it.
        return 0;
    }
};

// Flattens each filter to "text=patterns", so that a whole list can be compared at once.
std::vector<std::string> Entries(const GFileDialog& d)
{
    std::vector<std::string> out;
    for (const auto& e : d.GetFilterEntries())
        out.push_back(std::string(e.text) + "=" + std::string(e.patterns));
    return out;
}

// Gives each test a fresh folder and no remembered dialog state. The state lives in the registry
// under a key made from the filter, so tests with the same filter would otherwise affect each
// other.
struct GFileDialogTest : ::testing::Test
{
    fs::path dir;
    void SetUp() override
    {
        MrvSetHeadless(TRUE);
        // The process id keeps test programs running side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("mrv_gfiledlg_" + std::to_string(GetCurrentProcessId()));
        // A run that broke off may have left files under the same id.
        fs::remove_all(dir);
        fs::create_directories(dir / "other");
        std::ofstream(dir / "hill.tga") << "x";
        // Naming no entry drops the whole section, whatever keys the dialogs have stored in it.
        RegistryManager::get().WriteProfileString("GFileDialog", nullptr, nullptr);
    }
    void TearDown() override
    {
        RegistryManager::get().WriteProfileString("GFileDialog", nullptr, nullptr);
        fs::remove_all(dir);
    }
    std::string Dir() const { return dir.string(); }
};

TEST_F(GFileDialogTest, FiltersAreCompletedAndShareTheirKey)
{
    // A filter without bars is a lone pattern, which then serves as its own display text. The
    // entry for all files is added after it.
    GFileDialog bare(TRUE, nullptr, nullptr, 0, "*.bmp");
    EXPECT_EQ(Entries(bare), (std::vector<std::string>{"*.bmp=*.bmp", "All Files (*.*)=*.*"}));
    // This list already offers *.*, so nothing is added and its own text stays.
    GFileDialog withAll(TRUE, nullptr, nullptr, 0, "Pictures|*.bmp;*.dib|Everything|*.*||");
    EXPECT_EQ(Entries(withAll),
              (std::vector<std::string>{"Pictures=*.bmp;*.dib", "Everything=*.*"}));
    GFileDialog none(TRUE);
    EXPECT_EQ(Entries(none), (std::vector<std::string>{"All Files (*.*)=*.*"}));
    // The all-files entry adds no pattern to the key, which leaves the bare separator.
    EXPECT_EQ(std::string(none.GetRegistryKey()), "|");

    // The same kinds of file share one key, whatever their display texts.
    GFileDialog lower(TRUE, nullptr, nullptr, 0, "Targa|*.tga|");
    GFileDialog upper(FALSE, nullptr, nullptr, 0, "TARGA IMAGES|*.TGA||");
    EXPECT_EQ(std::string(lower.GetRegistryKey()), "*.tga|");
    EXPECT_EQ(std::string(upper.GetRegistryKey()), "*.tga|");
    // The key takes the first pattern of each type, in lower case and sorted: *.tga and *.BMP give
    // "*.bmp|*.tga|", and *.targa does not appear.
    GFileDialog two(TRUE, nullptr, nullptr, 0, "T|*.tga;*.targa|B|*.BMP|");
    EXPECT_EQ(std::string(two.GetRegistryKey()), "*.bmp|*.tga|");
    EXPECT_EQ(std::string(two.GetSelectedExt()), "tga");
    // The index counts from 1, so 3 is the all-files entry added after the two given types.
    two.m_ofn.nFilterIndex = 3;
    EXPECT_EQ(std::string(two.GetSelectedExt()), ""); // all files
    // A key set by hand replaces the one made from the filter.
    two.SetRegistryKey("Scenes");
    EXPECT_EQ(std::string(two.GetRegistryKey()), "Scenes");
}

TEST_F(GFileDialogTest, NamesGetTheTypesExtensionAndTheStateIsRemembered)
{
    struct Case
    {
        const char* typed;
        int type;
        // Type 2 is the added all-files entry, which has no extension to give, so the name stays
        // as typed. A trailing dot does not count as an extension: "valley." becomes "valley.tga".
        // The existing hill.tga must stay last, because the dialog after the loop expects to find
        // it remembered.
        const char* name;
    } cases[] = {{"valley", 0, "valley.tga"},
                 {"valley.", 0, "valley.tga"},
                 {"valley", 2, "valley"},
                 {"hill.tga", 0, "hill.tga"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        CDrivenFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                              "Targa|*.tga|");
        dlg.SetInitialDir(Dir().c_str());
        dlg.typed = c.typed;
        dlg.type = c.type;
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(std::string(dlg.GetPathName()), Dir() + "/" + c.name);
        // Accepting a name also moves the object's initial folder and name to the chosen file.
        EXPECT_EQ(std::string(dlg.GetInitialDir().c_str()), Dir());
        EXPECT_EQ(std::string(dlg.GetInitialName().c_str()), c.name);
    }
    // A new dialog for the same kind of file starts where the last one ended.
    CDrivenFileDialog next(TRUE, nullptr, "*.tga", OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                           "Targa images|*.TGA|");
    // The remembered name wins over the "*.tga" passed in, and the key matches although the
    // pattern is written in capitals here. Cancel is enough, since only the starting state is
    // checked.
    next.cancel = true;
    EXPECT_EQ(next.DoModal(), IDCANCEL);
    EXPECT_EQ(next.startFolder, Dir());
    EXPECT_EQ(next.startName, "hill.tga");
    EXPECT_EQ(next.m_ofn.nFilterIndex, 1u);
}

TEST_F(GFileDialogTest, ADamagedValueIsIgnored)
{
    // Appends the checksum of the bytes, lowest byte first, and stores the result under the key
    // that the Targa filter yields.
    auto store = [](std::vector<unsigned char> v, bool damage)
    {
        uint32_t crc = g_mem_CRC32(v.data(), v.size(), 0);
        for (int i = 0; i < 4; ++i)
            v.push_back((unsigned char)(crc >> (8 * i)));
        // Done after the checksum was taken, so the two no longer agree. Byte 3 is the third byte
        // of the folder length, which starts at byte 1, so the flipped bit changes that length by
        // 0x200000.
        if (damage)
            v[3] ^= 0x20;
        RegistryManager::get().WriteProfileBinary("GFileDialog", "*.tga|", v.data(),
                                                  unsigned(v.size()));
    };
    // Writes a length in four bytes, lowest first, then the characters without a terminator. The
    // length is passed separately so that a case can store a wrong one: 5000 is written as 88 13
    // 00 00.
    auto str = [](std::vector<unsigned char>& v, const std::string& s, uint32_t n)
    {
        for (int i = 0; i < 4; ++i)
            v.push_back((unsigned char)(n >> (8 * i)));
        v.insert(v.end(), s.begin(), s.end());
    };
    std::string other = Dir() + "/other";
    struct Case
    {
        bool damage;
        uint32_t folderLength; // as stored
        // With 5000 the checksum is still right, so only a bounds check while reading can turn the
        // value down.
        bool used;
    } cases[] = {{false, uint32_t(other.size()), true},
                 {true, uint32_t(other.size()), false},
                 {false, 5000, false}}; // a string past the end, with a right check
    for (const Case& c : cases)
    {
        // The stored value is a zero byte, the folder, the name, the number 1 in four bytes and
        // then the checksum.
        std::vector<unsigned char> v{0};
        str(v, other, c.folderLength);
        str(v, "x.tga", 5);
        for (int i = 0; i < 4; ++i)
            v.push_back(i == 0 ? 1 : 0);
        store(v, c.damage);
        CDrivenFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                              "Targa|*.tga|");
        dlg.cancel = true;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        if (c.used)
        {
            EXPECT_EQ(dlg.startFolder, other);
            EXPECT_EQ(dlg.startName, "x.tga");
        }
        else
        {
            EXPECT_NE(dlg.startFolder, other);
            EXPECT_EQ(dlg.startName, "*.tga"); // the first type's redirected mask
        }
    }
}

TEST_F(GFileDialogTest, FileBoxWithPatternsKeepsAnExistingDialogsFilter)
{
    GFileDialog* dialog = new GFileDialog(TRUE, nullptr, nullptr, 0, "Targa|*.tga|");
    dialog->SetInitialDir(Dir().c_str());
    // These patterns must not replace the filter the dialog was made with.
    auto* patterns = new GStringCollection;
    patterns->add("*.bmp");
    // Starts with a recognisable name, so that any write to it on Cancel would show.
    GFile file("unchanged");
    // A timer presses Cancel in the box.
    struct Cancel
    {
        static void CALLBACK Timer(HWND, UINT, UINT_PTR, DWORD)
        {
            // No window may be active yet when the timer first fires. The timer repeats, so a
            // later tick tries again.
            if (HWND f = ::GetActiveWindow())
                ::PostMessageA(f, WM_COMMAND, IDCANCEL, 0);
        }
    };
    // The timer has no window, so the id it returns is the one needed to stop it. Its ticks are
    // dispatched by the message loop of the modal box while FileBox is still running.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &Cancel::Timer);
    EXPECT_EQ(MsgBox::FileBox(dialog, patterns, "Pick", file, 0), 2u);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(Entries(*dialog), (std::vector<std::string>{"Targa=*.tga", "All Files (*.*)=*.*"}));
    EXPECT_EQ(std::string(dialog->GetTitle()), "Pick");
    EXPECT_EQ(std::string(file.c_str()), "unchanged");
    // FileBox leaves the dialog it was given alive, so it is deleted here.
    delete dialog;
}
/// Runs the steps one after another in a dialog of class `Base` once it is
/// up, each from a posted message, so that what a step causes has arrived
/// before the next (the frame is `GetParent()` of the object then).
template <class Base> class Stepped : public Base
{
public:
    using Base::Base;
    // Fill before DoModal. The last step has to see that the dialog closes, because nothing else
    // here does so once the steps run out.
    std::vector<std::function<void(Stepped&, HWND frame)>> steps;

protected:
    void OnInitDone() override { this->PostMessage(kStep, 0); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kStep)
            return Base::WindowProc(message, wParam, lParam);
        // wParam is the index of the step to run. An index past the end finds nothing and ends the
        // chain.
        if (wParam < steps.size())
        {
            steps[wParam](*this, ::GetParent(this->m_hWnd));
            // The step may have closed the dialog, in which case there is no window left to post
            // the next one to.
            if (::IsWindow(this->m_hWnd))
                this->PostMessage(kStep, wParam + 1);
        }
        return 0;
    }
};

/// Selects (and focuses) the entry of the file list named `name`.
bool SelectEntry(HWND frame, const char* name)
{
    // In the system's dialog lst2 is the container of the file view; the list itself is its child
    // with id 1.
    HWND list = ::GetDlgItem(::GetDlgItem(frame, lst2), 1);
    int count = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        char text[260] = "";
        LVITEMA lv{};
        lv.pszText = text;
        lv.cchTextMax = sizeof text;
        ::SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(i), LPARAM(&lv));
        if (std::strcmp(text, name) == 0)
        {
            LVITEMA state{};
            // Using the same bits as mask and value sets both of them and leaves the entry's other
            // states alone.
            state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
            ::SendMessageA(list, LVM_SETITEMSTATE, WPARAM(i), LPARAM(&state));
            return true;
        }
    }
    // No entry has that name. Callers check the result, so a missing file shows up here and not as
    // a puzzling failure later.
    return false;
}

TEST_F(GFileDialogTest, TheFolderChooserTakesAFolderAndMakesANewOneOnYes)
{
    Stepped<GDirectoryDialog> dlg(Dir().c_str(), OFN_NOCHANGEDIR);
    bool typesHidden = false;
    std::string selected;
    HWND nameField = nullptr;
    dlg.steps.push_back(
        [&](auto&, HWND frame)
        {
            typesHidden = !::IsWindowVisible(::GetDlgItem(frame, cmb1)) &&
                          !::IsWindowVisible(::GetDlgItem(frame, stc2));
            // A folder selected in the list becomes the name.
            EXPECT_TRUE(SelectEntry(frame, "other"));
        });
    // A separate step, because the name field follows the selection through messages that must
    // arrive first.
    dlg.steps.push_back(
        [&](auto&, HWND frame)
        {
            char name[MAX_PATH] = {};
            ::GetDlgItemTextA(frame, edt1, name, sizeof name);
            selected = name;
            nameField = ::GetDlgItem(frame, edt1);
            ::SetFocus(::GetDlgItem(::GetDlgItem(frame, lst2), 1));
            // A new name: No keeps the dialog open, Yes makes the folder.
            ::SetDlgItemTextA(frame, edt1, "made");
            ::PostMessageA(frame, WM_COMMAND, IDOK, 0);
            ::PostMessageA(frame, WM_COMMAND, IDOK, 0);
        });
    HWND focusAtAsk = nullptr;
    int asked = 0;
    // Must be in place before DoModal, since the questions are asked while it runs. The first OK
    // is answered No and the dialog stays open, so the second posted OK asks again and gets Yes.
    mrvtest::MessageBoxAnswer noThenYes(
        [&](const mrvtest::MessageBoxSeen&)
        {
            focusAtAsk = ::GetFocus();
            return ++asked == 1 ? IDNO : IDYES;
        });
    INT_PTR result = dlg.DoModal();
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(typesHidden);
    EXPECT_EQ(selected, "other");
    EXPECT_EQ(noThenYes.texts(), (std::vector<std::string>{"No such directory. Create new?",
                                                           "No such directory. Create new?"}));
    EXPECT_EQ(focusAtAsk, nameField); // OK first moved the focus into the name
    EXPECT_EQ(std::string(dlg.GetPathName()), Dir() + "/made");
    // The dialog must create the folder on disk, not merely return its path.
    EXPECT_TRUE(fs::is_directory(dir / "made"));
}

TEST_F(GFileDialogTest, SearchAndImageDialogsShowTheirPanels)
{
    // The redirection switch: on at first, a click turns it off.
    Stepped<GFileSearchDialog> search(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                                      "Targa|*.tga|");
    search.SetInitialDir(Dir().c_str());
    UINT shown = 0;
    search.steps.push_back(
        [&](auto& d, HWND frame)
        {
            // The added controls sit in the object's own window, not in the frame.
            HWND box = ::GetDlgItem(d.m_hWnd, 10026);
            // Read before the click, so this is the state the dialog opened with.
            shown = UINT(::SendMessageA(box, BM_GETCHECK, 0, 0));
            ::SendMessageA(box, BM_CLICK, 0, 0);
            ::PostMessageA(frame, WM_COMMAND, IDCANCEL, 0);
        });
    EXPECT_TRUE(search.Get_Include_In_Redirection());
    EXPECT_EQ(search.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, UINT(BST_CHECKED));
    // The switch takes effect at once: the dialog was cancelled and the new setting still holds.
    EXPECT_FALSE(search.Get_Include_In_Redirection());

    // The preview of a BMP file: the picture, its format and size; none
    // once the switch is off.
    PixelMap picture(24, 16, AbstractImage::RGB, nullptr);
    ASSERT_TRUE(AbstractImageReaderWriter::WriteFile((dir / "leaf.bmp").c_str(), picture, false));
    Stepped<GImageFileDialog> image(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                                    "Pictures|*.bmp|");
    image.SetInitialDir(Dir().c_str());
    // The starting values are ones the checks refuse, so a step that never ran cannot pass
    // unnoticed.
    int width = -1, height = -1, widthAfter = -1;
    std::string format, widthText;
    bool hadMap = false, mapAfter = true;
    image.steps.push_back([&](auto&, HWND frame) { EXPECT_TRUE(SelectEntry(frame, "leaf.bmp")); });
    image.steps.push_back(
        [&](auto& d, HWND)
        {
            // Copied while the dialog is up, because its controls are gone once DoModal returns.
            // The click that follows turns the preview off, and the next step looks at the result.
            width = d.width();
            height = d.height();
            format = std::string(d.format());
            hadMap = d.preview().map() != nullptr;
            char text[16] = "";
            ::GetDlgItemTextA(d.m_hWnd, 10024, text, sizeof text);
            widthText = text;
            ::SendMessageA(::GetDlgItem(d.m_hWnd, 10021), BM_CLICK, 0, 0);
        });
    image.steps.push_back(
        [&](auto& d, HWND frame)
        {
            widthAfter = d.width();
            mapAfter = d.preview().map() != nullptr;
            ::PostMessageA(frame, WM_COMMAND, IDCANCEL, 0);
        });
    EXPECT_EQ(image.DoModal(), IDCANCEL);
    EXPECT_EQ(width, 24);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(widthText, "24");
    EXPECT_FALSE(format.empty());
    EXPECT_TRUE(hadMap);
    EXPECT_EQ(widthAfter, 0);
    EXPECT_FALSE(mapAfter);
    EXPECT_FALSE(GImageFileDialog::s_showPreview); // kept for the next dialog
    // The switch is static and outlives the dialog, so it is turned on again for later tests.
    GImageFileDialog::s_showPreview = TRUE;
}
} // namespace
