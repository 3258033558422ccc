// The smaller common dialogs: the remembered state of the file dialogs with
// damaged values ignored, the folder chooser's answer, the colour dialog on
// the framework's template and the dialog that renames names in place.
#include "gui/tests/GuiTestSupport.h"

#include "base/CRC.h"
#include "base/FileSystem.h"
#include "base/GCollection.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GCommonDialogs.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The initialiser runs with this file's other statics, ahead of the test bodies, so headless mode
// is on before a test creates its first window. The variable exists to carry that call.
const bool kDialogsHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

// Appends the least significant byte first, whatever the host's own byte order: 1000 (0x3E8)
// becomes E8 03 00 00.
void PutDWord(std::vector<unsigned char>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

/// Bytes followed by their own CRC-32, as a writer would leave them.
std::vector<unsigned char> Sealed(std::vector<unsigned char> v)
{
    // The checksum is computed before PutDWord appends it, so it covers the bytes ahead of it and
    // not itself. An empty vector comes back as four bytes, the check alone.
    PutDWord(v, g_mem_CRC32(v.data(), v.size(), 0));
    return v;
}

TEST(FileDialogState, RoundTripThroughTheSettingsAndDamagedValuesIgnored)
{
    // Must come before the saving, loading and raw writing below, which all work on the same
    // settings.
    RegistryManager::get().Initialize("Velmark", "CommonDialogs");
    GFileDialogState state;
    state.folder = "/data/maps";
    state.name = "pine.bmp";
    state.filter_index = 3;
    std::vector<unsigned char> bytes = state.encode();
    // Version, two strings in the object-stream form, index, check.
    ASSERT_EQ(bytes.size(), 1u + 4 + 10 + 4 + 8 + 4 + 4);
    // Byte 0 is the version and bytes 1 to 4 hold the folder's length, 10, low byte first. The
    // folder's characters therefore lie at 5 to 14, and the whole value takes 35 bytes.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 10);
    EXPECT_EQ(std::string(bytes.begin() + 5, bytes.begin() + 15), "/data/maps");
    ASSERT_TRUE(state.save("*.bmp|"));
    GFileDialogState back;
    ASSERT_TRUE(back.load("*.bmp|"));
    EXPECT_EQ(back.folder, "/data/maps");
    EXPECT_EQ(back.name, "pine.bmp");
    EXPECT_EQ(back.filter_index, 3u);
    // The filter string is the key, so state saved for one filter is not found under another.
    EXPECT_FALSE(back.load("*.tga|"));

    std::vector<unsigned char> changed = bytes;
    // Byte 7 is the first 'a' of "/data", and the flipped bit makes it 'A'. The lengths still fit
    // and the strings still decode, so the checksum is what has to reject the value.
    changed[7] ^= 0x20;
    std::vector<unsigned char> longFolder = {0};
    PutDWord(longFolder, 1000); // reaches past the value
    longFolder.insert(longFolder.end(), {'a', 'b'});
    PutDWord(longFolder, 0);
    PutDWord(longFolder, 1);
    // Version, the folder "a", an empty name, then nothing. The four check bytes that Sealed
    // appends must not be read as the missing index.
    std::vector<unsigned char> noIndex = {0};
    PutDWord(noIndex, 1);
    noIndex.push_back('a');
    PutDWord(noIndex, 0);
    std::vector<unsigned char> otherVersion = bytes;
    // The old check goes first, because Sealed computes a new one over the changed version byte.
    // The value is then sound apart from its version, which load accepts.
    otherVersion.resize(otherVersion.size() - 4);
    otherVersion[0] = 7;
    std::vector<unsigned char> nullName = {0};
    PutDWord(nullName, 1);
    nullName.push_back('f');
    // This length stands for a null string and no characters follow it; load must turn it into an
    // empty name instead of reading that many bytes.
    PutDWord(nullName, 0xFFFFFFFFu);
    PutDWord(nullName, 2);
    // `used` is the answer expected from load and `folder` the folder afterwards, which stays
    // empty in a fresh state when the value is refused.
    struct Case
    {
        const char* what;
        std::vector<unsigned char> value;
        bool used;
        const char* folder;
    } cases[] = {
        {"one byte changed", changed, false, ""},
        {"shorter than five bytes", Sealed({}), false, ""},
        {"a string past the end", Sealed(longFolder), false, ""},
        {"no filter index", Sealed(noIndex), false, ""},
        {"another version", Sealed(otherVersion), true, "/data/maps"},
        {"a null string", Sealed(nullName), true, "f"},
    };
    for (const Case& c : cases)
    {
        // Writes the raw bytes where load will look, past save, so that a damaged value arrives
        // unaltered. Each row replaces the value of the row before.
        ASSERT_TRUE(RegistryManager::get().WriteProfileBinary(
            GFileDialogState::Section, "*.bmp|", c.value.data(), unsigned(c.value.size())));
        GFileDialogState got;
        // A marker: a refused value must leave the fields alone, so a value applied halfway before
        // the refusal would show here.
        got.name = "untouched";
        EXPECT_EQ(got.load("*.bmp|"), c.used) << c.what;
        EXPECT_EQ(got.folder, c.folder) << c.what;
        // Three outcomes: a refused value keeps the marker, the null string gives an empty name,
        // and the value with another version still yields "pine.bmp".
        EXPECT_EQ(got.name, c.used ? (c.value == Sealed(nullName) ? "" : "pine.bmp") : "untouched")
            << c.what;
    }
}

TEST(FolderChooser, CreatesAMissingFolderOnYesAndStaysOpenOnNo)
{
    std::string root = guitest::ConfigFolder() + "/chooser";
    ASSERT_TRUE(FileSystem::CreateDirectory(root.c_str()));
    std::string file = root + "/plain.txt";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    int answer = IDNO;
    // The lambda holds `answer` by reference, so each row sets the reply to its own question by
    // assigning the variable.
    mrvtest::MessageBoxAnswer questions([&](const mrvtest::MessageBoxSeen&) { return answer; });
    // The rows depend on their order. "/new" is missing at first and stays missing after No; Yes
    // creates it; the last row then finds it and accepts it without a question, although its
    // answer is No.
    struct Case
    {
        std::string path;
        int answer;
        bool accepted, asked, exists;
    } cases[] = {
        {root, IDNO, true, false, true},           {file, IDYES, false, false, true},
        {root + "/new", IDNO, false, true, false}, {root + "/new", IDYES, true, true, true},
        {root + "/new", IDNO, true, false, true},
    };
    for (const Case& c : cases)
    {
        // Forgets the boxes of earlier rows, so that the count below belongs to this row.
        questions.clear();
        answer = c.answer;
        EXPECT_EQ(GDirectoryDialog_ConfirmFolder(c.path.c_str()), c.accepted) << c.path;
        const std::vector<mrvtest::MessageBoxSeen> asked = questions.boxes();
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u) << c.path;
        if (c.asked)
        {
            EXPECT_EQ(asked[0].text, "No such directory. Create new?");
            // The mask leaves the button set and drops bits such as the icon, which the test does
            // not fix.
            EXPECT_EQ(asked[0].type & MB_TYPEMASK, UINT(MB_YESNO));
        }
        // The plain file exists but is no directory, hence the second condition.
        EXPECT_EQ(FileSystem::IsDirectory(c.path.c_str()), c.exists && c.path != file) << c.path;
    }
    // The contents go first, so that the root is empty when its turn comes.
    FileSystem::Remove((root + "/new").c_str());
    FileSystem::Remove(file.c_str());
    FileSystem::Remove(root.c_str());
}

/// Runs the steps one after another once the dialog is up, each from a
/// posted message, so that what a step posts arrives before the next.
template <class Base> class Scripted : public Base
{
public:
    using Base::Base;
    // To be filled before DoModal. A step receives the dialog itself, which lets it reach the
    // window handle and the controls while they exist.
    std::vector<std::function<void(Scripted&)>> steps;

protected:
    BOOL OnInitDialog() override
    {
        // The base class sets up the controls first. Its result is passed on unchanged, since it
        // decides whether the default focus is set.
        BOOL r = Base::OnInitDialog();
        this->PostMessage(WM_APP + 9);
        return r;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 9)
        {
            // The index moves on before the step runs, so a message loop inside a step cannot
            // start the same step again. The next message is posted after the step returns and so
            // queues behind what the step posted.
            if (m_next < steps.size())
                steps[m_next++](*this);
            if (m_next < steps.size())
                this->PostMessage(WM_APP + 9);
            return 0;
        }
        return Base::WindowProc(message, wParam, lParam);
    }

private:
    size_t m_next = 0;
};

std::string Text(HWND window)
{
    // Zero-filled, so a missing window or a failed call gives an empty string. Longer texts are
    // cut at 127 characters.
    char text[128] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST(ColorDialog, OpensTheFrameworkTemplateFully)
{
    Scripted<GColorDialog> dialog(RGB(0, 128, 128), nullptr);
    std::string caption, red, hue;
    dialog.steps = {[&](auto& d)
                    {
                        caption = Text(d.m_hWnd);
                        hue = Text(::GetDlgItem(d.m_hWnd, COLOR_HUE));
                        ::SetDlgItemTextA(d.m_hWnd, COLOR_RED, "255");
                        // Posted, not sent, so the dialog closes after this step has returned. The
                        // texts are read inside the step because the window is gone once DoModal
                        // returns.
                        d.PostMessage(WM_COMMAND, IDOK);
                    }};
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, "Select Color");
    // The starting colour has a hue of 180 degrees, which is 120 on a scale of 240.
    EXPECT_EQ(hue, "120");
    // The typed red replaces 0, while green and blue keep the 128 they started with.
    EXPECT_EQ(dialog.GetColor(), RGB(255, 128, 128));
}

TEST(RenameListDialog, SelectingANameEditsItAndTheListKeepsItsOrder)
{
    Scripted<GRenameListDialog> dialog(nullptr);
    TGVector<CString> names;
    for (const char* n : {"Pine", "Oak", "Birch"})
        names.append(CString(n));
    // List and title are given before the window exists, so the dialog has to keep them until it
    // is initialised.
    dialog.SetList(names);
    dialog.SetTitle("Rename trees");
    std::string caption, shown;
    HWND firstEdit = nullptr;
    auto select = [](int i)
    {
        // Captures the row by value, because the step runs long after `select` has returned.
        return [i](auto& d)
        { d.m_list.SetItemState(i, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED); };
    };
    // Selecting a row and looking for its edit control are separate steps, so messages posted by
    // the selection are handled in between.
    dialog.steps = {
        [&](auto& d)
        {
            caption = Text(d.m_hWnd);
            for (int i = 0; i < d.m_list.GetItemCount(); ++i)
                shown += std::string(d.m_list.GetItemText(i, 0)) + ";";
        },
        select(1),
        [&](auto& d)
        {
            // The edit began of itself; the new text stays when it loses the focus.
            CEdit* edit = d.m_list.GetEditControl();
            // A failed ASSERT leaves just this lambda. The later steps still run, and the last one
            // still closes the dialog, so the test cannot hang here.
            ASSERT_TRUE(edit);
            firstEdit = edit->m_hWnd;
            edit->SetWindowText("Spruce");
            d.m_list.SetFocus();
        },
        select(2),
        [&](auto& d)
        {
            CEdit* edit = d.m_list.GetEditControl();
            ASSERT_TRUE(edit);
            edit->SetWindowText("Nothing");
            // Sent straight to the edit control, so the cancelling is done before the step ends,
            // and row 2 must still read "Birch".
            edit->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0); // cancelled
        },
        [&](auto& d)
        {
            shown += "|" + std::string(d.m_list.GetItemText(1, 0)) + ";" +
                     std::string(d.m_list.GetItemText(2, 0));
            d.PostMessage(WM_COMMAND, IDOK);
        },
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, "Rename trees");
    EXPECT_NE(firstEdit, nullptr);
    EXPECT_EQ(shown, "Pine;Oak;Birch;|Spruce;Birch");
    GStringCollection sorted(10, 10, false);
    dialog.GetList(sorted);
    EXPECT_TRUE(sorted.isOwner());
    dialog.GetList(sorted); // replaces, freeing the copies it held
    EXPECT_TRUE(sorted.isOwner());
    // Three and not six: the second GetList replaced the first result instead of adding to it.
    ASSERT_EQ(sorted.getCount(), 3);
    EXPECT_EQ(*sorted.at(0), "Pine");
    EXPECT_EQ(*sorted.at(1), "Spruce"); // the dialog's order, not sorted
    EXPECT_EQ(*sorted.at(2), "Birch");
    TGVector<CString> back;
    dialog.GetList(back);
    ASSERT_EQ(back.count(), 3);
    EXPECT_STREQ(back[1], "Spruce");
}
} // namespace
