// Rendering threads draw one shared scene, each with its own renderer.
#include "scene3d/tests/SceneTestSupport.h"

#include "render/GRenderer.h"
#include "render/RenderingQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace scenetest;

namespace
{
class CountingRenderer : public GRenderer
{
public:
    long drawn = 0;
};

// Counts its drawings in the renderer (each thread has its own).
class Counting : public G3D_Group
{
public:
    void draw(GRenderer& r, RendererType) override { ++static_cast<CountingRenderer&>(r).drawn; }
};

void Fill(G3D_Group& g, int depth)
{
    for (int i = 0; i < 4; ++i)
    {
        auto* child = new Counting;
        child->set_loc_matr(Matrix3D::shift(Vector3D(i, depth, 1)));
        g.insert(child);
        if (depth < 3)
            Fill(*child, depth + 1);
    }
}
} // namespace

TEST(SceneThreads, CollectingAndDrawingOnlyReadTheScene)
{
    Tree<Counting> root;
    Fill(root, 0);
    std::atomic<long> total{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                CountingRenderer r;
                for (int pass = 0; pass < 20; ++pass)
                {
                    RenderingQueue queue(r);
                    root.do_collect_objects_for_draw(queue, r, RendererType::SoftwareVertex,
                                                     G3D_Object::dfSubobjects);
                    for (long i = 0; i < queue.getCount(); ++i)
                        queue.at(i)->perform_draw(r);
                    root.do_draw(r, RendererType::SoftwareVertex, G3D_Object::dfSubobjects);
                }
                total += r.drawn;
            });
    for (std::thread& t : threads)
        t.join();
    // 341 objects; a queued element draws its object alone (without flag 1).
    const long perPass = 341 + 341;
    EXPECT_EQ(total.load(), 4 * 20 * perPass);
}
