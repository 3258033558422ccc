// Scenes at scale: a generated project of 1,000, 10,000 and 100,000 small
// blocks and a camera, opened by the application's document, one frame of
// the camera rendered at 64 x 48 into a BMP file, and the scene freed, each
// part timed per object; beside a plain loop that reads as many records
// from a byte stream, makes an object of each, registers it by its
// identity in a hash map and frees them all. The program prints the ratio
// at each size; time per object that does not grow with the scene keeps
// it level (goal: at 100,000 within 1.5 x of its value at 1,000).
// Same work: the project's part per object is reading its record, making
// and registering the object and freeing it, which the plain loop does for
// records of the same size; the frame's part is what a scene of that many
// objects costs beyond it.
// Beside them, a project of the default landscape whose one area holds
// 100,000 instances of one small plant: load, the frame that seeds the area
// and draws every plant, and the scene freed, per plant, against the same
// plain loop at 100,000 records (the plants are made from the area's seed,
// not read: the frame's part is their seeding and drawing).
#include "app/demo/DemoBlock.h"
#include "app/shell/CMRVScene.h"
#include "app/shell/CMrv20App.h"

#include "base/GDynamicLinkLibrary.h"
#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "image/BMPReaderWriter.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/program/TestSupport.h"
#include "platform/sysinfo.h" // the heap in use
#include "platform/windows.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/CameraOutputFormat.h"
#include "scene3d/document/GRecorder.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/TreeContents.h"
#include "scene3d/vegetation/tests/GardenTree.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
/// The folder of this process's projects and pictures, removed at its end.
const mrvtest::ScratchFolder& Folder()
{
    static const mrvtest::ScratchFolder folder("mrv-large-scene-");
    return folder;
}

/// Adds a camera from `eye` towards `target` whose 64 x 48 pictures go to
/// BMP files named after `picture`, and writes the scene to `path`.
void SaveWithCamera(CMRVScene& scene, const Vector3D& eye, const Vector3D& target,
                    const char* picture, const std::string& path)
{
    auto* camera = new Camera(eye, target, 0, 0.9f, 0.1f, 64, 48);
    CameraOutputFormatList outputs;
    auto* output = new CameraOutputFormat(new BMPReaderWriter);
    output->set_filename(GFile(Folder().path().c_str(), picture), false);
    outputs.insert(output);
    camera->set_output_formats(outputs);
    camera->set_output_overwrite(true);
    scene.insert(camera);
    ofpstream os(path.c_str(), IO_Write | IO_Create);
    scene.save_desktop(os);
}

/// `count` small green blocks on a grid of 1000 a row, 0.3 apart.
void InsertBlocks(CMRVScene& scene, long count)
{
    for (long i = 0; i < count; ++i)
    {
        const Vector3D at(double(i % 1000) * 0.3 - 150, double(i / 1000 % 1000) * 0.3 - 150, 0);
        scene.insert(
            new Box3D(GBox(at, Vector3D(0.1, 0, 0), Vector3D(0, 0.1, 0), Vector3D(0, 0, 0.1)),
                      RGB_Color(20, 120, 30)));
    }
}

/// The project of `count` blocks on a grid and a camera marked for
/// rendering whose 64 x 48 pictures go to BMP files; written once a size.
const std::string& Project(long count)
{
    static std::map<long, std::string> written;
    std::string& path = written[count];
    if (!path.empty())
        return path;
    path = Folder().file("blocks" + std::to_string(count) + ".mrv");
    CMRVScene scene;
    InsertBlocks(scene, count);
    SaveWithCamera(scene, Vector3D(-20, -20, 10), Vector3D(2, 2, 2), "shot.bmp", path);
    return path;
}

/// One frame of the scene's camera, as a job records it. Without an
/// application a camera's own view port has no list of objects to render:
/// it is given the scene, as a view port window's is.
bool RenderFrame(CMRVScene& scene)
{
    GRecorder recorder(scene.get_controller());
    if (!recorder.prepare_to_recording(true))
        return false;
    GCollection cameras(10, 10, false);
    Camera::GetCameraList(cameras);
    for (long i = 0; i < cameras.getCount(); ++i)
    {
        auto* camera = static_cast<Camera*>(cameras.at(i));
        if (!camera->GetWVP(0) && !camera->OpenViewportFrame())
            return false;
        if (WorldViewPort* port = camera->GetWVP(0); port->rendering_list().getCount() == 0)
        {
            port->rendering_list().mask(G3D_ObjectListToRender::WithSubObjects);
            port->rendering_list().insert(&scene);
        }
    }
    const bool done = recorder.record(1, true);
    recorder.end_of_recording();
    return done;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

/// The parts of the iterations: loading the project, one frame, freeing.
struct PartTimes
{
    double load = 0, frame = 0, release = 0;
};

/// Loads, renders one frame and frees the scene each iteration; `check`
/// runs after the load, `afterFrame` after the frame, out of the times.
/// False, the benchmark told why, when a part fails.
template <class Check, class AfterFrame>
bool TimeParts(benchmark::State& state, const std::string& path, Check check, AfterFrame afterFrame,
               PartTimes& t)
{
    MrvSetHeadless(TRUE);
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        auto scene = std::make_unique<CMRVScene>();
        if (!scene->loadProject(path.c_str()) || !check(*scene))
        {
            state.SkipWithError("the project does not read back whole");
            return false;
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (!RenderFrame(*scene))
        {
            state.SkipWithError("the frame is not rendered");
            return false;
        }
        const auto t2 = std::chrono::steady_clock::now();
        afterFrame(*scene);
        const auto t3 = std::chrono::steady_clock::now();
        scene.reset();
        const auto t4 = std::chrono::steady_clock::now();
        t.load += Seconds(t1 - t0);
        t.frame += Seconds(t2 - t1);
        t.release += Seconds(t4 - t3);
    }
    return true;
}

/// Each part per object (named `what`), and the objects as items.
void ReportParts(benchmark::State& state, const PartTimes& t, double count, const char* what)
{
    const double objects = count * double(state.iterations());
    const std::string per = std::string("_ns_per_") + what;
    state.counters["load" + per] = t.load / objects * 1e9;
    state.counters["frame" + per] = t.frame / objects * 1e9;
    state.counters["free" + per] = t.release / objects * 1e9;
    state.SetItemsProcessed(int64_t(objects));
}

/// The sizes both take, timed by the clock on the wall (the frame's strips
/// run on threads of their own).
void SceneSizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("blocks")
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void BM_LargeScene(benchmark::State& state)
{
    MrvSetHeadless(TRUE);
    const long count = long(state.range(0));
    PartTimes t;
    if (TimeParts(
            state, Project(count), [&](CMRVScene& s) { return s.getCount() == count + 1; },
            [](CMRVScene&) {}, t))
        ReportParts(state, t, double(count), "object");
}
BENCHMARK(BM_LargeScene)->Apply(SceneSizes);

constexpr long kGardenPlants = 100000;

/// The project of the default landscape (1000 units square) whose one area
/// holds about 100,000 instances of one small plant (two stumps), and a
/// camera over it; the plant is stored beside the project.
const std::string& GardenProject()
{
    static std::string path;
    if (!path.empty())
        return path;
    const std::string sample = Folder().file("tree.obj");
    auto plant = gardentest::GardenTree(RGB_Color(60, 170, 70));
    auto* trees = new TreeContents;
    if (!GObjectPlace(sample.c_str(), 1).put(plant.get()) ||
        !trees->check_object(GObjectPlace(sample.c_str(), 1), plant.get()))
    {
        GStreamable::destroy(trees);
        return path;
    }
    trees->get_locations()->insert(new GObjectPlace(sample.c_str(), 1));
    trees->get_boxes()->insert(new GBox(plant->bounding_box()));
    trees->register_samples(true);
    trees->create_common_items();
    // 10^6 square units over 10^5 plants.
    trees->set_distance(std::sqrt(1e6 / double(kGardenPlants)));
    CMRVScene scene;
    ZMatrix* terrain = CMrv20App::MakeLandscape();
    AreaEditBehaviour::Of(terrain)->get_areas()->area_at(0)->add_contents(trees);
    scene.insert(terrain);
    path = Folder().file("garden.mrv");
    SaveWithCamera(scene, Vector3D(-600, -600, 300), Vector3D(0, 0, 0), "garden.bmp", path);
    return path;
}

/// The plants of the tree contents of the scene's terrains.
long GardenPlants(CMRVScene& scene)
{
    long plants = 0;
    for (long i = 0; i < scene.getCount(); ++i)
        if (AreaEditBehaviour* b = AreaEditBehaviour::Of(g_cast<ZMatrix>(scene.at(i))))
            for (int a = 0; a < b->get_areas()->getCount(); ++a)
            {
                Area* area = b->get_areas()->area_at(a);
                for (int c = 0; c < area->get_contents_count(); ++c)
                    if (auto* t = g_cast<TreeContents>(area->get_contents(c)))
                        plants += t->get_seedlings_count();
            }
    return plants;
}

/// Load, one frame (which seeds the area and draws its plants) and free,
/// per plant.
void BM_LargeGarden(benchmark::State& state)
{
    MrvSetHeadless(TRUE);
    const std::string& path = GardenProject();
    if (path.empty())
    {
        state.SkipWithError("the sample plant is not stored");
        return;
    }
    long plants = 0;
    PartTimes t;
    if (!TimeParts(
            state, path, [](CMRVScene&) { return true; },
            [&](CMRVScene& s) { plants = GardenPlants(s); }, t))
        return;
    if (plants < kGardenPlants / 2)
    {
        state.SkipWithError("the area holds too few plants");
        return;
    }
    state.counters["plants"] = double(plants);
    ReportParts(state, t, double(plants), "plant");
}
BENCHMARK(BM_LargeGarden)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

/// `count` small blocks on the same grid, as the demo makes its blocks:
/// polygon meshes of six faces under a constant colour and a Phong shader.
void InsertDemoBlocks(CMRVScene& scene, long count)
{
    for (long i = 0; i < count; ++i)
        scene.insert(demo::MakeBlock("Block", double(i % 1000) * 0.3 - 150,
                                     double(i / 1000 % 1000) * 0.3 - 150, 0, 0.1, 0.1,
                                     RGB_Color(20, 120, 30), RGB_Color(40, 240, 60)));
}

/// The stored demo with `count` blocks on a grid beside its own objects,
/// written once a size (0: the demo as it is stored, written again).
const std::string& DemoProject(long count)
{
    static std::map<long, std::string> written;
    std::string& path = written[count];
    if (!path.empty())
        return path;
    // The demo's camera names the JPEG writer: the project reads only with
    // the codec loaded.
    static GDynamicLinkLibrary codec(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    CMRVScene scene;
    if (!scene.loadProject(MRV_STORED_DEMO))
        return path;
    InsertDemoBlocks(scene, count);
    path = Folder().file("demo" + std::to_string(count) + ".mrv");
    ofpstream os(path.c_str(), IO_Write | IO_Create);
    scene.save_desktop(os);
    return path;
}

/// The calling thread's processor time in seconds: loading and freeing run
/// on this thread, and the machine's other work does not count.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// The demo and its blocks (meshes, as its own three are) loaded by the
/// application's document and freed, each part timed per block beyond the
/// demo's own, in the thread's
/// processor time: each iteration loads and frees the demo alone, then the
/// demo with its blocks, and the least time of each part over the
/// iterations is taken off the other's. Beside them the heap a block takes while
/// the scene is loaded (the memory the heap keeps after a free, and the
/// scene of the project made before, stay resident and would hide the
/// process's own figure).
void BM_DemoWithBlocks(benchmark::State& state)
{
    MrvSetHeadless(TRUE);
    const long count = long(state.range(0));
    const std::string& demo = DemoProject(0);
    const std::string& path = DemoProject(count);
    if (demo.empty() || path.empty())
    {
        state.SkipWithError("the demo does not load");
        return;
    }
    constexpr double kNone = 1e30;
    PartTimes with{kNone, 0, kNone}, without{kNone, 0, kNone};
    double heap = 0;
    for (auto _ : state)
    {
        double heapWithout = 0;
        for (PartTimes* t : {&without, &with})
        {
            const double t0 = ThreadSeconds();
            auto scene = std::make_unique<CMRVScene>();
            if (!scene->loadProject((t == &with ? path : demo).c_str()))
            {
                state.SkipWithError("the project does not read back whole");
                return;
            }
            const double t1 = ThreadSeconds();
            const double inUse = double(MrvHeapBytesInUse());
            if (t == &without)
                heapWithout = inUse;
            else
                heap = (inUse - heapWithout) / double(count);
            scene.reset();
            const double t2 = ThreadSeconds();
            t->load = std::min(t->load, t1 - t0);
            t->release = std::min(t->release, t2 - t1);
        }
    }
    state.counters["load_ns_per_block"] = (with.load - without.load) / double(count) * 1e9;
    state.counters["free_ns_per_block"] = (with.release - without.release) / double(count) * 1e9;
    state.counters["heap_bytes_per_block"] = heap;
    state.counters["ns_per_block"] =
        (with.load + with.release - without.load - without.release) / double(count) * 1e9;
    state.SetItemsProcessed(int64_t(count) * int64_t(state.iterations()));
}
BENCHMARK(BM_DemoWithBlocks)->Arg(1000)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWithBlocks)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWithBlocks)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

/// The plain loop's object: a block's corner, edges and colour.
struct PlainBlock
{
    uint32_t id;
    double corner[3], edges[9];
    uint8_t color[3];
};

void BM_LargeSceneAnchor(benchmark::State& state)
{
    const long count = long(state.range(0));
    // Each record: its identity, its class name, its fields.
    static const char kName[] = "Box3D";
    std::vector<char> bytes;
    for (long i = 0; i < count; ++i)
    {
        PlainBlock b{uint32_t(i + 1),
                     {double(i % 1000) * 0.3 - 150, double(i / 1000) * 0.3, 0},
                     {0.1, 0, 0, 0, 0.1, 0, 0, 0, 0.1},
                     {20, 120, 30}};
        const char* p = reinterpret_cast<const char*>(&b);
        bytes.insert(bytes.end(), kName, kName + sizeof kName);
        bytes.insert(bytes.end(), p, p + sizeof b);
    }
    for (auto _ : state)
    {
        std::unordered_map<uint32_t, PlainBlock*> registry;
        const char* at = bytes.data();
        for (long i = 0; i < count; ++i)
        {
            if (std::strcmp(at, kName) != 0)
            {
                state.SkipWithError("a record of another class");
                return;
            }
            at += sizeof kName;
            auto* b = new PlainBlock;
            std::memcpy(b, at, sizeof *b);
            at += sizeof *b;
            registry.emplace(b->id, b);
        }
        benchmark::DoNotOptimize(registry.size());
        for (auto& [id, b] : registry)
            delete b;
    }
    state.SetItemsProcessed(int64_t(count) * int64_t(state.iterations()));
}
BENCHMARK(BM_LargeSceneAnchor)->Apply(SceneSizes);

const mrvbench::RatioLine kLines[] = {
    {"project of 1,000 blocks: load, frame, free", "BM_LargeScene/blocks:1000/real_time",
     "BM_LargeSceneAnchor/blocks:1000/real_time"},
    {"project of 10,000 blocks: load, frame, free", "BM_LargeScene/blocks:10000/real_time",
     "BM_LargeSceneAnchor/blocks:10000/real_time"},
    {"project of 100,000 blocks: load, frame, free", "BM_LargeScene/blocks:100000/real_time",
     "BM_LargeSceneAnchor/blocks:100000/real_time"},
    {"area of 100,000 plants: load, frame, free", "BM_LargeGarden/iterations:2/real_time",
     "BM_LargeSceneAnchor/blocks:100000/real_time"},
};

const mrvbench::CounterLine kDemoLines[] = {
    {"the demo and 10,000 blocks: load and free", "ns_per_block",
     "BM_DemoWithBlocks/10000/iterations:5", "BM_DemoWithBlocks/1000/iterations:9",
     "x a block's time beside 1,000 (goal 1.5)"},
    {"the demo and 100,000 blocks: load and free", "ns_per_block",
     "BM_DemoWithBlocks/100000/iterations:3", "BM_DemoWithBlocks/1000/iterations:9",
     "x a block's time beside 1,000 (goal 1.5)"},
    {"the demo and 100,000 blocks: load", "load_ns_per_block",
     "BM_DemoWithBlocks/100000/iterations:3", "BM_DemoWithBlocks/1000/iterations:9",
     "x a block's time beside 1,000 (goal 1.5)"},
    {"the demo and 100,000 blocks: free", "free_ns_per_block",
     "BM_DemoWithBlocks/100000/iterations:3", "BM_DemoWithBlocks/1000/iterations:9",
     "x a block's time beside 1,000 (goal 1.5)"},
};
} // namespace
