// The ZBF module in the stand-in Layout: depth files opened as images,
// composed into rendered frames by depth and saved with each frame.
#include "hostsdk/lightwave/src/LayoutHost.h"

#include "platform/program/OwnerFileAccess.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace
{
using Bytes = std::vector<unsigned char>;

// Runs the built ZBF module inside a simulated Layout and checks loading, composing, saving and
// the settings panel from the outside. Test files are put together byte by byte with ZbfFile, so
// the reader is checked against bytes its own writer did not produce. The ZbfModule fixture gives
// each test a fresh Layout with the module loaded and a scratch folder; Filter attaches a composer
// or saver as a loaded scene would, which makes it a series. A series adds the frame number to the
// name, so input files for the composer carry names such as far0001.zbf.
void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Goes through the integer bits so that floats get the same low-byte-first order as the other
// fields.
void PutFloat(Bytes& b, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    Put32(b, v);
}

/// A file of one colour and depth: the magic, the header's size (22 and
/// more bytes), the sizes and the records of `record` bytes.
Bytes ZbfFile(int width, int height, float depth, std::array<unsigned char, 3> rgb,
              std::uint32_t header = 22, int record = 8, const char* magic = "ZBFF",
              std::uint32_t version = 0)
{
    // The magic, version and header size take bytes 0 to 11. The header proper starts at 12:
    // width, height, a two-byte record size and three floats make 4 + 4 + 2 + 12 = 22 bytes.
    Bytes b(magic, magic + 4);
    Put32(b, version);
    Put32(b, header);
    Put32(b, std::uint32_t(width));
    Put32(b, std::uint32_t(height));
    b.push_back(static_cast<unsigned char>(record));
    b.push_back(static_cast<unsigned char>(record >> 8));
    for (int i = 0; i < 3; ++i)
        PutFloat(b, 0);
    // With 22 this changes nothing, with 30 it adds eight filler bytes, and with 18 it cuts off
    // the last float.
    b.resize(12 + header, 0xEE); // a longer header's own bytes
    // Record sizes under 8 get no pixels, which also keeps record - 8 below from going negative.
    for (int i = 0; i < width * height && record >= 8; ++i)
    {
        PutFloat(b, depth);
        b.insert(b.end(), rgb.begin(), rgb.end());
        b.push_back(0);
        b.resize(b.size() + std::size_t(record - 8), 0x55);
    }
    return b;
}

// A scene stores the name as exactly 1024 bytes padded with zeros, and this builds the same block.
std::string Name(const std::string& path)
{
    std::string bytes = path;
    bytes.resize(1024, '\0');
    return bytes;
}

class ZbfModule : public ::testing::Test
{
protected:
    ZbfModule()
    {
        std::string error;
        // An EXPECT, because the fatal ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(layout.Load(ZBF_MODULE, error)) << error;
    }
    ~ZbfModule() override { layout.Unload(); }

    /// A filter of the module, its file named (as a loaded scene has it, a series).
    size_t Filter(const char* server, const std::string& file)
    {
        // The new filter is the last in the list, so its index is the size less one. Callers use
        // that index to remove it again.
        EXPECT_TRUE(layout.AddImageFilter(server));
        layout.LoadImageFilter(layout.imageFilters.size() - 1, Name(file));
        return layout.imageFilters.size() - 1;
    }
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = scratch.file(name);
        mrvtest::WriteBytes(path, bytes);
        return path;
    }

    // Declared before the layout, so the folder outlives it when the members are destroyed in
    // reverse order.
    mrvtest::ScratchFolder scratch{"zbf-"};
    lwsim::Layout layout;
};

TEST(ZbfBesideTheLink, LayoutLoadsBothModulesSideBySide)
{
    lwsim::Layout layout;
    std::string error;
    ASSERT_TRUE(layout.Load(LIGHTWAVELINK, error)) << error;
    ASSERT_TRUE(layout.Load(ZBF_MODULE, error)) << error;
    const auto servers = layout.Servers();
    // This module was loaded second, so its five records are the last ones, in the order of its
    // server table.
    const std::vector<std::pair<std::string, std::string>> zbf(servers.end() - 5, servers.end());
    EXPECT_EQ(zbf, (std::vector<std::pair<std::string, std::string>>{
                       {"ImageLoader", "MRV-ZBF(.zbf)"},
                       {"ImageFilterHandler", "MRV-ZBF-composer"},
                       {"ImageFilterInterface", "MRV-ZBF-composer"},
                       {"ImageFilterHandler", "MRV-ZBF-saver"},
                       {"ImageFilterInterface", "MRV-ZBF-saver"}}));
    EXPECT_EQ(servers.front(),
              (std::pair<std::string, std::string>{"LayoutGeneric", "Liaison LW"}));
    // The older interface is activated with version 1 only.
    LWImageFilterHandler handler{};
    // Any version but 1 must be turned down with 1, the bad version code, before the handler is
    // filled in.
    EXPECT_EQ(layout.Activate("ImageFilterHandler", "MRV-ZBF-saver", 4, &handler), 1);
    EXPECT_EQ(layout.Activate("ImageFilterHandler", "MRV-ZBF-saver", 1, &handler), 0);
    // The flags callback ignores its instance, so null will do here. 4096 is the flag asking
    // LightWave for the depth buffer.
    EXPECT_EQ(handler.flags(nullptr), 4096u);
    layout.Unload();
}

TEST_F(ZbfModule, EachFrameIsSavedUnderItsNumberAndReadBackByTheLoaderAndByPython)
{
    // The cases are digits replaced, no digits, fewer than four digits, several dots where only
    // the last counts, and no dot at all.
    const struct
    {
        const char* stored;
        const char* written;
    } names[] = {{"shot0001.zbf", "shot0027.zbf"},
                 {"shot.zbf", "shot0027.zbf"},
                 {"shot12.zbf", "shot0027.zbf"},
                 {"a.b.c", "a.b0027.c"},
                 {"depth", "depth0027"}};
    for (const auto& n : names)
    {
        const size_t saver = Filter("MRV-ZBF-saver", scratch.file(n.stored));
        lwsim::Frame frame(3, 2, {10, 20, 30, 200}, 5.0f);
        // Index 4 in a frame three wide is x 1, y 1, so the depths are not all alike.
        frame.depth[4] = 7.5f;
        layout.RenderFrame(27, frame);
        EXPECT_TRUE(std::filesystem::exists(scratch.file(n.written))) << n.stored;
        EXPECT_EQ(frame.red[0], 10); // passed through
        // Three of the names lead to the same shot0027.zbf, so a file left over would let the next
        // case pass without a save. The saver is removed for the same reason.
        std::filesystem::remove(scratch.file(n.written));
        layout.RemoveImageFilter(saver);
    }

    // A camera's zoom moves the depths; read back field by field.
    layout.Add(kLWCamera, "Camera").zoomFactor = 2.0;
    Filter("MRV-ZBF-saver", scratch.file("scene.zbf"));
    lwsim::Frame frame(2, 1, {10, 20, 30, 200}, 5.0f);
    frame.depth[1] = 7.5f;
    frame.red[1] = 99;
    layout.RenderFrame(3, frame);
    const std::string file = scratch.file("scene0003.zbf");
    std::string fields;
    ASSERT_TRUE(mrvtest::RunCommand(mrvtest::QuoteArgument(PYTHON) + " " +
                                        mrvtest::QuoteArgument(ZBF_FIELDS) + " " +
                                        mrvtest::QuoteArgument(file),
                                    &fields));
    // The zoom of 2.0 takes 2.0 * 0.05 = 0.1 off, so the records hold 4.9 and 7.4 while the
    // header's range keeps 5 and 7.5. Alpha 200 is stored as 255 - 200 = 55. The length is 12 + 22
    // bytes of headers and two records of 8, 50 in all.
    EXPECT_EQ(fields, "magic ZBFF\nversion 0\nheader 22\nsize 2 1 8\ndepths 5 7.5 1e+20\n"
                      "record 0 0 4.9 10 20 30 55\nrecord 1 0 7.4 99 20 30 55\n"
                      "bytes 50 end 50\n");
    lwsim::Image image;
    EXPECT_EQ(layout.LoadImageFile(file, image), 0);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.rgb, (std::vector<unsigned char>{10, 20, 30, 99, 20, 30}));
    EXPECT_TRUE(image.done);
    // A save that cannot be made leaves nothing behind.
    Filter("MRV-ZBF-saver", scratch.file("missing/shot.zbf"));
    // The first saver is still attached and writes scene0003.zbf again, while the second one fails
    // because its folder does not exist.
    layout.RenderFrame(3, frame);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("missing")));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"scene0003.zbf"}); // no partial file
}

TEST_F(ZbfModule, HeadersAreReadLenientlyAndBadSizesAreRefusedBeforeAnything)
{
    const struct
    {
        const char* what;
        Bytes bytes;
        int loaded;
    } cases[] = {
        {"a header of 30 bytes", ZbfFile(2, 2, 1, {1, 2, 3}, 30), 0},
        {"records of 12 bytes, version 5", ZbfFile(2, 2, 1, {1, 2, 3}, 22, 12, "ZBFF", 5), 0},
        {"a bad magic", ZbfFile(2, 2, 1, {1, 2, 3}, 22, 8, "ZBFX"), 1},
        {"a header under 22", ZbfFile(2, 2, 1, {1, 2, 3}, 18), 1},
        {"width 0", ZbfFile(0, 2, 1, {1, 2, 3}), 1},
        {"record size 7", ZbfFile(2, 2, 1, {1, 2, 3}, 22, 7), 1},
        {"a size beyond the file",
         []
         {
             Bytes b = ZbfFile(2, 2, 1, {1, 2, 3});
             // Width becomes 0x7FFFFFFF and height 65535. At eight bytes a pixel that is about 2
             // to the power of 50 bytes, far more than 32 bits can count, so the size check must
             // not wrap round and accept it.
             b[12] = b[13] = b[14] = 0xFF;
             b[15] = 0x7F;
             b[16] = b[17] = 0xFF;
             return b;
         }(),
         1},
    };
    for (const auto& c : cases)
    {
        lwsim::Image image;
        EXPECT_EQ(layout.LoadImageFile(Write("in.zbf", c.bytes), image), c.loaded) << c.what;
        if (c.loaded == 0)
        {
            // The same pixels must come out with a longer header or longer records, which shows
            // that the filler bytes 0xEE and 0x55 were skipped.
            EXPECT_EQ(image.rgb, (std::vector<unsigned char>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}))
                << c.what;
            continue;
        }
        // The composer passes the image through.
        const size_t composer = Filter("MRV-ZBF-composer", scratch.file("in.zbf"));
        layout.LoadImageFilter(composer, Name(scratch.file("in.zbf"))); // a series
        // The series composer looks for in0001.zbf at frame 1. Without the rename it would pass
        // the image through merely because the file was absent, and the bad header would go
        // untested.
        std::filesystem::rename(scratch.file("in.zbf"), scratch.file("in0001.zbf"));
        // A depth of 100 lies behind the file's 1, so if the file were accepted its red would
        // replace the 9.
        lwsim::Frame frame(2, 2, {9, 9, 9, 128}, 100.0f);
        layout.RenderFrame(1, frame);
        EXPECT_EQ(frame.red, Bytes(4, 9)) << c.what;
        EXPECT_EQ(layout.monitorDone, 1) << c.what;
        // The count runs on from render to render, so it is cleared for the next case.
        layout.monitorDone = 0;
        layout.RemoveImageFilter(composer);
    }
}

TEST_F(ZbfModule, TheNearerPixelWinsAndLightWavesAlphaStays)
{
    layout.Add(kLWCamera, "Camera").zoomFactor = 20.0; // 1 is taken from LightWave's depths
    Write("far0001.zbf", ZbfFile(3, 1, 4.0f, {200, 100, 50}));
    Filter("MRV-ZBF-composer", scratch.file("far.zbf"));
    // The three pixels become 5 - 1 = 4, 4 - 1 = 3 and 50 - 1 = 49 against the file's 4: a tie the
    // file wins, a nearer rendered pixel, and a farther one.
    lwsim::Frame frame(3, 1, {1, 2, 3, 77}, 5.0f);
    frame.depth[1] = 4.0f;  // nearer than the file
    frame.depth[2] = 50.0f; // farther
    layout.RenderFrame(1, frame);
    EXPECT_EQ(frame.red, (Bytes{200, 1, 200})); // at d - z0 equal to the file's depth the file wins
    EXPECT_EQ(frame.blue, (Bytes{50, 3, 50}));
    EXPECT_EQ(frame.alpha, (Bytes{77, 77, 77}));
    // The monitor is set up with the frame's height and stepped once per row, so a single row
    // gives one of each.
    EXPECT_EQ(layout.monitorCount, 1);
    EXPECT_EQ(layout.monitorSteps, 1);
    EXPECT_EQ(layout.monitorDone, 1);

    // An abort leaves the rows after it as LightWave rendered them.
    Write("far0002.zbf", ZbfFile(3, 2, 0.0f, {200, 100, 50}));
    // The first step, reported after row 0 is composed, asks for the abort. Row 0 therefore has
    // the file's red and row 1 keeps its own, and done is not reported.
    layout.abortAtStep = 1;
    layout.monitorSteps = layout.monitorDone = 0;
    lwsim::Frame two(3, 2, {1, 2, 3, 77}, 5.0f);
    layout.RenderFrame(2, two);
    EXPECT_EQ(two.red, (Bytes{200, 200, 200, 1, 1, 1}));
    EXPECT_EQ(layout.monitorDone, 0);
}

// A depth file the user may only read is loaded and composed all the same.
TEST_F(ZbfModule, AFileTheUserMayOnlyReadIsLoadedAndComposed)
{
    const std::string path = Write("still0001.zbf", ZbfFile(2, 1, 4.0f, {200, 100, 50}));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // Created only after the file is written and made read-only, and kept to the end of the test,
    // so both loading and composing run under it.
    mrvtest::OwnerFileAccess asUser;
    lwsim::Image image;
    EXPECT_EQ(layout.LoadImageFile(path, image), 0);
    EXPECT_EQ(image.rgb, (Bytes{200, 100, 50, 200, 100, 50}));
    layout.Add(kLWCamera, "Camera").zoomFactor = 20.0;
    Filter("MRV-ZBF-composer", scratch.file("still.zbf"));
    // Here 50 - 1 = 49 lies behind the file's 4, so both pixels take the file's colour, which
    // shows that the file was really read.
    lwsim::Frame frame(2, 1, {1, 2, 3, 77}, 50.0f);
    layout.RenderFrame(1, frame);
    EXPECT_EQ(frame.red, (Bytes{200, 200}));
    EXPECT_EQ(frame.alpha, (Bytes{77, 77}));
}

TEST_F(ZbfModule, ASceneKeepsTheNameAndThePanelSetsNameAndType)
{
    EXPECT_TRUE(layout.AddImageFilter("MRV-ZBF-composer"));
    std::string shownName, shownInfo, title;
    int shownType = -1;
    layout.pickedFile = "/renders/plate.zbf";
    // Runs while the module's blocking panel is open. The returned value is what the module sees
    // as the user's answer: 1 accepts, 0 cancels.
    layout.answerPanel = [&](lwsim::Panel& panel)
    {
        title = panel.title;
        shownName = panel.find("ZBF name")->text;
        shownType = panel.find("Type")->number;
        // Pressing the button picks pickedFile and fires the module's event. The information line,
        // the second control added, must then show the name before the panel is closed.
        EXPECT_TRUE(layout.Press(layout.panels.size() - 1, "ZBF name"));
        shownInfo = panel.controls[1]->text;
        panel.find("Type")->number = 1;
        return 1;
    };
    EXPECT_EQ(layout.EditImageFilter(0), 0);
    EXPECT_EQ(title, "Select ZBF File To Compose");
    EXPECT_EQ(shownName, "");
    EXPECT_EQ(shownType, 2); // a new instance is a series
    EXPECT_EQ(shownInfo, "/renders/plate.zbf");
    // The module has to destroy its panel once it is answered.
    EXPECT_TRUE(layout.panels.empty());
    // The second visit only looks and cancels, so it shows what the first one stored in the
    // instance.
    layout.answerPanel = [&](lwsim::Panel& panel)
    {
        shownName = panel.find("ZBF name")->text;
        shownType = panel.find("Type")->number;
        return 0;
    };
    EXPECT_EQ(layout.EditImageFilter(0), 0);
    EXPECT_EQ(shownName, "/renders/plate.zbf");
    EXPECT_EQ(shownType, 1);

    // Saved and loaded again: the name stays, the type is a series.
    const std::string saved = layout.SaveImageFilter(0);
    // That is the name alone; the four bytes of the type in the 1028-byte settings are not part of
    // a scene.
    EXPECT_EQ(saved.size(), 1024u);
    EXPECT_TRUE(layout.AddImageFilter("MRV-ZBF-saver"));
    // The composer's saved bytes go into a saver, as both kinds share one format. The type was
    // Static when saved, so the 2 seen below comes from the default.
    layout.LoadImageFilter(1, saved);
    layout.EditImageFilter(1);
    EXPECT_EQ(shownName, "/renders/plate.zbf");
    EXPECT_EQ(shownType, 2);
}
} // namespace
