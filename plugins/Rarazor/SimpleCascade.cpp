/*
 * Places a spray generator or a waterfall at the end of a river and bends the river's last rows of
 * vertices into a tongue that falls with the water. For the cascade, locate_waterfall() first
 * binds river and owner, then aligns the owner with downstream() and spillway(), which rely on
 * that river being set. For the tongue, do_apply() validates the tail, reads the speeds of its
 * source and hands bend() the matching drop formula. Both classes store a version byte first, and
 * their read() must take the fields in the order write() puts them.
 */
#include "plugins/Rarazor/SimpleCascade.h"

#include "plugins/Rarazor/RarazorModule.h"
#include "plugins/Rarazor/RarazorResource.h"
#include "plugins/Rarazor/spraymaker/WaterSprayGenerator.h"

#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Vevuz/RiverSurface.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/standalone/FieldError.h"

#include <algorithm>
#include <cmath>

namespace
{
/// A warning with an OK button.
constexpr unsigned long kWarningFlags = 4;
// need_attach() finds the classes by these strings, so they must match the registered class names.
const char* const kSprayClassName = "Spraymaker::WaterSprayGenerator";
const char* const kWaterfallClassName = "WaterFall2";
/// The overshoot of a waterfall's tongue stays this share below the
/// distance its drag lets a particle fly.
constexpr double kReachShare = 1.0 - 1e-9;

/// The river's grid when it can be built and its vertices are laid.
bool RiverGrid(RiverSurface& river, int& nx, int& ny)
{
    // The vertex count must equal nx * ny, or the index j * nx + i used in bend() would not fit
    // the mesh.
    river.getNxNyNumber(nx, ny);
    return nx > 0 && ny > 0 && long(nx) * ny == river.get_vertices_count();
}
} // namespace

// --- the cascade ---------------------------------------------------------------------

SimpleCascade::SimpleCascade() = default;

SimpleCascade::~SimpleCascade() = default;

int SimpleCascade::need_attach(const GMetaClass& objectClass)
{
    for (const char* name : {kSprayClassName, kWaterfallClassName})
        if (objectClass.isKindOf(GMetaClass::FindByName(name)))
            return 1;
    return 0;
}

bool SimpleCascade::bind_objects()
{
    RiverSurface* r = river.get();
    if (!r)
    {
        MsgBox::message_box(
            RarazorText(IDS_RARAZOR_NO_RIVER, "Vevuz isn't assigned. Rarazor cannot be built.")
                .c_str(),
            kWarningFlags);
        return false;
    }
    int nx = 0, ny = 0;
    if (!r->check_validity(nx, ny, true, false))
        return false;
    // Both pointers are taken anew from the owner at each call; the one that doesn't fit becomes
    // null, and that decides which locate function runs.
    spray_generator = g_cast<Spraymaker::WaterSprayGenerator>(get_owner());
    waterfall = g_cast<WaterFall2>(get_owner());
    return spray_generator || waterfall;
}

Vector3D SimpleCascade::downstream(const Matrix3D& m) const
{
    RiverSurface* r = river.get();
    // The two banks at the river's end. Their flat connection crossed with the vertical gives a
    // horizontal normal to the end: banks a = (2, 0) and b = (0, 0) give c = (0, 2).
    const Vector3D a = r->getPosAtRiver(1, 1);
    const Vector3D b = r->getPosAtRiver(0, 1);
    const Vector3D across(b.x - a.x, b.y - a.y, 0);
    Vector3D c = across * Vector3D(0, 0, 1);
    const Vector2D flow = r->getVelocityDir(0.5, 1);
    // The normal's sign depends on the order of the banks, so it is turned to agree with the flow
    // in mid-river. The result is not of unit length; the callers normalise it.
    if (flow.x * c.x + flow.y * c.y < 0)
        c = -c;
    return m & c;
}

Vector3D SimpleCascade::spillway(const Matrix3D& m) const
{
    // Maps the offset -1 ... 1 to the position 0 ... 1 across the end: 0 is the middle, 0.5 gives
    // 0.75.
    return m * river->getPosAtRiver((centre_offset + 1) * 0.5, 1);
}

bool SimpleCascade::locate_waterfall()
{
    if (!bind_objects())
        return false;
    RiverSurface& r = *river.get();
    if (Spraymaker::WaterSprayGenerator* spray = spray_generator.get())
        locate_spray(*spray, r);
    if (WaterFall2* fall = waterfall.get())
        locate_fall(*fall, r);
    return true;
}

void SimpleCascade::locate_spray(Spraymaker::WaterSprayGenerator& spray, RiverSurface& r)
{
    spray.set_center(Vector3D(0, 0, 0));
    // Directions and position are brought into the generator's own frame, so the matrix found
    // below is a move relative to its present place and is added, whereas locate_fall() works in
    // world coordinates and replaces the matrix.
    const Matrix3D local = spray.make_local();
    const Matrix3D global = r.make_global();
    const Vector3D x = (local & downstream(global)).normalized();
    const Vector3D z = (local & (global & Vector3D(0, 0, 1))).normalized();
    const Matrix3D rotation = Matrix3D::hmtr(x, z, Vector3D(0, 0, 0)).get_rotate();
    const Vector3D at = local * spillway(global);
    set_widths(r);
    // Without a vertical start speed, SprayDrop() begins level with the river's end.
    spray.vertical_start_speed = 0;
    spray.add_loc_matr(spray.construct_loc_matr(rotation, at));
}

void SimpleCascade::locate_fall(WaterFall2& fall, RiverSurface& r)
{
    fall.set_center(Vector3D(0, 0, 0));
    const Matrix3D global = r.make_global();
    const Vector3D x = downstream(global).normalized();
    const Vector3D z = (global & Vector3D(0, 0, 1)).normalized();
    const Matrix3D rotation = Matrix3D::hmtr(x, z, Vector3D(0, 0, 0)).get_rotate();
    fall.set_loc_matr(fall.construct_loc_matr(rotation, spillway(global)));
    set_widths(r);
    // Turns gravity straight down and keeps its strength: an arrow at (3, 0, 4) goes to (0, 0,
    // -5).
    if (DirArrow* gravity = fall.getGravObj())
        gravity->set_pos(Vector3D(0, 0, -gravity->get_pos().length()));
    fall.setRebuild();
}

void SimpleCascade::set_widths(RiverSurface& r)
{
    if (Spraymaker::WaterSprayGenerator* spray = spray_generator.get())
        spray->width = kSprayWidthShare * r.getWidth(kSprayWidthAt);
    if (WaterFall2* fall = waterfall.get())
        fall->set_width(kWaterfallWidthShare * r.getWidth(1));
}

void SimpleCascade::write(opstream& os)
{
    os.writeByte(kRecordVersion);
    ExternalObjectModifier::write(os);
    os << centre_offset;
    os.writePointer(river.get());
}

void SimpleCascade::read(ipstream& is)
{
    if (const uint8_t v = is.readByte(); v > kRecordVersion)
        throw InvalidPStream_Exception(mrv::FieldError("A cascade", "version", v, "is unknown"));
    ExternalObjectModifier::read(is);
    double offset = 0;
    is >> offset;
    is.check();
    // Written as a negated range test so that NaN is refused too. The member is assigned only
    // after the test, so a refused offset leaves it unchanged.
    if (!(offset >= -1 && offset <= 1))
        throw InvalidPStream_Exception(mrv::FieldError("A cascade", "centre offset", offset,
                                                       "is beyond the river's banks (-1 ... 1)"));
    centre_offset = offset;
    river = is.readPointer<RiverSurface>();
}

// --- the tongue -----------------------------------------------------------------------

RiverTail::RiverTail() = default;

RiverTail::~RiverTail() = default;

int RiverTail::valid()
{
    RiverSurface* r = g_cast<RiverSurface>(get_owner());
    // A side effect callers rely on: the tail's river is set to its owner, or to null when the
    // owner is no river, before bend() uses it.
    set_river(r);
    int nx = 0, ny = 0;
    return r && r->check_validity(nx, ny, true, false) && (spray_generator || waterfall);
}

double RiverTail::WaterfallDrop(double e, double v, double k, double g)
{
    // Almost no drag: the plain parabola, which avoids dividing by k. With e = 2, v = 4 and g =
    // 10, t is 0.5 and the drop -1.25.
    if (k < kLeast)
    {
        const double t = e / v;
        return -g * t * t / 2;
    }
    // Drag stops a particle short of v / k, where the logarithm below would get 0 or less, so e is
    // held just under it. With v = 4, k = 1, g = 10 and e = 2, t is ln 2 = 0.693 and the drop 5 -
    // 6.93 = -1.93.
    e = std::min(e, kReachShare * v / k);
    const double t = -std::log(1 - k * e / v) / k;
    return (g / (k * k)) * (1 - std::exp(-k * t)) - (g / k) * t;
}

double RiverTail::SprayDrop(double e, double h, double v, double g)
{
    // The horizontal speed stays constant, so h must not be 0; do_apply() checks that. With e = 2,
    // h = 4, v = 1 and g = 10 the result is 0.5 - 1.25 = -0.75.
    const double t = e / h;
    return v * t - g * t * t / 2;
}

template <class Drop> void RiverTail::bend(bool profile, const Drop& drop)
{
    RiverSurface* r = get_river();
    int nx = 0, ny = 0;
    if (!RiverGrid(*r, nx, ny))
        return;
    const double w = r->getWidth(1);
    if (w < kLeast)
        return;
    const double c = r->getAverageLength();
    if (c < kLeast)
        return;
    // The tongue's length is a share of the end width, turned here into a share of the river's
    // length. With w = 20, tongue_length 0.5 and c = 40, f is 0.25, so of 40 rows the tongue
    // starts at row 30.
    const double f = w * tongue_length / c;
    const int j0 = f >= 1 ? 0 : ny - int(f * ny);
    // Two columns and two tongue rows are the least that keep the divisors below above 0; a tongue
    // length of 0 ends here too.
    if (nx - 1 < 1 || ny - j0 - 1 < 1)
        return;
    auto at = [&](int i, int j) -> Vector3D& { return r->ivector(long(j) * nx + i); };
    for (int i = 0; i < nx; ++i)
    {
        // Copies, not references: the loop moves the first and last row of this column as well,
        // and the later rows still need the old ends.
        const Vector3D p0 = at(i, j0);
        const Vector3D p1 = at(i, ny - 1);
        const Vector3D extent(p1.x - p0.x, p1.y - p0.y, 0);
        const double s = double(i) / (nx - 1);
        for (int j = j0; j < ny; ++j)
        {
            Vector3D& p = at(i, j);
            const double d0 = Vector3D(p1.x - p.x, p1.y - p.y, 0).length();
            const double t = double(j - j0) / (ny - 1 - j0);
            // The shift grows with the square of the way along the tongue, from 0 at its first row
            // to the full extent at its last. With the profile it is also 0 at the banks and full
            // in mid-river: s = 0.25 gives 0.75.
            const double q = (profile ? 4 * s * (1 - s) : 1.0) * t * t;
            const Vector3D shift = extent * q;
            // How far the vertex passes the river's old end. On a straight tongue of length 10
            // without profile, t = 0.5 shifts by 2.5 with 5 to go, so z is 0; t = 1 shifts by 10
            // and drops for e = 10. Earlier heights in these rows are replaced.
            const double e = shift.length() - d0;
            p = Vector3D(p.x + shift.x, p.y + shift.y, e > 0 ? drop(e) : 0.0);
        }
    }
}

void RiverTail::do_apply()
{
    if (!valid())
        return;
    if (Spraymaker::WaterSprayGenerator* spray = spray_generator.get())
    {
        const double h = spray->horizontal_speed;
        if (h < kLeast)
            return;
        const double v = spray->vertical_start_speed, g = spray->gravity;
        bend(true, [&](double e) { return SprayDrop(e, h, v, g); });
    }
    if (WaterFall2* fall = waterfall.get())
    {
        const double v = fall->m_psg.m_psg_v0;
        // WaterfallDrop() divides by this speed, so a waterfall without one leaves the river
        // unbent.
        if (v < kLeast)
            return;
        const double k = fall->m_psys.air_drag, g = fall->m_grav;
        bend(false, [&](double e) { return WaterfallDrop(e, v, k, g); });
    }
}

void RiverTail::write(opstream& os)
{
    os.writeByte(kRecordVersion);
    RiverSurfaceModifier::write(os);
    os << tongue_length;
    os.writePointer(get_river());
    os.writePointer(spray_generator.get());
    os.writePointer(waterfall.get());
}

void RiverTail::read(ipstream& is)
{
    const int v = is.readByte();
    if (v > kRecordVersion)
        throw InvalidPStream_Exception(mrv::FieldError("A river tail", "version", v, "is unknown"));
    // Version 0 records hold the data of a different base class, so the version has to be known
    // before anything else is read.
    if (v == 0)
        ExternalObjectModifier::read(is);
    else
        RiverSurfaceModifier::read(is);
    double length = 0;
    is >> length;
    is.check();
    if (!(length >= 0 && length <= 1))
        throw InvalidPStream_Exception(
            mrv::FieldError("A river tail", "length", length, "is beyond 0 ... 1"));
    tongue_length = length;
    set_river(is.readPointer<RiverSurface>());
    spray_generator = is.readPointer<Spraymaker::WaterSprayGenerator>();
    // Only version 2 carries a waterfall pointer; reading one from a lower version would run past
    // the record.
    waterfall = v == 2 ? is.readPointer<WaterFall2>() : nullptr;
}
