// The forest object of a mesh: queueing, drawing and records.
#include "scene3d/tests/SceneTestSupport.h"

#include "render/GRenderer.h"
#include "render/RenderingQueue.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/forests/Gardern_RQElement.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <tuple>

using namespace scenetest;

namespace
{
// Has its own meta and a StreamableInit constructor so that whole trees with this mesh at the root
// can be written and read back.
class ForesterMesh : public RenderableMesh
{
public:
    ForesterMesh() = default;
    explicit ForesterMesh(StreamableInit init) : RenderableMesh(init) {}
    G_DECLARE_META()
};

// One logged drawing call, with the arguments it came with, so that a test can tell which garden
// was drawn, by which path and in which frame.
struct Drawing
{
    GardenerContents* garden;
    int type; // the renderer type's number; -1: gl_draw_garden
    RenderableMesh* mesh;
    Area* area;
    Vector3D origin; // the renderer's local origin in world coordinates
};

// Logs its drawings and draws nothing. The gardens of a Forest share one log by reference, so its
// entries keep the order of the calls, and the log must outlive the gardens.
class LoggedGarden : public GardenerContents
{
public:
    LoggedGarden(std::vector<Drawing>& log, bool translucent)
        : m_log(log), m_translucent(translucent)
    {
    }
    bool isTranslucent() override { return m_translucent; }
    void draw_garden(GRenderer& r, RendererType type, RenderableMesh* mesh, Area* area) override
    {
        // Taking the local zero point to world coordinates shows which matrix the caller set: for
        // a mesh shifted by 5 along x it gives (5, 0, 0).
        m_log.push_back({this, int(type), mesh, area, r.fromLocalToWorld().forward() * Vector3D()});
    }
    void gl_draw_garden(GRenderer& r, RenderableMesh* mesh, Area* area) override
    {
        // The origin is left at zero here and says nothing about the renderer's frame.
        m_log.push_back({this, -1, mesh, area, Vector3D()});
    }

private:
    std::vector<Drawing>& m_log;
    bool m_translucent;
};

// Contents that are no gardener contents, so the walk over an area has to pass them by.
class PlainContents : public Contents
{
};

class ForesterPlainRenderer : public GRenderer
{
};

// A mesh at (5, 0, 0) with its forester and three areas: the first shown
// with an opaque garden, other contents and a translucent garden; the
// second hidden with a garden; the third shown with a garden.
struct Forest
{
    // Runs after the member initializers below, so the behaviour and the forester already exist
    // here.
    Forest()
    {
        // Sets the shown bit that Gardern_RQElement::perform_draw() tests.
        mesh.set_state(1, true);
        mesh.set_loc_matr(Matrix3D::shift(Vector3D(5, 0, 0)));
        mesh.attach_behaviour(behaviour);
        // Makes the mesh the forester's owner, which is where Forester::mesh() looks for it.
        mesh.insert_before(forester, nullptr);
        AreaCollection* areas = behaviour->get_areas();
        for (int i = 0; i < 3; ++i)
            areas->insert_area(new Area);
        areas->area_at(0)->add_contents(gardens[0] = new LoggedGarden(log, false));
        areas->area_at(0)->add_contents(new PlainContents);
        areas->area_at(0)->add_contents(gardens[1] = new LoggedGarden(log, true));
        // Not kept in the gardens array: if the hidden area were visited, this garden would show
        // up as a fourth entry.
        areas->area_at(1)->add_contents(new LoggedGarden(log, false));
        areas->area_at(1)->set_hidden(true);
        areas->area_at(2)->add_contents(gardens[2] = new LoggedGarden(log, false));
    }
    Area* area(int i) { return behaviour->get_areas()->area_at(i); }

    // Declared before the mesh and so destroyed after it, since the gardens refer to it.
    std::vector<Drawing> log;
    LoggedGarden* gardens[3] = {};
    Tree<ForesterMesh> mesh;
    AreaEditBehaviour* behaviour = new AreaEditBehaviour;
    Forester* forester = new Forester;
};

// Restores the class-wide settings the tests change.
struct Settings
{
    // Runs also when a failed ASSERT leaves the test early. The type limit returns to its fixed
    // default, the other two to the values taken at construction, so a Settings must be created
    // before anything is changed.
    ~Settings()
    {
        Forester::MaxTypeForRendering = RendererType::BoundingBoxes;
        GRenderer::SetAdaptiveLOD(lod);
        ObjectSelector::Get()->set_draw_mode(mode);
    }
    int lod = GRenderer::GetAdaptiveLOD();
    int mode = ObjectSelector::Get()->get_draw_mode();
};
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(ForesterMesh, RenderableMesh, &::G3DStreamBuilder<ForesterMesh>)

TEST(Forester, QueuesOneElementPerGardenOfEveryShownArea)
{
    Settings settings;
    Forest f;
    EXPECT_EQ(f.forester->get_label(), GString("Forester"));
    EXPECT_TRUE(f.forester->auxiliary());
    EXPECT_EQ(f.mesh.get_areas_list(), f.behaviour->get_areas());

    ForesterPlainRenderer renderer;
    RenderingQueue queue(renderer);
    f.forester->collect_objects_for_draw(queue, renderer, RendererType::SoftwareVertex, 2);
    ASSERT_EQ(queue.getCount(), 3);
    std::vector<std::tuple<GardenerContents*, Area*, int>> got;
    for (long i = 0; i < queue.getCount(); ++i)
    {
        // The cast holds because this queue is filled by the forester alone, which inserts no
        // other kind of element.
        auto* e = static_cast<Gardern_RQElement*>(queue.at(i));
        EXPECT_EQ(e->mesh(), &f.mesh);
        EXPECT_EQ(e->renderer_type(), RendererType::SoftwareVertex);
        EXPECT_EQ(e->flags(), 2u);
        got.emplace_back(e->contents(), e->area(), e->get_type());
    }
    // Both lists are sorted, so the comparison does not depend on the order in which the queue
    // keeps its elements.
    std::sort(got.begin(), got.end());
    std::vector<std::tuple<GardenerContents*, Area*, int>> want = {
        {f.gardens[0], f.area(0), 2}, {f.gardens[1], f.area(0), 3}, {f.gardens[2], f.area(2), 2}};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);

    // Nothing below the lowest type, when interrupted, or without areas.
    RenderingQueue none(renderer);
    // Raises the limit just above the type asked for, so the type test alone must stop the
    // collecting.
    Forester::MaxTypeForRendering = RendererType::SoftwarePixel;
    f.forester->collect_objects_for_draw(none, renderer, RendererType::SoftwareVertex, 0);
    Forester::MaxTypeForRendering = RendererType::BoundingBoxes;
    renderer.interrupt_rendering(true);
    f.forester->collect_objects_for_draw(none, renderer, RendererType::SoftwareVertex, 0);
    renderer.interrupt_rendering(false);
    // Without the behaviour the mesh has no area list, which takes the null branch of
    // ForEachGarden().
    f.mesh.detach_behaviour(f.behaviour);
    EXPECT_EQ(f.mesh.get_areas_list(), nullptr);
    f.forester->collect_objects_for_draw(none, renderer, RendererType::SoftwareVertex, 0);
    f.mesh.attach_behaviour(f.behaviour);
    EXPECT_EQ(none.getCount(), 0);
}

TEST(Forester, DrawsForParentMeshesOnlyAndPreviewsOnlyInDetail)
{
    Settings settings;
    Forest f;
    ForesterPlainRenderer renderer;
    // The rows try both sides of each rule: 110 against 109, draw modes 1 and 3 against 0 and 2,
    // and a type limit above the type drawn. The software rows use a blocked mode and a low level
    // of detail, and still draw because the preview rule does not cover them.
    struct Case
    {
        RendererType type;
        int mode, lod;
        RendererType maxType;
        // Either 0 or 3: two gardens in the first area and one in the third.
        size_t drawn;
    } cases[] = {
        {RendererType::Wireframe, 0, 110, RendererType::BoundingBoxes, 3},
        {RendererType::OpenGL, 2, 200, RendererType::BoundingBoxes, 3},
        {RendererType::Wireframe, 1, 200, RendererType::BoundingBoxes, 0},
        {RendererType::OpenGL, 3, 200, RendererType::BoundingBoxes, 0},
        {RendererType::Wireframe, 0, 109, RendererType::BoundingBoxes, 0},
        {RendererType::SoftwareVertex, 1, 0, RendererType::BoundingBoxes, 3},
        {RendererType::SoftwarePixel, 3, 50, RendererType::BoundingBoxes, 3},
        {RendererType::Wireframe, 0, 110, RendererType::OpenGL, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " mode " << c.mode << " lod "
                                        << c.lod << " max " << int(c.maxType));
        // Each row sets all three class-wide values, so nothing carries over from the row before.
        ObjectSelector::Get()->set_draw_mode(c.mode);
        GRenderer::SetAdaptiveLOD(c.lod);
        Forester::MaxTypeForRendering = c.maxType;
        f.log.clear();
        f.forester->draw_forest(renderer, c.type);
        EXPECT_EQ(f.log.size(), c.drawn);
        for (const Drawing& d : f.log)
        {
            EXPECT_EQ(d.type, int(c.type));
            EXPECT_EQ(d.mesh, &f.mesh);
        }
    }
    Forester::MaxTypeForRendering = RendererType::BoundingBoxes;
    ObjectSelector::Get()->set_draw_mode(0);

    // OpenGL: only from a level of detail of 110.
    GRenderer::SetAdaptiveLOD(109);
    f.log.clear();
    f.forester->gl_draw_forest(renderer);
    EXPECT_TRUE(f.log.empty());
    GRenderer::SetAdaptiveLOD(110);
    f.forester->gl_draw_forest(renderer);
    ASSERT_EQ(f.log.size(), 3u);
    EXPECT_EQ(f.log[0].type, -1);
    // Areas are walked by index, so the first entry comes from the first area.
    EXPECT_EQ(f.log[0].area, f.area(0));

    // A forester under an object that is no mesh draws nothing.
    Tree<G3D_Object> plain;
    // The draw mode is still 0 and the level of detail 110, so the preview rule would let this one
    // draw; only the missing mesh stops it.
    auto* lost = new Forester;
    plain.insert_before(lost, nullptr);
    f.log.clear();
    lost->draw_forest(renderer, RendererType::SoftwareVertex);
    lost->gl_draw_forest(renderer);
    RenderingQueue queue(renderer);
    lost->collect_objects_for_draw(queue, renderer, RendererType::SoftwareVertex, 0);
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(queue.getCount(), 0);
}

TEST(Forester, GardenElementsDrawInTheMeshsFrameWhileAllLive)
{
    Forest f;
    ForesterPlainRenderer renderer;
    LoggedGarden* garden = f.gardens[2];
    Area* area = f.area(2);
    // The elements are played directly, without a queue. The two that are expected to draw have
    // different renderer types, so the logged type tells which of them did.
    Gardern_RQElement shown(garden, area, &f.mesh, RendererType::SoftwareVertex, 0, 2);
    Gardern_RQElement evenHidden(garden, area, &f.mesh, RendererType::SoftwarePixel,
                                 Gardern_RQElement::flEvenHidden, 2);
    // Carries the flag as well, to show that kind 0 stops the drawing whatever the flags say.
    Gardern_RQElement kindZero(garden, area, &f.mesh, RendererType::SoftwareVertex,
                               Gardern_RQElement::flEvenHidden, 0);

    shown.perform_draw(renderer);
    kindZero.perform_draw(renderer);
    // Two calls but one entry: the element of kind 0 returned before it reached the garden.
    ASSERT_EQ(f.log.size(), 1u);
    EXPECT_EQ(f.log[0].garden, garden);
    EXPECT_EQ(f.log[0].type, int(RendererType::SoftwareVertex));
    EXPECT_EQ(f.log[0].area, area);
    EXPECT_LT(Distance(f.log[0].origin, Vector3D(5, 0, 0)), 1e-12);

    // A mesh not shown: only with the flag.
    f.mesh.set_state(1, false);
    f.log.clear();
    // Stopped by the cleared shown bit; the next element passes that test through its flag, so the
    // single entry must be of its type.
    shown.perform_draw(renderer);
    evenHidden.perform_draw(renderer);
    ASSERT_EQ(f.log.size(), 1u);
    EXPECT_EQ(f.log[0].type, int(RendererType::SoftwarePixel));

    // Gone contents: nothing.
    f.area(2)->get_contents_list()->free(garden);
    f.log.clear();
    // The flag does not help once the tracked pointer is null. The local garden pointer dangles
    // from here on and must not be used.
    evenHidden.perform_draw(renderer);
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(evenHidden.contents(), nullptr);
}

namespace
{
// Counts its live instances: what an old record dropped must be gone.
class Dropped : public GStreamable
{
public:
    Dropped() { ++live; }
    // Instances made by the stream reader count too, so one that was read and not destroyed would
    // leave the count too high.
    explicit Dropped(StreamableInit) { ++live; }
    ~Dropped() override { --live; }
    static int live;
    G_DECLARE_META()
};
int Dropped::live = 0;

// The old embedded record of an area collection: a byte, a pointer, a word.
class OldAreaRecord : public GStreamable
{
public:
    void write(opstream& os) override
    {
        os.writeByte(0);
        // A local is enough: its record is written at once, and its end takes the count back to
        // where it was.
        Dropped d;
        os.writeStreamablePointer(&d, true);
        os.writeDWord(7);
    }
    G_DECLARE_META()
};

// Writes the old versions: the areas were kept in the forester.
class OldForester : public Forester
{
public:
    OldForester() = default;
    // Used when the record is read back. read() is inherited, so the old layouts go through
    // Forester's own code.
    explicit OldForester(StreamableInit init) : Forester(init) {}
    int version = 1;
    void write(opstream& os) override
    {
        // Must match what Forester::read() expects up to version 1: the version byte, the object's
        // part, then the old tail.
        os.writeByte(uint8_t(version));
        G3D_Object::write(os);
        Dropped a, b;
        // Only version 0 has this extra pointer. It names the owner, which the dropping must leave
        // alive, unlike the two Dropped objects.
        if (version == 0)
            os.writeStreamablePointer(get_owner(), false); // read before: kept
        os.writeStreamablePointer(&a, true);
        OldAreaRecord old;
        // Embedded in place and not written as a pointer, to match the readStreamable() call on
        // the reading side.
        os.writeStreamable(&old);
        os.writeStreamablePointer(&b, true);
    }
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(Dropped, GStreamable, &g_h3DModule)
G_IMPLEMENT_META(OldAreaRecord, GStreamable, &g_h3DModule)
G3D_IMPLEMENT_ANIMATABLE_META(OldForester, Forester, &::G3DStreamBuilder<OldForester>)

TEST(Forester, RecordsOfEveryVersionComeBackAuxiliary)
{
    for (int version : {0, 1, 2})
    {
        SCOPED_TRACE(version);
        Tree<ForesterMesh> mesh;
        // Version 2 is written by Forester itself, so the present writer is tested together with
        // the two old layouts.
        Forester* forester = version == 2 ? new Forester : new OldForester;
        if (auto* old = g_cast<OldForester>(forester))
            old->version = version;
        // Cleared before writing, so that the flag found set afterwards can only come from the
        // reading.
        forester->auxiliary(false);
        forester->set_loc_matr(Matrix3D::shift(Vector3D(1, 2, 3)));
        mesh.insert_before(forester, nullptr);

        // Taken before the round trip: writing and reading create several Dropped objects, and an
        // equal count afterwards proves that each was destroyed.
        const int live = Dropped::live;
        ForesterMesh* back = ReadRecord<ForesterMesh>(WriteRecord(mesh));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Dropped::live, live);
        ASSERT_EQ(back->getCount(), 1);
        // For versions 0 and 1 this is an OldForester, which the cast to its base class accepts.
        auto* read = g_cast<Forester>(back->at(0));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->auxiliary());
        // The shift lies in the object's part, before the old tail, and must survive the dropping
        // of that tail.
        EXPECT_EQ(read->get_loc_matr().get_shift(), Vector3D(1, 2, 3));
        GStreamable::destroy(back);
    }
}

namespace
{
// Each thread has one of its own, so a plain counter needs no lock.
class CountingRenderer : public GRenderer
{
public:
    long gardens = 0;
};

// Counts its drawings in the renderer (each thread has its own).
class ForesterCountingGarden : public GardenerContents
{
public:
    void draw_garden(GRenderer& r, RendererType, RenderableMesh*, Area*) override
    {
        // The cast demands a CountingRenderer, so this garden may be drawn with no other renderer.
        ++static_cast<CountingRenderer&>(r).gardens;
    }
};
} // namespace

// Several threads collect and draw the same scene at once. The scene is complete before the first
// thread starts and is not changed by the test until all have joined; what a thread writes lives
// in its own renderer and queue.
TEST(SceneThreads, ForestersQueueGardensFromManyThreads)
{
    Tree<G3D_Group> root;
    auto* mesh = new ForesterMesh;
    mesh->set_state(1, true);
    auto* behaviour = new AreaEditBehaviour;
    mesh->attach_behaviour(behaviour);
    mesh->insert_before(new Forester, nullptr);
    root.insert(mesh);
    // Three areas with two gardens each make six drawings per pass.
    for (int i = 0; i < 3; ++i)
    {
        auto* area = new Area;
        area->add_contents(new ForesterCountingGarden);
        area->add_contents(new ForesterCountingGarden);
        behaviour->get_areas()->insert_area(area);
    }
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
                    // Starts at the root, so the foresters are reached through the group and the
                    // mesh, as dfSubobjects asks for.
                    root.do_collect_objects_for_draw(queue, r, RendererType::SoftwareVertex,
                                                     G3D_Object::dfSubobjects);
                    for (long i = 0; i < queue.getCount(); ++i)
                        queue.at(i)->perform_draw(r);
                }
                // Added once per thread at its end, so the atomic is the only counter the threads
                // share.
                total += r.gardens;
            });
    for (std::thread& t : threads)
        t.join();
    // Read after all joins: 4 threads times 20 passes times 6 gardens make 480. A lost or doubled
    // element in any pass would change the sum.
    EXPECT_EQ(total.load(), 4 * 20 * 6);
}
