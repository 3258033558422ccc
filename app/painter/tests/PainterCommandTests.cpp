// The painter's commands read back from the undo buffer: the switches, the
// layer snapshot of every change (enlarge, load), saving a layer, and the
// two modifier commands; pictures go through the codecs and ImageMagick.
#include "app/painter/PainterCommands.h"

#include "app/commands/CommandRefresh.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/painter/LandscapePainter.h"
#include "base/GFile.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/terrain/LandscapePictureProfileNew.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace
{
/// The file the next file chooser answers; empty: cancelled.
std::string gPainterChosenFile;
// Counts cancelled choosers too. The fixture sets it back to zero before each test, so a zero
// afterwards means the command gave up before asking for a file.
int gPainterChooserCalls = 0;

// Put in place of GStandardDialog::ChooseFile by the fixture. It ignores the texts and the mode it
// is given, and on a cancel it returns false with the caller's file untouched.
bool PainterTestChooser(const char*, const char*, bool, GFile& file)
{
    ++gPainterChooserCalls;
    if (gPainterChosenFile.empty())
        return false;
    file = GFile(gPainterChosenFile.c_str());
    return true;
}

/// Counts the refreshes the painter's entry receives while it lives.
struct CountingPainterEntry : CommandRefreshTarget
{
    CountingPainterEntry()
    {
        // Register hands back the entry it replaces. It is kept so that refreshes still reach it
        // and so that the destructor can put it back.
        before = CommandRefresh::Register(CommandRefresh::LandscapePainter, this);
    }
    ~CountingPainterEntry() override
    {
        // Without this the registry would go on pointing at an entry whose life ended with the
        // test's scope.
        CommandRefresh::Register(CommandRefresh::LandscapePainter, before);
    }
    bool refresh(unsigned long mask, AbstractCommand* command) override
    {
        ++calls;
        // The count goes up before the call is passed on, and the earlier entry's answer is
        // returned unchanged. With no earlier entry the refresh counts as done.
        return before ? before->refresh(mask, command) : true;
    }
    CommandRefreshTarget* before = nullptr;
    int calls = 0;
};

// The data pointer is the int given at registration, so that int has to outlive the registration.
void CountSkinRebuilds(GCallBackReason, void*, void* data)
{
    ++*static_cast<int*>(data);
}

/// The layer state a snapshot keeps.
struct LayerState
{
    GRect position;
    GPoint resolution;
    // The cells row after row in one list, so that comparing two states also compares how many
    // cells they hold.
    std::vector<float> cells;
    float minimum, maximum;
    std::vector<float> saved;

    // Copies values out of the layer and keeps no reference to it, so a state taken before a
    // change stays as it was while the layer goes on changing.
    explicit LayerState(LandscapePictureProfileNew& l)
        : position(l.getPosition()), resolution(l.getResolution()), minimum(l.getMinHeight()),
          maximum(l.getMaxHeight())
    {
        const GreyscaleMap& m = l.getGreyscaleMap();
        for (long r = 0; r < m.getRows(); ++r)
            cells.insert(cells.end(), m[r], m[r] + m.getCols());
        const FMatrix& s = l.savedHeights();
        for (long r = 0; r < s.getRows(); ++r)
            saved.insert(saved.end(), s[r], s[r] + s.getCols());
    }
    // Floats are compared exactly on purpose: an undo has to bring back the very values, not ones
    // recomputed to within a rounding error.
    bool operator==(const LayerState& o) const
    {
        return position == o.position && resolution == o.resolution && cells == o.cells &&
               minimum == o.minimum && maximum == o.maximum && saved == o.saved;
    }
};

// Sets the one shared painter on a terrain of its own and swaps the file chooser for the test's.
// Whatever it changes in the painter or the dialog class outlives the fixture, so the destructor
// has to put it back.
struct PainterCommandFixture : commandtest::SceneFixture
{
    PainterCommandFixture() : painter(*GLandscapePainter::getPainter())
    {
        painter.Init();
        chooserBefore = GStandardDialog::ChooseFile;
        GStandardDialog::ChooseFile = &PainterTestChooser;
        gPainterChosenFile.clear();
        gPainterChooserCalls = 0;
        terrain = new ZMatrix(5, 0, 0, 1, 1);
        painter.setLandscape(terrain, false);
    }
    ~PainterCommandFixture() override
    {
        GStandardDialog::ChooseFile = chooserBefore;
        // The painter lets go of the terrain first and the undo buffer is emptied next, because
        // its commands were given layers of this terrain. Only then is the terrain shut down and
        // deleted.
        painter.setLandscape(nullptr, false);
        // The painter is shared with later tests, so its three switches go back to fixed values,
        // even if a test stopped halfway through a toggle.
        painter.setShowAsHeightsMap(false);
        painter.setShowProfileBounds(true);
        painter.setApplyInRealtime(false);
        undo.flush();
        terrain->shut_down();
        delete terrain;
    }
    /// A layer over the canvas rectangle (left, top, width, height) whose
    /// cells rise with row and column, made current.
    LandscapePictureProfileNew* Layer(int x, int y, int w, int h)
    {
        // CRect wants the right and bottom edges, not a size: Layer(30, 40, 100, 50) passes (30,
        // 40, 130, 90).
        painter.createNewGreyscale(CRect(x, y, x + w, y + h));
        LandscapePictureProfileNew* layer = painter.getProfile();
        EXPECT_NE(layer, nullptr);
        GreyscaleMap& m = layer->getGreyscaleMap();
        // The values wrap at 90, so they stay between 0 and 89, inside the range set below: row 3,
        // column 4 holds 33, while row 12, column 2 reaches 90 and becomes 0.
        for (long r = 0; r < m.getRows(); ++r)
            for (long c = 0; c < m.getCols(); ++c)
                m[r][c] = float((r * 7 + c * 3) % 90);
        layer->setHeightsRange(-5, 95, false);
        // Drops any steps that making the layer left behind, so the tests can count undo steps
        // from zero.
        undo.flush();
        return layer;
    }

    GLandscapePainter& painter;
    ZMatrix* terrain = nullptr;
    bool (*chooserBefore)(const char*, const char*, bool, GFile&) = nullptr;
    mrvtest::ScratchFolder folder;
};

using PainterSwitches = PainterCommandFixture;

TEST_F(PainterSwitches, ToggleTheirFlagAndLeaveNoUndoStep)
{
    struct Switch
    {
        const char* command;
        // Asks the painter anew at each call, so the same entry serves before and after a toggle.
        std::function<bool()> flag;
    };
    const Switch switches[] = {
        {"ShowAsHeightsMapCommand", [&] { return painter.getShowAsHeightsMap(); }},
        {"ShowProfileBoundsCommand", [&] { return painter.getShowProfileBounds(); }},
        {"ApplyInRealtimeCommand", [&] { return painter.getApplyInRealtime(); }},
    };
    for (const Switch& s : switches)
    {
        // As the action framework runs it: a fresh command of the class.
        const GMetaClass* meta = GMetaClass::FindByName(s.command);
        ASSERT_NE(meta, nullptr);
        std::unique_ptr<AbstractAction> action(dynamic_cast<AbstractAction*>(meta->buildObject()));
        ASSERT_NE(action, nullptr);
        // The starting value is read rather than assumed. Two activations must lead away from it
        // and back again, with the check mark following each time.
        const bool before = s.flag();
        EXPECT_EQ(action->getCheck(), before) << s.command;
        ASSERT_TRUE(action->activate()) << s.command;
        EXPECT_NE(s.flag(), before) << s.command;
        EXPECT_EQ(action->getCheck(), !before) << s.command;
        ASSERT_TRUE(action->activate());
        EXPECT_EQ(s.flag(), before) << s.command;
        EXPECT_EQ(undo.getCount(), 0) << s.command;
    }
}

using PainterGreyscale = PainterCommandFixture;

TEST_F(PainterGreyscale, EnlargeIsUndoneToTheExactLayer)
{
    LandscapePictureProfileNew* layer = Layer(30, 40, 100, 50);
    // The layer covers 100 by 50 cells, yet its resolution is 512 by 512. That gap is the room the
    // command below can grow into.
    ASSERT_EQ(layer->getResolution(), GPoint(512, 512));
    const LayerState before(*layer);
    ASSERT_TRUE(AbstractCommand::Execute("GrowGreyscaleCommand", true));
    ASSERT_EQ(undo.getCount(), 1);
    EXPECT_EQ(layer->getPosition(), GRect(0, 0, 512, 512));
    const LayerState grown(*layer);
    undo.Undo();
    EXPECT_TRUE(LayerState(*layer) == before);
    undo.Redo();
    EXPECT_TRUE(LayerState(*layer) == grown);
    // A layer that fills its area stays as it is.
    ASSERT_TRUE(AbstractCommand::Execute("GrowGreyscaleCommand", true));
    EXPECT_TRUE(LayerState(*layer) == grown);
    // This step belongs to the second enlarge, which changed nothing. Had that command left no
    // step, the undo would take back the first enlarge and the layer would return to its 100 by 50
    // area.
    undo.Undo();
    EXPECT_TRUE(LayerState(*layer) == grown);
}

TEST_F(PainterGreyscale, AnyChangeUndoesAndRedoesExactly)
{
    LandscapePictureProfileNew* layer = Layer(0, 0, 64, 64);
    const LayerState before(*layer);
    auto* command = new BaseGreyscaleModifyCommand;
    // Set has to come before the edits: it is the state at this point that the undo below must
    // bring back. Do follows once the edits are made.
    command->Set(layer);
    GreyscaleMap& m = layer->getGreyscaleMap();
    // The two cells held 33 and 13. With the range widened from -5..95 to -10..200 as well, the
    // undo has to restore the limits along with the cells.
    m[3][4] = 80;
    m[10][11] = -2;
    layer->setHeightsRange(-10, 200, false);
    ASSERT_TRUE(command->Do());
    const LayerState changed(*layer);
    ASSERT_EQ(undo.getCount(), 1);
    undo.Undo();
    EXPECT_TRUE(LayerState(*layer) == before);
    undo.Undo(); // nothing: not done any more
    EXPECT_TRUE(LayerState(*layer) == before);
    undo.Redo();
    EXPECT_TRUE(LayerState(*layer) == changed);
}

TEST_F(PainterGreyscale, AChangeWithThePainterClosedRebuildsTheSkinAndRefreshesNoPainter)
{
    LandscapePictureProfileNew* layer = Layer(0, 0, 64, 64);
    int rebuilds = 0;
    ZMatrix::RegisterCallback(ZMatrix::skin_rebuilt, &CountSkinRebuilds, &rebuilds);
    // Registered after the layer is made, as is the rebuild counter, so that refreshes from
    // creating the layer are not counted.
    CountingPainterEntry entry;
    auto* command = new BaseGreyscaleModifyCommand;
    command->Set(layer);
    layer->getGreyscaleMap()[1][1] = 50;
    ASSERT_TRUE(command->Do());
    // Takes the same function and data pointer as the registration, and comes before the counter
    // goes out of scope.
    ZMatrix::UnRegisterCallback(ZMatrix::skin_rebuilt, &CountSkinRebuilds, &rebuilds);
    EXPECT_EQ(command->get_mask(), BaseGreyscaleModifyCommand::kClosedMask);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(entry.calls, 0);
}

/// A picture of `width` × `height` written through the codecs.
std::string WriteRamp(const std::string& path, int width, int height)
{
    PixelMap p(width, height, AbstractImage::RGB);
    // Grey depends on the column alone, from 0 at the left to 255 at the right: with a width of
    // 37, column 18 gives 18 * 255 / 36 = 127. The width must be at least 2, or the division is by
    // zero.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.set_pixel(x, y,
                        RGB_Color(uint8_t(x * 255 / (width - 1)), uint8_t(x * 255 / (width - 1)),
                                  uint8_t(x * 255 / (width - 1))));
    EXPECT_TRUE(p.save(path.c_str()));
    return path;
}

TEST_F(PainterGreyscale, LoadKeepsTheLayerSizeAndRefusesABrokenFile)
{
    LandscapePictureProfileNew* layer = Layer(10, 10, 200, 300);
    gPainterChosenFile = WriteRamp(folder.path() + "/ramp.bmp", 37, 91);
    ASSERT_TRUE(AbstractCommand::Execute("LoadGreyscaleCommand", true));
    EXPECT_EQ(undo.getCount(), 1);
    // The picture is 37 by 91, but it is fitted to the layer's 200 by 300 area instead of resizing
    // it.
    EXPECT_EQ(layer->getPosition(), GRect(10, 10, 200, 300));
    EXPECT_EQ(layer->getResolution(), GPoint(512, 512));
    // The ramp rises from left to right.
    EXPECT_LT(layer->getGreyscaleMap()[150][0], layer->getGreyscaleMap()[150][199]);

    // A truncated file: reported, no undo step, the layer as it was.
    const std::string whole = folder.path() + "/whole.bmp";
    WriteRamp(whole, 40, 40);
    std::string bytes;
    {
        std::ifstream in(whole, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string cut = folder.path() + "/cut.bmp";
    // The stream is a temporary, closed at the end of this statement, so the shortened file is
    // fully on disk before the command opens it.
    std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 3));
    gPainterChosenFile = cut;
    const LayerState before(*layer);
    mrvtest::MessageBoxAnswer answer(IDOK);
    EXPECT_FALSE(AbstractCommand::Execute("LoadGreyscaleCommand", true));
    // One box reports the failure, and the count of 1 below is still the step of the first,
    // successful load.
    EXPECT_EQ(answer.boxes().size(), 1u);
    EXPECT_EQ(undo.getCount(), 1);
    EXPECT_TRUE(LayerState(*layer) == before);
}

/// Runs a command line and gives what it prints; empty when it fails.
std::string PainterRun(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        // A failing command may already have printed something. Clearing it keeps half an answer
        // from passing for a result.
        if (::pclose(p) != 0)
            out.clear();
    }
    return out;
}

TEST_F(PainterGreyscale, ASavedLayerIsReadByImageMagickAtItsSizeAndGreys)
{
    // Nothing to save: no file asked for, no step.
    painter.setProfile(nullptr);
    EXPECT_FALSE(AbstractCommand::Execute("SaveGreyscaleCommand", true));
    // The chooser counts cancelled calls as well, so zero shows that the command stopped at the
    // missing layer.
    EXPECT_EQ(gPainterChooserCalls, 0);
    LandscapePictureProfileNew* layer = Layer(0, 0, 60, 45);
    // Cancelled: nothing written, no step.
    EXPECT_FALSE(AbstractCommand::Execute("SaveGreyscaleCommand", true));
    EXPECT_EQ(undo.getCount(), 0);

    const std::string file = folder.path() + "/layer.bmp";
    gPainterChosenFile = file;
    ASSERT_TRUE(AbstractCommand::Execute("SaveGreyscaleCommand", true));
    EXPECT_EQ(undo.getCount(), 1);
    // The file has the size of the layer's area, not its 512 by 512 resolution.
    EXPECT_EQ(PainterRun("identify -format '%w %h' '" + file + "'"), "60 45");
    const GreyscaleMap& m = layer->getGreyscaleMap();
    // Pairs of column and row: two opposite corners and two points between. Columns and rows
    // differ, so a swapped axis would show: (17, 3) holds 72, and (59, 44) holds 485 % 90 = 35.
    for (const auto& [column, row] : {std::pair{0, 0}, {17, 3}, {59, 44}, {30, 20}})
    {
        const std::string pixel =
            PainterRun("convert '" + file + "[1x1+" + std::to_string(column) + "+" +
                       std::to_string(row) + "]' -depth 8 txt:- | tail -1");
        // The cell is a height, so colorId turns it into the grey expected in the file. That grey
        // then stands in all three channels of the hex text.
        const int grey = m.colorId(m[row][column]);
        char expected[32];
        std::snprintf(expected, sizeof expected, "#%02X%02X%02X", grey, grey, grey);
        EXPECT_NE(pixel.find(expected), std::string::npos)
            << pixel << " at " << column << "," << row;
    }
    // Undo of a save changes nothing.
    const LayerState before(*layer);
    undo.Undo();
    EXPECT_TRUE(LayerState(*layer) == before);
}

TEST_F(PainterGreyscale, ARampFromImageMagickRisesColumnByColumn)
{
    LandscapePictureProfileNew* layer = Layer(0, 0, 256, 8);
    const std::string ramp = folder.path() + "/ramp.bmp";
    // The gradient runs from top to bottom in a picture 8 wide and 256 high. Turning it by 270
    // degrees makes it 256 by 8 with black at the left. The echo gives a success some output,
    // since PainterRun returns an empty text for a failure.
    ASSERT_NE(PainterRun("convert -size 8x256 gradient:black-white -rotate 270 -type TrueColor "
                         "BMP3:'" +
                         ramp + "' && echo ok"),
              "");
    gPainterChosenFile = ramp;
    ASSERT_TRUE(AbstractCommand::Execute("LoadGreyscaleCommand", true));
    const GreyscaleMap& m = layer->getGreyscaleMap();
    // One picture column for each layer column, so that column c carries grey c in the checks
    // below.
    ASSERT_EQ(m.getCols(), 256);
    // Column 0 is black: the range's minimum; the levels rise as grey g
    // gives minimum + range · 256 · g / 65535.
    const float lo = layer->getMinHeight(), range = layer->getMaxHeight() - lo;
    EXPECT_FLOAT_EQ(m[4][0], lo);
    for (int c = 1; c < 256; ++c)
        EXPECT_GE(m[4][c], m[4][c - 1]) << c;
    // White falls just short of the maximum, as 256 * 255 is 65280 and not 65535: for a range of
    // -5 to 95 the last column comes to about 94.61.
    EXPECT_NEAR(m[4][255], lo + range * 65280.0f / 65535.0f, 1e-3);
}

using PainterModifiers = PainterCommandFixture;

TEST_F(PainterModifiers, SwapAndSwitchAreUndoneByThemselves)
{
    auto* a = new LandscapePictureProfileNew;
    auto* b = new LandscapePictureProfileNew;
    terrain->attach_behaviour(a);
    terrain->attach_behaviour(b);
    a->set_priority(3);
    b->set_priority(3);
    // Equal priorities first become distinct in the present order, so the
    // exchange puts b before a; its undo gives both their 3 again.
    auto* swap = new SwapModifierPriorityCommand;
    swap->Set(a, b);
    ASSERT_TRUE(swap->Do());
    EXPECT_EQ(a->get_priority(), 1);
    EXPECT_EQ(b->get_priority(), 2);
    undo.Undo();
    EXPECT_EQ(a->get_priority(), 3);
    EXPECT_EQ(b->get_priority(), 3);
    undo.flush();
    // With 3 and 7 already distinct, nothing is renumbered: the two values simply change places,
    // and the undo changes them back.
    b->set_priority(7);
    auto* again = new SwapModifierPriorityCommand;
    again->Set(a, b);
    ASSERT_TRUE(again->Do());
    EXPECT_EQ(a->get_priority(), 7);
    EXPECT_EQ(b->get_priority(), 3);
    undo.Undo();
    EXPECT_EQ(a->get_priority(), 3);
    EXPECT_EQ(b->get_priority(), 7);

    auto* off = new TurnoffLandscapeModifierCommand;
    off->Set(a);
    ASSERT_TRUE(off->Do());
    EXPECT_FALSE(a->get_enabled());
    undo.Undo();
    EXPECT_TRUE(a->get_enabled());
    undo.Redo();
    EXPECT_FALSE(a->get_enabled());
    auto* none = new TurnoffLandscapeModifierCommand;
    // Without a call to Set there is no modifier to turn off, and Do reports that by returning
    // false.
    EXPECT_FALSE(none->Do());
    undo.flush();
}
} // namespace
