// Walking a plant: positions along branches, the boxes, culling by the
// view, interrupted drawings.
#include "scene3d/vegetation/CellTree.h"

#include "image/Colors.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/tests/CellTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace celltest;

namespace
{
// A step cell that notes its drawings (by its material) and may stop the
// renderer, as a user pressing ESC.
class NotedCell : public StepCell
{
public:
    // The walk must have placed data.origin before it calls this. Both lists are used without a
    // null check, so a cell has to be made through Noted before it is drawn.
    void draw(GRenderer& renderer, RendererType) override
    {
        log->push_back(data.material);
        starts->push_back(data.origin);
        // The stop comes after the cell is noted, so the cell that interrupts still appears in the
        // list.
        if (stop)
            renderer.interrupt_rendering(true);
    }
    // Sent through draw so that the preview's path fills the same lists and can be compared with
    // the other renderer types.
    void gl_draw(GRenderer& renderer) override { draw(renderer, RendererType::OpenGL); }
    // The box is just the segment from origin to apex, without any thickness, which lets the tests
    // expect exact corners.
    GBox bounding_box() override
    {
        GBasicBox b;
        b.add_point(data.origin);
        b.add_point(data.apex);
        return GBox(b);
    }
    std::vector<int>* log = nullptr;
    std::vector<Vector3D>* starts = nullptr;
    bool stop = false;
};

class PlantTraversal : public ::testing::Test
{
protected:
    // The id is stored as the cell's material, and draw reads it back from there. The suite the
    // cell is inserted into takes the raw pointer.
    NotedCell* Noted(const Vector3D& x, int id)
    {
        auto* c = MakeCell<NotedCell>(x, id);
        c->log = &drawn;
        c->starts = &starts;
        return c;
    }
    // These lists are declared before the tree because members are destroyed in reverse order: the
    // cells that point at the lists go first.
    std::vector<int> drawn;
    std::vector<Vector3D> starts;
    std::unique_ptr<CellTree, GStreamableDestroyer> tree{new CellTree};
};
} // namespace

TEST_F(PlantTraversal, JointsCarryTheBoxesOfTheirBranches)
{
    // Joints, the middle one carrying a branch growing to -x and +y.
    tree->root = new CellSuite;
    for (int i = 0; i < 3; ++i)
        tree->root->insert(MakeCell<Cell>(Vector3D(1, 0, 0)));
    auto* side = new CellSuite;
    side->insert(Noted(Vector3D(-1, 0, 0), 1));
    side->insert(Noted(Vector3D(0, 2, 0), 2));
    tree->root->at(1)->branch = side;
    // The walk starts at the box origin plus the offset, (10.5, 10, 10). The side cells lead to
    // (9.5, 10, 10) and then to (9.5, 12, 10), and the box spans these three points.
    tree->box = GBox(GBasicBox(Vector3D(10, 10, 10), Vector3D(11, 11, 11)));
    tree->root_offset = Vector3D(0.5, 0, 0);

    const GBox b = tree->bounding_box();
    // The branch starts at the root point (joints pass it on) and reaches
    // one back and two up.
    const GBasicBox want(Vector3D(9.5, 10, 10), Vector3D(10.5, 12, 10));
    EXPECT_EQ(b.bounds().origin(), want.origin());
    EXPECT_EQ(b.bounds().opposite(), want.opposite());
    EXPECT_EQ(tree->root->at(1)->box.bounds().origin(), want.origin());
    EXPECT_EQ(tree->root->at(1)->box.bounds().opposite(), want.opposite());
    EXPECT_EQ(side->depth, 1);
    // Computing the box also stores the root point that the walk started from.
    EXPECT_EQ(tree->root_point, Vector3D(10.5, 10, 10));
    EXPECT_EQ(tree->get_root_point(), tree->root_point);
    EXPECT_FALSE(tree->need_rebuild_box());

    // Joints only: nothing drawn, an empty box at the root point.
    CellTree joints;
    joints.root = new CellSuite;
    joints.root->insert(MakeCell<Cell>(Vector3D(1, 0, 0)));
    EXPECT_TRUE(joints.bounding_box().bounds().size() == Vector3D());
    EXPECT_EQ(joints.get_root_point(), Vector3D());
}

TEST_F(PlantTraversal, OffScreenBranchesAreCulledInTheSoftwareTypesOnly)
{
    // In a 20 x 20 view: A runs from inside to far left, B sits off screen
    // and carries C; D follows B whatever C did.
    tree->root = new CellSuite;
    // From (10, 5, 10), A ends at (-30, 5, 10) and B at (-30, 5.5, 10). C would go on from there
    // to y = 35.5, still off screen, and D starts where B ended.
    tree->root->insert(Noted(Vector3D(-40, 0, 0), 'A'));
    tree->root->insert(Noted(Vector3D(0, 0.5, 0), 'B'));
    tree->root->insert(Noted(Vector3D(1, 0, 0), 'D'));
    auto* side = new CellSuite;
    side->insert(Noted(Vector3D(0, 30, 0), 'C'));
    tree->root->at(1)->branch = side;
    tree->box = GBox(GBasicBox(Vector3D(10, 5, 10), Vector3D(11, 6, 11)));
    struct Case
    {
        RendererType type;
        std::vector<int> drawn;
    };
    // The software types leave out C, the side branch, yet still draw B, although it lies off
    // screen too: the cells of the trunk are not skipped.
    for (const Case& c : {Case{RendererType::Skeleton, {'A', 'B', 'C', 'D'}},
                          Case{RendererType::Wireframe, {'A', 'B', 'C', 'D'}},
                          Case{RendererType::OpenGL, {'A', 'B', 'C', 'D'}},
                          Case{RendererType::SoftwareVertex, {'A', 'B', 'D'}},
                          Case{RendererType::SoftwarePixel, {'A', 'B', 'D'}}})
    {
        rendertest::TestRenderer r(20, 20);
        drawn.clear();
        starts.clear();
        tree->draw(r, c.type);
        EXPECT_EQ(drawn, c.drawn) << int(c.type);
        // Checked with ASSERT because starts.back() below needs a list that is not empty.
        ASSERT_EQ(starts.size(), c.drawn.size());
        // D starts where B ended, after the side branch as without it.
        EXPECT_EQ(starts.back(), Vector3D(-30, 5.5, 10)) << int(c.type);
        // A culled branch must not be taken for an interrupted drawing.
        EXPECT_FALSE(tree->interrupted);
    }
}

TEST_F(PlantTraversal, AnInterruptedDrawingStopsAndTheNextDrawsAll)
{
    tree->root = new CellSuite;
    for (int i = 0; i < 4; ++i)
        tree->root->insert(Noted(Vector3D(1, 0, 0), i));
    auto* side = new CellSuite;
    side->insert(Noted(Vector3D(0, 1, 0), 10));
    side->insert(Noted(Vector3D(0, 1, 0), 11));
    tree->root->at(1)->branch = side;
    // Cell 10 is the first of the branch on cell 1. Its stop must end the branch before 11 and
    // also the trunk before 2 and 3.
    static_cast<NotedCell*>(side->at(0))->stop = true;
    tree->box = GBox(GBasicBox(Vector3D(5, 5, 10), Vector3D(6, 6, 11)));

    rendertest::TestRenderer r(20, 20);
    tree->draw(r, RendererType::SoftwarePixel);
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 10}));
    EXPECT_TRUE(tree->interrupted);

    static_cast<NotedCell*>(side->at(0))->stop = false;
    // The renderer keeps its interrupted state until it is cleared, so clearing the cell's flag
    // alone would not let the next drawing run.
    r.interrupt_rendering(false);
    drawn.clear();
    tree->draw(r, RendererType::SoftwarePixel);
    // A branch is drawn right after the cell that carries it and before the next cell of the
    // trunk.
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 10, 11, 2, 3}));
    EXPECT_FALSE(tree->interrupted);
}

namespace
{
// A step cell that puts a pixel of its material's grey where it starts.
class PixelCell : public StepCell
{
public:
    void draw(GRenderer& renderer, RendererType) override
    {
        // Materials 0 to 10 give greys from 40 to 240. Material 11 would give 260, which wraps to
        // 4 in a byte, so the tests keep their numbers to 10 or less.
        const auto grey = uint8_t(40 + 20 * data.material);
        renderer.putPixel(long(data.origin.x), long(data.origin.y), float(data.origin.z),
                          RGB_Color(grey, grey, grey));
    }
};

constexpr int kPictureSide = 24;

// Pixels are collected row by row, so element 0 is the pixel (0, 0), which serves as the
// background colour below.
std::vector<RGB_Color> Picture(rendertest::TestRenderer& r)
{
    std::vector<RGB_Color> pixels;
    for (int y = 0; y < kPictureSide; ++y)
        for (int x = 0; x < kPictureSide; ++x)
            pixels.push_back(r.sink().get_color(x, y));
    return pixels;
}
} // namespace

TEST(PlantThreads, EightThreadsDrawingOnePlantGiveThePictureOfOne)
{
    // A spiral trunk whose every third cell carries a short branch, on a
    // plant whose materials every shading renderer prepares and relaxes.
    std::unique_ptr<::Plant, GStreamableDestroyer> tree(new ::Plant);
    auto* materials = new MaterialsTable;
    for (int i = 0; i < 3; ++i)
        materials->insert(new Shader);
    tree->set_materials(materials);
    tree->root = new CellSuite;
    // The materials of the trunk run from 0 to 8 and the branches use 9 and 10, so a pixel's grey
    // tells which kind of cell drew it.
    for (int i = 0; i < 400; ++i)
    {
        const double turn = i * 0.3, reach = 0.1;
        auto* c =
            MakeCell<PixelCell>(Vector3D(reach * std::cos(turn), reach * std::sin(turn), 0), i % 9);
        tree->root->insert(c);
        if (i % 3 == 0)
        {
            c->branch = new CellSuite;
            c->branch->insert(MakeCell<PixelCell>(Vector3D(0, 1.5, 0.01), 9));
            c->branch->insert(MakeCell<PixelCell>(Vector3D(1.5, 0, 0), 10));
        }
    }
    tree->box = GBox(GBasicBox(Vector3D(8, 4, 10), Vector3D(9, 5, 11)));
    tree->deformers->insert(new CellDeformer);

    rendertest::TestRenderer alone(kPictureSide, kPictureSide, true);
    alone.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
    tree->draw(alone, RendererType::SoftwarePixel);
    const std::vector<RGB_Color> want = Picture(alone);
    // Without this check blank pictures would compare equal and the test would prove nothing.
    ASSERT_GT(std::count_if(want.begin(), want.end(),
                            [&](const RGB_Color& c) { return !(c == want[0]); }),
              20);

    constexpr int kThreads = 8;
    std::vector<std::unique_ptr<rendertest::TestRenderer>> renderers;
    // All renderers exist before the first thread starts, because the threads index this vector
    // and it must not grow meanwhile. Each thread has a renderer of its own; the tree is what they
    // share.
    for (int i = 0; i < kThreads; ++i)
    {
        renderers.push_back(
            std::make_unique<rendertest::TestRenderer>(kPictureSide, kPictureSide, true));
        renderers.back()->setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
    }
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop changes it while the threads already run.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                // The later rounds draw over the same picture, so it must stay as a single drawing
                // leaves it.
                for (int round = 0; round < 3; ++round)
                    tree->draw(*renderers[i], RendererType::SoftwarePixel);
            });
    // The threads must have ended before their pictures are read and before the tree is destroyed.
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_TRUE(Picture(*renderers[i]) == want) << "thread " << i;
}

TEST(PlantThreads, CommandsOnTheGuiThreadRenewTheBoxWhileThreadsDrawThePlant)
{
    std::unique_ptr<CellTree, GStreamableDestroyer> tree(new CellTree);
    tree->root = new CellSuite;
    for (int i = 0; i < 50; ++i)
        tree->root->insert(MakeCell<PixelCell>(Vector3D(0.2, 0.1, 0), i % 9));
    tree->box = GBox(GBasicBox(Vector3D(2, 2, 10), Vector3D(3, 3, 11)));
    tree->deformers->insert(new CellDeformer);
    rendertest::TestRenderer alone(kPictureSide, kPictureSide, true);
    // The reference is drawn before any callback or thread has started.
    tree->draw(alone, RendererType::SoftwarePixel);
    const std::vector<RGB_Color> want = Picture(alone);

    constexpr int kThreads = 4, kRounds = 20;
    std::vector<std::unique_ptr<rendertest::TestRenderer>> renderers;
    for (int i = 0; i < kThreads; ++i)
        renderers.push_back(
            std::make_unique<rendertest::TestRenderer>(kPictureSide, kPictureSide, true));
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                for (int round = 0; round < kRounds; ++round)
                    tree->draw(*renderers[i], RendererType::SoftwarePixel);
            });
    G3D_Object* changed = tree.get();
    // 4 * 20 = 80 callbacks run on this thread while the others draw, and each asks for the box to
    // be rebuilt. The drawings must not show it.
    for (int i = 0; i < kThreads * kRounds; ++i)
        G3D_Object::EvokeCallback(G3D_Object::command_done, &changed);
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_TRUE(Picture(*renderers[i]) == want) << "thread " << i;
    // With the threads gone, computing the box clears the flag, and a single callback must set it
    // again. The result therefore does not depend on how the rounds above interleaved.
    tree->bounding_box();
    G3D_Object::EvokeCallback(G3D_Object::command_done, &changed);
    EXPECT_TRUE(tree->need_rebuild_box());
}

TEST(PlantThreads, AnInvalidTreeLeavesTheSceneOnTheGuiThread)
{
    // A tree with no cells and nothing paged out, drawn on a rendering
    // thread while the application defers destruction.
    const bool wasEnabled = SuspendedDestruction::IsEnabled();
    SuspendedDestruction::Enable(true);
    // Held by a raw pointer because DestroyAll below destroys the tree; an owning pointer would
    // destroy it a second time.
    auto* tree = new CellTree;
    // Watches the tree without keeping it alive, so the test can ask whether it still exists.
    GPointer seen(tree);
    ASSERT_FALSE(tree->isValid());
    std::thread drawing(
        [tree]
        {
            rendertest::TestRenderer r(kPictureSide, kPictureSide);
            tree->draw(r, RendererType::SoftwarePixel);
        });
    drawing.join();
    // Drawing the invalid tree on the other thread only condemns it. The object stays until
    // DestroyAll runs on this thread.
    EXPECT_FALSE(seen.expired()) << "not destroyed while drawn";
    EXPECT_TRUE(tree->isCondemned());
    SuspendedDestruction::DestroyAll();
    EXPECT_TRUE(seen.expired());
    // The setting is shared by the whole process, so the value found at the start is put back for
    // the tests that follow.
    SuspendedDestruction::Enable(wasEnabled);
}

TEST_F(PlantTraversal, LowTypesOfAPagedOutTreeDrawOneLineAndReadNothing)
{
    tree->root = new CellSuite;
    tree->root->insert(Noted(Vector3D(1, 0, 0), 1));
    // The box is given by its origin and three edges, the third of which runs along y. The root
    // point is (5, 6, 10), and the middle of the top face is (4 + 2, 6 + 1 + 8, 10) = (6, 15, 10).
    tree->box = GBox(Vector3D(4, 6, 10), Vector3D(4, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 8, 0));
    tree->root_offset = Vector3D(1, 0, 0);
    struct Case
    {
        RendererType type;
        bool pagedOut;
        bool line;
    };
    // (Paged back in, the noted cells come back as plain step cells, so the
    // cases that draw cells come first.)
    for (const Case& c :
         {Case{RendererType::Wireframe, false, false},
          Case{RendererType::BoundingBoxes, false, true}, Case{RendererType::Skeleton, true, true},
          Case{RendererType::Wireframe, true, true}})
    {
        if (c.pagedOut)
            tree->overlay(1);
        rendertest::TestRenderer r(kPictureSide, kPictureSide);
        drawn.clear();
        tree->draw(r, c.type);
        const auto lines = r.sink().of(rendertest::SinkRecord::Line);
        // Checked with ASSERT because lines[0] is read next.
        ASSERT_EQ(lines.size(), c.line ? 1u : 0u) << int(c.type);
        if (c.line)
        {
            // From the root point to the middle of the top face.
            EXPECT_EQ(lines[0].x, 5);
            EXPECT_EQ(lines[0].y, 6);
            EXPECT_EQ(lines[0].x2, 6);
            EXPECT_EQ(lines[0].y2, 15);
            EXPECT_TRUE(drawn.empty());
        }
        else
            EXPECT_EQ(drawn, std::vector<int>{1});
        // Checked before overlay(0) brings the cells back, so it shows the state the drawing
        // itself left.
        EXPECT_EQ(tree->resident(), !c.pagedOut) << "not paged in to draw a line";
        if (c.pagedOut)
            tree->overlay(0);
    }
}
