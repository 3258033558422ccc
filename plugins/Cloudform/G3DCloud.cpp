/*
 * Grows a cloud's puffs from its seed, places them in the world, computes the drift and stores the
 * parameters. A build holds the module's lock, seeds the generator, makes the roots and then scans
 * the list, appending children until no puff is left to subdivide. Children point to their parents
 * inside that list, and the matrix of a puff is found by walking those pointers. The number and
 * order of the random draws shape the cloud, so any draw added, removed or moved changes the look
 * of saved clouds.
 */
#include "plugins/Cloudform/G3DCloud.h"

#include "plugins/Cloudform/CloudformModule.h"
#include "plugins/Cloudform/CloudsShader.h"

#include "animation/MovieController.h"
#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/Locks.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "render/RenderingQueue.h"
#include "scene3d/G3D_RQElement.h"

#include <algorithm>
#include <cmath>

namespace
{
/// The uniform local scale of a new cloud.
constexpr double kCloudNewScale = 100.0;

/// A cloud's queue element: a fixed distance instead of its depth.
class CloudRQElement : public G3D_RQElement
{
public:
    CloudRQElement(G3D_Object* object, G3D_Object::RendererType type, unsigned flags)
        : G3D_RQElement(object, type, flags, G3DCloud::kQueueKind)
    {
    }
    void calculate_params(GRenderer& renderer) override
    {
        RQueueElement::calculate_params(renderer);
        // Set after the base call, so that it replaces any distance computed there.
        set_distance(G3DCloud::kQueueDistance);
    }
};

void RefuseCloudRecord()
{
    throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
}
} // namespace

G3DCloud::G3DCloud()
{
    attach_shader(new CloudsShader);
    set_loc_matr(Matrix3D::scale(kCloudNewScale, kCloudNewScale, kCloudNewScale));
}

G3DCloud::~G3DCloud() = default;

void G3DCloud::build_ellipsoids(GRenderer*, CloudPuffs& out)
{
    grow_puffs(out, m_details);
}

// Puffs are appended and out is not cleared. The scan starts at its front, so a puff already there
// and still marked for subdivision would receive children too.
void G3DCloud::grow_puffs(CloudPuffs& out, int32_t details)
{
    const GBox box = bounding_box();
    const Vector3D edges(box.getXlen(), box.getYlen(), box.getZlen());
    // Held from the seeding to the last draw, so that no other build under this lock can reseed or
    // draw in between.
    GSingleLock lock(CloudformBuildLock());
    Math::SetRand(m_seed);
    const uint32_t roots = std::min(m_clusters, kMostClusters);
    for (uint32_t i = 0; i < roots; ++i)
        make_root_puff(edges, details, out);
    // Children go to the end and every scan starts again near the front
    // (at the second element: the first is cleared by then), so puffs are
    // subdivided in the order they were made.
    size_t i = 0;
    // With 7 clusters and a density of 25, details of 1 give 7 + 7 x 25 = 182 puffs. Details of 2
    // add 12 to each of the 175 children, 2282 in all.
    while (i < out.size())
    {
        if (out[i].can_subdivide)
        {
            // The puff is passed by reference while the call appends to the same container; a
            // deque keeps references valid when elements are added at its end, a vector would not.
            subdivide_puff(out[i], details, out);
            i = 1;
        }
        else
            ++i;
    }
}

void G3DCloud::make_root_puff(const Vector3D& edges, int32_t details, CloudPuffs& out) const
{
    CloudPuff p;
    // Each draw has its own statement because C++ leaves the evaluation order of function
    // arguments open; drawn inside the constructor call, the axes could swap values between
    // compilers.
    const double rx = Math::Rand(edges.x * m_spread_x * 0.5);
    const double ry = Math::Rand(edges.y * m_spread_y * 0.5);
    const double rz = Math::Rand(edges.z * m_spread_z * 0.5);
    p.centre = Vector3D(edges.x * 0.5 + rx, edges.y * 0.5 + ry, edges.z * 0.5 + rz);
    // With draws from 0 to 1 the radius lies between an eighth and a sixth of the box height: 3 to
    // 4 for a height of 24. The stretch of 1 to 4 in x and y alone makes roots wide and flat.
    p.radius = edges.z / 8 + Math::Rand() * (edges.z / 6 - edges.z / 8);
    p.scale[0] = 1 + 3 * Math::Rand();
    p.scale[1] = 1 + 3 * Math::Rand();
    p.scale[2] = 1;
    p.can_subdivide = details > 0;
    out.push_back(p);
}

void G3DCloud::subdivide_puff(CloudPuff& parent, int32_t details, CloudPuffs& out) const
{
    // Cleared before the level test, so that a puff too deep to subdivide is also done with;
    // otherwise the scan in grow_puffs would never end.
    parent.can_subdivide = false;
    // Deeper puffs than any pass draws are never grown, whatever the
    // stored details.
    if (parent.level >= kDeepestLevel)
        return;
    // Puffs below the roots get half the density, rounded down: 25 gives 12, and 1 gives none. The
    // cap is applied after the halving.
    const int32_t n = std::min(parent.level >= 1 ? m_density / 2 : m_density, kMostDensity);
    const Matrix3D stretch = Matrix3D::scale(parent.scale[0], parent.scale[1], parent.scale[2]);
    for (int32_t k = 0; k < n; ++k)
    {
        const double dx = 3 * Math::Rand() - 1.5;
        const double dy = 3 * Math::Rand() - 1.5;
        const double dz = 4 * Math::Rand() - 2;
        Vector3D d(dx, dy, dz);
        // Only the direction is kept; the wider z range makes it lean towards the vertical.
        d.normalize();
        // Places the child in the outer quarter of the parent's sphere: between 3 and 4 for a
        // radius of 4.
        const double dist =
            0.75 * parent.radius + Math::Rand() * (parent.radius - 0.75 * parent.radius);
        // The parent's stretch is applied to the offset here because puff_matrix moves a child by
        // its ancestors' centres but leaves out their stretch.
        d = stretch * (d * dist);
        const double s = 1 + 2 * Math::Rand();
        Math::Rand(); // drawn and discarded: part of the sequence
        CloudPuff child;
        child.centre = d;
        child.radius = parent.radius / 3 + Math::Rand() * (parent.radius / 2 - parent.radius / 3);
        child.scale[0] = child.scale[1] = child.scale[2] = s;
        child.level = parent.level + 1;
        // Points into out, so the tree is usable only while that container lives; a copy of it
        // would still point into the first one.
        child.parent = &parent;
        child.can_subdivide = child.level < details;
        out.push_back(child);
    }
}

Vector3D G3DCloud::drift_direction()
{
    // A unit vector in the horizontal plane: azimuth 0 gives +y, a quarter turn gives -x.
    m_direction = Vector3D(-std::sin(m_azimuth), std::cos(m_azimuth), 0);
    return m_direction;
}

Vector3D G3DCloud::drift_offset()
{
    const MovieController* clock = MovieController::Get();
    const double t = clock ? std::trunc(clock->getCurrentProcTime()) : 0.0;
    // Returns before drift_direction is called, so m_direction keeps its earlier value while the
    // cloud stands still.
    if (t == 0 || !m_drift || m_velocity == 0)
        return Vector3D(0, 0, 0);
    // At 7.9 seconds with a velocity of 5 and azimuth 0 the offset is 7 x 5 = 35 along y; it jumps
    // once a second.
    return drift_direction() * (t * m_velocity);
}

Matrix3D G3DCloud::puff_matrix(const CloudPuff& puff, const Matrix3D& drawing)
{
    Matrix3D m =
        Matrix3D::shift(puff.centre) * Matrix3D::scale(puff.scale[0], puff.scale[1], puff.scale[2]);
    // Each ancestor adds a pure shift on the left, applied after the puff's own stretch. A child
    // at (3, 0, 0) under a root at (10, 0, 0) is centred at (13, 0, 0), whatever the root's
    // stretch.
    for (const CloudPuff* a = puff.parent; a; a = a->parent)
        m = Matrix3D::shift(a->centre) * m;
    return drawing * m;
}

void G3DCloud::collect_objects_for_draw(RenderingQueue& queue, GRenderer&, RendererType type,
                                        unsigned flags)
{
    // The cloud enters the queue as one element; its puffs are not sorted against other objects
    // one by one.
    queue.insert_element(new CloudRQElement(this, type, flags));
}

void G3DCloud::write(opstream& os)
{
    // The order below is the file format. Later versions added their fields at the end, which lets
    // read stop early for older records.
    os.writeByte(kRecordVersion);
    RenderableObject::write(os);
    os.writeDWord(m_clusters);
    os << m_spread_x << m_spread_y << m_spread_z;
    os.writeDWord(uint32_t(m_seed));
    os.writeDWord(uint32_t(m_details));
    os.writeDWord(uint32_t(m_density));
    os << m_azimuth << m_velocity;
    os.writeByte(m_drift ? 1 : 0);
    os << m_max_contrast << m_min_contrast;
}

void G3DCloud::read(ipstream& is)
{
    const int version = is.readByte();
    if (version > kRecordVersion)
        RefuseCloudRecord();
    RenderableObject::read(is);
    const uint32_t clusters = is.readDWord();
    double sx = 0, sy = 0, sz = 0;
    is >> sx >> sy >> sz;
    const int32_t seed = int32_t(is.readDWord());
    // Starts from the current values, which stay when the record is too old to hold these fields.
    int32_t details = m_details, density = m_density;
    if (version >= 1)
    {
        details = int32_t(is.readDWord());
        density = int32_t(is.readDWord());
    }
    double azimuth = m_azimuth, velocity = m_velocity;
    bool drift = m_drift;
    if (version >= 2)
    {
        is >> azimuth >> velocity;
        drift = is.readByte() != 0;
    }
    double max_contrast = m_max_contrast, min_contrast = m_min_contrast;
    if (version >= 3)
        is >> max_contrast >> min_contrast;
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    // The cluster count is unsigned, so a stored -1 reads as 4294967295 and is refused by the
    // upper bound alone; the signed counts need both tests.
    if (clusters > kMostClusters || details < 0 || details > kDeepestLevel || density < 0 ||
        density > kMostDensity)
        RefuseCloudRecord();
    // The fields are set only now, so a refused record leaves them unchanged, though the base part
    // has already been read.
    m_clusters = clusters;
    m_spread_x = sx;
    m_spread_y = sy;
    m_spread_z = sz;
    m_seed = seed;
    m_details = details;
    m_density = density;
    m_azimuth = azimuth;
    m_velocity = velocity;
    m_drift = drift;
    m_max_contrast = max_contrast;
    m_min_contrast = min_contrast;
}
