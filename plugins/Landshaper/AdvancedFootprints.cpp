/*
 * Presses dents into a height matrix under the objects that an area's gardens place. apply() seeds
 * the random numbers, empties m_footprints and draws the gardens into a FootprintRenderer, whose
 * putBox() passes boxes in mesh coordinates to add_footprint(). That cuts the box with the
 * ground's tangent plane and stores an ellipse. A second pass over the inner cells then sums the
 * depths of the footprints reaching a cell. Static callbacks mark the modifier changed when its
 * spline or its area changes, so their registration is tied to the object's lifetime.
 */
#include "plugins/Landshaper/AdvancedFootprints.h"

#include "plugins/Landshaper/LandshaperModule.h"
#include "plugins/Landshaper/LandshaperResource.h"

#include "base/CLog.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "math/GBox.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "math/SimpleSpline.h"
#include "math/Vector3D.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>

LANDSHAPER_IMPLEMENT_MODIFIER_META(AdvancedFootprints, SmoothingInAreas)

namespace
{
constexpr uint8_t kFootprintsVersion = 2;
constexpr double kFootprintsDegreesPerRadian = 180.0 / std::numbers::pi;
// Components and lengths up to this size count as zero, which keeps them out of divisions and
// normalisations.
constexpr double kFootprintsTiny = 1e-12;
// Heights of float grids: a box corner within this share of the box's size
// of the ground lies on it, and section points this close are one point.
constexpr double kFootprintsGroundShare = 1e-6;
// The area reasons that change what the footprints press: contents added,
// changed and removed.
constexpr GCallBackReason kFootprintsAreaReasons[] = {6, 7, 8};

// x is the distance from the centre as a share of the footprint's radius; y is the height there,
// multiplied by the vertical scale. A centre of -0.8 at the default scale 0.5 gives a dent of 0.4,
// before wobble and bias.
struct ProfilePoint
{
    double x, y;
};
// Below ground out to 0.6, a raised rim peaking at 0.7, and back to zero at 1 so that the edge
// meets the untouched ground without a step.
constexpr ProfilePoint kDefaultProfile[] = {{0, -0.8},  {0.5, -0.5}, {0.6, 0.0}, {0.65, 0.4},
                                            {0.7, 0.6}, {0.8, 0.3},  {1.0, 0.0}};

// The caller owns the new spline. coeff() follows the last set_point(), as it does in
// normalize_profile().
SimpleSpline* DefaultFootprintProfile()
{
    auto* spline = new SimpleSpline(int(std::size(kDefaultProfile)));
    for (int i = 0; i < int(std::size(kDefaultProfile)); ++i)
        spline->set_point(i, kDefaultProfile[i].x, kDefaultProfile[i].y);
    spline->coeff();
    return spline;
}

/// The unit vector of the x and y of the mesh's local frame turned
/// direction.
Vector2D LocalAzimuth(ProjectableMesh& mesh, const Vector2D& direction)
{
    // Only the rotation is applied, since a direction has no position. Dropping z may shorten the
    // vector, so it is brought back to unit length.
    const Vector3D v = mesh.make_local().get_rotate() & Vector3D(direction.x, direction.y, 0);
    return Vector2D::uni(Vector2D(v.x, v.y));
}
} // namespace

/// A renderer whose only work is to take the boxes that the objects drawn
/// into it report, as footprints of the modifier on the mesh.
class FootprintRenderer : public GRenderer
{
public:
    // Both pointers are borrowed, so the modifier and the mesh must outlive the renderer.
    FootprintRenderer(AdvancedFootprints* modifier, ProjectableMesh* mesh)
        : m_modifier(modifier), m_mesh(mesh)
    {
        // A view from above over the scene's box, so that drawing code that
        // asks the projector finds a view.
        if (G3D_Object* scene = G3D_Object::Scene())
        {
            const GBox box = scene->bounding_box();
            const double a = box.getXlen(), b = box.getYlen(), h = box.getZlen();
            const GViewportPlaneInfo plane(Vector3D(0, 0, -h), Vector3D(0, 0, 1),
                                           Vector3D(0, 1, 0));
            const GViewportWindowInfo window(Vector2D(-a / 2, -b / 2), Vector2D(a, b));
            // A scene box without extent in x or y would give an empty window, so no view is set
            // then.
            if (a > 0 && b > 0)
                setProjectorInfo(ProjectorInfo(GViewportInfo(plane, window, 0, 1.0f)));
        }
    }
    ~FootprintRenderer() override = default;

    // Nothing is culled: an object outside the view must still leave its print.
    bool isBoxVisible(const GBox&) const override { return true; }
    void putBox(const GBox& box) override { putBox(box, RGB_Color(0, 0, 0)); }
    void putBox(const GBox& box, const RGB_Color&) override
    {
        if (!m_modifier || !m_mesh)
            return;
        GBox b(box);
        // The right-hand matrix acts first: the box goes from the drawn object's coordinates to
        // the world and then into the mesh's frame, which add_footprint() expects.
        b.modify(m_mesh->make_local() * fromLocalToWorld().forward());
        m_modifier->add_footprint(b, *m_mesh);
    }

private:
    AdvancedFootprints* m_modifier;
    ProjectableMesh* m_mesh;
};

AdvancedFootprints::AdvancedFootprints() : m_profile(DefaultFootprintProfile())
{
    m_dirty = 1;
    m_priority = 1.5;
    m_conditions.m_Ignore = 1;
    m_conditions.m_Azimuth = 0;
    m_conditions.m_AzimuthRange = 360;
    m_conditions.m_MaxSlopeAngle = 90;
    m_conditions.m_MinSlopeAngle = 5;
    m_conditions.m_ExposureThresholdAngle = 3;
    m_conditions.m_MaxH = 1000;
    m_conditions.m_MinH = 5;
    // Comes after the last condition is set; read() keeps the same order when it replaces the
    // conditions.
    m_conditions.set_auxiliary();
    register_callbacks();
}

// The spline is copied because each modifier deletes its own. Collected footprints stay behind, as
// apply() gathers them anew, and the copy registers itself because the callbacks carry the
// object's address.
AdvancedFootprints::AdvancedFootprints(const AdvancedFootprints& other)
    : SmoothingInAreas(other),
      m_profile(other.m_profile ? new SimpleSpline(*other.m_profile) : nullptr),
      m_width_coefficient(other.m_width_coefficient),
      m_eccentricity_coefficient(other.m_eccentricity_coefficient),
      m_angular_variation(other.m_angular_variation), m_vertical_scale(other.m_vertical_scale),
      m_height_variation(other.m_height_variation), m_random_seed(other.m_random_seed),
      m_direction(other.m_direction), m_bias(other.m_bias)
{
    register_callbacks();
}

AdvancedFootprints::~AdvancedFootprints()
{
    // Unregistering uses the same function, reason and object pointer as register_callbacks(), and
    // comes before the spline is deleted, so no later notification reaches a destroyed modifier.
    SimpleSpline::UnRegisterCallback(SimpleSpline::spline_changed, &ProfileChanged, this);
    for (GCallBackReason reason : kFootprintsAreaReasons)
        Area::UnRegisterCallback(reason, &AreaChanged, this);
    delete m_profile;
}

void AdvancedFootprints::register_callbacks()
{
    SimpleSpline::RegisterCallback(SimpleSpline::spline_changed, &ProfileChanged, this);
    for (GCallBackReason reason : kFootprintsAreaReasons)
        Area::RegisterCallback(reason, &AreaChanged, this);
}

// Registration is for the whole spline class, so changes of foreign splines arrive here too and
// are sorted out by address. The null test matters because m_profile may be null as well.
void AdvancedFootprints::ProfileChanged(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<AdvancedFootprints*>(data);
    if (info && info == self->m_profile)
        self->m_dirty = 1;
}

void AdvancedFootprints::AreaChanged(GCallBackReason reason, void* info, void* data)
{
    auto* self = static_cast<AdvancedFootprints*>(data);
    Area* area = self->get_area();
    if (!area || !info)
        return;
    // Contents added or removed carry an AreaContentsInfo; the others the
    // area.
    const bool contents = reason == GCallBackReason(Area::ReasonContentsAdded) ||
                          reason == GCallBackReason(Area::ReasonContentsRemoved);
    // The cast has to follow the reason, since info is untyped: the wrong branch would read an
    // area's own bytes as a contents record.
    Area* changed =
        contents ? static_cast<AreaContentsInfo*>(info)->area : static_cast<Area*>(info);
    if (changed == area)
        self->m_dirty = 1;
}

void AdvancedFootprints::set_profile(SimpleSpline* profile)
{
    // Without this return, handing back the current spline would delete it and then keep the
    // dangling pointer.
    if (profile == m_profile)
        return;
    delete m_profile;
    m_profile = profile;
    m_dirty = 1;
}

// Inverts set_azimuth(): 0 degrees faces +y and angles grow towards -x. Direction (0, 1) gives 0;
// (1, 0) gives -90 and is lifted to 270.
double AdvancedFootprints::get_azimuth() const
{
    const double x = m_direction.x, y = m_direction.y;
    double a;
    if (y > kFootprintsTiny)
        a = std::atan(-x / y);
    else if (y < -kFootprintsTiny)
        a = std::numbers::pi - std::atan(x / y);
    else if (x > kFootprintsTiny)
        a = -std::numbers::pi / 2;
    else if (x < kFootprintsTiny)
        a = std::numbers::pi / 2;
    else
        a = 0;
    a *= kFootprintsDegreesPerRadian;
    if (a < 0)
        a += 360;
    // Adding 360 to a tiny negative angle can round to exactly 360, which belongs at 0.
    if (a >= 360)
        a -= 360;
    return a;
}

void AdvancedFootprints::set_azimuth(double degrees)
{
    // Comparing in rounded hundredths keeps a value that was only rounded for display from marking
    // the modifier changed: 45.001 against 45 gives 4500 twice.
    const auto hundredths = [](double v) { return long(100 * v + 0.5); };
    if (hundredths(get_azimuth()) == hundredths(degrees))
        return;
    const double a = degrees / kFootprintsDegreesPerRadian;
    m_direction = Vector2D(-std::sin(a), std::cos(a));
    m_dirty = 1;
}

double AdvancedFootprints::angular_factor(double theta)
{
    return 0.1 *
           (std::cos(std::numbers::pi / 4 + 8 * theta) + std::cos(6 * theta) + std::sin(7 * theta));
}

bool AdvancedFootprints::normalize_profile()
{
    if (!m_profile || m_profile->get_points_num() < 2)
        return false;
    double x, y;
    // Only x is replaced; the height read just before is written back. footprint_reach() looks up
    // shares from 0 to 1, so the ends must lie exactly there. This alters the stored profile
    // itself.
    m_profile->get_point(0, x, y);
    m_profile->set_point(0, 0, y);
    const int last = m_profile->get_points_num() - 1;
    m_profile->get_point(last, x, y);
    m_profile->set_point(last, 1, y);
    m_profile->coeff();
    return true;
}

// Finds where the box's edges cross the tangent plane, averages those points for the centre, and
// takes the nearest and farthest of them as the two radii. The ground is sampled at one corner
// only, so curvature under the rest of the box is not seen.
void AdvancedFootprints::add_footprint(const GBox& box, ProjectableMesh& mesh)
{
    // The ground under the corner origin + e1 + e2, its slope tangent U
    // and normal N: the frame F in which z is the height above the ground.
    const Vector3D corner = box.getOrigin() + box.getX() + box.getY();
    const Vector3D n = mesh.make_normal(corner.x, corner.y);
    // Level ground has no slope direction, and the formula would give a zero vector, so the x axis
    // stands in. On a slope, u is at right angles to n: n = (0.6, 0, 0.8) gives (0.6, 0, -0.45),
    // normalised to (0.8, 0, -0.6).
    Vector3D u(1, 0, 0);
    if (std::fabs(n.z) > kFootprintsTiny &&
        (std::fabs(n.x) > kFootprintsTiny || std::fabs(n.y) > kFootprintsTiny))
    {
        u = Vector3D(n.x, n.y, -(n.x * n.x + n.y * n.y) / n.z);
        u.normalize();
    }
    const Vector3D ground(corner.x, corner.y, mesh.make_z(corner.x, corner.y));
    // F leads from the ground frame to the mesh and Q back, so the sign of z after Q tells on
    // which side of the ground a corner lies.
    const Matrix3D F = Matrix3D::hmtr(u, n, ground);
    const Matrix3D Q = F.inversed();
    const double size = (box.getX() + box.getY() + box.getZ()).length();
    // The tolerance grows with the box's diagonal but not below that of length 1: a diagonal of 50
    // gives 0.00005.
    const double near = kFootprintsGroundShare * std::max(size, 1.0);

    std::vector<Vector3D> points;
    for (int k = 0; k < 12; ++k)
    {
        Vector3D p1, p2;
        box.edge(k, p1, p2);
        const Vector3D q1 = Q * p1, q2 = Q * p2;
        const bool on1 = std::fabs(q1.z) < near, on2 = std::fabs(q2.z) < near;
        // Both ends clearly on one side means no crossing. An edge lying in the ground yields its
        // first end; the neighbouring edges supply the other.
        if (!on1 && !on2 && q1.z * q2.z > 0)
            continue;
        Vector3D cut;
        if (on1)
            cut = Vector3D(q1.x, q1.y, 0);
        else if (on2)
            cut = Vector3D(q2.x, q2.y, 0);
        else
        {
            // Weights the ends by their distance from the ground. Heights 3 and -1 give t = 1/3,
            // so the cut takes a quarter of q1 and three quarters of q2. q1.z is at least near in
            // size here, so the division holds.
            const double t = std::fabs(q2.z) / std::fabs(q1.z);
            cut = Vector3D((t * q1.x + q2.x) / (t + 1), (t * q1.y + q2.y) / (t + 1), 0);
        }
        const Vector3D p = F * cut;
        const bool seen =
            std::any_of(points.begin(), points.end(),
                        [&](const Vector3D& o) { return std::hypot(o.x - p.x, o.y - p.y) < near; });
        if (!seen)
            points.push_back(p);
    }
    if (points.size() < 3)
        return;
    double cx = 0, cy = 0;
    for (const Vector3D& p : points)
    {
        cx += p.x;
        cy += p.y;
    }
    cx /= double(points.size());
    cy /= double(points.size());
    // The minimum starts huge so that the first point replaces it. A level 4 by 2 rectangle has
    // its four corners 2.236 from the centre, so both radii agree and the eccentricity is 0.
    double minor = 3.4028234663852886e38, major = 0;
    Vector2D axis(1, 0);
    for (const Vector3D& p : points)
    {
        const Vector2D d(p.x - cx, p.y - cy);
        const double r = Vector2D::norm(d);
        minor = std::min(minor, r);
        if (r > major)
        {
            major = r;
            axis = Vector2D::uni(d);
        }
    }
    // Rules out a division by zero and a negative root in the eccentricity.
    if (major < kFootprintsTiny || minor > major)
        return;
    Footprint f;
    f.cx = cx;
    f.cy = cy;
    f.major_axis = axis;
    f.minor_radius = minor;
    // Radii 3 and 5 give 0.8 before the coefficient. This coefficient and the vertical scale are
    // fixed in the footprint now; width, wobble and bias are read when cells are pressed.
    f.eccentricity = std::sqrt(1 - minor * minor / (major * major)) * m_eccentricity_coefficient;
    f.vertical_scale = m_vertical_scale;
    m_footprints.push_back(f);
}

double AdvancedFootprints::footprint_depth(const Footprint& f, double x, double y,
                                           const Vector2D& azimuth) const
{
    double depth = 0, reach = 0;
    return footprint_reach(f, x, y, azimuth, depth, reach) ? depth : 0;
}

bool AdvancedFootprints::footprint_reach(const Footprint& f, double x, double y,
                                         const Vector2D& azimuth, double& depth,
                                         double& reach) const
{
    const Vector2D o(x - f.cx, y - f.cy);
    const double r = Vector2D::norm(o);
    const double theta = o ^ f.major_axis;
    const double g = 1 + m_angular_variation * angular_factor(theta);
    // Polar form of an ellipse, with theta measured from the long axis. Minor radius 3 and
    // eccentricity 0.8 give 3 / 0.6 = 5 along the axis and 3 across it. A coefficient that lifts
    // the eccentricity to 1 or more can make the root zero or undefined, which the finiteness test
    // below turns into no contact.
    const double ec = f.eccentricity * std::cos(theta);
    const double R = f.minor_radius * m_width_coefficient * g / std::sqrt(1 - ec * ec);
    // A radius that is no finite positive length presses nothing.
    if (!std::isfinite(R) || !(R >= kFootprintsTiny) || r > R || !m_profile)
        return false;
    const double phi = o ^ azimuth;
    // Full strength towards the azimuth, 1 - bias on the opposite side. A bias of 0.4 leaves 0.8
    // at right angles and 0.6 opposite; 0 presses evenly.
    const double s = f.vertical_scale * g * (1 - (1 - std::cos(phi)) * m_bias * 0.5);
    int hint = 0;
    depth = m_profile->get(r / R, hint) * s;
    reach = r / R;
    return true;
}

// Adds to m_footprints without emptying it; apply() does that first. Contents other than gardens
// are passed over, and a missing list counts as empty.
void AdvancedFootprints::collect_footprints(ProjectableMesh& mesh, Area& area)
{
    FootprintRenderer renderer(this, &mesh);
    ContentsList* list = area.get_contents_list();
    for (long k = 0; list && k < list->getCount(); ++k)
        if (auto* garden = g_cast<GardenerContents>(list->at(k)))
            garden->draw_garden(renderer, RendererType::BoundingBoxes, &mesh, &area);
}

void AdvancedFootprints::apply()
{
    ProjectableMesh* mesh = get_mesh();
    Area* area = get_area();
    // normalize_profile() stands last in the chain, so the profile is altered only when everything
    // else is in place.
    if (!mesh || !m_matrix || !area || !area->get_area_boundary() || !area->get_region() ||
        !normalize_profile())
        return;
    // Seeding before the collection and the noise makes a repeated run over the same input draw
    // the same sequence.
    Math::SetRand(m_random_seed);
    m_footprints.clear();
    collect_footprints(*mesh, *area);
    FMatrix& M = *m_matrix;
    const MatrixFrame frame = matrix_frame(*mesh);
    const int rows = frame.rows, cols = frame.cols;
    // Fewer than three rows or columns leave no inner cell.
    if (rows < 3 || cols < 3)
        return;
    const Vector2D L = LocalAzimuth(*mesh, m_direction);
    PointArray inside(area->get_region());
    const GString status = LandshaperText(IDS_LANDSHAPER_FOOTPRINTS_PROGRESS, "%d");
    const auto press_cell = [&](int i, int j, double x, double y)
    {
        double u, v;
        // Region and weight are asked in chart coordinates, footprints and conditions in mesh x
        // and y, so both pairs are needed.
        chart_of(*mesh, x, y, u, v);
        if (!inside.contains(float(u), float(v)))
            return;
        const float w = area->get_weight(float(u), float(v));
        if (!passes_conditions(x, y, *mesh))
            return;
        // Every footprint that reaches the point adds its share.
        for (const Footprint& f : m_footprints)
        {
            double depth = 0, reach = 0;
            if (!footprint_reach(f, x, y, L, depth, reach))
                continue;
            // One draw per footprint that reaches the cell, so their order affects the result. For
            // draws between 0 and 1 the noise is centred on zero and fades outwards: with
            // variation 0.2 it is at most 0.2 at the centre and 0.05 at three quarters of the
            // radius.
            const double noise = (2 * Math::Rand() - 1) * (1 - reach) * m_height_variation;
            M[i][j] += float((depth + noise) * w);
        }
    };
    // A stopped pass leaves before the base apply(), while the changes already added to the matrix
    // stay.
    if (!visit_inner_cells(frame, status, press_cell))
        return;
    MsgBox::put_information(status.c_str(), 100);
    // Named outright so that the direct base, SmoothingInAreas, is passed over and no smoothing of
    // its own is started from here.
    MeshModifierBehaviour::apply();
    MsgBox::put_information();
}

void AdvancedFootprints::write(opstream& os)
{
    os.writeByte(kFootprintsVersion);
    SmoothingInAreas::write(os);
    // This order is the file format and differs from the order of the members; read() takes the
    // values in the same sequence.
    os << m_width_coefficient << m_angular_variation << m_vertical_scale
       << m_eccentricity_coefficient << m_height_variation;
    os << m_random_seed;
    os.writeStreamablePointer(m_profile, false);
    os << m_direction << m_bias;
}

void AdvancedFootprints::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kFootprintsVersion)
        MRV_LOG("AdvancedFootprints record of version %d read as version %d", version,
                int(kFootprintsVersion));
    SmoothingInAreas::read(is);
    // Values go into locals and reach the members after the checks, so a refused record leaves
    // this class's own fields as they were. The base part has already been read by then.
    double width = 0, angular = 0, vertical = 0, eccentricity = 0, variation = 0;
    int32_t seed = 0;
    is >> width >> angular >> vertical >> eccentricity >> variation >> seed;
    is.check();
    is.checkFinite({width, angular, vertical, eccentricity, variation});
    // Kept scaled: an overflow would write back unreadable.
    is.checkFinite({vertical * GSUSInfo::InputScale(), variation * GSUSInfo::InputScale()});
    PlacingConditions conditions(m_conditions);
    if (version <= 1)
        conditions = read_inline_conditions(is, m_conditions);
    SimpleSpline* profile = nullptr;
    Vector2D direction = m_direction;
    double bias = m_bias;
    if (version >= 1)
    {
        profile = is.readPointer<SimpleSpline>();
        is >> direction >> bias;
        if (is.fail() || !std::isfinite(direction.x) || !std::isfinite(direction.y) ||
            !std::isfinite(bias))
        {
            // The spline has no other owner yet, so it is freed before the checks. The code below
            // relies on one of them leaving the function, as it would otherwise store the deleted
            // pointer.
            delete profile;
            is.check();
            is.checkFinite({direction.x, direction.y, bias});
        }
    }
    // Heights follow the input scale: a stored 0.5 read at scale 100 becomes 50. Width, wobble and
    // eccentricity are ratios and stay as read.
    const double scale = GSUSInfo::InputScale();
    m_width_coefficient = width;
    m_angular_variation = angular;
    m_vertical_scale = vertical * scale;
    m_eccentricity_coefficient = eccentricity;
    m_height_variation = variation * scale;
    m_random_seed = seed;
    if (version <= 1)
    {
        m_conditions = conditions;
        m_conditions.set_auxiliary();
    }
    // A version 0 record keeps the present profile, direction and bias. From version 1 on, a null
    // spline in the record replaces the profile too, and apply() then does nothing.
    if (version >= 1)
    {
        delete m_profile;
        m_profile = profile;
        m_direction = direction;
        m_bias = bias;
    }
}
