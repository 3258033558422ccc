/*
 * Reshapes the heights of a mesh inside the region of an area. The shared pass, reshape(), finds
 * the grid rectangle around the region, calls prepare(), asks source_value() for a height at each
 * node, fades it near the region's border, combines it with the mesh's height and closes with
 * finish(). The derived classes differ in that source: a picture, a temporary fractal or random
 * numbers. Their make_surface() checks the mesh, the area and the active flag before starting the
 * pass. In the records each class level writes its own version byte ahead of its fields, so
 * reading must follow the same nesting.
 */
#include "scene3d/terrain/GeometryContents.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/Math.h"
#include "math/Vector2D.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaTools.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/PicGeometry.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/TexShader.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/MappingParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

G_IMPLEMENT_META(GeometryContents, Contents, &g_h3DModule)
G_IMPLEMENT_META(GeometricMethod1, GeometryContents, &g_h3DModule)
G_IMPLEMENT_META(GeometricMethod2, GeometryContents, &g_h3DModule)
G_IMPLEMENT_META(GeometricMethod3, GeometryContents, &g_h3DModule)

namespace
{
constexpr uint8_t kGeometryContentsVersion = 0;
// A parametric extent narrower than this is widened by it.
constexpr double kNarrowest = 0.0001;
// The fractal's side: twice a power of two from 2 to 512.
constexpr int kSmallestPower = 2;
constexpr int kLargestPower = 512;
// Fractal heights are scaled by (levels + 1) / 7.
constexpr float kLevelsDivisor = 7.0f;
// The profile's heights: the scale counts tenths, sampled across along x.
constexpr float kProfileScale = 10.0f;
const char* const kProfilerName = "Profiler";
const char* const kProfilingDone = "Profiling Done!";
const char* const kDisturbing = "Currently performing disturbation !";
const char* const kDisturbed = "Disturbation performed !";
} // namespace

GeometryContents::~GeometryContents() = default;

Contents* GeometryContents::Clone()
{
    return g_cast<Contents>(clone(true));
}

// The base changes no mesh; the derived methods supply the pass.
void GeometryContents::make_surface(ParametricMesh*, Area*) {}

void GeometryContents::write(opstream& os)
{
    os.writeByte(kGeometryContentsVersion);
    Contents::write(os);
}

void GeometryContents::read(ipstream& is)
{
    // The byte is consumed to reach the base part; the layout does not depend on its value.
    is.readByte();
    Contents::read(is);
}

void GeometryContents::write_reshaping(opstream& os, const Reshaping& how) const
{
    os << how.mode << how.blend << how.active << how.transition;
}

void GeometryContents::read_reshaping(ipstream& is, Reshaping& how)
{
    // Read into a local first, so `how` keeps its old values if a check throws.
    Reshaping r;
    is >> r.mode >> r.blend >> r.active >> r.transition;
    is.check();
    is.checkFinite({r.blend, r.transition});
    how = r;
}

void GeometryContents::reshape(ProjectableMesh& mesh, Area& area, const Reshaping& how)
{
    Polyangle* region = area.get_region();
    const int nu = mesh.get_nu(), nv = mesh.get_nv();
    // Leaving here comes before prepare(), so there is nothing for finish() to release.
    if (!region || region->count() < 1 || nu < 1 || nv < 1)
        return;
    std::vector<Vector2D> polygon;
    for (int k = 0; k < region->count(); ++k)
        polygon.push_back(region->get_point_data(k));

    double s0, t0, s1, t1;
    mesh.get_parametric_coordinats(0, 0, s0, t0);
    mesh.get_parametric_coordinats(nu - 1, nv - 1, s1, t1);
    const double lo_s = std::min(s0, s1), hi_s = std::max(s0, s1);
    const double lo_t = std::min(t0, t1), hi_t = std::max(t0, t1);
    // The bounds start inverted and each vertex is cut to the mesh's range, which leaves the
    // region's box clipped to the mesh. For a mesh from 0 to 1 and a region from 0.5 to 1.5, S_lo
    // becomes 0.5 and S_hi becomes 1.
    double S_hi = lo_s, S_lo = hi_s, T_hi = lo_t, T_lo = hi_t;
    for (const Vector2D& p : polygon)
    {
        S_hi = std::max(S_hi, std::min(p.x, hi_s));
        S_lo = std::min(S_lo, std::max(p.x, lo_s));
        T_hi = std::max(T_hi, std::min(p.y, hi_t));
        T_lo = std::min(T_lo, std::max(p.y, lo_t));
    }
    // Keeps the divisions below from dividing by zero on a mesh with no extent in one direction.
    if (s1 - s0 < kNarrowest)
        s1 += kNarrowest;
    if (t1 - t0 < kNarrowest)
        t1 += kNarrowest;
    // The low index rounds down, while the high one uses half a step more, so that a bound close
    // to the next node includes it. With 11 nodes over 0 to 1, a low bound of 0.25 gives int(2.5)
    // = 2 and a high bound of 0.77 gives int(8.085) = 8, where a factor of 10 would give 7.
    int i_lo = int((nu - 1) * (S_lo - s0) / (s1 - s0));
    int j_lo = int((nv - 1) * (T_lo - t0) / (t1 - t0));
    int i_hi = int((nu - 0.5) * (S_hi - s0) / (s1 - s0));
    int j_hi = int((nv - 0.5) * (T_hi - t0) / (t1 - t0));
    i_lo = std::max(i_lo, 0);
    j_lo = std::max(j_lo, 0);
    i_hi = std::min(i_hi, nu - 1);
    j_hi = std::min(j_hi, nv - 1);

    // The fading border is a fraction of the box's shorter side: a transition of 0.2 on a box of
    // 0.5 by 0.3 gives D = 0.06.
    const double w = std::min(std::fabs(T_lo - T_hi), std::fabs(S_lo - S_hi));
    const float D = float(how.transition * w);
    // The arguments are spans, one less than the number of nodes: rows 2 to 8 pass 6, and
    // source_value() is then asked for indices 0 to 6.
    prepare(i_hi - i_lo, j_hi - j_lo);
    // A rectangle of one row reports as one of one row, never dividing by 0.
    const int rows = std::max(i_hi - i_lo, 1);
    const int step = ProgressStep(report_fraction(), rows);
    for (int i = i_lo; i <= i_hi; ++i)
    {
        // An interrupted row is skipped; the next rows ask again.
        if (GTools::InterruptedByKey())
            continue;
        for (int j = j_lo; j <= j_hi; ++j)
        {
            int count = 0;
            double sum_d = 0, sum_p = 0;
            float V = 0;
            // The node and its neighbours are sampled to soften the region's edge. `count` takes
            // in the neighbours on the grid, 9 inside, 6 on an edge and 4 in a corner, whether or
            // not they lie in the region; those outside add nothing to the sums and so pull the
            // weight down.
            for (int a = i - 1; a <= i + 1; ++a)
                for (int b = j - 1; b <= j + 1; ++b)
                {
                    if (a < 0 || b < 0 || a >= nu || b >= nv)
                        continue;
                    ++count;
                    double s, t;
                    mesh.get_parametric_coordinats(a, b, s, t);
                    const Vector2D p(s, t);
                    if (!Math::PolygonContainsPoint(polygon.data(), int(polygon.size()), p))
                        continue;
                    const double d = AreaTools::distance_to_bound(p, region);
                    sum_d += d;
                    sum_p += AreaTools::smoothing_polynom(0, D, 0, 1, 0, 0, float(d));
                    // Asked with the node's own indices, not the neighbour's. V stays 0 when no
                    // neighbour is inside the region.
                    V = source_value(i - i_lo, j - j_lo);
                }
            const double weight = sum_p / count;
            // The source is faded where the mean distance is within D and taken in full deeper in.
            // With D = 0.06 and 9 samples, a distance sum of 0.45 gives 0.05 and fades; 0.63 gives
            // 0.07 and does not.
            const float L = D >= sum_d / count ? float(V * weight) : V;
            const float h = mesh[i][j];
            float result = 0;
            switch (how.mode)
            {
            case Add:
                result = h + L;
                break;
            case Highest:
                result = h > L ? h : L;
                break;
            case Blend:
                // This uses V rather than L, because the weight is already a factor here. With h =
                // 10, V = 20, a weight of 0.5 and a blend of 0.8 the result is 14; a weight of 0
                // keeps h.
                result = float(h + weight * (V - h) * how.blend);
                break;
            default:
                break;
            }
            mesh[i][j] = result;
        }
        // Rows count from the first row of the rectangle, so row 3 of a span of 6 reports 50
        // percent. A null text turns the reports off.
        if (const char* text = progress_text(); text && (i - i_lo) % step == 0)
            MsgBox::PutInfo(text, double(i - i_lo) / double(rows) * 100.0);
    }
    finish();
}

// ---------------------------------------------------------------- profile

GeometricMethod1::GeometricMethod1()
    : m_mapping(new MappingParameters()), m_picture(new TexShader(TexShader::kDefaultPicture))
{
    set_profile_name(kProfilerName);
}

// The mapping and the picture are cloned, not shared, because each object destroys its own. The
// cached height is left out, since prepare() resets it before use.
GeometricMethod1::GeometricMethod1(const GeometricMethod1& other)
    : GeometryContents(other), m_mapping(g_cast<MappingParameters>(other.m_mapping->clone(true))),
      m_picture(g_cast<TexShader>(other.m_picture->clone(true))), m_channel(other.m_channel),
      m_node_radius(other.m_node_radius), m_sampling_radius(other.m_sampling_radius),
      m_height_scale(other.m_height_scale), m_how(other.m_how)
{
    set_profile_name(other.m_name);
}

GeometricMethod1::~GeometricMethod1()
{
    GStreamable::destroy(m_mapping);
    GStreamable::destroy(m_picture);
}

void GeometricMethod1::set_profile_name(const char* name)
{
    // A null name becomes an empty one. strncpy does not terminate a name that fills the buffer,
    // so the last byte is set explicitly and longer names are cut.
    std::strncpy(m_name, name ? name : "", kNameSize - 1);
    m_name[kNameSize - 1] = 0;
}

void GeometricMethod1::set_picture(TexShader* picture)
{
    // Takes ownership of the picture. Setting the present picture again must do nothing, or it
    // would be destroyed and then kept.
    if (!picture || picture == m_picture)
        return;
    GStreamable::destroy(m_picture);
    m_picture = picture;
}

void GeometricMethod1::make_surface(ParametricMesh* mesh, Area* area)
{
    // The cast gives null for a mesh that is not a ProjectableMesh, and the pass is then skipped.
    ProjectableMesh* field = g_cast<ProjectableMesh>(mesh);
    if (m_how.active && field && area)
    {
        GWaitCursor wait;
        reshape(*field, *area, m_how);
    }
    MsgBox::PutInfo("%s", kProfilingDone);
}

void GeometricMethod1::prepare(int rows, int columns)
{
    m_rows = short(rows);
    m_columns = short(columns);
    // The extremes of the picture are found once per pass and reused for each node.
    m_smallest = PicGeometry::get_min_value(m_picture);
    m_largest = PicGeometry::get_max_value(m_picture);
    // Indices start at 0, so -1 matches no node and the first request computes afresh. Without
    // this a pass could return a height cached from an earlier picture or scale.
    m_lastI = m_lastJ = -1;
}

float GeometricMethod1::source_value(int i, int j)
{
    // Every inside neighbour of a node asks for the node's own value.
    if (i != m_lastI || j != m_lastJ)
    {
        m_lastValue = PicGeometry::calculated_height(
            m_picture, short(i), short(j), m_height_scale * kProfileScale, m_sampling_radius,
            m_node_radius, m_channel, Vector3D(1, 0, 0), m_rows, m_columns, m_smallest, m_largest);
        m_lastI = i;
        m_lastJ = j;
    }
    return m_lastValue;
}

const char* GeometricMethod1::progress_text() const
{
    return "Profiling! Done %2.1f %% !";
}

void GeometricMethod1::write(opstream& os)
{
    os.writeByte(kGeometryContentsVersion);
    GeometryContents::write(os);
    os << m_channel << m_node_radius << m_sampling_radius << m_height_scale;
    write_reshaping(os, m_how);
    os.writeStreamablePointer(m_mapping, true);
    os << GFile(m_name);
    os.writeStreamablePointer(m_picture, true);
}

void GeometricMethod1::read(ipstream& is)
{
    is.readByte();
    GeometryContents::read(is);
    short channel = 0, node = 0, sampling = 0;
    float scale = 0;
    is >> channel >> node >> sampling >> scale;
    Reshaping how;
    read_reshaping(is, how);
    is.checkFinite({scale});
    using Owned = std::unique_ptr<GStreamable, void (*)(GStreamable*)>;
    // Until the checks pass, the new objects belong to these holders, which free them if a later
    // read throws.
    Owned mapping(is.readOwnedPointer<MappingParameters>(), &GStreamable::destroy);
    GFile path;
    is >> path;
    Owned picture(is.readOwnedPointer<TexShader>(), &GStreamable::destroy);
    is.check();
    if (!mapping || !picture)
        throw InvalidPStream_Exception();
    // From here on nothing is left to read or check, so these members change together or not at
    // all.
    m_channel = channel;
    m_node_radius = node;
    m_sampling_radius = sampling;
    m_height_scale = scale;
    m_how = how;
    GStreamable::destroy(m_mapping);
    m_mapping = static_cast<MappingParameters*>(mapping.release());
    set_picture(static_cast<TexShader*>(picture.release()));
    set_profile_name(path.just_name().c_str());
}

// ---------------------------------------------------------------- fractal

GeometricMethod2::GeometricMethod2() : m_fractal(Fractal::FractalData) {}

// The working fractal is not copied: it belongs to one pass, and two owners would delete it twice.
GeometricMethod2::GeometricMethod2(const GeometricMethod2& other)
    : GeometryContents(other), m_fractal(other.m_fractal), m_how(other.m_how)
{
}

GeometricMethod2::~GeometricMethod2()
{
    // Frees a fractal left behind by a pass that an exception ended before finish().
    delete m_relief;
}

int GeometricMethod2::FractalSide(int rows, int columns)
{
    const int n = std::max(rows, columns);
    int best = 0;
    // Finds the largest power strictly below the longer span, then doubles it, so spans from 3 to
    // 1024 are covered. A span of 100 gives 64 and a side of 128; 64 gives 32 and a side of 64,
    // whose 65 points match the 65 nodes. Spans up to 2 give 0, and anything above 1024 stays at
    // 1024.
    for (int p = kSmallestPower; p <= kLargestPower; p *= 2)
        if (p < n)
            best = p;
    return 2 * best;
}

void GeometricMethod2::make_surface(ParametricMesh* mesh, Area* area)
{
    ProjectableMesh* field = g_cast<ProjectableMesh>(mesh);
    if (!m_how.active || !field || !area)
        return;
    reshape(*field, *area, m_how);
}

void GeometricMethod2::prepare(int rows, int columns)
{
    delete m_relief;
    m_relief = nullptr;
    const int side = FractalSide(rows, columns);
    // Without a fractal source_value() returns 0 throughout, so a very small rectangle gets a flat
    // source.
    if (side == 0)
        return;
    m_relief = new Fractal(short(side), short(side), 0, 0, 1, 1);
    // The seeded form is used, so the same parameters and size give the same relief.
    m_relief->do_fractal(m_fractal);
}

float GeometricMethod2::source_value(int i, int j)
{
    if (!m_relief)
        return 0;
    // Beyond the fractal the nearest of its nodes answers.
    const long u = std::clamp<long>(i, 0, m_relief->getRows() - 1);
    const long v = std::clamp<long>(j, 0, m_relief->getCols() - 1);
    // Two levels give a factor of 3 / 7, about 0.43, and six levels give 1.
    return (*m_relief)[u][v] * float(m_fractal.levels + 1) / kLevelsDivisor;
}

void GeometricMethod2::finish()
{
    // The fractal lives for one pass; the null pointer keeps the destructor and the next prepare()
    // from deleting it again.
    delete m_relief;
    m_relief = nullptr;
}

const char* GeometricMethod2::progress_text() const
{
    return "Applying fractalization! Done %2.1f %% !";
}

void GeometricMethod2::write(opstream& os)
{
    os.writeByte(kGeometryContentsVersion);
    GeometryContents::write(os);
    write_reshaping(os, m_how);
    // The border flags are not part of the record, though do_fractal() uses them.
    os << m_fractal.roughness << m_fractal.iterations << m_fractal.levels << m_fractal.method
       << m_fractal.edge_flags << m_fractal.seed;
}

void GeometricMethod2::read(ipstream& is)
{
    is.readByte();
    GeometryContents::read(is);
    Reshaping how;
    read_reshaping(is, how);
    // Starting from the present parameters lets the border flags, absent from the record, keep
    // their value.
    FractData f = m_fractal;
    is >> f.roughness >> f.iterations >> f.levels >> f.method >> f.edge_flags >> f.seed;
    is.check();
    is.checkFinite({f.roughness});
    m_how = how;
    m_fractal = f;
}

// ---------------------------------------------------------------- disturbance

GeometricMethod3::~GeometricMethod3() = default;

void GeometricMethod3::make_surface(ParametricMesh* mesh, Area* area)
{
    ProjectableMesh* field = g_cast<ProjectableMesh>(mesh);
    if (!m_how.active || !field || !area)
        return;
    MsgBox::PutInfo("%s", kDisturbing);
    GWaitCursor wait;
    reshape(*field, *area, m_how);
    MsgBox::PutInfo("%s", kDisturbed);
}

float GeometricMethod3::source_value(int, int)
{
    // The indices are ignored and each call draws a new number. reshape() calls once per neighbour
    // inside the region and keeps the last result, so a node deep inside uses up nine draws.
    return float(Math::Rand() * m_amplitude);
}

const char* GeometricMethod3::progress_text() const
{
    return "Disturbing! Done %2.1f%% !";
}

void GeometricMethod3::write(opstream& os)
{
    os.writeByte(kGeometryContentsVersion);
    GeometryContents::write(os);
    // The amplitude comes before the reshaping part, unlike in GeometricMethod2, and read() relies
    // on that order.
    os << m_amplitude;
    write_reshaping(os, m_how);
}

void GeometricMethod3::read(ipstream& is)
{
    is.readByte();
    GeometryContents::read(is);
    float amplitude = 0;
    is >> amplitude;
    Reshaping how;
    // The stream check inside this call also covers the amplitude read just before it.
    read_reshaping(is, how);
    is.checkFinite({amplitude});
    m_amplitude = amplitude;
    m_how = how;
}
