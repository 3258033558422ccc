/*
 * Holds editable 2-D points, each in a vertex with its own animation track, and streams them or
 * draws them as a closed outline. Setting, adding or removing a point ignores an index out of
 * range, changes the vector and then calls object_modified, which sets the changed flag and,
 * unless silenced, evokes the class call-back. Longer operations switch m_evoke_callback off so
 * that listeners don't see half-finished states. Drawing maps the unit square to pixels with y
 * turned over.
 */
#include "scene3d/lines/GPolyline.h"

#include "animation/MovieController.h"
#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/Geometry.h"
#include "base/ScopeExit.h"
#include "base/pstream.h"
#include "gui/responders/GView.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/module/Scene3DModule.h"

#include <cmath>

G_IMPLEMENT_META(GPolyline, GStreamable, &g_h3DModule)
G_IMPLEMENT_META(Polyangle, GPolyline, &g_h3DModule)

namespace
{
// Older files name the class so.
const GMetaClass gPolylineAlias(GPolyline::gMetaClass_, "Polyline");

// count() returns a short, so this is the largest size that stays positive; one more would turn
// the count negative and defeat the index checks.
constexpr int kMaxPoints = 0x7FFF;
} // namespace

GPolylineVertex::~GPolylineVertex() = default;

GPolyline::GPolyline() : m_color(0, 0, 0), m_default_color(0, 0, 0) {}

GPolyline::GPolyline(const RGB_Color& color) : m_color(color), m_default_color(255, 0, 0) {}

GPolyline::~GPolyline() = default;

// Has no range check: i must lie in 0 to count() - 1, which the editing methods test before they
// call it.
Vector2D GPolyline::get_point_data(int i) const
{
    return m_vertices[size_t(i)]->get_vertex();
}

// The flag is ignored here. The controller gets the track after the vertex holds its new value.
void GPolyline::set_point_data(int i, const Vector2D& p, bool)
{
    if (i < 0 || i >= count())
        return;
    m_vertices[size_t(i)]->set_vertex(p);
    object_modified();
    if (MovieController* controller = MovieController::Get())
        controller->applyTrackModification(m_vertices[size_t(i)]->track());
}

void GPolyline::add_point_data(int i, const Vector2D& p)
{
    // i == count() is allowed and appends.
    if (i < 0 || i > count() || count() >= kMaxPoints)
        return;
    m_vertices.insert(m_vertices.begin() + i, std::make_unique<GPolylineVertex>(p));
    object_modified();
}

void GPolyline::shift_point_data(int i, const Vector2D& d)
{
    if (i < 0 || i >= count())
        return;
    // Goes through the virtual set_point_data, so a shift reports its change and reaches the movie
    // controller too.
    set_point_data(i, get_point_data(i) + d, false);
}

void GPolyline::remove_point(int i)
{
    if (i < 0 || i >= count())
        return;
    m_vertices.erase(m_vertices.begin() + i);
    object_modified();
}

int GPolyline::nearest_point_data(const Vector2D& q, Vector2D& out)
{
    int best = -1;
    // Has no meaning until best is set; the best < 0 test lets the first point in whatever its
    // distance.
    double bestDistance = 0;
    for (int i = 0; i < count(); ++i)
    {
        const Vector2D p = get_point_data(i);
        const double d = std::fabs(p.x - q.x) + std::fabs(p.y - q.y);
        if (best < 0 || d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    if (best >= 0)
        out = get_point_data(best);
    return best;
}

void GPolyline::set_center_data(const Vector2D& c)
{
    const int n = count();
    if (n == 0)
        return;
    // The mean is complete before a point moves, so all shifts use the same vector. Points (0, 0)
    // and (1, 0) with c = (0.5, 0.5) have the mean (0.5, 0) and both move by (0, 0.5), with one
    // change report per point.
    Vector2D mean(0, 0);
    for (int i = 0; i < n; ++i)
        mean = mean + get_point_data(i);
    mean = mean * (1.0 / n);
    for (int i = 0; i < n; ++i)
        shift_point_data(i, c - mean);
}

void GPolyline::object_modified()
{
    // Set even while call-backs are off, so was_changed still tells of silent edits.
    m_changed = true;
    if (m_evoke_callback)
        EvokeCallback(polyline_changed, this);
}

G_IMPLEMENT_CLASS_CALLBACKS(GPolyline)

void GPolyline::remove_all()
{
    m_vertices.clear();
}

void GPolyline::write(opstream& os)
{
    os.writeByte(6);
    os << m_color << m_default_color;
    os.writeWord(uint16_t(count()));
    for (auto& v : m_vertices)
    {
        os.writeByte(0);
        os << v->get_vertex();
        os << v->track();
    }
}

void GPolyline::read(ipstream& is)
{
    // The vertices change one by one without a call; calls come back
    // however the read ends.
    m_evoke_callback = false;
    GScopeExit callsAgain([this] { m_evoke_callback = true; });
    const uint8_t version = is.readByte();
    remove_all();
    // Streams up to version 4 start with a view; it is read and dropped to bring the stream to the
    // colour.
    if (version <= 4)
    {
        GView view;
        view.read(is);
        view.shut_down();
    }
    is >> m_color;
    if (version >= 4)
        is >> m_default_color;
    else
        m_default_color = RGB_Color(255, 0, 0);
    const uint16_t n = is.readWord();
    if (is.fail() || n > kMaxPoints)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    is.checkCount(n, version >= 2 ? 16 : 4);
    for (uint16_t i = 0; i < n; ++i)
    {
        auto vertex = std::make_unique<GPolylineVertex>();
        // The byte that write puts before each point; its value isn't used.
        if (version >= 6)
            is.readByte();
        Vector2D p;
        if (version >= 2)
            is >> p;
        else
        {
            GPoint old;
            old.read_old(is);
            p = Vector2D(old.x, old.y);
        }
        vertex->set_vertex(p);
        if (version >= 6)
            is >> vertex->track();
        is.check();
        m_vertices.push_back(std::move(vertex));
    }
    // The same old versions end with a rectangle and two or six floats, consumed so that the next
    // object starts at the right place.
    if (version <= 4)
    {
        GRect rect;
        rect.read_old(is);
        float f;
        for (int i = 0; i < (version >= 2 ? 6 : 2); ++i)
            is >> f;
    }
    is.check();
    m_changed = false;
}

Polyangle::Polyangle(const RGB_Color& color, unsigned char check) : GPolyline(color), m_check(check)
{
}

Polyangle::~Polyangle() = default;

void Polyangle::draw(CDC* dc, const GPoint& size, bool markers)
{
    const int n = count();
    if (!dc || n == 0)
        return;
    // Adding 0.5 rounds to the nearest pixel: with a height of 200, y = 0.25 gives int(0.75 * 200
    // + 0.5) = 150.
    const auto X = [&](int i) { return int(get_point_data(i).x * size.x + 0.5); };
    const auto Y = [&](int i) { return int((1 - get_point_data(i).y) * size.y + 0.5); };
    const auto mark = [&](int i)
    {
        if (markers)
            dc->Rectangle(X(i) - 2, Y(i) - 2, X(i) + 2, Y(i) + 2);
    };
    if (n >= 3)
    {
        // Starts and ends at the last vertex to close the outline: three points are drawn 2, 1, 0,
        // 2. Rectangle leaves the pen position alone, so markers can go between the lines.
        dc->MoveTo(X(n - 1), Y(n - 1));
        for (int i = n - 2; i >= 0; --i)
        {
            dc->LineTo(X(i), Y(i));
            mark(i);
        }
        dc->LineTo(X(n - 1), Y(n - 1));
        mark(n - 1);
    }
    else if (n == 2)
    {
        dc->MoveTo(X(0), Y(0));
        dc->LineTo(X(1), Y(1));
    }
    else
    {
        // A single point has no line to draw and shows as a small cross.
        dc->MoveTo(X(0) - 2, Y(0));
        dc->LineTo(X(0) + 2, Y(0));
        dc->MoveTo(X(0), Y(0) - 2);
        dc->LineTo(X(0), Y(0) + 2);
    }
}

PointArray* Polyangle::get_point_array()
{
    return new PointArray(this);
}

bool Polyangle::is_full() const
{
    if (count() != 4)
        return false;
    const Vector2D p0 = get_point_data(0);
    const Vector2D a = get_point_data(1) - p0, b = get_point_data(2) - p0,
                   c = get_point_data(3) - p0;
    // Twice the signed areas of the two triangles that fan out from point 0. For the corners (0,
    // 0), (1, 0), (1, 1), (0, 1) both are 1, so the area is 1 and passes. Only the area is tested,
    // which presumes points inside the unit square.
    const double ab = a.x * b.y - a.y * b.x, bc = b.x * c.y - b.y * c.x;
    return (std::fabs(ab) + std::fabs(bc)) / 2 > 1 - 1e-12;
}

void Polyangle::make_full()
{
    const int n = count();
    m_evoke_callback = false;
    add_point_data(Vector2D(0, 0));
    add_point_data(Vector2D(1, 0));
    add_point_data(Vector2D(1, 1));
    add_point_data(Vector2D(0, 1));
    // Works downwards so that the indices still to be removed don't shift. Point 0 stays until
    // call-backs are on again, and its removal makes the one report: three old points give seven,
    // then 2 and 1 go silently and 0 aloud.
    for (int i = n - 1; i >= 1; --i)
        remove_point(i);
    m_evoke_callback = true;
    if (n > 0)
        remove_point(0);
    else
        object_modified();
}
