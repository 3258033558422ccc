/*
 * Gives the grid nodes inside an area their diffusion settings: a random coefficient, a cleared
 * height with a coefficient, or a frozen height. The area's outline is bounded in parametric
 * coordinates, the bounds are turned into node indices, and nodes that pass the polygon test go to
 * the per-node routine, where the type decides what the solution is told. The type, scale and
 * dispersion are copied by cloning and stored with the object.
 */
#include "scene3d/terrain/SolutionParametersContents.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "math/Vector2D.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/terrain/DiffusionSolution.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

G_IMPLEMENT_META(SolutionParametersContents, Contents, &g_h3DModule)

SolutionParametersContents::SolutionParametersContents() = default;

SolutionParametersContents::SolutionParametersContents(typeSolutionParametersContents type,
                                                       float scale, float dispersion)
    : m_type(type), m_scale(scale), m_dispersion(dispersion)
{
}

SolutionParametersContents::SolutionParametersContents(const SolutionParametersContents& other)
    : Contents(other), m_type(other.m_type), m_scale(other.m_scale),
      m_dispersion(other.m_dispersion)
{
}

SolutionParametersContents::~SolutionParametersContents() = default;

Contents* SolutionParametersContents::Clone()
{
    return new SolutionParametersContents(*this);
}

// Dispersion is the share of the value left to chance. With scale 2 and dispersion 0.25, a draw of
// 0 gives 15 and a draw of 1 gives 20; dispersion 0 gives 20 for any draw.
float SolutionParametersContents::makeKoefficient()
{
    const double r = Math::Rand();
    return float(10.0 * m_scale * ((1.0 - m_dispersion) + r * m_dispersion));
}

void SolutionParametersContents::putKoefficient(Solution* s, int i, int j, Vector2D&)
{
    switch (m_type)
    {
    case spcCoefficients:
        s->putKoefficient(short(i), short(j), makeKoefficient());
        break;
    case spcSmoothing:
        s->cleareHeight(short(i), short(j));
        s->putKoefficient(short(i), short(j), makeKoefficient());
        break;
    case spcFreezing:
        s->freezeHeight(short(i), short(j));
        break;
    // A type byte is read from a stream without a range check, so an unknown value ends up here
    // and leaves the node alone.
    default:
        break;
    }
}

void SolutionParametersContents::fill_koefficient(Solution* s, Area* area)
{
    Polyangle* region = area ? area->get_region() : nullptr;
    ZMatrix* target = s ? s->get_ZMatrix() : nullptr;
    if (!region || !target || region->count() < 3)
        return;
    std::vector<Vector2D> outline;
    // Starts inverted for the unit square, so that the first outline points pull both corners in.
    Vector2D lo(1, 1), hi(0, 0);
    for (int k = 0; k < region->count(); ++k)
    {
        const Vector2D p = region->get_point_data(k);
        outline.push_back(p);
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    const long nu = target->get_nu(), nv = target->get_nv();
    if (nu < 2 || nv < 2)
        return;
    double s0, t0, s1, t1;
    target->get_parametric_coordinats(0, 0, s0, t0);
    target->get_parametric_coordinats(nu - 1, nv - 1, s1, t1);
    const double ds = (s1 - s0) / double(nu - 1), dt = (t1 - t0) / double(nv - 1);
    // Written as a negation so that a NaN step is refused along with zero and negative ones,
    // before the divisions below.
    if (!(ds > 0) || !(dt > 0))
        return;
    const double last = double(nu - 1);
    // Truncation may take in one row before the outline, which the polygon test then rejects. With
    // s0 0, a step of 0.25 and an outline from 0.3 to 0.8, rows 1 to 3 are tried, and row 1 at
    // 0.25 fails.
    const long i0 = long(std::trunc(std::max(0.0, (lo.x - s0) / ds)));
    const double i1 = std::min((hi.x - s0) / ds, last);
    const long j0 = long(std::trunc(std::max(0.0, (lo.y - t0) / dt)));
    const double j1 = std::min((hi.y - t0) / dt, last);
    for (long i = i0; double(i) <= i1; ++i)
        for (long j = j0; double(j) <= j1; ++j)
        {
            // Computed from the indices each time, so rounding errors do not add up across the
            // grid.
            Vector2D point(s0 + double(i) * ds, t0 + double(j) * dt);
            if (Math::PolygonContainsPoint(outline.data(), int(outline.size()), point))
                putKoefficient(s, int(i), int(j), point);
        }
}

void SolutionParametersContents::write(opstream& os)
{
    os.writeByte(0);
    Contents::write(os);
    os.writeByte(uint8_t(m_type));
    // Dispersion goes before scale, the reverse of the constructor's order; reading must keep to
    // this.
    os << m_dispersion << m_scale;
}

void SolutionParametersContents::read(ipstream& is)
{
    is.readByte();
    Contents::read(is);
    m_type = typeSolutionParametersContents(is.readByte());
    is >> m_dispersion >> m_scale;
    // The stream is checked last, when the fields have already been overwritten.
    is.check();
}
