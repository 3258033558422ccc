// Actions and the action manager: identifiers, texts, command routing,
// icons and the icon files.
#include "gui/NamesMapper.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/mfc/afxcmd.h"
#include "platform/program/TestSupport.h"
#include "scene3d/actions/ActionIconList.h"
#include "scene3d/actions/ActionManager.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The state is static because the manager builds its own instance: a test can steer and observe
// that instance through the class without holding a pointer to it.
class PlainAction : public AbstractAction
{
public:
    bool activate() override
    {
        ++runs;
        return true;
    }
    bool isEnable() override { return enabled; }
    bool getCheck() override { return checked; }
    static inline int runs = 0;
    static inline bool enabled = true;
    static inline bool checked = false;
    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};

/// Derives from a concrete action without texts or icons of its own.
class DerivedAction : public PlainAction
{
    G_DECLARE_META()
};

/// Takes three identifiers and answers for each.
class RangeAction : public AbstractAction
{
public:
    int getIDCount() const override { return 3; }
    bool isAcceptID(unsigned candidate) const override
    {
        // A half-open range: with id 2030 it accepts 2030, 2031 and 2032, but not 2033.
        return candidate >= id && candidate < id + 3;
    }
    GString get_name(unsigned which) const override
    {
        // The argument is the full command identifier, not an offset, so the block's first
        // identifier is subtracted: first + 1 gives "Range 1".
        return GString::Format("Range %u", which - id);
    }
    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};

// Has no behaviour of its own; its class name is what ties it to the bitmap files, such as
// IconChoiceAction16.bmp.
class IconChoiceAction : public AbstractAction
{
    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};
// Exists to be named in the .ini and group files, so that its icon list holds what those files
// add.
class IconFileAction : public AbstractAction
{
    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};

G_IMPLEMENT_META(PlainAction, AbstractAction, nullptr)
ACTION_IMPLEMENT_INFO(PlainAction)
G_IMPLEMENT_META(DerivedAction, PlainAction, nullptr)
G_IMPLEMENT_META(RangeAction, AbstractAction, nullptr)
ACTION_IMPLEMENT_INFO(RangeAction)
G_IMPLEMENT_META(IconChoiceAction, AbstractAction, nullptr)
ACTION_IMPLEMENT_INFO(IconChoiceAction)
G_IMPLEMENT_META(IconFileAction, AbstractAction, nullptr)
ACTION_IMPLEMENT_INFO(IconFileAction)

/// Records what an update asks of a menu item.
class RecordingCmdUI : public CCmdUI
{
public:
    explicit RecordingCmdUI(unsigned id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on != FALSE; }
    void SetCheck(int check) override { this->check = check; }
    bool enabled = true;
    // Starts at a value no update passes in these tests, so -1 afterwards means SetCheck was not
    // called at all.
    int check = -1;
};

/// A BMP file of one colour.
void WriteBmp(const std::string& path, int width, int height, unsigned char grey)
{
    // BMP rows are padded to a multiple of four bytes. A width of 16 gives 48 bytes, (48 + 3) & ~3
    // = 48; a width of 15 would give 45 bytes, padded to 48.
    const int stride = (width * 3 + 3) & ~3;
    // The headers take 54 bytes, 14 for the file and 40 for the image; the pixels follow at once,
    // as 24-bit images need no palette.
    std::vector<unsigned char> data(54 + size_t(stride * height), grey);
    auto put32 = [&](size_t at, unsigned v)
    {
        // Writes the low byte first, as the format requires on every platform.
        for (int k = 0; k < 4; ++k)
            data[at + size_t(k)] = (unsigned char)(v >> (8 * k));
    };
    // The vector was filled with grey throughout, so the headers are cleared first; fields not set
    // below, such as compression, then read as zero.
    std::fill(data.begin(), data.begin() + 54, 0);
    data[0] = 'B';
    data[1] = 'M';
    put32(2, unsigned(data.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, unsigned(width));
    put32(22, unsigned(height));
    // One plane and 24 bits per pixel. Both are 16-bit fields whose high byte is already zero.
    data[26] = 1;
    data[28] = 24;
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode keeps "\n" as a single byte, so the files hold exactly the text given.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ActionManagerTest, IdentifiersFrom2025InBlocks)
{
    ActionManager manager;
    EXPECT_EQ(ActionManager::Get(), &manager);
    // Collecting alone is enough to assign the identifiers; Init is not needed here.
    manager.collect_actions();
    ASSERT_GT(manager.getActionCount(), 3);
    unsigned next = 2025;
    for (int i = 0; i < manager.getActionCount(); ++i)
    {
        AbstractAction* action = manager.getActionAt(i);
        SCOPED_TRACE(action->getClassName());
        // Blocks follow each other without gaps: if the range action started at 2030, the next
        // action would start at 2033.
        EXPECT_EQ(action->get_ID(), next);
        next += unsigned(action->getIDCount());
        EXPECT_FALSE(action->getMetaClass()->getBuilder() == nullptr);
    }
    for (const char* abstractClass : {"AbstractAction", "AbstractCommand"})
        EXPECT_EQ(manager.get_action(abstractClass), nullptr);

    // The range action answers for all three of its identifiers.
    const unsigned first = manager.get_id("RangeAction");
    AbstractAction* range = manager.get_action("RangeAction");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(manager.get_action_for_id(first + 2), range);
    // One past the block must not reach the range action, whichever action, if any, owns that
    // identifier.
    EXPECT_NE(manager.get_action_for_id(first + 3), range);
    EXPECT_EQ(manager.get_name_for_id(first + 1), "Range 1");
    EXPECT_EQ(manager.get_action_for_meta(&RangeAction::gMetaClass_), range);
    EXPECT_EQ(manager.get_action_for_meta(nullptr), nullptr);
    EXPECT_EQ(manager.get_id_for_action("NoSuchActionClass"), 0u);
    EXPECT_EQ(manager.get_name_for_id(1), "Error: no context for this ID");
    // Exactly the class: a derived action is not its base's.
    EXPECT_NE(manager.get_action("PlainAction"), manager.get_action("DerivedAction"));

    // The loop left next just behind the last block, which is where the manager starts handing out
    // further identifiers.
    const unsigned after = next;
    EXPECT_EQ(manager.get_next_command_id(0), after);
    // A count of zero or less still reserves one identifier, so the calls with 0 and -3 each
    // advance by one.
    EXPECT_EQ(manager.get_next_command_id(-3), after + 1);
    EXPECT_EQ(manager.get_next_command_id(10), after + 2);
    // The call with 10 reserved after + 2 up to after + 11, so the next free one is after + 12.
    EXPECT_EQ(manager.get_next_command_id(1), after + 12);
}

TEST(ActionManagerTest, TextsBelongToTheGeneratingClass)
{
    // The mapper supplies the texts by class name: the part in parentheses comes back as menu text
    // and description, the part behind the colon as category.
    NamesMapper::Initialize(CString("PlainAction=(Plain Action) [PlainAction]:Plain Tools;"));
    PlainAction plain;
    DerivedAction derived;
    EXPECT_STREQ(plain.ai_menuitem(nullptr, true), "Plain Action");
    EXPECT_STREQ(plain.ai_description(nullptr, true), "Plain Action");
    EXPECT_STREQ(plain.ai_category(nullptr, true), "Plain Tools");
    // The text passed here is kept: the next call passes null and reads it back, while the call
    // with true gets the mapper's text instead.
    EXPECT_STREQ(plain.ai_statusbar("Runs the plain action", false), "Runs the plain action");
    EXPECT_STREQ(plain.ai_statusbar(nullptr, false), "Runs the plain action");
    EXPECT_STREQ(plain.ai_statusbar(nullptr, true), "Plain Action");
    EXPECT_NE(plain.ai_icon_list(), nullptr);

    // DerivedAction declares no info block, so it gets empty strings rather than its base's texts,
    // although the mapper knows the base.
    for (const char* text :
         {derived.ai_tooltip(nullptr, true), derived.ai_menuitem(nullptr, true),
          derived.ai_statusbar(nullptr, true), derived.ai_description(nullptr, true),
          derived.ai_category(nullptr, true)})
        EXPECT_STREQ(text, "");
    EXPECT_EQ(derived.ai_icon_list(), nullptr);
    EXPECT_EQ(derived.ai_icon(16, 16, 0, false), nullptr);
    EXPECT_EQ(plain.GetHelpID(), 10031ul);
    // The mapper's table is global and would otherwise still hold this entry in later tests.
    NamesMapper::Reset();
}

TEST(ActionManagerTest, CommandsAndUpdatesByIdentifier)
{
    ActionManager manager;
    manager.Init();
    const unsigned id = manager.get_id("PlainAction");
    ASSERT_NE(id, 0u);
    // The counter is static and keeps its value between tests, so it starts from zero here.
    PlainAction::runs = 0;

    manager.ProcessCommand(id);
    manager.activate_action(GString("PlainAction"));
    manager.ProcessCommand(1); // nobody's
    // One run came by identifier and one by class name; identifier 1 belongs to no action and adds
    // none.
    EXPECT_EQ(PlainAction::runs, 2);

    struct Case
    {
        bool enabled, checked, rendering;
        unsigned id;
        bool expectEnabled;
        int expectCheck;
    };
    // While rendering, the item is disabled and its check mark is left untouched, hence -1
    // although the action is checked. The last row shows the same result for an identifier that no
    // action owns.
    const Case cases[] = {
        {true, false, false, id, true, 0},   {true, true, false, id, true, 1},
        {false, false, false, id, false, 0}, {true, true, true, id, false, -1},
        {true, false, false, 1, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " checked " << c.checked
                                        << " rendering " << c.rendering << " id " << c.id);
        PlainAction::enabled = c.enabled;
        PlainAction::checked = c.checked;
        if (c.rendering)
            ViewPortSettings::SequentialRendering(true);
        // A fresh recorder for each row, so that values from the row before cannot satisfy the
        // expectations.
        RecordingCmdUI ui(c.id);
        manager.UpdateCommand(&ui);
        if (c.rendering)
            ViewPortSettings::SequentialRendering(false);
        EXPECT_EQ(ui.enabled, c.expectEnabled);
        EXPECT_EQ(ui.check, c.expectCheck);
    }
    // A disabled action does not run.
    PlainAction::enabled = false;
    manager.ProcessCommand(id);
    EXPECT_EQ(PlainAction::runs, 2);
    // Puts the static switches back to their initial values for the tests that follow.
    PlainAction::enabled = true;
    PlainAction::checked = false;
    EXPECT_EQ(manager.GetToolTipText(1), nullptr);
    EXPECT_EQ(manager.GetStatusBarText(1), nullptr);
}

TEST(ActionManagerTest, IconOfTheNearestWidth)
{
    mrvtest::ScratchFolder style("mrv-action-icons-");
    ASSERT_FALSE(style.path().empty());
    const std::string icons = style.file("ActionIcons");
    std::filesystem::create_directory(icons);
    // Only widths 16 and 24 get files, and only 24 gets a hot image, so the lookups below must
    // cope with sizes and states that have none.
    WriteBmp(icons + "/IconChoiceAction16.bmp", 16, 15, 60);
    WriteBmp(icons + "/IconChoiceAction24.bmp", 24, 24, 120);
    WriteBmp(icons + "/IconChoiceAction24H.bmp", 24, 24, 180);

    ActionManager manager;
    // Set before Init, so that the icon lists take their folder from this style.
    manager.setStylePath(style.path().c_str());
    manager.Init();
    AbstractAction* action = manager.get_action("IconChoiceAction");
    ASSERT_NE(action, nullptr);
    ActionIconList* list = action->ai_icon_list();
    ASSERT_NE(list, nullptr);
    // The list has a holder for each standard size, 16 to 48 wide, whether or not a file exists
    // for it.
    ASSERT_EQ(list->getCount(), 5);
    EXPECT_EQ(list->at(0)->getWidth(), 16);
    EXPECT_EQ(list->at(0)->getHeight(), 15);
    EXPECT_EQ(list->at(4)->getWidth(), 48);
    EXPECT_EQ(list->folder, GString(icons.c_str()));

    HICON exact24 = action->ai_icon(24, 24, 0, true);
    HICON exact16 = action->ai_icon(16, 16, 0, true);
    ASSERT_NE(exact24, nullptr);
    ASSERT_NE(exact16, nullptr);
    EXPECT_NE(exact24, exact16);
    // 20 lies 4 away from both 16 and 24, and the wider one wins.
    EXPECT_EQ(action->ai_icon(20, 20, 0, false), exact24) << "a tie goes to the wider";
    // With the last argument true only the exact width counts, and there is no holder for 20.
    EXPECT_EQ(action->ai_icon(20, 20, 0, true), nullptr);
    EXPECT_EQ(action->ai_icon(17, 17, 0, false), exact16);
    // The widest holder is 48, but it has no file, so the widest icon that exists is returned.
    EXPECT_EQ(action->ai_icon(100, 100, 0, false), exact24);

    // The hot image from its file; without one, the normal image.
    HICON hot24 = action->ai_icon(24, 24, 1, true);
    EXPECT_NE(hot24, nullptr);
    EXPECT_NE(hot24, exact24);
    EXPECT_EQ(action->ai_icon(16, 16, 1, true), exact16);
    // The disabled image is made once from the normal one and kept.
    HICON disabled = action->ai_icon(16, 16, 2, true);
    ASSERT_NE(disabled, nullptr);
    EXPECT_NE(disabled, exact16);
    EXPECT_EQ(action->ai_icon(16, 16, 2, true), disabled);
    EXPECT_EQ(list->at(0)->getHandle(2), disabled);
    // The states are 0 normal, 1 hot and 2 disabled; any other state gives no icon.
    EXPECT_EQ(action->ai_icon(16, 16, 3, true), nullptr);
}

TEST(ActionManagerTest, IconFilesReportTheirFaultsInALog)
{
    mrvtest::ScratchFolder style("mrv-action-files-");
    ASSERT_FALSE(style.path().empty());
    const std::string icons = style.file("ActionIcons");
    const std::string groups = style.file("ActionImageLists");
    const std::string bars = style.file("Bars");
    for (const std::string& folder : {icons, groups, bars})
        std::filesystem::create_directory(folder);
    WriteBmp(icons + "/file16.bmp", 16, 16, 90);
    WriteBmp(groups + "/strip.bmp", 32, 16, 90);
    WriteBmp(bars + "/strip.bmp", 32, 16, 90);
    WriteText(icons + ".ini", "# single icons\n"
                              "IconFileAction=16,16,file16.bmp,,\n"
                              "IconFileAction=0,16,file16.bmp\n"
                              "#IconFileAction=0,16,file16.bmp\n"
                              "\n"
                              "NoSuchAction=16,16,file16.bmp\n"
                              "IconFileAction=16,16,missing.bmp\n"
                              "IconFileAction=16\n"
                              "IconFileAction=16,16,,,\n");
    // Group has a file of that name in the style folder, which lists its members; Single has none
    // and so stands for itself.
    WriteText(groups + ".ini", "Group=16,16,strip.bmp\nSingle=16,16,strip.bmp\n");
    WriteText(style.file("Group"), "IconFileAction\n#left out\nPlainAction\n");
    WriteText(bars + ".ini", "Main=16,16,strip.bmp\n");
    // The stale logs are there so that their absence later proves that loading removes them, not
    // merely that it wrote none.
    WriteText(groups + ".log", "old report\n");
    WriteText(bars + ".log", "old report\n");
    GToolBarLoader::setImagePath(bars.c_str());
    // The list of sets is global and may already hold entries, so the test counts from here.
    const long setsBefore = GToolBarIL::g_vpToolBarIL.getCount();
    {
        // Lives in an inner scope so that its destruction, which must remove its sets again, can
        // be checked behind it.
        ActionManager manager;
        manager.setStylePath(style.path().c_str());
        manager.Init();

        EXPECT_EQ(ReadText(icons + ".log"),
                  "Invalid icon size. Line 3: IconFileAction=0,16,file16.bmp\n"
                  "Invalid action. Line 6: NoSuchAction=16,16,file16.bmp\n"
                  "File 'missing.bmp' not found. Line 7: IconFileAction=16,16,missing.bmp\n"
                  "Invalid arguments count. Line 8: IconFileAction=16\n"
                  "Invalid icon names. Line 9: IconFileAction=16,16,,,\n");
        EXPECT_FALSE(std::filesystem::exists(groups + ".log")) << "valid files leave no log";
        EXPECT_FALSE(std::filesystem::exists(bars + ".log"));

        // The lines that name the action put their holders ahead of the
        // five standard sizes, the last line read first.
        ActionIconList* list = manager.get_action("IconFileAction")->ai_icon_list();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getCount(), 7);
        EXPECT_EQ(list->at(0)->getFile(0), "missing.bmp");
        EXPECT_EQ(list->at(1)->getFile(0), "file16.bmp");
        EXPECT_EQ(list->at(1)->getFolder(), GString(icons.c_str()));
        // The holder for missing.bmp has the same size and comes first, so the lookup must pass
        // over it to reach file16.bmp.
        EXPECT_NE(manager.get_action("IconFileAction")->ai_icon(16, 16, 0, true), nullptr);

        // Image lists of groups (key 1) and of the tool bar (key 0).
        ASSERT_EQ(GToolBarIL::g_vpToolBarIL.getCount(), setsBefore + 3);
        std::vector<std::pair<std::string, int>> sets;
        for (long i = setsBefore; i < GToolBarIL::g_vpToolBarIL.getCount(); ++i)
        {
            GToolBarIL* set = GToolBarIL::g_vpToolBarIL.at(i);
            sets.emplace_back(set->getString().c_str(), set->getKey());
            EXPECT_EQ(set->getWidth(), 16);
            EXPECT_TRUE(set->isFileBased());
        }
        // The commented line in the Group file is left out, and the group sets come before the
        // tool bar's.
        EXPECT_EQ(sets, (std::vector<std::pair<std::string, int>>{
                            {";IconFileAction;PlainAction;", 1}, {";Single", 1}, {"Main", 0}}));
    }
    EXPECT_EQ(GToolBarIL::g_vpToolBarIL.getCount(), setsBefore) << "the manager's sets are gone";
    // The image path is global too; later tests must not look into a folder that is gone by then.
    GToolBarLoader::setImagePath("");
}
} // namespace
