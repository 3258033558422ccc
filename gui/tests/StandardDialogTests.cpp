// One-call selections: the chooser's filter, pictures loaded through the
// codecs, object files accepted only for picture classes, saving, renaming
// and the colour picker.
#include "base/GCollection.h"
#include "base/GObjectPlace.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "platform/kernel.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_answers;
// The log takes a plain function pointer, so the lines have to go to a global.
void Record(LPCSTR line)
{
    g_answers.push_back(line);
}

// What the fake chooser answers; empty stands for a user who cancels.
std::string g_chosen;
std::string g_filter;
bool FakeChooser(const char*, const char* filter, bool, GFile& file)
{
    // The filter is noted before the choice is looked at, so a cancelled call can still be checked
    // for it. On cancel `file` is left alone.
    g_filter = filter;
    if (g_chosen.empty())
        return false;
    file = GFile(g_chosen.c_str());
    return true;
}

class StandardDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test runs at the same time out of each other's files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("mrv_std_" + std::to_string(::GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
        // These globals outlive a test, so each one starts by clearing them.
        g_answers.clear();
        g_chosen.clear();
        // Nobody is there to answer: dialogs end by themselves and leave a line through Record.
        MrvSetUnattended(TRUE);
        MrvSetUnattendedLog(&Record);
        // The chooser is a static pointer shared by the whole process; TearDown puts the old one
        // back so that later tests do not get the fake.
        saved_ = GStandardDialog::ChooseFile;
        GStandardDialog::ChooseFile = &FakeChooser;
    }
    void TearDown() override
    {
        GStandardDialog::ChooseFile = saved_;
        MrvSetUnattendedLog(nullptr);
        MrvSetUnattended(FALSE);
        std::filesystem::remove_all(folder_);
    }
    std::string Path(const char* name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
    bool (*saved_)(const char*, const char*, bool, GFile&) = nullptr;
};

TEST_F(StandardDialogTest, FilterListsTheCodecsAndTheViewFiles)
{
    GString open = GStandardDialog::ImageFilter(true, false);
    // GString::find answers -1 when nothing is found.
    EXPECT_NE(open.find("*.bmp"), -1) << open.c_str();
    EXPECT_TRUE(open.endsWith("||"));
    EXPECT_EQ(open.find("*.vpt"), -1);
    GString view = GStandardDialog::ImageFilter(true, true);
    EXPECT_TRUE(view.endsWith("View files (*.vpt)|*.vpt||")) << view.c_str();

    GFile file;
    // g_chosen is empty, so this is a cancel, yet the filter passed in has been kept.
    EXPECT_FALSE(GStandardDialog::SelectViewFile("Views", file));
    EXPECT_STREQ(g_filter.c_str(), view.c_str());
}

TEST_F(StandardDialogTest, PicturesLoadAndSaveAndOtherObjectsAreRefused)
{
    PixelMap map(4, 3, AbstractImage::RGB);
    map.set_pixel(1, 1, RGB_Color(10, 20, 30));

    // Saving through the chosen codec, then loading the file back.
    g_chosen = Path("saved.bmp");
    GFile saved;
    ASSERT_TRUE(GStandardDialog::SavePixelMap("Save", &map, saved));
    EXPECT_STREQ(saved.c_str(), g_chosen.c_str());
    GFile name;
    // The loaded picture belongs to the caller, who deletes it.
    PixelMap* loaded = GStandardDialog::LoadPixelMap("Load", &name);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->get_width(), 4);
    EXPECT_EQ(loaded->get_pixel(1, 1), RGB_Color(10, 20, 30));
    EXPECT_STREQ(name.c_str(), g_chosen.c_str());
    delete loaded;
    EXPECT_FALSE(GStandardDialog::SavePixelMap("Save", nullptr, saved));

    // A stored picture object is accepted.
    g_chosen = Path("picture.obj");
    // This file is written by the object format and not by a picture codec, so loading has to tell
    // the two apart.
    ASSERT_TRUE(GObjectFileFormat::DefaultFormat().write_object(g_chosen.c_str(), &map));
    loaded = GStandardDialog::LoadPixelMap("Load", nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->get_pixel(1, 1), RGB_Color(10, 20, 30));
    delete loaded;
    // None of the loads and saves so far, not even the null picture, has put up a message.
    EXPECT_TRUE(g_answers.empty());

    // An object of another class is refused with the message.
    g_chosen = Path("names.obj");
    GStringCollection names;
    names.add("a");
    ASSERT_TRUE(GObjectFileFormat::DefaultFormat().write_object(g_chosen.c_str(), &names));
    // The preset name shows that a failed load leaves the caller's name as it was.
    name = GFile("kept");
    EXPECT_EQ(GStandardDialog::LoadPixelMap("Load", &name), nullptr);
    EXPECT_STREQ(name.c_str(), "kept");
    ASSERT_EQ(g_answers.size(), 1u);
    // One log line carries the text, the file name and the title of the message.
    EXPECT_NE(g_answers[0].find("Can't load map from file"), std::string::npos) << g_answers[0];
    EXPECT_NE(g_answers[0].find("names.obj"), std::string::npos);
    EXPECT_NE(g_answers[0].find("\"Error\""), std::string::npos) << g_answers[0];

    // Cancel loads nothing and shows nothing.
    g_chosen.clear();
    // The count stays at 1 from the refusal above.
    EXPECT_EQ(GStandardDialog::LoadPixelMap("Load", nullptr), nullptr);
    EXPECT_EQ(g_answers.size(), 1u);
}

TEST_F(StandardDialogTest, RenamingAsksByTheNumberOfNames)
{
    GStringCollection none;
    // With nothing to rename the call succeeds without asking anyone.
    EXPECT_TRUE(GStandardDialog::RenameList("Rename none", none));
    EXPECT_TRUE(g_answers.empty());

    GStringCollection one;
    one.add("alpha");
    EXPECT_FALSE(GStandardDialog::RenameList("Rename one", one)); // the absent user cancels
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_NE(g_answers[0].find("Rename one"), std::string::npos);
    // Cancelling leaves the name as it was.
    EXPECT_STREQ(one.at(0)->c_str(), "alpha");

    GStringCollection two;
    two.add("alpha");
    two.add("beta");
    EXPECT_FALSE(GStandardDialog::RenameList("Rename two", two));
    ASSERT_EQ(g_answers.size(), 2u);
    EXPECT_NE(g_answers[1].find("Rename two"), std::string::npos);
    EXPECT_EQ(two.getCount(), 2);

    // The colour goes in and comes out through the same argument, and a cancelled picker must not
    // change it.
    RGB_Color colour(1, 2, 3);
    EXPECT_FALSE(GStandardDialog::SelectColor(colour));
    EXPECT_EQ(colour, RGB_Color(1, 2, 3));
    ASSERT_EQ(g_answers.size(), 3u);
    EXPECT_NE(g_answers[2].find("Color Picker"), std::string::npos);
}
} // namespace
