// Flip boards in a property editor and their commands: the shader tree a
// board gets, its manipulator without pivot page, the conversion buttons
// by what the board holds, the read-only size, the view-port sizing, drags
// the picture page refuses; the conversions, the size and a board gone.
#include "app/object_nodes/meshes/FlipBoardCommands.h"
#include "app/object_nodes/meshes/FlipBoardHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "app/viewports/PivotPages.h"
#include "base/GObjectPlace.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

using editorpages::EditorPages;

namespace
{
// Edits a flip board through its property pages and through its commands, and checks the board's
// shaders, picture, matrix and undo steps. A board gets its image either from a masked texture in
// its shader tree or from a picture location of its own, and the conversion commands move it from
// one to the other. GiveShaders and DiskPicture set up these two sources, and IndexOf tells
// whether and where a shader sits in the tree. Sequences are compared by address, so undo and redo
// must bring back the same object and not an equal one.
PixelMapLocation DiskPicture(const char* name)
{
    PixelMapLocation location;
    location.set_sequence(new DiskPMSequence(GObjectPlace(name, 1)));
    return location;
}

// Looks at direct children only and gives -1 when the shader is not among them, which the tests
// use to say that it was removed.
long IndexOf(Shader& root, Shader* child)
{
    for (long i = 0; i < root.getCount(); ++i)
        if (root.at(i) == child)
            return i;
    return -1;
}

// Holds one board for each test, deleted by the destructor. A test that destroys the board itself
// must set the pointer to null.
struct FlipBoards : EditorPages
{
    FlipBoards()
    {
        board = new FlipBoard;
        board->set_size(2.0, 3.0);
    }
    ~FlipBoards() override
    {
        // The editor lets go of the board and the commands that refer to it are dropped before the
        // board is destroyed.
        editor.set_new_object(nullptr, false, true);
        undo.flush();
        if (board)
            GStreamable::Destroy(board);
    }
    /// A board whose shaders are a material with a colour and `texture`.
    void GiveShaders(Shader* texture)
    {
        // Replaces the whole tree of the board on each call, so pointers into the former one must
        // not be used afterwards. A null texture leaves a material with just the colour.
        auto* root = new Shader(Shader::MaterialShader);
        root->insert(new ConstantColorShader(RGB_Color(10, 20, 30), nullptr));
        if (texture)
            root->insert(texture);
        board->new_shaders(root, true);
    }
    FlipBoard* board = nullptr;
};
} // namespace

TEST_F(FlipBoards, ABoardGetsAShaderTreeAndAManipulatorWithoutPivotInItsPlace)
{
    // The board starts with no shaders at all; showing it in the editor is what gives it a
    // material root.
    ASSERT_EQ(board->get_shaders(), nullptr);
    ASSERT_NE(Show(*board, GFlipBoardEditorHandler::gMetaClass_), nullptr);
    ASSERT_NE(board->get_shaders(), nullptr);
    EXPECT_TRUE(board->get_shaders()->isMaterial());

    // Two handlers list the children of the same board, its own and the general one for coloured
    // objects. The flip board's manipulator must stand at the index where the general list has a
    // manipulator, and its list is four nodes longer.
    GFlipBoardEditorHandler handler;
    handler.set_object(board);
    GEditorHandlerCollection mine(true);
    handler.collect_subnodes(mine);
    RenderableColorObjectHandler plain;
    plain.set_object(board);
    GEditorHandlerCollection theirs(true);
    plain.collect_subnodes(theirs);
    long at = -1;
    // The loop ends at the first manipulator, because the condition also requires that none has
    // been found yet.
    for (long i = 0; i < theirs.getCount() && at < 0; ++i)
        if (theirs.at(i)->getMetaClass()->isKindOf(&ManipulatorHandler::gMetaClass_))
            at = i;
    ASSERT_GE(at, 0);
    ASSERT_EQ(mine.getCount(), theirs.getCount() + 4);
    ASSERT_NE(g_cast<GFlipBoardManipulatorHandler>(mine.at(at)), nullptr);

    auto* manipulator = Node(GFlipBoardManipulatorHandler::gMetaClass_);
    ASSERT_NE(manipulator, nullptr);
    GEditorHandlerCollection pages(true);
    manipulator->collect_subnodes(pages);
    // Without this an empty list would pass the loop below without checking a single page.
    ASSERT_GT(pages.getCount(), 0);
    for (long i = 0; i < pages.getCount(); ++i)
        EXPECT_EQ(g_cast<SetCenterHandler>(pages.at(i)), nullptr);
}

TEST_F(FlipBoards, TheConversionButtonsFollowWhatTheBoardHolds)
{
    struct Case
    {
        // The first two flags set up the board and the last two are the expected buttons. A masked
        // texture allows only the conversion to a picture, even when the picture comes from files;
        // a file picture without texture allows only the way to a texture; a picture in memory
        // allows neither.
        const char* name;
        bool texture, disk;
        bool toTexture, toInherent;
    } cases[] = {
        {"a masked texture", true, true, false, true},
        {"a picture from files", false, true, true, false},
        {"a snapshot", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Also runs for a null texture, to clear away the one the previous case left.
        GiveShaders(c.texture ? new AdvancedMaskedTextureShader("leaf.tif") : nullptr);
        if (c.disk)
            board->set_picture_location(DiskPicture("leaf.tif"));
        else
            board->set_picture(new PixelMap(4, 4, PixelMap::RGB));
        ASSERT_NE(Show(*board, MapTypeConversionHandler::gMetaClass_), nullptr);
        EXPECT_EQ(Enabled(IDC_FB_TO_TEXTURE), c.toTexture);
        EXPECT_EQ(Enabled(IDC_FB_TO_INHERENT), c.toInherent);
    }
}

TEST_F(FlipBoards, TheSizeIsShownOnlyAndWithoutViewPortSizingDoesNothing)
{
    ASSERT_NE(Show(*board, GFlipBoardParameterHandler::gMetaClass_), nullptr);
    EXPECT_FALSE(Enabled(IDC_FB_HEIGHT));
    EXPECT_FALSE(Enabled(IDC_FB_WIDTH));
    // A precondition: with no view port open there is no shape to copy, so the click must leave
    // the matrix as it is and record no step.
    ASSERT_EQ(WorldViewPort::GetFirst(), nullptr);
    const Matrix3D before = board->get_loc_matr();
    const int steps = Steps();
    Click(IDC_FB_LIKE_VIEWPORT);
    EXPECT_EQ(board->get_loc_matr(), before);
    EXPECT_EQ(Steps(), steps);
    Click(IDC_FB_FACING_CAMERA);
    EXPECT_EQ(board->get_facing_mode(), 1);
    EXPECT_EQ(Steps(), steps + 1);
}

// "Loop" on the map page of a board whose picture is a sequence gives the
// board's picture track a looping interpolator, which plays the sequence
// over the animation; one step that undo takes back, and the page shows
// which.
TEST_F(FlipBoards, LoopOnTheMapPageMakesThePictureTrackLoop)
{
    // Two frames are the least that can show the track moving on, from index 0 to index 1.
    TGCollection<MemoryPMSequence::Item> frames(2, 2, true);
    for (int i = 0; i < 2; ++i)
        frames.insert(new MemoryPMSequence::Item(new PixelMap(2, 2, AbstractImage::RGB), true));
    PixelMapLocation sequence;
    sequence.set_sequence(new MemoryPMSequence(frames));
    board->set_picture_location(sequence);
    ASSERT_NE(Show(*board, GFlipBoardAnimatedMapHandler::gMetaClass_), nullptr);
    EXPECT_TRUE(Visible(IDC_IMAGE_LOOP));
    EXPECT_EQ(Checked(IDC_IMAGE_LOOP), 0);
    EXPECT_FALSE(board->picture_track().looping());
    const int steps = Steps();
    Click(IDC_IMAGE_LOOP);
    EXPECT_TRUE(board->picture_track().looping());
    EXPECT_EQ(Steps(), steps + 1);
    // Checks the effect and not just the flag: at animation frame 1 the board shows picture 1 of
    // the sequence.
    board->go_to_frame(1, GAnimationTrack::first_field);
    EXPECT_EQ(board->get_picture().get_index(), 1);
    undo.Undo();
    // Undo puts the linear interpolator back in place of the looping one.
    EXPECT_NE(dynamic_cast<GLinearPixelMapLocationInterpolator*>(
                  board->picture_track().get_interpolator()),
              nullptr);
    // Set on the track directly, past the page, so the page has to be loaded again before its box
    // is read.
    board->picture_track().looping(true);
    editor.get_current_handler()->set_data(*Page());
    EXPECT_EQ(Checked(IDC_IMAGE_LOOP), 1);
}

TEST_F(FlipBoards, ThePicturePageRefusesItsOwnDragsAndDropsWithoutObject)
{
    ASSERT_NE(Show(*board, GFlipBoardStaticMapHandler::gMetaClass_), nullptr);
    auto* page = dynamic_cast<FlipBoardStaticMapPage*>(Page());
    ASSERT_NE(page, nullptr);
    FlipBoard other;
    // This mover starts from the page itself and is refused although it carries a usable board;
    // the last mover carries the same board without that source and is accepted.
    GMover own(page);
    own.add_dragged_object(new StreamableDraggedObject(&other));
    EXPECT_EQ(page->accepts(&own), DROPEFFECT_NONE);
    EXPECT_FALSE(page->drop(&own));
    // A shader is streamable and can be dragged, but is no scene object that could be turned into
    // a picture.
    ConstantOpacityShader notAnObject;
    GMover shader;
    shader.add_dragged_object(new StreamableDraggedObject(&notAnObject));
    const int steps = Steps();
    EXPECT_EQ(page->accepts(&shader), DROPEFFECT_NONE);
    // drop is called in spite of the refusal, as it has to refuse by itself and must not record a
    // step.
    EXPECT_FALSE(page->drop(&shader));
    EXPECT_EQ(Steps(), steps);
    GMover elsewhere;
    elsewhere.add_dragged_object(new StreamableDraggedObject(&other));
    EXPECT_EQ(page->accepts(&elsewhere), DROPEFFECT_COPY);
}

TEST_F(FlipBoards, TextureToPictureAndBackAreUndoneToTheFormerState)
{
    auto* texture = new AdvancedMaskedTextureShader("bark.tif");
    GiveShaders(texture);
    Shader& root = *board->get_shaders();
    // Read from the tree and not assumed to be the place of insertion; undo has to return the
    // texture to this index.
    const long sortedAt = IndexOf(root, texture);
    board->set_picture(new PixelMap(4, 4, PixelMap::RGB));
    // Kept so that undo can be checked for giving back this very sequence.
    PixelMapSequence* former = board->get_picture().get_sequence();
    (new FBTextureToInherentMapCommand(board))->Do();
    // The image has changed sides: the texture has left the tree and the board's picture now comes
    // from disk.
    EXPECT_EQ(IndexOf(root, texture), -1);
    EXPECT_NE(dynamic_cast<DiskPMSequence*>(board->get_picture().get_sequence()), nullptr);
    undo.Undo();
    EXPECT_EQ(board->get_picture().get_sequence(), former);
    EXPECT_EQ(IndexOf(root, texture), sortedAt);
    undo.Redo();
    EXPECT_EQ(IndexOf(root, texture), -1);

    // From files to a masked texture, replacing the one the board has.
    auto* old = new AdvancedMaskedTextureShader("old.tif");
    GiveShaders(old);
    board->set_picture_location(DiskPicture("leaf.tif"));
    (new FBInherentMapToTextureCommand(board))->Do();
    // Fetched again, because GiveShaders has replaced the tree that the earlier reference belongs
    // to.
    Shader& shaders = *board->get_shaders();
    EXPECT_EQ(IndexOf(shaders, old), -1);
    // The old texture is known to be gone from the tree, so a masked texture found here is the one
    // the command made.
    AdvancedMaskedTextureShader* made = nullptr;
    for (long i = 0; i < shaders.getCount(); ++i)
        if (auto* t = g_cast<AdvancedMaskedTextureShader>(shaders.at(i)))
            made = t;
    ASSERT_NE(made, nullptr);
    // The new texture is set up for a plain picture: no soft borders, no supersampling, at most 16
    // samples, and a mapping mirrored in y.
    EXPECT_EQ(made->get_x_soft_border(), 0.0f);
    EXPECT_EQ(made->get_y_soft_border(), 0.0f);
    EXPECT_EQ(made->get_supersampling(), 0.0);
    EXPECT_LE(made->get_max_samples(), 16.0);
    ASSERT_NE(made->get_mapping(), nullptr);
    EXPECT_TRUE(made->get_mapping()->mirror_y());
    // The picture has moved into the texture, so the board itself is left without a sequence.
    EXPECT_EQ(board->get_picture().get_sequence(), nullptr);
    undo.Undo();
    // One undo reverses both halves, the replaced texture and the picture taken from the board.
    EXPECT_NE(IndexOf(shaders, old), -1);
    EXPECT_NE(dynamic_cast<DiskPMSequence*>(board->get_picture().get_sequence()), nullptr);
}

TEST_F(FlipBoards, SizeUndoGivesTheFormerMatrixAndAGoneBoardFailsEveryCommand)
{
    const Matrix3D before = board->get_loc_matr();
    auto* size = new FBAdjustSizeCommand(board);
    // The factors matter only in that they change the matrix, so that undo has something to take
    // back.
    size->set_new_matrix(Matrix3D::scale(2.0, 3.0, 1.0) * before);
    ASSERT_TRUE(size->Do());
    EXPECT_NE(board->get_loc_matr(), before);
    undo.Undo();
    EXPECT_EQ(board->get_loc_matr(), before);

    GiveShaders(new AdvancedMaskedTextureShader("bark.tif"));
    // The board has both a texture and a file picture, so each conversion would have something to
    // work on; the failures below are then due to the missing board alone.
    board->set_picture_location(DiskPicture("leaf.tif"));
    // These commands are on the stack and therefore never go through Do, which would hand them to
    // the undo buffer; execute_command is called directly.
    FBTextureToInherentMapCommand toPicture(board);
    FBInherentMapToTextureCommand toTexture(board);
    FBMapFromViewportCommand fromViewport(board);
    FBMapFromObjectCommand fromObject(board);
    FBAdjustSizeCommand sized(board);
    GStreamable::Destroy(board);
    // Keeps the fixture's destructor from destroying the board a second time.
    board = nullptr;
    for (AbstractCommand* command : std::initializer_list<AbstractCommand*>{
             &toPicture, &toTexture, &fromViewport, &fromObject, &sized})
    {
        EXPECT_FALSE(command->execute_command());
        // Undo and Redo must fail quietly too, although none of the commands has been carried out.
        EXPECT_FALSE(command->Undo());
        EXPECT_FALSE(command->Redo());
    }
}

TEST_F(FlipBoards, AnObjectDroppedOnThePicturePageIsOneStepAndRedoShowsTheSamePicture)
{
    ASSERT_NE(Show(*board, GFlipBoardStaticMapHandler::gMetaClass_), nullptr);
    auto* page = dynamic_cast<FlipBoardStaticMapPage*>(Page());
    ASSERT_NE(page, nullptr);
    // Gives the board a known picture, so that undo has a definite sequence to return to.
    board->set_picture(new PixelMap(4, 4, PixelMap::RGB));
    PixelMapSequence* former = board->get_picture().get_sequence();
    // The braces make this an object; with round brackets the line would declare a function.
    Cube cube{GBox()};
    GMover mover;
    mover.add_dragged_object(new StreamableDraggedObject(&cube));
    const int steps = Steps();
    ASSERT_TRUE(page->drop(&mover));
    EXPECT_EQ(Steps(), steps + 1);
    PixelMapSequence* rendered = board->get_picture().get_sequence();
    ASSERT_NE(rendered, former);
    undo.Undo();
    EXPECT_EQ(board->get_picture().get_sequence(), former);
    undo.Redo();
    // Redo brings back the sequence made by the drop, by address, and so does not render the
    // object anew.
    EXPECT_EQ(board->get_picture().get_sequence(), rendered);
}

TEST_F(FlipBoards, SizingLikeTheViewPortWidensTheBoardAboutItsCentreInOneStep)
{
    ASSERT_NE(Open(0, SIZE{160, 120}), nullptr);
    WorldViewPort* port = WorldViewPort::GetFirst();
    ASSERT_NE(port, nullptr);
    // Taken from the port's actual resolution and not from the requested window size. The casts
    // avoid integer division, which would turn 160 by 120 into 1 and not 1.33.
    const double a = double(port->get_resolution().x) / double(port->get_resolution().y);
    ASSERT_NE(Show(*board, GFlipBoardParameterHandler::gMetaClass_), nullptr);
    const Matrix3D before = board->get_loc_matr();
    const Vector3D s = before.get_scale(), c = board->get_center();
    // The scaling stands between two shifts so that the centre stays in place. The factors bring
    // the x and y scales both to s.z * a and leave z, the height, alone: a height of 3 with a of
    // 4/3 gives a width of 4.
    const Matrix3D expected =
        before * (Matrix3D::shift(c) * Matrix3D::scale(s.z * a / s.x, s.z * a / s.y, 1.0) *
                  Matrix3D::shift(-c));
    // Read before the click, since the width expected afterwards is this height times the aspect
    // ratio.
    const double height = Number(IDC_FB_HEIGHT);
    const int steps = Steps();
    Click(IDC_FB_LIKE_VIEWPORT);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(board->get_loc_matr(), expected);
    EXPECT_NEAR(Number(IDC_FB_WIDTH), height * a, 1e-6);
    undo.Undo();
    EXPECT_EQ(board->get_loc_matr(), before);
}
