// The painter's dialogs driven by messages to their controls, with the
// undo buffer read back: effects previewed from the layer and applied,
// merging with a picture ImageMagick writes, the colour filter, the layer
// options with their position arithmetic and refused ranges, the brush
// properties checked when committed with the shape picked in the library,
// and the layer dialogs without a layer.
#include "app/painter/PainterDialogs.h"

#include "app/AppResource.h"
#include "app/painter/PainterBrush.h"
#include "app/painter/PainterEffects.h"
#include "app/painter/tests/GreyscaleMaps.h"
#include "app/painter/tests/PainterFixture.h"
#include "base/GFile.h"
#include "gui/pickers/GStandardDialog.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
/// The file the next file chooser answers; empty: cancelled.
std::string gDialogChosenFile;

// Stands in for the file chooser and answers at once, without a window. It is called through a
// plain function pointer, so the answer comes from a global; the first three arguments are
// ignored.
bool DialogTestChooser(const char*, const char*, bool, GFile& file)
{
    if (gDialogChosenFile.empty())
        return false;
    file = GFile(gDialogChosenFile.c_str());
    return true;
}

// Each test starts with a patterned layer of 64 x 48 on a fresh terrain, an empty undo buffer and
// no recorded message boxes. The chooser pointer is shared by the whole program, so it is replaced
// here and restored in the destructor.
struct PainterDialogFixture : paintertest::ShownPainterFixture
{
    // The old chooser is saved in the initialiser list, before the body overwrites the pointer.
    PainterDialogFixture() : chooserBefore(GStandardDialog::ChooseFile)
    {
        GStandardDialog::ChooseFile = &DialogTestChooser;
        ZMatrix* z = Terrain(5);
        painter.setLandscape(z, false);
        layer = Layer(CRect(33, 21, 33 + 64, 21 + 48));
        // A pattern with edges, which every effect but at strength 0 changes.
        GreyscaleMap& map = layer->getGreyscaleMap();
        // Blocks of 3 rows by 5 columns take the fractions 0, 1/3, 2/3 and 1 of the colour range.
        // Cell (4, 12) has (1 + 2) % 4 = 3 and so the maximum.
        for (long r = 0; r < map.getRows(); ++r)
            for (long c = 0; c < map.getCols(); ++c)
                map[r][c] = map.getMinColor() + (map.getMaxColor() - map.getMinColor()) *
                                                    float(((r / 3 + c / 5) % 4) / 3.0);
        // Setting up the layer must not count: tests compare the number of undo steps and message
        // boxes with values counted from 0.
        undo.flush();
        answer.clear();
    }
    ~PainterDialogFixture() override
    {
        GStandardDialog::ChooseFile = chooserBefore;
        gDialogChosenFile.clear();
        // The brush tests change size, hardness and rotation; these values are put back for
        // whatever runs next.
        GPainterBrush& brush = *painter.getBrush();
        brush.setSize(10);
        brush.setHardness(0.5);
        brush.setRotation(0.5);
    }
    // Sends the notification a control would send its dialog. The control must exist, as its
    // window handle is part of the message. A disabled control does not stop the message, which
    // the tests without a layer rely on.
    static void Command(CWnd& dialog, UINT id, UINT code = BN_CLICKED)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, code),
                           LPARAM(dialog.GetDlgItem(int(id))->m_hWnd));
    }
    /// Text typed into an edit, which notifies its change.
    static void Type(CWnd& dialog, UINT id, const char* text)
    {
        dialog.GetDlgItem(int(id))->SetWindowText(text);
    }
    /// Text typed and committed by leaving the edit.
    static void Commit(CWnd& dialog, UINT id, const char* text)
    {
        Type(dialog, id, text);
        // The focus never really moves in a test, so the notification of leaving the edit is sent
        // by hand.
        Command(dialog, id, EN_KILLFOCUS);
    }
    static std::string Text(CWnd& dialog, UINT id)
    {
        CString text;
        dialog.GetDlgItemText(int(id), text);
        return std::string(text);
    }
    /// The slider moved to `position` as a drag of its thumb ends.
    static void Slide(CWnd& dialog, UINT id, int position)
    {
        CWnd* slider = dialog.GetDlgItem(int(id));
        // TBM_SETPOS moves the thumb without telling the parent, so the scroll message has to
        // follow. The thumb is moved first, so the dialog finds the same position in the slider
        // and in the message.
        slider->SendMessage(TBM_SETPOS, TRUE, position);
        dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
                           LPARAM(slider->m_hWnd));
    }
    static int SliderAt(CWnd& dialog, UINT id)
    {
        return int(dialog.GetDlgItem(int(id))->SendMessage(TBM_GETPOS, 0, 0));
    }
    static bool Enabled(CWnd& dialog, UINT id)
    {
        return dialog.GetDlgItem(int(id))->IsWindowEnabled();
    }
    // The chooser in place before the test, for the destructor to restore.
    bool (*chooserBefore)(const char*, const char*, bool, GFile&);
    LandscapePictureProfileNew* layer = nullptr;
    // Answers message boxes with OK and keeps their texts, so a refusal can be counted without
    // anybody at the screen.
    mrvtest::MessageBoxAnswer answer{IDOK};
};

using PainterEffectsDialog = PainterDialogFixture;

TEST_F(PainterEffectsDialog, ChoosingAnEffectStartsAtNoneAndApplyMakesOneStepOfThePreview)
{
    painter.showEffects();
    GPainterEffectsDialog& d = *painter.getEffectsDialog();
    CListBox* list = static_cast<CListBox*>(d.GetDlgItem(IDC_PEFFECTS_LIST));
    ASSERT_EQ(list->GetCount(), int(painter.getEffects().size()));
    // Taken before an effect is chosen; both the previews and the undone layer are compared with
    // it.
    const GreyscaleMap before = layer->getGreyscaleMap();
    int blur = -1;
    for (int i = 0; i < list->GetCount(); ++i)
    {
        // The effects are told apart by their type, so the test depends on neither their order nor
        // their names in the list.
        auto* effect = static_cast<AbstractPainterEffect*>(list->GetItemDataPtr(i));
        const bool filters = dynamic_cast<BlurPainterEffect*>(effect) ||
                             dynamic_cast<MedianFilterPainterEffect*>(effect);
        if (dynamic_cast<BlurPainterEffect*>(effect))
            blur = i;
        // The slider is moved away from 0 first; otherwise the check after the selection would
        // pass even if choosing an effect left it alone.
        Slide(d, IDC_PEFFECTS_STRENGTH, 70);
        list->SetCurSel(i);
        // SetCurSel sends no notification, so the dialog hears of the choice through this command.
        Command(d, IDC_PEFFECTS_LIST, LBN_SELCHANGE);
        EXPECT_EQ(SliderAt(d, IDC_PEFFECTS_STRENGTH), 0) << i;
        EXPECT_EQ(paintertest::SameCells(d.getPreview(), before), !filters)
            << "only the filters change the layer at strength 0: " << i;
    }
    // Without a blur in the list the index is still -1, and selecting that would clear the
    // selection.
    ASSERT_GE(blur, 0);
    list->SetCurSel(blur);
    Command(d, IDC_PEFFECTS_LIST, LBN_SELCHANGE);
    const GreyscaleMap atNone = d.getPreview();
    Slide(d, IDC_PEFFECTS_STRENGTH, 60);
    const GreyscaleMap strong = d.getPreview();
    EXPECT_FALSE(paintertest::SameCells(strong, atNone)) << "a stronger blur";
    // The same strength is set twice. Were the second preview built on the first, the layer would
    // be blurred twice and the cells would differ.
    Slide(d, IDC_PEFFECTS_STRENGTH, 60);
    EXPECT_TRUE(paintertest::SameCells(d.getPreview(), strong))
        << "each preview starts from the layer";
    EXPECT_TRUE(paintertest::SameCells(layer->getGreyscaleMap(), before))
        << "previews leave the layer";

    Command(d, IDC_PEFFECTS_APPLY);
    // The choices and slider moves above leave no undo steps; the one step comes from Apply, and a
    // single Undo brings the layer back.
    EXPECT_EQ(undo.getCount(), 1);
    EXPECT_TRUE(paintertest::SameCells(layer->getGreyscaleMap(), strong));
    undo.Undo();
    EXPECT_TRUE(paintertest::SameCells(layer->getGreyscaleMap(), before));
}

using PainterMergingDialog = PainterDialogFixture;

TEST_F(PainterMergingDialog, AtNoneTheLayerStaysAndAtAllItIsThePictureImageMagickWrote)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    mrvtest::ScratchFolder folder("mrv-merge-");
    // A white quarter at the top left of a black picture a quarter of the
    // layer's size: each pixel becomes a block of 4 x 4 cells.
    const std::string picture = folder.file("quarter.bmp");
    // The picture is 16 x 12, a quarter of 64 x 48. The rectangle includes its corners, so it
    // covers 8 x 6 pixels, which become 32 columns by 24 rows of cells.
    ASSERT_TRUE(mrvtest::RunCommand("convert -size 16x12 xc:black -fill white -draw " +
                                    mrvtest::QuoteArgument("rectangle 0,0 7,5") +
                                    " -type TrueColor BMP3:" + mrvtest::QuoteArgument(picture)));
    painter.showMerging();
    GPainterMergingDialog& d = *painter.getMergingDialog();
    const GreyscaleMap before = layer->getGreyscaleMap();
    // No such file was written to the folder, so loading fails and must bring up exactly one
    // message.
    gDialogChosenFile = folder.file("missing.bmp");
    Command(d, IDC_PMERGE_LOAD);
    EXPECT_EQ(answer.count(), 1u) << "a file no codec reads is reported";
    gDialogChosenFile = picture;
    Command(d, IDC_PMERGE_LOAD);
    // The loaded picture already has the layer's width. This is asserted because the merged cells
    // are compared one by one below.
    ASSERT_EQ(d.getPicture().getCols(), before.getCols());

    Slide(d, IDC_PMERGE_BLEND, 0);
    Command(d, IDC_PMERGE_APPLY);
    // Applying at blend 0 still makes an undo step, although no cell changes.
    EXPECT_EQ(undo.getCount(), 1);
    EXPECT_TRUE(paintertest::SameCells(layer->getGreyscaleMap(), before));

    Slide(d, IDC_PMERGE_BLEND, 100);
    Command(d, IDC_PMERGE_APPLY);
    EXPECT_EQ(undo.getCount(), 2);
    const GreyscaleMap& m = layer->getGreyscaleMap();
    // White ends at 65280 / 65535 of the colour range, about 0.996, and not at its maximum. Black
    // ends at the minimum.
    const float low = m.getMinColor(), white = low + (m.getMaxColor() - low) * 65280 / 65535;
    for (long r = 0; r < m.getRows(); ++r)
        for (long c = 0; c < m.getCols(); ++c)
            ASSERT_NEAR(m[r][c], r < 24 && c < 32 ? white : low, 1e-3) << r << "," << c;
    // One Undo is enough to compare with `before`, as the earlier step had left the cells as they
    // were.
    undo.Undo();
    EXPECT_TRUE(paintertest::SameCells(layer->getGreyscaleMap(), before));
}

using PainterColorFilterDialog = PainterDialogFixture;

TEST_F(PainterColorFilterDialog, TheIdentityCurveQuantisesTheLayerInOneStep)
{
    painter.showColorFiler();
    GPainterColorFilterDialog& d = *painter.getColorFilterDialog();
    GreyscaleMap& map = layer->getGreyscaleMap();
    // The pattern's fractions 0, 1/3, 2/3 and 1 fall on the levels 0, 85, 170 and 255 of 255. This
    // cell, at 0.5003 * 255 = 127.6, lies between two levels, so quantising has to change it.
    map[0][0] = map.getMinColor() + (map.getMaxColor() - map.getMinColor()) * 0.5003f;
    // `map` refers to the layer's own cells, so the values before Apply need a copy, taken after
    // the odd cell is set.
    const GreyscaleMap before = map;
    d.getCurve().getHeights()[3] = 0;
    Command(d, IDC_PFILTER_RESET);
    Command(d, IDC_PFILTER_APPLY);
    EXPECT_EQ(undo.getCount(), 1);
    const float low = map.getMinColor(), range = map.getMaxColor() - low;
    // Under the identity curve a cell becomes its colour number divided by 255, scaled to the
    // range. A cell numbered 85 lands a third of the way up.
    for (long r = 0; r < map.getRows(); ++r)
        for (long c = 0; c < map.getCols(); ++c)
            ASSERT_FLOAT_EQ(map[r][c], low + range * (before.colorId(before[r][c]) / 255.0f))
                << r << "," << c;
    EXPECT_NE(map[0][0], before[0][0]) << "quantised";
}

using PainterOptionsDialog = PainterDialogFixture;

TEST_F(PainterOptionsDialog, PositionsFollowTheResolutionAndStayOnTheCanvas)
{
    // Set before the dialog is shown, so that its fields start from a resolution of 512 and 256 is
    // exactly half.
    layer->setResolution(GPoint(512, 512));
    painter.showOptions();
    GPainterOptionsDialog& d = *painter.getOptionsDialog();
    const GRect p = layer->getPosition();
    ASSERT_EQ(Text(d, IDC_POPT_X), std::to_string(p.x));
    // Half the resolution halves the position, truncating.
    Type(d, IDC_POPT_RES_WIDTH, "256");
    Type(d, IDC_POPT_RES_HEIGHT, "256");
    // Integer division gives the expected text: an odd 33 would become 16, not 17.
    EXPECT_EQ(Text(d, IDC_POPT_X), std::to_string(p.x / 2));
    EXPECT_EQ(Text(d, IDC_POPT_Y), std::to_string(p.y / 2));
    EXPECT_EQ(Text(d, IDC_POPT_WIDTH), std::to_string(p.w / 2));
    EXPECT_EQ(Text(d, IDC_POPT_HEIGHT), std::to_string(p.h / 2));
    // A width past the canvas's edge ends there.
    Type(d, IDC_POPT_RES_WIDTH, "1024");
    Type(d, IDC_POPT_X, "500");
    Type(d, IDC_POPT_WIDTH, "800");
    EXPECT_EQ(Text(d, IDC_POPT_WIDTH), "524");
    // Numbers beyond any canvas stay on it; a text that is none keeps the
    // value.
    Type(d, IDC_POPT_X, "1e30");
    EXPECT_EQ(Text(d, IDC_POPT_X), "1023");
    EXPECT_EQ(Text(d, IDC_POPT_WIDTH), "1");
    Type(d, IDC_POPT_Y, "many");
    // The height of the resolution is still 256, so y is still half of its first value.
    EXPECT_EQ(Text(d, IDC_POPT_Y), std::to_string(p.y / 2));
    EXPECT_EQ(undo.getCount(), 0) << "typing changes nothing";
}

TEST_F(PainterOptionsDialog, ApplyRefusesAnInvertedRangeAndABadResolutionElseIsOneStep)
{
    painter.showOptions();
    GPainterOptionsDialog& d = *painter.getOptionsDialog();
    // Kept to show that a refused Apply leaves the layer alone and that Undo brings back both
    // bounds.
    const float low = layer->getMinHeight(), high = layer->getMaxHeight();
    const struct
    {
        // Equal bounds are refused as well as inverted ones. The last two cases have a good range
        // and a width just outside 1 to 1024. Every case fills all three fields, so nothing
        // carries over from the one before.
        const char *minimum, *maximum, *width;
    } refused[] = {{"50", "50", "512"}, {"60", "10", "512"}, {"0", "40", "0"}, {"0", "40", "1025"}};
    for (const auto& c : refused)
    {
        answer.clear();
        Type(d, IDC_POPT_MIN_OFFSET, c.minimum);
        Type(d, IDC_POPT_MAX_OFFSET, c.maximum);
        Type(d, IDC_POPT_RES_WIDTH, c.width);
        Command(d, IDC_POPT_APPLY);
        // One message per refusal, counted from the clear at the start of the case.
        ASSERT_EQ(answer.count(), 1u) << c.minimum << " " << c.maximum << " " << c.width;
        EXPECT_NE(answer.texts()[0].find("between"), std::string::npos) << answer.texts()[0];
        EXPECT_EQ(undo.getCount(), 0);
        EXPECT_EQ(layer->getMinHeight(), low);
        EXPECT_EQ(layer->getMaxHeight(), high);
    }
    answer.clear();
    // Reloads the fields from the layer. Without it the width 1025 from the last refused case
    // would still be there and Apply would refuse again.
    d.updateDialog();
    Type(d, IDC_POPT_MIN_OFFSET, "-5");
    Type(d, IDC_POPT_MAX_OFFSET, "70");
    // The sum field follows while typing: it shows the base maximum plus the offset, here 70,
    // before anything is applied.
    EXPECT_EQ(std::stof(Text(d, IDC_POPT_MAX_SUM)), std::stof(Text(d, IDC_POPT_BASE_MAX)) + 70);
    Command(d, IDC_POPT_APPLY);
    EXPECT_EQ(answer.count(), 0u);
    // Both bounds change in one step, so a single Undo restores the two.
    EXPECT_EQ(undo.getCount(), 1);
    EXPECT_FLOAT_EQ(layer->getMinHeight(), -5);
    EXPECT_FLOAT_EQ(layer->getMaxHeight(), 70);
    undo.Undo();
    EXPECT_FLOAT_EQ(layer->getMinHeight(), low);
    EXPECT_FLOAT_EQ(layer->getMaxHeight(), high);
}

using PainterBrushDialog = PainterDialogFixture;

TEST_F(PainterBrushDialog, EditsAreCheckedWhenCommittedAndSlidersStoreAtOnce)
{
    painter.showBrushTune();
    GPainterBrushTuneDialog& d = *painter.getBrushTuneDialog();
    GPainterBrush& brush = *painter.getBrush();
    const int size = brush.getSize();
    ASSERT_EQ(Text(d, IDC_PTUNE_SIZE), std::to_string(size));
    // These are the nearest whole numbers outside 1 to 300. After each refusal the brush must
    // still have its first size.
    for (const char* typed : {"0", "301"})
    {
        answer.clear();
        Type(d, IDC_PTUNE_SIZE, typed);
        EXPECT_EQ(answer.count(), 0u) << "not checked while typing";
        Command(d, IDC_PTUNE_SIZE, EN_KILLFOCUS);
        ASSERT_EQ(answer.count(), 1u) << typed;
        EXPECT_NE(answer.texts()[0].find("between 1 and 300"), std::string::npos);
        EXPECT_EQ(brush.getSize(), size) << typed;
    }
    Commit(d, IDC_PTUNE_SIZE, "120");
    EXPECT_EQ(brush.getSize(), 120);
    EXPECT_EQ(SliderAt(d, IDC_PTUNE_SIZE_SLIDER), 120);
    // The edit and the slider work in degrees while the brush stores a fraction of a full turn:
    // 360 is 1.0, and the 0.5 set in the fixture's destructor is 180.
    Commit(d, IDC_PTUNE_ROTATION, "360");
    EXPECT_DOUBLE_EQ(brush.getRotation(), 1.0);
    EXPECT_EQ(SliderAt(d, IDC_PTUNE_ROTATION_SLIDER), 360);
    // The slider counts hundredths, so 30 is a hardness of 0.3. It reaches the brush and the edit
    // without a commit.
    Slide(d, IDC_PTUNE_HARDNESS_SLIDER, 30);
    EXPECT_DOUBLE_EQ(brush.getHardness(), 0.3);
    EXPECT_EQ(std::stod(Text(d, IDC_PTUNE_HARDNESS)), 0.3);
    // Enter commits as leaving the edit does.
    answer.clear();
    Type(d, IDC_PTUNE_HARDNESS, "1.5");
    // A dialog receives Enter as the command IDOK. It is sent directly because Command would look
    // for a control with that id.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(answer.count(), 1u);
    // The refused 1.5 leaves the value the slider stored above.
    EXPECT_DOUBLE_EQ(brush.getHardness(), 0.3);
    EXPECT_TRUE(d.isShown()) << "Enter does not end the dialog";
    // The pressure modes in the order of their buttons.
    const UINT buttons[] = {IDC_PTUNE_PRESSURE_NONE, IDC_PTUNE_PRESSURE_COLOR,
                            IDC_PTUNE_PRESSURE_BOTH, IDC_PTUNE_PRESSURE_SIZE};
    // The numbers do not follow the buttons: none is 3, colour 1, both 2 and size 0. A new button
    // needs its entry at the same index in both arrays.
    const int modes[] = {3, 1, 2, 0};
    for (int i = 0; i < 4; ++i)
    {
        Command(d, buttons[i]);
        EXPECT_EQ(painter.getPressureMode(), modes[i]);
    }
}

TEST_F(PainterBrushDialog, ALoadedPictureBecomesTheShapeAndABadOneIsDiscarded)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    mrvtest::ScratchFolder folder("mrv-brush-");
    const std::string picture = folder.file("dot.bmp");
    // A black disc around (4, 4) through (4, 1), so of radius 3, on white.
    ASSERT_TRUE(mrvtest::RunCommand("convert -size 9x9 xc:white -fill black -draw " +
                                    mrvtest::QuoteArgument("circle 4,4 4,1") +
                                    " -type TrueColor BMP3:" + mrvtest::QuoteArgument(picture)));
    painter.showBrushTune();
    GPainterBrushTuneDialog& d = *painter.getBrushTuneDialog();
    GPainterBrush& brush = *painter.getBrush();
    const size_t shapes = brush.getBrushCollection().size();
    AbstractBrushShape* before = brush.getBrushShape();
    // This file was never written. The failed load must report once and leave both the brush's
    // shape and the number of shapes as they were.
    gDialogChosenFile = folder.file("dot.txt");
    Command(d, IDC_PTUNE_LOAD);
    EXPECT_EQ(answer.count(), 1u);
    EXPECT_EQ(brush.getBrushShape(), before);
    EXPECT_EQ(brush.getBrushCollection().size(), shapes);
    gDialogChosenFile = picture;
    Command(d, IDC_PTUNE_LOAD);
    ASSERT_EQ(brush.getBrushCollection().size(), shapes + 1);
    // A loaded shape is added at the end of the collection and becomes the brush's shape.
    EXPECT_EQ(brush.getBrushShape(), brush.getBrushCollection().back().get());
    EXPECT_NE(dynamic_cast<BitmapBrushShape*>(brush.getBrushShape()), nullptr);
    EXPECT_EQ(Text(d, IDC_PTUNE_SIZE), std::to_string(brush.getSize())) << "controls reloaded";
    // The library lays out the new shape at once and frames it.
    const GBrushLibControl& library = d.getLibrary();
    // Rows are rounded up. For shapes + 1 entries that is (shapes + 1 + columns - 1) / columns;
    // with 12 shapes before and 5 columns, 17 / 5 = 3 rows hold the 13. The old count is also the
    // index of the new last shape.
    EXPECT_EQ(library.getRows(), (int(shapes) + library.getColumns()) / library.getColumns());
    EXPECT_EQ(library.getSelectedIndex(), int(shapes));
}

TEST_F(PainterBrushDialog, TheLibraryPicksTheBrushsShapeAndFramesTheShapeTheBrushHas)
{
    painter.showBrushTune();
    GPainterBrushTuneDialog& d = *painter.getBrushTuneDialog();
    GPainterBrush& brush = *painter.getBrush();
    const auto& shapes = brush.getBrushCollection();
    GBrushLibControl& library = d.getLibrary();
    // The library answers to the placeholder's id, so looking up that id must find this very
    // object.
    ASSERT_EQ(d.GetDlgItem(IDC_PTUNE_LIBRARY), &library) << "in the placeholder's place";
    // With two columns or more, index 3 lies in one of the first two rows.
    ASSERT_GE(library.getColumns(), 2);
    EXPECT_EQ(library.getRows(),
              (int(shapes.size()) + library.getColumns() - 1) / library.getColumns());
    // The fourth built-in shape, a circle of 25, in the first row or the
    // second: its click reloads the edits from the brush.
    const int cell = library.getCellSize(), index = 3;
    // The click goes to the middle of the cell. With 2 columns and cells of 40, index 3 is column
    // 1 of row 1, so x and y are both 60.
    const int x = index % library.getColumns() * cell + cell / 2;
    const int y = index / library.getColumns() * cell + cell / 2;
    library.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    EXPECT_EQ(brush.getBrushShape(), shapes[size_t(index)].get());
    EXPECT_EQ(Text(d, IDC_PTUNE_SIZE), "25");
    EXPECT_EQ(SliderAt(d, IDC_PTUNE_SIZE_SLIDER), 25);
    // A shape set elsewhere is framed when the dialog is refreshed.
    brush.setBrushShape(shapes[7].get());
    d.updateDialog();
    EXPECT_EQ(library.getSelectedIndex(), 7);
    EXPECT_EQ(Text(d, IDC_PTUNE_SIZE), "10");
}

using PainterLayerDialogs = PainterDialogFixture;

TEST_F(PainterLayerDialogs, WithoutALayerTheyAreDisabledAndApplyDoesNothing)
{
    // The layer is taken away before the dialogs are shown, so they open with nothing to work on.
    painter.setProfile(nullptr);
    painter.showEffects();
    painter.showMerging();
    painter.showOptions();
    painter.showColorFiler();
    struct
    {
        CWnd* dialog;
        UINT apply;
    } dialogs[] = {{painter.getEffectsDialog(), IDC_PEFFECTS_APPLY},
                   {painter.getMergingDialog(), IDC_PMERGE_APPLY},
                   {painter.getOptionsDialog(), IDC_POPT_APPLY},
                   {painter.getColorFilterDialog(), IDC_PFILTER_APPLY}};
    for (const auto& c : dialogs)
    {
        EXPECT_FALSE(Enabled(*c.dialog, c.apply)) << c.apply;
        // A user cannot click a disabled button, but the message sent here still reaches the
        // dialog, so its handler has to cope without a layer too.
        Command(*c.dialog, c.apply);
    }
    EXPECT_FALSE(Enabled(*painter.getEffectsDialog(), IDC_PEFFECTS_STRENGTH));
    EXPECT_FALSE(Enabled(*painter.getMergingDialog(), IDC_PMERGE_LOAD));
    EXPECT_FALSE(Enabled(*painter.getOptionsDialog(), IDC_POPT_X));
    // Doing nothing means neither an undo step nor a message box.
    EXPECT_EQ(undo.getCount(), 0);
    EXPECT_EQ(answer.count(), 0u);
    // Without a layer the preview is still a map that can be read, with 10 rows.
    EXPECT_EQ(painter.getEffectsDialog()->getPreview().getRows(), 10);
}
} // namespace
