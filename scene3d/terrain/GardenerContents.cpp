// The seeding, drawing and record of gardener contents (declared with the
// contents in areas/Contents.h): they reach the meshes, the terrains and
// the movie controller, which live above the areas.
#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/MovieController.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/Locks.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "math/Random.h"
#include "render/GRenderer.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/terrain/Seedling.h"
#include "scene3d/terrain/ZMatrix.h"

#include <cmath>
#include <memory>

G_IMPLEMENT_META_BUILDER(GardenerContents, Contents, &g_h3DModule,
                         &::G3DStreamBuilder<GardenerContents>)

namespace
{
const uint8_t kGardenerVersion = 7;
const RGB_Color kWireframeColor(0, 128, 0);
const unsigned kBuildingGardenText = 12110;
const unsigned kBuildGardenCountText = 12111;
const unsigned kEmptyContentsText = 12112;
// Region points are chart coordinates times 10000; the factor back is the
// single-precision constant, multiplied in double precision, so that a
// region over the whole square is a little smaller than the square.
const float kRegionPointScale = 0.0001f;
const double kLargestFloat = 3.4028234663852886e38;

/// Serialises the rebuilding of gardens, and the swap of a garden for a
/// new one, over the whole process.
GCriticalSection& GardenLock()
{
    // The pointer is static but the section is not deleted, so contents destroyed during program
    // shutdown can still take the lock. The lock must be re-entrant: build_garden() takes it again
    // on a thread that already holds it in gl_draw_garden() or draw_garden().
    static GCriticalSection* const section = new GCriticalSection;
    return *section;
}

using DistanceTrack = OwnerBoundTrack<GSUSDoubleAnimationTrack, GardenerContents>;
using ReflectionsTrack = OwnerBoundTrack<GDoubleAnimationTrack, GardenerContents>;
} // namespace

GardenerContents::GardenerContents()
    : m_wireframeColor(kWireframeColor), m_seed(int32_t(Random_Long::MagicNumber))
{
    // Tracks and callbacks are not part of the initialiser list, so both constructors have to set
    // them up here.
    make_tracks();
    register_callbacks();
}

GardenerContents::GardenerContents(StreamableInit init)
    : Contents(init), m_wireframeColor(kWireframeColor), m_seed(int32_t(Random_Long::MagicNumber))
{
    make_tracks();
    register_callbacks();
}

GardenerContents::~GardenerContents()
{
    // Callbacks go first, since they hold a raw pointer to this object and would otherwise run on
    // one half destroyed. The event, function and data must match those given in
    // register_callbacks().
    Area::UnRegisterCallback(Area::ReasonRegionChanged, &AreaChanged, this);
    ZMatrix::UnRegisterCallback(ZMatrix::skin_rebuilt, &TerrainChanged, this);
    MovieController::UnRegisterCallback(MovieController::frame_changed, &FrameChanged, this);
    // Declared outside the locked block, so that if this is the last reference the garden and its
    // seedlings are freed after the lock is released. Threads still drawing it keep their own
    // reference.
    std::shared_ptr<Garden> garden;
    {
        GSingleLock lock(GardenLock());
        garden.swap(m_garden);
    }
}

void GardenerContents::make_tracks()
{
    m_distanceTrack = std::make_unique<DistanceTrack>(
        *this, "GardenerContents_m_gdnParm_Distance_track",
        TrackAccessors<&GardenerContents::m_distance, &GardenerContents::m_distance>());
    // The switch travels through a track of doubles as 1.0 or 0.0. Reading back rounds to the
    // nearest whole number: 0.4 gives floor(0.9) = 0, off, and 0.5 gives floor(1.0) = 1, on.
    m_reflectionsTrack = std::make_unique<ReflectionsTrack>(
        *this, "GardenerContents_m_drawInReflections_track",
        [](const GardenerContents& c, ReflectionsTrack::Key& key)
        { key.value = c.m_drawInReflections ? 1.0 : 0.0; },
        [](GardenerContents& c, const ReflectionsTrack::Key& key)
        { c.m_drawInReflections = std::floor(key.value + 0.5) != 0 ? 1 : 0; });
}

void GardenerContents::register_callbacks()
{
    Area::RegisterCallback(Area::ReasonRegionChanged, &AreaChanged, this);
    ZMatrix::RegisterCallback(ZMatrix::skin_rebuilt, &TerrainChanged, this);
    MovieController::RegisterCallback(MovieController::frame_changed, &FrameChanged, this);
}

void GardenerContents::AreaChanged(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<GardenerContents*>(data);
    GSingleLock lock(GardenLock());
    // Here info is the area itself, while TerrainChanged() gets a pointer to a pointer. The lock
    // covers get_area() because the drawing threads change the area under it.
    if (info && info == self->get_area())
        self->set_dirty();
}

void GardenerContents::TerrainChanged(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<GardenerContents*>(data);
    // The info is dereferenced once more to reach the terrain. A null info, a terrain without an
    // area list and contents without an area all leave the garden as it is.
    ZMatrix* terrain = info ? *static_cast<ZMatrix**>(info) : nullptr;
    AreaCollection* areas = terrain ? terrain->get_areas_list() : nullptr;
    GSingleLock lock(GardenLock());
    Area* area = self->get_area();
    if (areas && area && areas->contains(area))
        self->set_dirty();
}

void GardenerContents::FrameChanged(GCallBackReason, void*, void* data)
{
    // A frame change is not filtered by area or terrain: it marks the garden for rebuilding at the
    // next draw, which then plants with the distance in force at that time.
    static_cast<GardenerContents*>(data)->set_dirty();
}

Area* GardenerContents::get_area() const
{
    // The cast is unchecked and relies on set_area() accepting nothing but an Area.
    return static_cast<Area*>(m_area.get());
}

void GardenerContents::set_area(Area* area)
{
    m_area = area;
}

int GardenerContents::get_seedlings_count() const
{
    GSingleLock lock(GardenLock());
    return m_garden ? m_garden->get_seedlings_count() : 0;
}

const Seedling& GardenerContents::get_seedling(int i) const
{
    GSingleLock lock(GardenLock());
    // A garden must exist and i must be within get_seedlings_count(). The lock ends on return, so
    // a caller that keeps the reference across a rebuild should hold get_garden() as well.
    return m_garden->get_seedling(i);
}

std::shared_ptr<Garden> GardenerContents::get_garden() const
{
    GSingleLock lock(GardenLock());
    // The returned copy shares ownership, so the garden survives a later swap for as long as the
    // caller keeps it.
    return m_garden;
}

SeedlingGenerator* GardenerContents::makeSeedlingGenerator()
{
    // The caller owns the generator. build_garden() takes a null one as nothing to plant and
    // returns false.
    return new SeedlingGenerator(this);
}

long GardenerContents::seedlings_number(RenderableMesh* mesh, Vector2D& upper, Vector2D& lower,
                                        PointArray* points)
{
    if (!mesh)
        return 0;
    Vector2D a, b;
    mesh->get_min_max_st(a, b);
    // A ProjectableMesh has the region's bounds cut to its own parametric range. On other meshes
    // the region may run past the range, and build_garden() brings such points back by one period.
    const bool clamped = g_cast<ProjectableMesh>(mesh) != nullptr;
    const Vector2D lo(std::min(a.x, b.x), std::min(a.y, b.y));
    const Vector2D hi(std::max(a.x, b.x), std::max(a.y, b.y));
    if (clamped)
    {
        // The bounds start inverted, the upper at the low end and the lower at the high end, so
        // that the first point sets both.
        upper = lo;
        lower = hi;
    }
    else
    {
        upper = Vector2D(-kLargestFloat, -kLargestFloat);
        lower = Vector2D(kLargestFloat, kLargestFloat);
    }
    const int count = points ? points->count() : 0;
    for (int i = count; i-- > 0;)
    {
        // Scaling in double precision keeps the small shortfall of the single-precision factor; a
        // float product could round it away.
        const double ps = double((*points)[i].x) * double(kRegionPointScale);
        const double pt = double((*points)[i].y) * double(kRegionPointScale);
        if (clamped)
        {
            upper.x = std::max(upper.x, std::min(ps, hi.x));
            upper.y = std::max(upper.y, std::min(pt, hi.y));
            lower.x = std::min(lower.x, std::max(ps, lo.x));
            lower.y = std::min(lower.y, std::max(pt, lo.y));
        }
        else
        {
            upper.x = std::max(upper.x, ps);
            upper.y = std::max(upper.y, pt);
            lower.x = std::min(lower.x, ps);
            lower.y = std::min(lower.y, pt);
        }
    }
    const double distance = m_distance;
    // The mesh's square is reduced to the share taken by the region's bounding box, then divided
    // by the distance squared. With a square of 100, a unit range, a box of 0.5 by 0.4 and a
    // distance of 2 this gives 100 * 0.2 / 4 = 5 candidates.
    const double candidates = mesh->get_mesh_square() * (upper.x - lower.x) * (upper.y - lower.y) /
                              (distance * distance * (b.x - a.x) * (b.y - a.y));
    // A zero distance or a zero parametric range makes the quotient infinite or not a number, and
    // the result is then 0, which build_garden() treats as nothing to plant.
    return std::isfinite(candidates) ? long(candidates) : 0;
}

void GardenerContents::swap_in_garden(std::shared_ptr<Garden> garden)
{
    GSingleLock lock(GardenLock());
    // The old garden moves into the parameter, which outlives the local lock, so its seedlings are
    // not freed while other threads wait.
    m_garden.swap(garden);
}

bool GardenerContents::build_garden(RenderableMesh* mesh)
{
    auto garden = std::make_shared<Garden>(mesh, this);
    // The new garden is swapped in whatever the pass gives: threads that
    // draw the old one keep it until they end, so none loses its seedlings
    // under it.
    struct SwapIn
    {
        GardenerContents& self;
        std::shared_ptr<Garden>& garden;
        ~SwapIn()
        {
            GSingleLock lock(GardenLock());
            self.m_garden.swap(garden);
        }
    };
    // A second reference to the new garden. The swap leaves the old garden in this one, while
    // `garden` goes on naming the new one for the insertions below. It is declared before the
    // guard, so it is still alive when the guard's destructor runs.
    std::shared_ptr<Garden> filled = garden;
    SwapIn swap{*this, filled};
    MsgBox::put_information("%s", GString(g_h3DModule, kBuildingGardenText).c_str());
    Area* area = get_area();
    Polyangle* region = area ? area->get_region() : nullptr;
    std::unique_ptr<PointArray> points(region ? region->get_point_array() : nullptr);
    // On this and the other failing exits an empty garden is swapped in and the dirty flag stays
    // as it was.
    if (!points)
        return false;
    Vector2D upper, lower;
    const long n = seedlings_number(mesh, upper, lower, points.get());
    Vector2D min, max;
    if (mesh)
        mesh->get_min_max_st(min, max);
    const double width = max.x - min.x, height = max.y - min.y;
    if (n <= 0)
        return false;
    MsgBox::put_information(GString(g_h3DModule, kBuildGardenCountText).c_str(), n);
    // Both coordinates draw from streams derived from the stored seed, so the same seed and bounds
    // repeat the same candidates. The multiplication is unsigned, so a large seed wraps instead of
    // overflowing.
    const uint32_t seed = uint32_t(m_seed);
    RandomVec2D candidates(StreamSeed(seed), StreamSeed(7u * seed), upper.x, upper.y, lower.x,
                           lower.y);
    std::unique_ptr<SeedlingGenerator> generator(makeSeedlingGenerator());
    if (!generator)
    {
        MsgBox::put_information("%s", GString(g_h3DModule, kEmptyContentsText).c_str());
        return false;
    }
    // The count n is of candidates over the bounding box, not of seedlings: those outside the
    // region are dropped, and so are those that fail their conditions.
    for (long i = 0; i < n; ++i)
    {
        Vector2D p = candidates.current();
        if (points->contains(float(p.x), float(p.y)))
        {
            // The generator advances just for candidates inside the region, so the shape of the
            // region also decides which seedling lands where.
            generator->do_next();
            std::unique_ptr<Seedling> seedling(generator->current());
            // The shift comes after the region test, because the region is given in unwrapped
            // coordinates. With a range of 0 to 1, 1.2 becomes 0.2 and -0.1 becomes 0.9; a point
            // more than one period outside would stay outside.
            if (p.x < min.x)
                p.x += width;
            else if (p.x > max.x)
                p.x -= width;
            if (p.y < min.y)
                p.y += height;
            else if (p.y > max.y)
                p.y -= height;
            seedling->settle(mesh, p);
            // The conditions are checked on the settled seedling, so settle() must come first. An
            // accepted seedling passes to the garden; a refused one is freed by its unique_ptr.
            if (seedling->check_conditions())
                garden->insertSeedling(seedling.release());
        }
        candidates.do_next();
    }
    // Cleared at the end of a full pass, so that a pass that gave up is tried again at the next
    // draw.
    m_dirty.store(false, std::memory_order_release);
    return true;
}

void GardenerContents::gl_draw_garden(GRenderer& renderer, RenderableMesh* mesh, Area* area)
{
    if (!get_enabled())
        return;
    std::shared_ptr<Garden> garden;
    {
        // The lock is held over both the check and the rebuild, so two drawing threads cannot
        // rebuild the same garden at once. Drawing then uses a shared copy outside the lock, and a
        // rebuild elsewhere does not have to wait for it.
        GSingleLock lock(GardenLock());
        set_area(area);
        if ((get_dirty() || !m_garden || !m_garden->get_mesh()) && !build_garden(mesh))
            return;
        garden = m_garden;
    }
    garden->gl_draw(renderer);
    MsgBox::put_information();
}

void GardenerContents::draw_garden(GRenderer& renderer, RendererType type, RenderableMesh* mesh,
                                   Area* area)
{
    if (!get_enabled())
        return;
    std::shared_ptr<Garden> garden;
    {
        GSingleLock lock(GardenLock());
        if (get_area() != area)
            set_area(area);
        if ((get_dirty() || !m_garden || !m_garden->get_mesh()) && !build_garden(mesh))
            return;
        garden = m_garden;
    }
    // Renderer types ordered before OpenGL get the common materials for the length of the draw,
    // and set_old_materials() must follow. The early returns above come before the loan, so they
    // leave nothing to restore.
    const bool lend = int(type) < int(RendererType::OpenGL);
    if (lend)
        set_common_materials(renderer, type);
    garden->draw(renderer, type);
    if (lend)
        set_old_materials();
    MsgBox::put_information();
}

Contents* GardenerContents::Clone()
{
    return static_cast<Contents*>(clone(true));
}

void GardenerContents::set_parameters()
{
    Contents::set_parameters();
    // The parameters decide where seedlings stand, so the present garden is out of date.
    set_dirty();
}

void GardenerContents::write(opstream& os)
{
    // The order and widths here are what read() expects for version 7. A new field goes at the
    // end, with a higher version and a matching test in read().
    os.writeByte(kGardenerVersion);
    Contents::write(os);
    os << int(m_seed) << m_distance << m_wireframeColor;
    os.writeByte(uint8_t(m_castShadow));
    os << *m_distanceTrack;
    os.writeByte(uint8_t(m_drawInReflections));
    os << *m_reflectionsTrack;
    os.writeByte(uint8_t(m_flipboardsInReflections));
    os.writeByte(uint8_t(m_flipboardsForShadows));
    os.writeByte(get_enabled() ? 1 : 0);
    os << int(m_wireMode ? 1 : 0);
}

void GardenerContents::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kGardenerVersion)
        throw OldVersionOfClass_Exception(version, "GardenerContents");
    Contents::read(is);
    // Seed and distance go to locals and reach the members after the stream check, so a record cut
    // short here leaves both unchanged.
    const int32_t seed = int32_t(is.readDWord());
    float distance = 0;
    is >> distance;
    is.check();
    m_seed = seed;
    m_distance = float(distance * GSUSInfo::InputScale());
    if (version == 0)
    {
        // The height range of the first records: what it becomes is
        // refused when not finite on the next reading, so here too.
        float first = 0, second = 0;
        is >> first >> second;
        is.checkFinite({first, second});
        // Note the order: the second value read is passed first.
        applyMinMaxScale(second, first);
        m_wireframeColor = kWireframeColor;
        set_dirty();
        // Version 0 ends here, so the later fields keep the values they had.
        return;
    }
    is >> m_wireframeColor;
    // Each version added fields at the end: 1 the colour, 2 the shadow flag, 3 the distance track,
    // 4 the reflections flag and track, 5 the two flipboard flags, 6 the enabled flag, 7 the wire
    // mode. A version 4 record thus stops after the reflections track.
    if (version >= 2)
        m_castShadow = is.readByte() ? 1 : 0;
    if (version >= 3)
        is >> *m_distanceTrack;
    if (version >= 4)
    {
        m_drawInReflections = is.readByte() ? 1 : 0;
        is >> *m_reflectionsTrack;
    }
    if (version >= 5)
    {
        m_flipboardsInReflections = is.readByte() ? 1 : 0;
        m_flipboardsForShadows = is.readByte() ? 1 : 0;
    }
    if (version >= 6)
        set_enabled(is.readByte() != 0);
    if (version >= 7)
        m_wireMode = is.readDWord() != 0 ? 1 : 0;
    is.check();
    set_dirty();
}
