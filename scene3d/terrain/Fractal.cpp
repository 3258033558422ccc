#include "scene3d/terrain/Fractal.h"

#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GEvent.h"
#include "math/Math.h"
#include "scene3d/module/Scene3DModule.h"

#include <algorithm>
#include <cmath>
#include <vector>

G_IMPLEMENT_META(FractalizerContents, Contents, &g_h3DModule)

FractData Fractal::FractalData;

namespace
{
/// The largest power of two not above n, or 0.
int FloorPowerOfTwo(int n)
{
    int p = 1;
    if (n < 1)
        return 0;
    while (p <= n / 2)
        p *= 2;
    return p;
}

/// Quadratic interpolation through three points, in single precision.
float Quadratic(float x, float x0, float y0, float x1, float y1, float x2, float y2)
{
    return y0 * (x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2)) +
           y1 * (x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2)) +
           y2 * (x - x0) * (x - x1) / ((x2 - x0) * (x2 - x1));
}

} // namespace

namespace
{
// Negative counts make a single point, never a wrapped huge grid.
unsigned short Points(int faces)
{
    return static_cast<unsigned short>(std::clamp(faces, 0, 32766) + 1);
}
} // namespace

Fractal::Fractal(short nx, short ny, float x0, float y0, float dx, float dy)
    : ProjectableMesh(Points(nx), Points(ny), x0, y0, dx, dy), m_period(short(Points(nx) - 1))
{
}

Fractal::Fractal(ProjectableMesh* source)
    : ProjectableMesh(Points(source ? int(source->get_nu()) - 2 : 0),
                      Points(source ? int(source->get_nv()) - 2 : 0), 0.0f, 0.0f,
                      source ? source->get_dx() : 1.0f, source ? source->get_dy() : 1.0f),
      m_period(short(source ? std::max(int(source->get_nu()) - 1, 0) : 0))
{
    if (!source)
        return;
    for (int i = 0; i < m_period && i < int(get_nu()); ++i)
        for (int j = 0; j < m_period && j < int(get_nv()); ++j)
            put(i, j,
                source->get_z(static_cast<unsigned short>(i), static_cast<unsigned short>(j)));
    reset_bounding_box();
}

float Fractal::at(int i, int j) const
{
    if (i < 0 || j < 0 || i >= int(get_nu()) || j >= int(get_nv()))
        return 0.0f;
    return (*this)[i][j];
}

void Fractal::do_fractal()
{
    Math::SetRand(long(Math::Rand() * 18754));
    const FractData& d = FractalData;
    Fractal_Terrain(d.method, float(d.roughness), d.iterations, 1 << d.levels,
                    (d.edge_flags & 1) != 0, (d.edge_flags & 2) != 0);
}

void Fractal::do_fractal(FractData d)
{
    Math::SetRand(d.seed);
    Fractal_Terrain(d.method, float(d.roughness), d.iterations, d.levels, (d.border_flags & 1) != 0,
                    (d.border_flags & 2) != 0);
    const int nu = get_nu(), nv = get_nv();
    for (int i = 0; i < nu; ++i)
        put(i, nv - 1, at(i, 0));
    for (int i = 0; i < nv; ++i)
        put(nu - 1, i, at(0, i));
    reset_bounding_box();
}

void Fractal::handle_event(GEvent& event)
{
    ProjectableMesh::handle_event(event);
    if (event.what == GEvent::evCommand && event.command == CommandRegenerate)
    {
        dialog();
        do_fractal();
        clear_event(event);
    }
}

void Fractal::Fractal_Terrain(short method, float roughness, int iterations, int start,
                              bool zero_first_row, bool zero_first_column)
{
    (void)iterations;
    GWaitCursor wait;
    const int F = m_period;
    int levels = 0;
    for (int p = 2; p <= 4096 && p < F + 1; p *= 2)
        ++levels;
    // The first step F / h may fall between powers of two (F + 1 a power
    // of two, or any other period): the steps are rounded down to powers
    // of two and halve from level to level, so that every level reads only
    // the points of the levels before it, and the loop ends before a step
    // of 0.
    long long h = std::max<long long>(start >= 0 && start < 62 ? 1LL << start : 1LL << 62, 2);
    for (int k = 0; F + 1 >= h; ++k, h *= 2)
    {
        const int s = FloorPowerOfTwo(int(F / h));
        if (s < 1)
            break;
        MsgBox::put_information("Fractaling! Done %d step of %d !", k, levels - start);
        Bounds_Approximation(s, method);
        switch (method)
        {
        case 0:
            Linear_Approximation(s);
            break;
        case 1:
            Square_Approximation(s);
            break;
        case 2:
            Cubic_Approximation(s);
            break;
        default:
            break;
        }
        for (int j = 0; j < F; ++j)
        {
            if (zero_first_column)
                put(j, 0, 0.0);
            if (zero_first_row)
                put(0, j, 0.0);
        }
        New_Break_Points(s, roughness, 0.0f);
    }
    reset_bounding_box();
    MsgBox::put_information("Fractaling performed! Applying!");
}

void Fractal::Bounds_Approximation(int s, int method)
{
    // Rows and columns 1 and F - 1 are not lattice lines before the last
    // level and the interpolation of every method writes them afresh, so
    // the quadratic method takes no extra pass over them.
    (void)method;
    for (int c = s; c < m_period; c += 2 * s)
    {
        put(0, c, (at(0, next(c, s)) + at(0, c - s)) / 2);
        put(c, 0, (at(next(c, s), 0) + at(c - s, 0)) / 2);
    }
}

void Fractal::Linear_Approximation(int s)
{
    for (int r = s; r < m_period; r += 2 * s)
        for (int c = s; c < m_period; c += 2 * s)
        {
            const int rp = next(r, s), cp = next(c, s);
            put(r, c, (at(r - s, c - s) + at(rp, c - s) + at(r - s, cp) + at(rp, cp)) / 4.0);
            put(r - s, c, (at(r - s, cp) + at(r - s, c - s)) / 2);
            put(rp, c, (at(rp, cp) + at(rp, c - s)) / 2);
            put(r, c - s, (at(rp, c - s) + at(r - s, c - s)) / 2);
            put(r, cp, (at(rp, cp) + at(r - s, cp)) / 2);
        }
}

void Fractal::Square_Approximation(int s)
{
    // The known points of the level lie at the multiples of 2s below F and
    // at F itself (node 0 of the next period). A new point x (an odd
    // multiple of s) takes the parabola through its two known neighbours
    // and the next known point beyond them (the one before them at the
    // end of the period). Positions are relative to the grid, so the curve
    // does not depend on where the grid lies. The points on the known
    // lines come first, so that the points between them read only
    // computed ones; row and column 0 keep their border interpolation.
    const int F = m_period;
    const float dx = get_dx();
    std::vector<int> known;
    for (int p = 0; p < F; p += 2 * s)
        known.push_back(p);
    known.push_back(F);
    const int K = int(known.size());
    auto idx = [F](int p) { return p >= F ? p - F : p; };
    // Positions and indices of the three points for new coordinate x.
    auto support = [&](int x, int(&pos)[3])
    {
        const int k = (x - s) / (2 * s);
        pos[0] = known[size_t(k)];
        pos[1] = known[size_t(k + 1)];
        if (k + 2 < K)
            pos[2] = known[size_t(k + 2)];
        else if (k >= 1)
            pos[2] = known[size_t(k - 1)];
        else
            pos[2] = -1; // two points only
    };
    auto interpolate = [&](int x, const int(&pos)[3], const float(&y)[3]) -> double
    {
        if (pos[2] < 0)
            return (double(y[0]) + y[1]) / 2;
        return Quadratic(float(x) * dx, float(pos[0]) * dx, y[0], float(pos[1]) * dx, y[1],
                         float(pos[2]) * dx, y[2]);
    };
    auto along_columns = [&](int r)
    {
        // New columns of row r from its known columns.
        for (int x = s; x < F; x += 2 * s)
        {
            int pos[3];
            support(x, pos);
            float y[3];
            for (int q = 0; q < 3; ++q)
                y[q] = pos[q] < 0 ? 0.0f : at(r, idx(pos[q]));
            put(r, x, interpolate(x, pos, y));
        }
    };
    for (int c = 2 * s; c < F; c += 2 * s)
        for (int x = s; x < F; x += 2 * s)
        {
            int pos[3];
            support(x, pos);
            float y[3];
            for (int q = 0; q < 3; ++q)
                y[q] = pos[q] < 0 ? 0.0f : at(idx(pos[q]), c);
            put(x, c, interpolate(x, pos, y));
        }
    for (int r = 2 * s; r < F; r += 2 * s)
        along_columns(r);
    for (int r = s; r < F; r += 2 * s)
        along_columns(r);
}

double Fractal::Polinom(double x1, double x2, double y1, double y2, double x, double d1, double d2)
{
    const double A = x2 - x1, m = (y2 - y1) / A, E = x - x1, G = x - x2;
    return E * y2 / A - G * y1 / A + E * G * (E * (d2 - m) + G * (d1 - m)) / (A * A);
}

double Fractal::I_Derivative(int i, int j, int b)
{
    const int hi = next_unwrapped(i, 2 * b), lo = i - 2 * b;
    const int loIndex = prev(i, 2 * b);
    // Positions unwrapped across the period.
    const double xlo = lo >= 0 ? double(lo) : double(loIndex - m_period);
    return (at(hi < m_period ? hi : 0, j) - at(loIndex, j)) / ((double(hi) - xlo) * get_dx());
}

double Fractal::J_Derivative(int i, int j, int b)
{
    const int hi = next_unwrapped(j, 2 * b), lo = j - 2 * b;
    const int loIndex = prev(j, 2 * b);
    const double xlo = lo >= 0 ? double(lo) : double(loIndex - m_period);
    return (at(i, hi < m_period ? hi : 0) - at(i, loIndex)) / ((double(hi) - xlo) * get_dx());
}

void Fractal::Cubic_Approximation(int s)
{
    const int F = m_period, e = 2 * s, cell = 4 * s;
    const double dx = get_dx();
    // Positions relative to the grid origin.
    for (int r0 = 0; r0 < F; r0 += cell)
        for (int c0 = 0; c0 < F; c0 += cell)
        {
            const int r1u = next_unwrapped(r0, cell), c1u = next_unwrapped(c0, cell);
            const int r1 = r1u < F ? r1u : 0, c1 = c1u < F ? c1u : 0;
            for (int c : {c0, c1})
            {
                const double y1 = at(r0, c), y2 = at(r1, c);
                const double d1 = I_Derivative(r0, c, e), d2 = I_Derivative(r1, c, e);
                for (int row = r0 + s; row < r0 + cell && row < r1u; row += s)
                    put(row, c, Polinom(r0 * dx, r1u * dx, y1, y2, row * dx, d1, d2));
            }
            for (int r : {r0, r1})
            {
                const double y1 = at(r, c0), y2 = at(r, c1);
                const double d1 = J_Derivative(r, c0, e), d2 = J_Derivative(r, c1, e);
                for (int col = c0 + s; col < c0 + cell && col < c1u; col += s)
                    put(r, col, Polinom(c0 * dx, c1u * dx, y1, y2, col * dx, d1, d2));
            }
        }
    for (int r0 = 0; r0 < F; r0 += cell)
        for (int c0 = 0; c0 < F; c0 += cell)
        {
            const int r1u = next_unwrapped(r0, cell), c1u = next_unwrapped(c0, cell);
            const int r1 = r1u < F ? r1u : 0;
            for (int col = c0 + s; col < c0 + cell && col < c1u; col += s)
            {
                const double y1 = at(r0, col), y2 = at(r1, col);
                const double d1 = I_Derivative(r0, col, e), d2 = I_Derivative(r1, col, e);
                for (int row = r0 + s; row < r0 + cell && row < r1u; row += s)
                    put(row, col, Polinom(r0 * dx, r1u * dx, y1, y2, row * dx, d1, d2));
            }
        }
}

void Fractal::New_Break_Points(int s, float roughness, float)
{
    const double L = std::fabs(double(get_x(static_cast<unsigned short>(s))) - get_x(0));
    const double A = 0.12 * L * roughness, B = 0.015 * L * roughness;
    const int F = m_period;
    for (int r = 0; r < F; r += s)
        for (int c = 0; c < F; c += s)
            put(r, c, at(r, c) + (Math::Rand(A) + B) * 64.0 / F);
}

FractalizerContents::FractalizerContents(const char* name)
{
    set_name(name ? name : "FractalizerContents");
}

void FractalizerContents::write(opstream& os)
{
    os.writeByte(1);
    Contents::write(os);
    os.writeByte(get_enabled() ? 1 : 0);
}

void FractalizerContents::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    Contents::read(is);
    if (version >= 1)
        set_enabled(is.readByte() != 0);
}
