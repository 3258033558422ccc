// A small terrain with one modifier of the landscape plug-in attached to it
// and its whole height grid handed over as the working matrix, and the
// area outlines the tests draw.
#pragma once

#include "base/GObject.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/FMatrix.h"
#include "math/Vector2D.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/terrain/ZMatrix.h"

#include <memory>
#include <string>

namespace landshapertest
{
struct AreaDeleter
{
    void operator()(Area* a) const { GStreamable::destroy(a); }
};
using AreaPtr = std::unique_ptr<Area, AreaDeleter>;

/// An area over the chart rectangle (u0, v0)-(u1, v1).
inline AreaPtr RectangleArea(double u0, double v0, double u1, double v1)
{
    auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
    p->add_point_data(Vector2D(u0, v0));
    p->add_point_data(Vector2D(u1, v0));
    p->add_point_data(Vector2D(u1, v1));
    p->add_point_data(Vector2D(u0, v1));
    return AreaPtr(new Area(p));
}

/// A terrain of 2^power + 1 nodes a side from (0, 0) in steps of `step`,
/// owning the modifier attached to it.
template <class Modifier> struct Terrain
{
    explicit Terrain(unsigned short power = 4, float step = 1)
        : z(new ZMatrix(power, 0, 0, step, step)), m(new Modifier)
    {
        z->attach_behaviour(m);
        hand_over();
    }
    ~Terrain()
    {
        z->shut_down();
        delete z;
    }
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    /// The whole grid as the working matrix, mesh factor 1.
    void hand_over()
    {
        m->set_initial_values(static_cast<FMatrix*>(z), 1, GRect(0, 0, z->get_nu(), z->get_nv()));
    }
    FMatrix heights() const { return FMatrix(*static_cast<FMatrix*>(z)); }
    float& at(int i, int j) { return (*static_cast<FMatrix*>(z))[i][j]; }
    int side() const { return int(z->get_nu()); }

    ZMatrix* z;
    Modifier* m;
};

/// The record the object writes.
template <class T> std::string RecordOf(T& object)
{
    ompstream os;
    object.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}

/// Reads a record into the object.
template <class T> void ReadInto(T& object, const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    object.read(is);
}

/// While it lives the system unit is twice the unit the records were
/// written in, so lengths read are halved; scale() is that factor.
class InputScaleGuard
{
public:
    InputScaleGuard() : m_before(GSUSInfo::InputScale())
    {
        GSUSInfo::GetInfo(m_saved);
        GSUSInfo::SetInfo(m_saved.unit, m_saved.ratio * 2, m_saved.convert);
        GSUSInfo::InputScale(1.0);
        m_scale = GSUSInfo::InputScale();
    }
    ~InputScaleGuard()
    {
        GSUSInfo::SetInfo(m_saved);
        GSUSInfo::InputScale(m_before * GSUSInfo::Scale());
    }
    InputScaleGuard(const InputScaleGuard&) = delete;
    InputScaleGuard& operator=(const InputScaleGuard&) = delete;
    double scale() const { return m_scale; }

private:
    GSUSInfo::SUSInfo m_saved;
    double m_before;
    double m_scale;
};
} // namespace landshapertest
