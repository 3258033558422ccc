/*
 * Blends clouds over a sample's colour along the eye ray, and moves the list of clouds between
 * threads as a flat byte record. Elements are added and sorted first, because the blending relies
 * on their order; packing writes each cloud's parameters, and unpacking checks them all before it
 * replaces the filter's clouds. Unpacked clouds get their voxels from one process-wide cache,
 * which builds a grid under its lock the first time a key is asked for. Three parts share the
 * record layout and must change together: the size formula, the writer and reader, and the byte
 * ranges blanked in the cache key.
 */
#include "plugins/Stormcell/StormcellFilter.h"

#include "math/Math.h"
#include "math/Projector.h"
#include "render/GRenderingFilter.h"
#include "scene3d/lights/ShadowMaskCommon.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace
{
// Copies bytes in the host's own order and needs no alignment. The width comes from T, so callers
// cast integers to int32_t to keep the layout fixed.
template <class T> void Put(char*& at, const T& v)
{
    std::memcpy(at, &v, sizeof v);
    at += sizeof v;
}

template <class T> T Get(const char*& at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
    return v;
}

// A profile point takes two doubles and a light direction three: 5 points and 1 light give 200 +
// 80 + 24 = 304 bytes.
long RecordSize(long points, long lights)
{
    return Stormcell::RecordBytes + 16 * points + 24 * lights;
}

/// Clouds built from packed records, by their bytes (placement and
/// distance left out): the voxels of given parameters and frame are made
/// once a process. A few are kept, no more voxels than one grid may have.
class VoxelCache
{
public:
    static VoxelCache& Get()
    {
        // Allocated once and never deleted, so no cached cloud is destroyed while the process
        // shuts down.
        static VoxelCache* cache = new VoxelCache;
        return *cache;
    }

    /// Fills `cloud`'s voxels, building them under the lock when no cloud
    /// of that key was built before.
    void fill(const std::string& key, Cumulonimbus& cloud)
    {
        // Held through building and copying: a second thread that wants the same key waits and
        // then finds the grid, and no entry can be evicted while its voxels are being copied.
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_clouds.find(key);
        if (it == m_clouds.end())
        {
            auto built = std::make_unique<Cumulonimbus>(Cumulonimbus::Detached{});
            copy_parameters(cloud, *built);
            built->prepare_cloud(false);
            // The kept voxels stay within one grid's budget (and a few
            // clouds): the oldest go first.
            const long count = built->get_cloud_shader().get_mngr().get_count();
            // Age counts from building, since a hit does not move its key back in the order. With
            // 10,000,000 voxels kept, a new grid of 8,000,000 would pass the limit of 16,777,216,
            // so old grids are dropped until it fits. An emptied list ends the loop.
            while (!m_order.empty() && (m_order.size() >= kKept ||
                                        m_voxels + count > MultipleScatteringShader::MaxVoxels))
            {
                auto oldest = m_clouds.find(m_order.front());
                m_voxels -= oldest->second->get_cloud_shader().get_mngr().get_count();
                m_clouds.erase(oldest);
                m_order.erase(m_order.begin());
            }
            // The map, the order list and the voxel total change together; eviction looks up the
            // front key without a check and relies on this.
            m_voxels += count;
            it = m_clouds.emplace(key, std::move(built)).first;
            m_order.push_back(key);
        }
        cloud.get_cloud_shader().copy_voxels_from(it->second->get_cloud_shader());
        cloud.mark_built();
    }

private:
    static constexpr size_t kKept = 8;

    // Leaves out placement and distance, just as the key does. A parameter that affects the voxels
    // has to be both copied here and present in the record, or clouds that differ in it would
    // share one grid.
    static void copy_parameters(const Cumulonimbus& from, Cumulonimbus& to)
    {
        to.set_imax(from.get_imax());
        to.set_jmax(from.get_jmax());
        to.set_kmax(from.get_kmax());
        to.set_spheres_number(from.get_spheres_number());
        to.set_random_seed(from.get_random_seed());
        to.set_swirling_coeff(from.get_swirling_coeff());
        to.set_curr_frame(from.get_curr_frame());
        const SimpleSpline& s = from.get_spline();
        to.get_spline().set_points_num(s.get_points_num());
        for (int i = 0; i < s.get_points_num(); ++i)
        {
            double x = 0, y = 0;
            s.get_point(i, x, y);
            to.get_spline().set_point(i, x, y);
        }
        to.get_spline().coeff();
        const MultipleScatteringShader& a = from.get_cloud_shader();
        MultipleScatteringShader& b = to.get_cloud_shader();
        b.set_asymmetry(a.get_asymmetry());
        b.set_fading(a.get_fading());
        b.set_albedo(a.get_albedo());
        b.set_initial_flux(a.get_initial_flux());
        b.set_cloud_color(a.get_cloud_color());
        b.set_ambient_color(a.get_ambient_color());
        // Empties the list so that the record added in round i has index i; with a record left
        // over, set_dir_to_light would change the wrong one.
        b.remove_all_lights();
        for (int i = 0; i < a.get_sources_count(); ++i)
        {
            b.add_direction(a.get_dir_to_light(i));
            b.set_dir_to_light(i, a.get_dir_to_light(i));
        }
    }

    std::mutex m_lock;
    std::map<std::string, std::unique_ptr<Cumulonimbus>> m_clouds;
    std::vector<std::string> m_order;
    long m_voxels = 0;
};
} // namespace

// An element without a cloud equals nothing, itself included.
bool CloudFilterElement::operator==(const CloudFilterElement& o) const
{
    const Cumulonimbus *a = cloud.get(), *b = o.cloud.get();
    return a && b && a->get_dist_to_eye() == b->get_dist_to_eye();
}

// Reversed on purpose: at distances 300 and 100 the first counts as less, so an ascending sort
// puts the farthest cloud in front.
bool CloudFilterElement::operator<(const CloudFilterElement& o) const
{
    const Cumulonimbus *a = cloud.get(), *b = o.cloud.get();
    return a && b && a->get_dist_to_eye() > b->get_dist_to_eye();
}

Stormcell::Stormcell()
{
    m_registered = ShadowMaskCommon::RegisterCallback(GAnyReason, &ShadowMaskCall, this);
}

// Registers no callback, so m_registered stays false and the destructor has nothing to unregister.
Stormcell::Stormcell(GClassID id) : ABE_Kind(id) {}

// The copy refers to the same clouds but owns none and is not registered, so its destructor
// neither deletes nor unregisters. Its shadow flag is a snapshot that no callback updates.
Stormcell::Stormcell(const Stormcell& o)
    : ABE_Kind(o), m_elements(o.m_elements), m_destroy(o.m_destroy),
      m_render_shadow(o.m_render_shadow.load())
{
}

Stormcell& Stormcell::operator=(const Stormcell& o)
{
    ABF::operator=(o);
    m_elements = o.m_elements;
    m_destroy = o.m_destroy;
    m_render_shadow = o.m_render_shadow.load();
    return *this;
}

Stormcell::~Stormcell()
{
    if (m_registered)
        ShadowMaskCommon::UnRegisterCallback(GAnyReason, &ShadowMaskCall, this);
    // The clouds of an unpacked filter are its own and were made off the
    // scene: they go with it at once.
    for (Cumulonimbus* c : m_owned)
        delete c;
}

void Stormcell::ShadowMaskCall(GCallBackReason reason, void*, void* data)
{
    // Reason 0 turns the flag on and every other reason turns it off; modify reads it, possibly on
    // another thread, hence the atomic.
    static_cast<Stormcell*>(data)->m_render_shadow = reason == 0;
}

ABE* Stormcell::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    return static_cast<ABF*>(new Stormcell);
}

void Stormcell::add_cloud(Cumulonimbus* c)
{
    // The world-to-cloud matrix is taken now; moving the cloud later does not change this element.
    if (c)
        m_elements.emplace_back(c, c->make_local());
}

void Stormcell::sort_clouds()
{
    // Clouds at equal distances keep the order in which they were added.
    std::stable_sort(m_elements.begin(), m_elements.end());
}

void Stormcell::modify(FilterLocalParameters& p) const
{
    // The sample stays untouched here, its opacity included.
    if (m_render_shadow.load(std::memory_order_relaxed) || !p.projector)
        return;
    const Projector& projector = *p.projector;
    const Vector3D E = projector.focusWorldPoint();
    const Vector3D W = projector.fromZPixelToWorld(GPoint{int32_t(p.output.x), int32_t(p.output.y)},
                                                   double(p.output.distance));
    GFColor colour = p.output.color;
    // The product of the transparencies of the clouds crossed: 0.5 and 0.8 leave 0.4, which gives
    // an opacity of 0.6. With no cloud crossed it stays 1 and the opacity becomes 0.
    double T = 1.0;
    // The jitter of the view rays draws from a stream of the pixel's own,
    // so that a picture comes out the same on any number of threads.
    Math::SetRand(long(p.output.y) * 65536 + long(p.output.x) + 1);
    for (const CloudFilterElement& e : m_elements)
    {
        const Cumulonimbus* c = e.cloud.get();
        if (!c)
            continue;
        GFColor C;
        double t = 1.0;
        if (c->get_cloud_shader().shade(e.transform * E, e.transform * W, C, t))
        {
            const float tf = float(t);
            // Each cloud covers what has been gathered behind it, which is right only while the
            // list runs from far to near.
            colour = colour * tf + C * (1.0f - tf);
            T *= t;
        }
    }
    p.output.color = colour;
    // The atmosphere folds this amount into the sample's opacity: the sample
    // lets through T of what it let through before.
    p.output.opacity = float(1.0 - T);
}

// Has to skip the same elements as Pack, or the size reported and the bytes written would differ.
unsigned Stormcell::SizeOf() const
{
    long n = 4;
    for (const CloudFilterElement& e : m_elements)
        if (const Cumulonimbus* c = e.cloud.get())
            n += RecordSize(c->get_spline().get_points_num(),
                            c->get_cloud_shader().get_sources_count());
    return unsigned(n);
}

int Stormcell::Pack(char* out) const
{
    // Leaves room for the count, which is written last because elements without a cloud are not
    // counted.
    char* at = out + 4;
    int32_t count = 0;
    for (const CloudFilterElement& e : m_elements)
    {
        Cumulonimbus* c = e.cloud.get();
        if (!c)
            continue;
        ++count;
        Put(at, int32_t(c->get_curr_frame()));
        const Matrix3D m = c->make_local();
        // Three rows of four doubles, 96 bytes; the reader supplies the last row as 0, 0, 0, 1.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k)
                Put(at, m.elem(r, k));
        Put(at, int32_t(c->get_imax()));
        Put(at, int32_t(c->get_jmax()));
        Put(at, int32_t(c->get_kmax()));
        Put(at, int32_t(c->get_spheres_number()));
        Put(at, int32_t(c->get_random_seed()));
        Put(at, c->get_swirling_coeff());
        // Lands at byte 128 of the record: 4 for the frame, 96 for the matrix, 20 for five
        // integers and 8 for the swirling coefficient.
        Put(at, c->get_dist_to_eye());
        const SimpleSpline& s = c->get_spline();
        Put(at, int32_t(s.get_points_num()));
        for (int i = 0; i < s.get_points_num(); ++i)
        {
            double x = 0, y = 0;
            s.get_point(i, x, y);
            Put(at, x);
            Put(at, y);
        }
        const MultipleScatteringShader& sh = c->get_cloud_shader();
        Put(at, sh.get_asymmetry());
        Put(at, sh.get_fading());
        Put(at, sh.get_albedo());
        Put(at, sh.get_initial_flux());
        for (const GFColor& col : {sh.get_cloud_color(), sh.get_ambient_color()})
        {
            Put(at, col.red);
            Put(at, col.green);
            Put(at, col.blue);
        }
        Put(at, int32_t(sh.get_sources_count()));
        for (int i = 0; i < sh.get_sources_count(); ++i)
        {
            const Vector3D d = sh.get_dir_to_light(i);
            Put(at, d.x);
            Put(at, d.y);
            Put(at, d.z);
        }
    }
    std::memcpy(out, &count, 4);
    return int(at - out);
}

int Stormcell::Unpack(char* in, ABS_C* body)
{
    return int(UnpackChecked(in, LONG_MAX, body));
}

long Stormcell::UnpackChecked(const char* in, long available, ABS_C*)
{
    if (!in || available < 4)
        return -1;
    const char* at = in;
    const int32_t count = Get<int32_t>(at);
    // Dividing avoids the overflow that count times size could cause. With 1004 bytes available,
    // at most (1004 - 4) / 200 = 5 records are accepted.
    if (count < 0 || count > (available - 4) / RecordBytes)
        return -1;
    // Everything is read and checked first; then the clouds are made.
    struct Record
    {
        const char* start;
        long length;
        Matrix3D transform;
        std::unique_ptr<Cumulonimbus> cloud;
    };
    // Holds the new clouds until every record has passed; an early return frees them and leaves
    // the filter's own lists as they were.
    std::vector<Record> records;
    long used = 4;
    for (int32_t r = 0; r < count; ++r)
    {
        const char* start = at;
        if (available - used < RecordBytes)
            return -1;
        auto c = std::make_unique<Cumulonimbus>(Cumulonimbus::Detached{});
        c->set_curr_frame(Get<int32_t>(at));
        double m[16] = {};
        for (int i = 0; i < 12; ++i)
            m[i] = Get<double>(at);
        m[15] = 1.0;
        const Matrix3D transform(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10],
                                 m[11], 0.0, 0.0, 0.0, 1.0);
        const int32_t imax = Get<int32_t>(at), jmax = Get<int32_t>(at), kmax = Get<int32_t>(at);
        const int32_t spheres = Get<int32_t>(at);
        if (!Cumulonimbus::Buildable(imax, jmax, kmax, spheres))
            return -1;
        c->set_imax(imax);
        c->set_jmax(jmax);
        c->set_kmax(kmax);
        c->set_spheres_number(spheres);
        c->set_random_seed(Get<int32_t>(at));
        c->set_swirling_coeff(Get<double>(at));
        c->set_dist_to_eye(Get<double>(at));
        const int32_t n = Get<int32_t>(at);
        // The fixed 200 bytes are set aside first, so the fields after the points are covered too.
        // With 264 bytes left, at most 64 / 16 = 4 points pass.
        if (n < 2 || n > (available - used - RecordBytes) / 16)
            return -1;
        SimpleSpline& s = c->get_spline();
        s.set_points_num(n);
        for (int32_t i = 0; i < n; ++i)
        {
            // Read in a statement of its own, because the order in which call arguments are
            // evaluated is not fixed and x must come off the stream before y.
            const double x = Get<double>(at);
            s.set_point(i, x, Get<double>(at));
        }
        s.coeff();
        MultipleScatteringShader& sh = c->get_cloud_shader();
        sh.set_asymmetry(Get<double>(at));
        sh.set_fading(Get<double>(at));
        sh.set_albedo(Get<double>(at));
        sh.set_initial_flux(Get<double>(at));
        GFColor colors[2];
        for (GFColor& col : colors)
        {
            col.red = Get<float>(at);
            col.green = Get<float>(at);
            col.blue = Get<float>(at);
        }
        sh.set_cloud_color(colors[0]);
        sh.set_ambient_color(colors[1]);
        const int32_t lights = Get<int32_t>(at);
        const long length = RecordSize(n, 0);
        if (lights < 0 || lights > (available - used - length) / 24)
            return -1;
        for (int32_t i = 0; i < lights; ++i)
        {
            Vector3D d;
            d.x = Get<double>(at);
            d.y = Get<double>(at);
            d.z = Get<double>(at);
            // The cloud takes no light of a scene: each direction becomes a
            // record of its own.
            sh.add_direction(d);
            sh.set_dir_to_light(i, d);
        }
        used += RecordSize(n, lights);
        records.push_back(Record{start, RecordSize(n, lights), transform, std::move(c)});
    }

    for (Cumulonimbus* c : m_owned)
        delete c;
    m_owned.clear();
    // These elements refer to the clouds just deleted.
    m_elements.clear();
    for (Record& r : records)
    {
        // The key is the record less its placement (bytes 4 to 100) and its
        // distance (128 to 136), which do not change the voxels.
        std::string key(r.start, size_t(r.length));
        // Blanked rather than cut out, so later offsets hold. The frame and the light directions
        // stay in the key; as the directions are in the cloud's frame, turning a cloud under a
        // fixed light gives a new key, while moving it does not.
        std::fill(key.begin() + 4, key.begin() + 100, '\0');
        std::fill(key.begin() + 128, key.begin() + 136, '\0');
        // Called while the record still owns the cloud, so an exception here does not leak it.
        VoxelCache::Get().fill(key, *r.cloud);
        Cumulonimbus* c = r.cloud.release();
        m_owned.push_back(c);
        m_elements.emplace_back(c, r.transform);
    }
    sort_clouds();
    m_destroy = -1;
    return used;
}
