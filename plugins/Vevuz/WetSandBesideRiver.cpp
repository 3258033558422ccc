/*
 * Lays a strip mesh over the landscape between two lines of points, m_inner and m_outer, and draws
 * the parts of it near either line. build_mesh smooths the lines, shifts them downhill by a random
 * step, drapes a grid between them and then computes the normals. draw relies on the grid's vertex
 * numbering and on m_columns to find the quad of each face again. The lines are working data:
 * reading or writing the object empties them, and build_mesh does nothing until they are filled
 * again.
 */
#include "plugins/Vevuz/WetSandBesideRiver.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/VevuzResource.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(WetSandBesideRiver, Emulated3DSMesh, &g_hVevuzModule)

namespace
{
// The faces drawn lie within this part of the visible band from a shore.
constexpr double kSandBandPart = 0.8;
// The wet look: little light, a sharp gleam.
constexpr float kSandAmbient = 0.15f, kSandDiffuse = 0.35f, kSandSpecular = 0.5f,
                kSandShine = 30.0f;

// The part of a normal along the ground, as a unit vector.
Vector3D SandDownhill(const Vector3D& n)
{
    // An upward normal leans toward falling ground, so its horizontal part points downhill. The
    // unit length drops the steepness: (0.6, 0, 0.8) gives (1, 0, 0).
    Vector3D d(n.x, n.y, 0);
    d.normalize();
    return d;
}
} // namespace

WetSandBesideRiver::WetSandBesideRiver()
    : m_speedTrack(
          *this, "WetSandBesideRiver_m_speed_track",
          TrackAccessors<&WetSandBesideRiver::get_speed, &WetSandBesideRiver::set_speed>()),
      m_speedVarTrack(
          *this, "WetSandBesideRiver_m_speed_var_track",
          TrackAccessors<&WetSandBesideRiver::get_speed_var, &WetSandBesideRiver::set_speed_var>()),
      m_frequencyTrack(
          *this, "WetSandBesideRiver_m_frequency_track",
          TrackAccessors<&WetSandBesideRiver::get_frequency, &WetSandBesideRiver::set_frequency>())
{
    auxiliary(true);
    cast_shadow(0);
    auto* material = new Shader(Shader::MaterialShader, "Material");
    material->insert(new ConstantColorShader(RGB_Color(255, 255, 255)));
    material->insert(
        new PhongPhotometricShader(kSandAmbient, kSandDiffuse, kSandSpecular, kSandShine));
    attach(material);
    set_own_label();
}

WetSandBesideRiver::~WetSandBesideRiver() = default;

ProjectableMesh* WetSandBesideRiver::get_landscape() const
{
    return m_landscape.get();
}

void WetSandBesideRiver::set_landscape(ProjectableMesh* land)
{
    m_landscape = land;
}

void WetSandBesideRiver::set_own_label()
{
    set_label(GString(g_hVevuzModule, IDS_VEVUZ_BACKWARD_FLOW_LABEL).c_str());
}

void WetSandBesideRiver::smooth_boundary()
{
    for (WaterLine* line : {&m_inner, &m_outer})
    {
        // The means are taken from a copy, so a point already smoothed does not feed into the next
        // one. Each is over five points, all of which must be set: x values 0, 0, 10, 0, 0 put the
        // middle one at 2. The two points at either end of a line stay, and p.z is left alone.
        const WaterLine old = *line;
        const long n = long(old.size());
        for (long i = 2; i + 2 < n; ++i)
        {
            double x = 0, y = 0;
            bool whole = true;
            for (long k = i - 2; k <= i + 2; ++k)
            {
                whole = whole && old[size_t(k)].set;
                x += old[size_t(k)].p.x;
                y += old[size_t(k)].p.y;
            }
            if (whole && old[size_t(i)].set)
            {
                (*line)[size_t(i)].p.x = x * 0.2;
                (*line)[size_t(i)].p.y = y * 0.2;
            }
        }
    }
}

void WetSandBesideRiver::move_boundary()
{
    ProjectableMesh* land = m_landscape.get();
    if (!land)
        return;
    for (WaterLine* line : {&m_inner, &m_outer})
        for (LinePoint& point : *line)
        {
            if (!point.set)
                continue;
            // The step is spread around m_speed by m_speedVar: speed 3, variation 1 and a Rand()
            // of 0.25 give 3 - 1 + 0.5 = 2.5. Each point draws its own value.
            const double r = m_speed - m_speedVar + Math::Rand() * 2 * m_speedVar;
            const Vector3D d = SandDownhill(land->make_normal(point.p.x, point.p.y));
            point.p.x += r * d.x;
            point.p.y += r * d.y;
        }
}

void WetSandBesideRiver::build_mesh(int columns, int rows, int nx, int sign)
{
    ProjectableMesh* land = m_landscape.get();
    rows = std::min({rows, int(m_inner.size()), int(m_outer.size())});
    // Refused before anything changes, so the lines and the previous mesh survive. nx below 2
    // would make the divisor t zero, and rows was cut to the shorter line so that both can be
    // indexed.
    if (!land || columns < 2 || rows < 2 || nx < 2)
        return;
    // Both steps edit the lines in place. A second build without refilling them smooths and shifts
    // the shores further.
    smooth_boundary();
    move_boundary();
    Free();
    m_columns = columns;
    set_vertex_count(long(columns) * rows);
    const double t = nx - 1;
    const double x0 = land->get_x(0), x1 = land->get_x_last();
    const double y0 = land->get_y(0), y1 = land->get_y_last();
    for (int i = 0; i < rows; ++i)
    {
        const LinePoint& pi = m_inner[size_t(i)];
        const LinePoint& qi = m_outer[size_t(i)];
        for (int j = 0; j < columns; ++j)
        {
            // The first half of the columns counts from the inner line, the rest back from the
            // outer one, in steps of 1 / (nx - 1). With columns 6 and nx 11 the values are 0, 0.1,
            // 0.2, then 0.8, 0.9, 1, so the middle gets no vertices; with columns equal to nx the
            // spacing is even.
            const double f = j < columns / 2 ? j / t : (nx - columns + j) / t;
            const Vector3D p = pi.p + (qi.p - pi.p) * f;
            const double u = (p.x - x0) / (x1 - x0), v = (p.y - y0) / (y1 - y0);
            // The land is asked for a height only strictly inside its extent; a vertex outside
            // gets 0.
            const bool inside = u > 0 && u < 1 && v > 0 && v < 1;
            const long at = long(i) * columns + j;
            ivector(at) = Vector3D(p.x, p.y, inside ? land->make_z(p.x, p.y) + kLift : 0.0);
            // The outer point's p.z serves as the v coordinate here, not as a height.
            set_parametric_coordinates(at, float(f), float(qi.p.z));
        }
    }
    // Only strips between two rows that both reached the water on both
    // shores.
    std::vector<int> strips;
    for (int i = 0; i + 1 < rows; ++i)
        if (m_inner[size_t(i)].set && m_outer[size_t(i)].set && m_inner[size_t(i + 1)].set &&
            m_outer[size_t(i + 1)].set)
            strips.push_back(i);
    // Rows left out of the strips still keep their vertices, so the index i * columns + c holds
    // throughout. Three strips of 6 columns make 3 * 2 * 5 = 30 faces.
    set_face_count(long(strips.size()) * 2 * (columns - 1));
    long face = 0;
    for (int i : strips)
        for (int c = 0; c + 1 < columns; ++c)
        {
            // Both triangles must start at v, since draw derives the quad from a face's first
            // vertex. With 6 columns, row 1 and column 2 give v = 8 and the triangles 8, 9, 15 and
            // 8, 15, 14; draw gets back 8 / 6 = 1 and 8 % 6 = 2.
            const long v = long(i) * columns + c;
            const long corners[2][3] = {{v, v + 1, v + columns + 1},
                                        {v, v + columns + 1, v + columns}};
            for (const auto& tri : corners)
            {
                for (short k = 0; k < 3; ++k)
                    ivertex(face, k, tri[k]);
                ++face;
            }
        }
    allocate_normals(sign);
    calculate_bounding_box();
}

void WetSandBesideRiver::allocate_normals(int sign)
{
    // Needs the finished vertices and faces. A vertex shared by several faces keeps the normal of
    // the last one, and a vertex of no face keeps the upright default.
    m_normals.assign(size_t(get_vertices_count()), Vector3D(0, 0, 1));
    const long faces = get_faces_count();
    for (long f = 0; f < faces; ++f)
    {
        const long a = ivertex(f, 0), b = ivertex(f, 1), c = ivertex(f, 2);
        const Vector3D pa = ivector(a), pb = ivector(b), pc = ivector(c);
        auto unit = [sign](const Vector3D& x, const Vector3D& y)
        {
            Vector3D n = (x * y) * double(sign);
            n.normalize();
            return n;
        };
        m_normals[size_t(a)] = unit(pb - pa, pc - pa);
        m_normals[size_t(b)] = unit(pc - pb, pa - pb);
        m_normals[size_t(c)] = unit(pa - pc, pb - pc);
    }
}

void WetSandBesideRiver::draw(GRenderer& renderer, RendererType type)
{
    if (int(type) <= int(RendererType::Wireframe) || !m_enabled ||
        !get_state(GResponder::sfVisible) || rendering_for_shadow_map(renderer, type) ||
        EnvironMapShader::IsBusy())
        return;
    const long faces = get_faces_count();
    if (faces <= 0 || m_columns < 2 || long(m_normals.size()) != get_vertices_count())
        return;
    // A visible band of 0.25 gives 0.2, so a face is drawn only if each of its corners has u below
    // 0.2 or above 0.8.
    const double band = kSandBandPart * m_visibleBand;
    RenderingProgress progress(GString(g_hVevuzModule, IDS_VEVUZ_BACKWARD_FLOW_PROGRESS),
                               &renderer);
    begin_render(renderer, true);
    if (auto* filled = dynamic_cast<GFilledPolygonRenderer*>(&renderer))
        filled->set_smoothed_normal(true);
    GRenderablePolygon polygon(3);
    for (long f = 0; f < faces; ++f)
    {
        // Stopping leaves the loop rather than the method, so end_render still closes
        // begin_render.
        if (!progress.info(double(f) / double(faces)))
            break;
        bool shown = true;
        float uv[3][2];
        for (int k = 0; k < 3; ++k)
        {
            get_parametric_coordinates(ivertex(f, short(k)), uv[k][0], uv[k][1]);
            shown = shown && (uv[k][0] < band || uv[k][0] > 1 - band);
        }
        if (!shown)
            continue;
        // The grid quad of the face: its first corner is V(i, c).
        const long first = ivertex(f, 0);
        const long i = first / m_columns, c = first % m_columns;
        const long q00 = i * m_columns + c, q01 = q00 + 1, q10 = q00 + m_columns, q11 = q10 + 1;
        float u0, u1, v0, v1, dummy;
        get_parametric_coordinates(q00, u0, v0);
        get_parametric_coordinates(q01, u1, dummy);
        get_parametric_coordinates(q10, dummy, v1);
        const double du = double(u1) - double(u0), dv = double(v1) - double(v0);
        polygon.setCount(3);
        for (int k = 0; k < 3; ++k)
        {
            const long v = ivertex(f, short(k));
            // Each corner takes the two quad edges that meet at it: the row edge of its own row
            // and the column edge of its own side.
            const bool upper = v / m_columns != i;
            const bool right = v % m_columns != c;
            SurfaceLocalParameters& s = *polygon.at(k);
            s = SurfaceLocalParameters();
            s.position = ivector(v);
            s.normal = m_normals[size_t(v)];
            s.u = uv[k][0];
            s.v = uv[k][1];
            const Vector3D alongRow =
                upper ? ivector(q11) - ivector(q10) : ivector(q01) - ivector(q00);
            const Vector3D alongColumn =
                right ? ivector(q11) - ivector(q01) : ivector(q10) - ivector(q00);
            // Edge over parameter step approximates the derivative: an edge 3 long across a u step
            // of 0.1 gives length 30. When the step is almost zero, the bare edge keeps the
            // direction without dividing.
            s.dPdu = std::fabs(du) > 1e-12 ? alongRow * (1 / du) : alongRow;
            s.dPdv = std::fabs(dv) > 1e-12 ? alongColumn * (1 / dv) : alongColumn;
        }
        renderer.putPolygon(polygon, GRenderer::kClipToView, GRenderer::kBothSides);
    }
    end_render(renderer);
}

void WetSandBesideRiver::write(opstream& os)
{
    // Writing changes the object: the lines are lost, though the built mesh stays and can still be
    // drawn.
    m_inner.clear();
    m_outer.clear();
    os.writeByte(kRecordVersion);
    RenderableObject::write(os);
    os.writeStreamablePointer(m_landscape.get(), false);
    os << m_speed << m_speedVar << m_frequency;
    os.writeDWord(uint32_t(m_enabled));
    os << m_speedTrack << m_speedVarTrack << m_frequencyTrack;
}

void WetSandBesideRiver::read(ipstream& is)
{
    // The fields must come in the order write puts them. A version 0 record has neither the
    // frequency nor the tracks, so those keep the values they had before.
    const int v = is.readByte();
    RenderableObject::read(is);
    m_landscape = g_cast<ProjectableMesh>(is.readPointer());
    // The speeds are lengths and follow the input scale; the frequency is not scaled. The finite
    // check comes after the scaling and so covers its result too.
    const double scale = GSUSInfo::InputScale();
    is >> m_speed >> m_speedVar;
    m_speed *= scale;
    m_speedVar *= scale;
    if (v >= 1)
        is >> m_frequency;
    is.checkFinite({m_speed, m_speedVar, m_frequency});
    m_enabled = int32_t(is.readDWord());
    if (v >= 1)
        is >> m_speedTrack >> m_speedVarTrack >> m_frequencyTrack;
    m_inner.clear();
    m_outer.clear();
    set_own_label();
    is.check();
}
