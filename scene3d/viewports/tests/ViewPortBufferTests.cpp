// The view port's buffers and the pictures it writes.
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "base/GDynamicLinkLibrary.h"
#include "base/GFile.h"
#include "base/GObjectPlace.h"
#include "base/ScopeExit.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/module.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows.h"
#include "render/A_Buffer.h"
#include "render/Z_Buffer.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A picture that reports its deletion.
std::vector<int> gDeleted;
// The ids go into one shared list in the order of deletion, so a test can check not just that a
// picture was deleted but also when and after which other. The list outlives the tests, so each
// test that uses it clears it first.
class Counted : public PixelMap
{
public:
    explicit Counted(int id) : PixelMap(2, 2), m_id(id) {}
    ~Counted() override { gDeleted.push_back(m_id); }

private:
    int m_id;
};

// The inner block ends the view port's life before the last check, so that check covers what its
// destructor deletes. The view owns what it is given: the test creates the pictures with new and
// never deletes one itself.
TEST(ViewPortBuffers, OwnershipOfBufferAndSaveBuffer)
{
    gDeleted.clear();
    {
        WorldViewPort view;
        EXPECT_EQ(view.get_picture(), nullptr);
        auto* a = new Counted(1);
        view.setBuffer(a);
        EXPECT_EQ(view.get_picture(), a);

        // The buffer as its own save buffer is never deleted as such.
        view.setSaveBuffer(a);
        EXPECT_EQ(view.get_picture(), a);
        auto* b = new Counted(2);
        view.setSaveBuffer(b);
        // Replacing picture 1 as save buffer must not delete it, because it is still the buffer.
        // Deleting it here would leave the view with a dangling buffer.
        EXPECT_TRUE(gDeleted.empty());
        EXPECT_EQ(view.get_picture(true), b);
        EXPECT_EQ(view.getBuffer(), a);
        // If the setter deleted its old save buffer without comparing pointers first, it would
        // keep a deleted picture here.
        view.setSaveBuffer(b); // the same one again stays
        EXPECT_TRUE(gDeleted.empty());

        auto* c = new Counted(3);
        view.setSaveBuffer(c);
        // A different save buffer deletes the one before at once: 3 comes in, 2 goes.
        EXPECT_EQ(gDeleted, std::vector<int>{2});

        // A new buffer takes the old one and the save buffer with it.
        auto* d = new Counted(4);
        view.setBuffer(d);
        // The order is checked too: the save buffer (3) goes first, then the old buffer (1).
        EXPECT_EQ(gDeleted, (std::vector<int>{2, 3, 1}));
        EXPECT_EQ(view.getSaveBuffer(), nullptr);
        EXPECT_EQ(view.get_picture(), d);
        view.setSaveBuffer(new Counted(5));
    }
    // The destructor keeps the same order, save buffer 5 and then buffer 4.
    EXPECT_EQ(gDeleted, (std::vector<int>{2, 3, 1, 5, 4}));
}

TEST(ViewPortBuffers, TheSaveBufferGivenAsTheBufferIsKept)
{
    gDeleted.clear();
    {
        WorldViewPort view;
        view.setBuffer(new Counted(1));
        auto* save = new Counted(2);
        view.setSaveBuffer(save);
        // The picture moves from one slot to the other. Only the old buffer is deleted, and the
        // save slot must end up empty, or picture 2 would be owned twice and deleted twice when
        // the view goes.
        view.setBuffer(save);
        EXPECT_EQ(gDeleted, std::vector<int>{1});
        EXPECT_EQ(view.getBuffer(), save);
        EXPECT_EQ(view.getSaveBuffer(), nullptr);
        EXPECT_EQ(view.get_picture(), save);
    }
    EXPECT_EQ(gDeleted, (std::vector<int>{1, 2}));
}

TEST(ViewPortBuffers, DepthAndABufferByTheBuffersClass)
{
    WorldViewPort view;
    // The table creates the buffers up front and the view takes them over one by one. An A_Buffer
    // counts as a depth buffer as well, hence true in both columns of its row.
    const struct
    {
        PixelMap* buffer;
        bool depth, a;
    } cases[] = {
        {new PixelMap(4, 4), false, false},
        {new Z_Buffer(4, 4), true, false},
        {new A_Buffer(4, 4), true, true},
    };
    for (const auto& c : cases)
    {
        view.setBuffer(c.buffer);
        EXPECT_EQ(view.get_depth_buffer() != nullptr, c.depth);
        EXPECT_EQ(view.get_a_buffer() != nullptr, c.a);
    }
    view.setBuffer(nullptr);
    EXPECT_EQ(view.get_depth_buffer(), nullptr);
}

// Fills a picture with a pattern that shows rows and columns apart.
PixelMap* Pattern(int w, int h, int seed)
{
    // The caller owns the result, by handing it to a view port or holding it in a unique_ptr.
    auto* p = new PixelMap(w, h, AbstractImage::RGB);
    // Red grows by 20 a column and green by 10 a row, so a flipped, transposed or shifted picture
    // differs. With seed 10, pixel (6, 4) is (130, 40, 245). In the pictures compared pixel by
    // pixel red stays within a byte, at most 33 + 20 * 8 = 193.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->set_pixel(x, y, RGB_Color(seed + 20 * x, 10 * y, 255 - seed));
    return p;
}

void ExpectSamePixels(const PixelMap& a, const PixelMap& b)
{
    // The sizes come first because the loop reads b at a's coordinates. A failed ASSERT leaves
    // this helper at the first difference, but the calling test goes on.
    ASSERT_EQ(a.get_width(), b.get_width());
    ASSERT_EQ(a.get_height(), b.get_height());
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
            ASSERT_EQ(a.get_pixel(x, y), b.get_pixel(x, y)) << x << "," << y;
}

std::string Contents(const std::string& file)
{
    // A file that doesn't exist gives an empty string rather than an error, so the tests take an
    // empty result as "nothing was written". Binary mode keeps the bytes as they are.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ViewPortBuffers, SavePictureWritesTheSaveBufferElseTheBuffer)
{
    const std::string file = testing::TempDir() + "/wvp_picture.bmp";
    // A file left by an earlier run would make the check for an empty one fail.
    std::remove(file.c_str());
    WorldViewPort view;
    EXPECT_FALSE(view.save_picture(file.c_str(), false)); // no picture
    EXPECT_TRUE(Contents(file).empty());

    view.setBuffer(Pattern(7, 5, 10));
    ASSERT_TRUE(view.save_picture(file.c_str(), false));
    EXPECT_EQ(mrvtest::IdentifyPicture(file, "%m %wx%h"), "BMP3 7x5");
    std::unique_ptr<PixelMap> back(PixelMapTools::LoadFromFile(file.c_str()));
    ASSERT_TRUE(back);
    ExpectSamePixels(*back, *view.getBuffer());

    // The size 3x9 differs from the buffer's 7x5, so writing the wrong one of the two already
    // fails on the width.
    view.setSaveBuffer(Pattern(3, 9, 90));
    ASSERT_TRUE(view.save_picture(file.c_str(), false));
    back.reset(PixelMapTools::LoadFromFile(file.c_str()));
    ASSERT_TRUE(back);
    ExpectSamePixels(*back, *view.getSaveBuffer());

    // A name no writer knows leaves the old file as it was.
    const std::string before = Contents(file);
    const std::string unknown = testing::TempDir() + "/wvp_picture.nowriter";
    EXPECT_FALSE(view.save_picture(unknown.c_str(), false));
    EXPECT_TRUE(Contents(unknown).empty());
    EXPECT_EQ(Contents(file), before);
    std::remove(file.c_str());
}

// The file dialog and the message boxes, scripted.
struct Scripted
{
    // The dialog hook is a plain function pointer and carries no object, so the script's state has
    // to be static.
    static inline std::string chosen, title;
    static inline bool asked = false;
    static bool Choose(const char* t, const char*, bool open, GFile& file)
    {
        asked = true;
        title = t ? t : "";
        // An empty choice plays a user who cancels. A request to open a file is refused too, as
        // this script answers save dialogs.
        if (open || chosen.empty())
            return false;
        file = GFile(chosen.c_str());
        return true;
    }
    Scripted()
    {
        // The hook is global to the process, so the old one is kept here and the destructor puts
        // it back, even when a failed ASSERT ends the test early.
        saved = GStandardDialog::ChooseFile;
        GStandardDialog::ChooseFile = &Choose;
        chosen.clear();
        title.clear();
        asked = false;
    }
    ~Scripted() { GStandardDialog::ChooseFile = saved; }
    bool (*saved)(const char*, const char*, bool, GFile&);
    mrvtest::MessageBoxAnswer boxes{IDOK};
};

TEST(ViewPortBuffers, SavePictureAsAndSaveDepthBufferAsByCommand)
{
    Scripted script;
    const std::string file = testing::TempDir() + "/wvp_saved_as.bmp";
    std::remove(file.c_str());
    WorldViewPort view;
    view.setBuffer(Pattern(6, 4, 40));
    Scripted::chosen = file;

    // The save command saves the picture where the user says.
    ASSERT_TRUE(view.OnCmdMsg(ID_WVP_SAVE_PICTURE_AS, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(Scripted::title, "Save picture as");
    EXPECT_EQ(mrvtest::IdentifyPicture(file, "%m %wx%h"), "BMP3 6x4");
    EXPECT_EQ(script.boxes.count(), 0u);

    // Without a depth buffer the user is told and not asked for a file; the
    // command's menu entry is disabled.
    Scripted::asked = false;
    ASSERT_TRUE(view.OnCmdMsg(ID_WVP_SAVE_DEPTH_BUFFER_AS, CN_COMMAND, nullptr, nullptr));
    // The command still counts as handled, though it ends at the message before any file dialog
    // opens.
    EXPECT_FALSE(Scripted::asked);
    EXPECT_EQ(script.boxes.texts(), std::vector<std::string>{"Depth buffer doesn't exist."});
    struct Recorder : CCmdUI
    {
        // It starts as true, so the check for false passes only if the view really called Enable.
        bool enabled = true;
        void Enable(BOOL on) override { enabled = on; }
    } ui;
    ui.m_nID = ID_WVP_SAVE_DEPTH_BUFFER_AS;
    // FALSE tells DoUpdate not to disable an entry that has no handler, so the disabling seen here
    // comes from the view's own handler.
    EXPECT_TRUE(ui.DoUpdate(&view, FALSE));
    EXPECT_FALSE(ui.enabled);

    // With one, the picture is saved as above.
    std::remove(file.c_str());
    script.boxes.clear();
    // The size 5x3 tells this picture from the 6x4 one saved before.
    auto* depth = new Z_Buffer(5, 3, AbstractImage::RGB);
    view.setBuffer(depth);
    EXPECT_TRUE(ui.DoUpdate(&view, FALSE));
    EXPECT_TRUE(ui.enabled);
    view.save_depth_buffer_as();
    EXPECT_TRUE(Scripted::asked);
    EXPECT_EQ(script.boxes.count(), 0u);
    EXPECT_EQ(mrvtest::IdentifyPicture(file, "%m %wx%h"), "BMP3 5x3");

    // A failed write is reported, not passed over.
    Scripted::chosen = testing::TempDir() + "/no_such_folder/x.bmp";
    // The folder in the chosen name doesn't exist, so the file can't be created.
    view.save_picture_as();
    ASSERT_EQ(script.boxes.count(), 1u);
    EXPECT_EQ(script.boxes.texts()[0], "Can't save map to file\n'" + Scripted::chosen + "'");
    std::remove(file.c_str());
}

TEST(ViewPortBuffers, LastRenderedPictureIsAJpegInAFolderOfTheUsersOwn)
{
    ASSERT_TRUE(scenetest::JpegCodec().isLoaded()) << scenetest::JpegCodec().getError().c_str();
    // A picture an earlier rendering of this process kept goes with its
    // folder, and the setting comes back at the end.
    WorldViewPort::RemoveLastRenderedPicture();
    const bool keep = ViewPortSettings::NeedSaveLastRenderedPicture();
    GScopeExit kept([keep] { ViewPortSettings::NeedSaveLastRenderedPicture(keep); });
    // A last picture that is not kept makes no folder (nor its name) for
    // it: both are made below.
    {
        // The name is built once and then kept. Were it built by this call, before TMPDIR is
        // changed, the folder would lie outside the test's own one and the parent check below
        // would fail.
        WorldViewPort unkept;
        unkept.setBuffer(Pattern(4, 4, 0));
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
        unkept.saveLastRenderedPicture();
    }
    // A temporary folder of its own: the other renderings of a test run
    // save their last pictures under the same name.
    const mrvtest::ScratchFolder own("mrv-last-picture-");
    const char* before = std::getenv("TMPDIR");
    // The text is copied because the pointer from getenv may not survive a change of the variable.
    // Afterwards the pointer only tells whether the variable was set at all; if not, the restore
    // passes null, which removes it.
    const std::string previous = before ? before : "";
    // The folder goes at the end of the test: later tests get theirs back.
    GScopeExit restore([&]
                       { SetEnvironmentVariableA("TMPDIR", before ? previous.c_str() : nullptr); });
    // This has to come before the first request for the file name, which fixes the folder.
    ASSERT_TRUE(SetEnvironmentVariableA("TMPDIR", own.path().c_str()));
    // A file another user placed under the old fixed name is not used.
    const std::string planted = own.file("~MRVTMP.JPG");
    mrvtest::WriteBytes(planted, {'x'});
    const GString& name = WorldViewPort::GetLastRenderedPictureFileName();
    ASSERT_FALSE(name.isEmpty());
    // The path is a copy of its own, still usable after the picture is removed and the name is
    // built anew.
    const std::filesystem::path path(name.c_str());
    EXPECT_EQ(path.filename(), "~MRVTMP.JPG");
    // The picture lies two levels down, as own folder / "mrv-..." / "~MRVTMP.JPG".
    EXPECT_EQ(path.parent_path().parent_path(), std::filesystem::path(own.path()));
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(path.parent_path().filename().string().rfind("mrv-", 0), 0u) << name.c_str();
    EXPECT_EQ(std::filesystem::status(path.parent_path()).permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_EQ(&WorldViewPort::GetLastRenderedPictureFileName(), &name); // built once

    WorldViewPort view;
    view.setBuffer(Pattern(16, 8, 0));
    ViewPortSettings::NeedSaveLastRenderedPicture(false);
    view.saveLastRenderedPicture();
    EXPECT_TRUE(Contents(name.c_str()).empty());
    ViewPortSettings::NeedSaveLastRenderedPicture(true);
    view.saveLastRenderedPicture();
    EXPECT_EQ(mrvtest::IdentifyPicture(name.c_str(), "%m %wx%h"), "JPEG 16x8");
    // The single byte written before is still there, so the picture did not go to that file.
    EXPECT_EQ(mrvtest::ReadBytes(planted), std::vector<unsigned char>{'x'});
    // At exit the picture and its folder go; one kept afterwards makes them
    // anew, not writing into the folder gone.
    WorldViewPort::RemoveLastRenderedPicture();
    EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
    // The setting is still on from above, so this call must make both a new folder and a new name.
    view.saveLastRenderedPicture();
    const std::filesystem::path again(WorldViewPort::GetLastRenderedPictureFileName().c_str());
    EXPECT_EQ(again.parent_path().parent_path(), std::filesystem::path(own.path()));
    EXPECT_EQ(mrvtest::IdentifyPicture(again.c_str(), "%m %wx%h"), "JPEG 16x8");
    WorldViewPort::RemoveLastRenderedPicture();
    EXPECT_FALSE(std::filesystem::exists(again.parent_path()));
}

TEST(ViewPortBuffers, PreviewQuestionsOfAPlainViewPort)
{
    WorldViewPort view;
    EXPECT_FALSE(view.isPreviewWVP());
    EXPECT_TRUE(view.need_apply_filters());
    EXPECT_TRUE(view.need_apply_shadows());
    EXPECT_EQ(view.getBufferType(), WorldViewPort::BT_PixelMap);
    EXPECT_EQ(WorldViewPort::GetBuffered(), WorldViewPort::BT_PixelMap);
}
} // namespace

namespace
{
TEST(ViewPortBuffers, TheBufferBecomesTheBackgroundMapAsAPictureOrDepthBuffer)
{
    WorldViewPort view;
    view.update_background_map_in_memory(); // no buffer, nothing
    EXPECT_EQ(view.get_background_map(), nullptr);

    const struct
    {
        PixelMap* buffer;
        bool depth;
    } cases[] = {
        {Pattern(5, 4, 7), false},
        {new Z_Buffer(5, 4, AbstractImage::RGB), true},
        {new A_Buffer(5, 4, AbstractImage::RGB), true},
    };
    for (const auto& c : cases)
    {
        // c refers into the array, so the distance from its start is the case's number, shown when
        // a check fails.
        const int index = int(&c - cases);
        view.setBuffer(c.buffer);
        ASSERT_TRUE(view.OnCmdMsg(ID_WVP_UPDATE_BACKGROUND_MAP, CN_COMMAND, nullptr, nullptr));
        PixelMap* map = view.get_background_map();
        ASSERT_TRUE(map) << index;
        EXPECT_NE(map, view.getBuffer()) << index; // a copy
        EXPECT_EQ(dynamic_cast<Z_Buffer*>(map) != nullptr, c.depth) << index;
        // An A_Buffer is copied as a plain depth buffer: the map casts to Z_Buffer but not to
        // A_Buffer.
        EXPECT_EQ(dynamic_cast<A_Buffer*>(map), nullptr) << index;
        ExpectSamePixels(*map, *view.getBuffer());
    }

    // The commands are enabled only while no view port renders.
    struct Recorder : CCmdUI
    {
        // It starts as false here, since the first check expects the view to enable the entry.
        bool enabled = false;
        void Enable(BOOL on) override { enabled = on; }
    } ui;
    for (UINT id : {ID_WVP_CLEAR_BACKGROUND_MAP, ID_WVP_UPDATE_BACKGROUND_MAP})
    {
        ui.m_nID = id;
        EXPECT_TRUE(ui.DoUpdate(&view, FALSE));
        EXPECT_TRUE(ui.enabled) << id;
        ViewPortSettings::SequentialRendering(true);
        EXPECT_TRUE(ui.DoUpdate(&view, FALSE));
        EXPECT_FALSE(ui.enabled) << id;
        // The flag is shared by the view ports, so it is reset before the next command's first
        // check, which expects it off.
        ViewPortSettings::SequentialRendering(false);
    }

    ASSERT_TRUE(view.OnCmdMsg(ID_WVP_CLEAR_BACKGROUND_MAP, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(view.get_background_map(), nullptr);
    EXPECT_TRUE(view.get_background_place().is_empty());
}

struct OpenScript
{
    static inline std::string chosen, title;
    static bool Choose(const char* t, const char*, bool open, GFile& file)
    {
        title = t ? t : "";
        // The counterpart of the script above: it answers open dialogs and refuses save ones. It
        // doesn't install or restore the hook, so the test does both.
        if (!open || chosen.empty())
            return false;
        file = GFile(chosen.c_str());
        return true;
    }
};

TEST(ViewPortBuffers, LoadBackgroundMapAsksForAPictureFile)
{
    const std::string file = testing::TempDir() + "/wvp_background.bmp";
    std::unique_ptr<PixelMap> picture(Pattern(9, 6, 33));
    ASSERT_TRUE(PixelMapTools::SaveToFile(*picture, file.c_str(), false));
    auto saved = GStandardDialog::ChooseFile;
    GStandardDialog::ChooseFile = &OpenScript::Choose;

    WorldViewPort view;
    OpenScript::chosen.clear();
    view.load_background_map(); // cancelled
    EXPECT_EQ(OpenScript::title, "Load background map");
    EXPECT_EQ(view.get_background_map(), nullptr);

    OpenScript::chosen = file;
    view.load_background_map();
    // The hook goes back before the next ASSERT, which could leave the test and keep the script
    // installed for later ones.
    GStandardDialog::ChooseFile = saved;
    ASSERT_TRUE(view.get_background_map());
    ExpectSamePixels(*view.get_background_map(), *picture);
    EXPECT_EQ(view.get_background_place(), GObjectPlace(file.c_str(), 1));
    std::remove(file.c_str());
}
} // namespace
