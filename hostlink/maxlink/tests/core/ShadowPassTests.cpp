// The interface object's shadow pass: while a shadow map is computed it
// asks a host end of the link (on a thread of the test, or the stand-in of
// the 3ds Max plug-in as a second process) to render the map's view, and
// merges the host's nearer depths into the map.
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"
#include "hostlink/maxlink/tests/core/MaxTestSupport.h"
#include "hostlink/mix/ImageStreams.h"

#include "animation/MovieController.h"
#include "math/FMatrix.h"
#include "math/Matrix3D.h"
#include "platform/module.h"
#include "platform/program/Headless.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/RenderingQueue.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/shaders/ShadowsEvaluator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
using namespace mix;

using RenderingHost = maxtest::AnsweringHost;

/// A shadow map of n x n being computed, with the module's
/// link connected to the host.
struct ShadowPass
{
    static constexpr int n = 8;
    std::unique_ptr<ShadowDepthMap> map;
    std::unique_ptr<mixtest::LinkThread<RenderingHost>> host;
    MRV_MAX::MaxInterfaceObject* face = nullptr;

    /// `side`: the resolution of the map's view (the map's own by default);
    /// `coverage`: the map keeps coverage.
    explicit ShadowPass(int side = n, bool coverage = false)
        : map(ShadowDepthMap::Make(n, coverage))
    {
        EXPECT_TRUE(MrvMaxModule::StartModule(GetModuleHandleA(nullptr)));
        host = maxtest::ConnectedHost<RenderingHost>();
        ProjectorInfo info;
        info.setResolution(GPoint(side, side));
        map->projector.setProjectorInfo(info);
        face = new MRV_MAX::MaxInterfaceObject();
        ShadowMaskCommon::MapRendering starts{nullptr, map.get()};
        ShadowMaskCommon::EvokeCallback(ShadowMaskCommon::MapRenderingStarts, &starts);
    }
    ~ShadowPass()
    {
        ShadowMaskCommon::MapRendering ends{nullptr, nullptr};
        ShadowMaskCommon::EvokeCallback(ShadowMaskCommon::MapRendered, &ends);
        GStreamable::Destroy(face);
        host.reset();
        MrvMaxModule::StopModule();
    }
    RenderingHost& peer() { return host->link(); }
    float at(int x, int y) const { return (*map->matrix)[x][y]; }
    /// Every band of the map is drawn.
    void bands_end()
    {
        ShadowMaskCommon::MapRendering ends{nullptr, map.get()};
        ShadowMaskCommon::EvokeCallback(ShadowMaskCommon::MapRenderingEnds, &ends);
    }
};

/// A band renderer of the shadow pass; `stop` interrupts it. The depths
/// are 5 once it is there.
struct BandRenderer
{
    GFilledPolygonRenderer renderer;
    std::atomic<bool> stop{false};
    explicit BandRenderer(FMatrix& depths)
    {
        renderer.setIO(new GRendererFMatrixInputOutput(depths), true);
        depths = 5.0f;
        renderer.setEvaluator(new ShadowsEvaluator, true);
        renderer.setInterruptFunc([](GRenderer&, void* flag)
                                  { return static_cast<std::atomic<bool>*>(flag)->load(); },
                                  &stop);
    }
};

TEST(MaxShadowPass, ANearerHostDepthReplacesTheStoredOneAndAFartherOneDoesNot)
{
    mrvtest::MessageBoxAnswer boxes;
    ShadowPass pass;
    // Nearer in the left half, farther in the right, none in row 0.
    pass.peer().depth = [](int x, int y)
    { return y == 0 ? std::nanf("") : (x < ShadowPass::n / 2 ? 2.0f : 9.0f); };
    BandRenderer band(*pass.map->matrix);
    pass.face->draw(band.renderer, RendererType::SoftwareVertex);
    EXPECT_EQ(pass.peer().requests.load(), 1);
    // The map is left to the bands until they are all drawn.
    EXPECT_EQ(pass.at(0, 3), 5.0f);
    pass.bands_end();
    EXPECT_EQ(pass.at(0, 3), 2.0f);
    EXPECT_EQ(pass.at(ShadowPass::n - 1, 3), 5.0f);
    // The host left row 0 at the image's empty depth, far away.
    EXPECT_EQ(pass.at(0, 0), 5.0f);
    // One request for the pass, whichever band comes later.
    pass.face->draw(band.renderer, RendererType::SoftwareVertex);
    EXPECT_EQ(pass.peer().requests.load(), 1);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MaxShadowPass, AMapThatKeepsCoverageTakesTheHostsPixelsAsSamples)
{
    mrvtest::MessageBoxAnswer boxes;
    ShadowPass pass(ShadowPass::n, true);
    pass.peer().depth = [](int x, int) { return x < ShadowPass::n / 2 ? 2.0f : std::nanf(""); };
    FMatrix band(ShadowPass::n, ShadowPass::n);
    BandRenderer renderer(band);
    pass.face->draw(renderer.renderer, RendererType::SoftwareVertex);
    EXPECT_EQ(pass.peer().requests.load(), 1);
    pass.bands_end();
    A_Buffer& coverage = *pass.map->abuffer;
    EXPECT_EQ(coverage.GetDepth(0, 3, A_Buffer::DepthOpaque), 2.0f);
    // Where the host drew nothing, nothing is added.
    EXPECT_EQ(A_Buffer::getCount(coverage.getPixelInfo(ShadowPass::n - 1, 3)), 0);
}

TEST(MaxShadowPass, ElementsOutsideTheMapAreSkipped)
{
    mrvtest::MessageBoxAnswer boxes;
    ShadowPass pass(ShadowPass::n + 3);
    pass.peer().depth = [](int, int) { return 1.0f; };
    BandRenderer band(*pass.map->matrix);
    pass.face->draw(band.renderer, RendererType::SoftwareVertex);
    EXPECT_EQ(pass.peer().requests.load(), 1);
    pass.bands_end();
    EXPECT_EQ(pass.at(ShadowPass::n - 1, ShadowPass::n - 1), 1.0f);
}

// A light's map computed in the scene, its bands drawn on rendering threads.
TEST(MaxShadowPass, ALightsMapComputedInTheSceneTakesTheHostsNearerDepths)
{
    mrvtest::MessageBoxAnswer boxes;
    ShadowPass pass;
    pass.peer().depth = [](int x, int) { return x < 4 ? 3.0f : std::nanf(""); };
    G3D_Scene scene;
    G3D_Object::SetScene(&scene);
    scene.insert(pass.face);
    UniformLightSource3D* light = maxtest::MappedLight("Sun", 4);
    ShadowMaskCommon* mask = light->shadowMap(0);
    mask->size(16);
    mask->setGenerateMap(ShadowMaskCommon::GenerateOnce);
    Projector view;
    light->initShadowMap(view);
    EXPECT_EQ(pass.peer().requests.load(), 1);
    const FMatrix* depths = mask->getDepthBuffer();
    ASSERT_NE(depths, nullptr);
    EXPECT_EQ((*depths)[2][9], 3.0f);
    EXPECT_GT((*depths)[12][9], 3.0f);
    scene.remove(pass.face);
    G3D_Object::SetScene(nullptr);
    maxtest::DestroyLight(light);
}

// The scene queues the interface object as an element of its own: of kind
// 4, after the surfaces, at distance 1, wherever the object's box lies.
TEST(MaxShadowPass, TheInterfaceObjectIsQueuedAfterTheSurfacesAtDistanceOne)
{
    G3D_Scene scene;
    G3D_Object::SetScene(&scene);
    auto* face = new MRV_MAX::MaxInterfaceObject();
    face->set_loc_matr(Matrix3D::shift(Vector3D(0, 0, -50)));
    scene.insert(face);
    GFilledPolygonRenderer renderer;
    RenderingQueue queue(renderer);
    scene.do_collect_objects_for_draw(queue, renderer, RendererType::SoftwareVertex,
                                      G3D_Object::dfSubobjects);
    const MRV_MAX::InterfaceObjectRQElement* found = nullptr;
    int elements = 0;
    for (long i = 0; i < queue.getCount(); ++i)
        if (auto* e = dynamic_cast<const G3D_RQElement*>(queue.at(i)); e && e->object() == face)
        {
            ++elements;
            found = dynamic_cast<const MRV_MAX::InterfaceObjectRQElement*>(e);
        }
    EXPECT_EQ(elements, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->get_type(), 4);
    EXPECT_EQ(found->get_distance(), 1.0f);
    EXPECT_EQ(found->renderer_type(), RendererType::SoftwareVertex);
    scene.remove(face);
    G3D_Object::SetScene(nullptr);
    GStreamable::Destroy(face);
}

TEST(MaxShadowPass, AnImageOfAnotherSizeMergesNothing)
{
    mrvtest::MessageBoxAnswer boxes;
    ShadowPass pass;
    pass.peer().depth = [](int, int) { return 1.0f; };
    pass.peer().claimedWidth = ShadowPass::n + 1;
    BandRenderer band(*pass.map->matrix);
    pass.face->draw(band.renderer, RendererType::SoftwareVertex);
    EXPECT_EQ(pass.peer().requests.load(), 1);
    pass.bands_end();
    for (int x = 0; x < ShadowPass::n; ++x)
        EXPECT_EQ(pass.at(x, 1), 5.0f);
}

TEST(MaxShadowPass, InterruptingTheRenderingEndsTheWaitForAHostThatNeverAnswers)
{
    mrvtest::MessageBoxAnswer boxes;
    ShadowPass pass;
    pass.peer().silent = true;
    pass.peer().depth = [](int, int) { return 1.0f; };
    BandRenderer band(*pass.map->matrix);
    std::thread drawing([&] { pass.face->draw(band.renderer, RendererType::SoftwareVertex); });
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return pass.peer().requests.load() == 1; }));
    band.stop = true;
    drawing.join();
    pass.bands_end();
    EXPECT_EQ(pass.at(2, 2), 5.0f);
}

TEST(MaxShadowPass, TwoBandsDrawingAtOnceSendOneRequest)
{
    mrvtest::MessageBoxAnswer boxes;
    ShadowPass pass;
    pass.peer().silent = true;
    BandRenderer first(*pass.map->matrix), second(*pass.map->matrix);
    std::thread a([&] { pass.face->draw(first.renderer, RendererType::SoftwareVertex); });
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return pass.peer().requests.load() == 1; }));
    std::atomic<bool> secondDone{false};
    std::thread b(
        [&]
        {
            pass.face->draw(second.renderer, RendererType::SoftwareVertex);
            secondDone = true;
        });
    // The second waits for the first's request and makes none of its own.
    first.stop = true;
    a.join();
    b.join();
    EXPECT_TRUE(secondDone.load());
    EXPECT_EQ(pass.peer().requests.load(), 1);
}
} // namespace

namespace
{
/// The module's link asks the stand-in for a list of `type`; its names.
std::vector<std::string> HostList(MrvMaxInterface& link, int type)
{
    std::vector<std::string> names;
    MIX_ObjectList list;
    if (!link.GetObjectList(type) || !link.DataStream())
        return names;
    link.DataStream()->Seek(mix::kAnswerOffset, 0);
    if (list.ExtractFrom(*link.DataStream()))
        for (const auto& e : list.m_ObjPtrArr)
            names.emplace_back(e->m_Name ? e->m_Name.get() : "");
    return names;
}

// The stand-in of the 3ds Max plug-in as a second process: its objects
// mirrored from its lists, keyed at every frame of the movie, and its own
// object casting shadows into a map.
TEST(MaxStandinPeer, ItsObjectsAreMirroredFromItsListsAndItsObjectCastsShadows)
{
    mrvtest::MessageBoxAnswer boxes;
    MovieController controller;
    MovieController::Set(&controller);
    controller.setFrameRange(0, 9, false);
    ASSERT_TRUE(MrvMaxModule::StartModule(GetModuleHandleA(nullptr)));
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    ASSERT_NE(link, nullptr);
    std::string output;
    DWORD code = 99;
    std::thread peer(
        [&]
        {
            EXPECT_TRUE(mrvtest::RunProgram(mrvtest::QuoteArgument(MIX_STANDIN_MAX) + " serve",
                                            &output, &code));
        });
    // This thread's windows answer the stand-in's broadcast meanwhile.
    ASSERT_TRUE(mrvtest::WaitUntil(
        [&]
        {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            return link->Connected();
        }));

    auto* face = new MRV_MAX::MaxInterfaceObject();
    EXPECT_EQ(HostList(*link, kTypeCamera), std::vector<std::string>{"Camera01"});
    EXPECT_EQ(HostList(*link, kTypeUniLight), std::vector<std::string>{"Omni01"});
    EXPECT_EQ(HostList(*link, kTypeMesh), std::vector<std::string>{"Box01"});
    auto* camera = new MRV_MAX::CameraFromMAX();
    auto* light = new MRV_MAX::UniformLightFromMAX();
    auto* mesh = new MRV_MAX::MeshFromMAX();
    mesh->set_animation_type(MRV_MAX::MeshFromMAX::kBoundingBox);
    camera->set_max_name("Camera01");
    light->set_max_name("Omni01");
    mesh->set_max_name("Box01");
    for (MaxObject* o : {static_cast<MaxObject*>(camera), static_cast<MaxObject*>(light),
                         static_cast<MaxObject*>(mesh)})
        face->add_object(o);
    ASSERT_TRUE(face->update_all_objects());
    EXPECT_STREQ(light->get_label(), "(MAX) Omni01");
    EXPECT_EQ(light->get_position_track().getCount(), 10);
    EXPECT_EQ(camera->center_track().getCount(), 10);
    EXPECT_EQ(mesh->get_position_track().getCount(), 10);
    EXPECT_NEAR(light->get_center().x, 0.0, 1e-9);

    // A shadow pass: the stand-in's object stands at depth 1 in every second
    // column.
    std::unique_ptr<ShadowDepthMap> map = ShadowDepthMap::Make(ShadowPass::n, false);
    ProjectorInfo info;
    info.setResolution(GPoint(ShadowPass::n, ShadowPass::n));
    map->projector.setProjectorInfo(info);
    BandRenderer band(*map->matrix);
    ShadowMaskCommon::MapRendering starts{nullptr, map.get()};
    ShadowMaskCommon::EvokeCallback(ShadowMaskCommon::MapRenderingStarts, &starts);
    face->draw(band.renderer, RendererType::SoftwareVertex);
    ShadowMaskCommon::EvokeCallback(ShadowMaskCommon::MapRenderingEnds, &starts);
    ShadowMaskCommon::MapRendering ends{nullptr, nullptr};
    ShadowMaskCommon::EvokeCallback(ShadowMaskCommon::MapRendered, &ends);
    EXPECT_EQ((*map->matrix)[1][2], 1.0f);
    EXPECT_EQ((*map->matrix)[0][2], 5.0f);

    GStreamable::Destroy(face);
    MrvMaxModule::StopModule();
    peer.join();
    MovieController::Set(nullptr);
    EXPECT_EQ(code, 0u);
    for (const char* line : {"connect 0\n", "list 20002\n", "anim Omni01 0 9\n", "anim Box01 0 9\n",
                             "render 8 8\n", "done\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    EXPECT_EQ(boxes.count(), 0u);
}
} // namespace
