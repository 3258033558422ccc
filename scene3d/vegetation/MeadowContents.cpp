/*
 * Connects one shared grass block to the gardener's seedling machinery and keeps it in step with
 * streams and animation. Drawing a garden first settles the block for the mesh under a lock; the
 * generator then hands out seedlings that point at that same block, and each builds a short-lived
 * Meadow from it to draw or to measure its box. Road detectors are kept per renderer, while the
 * grass block is shared by them all. Reading accepts older records and branches on their version
 * byte.
 */
#include "scene3d/vegetation/MeadowContents.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "math/GBox.h"
#include "math/Math.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/lines/RoadDetector.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/vegetation/Meadow.h"
#include "scene3d/vegetation/WindInTheGrass.h"

G_IMPLEMENT_META_BUILDER(MeadowContents, GardenerContents, &g_h3DModule,
                         &::G3DStreamBuilder<MeadowContents>)

namespace
{
// A patch is this many seedling distances across its radius.
constexpr double kPatchPerDistance = 1.5;
// The default picture, and the grass drawn when it is missing.
constexpr const char* kDefaultIcon = "MeadowContentsDefaultIcon.bmp";
constexpr int kIconStrokes = 15;
const RGB_Color kIconSky(0, 0, 128);

// A renderer's road probe in its local storage.
struct GrassRoadProbe : GRendererLocalStorageItem
{
    // Lives in the renderer's storage slot, so the seedlings drawn by one renderer reuse a single
    // detector.
    RoadDetector detector;
};
} // namespace

MeadowContents::MeadowContents() : patchRadius(kPatchPerDistance * get_distance())
{
    set_wireframe_color(m_grass.greenColor);
}

MeadowContents::MeadowContents(StreamableInit init)
    : GardenerContents(init), patchRadius(kPatchPerDistance * get_distance())
{
    set_wireframe_color(m_grass.greenColor);
}

MeadowContents::~MeadowContents() = default;

PixelMap* MeadowContents::get_representation_map()
{
    return m_grass.get_icon();
}

void MeadowContents::set_representation_map(PixelMap* map)
{
    clear_representation_map();
    m_grass.set_icon(map);
}

void MeadowContents::clear_representation_map()
{
    GardenerContents::clear_representation_map();
    m_grass.set_icon(nullptr);
}

PixelMap* MeadowContents::create_representation_map(const GPoint& size)
{
    PixelMap icon(0, 0, AbstractImage::RGB);
    if (GBitmapStretcher::LoadPixelMap(icon, kDefaultIcon))
        return PixelMapTools::Resize(icon, size.x, size.y, false);
    auto* drawn = new PixelMap(size.x, size.y, AbstractImage::RGB);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            drawn->set_rgb_direct(x, y, kIconSky);
    const double w = size.x, h = size.y;
    for (int i = 0; i < kIconStrokes; ++i)
    {
        // Declarators are evaluated left to right, so the four draws are always taken from the
        // generator in this order.
        const double r1 = Math::Rand(), r2 = Math::Rand(), r3 = Math::Rand(), r4 = Math::Rand();
        const RGB_Color c(uint8_t(64 * (1 + r3)), uint8_t(128 + 127 * r4), 0);
        // Strokes share a root at mid-width, three quarters down. On a 100 by 100 picture with r1
        // = r2 = 0.5 the line runs from (50, 75) to (50, 30).
        drawn->line(int(w / 2), int(3 * h / 4), int((0.2 + 0.6 * r1) * w), int(0.2 * (1 + r2) * h),
                    c, 0);
    }
    return drawn;
}

PlacingConditions MeadowContents::getPlacingConditions()
{
    return m_grass.get_placing_conditions();
}

void MeadowContents::go_to_frame(long frame, GAnimationTrack::Field field)
{
    GardenerContents::go_to_frame(frame, field);
    m_grass.go_to_frame(frame, field);
    if (WindInTheGrass* wind = m_grass.get_wind())
        wind->go_to_frame(frame, field);
}

// Looks in this renderer's slot first and fills it on a miss, so renderers working at once do not
// share a detector.
RoadDetector* MeadowContents::road_detector(GRenderer& renderer)
{
    auto* probe = static_cast<GrassRoadProbe*>(m_roadSlot.get(renderer));
    if (!probe)
    {
        probe = new GrassRoadProbe;
        m_roadSlot.set(renderer, probe);
    }
    return &probe->detector;
}

void MeadowContents::draw_garden(GRenderer& renderer, RendererType type, RenderableMesh* mesh,
                                 Area* area)
{
    {
        // The inner scope releases the lock before the garden is drawn; holding it longer would
        // make threads draw one after another.
        std::lock_guard<std::mutex> lock(m_settleLock);
        m_grass.settle(mesh);
    }
    GardenerContents::draw_garden(renderer, type, mesh, area);
}

SeedlingGenerator* MeadowContents::makeSeedlingGenerator()
{
    // The radius is copied here, so a later change of patchRadius reaches only generators made
    // afterwards.
    return new GrassSeedlingGenerator(this, &m_grass, float(patchRadius));
}

void MeadowContents::write(opstream& os)
{
    // The order must match read(), which takes the version byte first and skips the constant 1
    // after the radius.
    os.writeByte(version);
    GardenerContents::write(os);
    m_grass.write(os);
    os << patchRadius << int(1) << m_patchRadiusTrack;
}

void MeadowContents::read(ipstream& is)
{
    const uint8_t a = is.readByte();
    is.check();
    if (a > version)
        throw OldVersionOfClass_Exception(a, "MeadowContents");
    GardenerContents::read(is);
    // Records below version 3 begin with an icon file name, which is read only to move the stream
    // on and then dropped, followed by the grass in its older form.
    if (a < 3)
    {
        GFile icon;
        is >> icon;
        m_grass.load(is);
    }
    else
        m_grass.read(is);
    if (a >= 1)
    {
        double radius = 0;
        is >> radius;
        // Checked before the radius is used, so a failed read does not reach patchRadius.
        is.check();
        patchRadius = radius * GSUSInfo::InputScale();
    }
    else
        patchRadius = kPatchPerDistance * get_distance();
    // A version 2 record has this integer but no track; the track follows only from version 4.
    if (a > 1)
        is.readDWord();
    if (a > 3)
        is >> m_patchRadiusTrack;
    is.check();
    // The constructor took this colour from the default grass, so it is set again from the grass
    // just read.
    set_wireframe_color(m_grass.greenColor);
}

// --- seedlings ------------------------------------------------------------------------------

void GrassSeedling::settle(RenderableMesh* mesh, const Vector2D& point)
{
    Seedling::settle(mesh, point);
    // Writes only on a change: once draw_garden has settled the same mesh, drawing threads merely
    // compare here.
    if (mesh != m_grass->get_mesh())
        m_grass->set_mesh(mesh);
}

double GrassSeedling::getHeight()
{
    return m_grass->compute_mean_height();
}

GBox GrassSeedling::bounding_box(G3D_Object*, const Matrix3D&)
{
    // Dividing by the mesh scale turns the radius into mesh parameters: radius 5 at scale 10 gives
    // 0.5. No detector is passed, as the meadow is only measured.
    Meadow meadow(m_patchRadius / m_grass->meshScale, m_point, m_grass, nullptr);
    return meadow.bounding_box();
}

void GrassSeedling::draw(GRenderer& renderer, RendererType type)
{
    if (renderer.interrupted())
        return;
    if (int(type) < int(RendererType::OpenGL))
    {
        Seedling::draw(renderer, type);
        return;
    }
    auto* contents = static_cast<MeadowContents*>(m_contents);
    Meadow meadow(m_patchRadius / m_grass->meshScale, m_point, m_grass,
                  contents->road_detector(renderer));
    // Must come before the draw, because a meadow without an area treats every point as inside.
    meadow.set_area(contents->get_area());
    meadow.draw(renderer, type);
}

Seedling* GrassSeedlingGenerator::current()
{
    return new GrassSeedling(static_cast<MeadowContents*>(m_contents), m_grass, m_patchRadius);
}
