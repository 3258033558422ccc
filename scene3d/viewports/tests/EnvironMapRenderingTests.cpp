// Environment maps rendered from the scene: cube faces that show what each
// direction reaches, plane maps that mirror the scene in the water, the
// collector of the shaders a render list uses and the lock of their maps.
#include "scene3d/viewports/EnvironMapRendering.h"

#include "math/Projector.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/shaders/ShadingLight.h"
#include "scene3d/shaders/tests/ShadedSheets.h"
#include "scene3d/sky/Clouds.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewports/tests/EnvironMapScene.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>

using namespace envscene;

namespace
{
/// Opens the face rules to the tests.
class OpenedEnvironMap : public EnvironMapShader
{
public:
    using EnvironMapShader::CubeMapCoordinates;
    using EnvironMapShader::MajorAxis;
};

struct EnvironSceneScope
{
    EnvironSceneScope() { G3D_Object::SetScene(&scene); }
    ~EnvironSceneScope() { G3D_Object::SetScene(nullptr); }
    scenetest::Tree<G3D_Scene> scene;
};

struct EnvironAmbientScope
{
    explicit EnvironAmbientScope(const GFColor& c) { ShadingLight::Ambient(c); }
    ~EnvironAmbientScope() { ShadingLight::Ambient(saved); }
    GFColor saved = ShadingLight::Ambient();
};

void CountMapStarts(GCallBackReason, void*, void* data)
{
    ++*static_cast<int*>(data);
}

struct MapStartsCount
{
    MapStartsCount()
    {
        EnvironMapShader::RegisterCallback(EnvironMapShader::MapStarts, &CountMapStarts, &count);
    }
    ~MapStartsCount()
    {
        EnvironMapShader::UnRegisterCallback(EnvironMapShader::MapStarts, &CountMapStarts, &count);
    }
    int count = 0;
};

/// The colour of quadrant q of wall w of the room, distinct for all 24.
RGB_Color RoomColour(int wall, int quadrant)
{
    const int i = wall * 4 + quadrant;
    return RGB_Color(uint8_t(20 + 10 * i), uint8_t(250 - 10 * i), uint8_t((i % 3) * 120));
}

GFColor Exactly(const RGB_Color& c)
{
    return GFColor(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f);
}

/// Walls at ±5 on each axis, each in four quadrants by the signs of the
/// other two coordinates (in axis order).
void BuildRoom(G3D_Scene& scene)
{
    constexpr double kHalf = 5.0;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            for (int quadrant = 0; quadrant < 4; ++quadrant)
            {
                const int first = axis == 0 ? 1 : 0, second = axis == 2 ? 1 : 2;
                Vector3D origin, u, v;
                double* o = &origin.x;
                o[axis] = side == 0 ? kHalf : -kHalf;
                (&u.x)[first] = (quadrant & 2) ? -kHalf : kHalf;
                (&v.x)[second] = (quadrant & 1) ? -kHalf : kHalf;
                std::vector<Triangle> quad;
                AddQuad(quad, origin, u, v);
                scene.insert(Painted(quad, Exactly(RoomColour(axis * 2 + side, quadrant))));
            }
}
/// A small mirror at the scene's centre with a cube map made at the first
/// frame, and the view that looks at it.
template <class Map>
Map* MirrorAtTheCentre(G3D_Scene& scene, int resolution, TrianglesObject*& mirror)
{
    std::vector<Triangle> body;
    AddQuad(body, Vector3D(-0.3, -0.3, 0), Vector3D(0.6, 0, 0), Vector3D(0, 0.6, 0));
    mirror = new TrianglesObject(body);
    auto* shader = new Map;
    shader->SetResolution(resolution);
    shader->SetGenerate(EnvironMapShader::FirstFrame);
    *mirror + shader;
    scene.insert(mirror);
    return shader;
}

Projector MirrorView()
{
    Projector view;
    view.setProjectorInfo(LookAt(Vector3D(0, -3, 1), Vector3D(0, 0, 0), 64, 64, 1.0f));
    return view;
}

/// A lake's mirror put on `water`: a plane map, its light 0.1 ambient and
/// 0.9 mirrored.
EnvironMapShader* Mirror(TrianglesObject* water, EnvironMapShader::Generate generate,
                         uint16_t kind = EnvironMapShader::ZBuffer)
{
    auto* shader = new EnvironMapShader;
    shader->SetType(EnvironMapShader::PlaneMap);
    shader->SetGenerate(generate);
    shader->SetBufferKind(kind);
    shader->SetKa(0.1f);
    shader->SetKd(0);
    shader->SetKs(0.9f);
    *water + shader;
    return shader;
}
} // namespace

TEST(EnvironMapRendering, CubeFacesShowTheWallEachDirectionReachesAndRenderOnce)
{
    EnvironSceneScope s;
    BuildRoom(s.scene);
    TrianglesObject* mirror = nullptr;
    auto* shader = MirrorAtTheCentre<OpenedEnvironMap>(s.scene, 96, mirror);
    Projector view = MirrorView();

    MapStartsCount starts;
    shader->prepare_maps(mirror, view, RendererType::SoftwarePixel);
    EXPECT_EQ(starts.count, EnvironMapShader::kFaces);
    EXPECT_EQ(shader->GetGenerate(), EnvironMapShader::Never);
    EXPECT_FALSE(EnvironMapShader::IsBusy());

    std::mt19937 rng(17);
    std::normal_distribution<double> g;
    int tested = 0, right = 0;
    while (tested < 4000)
    {
        // Drawn from the last coordinate to the first, one a statement.
        const double rz = g(rng), ry = g(rng), rx = g(rng);
        const Vector3D r(rx, ry, rz);
        const double a[3] = {std::fabs(r.x), std::fabs(r.y), std::fabs(r.z)};
        const int axis = a[0] >= a[1] && a[0] >= a[2] ? 0 : (a[1] >= a[2] ? 1 : 2);
        const int first = axis == 0 ? 1 : 0, second = axis == 2 ? 1 : 2;
        // Away from the faces' edges and the quadrants' borders.
        if (std::max(a[first], a[second]) > 0.95 * a[axis] ||
            std::min(a[first], a[second]) < 0.05 * a[axis])
            continue;
        ++tested;
        const double* p = &r.x;
        const int wall = axis * 2 + (p[axis] < 0 ? 1 : 0);
        const int quadrant = (p[first] < 0 ? 2 : 0) + (p[second] < 0 ? 1 : 0);
        const int face = OpenedEnvironMap::MajorAxis(r);
        const PixelMap* map = shader->GetFace(face);
        ASSERT_NE(map, nullptr);
        int px = 0, py = 0;
        OpenedEnvironMap::CubeMapCoordinates(r, face, map->get_width(), map->get_height(), px, py);
        const RGB_Color seen = map->get_pixel(px, py), wanted = RoomColour(wall, quadrant);
        right += seen.red == wanted.red && seen.green == wanted.green && seen.blue == wanted.blue;
    }
    EXPECT_GE(right, tested * 995 / 1000);

    const PixelMap* up = shader->GetFace(EnvironMapShader::UP);
    shader->prepare_maps(mirror, view, RendererType::SoftwarePixel);
    EXPECT_EQ(starts.count, EnvironMapShader::kFaces);
    EXPECT_EQ(shader->GetFace(EnvironMapShader::UP), up);
}

// Plain boxes and groups draw nothing in software maps: the strips pass
// them by, and the faces are those of the room alone, bit for bit.
TEST(EnvironMapRendering, PlainBoxesAndGroupsLeaveTheFacesAsTheyAre)
{
    std::vector<std::vector<RGB_Color>> faces[2];
    for (int withBoxes = 0; withBoxes < 2; ++withBoxes)
    {
        EnvironSceneScope s;
        BuildRoom(s.scene);
        if (withBoxes)
        {
            auto* group = new G3D_Group;
            for (int i = 0; i < 50; ++i)
            {
                const GBox box(Vector3D(-4 + 0.15 * i, 1, -1), Vector3D(0.1, 0, 0),
                               Vector3D(0, 0.1, 0), Vector3D(0, 0, 0.1));
                if (i % 2)
                    group->insert(new Box3D(box, RGB_Color(250, 0, 0)));
                else
                    s.scene.insert(new Box3D(box, RGB_Color(250, 0, 0)));
            }
            s.scene.insert(group);
        }
        TrianglesObject* mirror = nullptr;
        auto* shader = MirrorAtTheCentre<EnvironMapShader>(s.scene, 32, mirror);
        Projector view = MirrorView();
        shader->prepare_maps(mirror, view, RendererType::SoftwarePixel);
        for (int f = 0; f < EnvironMapShader::kFaces; ++f)
        {
            const PixelMap* map = shader->GetFace(f);
            ASSERT_NE(map, nullptr);
            std::vector<RGB_Color>& pixels = faces[withBoxes].emplace_back();
            for (int y = 0; y < map->get_height(); ++y)
                for (int x = 0; x < map->get_width(); ++x)
                    pixels.push_back(map->get_pixel(x, y));
        }
    }
    ASSERT_EQ(faces[0].size(), faces[1].size());
    for (size_t f = 0; f < faces[0].size(); ++f)
        EXPECT_TRUE(faces[0][f] == faces[1][f]) << "face " << f;
}

// A one-sided grid that turns its back to the map's centre still shows in
// the map: an environment map sees the backs of surfaces.
TEST(EnvironMapRendering, AGridShowingItsBackToTheCentreIsInTheMap)
{
    EnvironSceneScope s;
    auto* grid = new ProjectableMesh(9, 9, -4.0f, -4.0f, 1.0f, 1.0f);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            grid->set(i, j, 3.0f);
    grid->set_double_sided(0);
    grid->set_calculate_shielding(true);
    const RGB_Color paint(40, 200, 120);
    grid->attach(new FlatColourShader(Exactly(paint)));
    s.scene.insert(grid);
    TrianglesObject* mirror = nullptr;
    auto* shader = MirrorAtTheCentre<EnvironMapShader>(s.scene, 32, mirror);
    Projector view = MirrorView();
    shader->prepare_maps(mirror, view, RendererType::SoftwarePixel);
    const PixelMap* up = shader->GetFace(EnvironMapShader::UP);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->get_pixel(up->get_width() / 2, up->get_height() / 2), paint);
}

// The water's picture shows the ball where a rendering of the ball mirrored
// below the surface shows it, on several rendering threads.
TEST(EnvironMapRendering, WaterShowsTheBallWhereTheMirroredBallIs)
{
    EnvironSceneScope s;
    EnvironAmbientScope dark(GFColor(0, 0, 0));
    const GFColor red(1, 0, 0);
    std::vector<Triangle> surface;
    AddQuad(surface, Vector3D(-40, -40, 0), Vector3D(80, 0, 0), Vector3D(0, 80, 0));
    auto* water = Painted(surface, GFColor(1, 1, 1));
    auto* shader = new EnvironMapShader;
    shader->SetType(EnvironMapShader::PlaneMap);
    shader->SetGenerate(EnvironMapShader::EveryFrame);
    shader->SetKa(0);
    shader->SetKd(0);
    shader->SetKs(1);
    *water + shader;
    auto* ball = Painted(Ball(Vector3D(0, 4, 3), 2), red);
    s.scene.insert(water);
    s.scene.insert(ball);
    std::unique_ptr<G3D_Object> mirrored(Painted(Ball(Vector3D(0, 4, -3), 2), red));

    const ProjectorInfo view = LookAt(Vector3D(0, -20, 10), Vector3D(0, 4, 0), 160, 120, 0.8f);
    const PixelMap picture = RenderObjects({water, ball}, view, 3);
    const PixelMap alone = RenderObjects({ball}, view, 1);
    const PixelMap below = RenderObjects({mirrored.get()}, view, 1);
    ASSERT_NE(shader->GetMap(), nullptr);

    const auto isRed = [](const PixelMap& m, int x, int y)
    {
        const RGB_Color c = m.get_pixel(x, y);
        return c.red > 128 && c.green < 60 && c.blue < 60;
    };
    long both = 0, either = 0, reflected = 0;
    for (int y = 0; y < view.getYResolution(); ++y)
        for (int x = 0; x < view.getXResolution(); ++x)
        {
            const bool a = isRed(picture, x, y) && !isRed(alone, x, y);
            const bool b = isRed(below, x, y);
            both += a && b;
            either += a || b;
            reflected += b;
        }
    ASSERT_GT(reflected, 200);
    EXPECT_GE(double(both), 0.95 * double(either));
}

TEST(EnvironMapRendering, CollectorFindsTheShadersOfShownObjectsAndAsked)
{
    EnvironSceneScope s;
    std::vector<Triangle> quad;
    AddQuad(quad, Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0));
    auto* shown = Painted(quad, GFColor(1, 1, 1));
    auto* hidden = Painted(quad, GFColor(1, 1, 1));
    auto* child = Painted(quad, GFColor(1, 1, 1));
    EnvironMapShader* onShown = new EnvironMapShader;
    EnvironMapShader* onHidden = new EnvironMapShader;
    EnvironMapShader* onChild = new EnvironMapShader;
    *shown + onShown;
    *hidden + onHidden;
    *child + onChild;
    shown->insert(child);
    hidden->set_state(GResponder::sfShown, false);
    s.scene.insert(shown);
    s.scene.insert(hidden);
    G3D_Object_List list;
    list.insert(shown);
    list.insert(hidden);

    const struct
    {
        unsigned long mode;
        std::vector<EnvironMapShader*> found;
    } cases[] = {
        {0, {onShown}},
        {G3D_ObjectListToRender::WithSubObjects, {onShown, onChild}},
        {G3D_ObjectListToRender::IgnoreState, {onHidden, onShown}},
        {G3D_ObjectListToRender::WithSubObjects | G3D_ObjectListToRender::IgnoreState,
         {onHidden, onShown, onChild}},
    };
    for (const auto& c : cases)
    {
        EnvironMapShaderCollector collector(list, c.mode);
        std::vector<EnvironMapShader*> found;
        EnvironMapShader* shader = nullptr;
        G3D_Object* object = nullptr;
        while (collector.next(shader, object))
        {
            found.push_back(shader);
            EXPECT_EQ(object, shader == onShown ? shown : (shader == onHidden ? hidden : child));
        }
        EXPECT_EQ(found, c.found) << c.mode;
    }

    {
        EnvironMapsLock lock(list, G3D_ObjectListToRender::WithSubObjects);
        EXPECT_EQ(onShown->maps_lock(), EnvironMapShader::LockRecord);
        EXPECT_EQ(onChild->maps_lock(), EnvironMapShader::LockRecord);
        EXPECT_EQ(onHidden->maps_lock(), EnvironMapShader::LockOff);
        lock.set_state(EnvironMapShader::LockReplay);
        EXPECT_EQ(onChild->maps_lock(), EnvironMapShader::LockReplay);
    }
    EXPECT_EQ(onShown->maps_lock(), EnvironMapShader::LockOff);
    EXPECT_EQ(onChild->maps_lock(), EnvironMapShader::LockOff);
}

// A locked plane map is kept per video field; replaying uses it without a
// rendering, and unlocking frees what the shader no longer shows.
TEST(EnvironMapRendering, LockedPlaneMapsAreKeptAndReplayed)
{
    EnvironSceneScope s;
    std::vector<Triangle> surface;
    AddQuad(surface, Vector3D(-10, -10, 0), Vector3D(20, 0, 0), Vector3D(0, 20, 0));
    auto* water = Painted(surface, GFColor(1, 1, 1));
    auto* shader = new EnvironMapShader;
    shader->SetType(EnvironMapShader::PlaneMap);
    shader->SetGenerate(EnvironMapShader::EveryFrame);
    *water + shader;
    s.scene.insert(water);
    s.scene.insert(Painted(Ball(Vector3D(0, 0, 3), 1, 8), GFColor(1, 0, 0)));
    Projector view;
    view.setProjectorInfo(LookAt(Vector3D(0, -20, 10), Vector3D(0, 0, 0), 48, 32, 0.8f));

    MapStartsCount starts;
    shader->maps_lock(EnvironMapShader::LockRecord);
    shader->prepare_maps(water, view, RendererType::SoftwarePixel);
    PixelMap* kept = shader->stored_plane_map(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(shader->GetMap(), kept);
    shader->maps_lock(EnvironMapShader::LockReplay);
    shader->prepare_maps(water, view, RendererType::SoftwarePixel);
    EXPECT_EQ(starts.count, 1);
    EXPECT_EQ(shader->GetMap(), kept);
    shader->maps_lock(EnvironMapShader::LockRecord);
    shader->prepare_maps(water, view, RendererType::SoftwarePixel);
    EXPECT_EQ(starts.count, 2);
    EXPECT_NE(shader->stored_plane_map(0), nullptr);
    shader->maps_lock(EnvironMapShader::LockOff);
    EXPECT_EQ(shader->stored_plane_map(0), nullptr);
    EXPECT_NE(shader->GetMap(), nullptr);
    // Unlocked, every preparation renders.
    shader->prepare_maps(water, view, RendererType::SoftwarePixel);
    EXPECT_EQ(starts.count, 3);
}

// A lake under a sky with a cloud layer mirrors a green hill behind it and
// a red ball over it; the picture is kept for the eye.
TEST(EnvironMapRendering, ALakeMirrorsTheHillAndTheBallUnderTheClouds)
{
    EnvironSceneScope s;
    auto* sky = new NewSkyWithClouds(1000.0f, 90.0f);
    s.scene.insert(sky);
    auto* layer = new Clouds;
    layer->setCloudsHeight(300.0f);
    s.scene.insert(layer);
    std::vector<Triangle> surface;
    AddQuad(surface, Vector3D(-60, -30, 0), Vector3D(120, 0, 0), Vector3D(0, 80, 0));
    auto* water = Painted(surface, GFColor(0.8f, 0.9f, 1.0f));
    Mirror(water, EnvironMapShader::EveryFrame);
    // A cone of a hill beyond the water, and the ball over it.
    std::vector<Triangle> hill;
    constexpr int kHillSides = 24;
    const Vector3D top(10, 70, 25);
    for (int i = 0; i < kHillSides; ++i)
    {
        const double a = 2 * std::numbers::pi * i / kHillSides,
                     b = 2 * std::numbers::pi * (i + 1) / kHillSides;
        hill.push_back({Vector3D(10 + 30 * std::cos(a), 70 + 20 * std::sin(a), 0),
                        Vector3D(10 + 30 * std::cos(b), 70 + 20 * std::sin(b), 0), top});
    }
    auto* mound = Painted(hill, GFColor(0.2f, 0.6f, 0.2f));
    auto* ball = Painted(Ball(Vector3D(-8, 10, 4), 3), GFColor(1, 0, 0));
    for (G3D_Object* o : {water, mound, ball})
        s.scene.insert(o);

    const ProjectorInfo view = LookAt(Vector3D(0, -40, 12), Vector3D(0, 20, 4), 320, 240, 0.9f);
    const PixelMap picture = RenderObjects({sky, water, mound, ball, layer}, view, 3);
    const PixelMap below = RenderObjects(
        {std::unique_ptr<G3D_Object>(Painted(Ball(Vector3D(-8, 10, -4), 3), GFColor(1, 0, 0)))
             .get()},
        view, 1);
    // Where the mirrored ball lies, the water shows red.
    long mirrored = 0, red = 0;
    for (int y = 0; y < view.getYResolution(); ++y)
        for (int x = 0; x < view.getXResolution(); ++x)
        {
            const RGB_Color b = below.get_pixel(x, y);
            if (b.red < 128 || b.green > 60)
                continue;
            ++mirrored;
            const RGB_Color c = picture.get_pixel(x, y);
            red += c.red > c.green + 40 && c.red > c.blue + 40;
        }
    ASSERT_GT(mirrored, 100);
    EXPECT_GE(red, mirrored * 9 / 10);
    EXPECT_TRUE(sheets::KeepForTheEye(picture, "shaders-water"));
}

TEST(EnvironMapRendering, AMapMadeEveryFrameIsDrawnWhereItsWaterLooksAndMirrorsAsAWholeMapDoes)
{
    // A pond much smaller than the view under a clouded sky, flat or
    // tilted (whose normals move its look-ups): its map made for the frame
    // is drawn only around the pond's reach, and the picture is the one a
    // whole map (made at the first frame) gives, to the byte.
    struct Frame
    {
        PixelMap picture;
        long drawn = 0, pixels = 0;
    };
    const ProjectorInfo view = LookAt(Vector3D(0, -40, 12), Vector3D(0, 20, 4), 320, 240, 0.9f);
    // `kept`: the map drawn every frame is kept after the frame ("Never")
    // and a second frame drawn with it.
    const auto frame =
        [&](EnvironMapShader::Generate generate, double rise, int kind, bool kept = false)
    {
        EnvironSceneScope s;
        auto* sky = new NewSkyWithClouds(1000.0f, 90.0f);
        s.scene.insert(sky);
        std::vector<Triangle> surface;
        AddQuad(surface, Vector3D(-6, 0, 0), Vector3D(12, 0, rise), Vector3D(0, 6, rise));
        auto* water = Painted(surface, GFColor(0.8f, 0.9f, 1.0f));
        EnvironMapShader* shader = Mirror(water, generate, uint16_t(kind));
        auto* ball = Painted(Ball(Vector3D(-2, 6, 4), 3), GFColor(1, 0, 0));
        auto* far = Painted(Ball(Vector3D(30, 60, 10), 6), GFColor(0, 0, 1));
        for (G3D_Object* o : {water, ball, far})
            s.scene.insert(o);
        Frame f{RenderObjects({sky, water, ball, far}, view, 3)};
        if (kept)
        {
            shader->SetGenerate(EnvironMapShader::Never);
            f.picture = RenderObjects({sky, water, ball, far}, view, 3);
        }
        if (const PixelMap* map = shader->GetMap())
            for (int y = 0; y < map->get_height(); ++y)
                for (int x = 0; x < map->get_width(); ++x, ++f.pixels)
                    f.drawn += map->get_rgba_direct(x, y).alpha != 0;
        return f;
    };
    for (const auto& [rise, kind] : {std::pair{0.0, int(EnvironMapShader::ZBuffer)},
                                     std::pair{3.0, int(EnvironMapShader::ZBuffer)},
                                     std::pair{3.0, int(EnvironMapShader::ABufferAntialiased)}})
    {
        SCOPED_TRACE(std::to_string(rise) + " rise, buffer kind " + std::to_string(kind));
        const Frame every = frame(EnvironMapShader::EveryFrame, rise, kind);
        const Frame whole = frame(EnvironMapShader::FirstFrame, rise, kind);
        ASSERT_EQ(whole.drawn, whole.pixels);
        EXPECT_GT(every.drawn, 0);
        EXPECT_LT(every.drawn, every.pixels / 2);
        long differing = 0;
        for (int y = 0; y < view.getYResolution(); ++y)
            for (int x = 0; x < view.getXResolution(); ++x)
                differing += every.picture.get_pixel(x, y) != whole.picture.get_pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
    // A windowed map that is kept is drawn whole before it is used so.
    const Frame kept =
        frame(EnvironMapShader::EveryFrame, 0.0, int(EnvironMapShader::ZBuffer), true);
    EXPECT_EQ(kept.drawn, kept.pixels);
}

namespace
{
/// A wall whose drawing into a map, once, holds until a picture's strip
/// has begun (when asked to), and a bar near the eye, which every strip of
/// the picture draws first, that tells when one has.
class HoldingWall : public TrianglesObject
{
public:
    HoldingWall(std::vector<Triangle> triangles, mrvtest::Latch& pictureBegun, bool opens,
                bool hold)
        : TrianglesObject(std::move(triangles)), m_pictureBegun(pictureBegun), m_opens(opens),
          m_hold(hold)
    {
    }
    void draw(GRenderer& r, RendererType type) override
    {
        if (m_opens && !EnvironMapShader::IsBusy())
            m_pictureBegun.open();
        else if (!m_opens && m_hold && EnvironMapShader::IsBusy() && !m_held.exchange(true))
            heldUntilPicture = m_pictureBegun.wait();
        TrianglesObject::draw(r, type);
    }
    bool heldUntilPicture = false;

private:
    mrvtest::Latch& m_pictureBegun;
    bool m_opens, m_hold;
    std::atomic<bool> m_held{false};
};
} // namespace

// A lake's map is drawn by the threads of the picture that looks it up,
// ahead of the picture's strips; a strip that reaches the water while the
// map is still drawn waits for it, so the picture is the same as when the
// map's strips end at once, on one thread, on three, and on more threads
// than the lake's map has strips.
TEST(EnvironMapRendering, WaterWaitsForItsMapDrawnBesideThePicture)
{
    const ProjectorInfo view = LookAt(Vector3D(0, -40, 12), Vector3D(0, 20, 4), 160, 120, 0.9f);
    const auto frame = [&](int threads, bool hold, bool& held)
    {
        EnvironSceneScope s;
        EnvironAmbientScope lit(GFColor(0.3f, 0.3f, 0.3f));
        mrvtest::Latch pictureBegun;
        std::vector<Triangle> surface, wall, bar;
        AddQuad(surface, Vector3D(-30, -10, 0), Vector3D(60, 0, 0), Vector3D(0, 40, 0));
        AddQuad(wall, Vector3D(-400, 200, -300), Vector3D(800, 0, 0), Vector3D(0, 0, 600));
        AddQuad(bar, Vector3D(-20, -30, 9.5), Vector3D(40, 0, 0), Vector3D(0, 0, 0.2));
        auto* water = Painted(surface, GFColor(0.8f, 0.9f, 1.0f));
        Mirror(water, EnvironMapShader::EveryFrame);
        auto* holding = new HoldingWall(wall, pictureBegun, false, hold);
        *holding + new FlatColourShader(GFColor(0.2f, 0.6f, 0.3f));
        auto* opening = new HoldingWall(bar, pictureBegun, true, false);
        *opening + new FlatColourShader(GFColor(0.5f, 0.5f, 0.5f));
        auto* ball = Painted(Ball(Vector3D(-2, 12, 5), 4), GFColor(1, 0, 0));
        const std::vector<G3D_Object*> objects{water, holding, opening, ball};
        for (G3D_Object* o : objects)
            s.scene.insert(o);
        PixelMap picture = RenderObjects(objects, view, threads);
        held = holding->heldUntilPicture;
        return picture;
    };
    for (int threads : {1, 3, 9})
    {
        bool held = false, unheld = false;
        const PixelMap quick = frame(threads, false, unheld);
        const PixelMap slow = frame(threads, threads > 1, held);
        EXPECT_EQ(held, threads > 1) << threads << " threads";
        long differing = 0, red = 0;
        for (int y = 0; y < view.getYResolution(); ++y)
            for (int x = 0; x < view.getXResolution(); ++x)
            {
                differing += quick.get_pixel(x, y) != slow.get_pixel(x, y);
                red += quick.get_pixel(x, y).red > 150 && quick.get_pixel(x, y).green < 80;
            }
        EXPECT_EQ(differing, 0) << threads << " threads";
        EXPECT_GT(red, 200) << threads << " threads";
    }
}
