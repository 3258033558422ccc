/*
 * Finds the grid vertices covered by other parts of the surface, with a floating horizon in screen
 * space. The constructor does the whole pass: it sets one bit per vertex, then check_visibility
 * projects the grid line by line and clears the bits of hidden vertices. Each pixel column keeps a
 * band, m_low to m_high, spanned by the lines scanned so far; scan_line tests a piece against it
 * and widens it, so the result depends on the order get_scanning_parameters picks. Later queries
 * only read the bits.
 */
#include "scene3d/meshes/ProjectableMeshShielding.h"

#include "gui/dialogs/MsgBox.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "render/GRenderer.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <cmath>
#include <cstdlib>

ProjectableMeshShielding::ProjectableMeshShielding(ProjectableMesh* mesh, GRenderer& renderer)
    : m_mesh(mesh), m_scanDirection(-renderer.getDir())
{
    if (!mesh)
        return;
    m_nu = mesh->get_nu();
    m_nv = mesh->get_nv();
    m_seen.resize(long(m_nu) * m_nv);
    // A set bit means seen. The pass only clears bits, so an early return from check_visibility
    // leaves every vertex seen.
    for (long k = 0; k < long(m_nu) * m_nv; ++k)
        m_seen.set(k);
    check_visibility(renderer);
}

ProjectableMeshShielding::~ProjectableMeshShielding() = default;

bool ProjectableMeshShielding::vertex_is_seen(int i, int j) const
{
    // Without a pass (no mesh, or indices beyond it) everything is seen.
    if (i < 0 || j < 0 || i >= m_nu || j >= m_nv)
        return true;
    // Row-major, as in check_visibility: with m_nv = 5, vertex (2, 3) is bit 13.
    return m_seen.test(long(i) * m_nv + j);
}

long ProjectableMeshShielding::hidden_count() const
{
    long n = 0;
    for (long k = 0; k < long(m_nu) * m_nv; ++k)
        n += m_seen.test(k) ? 0 : 1;
    return n;
}

void ProjectableMeshShielding::allocate_arrays(int width, int height)
{
    // The band starts inverted, so any y on screen lies outside it. With height 600, a first y of
    // 300 passes both tests in scan_line and sets both bounds to 300.
    m_high.assign(size_t(width), 0);
    m_low.assign(size_t(width), height - 1);
}

void ProjectableMeshShielding::delete_arrays()
{
    m_high.clear();
    m_high.shrink_to_fit();
    m_low.clear();
    m_low.shrink_to_fit();
}

// The outer loop starts at the grid border the scan direction points to along its larger
// component: (0.2, -0.9) runs j up from 0, with i up inside. End values are exclusive, hence -1
// when counting down. With m_linesAlongX set, i is the outer index.
void ProjectableMeshShielding::get_scanning_parameters()
{
    const double a = m_scanDirection.x, b = m_scanDirection.y;
    const auto Up = [](int& first, int& end, int& step, int n)
    {
        first = 0;
        end = n;
        step = 1;
    };
    const auto Down = [](int& first, int& end, int& step, int n)
    {
        first = n - 1;
        end = -1;
        step = -1;
    };
    if (b <= -std::fabs(a))
    {
        m_linesAlongX = false;
        Up(m_jFirst, m_jEnd, m_jStep, m_nv);
        Up(m_iFirst, m_iEnd, m_iStep, m_nu);
    }
    else if (b > std::fabs(a))
    {
        m_linesAlongX = false;
        Down(m_jFirst, m_jEnd, m_jStep, m_nv);
        Down(m_iFirst, m_iEnd, m_iStep, m_nu);
    }
    else if (a >= std::fabs(b))
    {
        m_linesAlongX = true;
        Down(m_iFirst, m_iEnd, m_iStep, m_nu);
        Up(m_jFirst, m_jEnd, m_jStep, m_nv);
    }
    else
    {
        m_linesAlongX = true;
        Up(m_iFirst, m_iEnd, m_iStep, m_nu);
        Down(m_jFirst, m_jEnd, m_jStep, m_nv);
    }
}

// Answers true only if Q lies more than a pixel inside its column's band and no column after P up
// to Q leaves the band. Q.x must be a valid column. When Q.x <= P.x the loop is skipped and only
// Q's own test counts.
bool ProjectableMeshShielding::scan_line(const GPoint& P, const GPoint& Q)
{
    const float slope = Q.x != P.x ? float(Q.y - P.y) / float(Q.x - P.x) : 0.0f;
    bool hidden = Q.y < m_high[size_t(Q.x)] - 1 && m_low[size_t(Q.x)] + 1 < Q.y;
    int x;
    float y;
    if (P.x < 0)
    {
        // Moves y to column 0; the loop adds slope before using it. From P (-3, 10) with slope 1,
        // y becomes 13 here and 14 at column 1.
        x = 1;
        y = float(P.y) - float(P.x) * slope;
    }
    else
    {
        x = P.x + 1;
        y = float(P.y);
    }
    const int width = int(m_high.size());
    for (; x <= Q.x; ++x)
    {
        y += slope;
        if (x >= width)
            break;
        if (y > float(m_high[size_t(x)] - 1))
        {
            m_high[size_t(x)] = int(std::floor(y));
            hidden = false;
        }
        if (y < float(m_low[size_t(x)] + 1))
        {
            m_low[size_t(x)] = int(std::ceil(y));
            hidden = false;
        }
    }
    return hidden;
}

void ProjectableMeshShielding::check_visibility(GRenderer& renderer)
{
    if ((Vector3D(0, 0, -1) & renderer.getNormal()) < 0.3141592653589793)
        return;
    // A private view without roll: the vertical stays within columns.
    ProjectorInfo info = renderer.getProjectorInfo();
    const Vector3D N = info.getPlaneNormal();
    const Vector3D u = renderer.dirFromLocalToWorld(Vector3D(0, 0, 1));
    // The part of the vertical perpendicular to N; it vanishes when looking straight along the
    // vertical, and the old up direction then stays.
    Vector3D up = N * (u * N);
    if (up.length() > 0)
        info.setPlaneParameters(info.getPlaneOrigin(), N, up / up.length());
    Projector view;
    view.setProjectorInfo(info);
    view.setLocalCSTransform(renderer.fromLocalToWorld());
    const GPoint res = renderer.get_resolution();
    const int width = res.x, height = res.y;
    if (width < 1 || height < 1)
        return;
    allocate_arrays(width, height);
    get_scanning_parameters();
    const int outerFirst = m_linesAlongX ? m_iFirst : m_jFirst;
    const int outerEnd = m_linesAlongX ? m_iEnd : m_jEnd;
    const int outerStep = m_linesAlongX ? m_iStep : m_jStep;
    const int innerFirst = m_linesAlongX ? m_jFirst : m_iFirst;
    const int innerEnd = m_linesAlongX ? m_jEnd : m_iEnd;
    const int innerStep = m_linesAlongX ? m_jStep : m_iStep;
    const auto U = [](int k) { return static_cast<unsigned short>(k); };
    for (int outer = outerFirst; outer != outerEnd; outer += outerStep)
    {
        if (outer % 100 == 0 && outerEnd != outerFirst)
            MsgBox::put_information(
                "Polygons shielding calculation. %d percent done.",
                int(std::fabs(double(outer - outerFirst) / double(outerEnd - outerFirst)) * 100));
        const auto Vertex = [&](int inner)
        {
            return m_linesAlongX ? m_mesh->get_vertex(U(outer), U(inner))
                                 : m_mesh->get_vertex(U(inner), U(outer));
        };
        GPoint P = view.getPixel(Vertex(innerFirst));
        for (int inner = innerFirst + innerStep; inner != innerEnd; inner += innerStep)
        {
            const Vector3D V = Vertex(inner);
            const GPoint Q = view.getPixel(V);
            const double d = view.getDepth(V);
            // Guards the column index in scan_line. Vertices failing this stay seen, yet still
            // become the next P.
            if (d >= 0 && Q.x >= 0 && Q.x <= width - 1 && Q.y >= 0 && Q.y <= height - 1)
                if (scan_line(P, Q))
                {
                    const int i = m_linesAlongX ? outer : inner;
                    const int j = m_linesAlongX ? inner : outer;
                    m_seen.clear(long(i) * m_nv + j);
                }
            P = Q;
        }
    }
    MsgBox::put_information("Polygons shielding calculation. %d percent done.", 100);
    delete_arrays();
}
