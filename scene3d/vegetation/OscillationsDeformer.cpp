/*
 * Bends plants in the wind by sampling the slope of one moving wave field and turning cell frames
 * towards it. prepare calls reset, which brings the steady wind and the field up to date with the
 * settings; the apply methods then read both along with the clock. A setter for azimuth, wave
 * length, speed, seed or source count therefore shows only after the next reset, while amplitude
 * and time scale are read afresh at each use. A WindScaling, when set, is mixed in by the
 * effective_ methods, so the stored settings stay untouched.
 */
#include "scene3d/vegetation/OscillationsDeformer.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/Ripples.h"
#include "scene3d/vegetation/Cell.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/StumpCell.h"

#include <cmath>
#include <numbers>

G3D_IMPLEMENT_ANIMATABLE_META(OscillationsDeformer, CellDeformer,
                              &::GDefaultBuilder<OscillationsDeformer>)
G3D_IMPLEMENT_ANIMATABLE_META(TrunkOscillations, OscillationsDeformer,
                              &::GDefaultBuilder<TrunkOscillations>)
G3D_IMPLEMENT_ANIMATABLE_META(CellOscillations, OscillationsDeformer,
                              &::GDefaultBuilder<CellOscillations>)

namespace
{
constexpr uint8_t kTrunkOscillationsVersion = 0;
constexpr uint8_t kCellOscillationsVersion = 0;
// A trunk deformer's own gusts are a tenth of the others'.
constexpr double kTrunkAmplitude = 0.1;
// Vectors and angles below this count as none.
constexpr double kOscillationTiny = 1e-20;

Vector2D OscillationXY(const Vector3D& v)
{
    return Vector2D(v.x, v.y);
}

// Turns the frame about `axis` by `angle`; nothing for a vanishing axis.
void TurnOscillatedAxes(Axis& axes, const Vector3D& axis, double angle)
{
    // Written as a negated comparison so that a NaN length is refused as well.
    const double n = axis.length();
    if (!(n > kOscillationTiny) || !std::isfinite(angle) || angle == 0)
        return;
    axes.Rotate(Matrix3D::rot(axis / n, angle));
}
} // namespace

// --- OscillationsDeformer -------------------------------------------------------------------

OscillationsDeformer::OscillationsDeformer()
{
    // A virtual call from a constructor runs this class's own version, not an override.
    reset_wind_field();
}

OscillationsDeformer::~OscillationsDeformer() = default;

double OscillationsDeformer::effective_amplitude() const
{
    return m_scaling ? amplitude * m_scaling->amplitude : amplitude;
}

double OscillationsDeformer::effective_time_scale() const
{
    return m_scaling ? time_scale * m_scaling->time_scale : time_scale;
}

double OscillationsDeformer::effective_length() const
{
    // A volatility of 2 turns a length of 0.5 into 0.25; the test keeps zero and negative values
    // out of the division.
    return m_scaling && m_scaling->volatility > 0 ? length / m_scaling->volatility : length;
}

double OscillationsDeformer::effective_azimuth() const
{
    // Unlike the amplitude and time scale, the scaling's azimuth replaces the deformer's own
    // rather than multiplying it.
    return m_scaling ? m_scaling->azimuth : azimuth;
}

void OscillationsDeformer::reset_wind_field()
{
    // The key holds the effective length, so a change of volatility also makes a new field. The
    // source count is kept as set, before it is clamped to 0 below.
    const FieldKey key{seed, n_sources, effective_length(), velocity};
    if (wind_field && key.seed == m_field.seed && key.count == m_field.count &&
        key.length == m_field.length && key.velocity == m_field.velocity)
        return;
    wind_field =
        std::make_unique<Ripples>(std::max(0, int(n_sources)), key.length, velocity, long(seed));
    // Stored only after the field is made: if making it throws, the old field and its key still
    // match.
    m_field = key;
}

void OscillationsDeformer::make_const_wind()
{
    // The azimuth is in degrees. With a bias of 0.1, azimuth 0 gives (0.1, 0) and 180 gives (-0.1,
    // 0).
    const Vector3D wind =
        Matrix3D::rot(Vector3D(0, 0, 1), effective_azimuth() * std::numbers::pi * (1.0 / 180)) &
        Vector3D(bias, 0, 0);
    const_wind = OscillationXY(wind);
}

void OscillationsDeformer::reset()
{
    make_const_wind();
    reset_wind_field();
}

double OscillationsDeformer::get_time()
{
    double t = local_time;
    if (!use_local_time)
    {
        const MovieController* controller = MovieController::Get();
        // Without a movie controller the time stands at 0 and the wind is frozen.
        t = controller ? controller->getCurrentProcTime() : 0.0;
    }
    return effective_time_scale() * t;
}

void OscillationsDeformer::prepare(CellTree*)
{
    reset();
}

Vector2D OscillationsDeformer::gradient_at(const Vector2D& p, double t)
{
    return wind_field ? wind_field->gradient_at(p, t) : Vector2D(0, 0);
}

bool OscillationsDeformer::below_root(Cell* cell)
{
    if (!cell || !cell->data.tree)
        return true;
    // An apex exactly at root height counts as above ground.
    return cell->data.apex.z < cell->data.tree->root_point.z;
}

bool OscillationsDeformer::below_root(CellSuite* suite)
{
    if (!suite || suite->isEmpty() || !suite->at(0) || !suite->at(0)->data.tree)
        return true;
    return below_root(suite->at(suite->getCount() - 1));
}

void OscillationsDeformer::write(opstream& os)
{
    // read takes the fields in this same order, so a change here needs a new version number and a
    // branch there.
    os.writeByte(version);
    CellDeformer::write(os);
    os.writeByte(on);
    os << bias << amplitude << int(n_sources) << length << velocity << int(seed) << time_scale
       << azimuth;
    os << m_amplitude_track << m_length_track << m_velocity_track << m_time_scale_track
       << m_azimuth_track << m_bias_track;
    os.writeByte(to_roots);
}

void OscillationsDeformer::read(ipstream& is)
{
    const uint8_t stored = is.readByte();
    CellDeformer::read(is);
    // is_on accepts only 1, so any other stored value leaves the deformer off.
    on = is.readByte();
    int sources = 0, seeded = 0;
    is >> bias >> amplitude >> sources >> length >> velocity >> seeded >> time_scale >> azimuth;
    is >> m_amplitude_track >> m_length_track >> m_velocity_track >> m_time_scale_track >>
        m_azimuth_track >> m_bias_track;
    // Version 0 records end before this flag; reading it there would take a byte of whatever
    // follows.
    to_roots = stored != 0 ? (is.readByte() != 0 ? 1 : 0) : 0;
    is.check();
    // The count is checked while still in a local, so a bad one never reaches n_sources. The field
    // itself is not remade here but at the next reset.
    if (!Ripples::StoredSourcesValid(sources))
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    n_sources = sources;
    seed = seeded;
}

// --- TrunkOscillations ----------------------------------------------------------------------

TrunkOscillations::TrunkOscillations()
{
    amplitude = kTrunkAmplitude;
    reset_wind_field();
}

TrunkOscillations::~TrunkOscillations() = default;

// Samples the field once at the branch's foot, then walks the cells from foot to tip, bending each
// stump and hanging the next cell on the new apex.
void TrunkOscillations::apply(CellSuite* suite)
{
    // Both depth limits are inclusive.
    if (!is_on() || !suite || suite->isEmpty() || suite->depth < start_depth ||
        suite->depth > end_depth || (!to_roots && below_root(suite)))
        return;
    Cell* first = suite->at(0);
    CellTree* tree = first ? first->data.tree : nullptr;
    const double L = suite->get_length();
    if (!tree || !(L > 0))
        return;
    const Vector2D q = OscillationXY(tree->location()) + OscillationXY(first->data.origin);
    const double t = get_time();
    const Vector2D g1 = gradient_at(q, t);
    // The second sway is the same field read at twice the time, scaled by weight1.
    const Vector2D w = gradient_at(q, 2 * t) * weight1;
    const double gusts = effective_amplitude();
    double s = 0;
    Matrix3D turn; // of the cell bent last
    const CellData* before = nullptr;
    for (long i = 0; i < suite->getCount(); ++i)
    {
        Cell* cell = suite->at(i);
        if (!cell)
            continue;
        // Measured before the origin moves, while origin and apex still belong to the same
        // undisturbed cell.
        s += (cell->data.origin - cell->data.apex).length();
        // Closes the chain: without it, bending one cell would leave a gap before the next.
        if (before)
            cell->data.origin = before->apex;
        const double u = s / L;
        // A side branch sits at this cell's foot, so it takes the moved origin and the turn of the
        // last cell bent before this one. Moving this call below the bend would give it the wrong
        // turn.
        if (cell->branch)
            cell->branch->modify_with(cell->data.origin, turn);
        if (cell->getMetaClass()->isKindOf(&StumpCell::gMetaClass_))
        {
            // Halfway, at u = 0.5, the slow part weighs 0.25 and the fast one 0.5 * sin(2) = 0.45.
            // At u = 1 they are 1 and sin(4) = -0.76, so the fast sway changes sign near the tip.
            const double a = u * std::sin(4 * u), b = u * u;
            const Vector2D f = g1 * b + w * a;
            const Vector3D x = cell->data.axes.x;
            Vector3D v = x + Vector3D(f.x, f.y, 0) * gusts;
            const double vl = v.length();
            if (vl > kOscillationTiny)
            {
                // Restores the length of x, so that v differs from it in direction only.
                v = v * (x.length() / vl);
                // The turn that takes X onto V.
                const Vector3D axis = x * v;
                const double angle = x ^ v;
                const double n = axis.length();
                // Parallel vectors give no axis; the cell then stays as it is and turn keeps its
                // earlier value.
                if (n > kOscillationTiny && std::isfinite(angle))
                {
                    turn = Matrix3D::rot(axis / n, angle);
                    cell->data.axes.Rotate(turn);
                }
            }
        }
        // Needed for cells that were not bent too, since their origin may have moved and the next
        // cell starts at this apex.
        cell->update_apex();
        before = &cell->data;
    }
}

void TrunkOscillations::write(opstream& os)
{
    os.writeByte(kTrunkOscillationsVersion);
    OscillationsDeformer::write(os);
    os << weight1 << m_weight1_track << int(start_depth) << int(end_depth);
}

void TrunkOscillations::read(ipstream& is)
{
    // The version byte is read only to step past it.
    is.readByte();
    OscillationsDeformer::read(is);
    int from = 0, to = 0;
    is >> weight1 >> m_weight1_track >> from >> to;
    is.check();
    start_depth = from;
    end_depth = to;
}

// --- CellOscillations -----------------------------------------------------------------------

CellOscillations::~CellOscillations() = default;

unsigned char CellOscillations::is_applicable_to(CellData& data)
{
    // Compares the exact class name, so a class derived from the named one doesn't match, whereas
    // TrunkOscillations accepts derived stumps.
    if (!is_on() || !data.cell || cell_class != data.cell->getMetaClass()->getName())
        return 0;
    if (!to_roots && below_root(data.cell))
        return 0;
    return cell_material == -1 || cell_material == data.material;
}

void CellOscillations::apply(CellData& data)
{
    if (!is_applicable_to(data) || !data.tree)
        return;
    const Vector2D p =
        OscillationXY(data.tree->make_global().get_shift()) + OscillationXY(data.origin);
    if (bias == 0)
    {
        do_apply_at(p, data);
        return;
    }
    // Higher parts of the plant feel the same gust later; a plant without
    // height feels it at once.
    const double height = data.tree->undisturbed_box.size().z;
    // Moves the sampling point upwind in proportion to height. Halfway up, with length 0.5 and a
    // steady wind of (0.1, 0), e is 0.25 and the point shifts by (-0.025, 0).
    const double e = height > 0 ? data.origin.z / height * effective_length() : 0.0;
    do_apply_at(p - const_wind * e, data);
}

void CellOscillations::do_apply_at(const Vector2D& p, CellData& data)
{
    const Vector3D x = data.axes.x;
    const double xl = x.length();
    if (!(xl > kOscillationTiny) || !data.tree)
        return;
    // Takes the wind into the tree's own frame, in which the cell axes are held.
    const Matrix3D r = data.tree->make_local().get_rotate();
    // The steady bend.
    const Vector3D c = r & Vector3D(const_wind.x, const_wind.y, 0);
    Vector3D k = x * c;
    if (k.length() > kOscillationTiny)
    {
        // The first factor is the sine of the angle between x and the wind; the second stays below
        // both theta and s. At a right angle with bias 0.1 the turn is 1.571 * 0.1 / 1.671 = 0.094
        // radians.
        const double s = std::fabs(bias), theta = std::fabs(c ^ x);
        if (theta > kOscillationTiny && s > kOscillationTiny)
            TurnOscillatedAxes(data.axes, k,
                               k.length() / (c.length() * xl) * theta * s / (theta + s));
    }
    // The gust.
    const Vector2D g = gradient_at(p, get_time() * velocity) * effective_amplitude();
    const double s = Vector2D::norm(g);
    if (!(s > kOscillationTiny))
        return;
    const Vector3D d = r & Vector3D(g.x, g.y, 0);
    // x was copied before the steady bend, so the gust is worked out from the undisturbed
    // direction but applied to axes already bent.
    k = x * d;
    if (!(k.length() > kOscillationTiny))
        return;
    // A gust of strength 1 at a right angle turns by π / (π + 1) = 0.76 radians.
    TurnOscillatedAxes(data.axes, k,
                       k.length() / (d.length() * xl) * std::numbers::pi * s /
                           (std::numbers::pi + s));
}

void CellOscillations::write(opstream& os)
{
    os.writeByte(kCellOscillationsVersion);
    OscillationsDeformer::write(os);
    os << cell_class << int(cell_material);
}

void CellOscillations::read(ipstream& is)
{
    is.readByte();
    OscillationsDeformer::read(is);
    // Read through a local, so a failing stream leaves the material unchanged.
    int material = -1;
    is >> cell_class >> material;
    is.check();
    cell_material = material;
}
