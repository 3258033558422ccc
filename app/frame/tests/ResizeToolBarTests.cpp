// The reports of the "UI Manager" bar and its icon files: one line per
// action in fixed columns, the lists by kind and one file per category,
// and icons written as bitmaps and icon files that ImageMagick reads back.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/frame/IconFiles.h"
#include "app/frame/ResizeToolBar.h"
#include "gui/NamesMapper.h"
#include "gui/toolbars/GIconHolder.h"
#include "platform/gdi.h"
#include "platform/program/TestSupport.h"
#include "scene3d/actions/AbstractCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
// Splits a report into its lines without their newlines. A newline at the very end adds no empty
// entry, so the size of the result is the number of lines written, and the tests compare it
// directly with counts of actions.
std::vector<std::string> Lines(const std::string& path)
{
    std::istringstream in(mrvtest::ReadText(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// A 20 x 20 icon of one colour, its top-left 4 x 4 corner transparent.
HICON SolidIcon(uint32_t rgb);

/// An action with a normal and a disabled icon and no hot one (its hot
/// icon is the normal one, as for actions without hot images).
class IconedTestCommand : public AbstractAction
{
public:
    // The action owns its icons. ai_icon hands out the same handles again and again, so a caller
    // that destroyed one would leave a dead handle here.
    ~IconedTestCommand() override
    {
        for (HICON icon : icons)
            if (icon)
                ::DestroyIcon(icon);
    }
    // Answers for width 20 only; any other width gets null. Kind 2 is the disabled icon, and every
    // other kind gets the normal one, so asking for the hot icon returns the very handle of the
    // normal icon.
    HICON ai_icon(int width, int, int kind, bool) override
    {
        if (width != 20)
            return nullptr;
        // Both icons are made together on the first request, so testing the first slot is enough
        // for the two.
        if (!icons[0])
        {
            icons[0] = SolidIcon(0x00FF0000u);
            icons[1] = SolidIcon(0x00808080u);
        }
        return kind == 2 ? icons[1] : icons[0];
    }
    // Slot 0 is the normal icon, slot 1 the disabled one; both stay null until ai_icon is first
    // asked for width 20.
    HICON icons[2] = {nullptr, nullptr};

    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};
G_IMPLEMENT_META(IconedTestCommand, AbstractAction, nullptr)
ACTION_IMPLEMENT_INFO(IconedTestCommand)

struct ActionReports : SceneFixture
{
    // Initialized before the constructor's body runs, so it holds the tables as they were before
    // Reset. The destructor's body puts them back while this member still exists.
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    ActionReports()
    {
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
        contexts.Init();
    }
    ~ActionReports() override { NamesMapper::Restore(namesBefore); }
    mrvtest::ScratchFolder folder{"mrv-reports-"};
};

// The colour's top byte is zero in every pixel, so the bitmap carries no alpha of its own and the
// mask alone decides what is transparent. The caller destroys the icon.
HICON SolidIcon(uint32_t rgb)
{
    std::vector<uint32_t> colour(400, rgb);
    std::vector<uint8_t> mask(20 * 4, 0); // 1-bit rows padded to 32 bits
    for (int y = 0; y < 4; ++y)
    {
        // The highest bit is the leftmost pixel, so 0xF0 sets pixels 0 to 3 of the row. A set mask
        // bit keeps the screen's pixel, which is then combined with the colour by XOR; the colour
        // is cleared below so that the screen shows through unchanged.
        mask[size_t(y) * 4] = 0xF0;
        for (int x = 0; x < 4; ++x)
            colour[size_t(y) * 20 + size_t(x)] = 0;
    }
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = ::CreateBitmap(20, 20, 1, 32, colour.data());
    info.hbmMask = ::CreateBitmap(20, 20, 1, 1, mask.data());
    // The icon gets its own copies of the two bitmaps, which is why they can be deleted at once.
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return icon;
}
} // namespace

TEST_F(ActionReports, EveryActionGetsALineInFixedColumnsAndItsKindsAndCategoryFiles)
{
    ASSERT_FALSE(folder.path().empty());
    // A folder that does not exist is reported as -1, which differs from a count of zero.
    EXPECT_EQ(GResizeToolBar::SaveActionList((folder.path() + "/missing").c_str()), -1);

    const int reported = GResizeToolBar::SaveActionList(folder.path().c_str());
    ASSERT_EQ(reported, contexts.getActionCount());
    std::vector<std::string> all = Lines(folder.file("!AllActions.txt"));
    ASSERT_EQ(int(all.size()), reported);
    // The columns: 32 | 32 | 5 | 16 | 24 | the name again; its shortcut has
    // no key.
    const std::string restrict = std::string("RestrictToXCommand") + std::string(14, ' ') + " | " +
                                 "Restrict to X Axis" + std::string(14, ' ') + " | " +
                                 std::string(5, ' ') + " | none" + std::string(12, ' ') + " | " +
                                 "Manipulation" + std::string(12, ' ') + " | RestrictToXCommand";
    // The whole line is compared, so the padding counts: 18 characters and 14 spaces fill a column
    // of 32, "none" and 12 spaces one of 16. The line's position in the file is left open.
    EXPECT_NE(std::find(all.begin(), all.end(), restrict), all.end());

    // Two actions of one category make one file with both lines.
    std::vector<std::string> manipulation = Lines(folder.file("Manipulation.txt"));
    int inCategory = 0, commands = 0;
    // The expected counts come from the actions themselves, so new actions need no change here.
    // IconedTestCommand derives straight from AbstractAction and so is not counted as a command.
    for (int i = 0; i < contexts.getActionCount(); ++i)
    {
        AbstractAction* action = contexts.getActionAt(i);
        const char* category = action->ai_category(nullptr, false);
        // A category may be null, and the test for it must come first because a std::string cannot
        // be built from null.
        inCategory += category && std::string(category) == "Manipulation";
        commands += dynamic_cast<AbstractCommand*>(action) != nullptr;
    }
    EXPECT_GE(inCategory, 2);
    EXPECT_EQ(int(manipulation.size()), inCategory);
    EXPECT_NE(std::find(manipulation.begin(), manipulation.end(), restrict), manipulation.end());
    EXPECT_EQ(int(Lines(folder.file("!AllCommands.txt")).size()), commands);
    // A second run writes the files afresh instead of appending.
    ASSERT_EQ(GResizeToolBar::SaveActionList(folder.path().c_str()), reported);
    // Appending would have doubled these counts.
    EXPECT_EQ(int(Lines(folder.file("!AllActions.txt")).size()), reported);
    EXPECT_EQ(int(Lines(folder.file("Manipulation.txt")).size()), inCategory);
}

TEST(IconFiles, BitmapAndIconFilesAreReadBackAtTheIconsSizeAndColour)
{
    if (!mrvtest::HaveTool("identify"))
        MRV_SKIP_UNLESS_CI("ImageMagick's identify is missing");
    mrvtest::ScratchFolder folder("mrv-icons-");
    HICON icon = SolidIcon(0x00FF0000u);
    ASSERT_NE(icon, nullptr);
    const std::string bmp = folder.file("NewSceneCommand20.bmp");
    const std::string ico = folder.file("NewSceneCommand20.ico");
    ASSERT_TRUE(WriteIconAsBitmap(icon, bmp.c_str()));
    ASSERT_TRUE(WriteIconAsIcon(icon, ico.c_str()));
    EXPECT_EQ(mrvtest::IdentifyPicture(bmp), "20 20");
    EXPECT_EQ(mrvtest::IdentifyPicture(ico), "20 20");
    // Pixel 10,10 lies well outside the transparent corner. The bitmap reads back without an alpha
    // channel, the icon file with one, hence the two spellings of the same red.
    EXPECT_EQ(mrvtest::IdentifyPicture(bmp, "%[pixel:p{10,10}]"), "srgb(255,0,0)");
    EXPECT_EQ(mrvtest::IdentifyPicture(ico, "%[pixel:p{10,10}]"), "srgba(255,0,0,1)");
    // The mask makes the icon's corner transparent.
    EXPECT_EQ(mrvtest::IdentifyPicture(ico, "%[fx:p{1,1}.a]"), "0");
    EXPECT_EQ(mrvtest::IdentifyPicture(ico, "%[fx:p{10,10}.a]"), "1");
    // A folder that is missing and a null icon both make the writers return false.
    EXPECT_FALSE(WriteIconAsBitmap(icon, (folder.path() + "/no/such/folder.bmp").c_str()));
    EXPECT_FALSE(WriteIconAsIcon(nullptr, ico.c_str()));
    ::DestroyIcon(icon);
}

TEST_F(ActionReports, EachActionsIconsAreSavedByNameAndSizeAsBitmapsOrIconsByTheMaskColour)
{
    if (!mrvtest::HaveTool("identify"))
        MRV_SKIP_UNLESS_CI("ImageMagick's identify is missing");
    ASSERT_NE(contexts.get_action(GString("IconedTestCommand")), nullptr);
    EXPECT_EQ(GResizeToolBar::SaveActionIcons((folder.path() + "/missing").c_str(), 20, 20, true),
              -1);
    // The mask colour is shared state outside the fixture, so it is put back at the end. The
    // checks in between are all EXPECTs, which do not leave the test; a failing ASSERT there would
    // skip the restoring.
    const unsigned long before = GIconHolder::getMaskColor(true);
    const struct
    {
        unsigned long mask;
        const char* extension;
    } cases[] = {{0xFFFFFFFFul, ".bmp"}, {0xC0C0C0ul, ".ico"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.extension);
        GIconHolder::setMaskColor(c.mask, true);
        // Each iconed action's normal and disabled icon; the hot one is the
        // normal one.
        const int saved = GResizeToolBar::SaveActionIcons(folder.path().c_str(), 20, 20, true);
        // Both rounds write into the same folder, so files are counted by extension: the bitmaps
        // of the first round must not count in the second.
        long written = 0;
        for (const auto& file : std::filesystem::directory_iterator(folder.path()))
            written += file.path().extension() == c.extension;
        EXPECT_EQ(saved, written);
        // Two files per iconed action make the total even.
        EXPECT_EQ(saved % 2, 0);
        const std::string normal = folder.file(std::string("IconedTestCommand20") + c.extension);
        const std::string disabled = folder.file(std::string("IconedTestCommand20D") + c.extension);
        EXPECT_EQ(mrvtest::IdentifyPicture(normal), "20 20");
        EXPECT_EQ(mrvtest::IdentifyPicture(disabled), "20 20");
        // Only the numbers are searched for, since the text around them differs between a picture
        // with alpha and one without. The disabled icon's 0x80 is 128 in each channel.
        EXPECT_NE(mrvtest::IdentifyPicture(normal, "%[pixel:p{10,10}]").find("255,0,0"),
                  std::string::npos);
        EXPECT_NE(mrvtest::IdentifyPicture(disabled, "%[pixel:p{10,10}]").find("128,128,128"),
                  std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(
            folder.file(std::string("IconedTestCommand20H") + c.extension)));
    }
    GIconHolder::setMaskColor(before, true);
}
