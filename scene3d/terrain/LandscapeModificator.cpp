/*
 * Makes scene objects shape terrain grids by rasterising an owner's segments or triangles into a
 * bit matrix and a height matrix. The virtual getters supply geometry in the owner's frame,
 * projected carries it into the terrain's frame, and GShapeProjector draws it. Line callbacks,
 * events and the setters raise one changed flag, so the code that rebuilds a terrain can ask
 * whether it has to. A static hook object lets skeleton lines create and query modificators
 * through LineLandHooks, and the broken-line subclass turns a line's vertices into segments.
 */
#include "scene3d/terrain/LandscapeModificator.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/FMatrix.h"
#include "math/Matrix3D.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/lines/Abstract_BrokenLine3D.h"
#include "scene3d/lines/LineLandHooks.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/terrain/DiffusionSolution.h"
#include "scene3d/terrain/ShapeProjector.h"
#include "scene3d/terrain/ZMatrix.h"

#include <atomic>
#include <cmath>

G_IMPLEMENT_META(LandscapeModificator, GBehaviour, &g_h3DModule)
G_IMPLEMENT_META(BrokLineLandModificator, LandscapeModificator, &g_h3DModule)

namespace
{
/// The terrain's answers to the skeleton lines.
class TerrainForLines final : public LineLandHooks
{
public:
    void attach_modificator(ProjectableBrokenLine3D& line, bool setInfluence,
                            int influence) override
    {
        // The influence is set before attaching, so the line receives a modificator that is
        // already configured. Without setInfluence the member default of 1 stands.
        auto* m = new BrokLineLandModificator();
        if (setInfluence)
            m->influenceOnLandscape(influence);
        line.attach(m);
    }
    bool has_modificator(ProjectableBrokenLine3D& line) override
    {
        return LandscapeModificator::has_me(&line) != nullptr;
    }
    int influence(ProjectableBrokenLine3D& line) override
    {
        // The first modificator in the line's behaviour list answers. A line without one reads as
        // influence 0, and the setter below leaves such a line untouched.
        LandscapeModificator* m = LandscapeModificator::has_me(&line);
        return m ? m->influenceOnLandscape() : 0;
    }
    void influence(ProjectableBrokenLine3D& line, int on) override
    {
        if (LandscapeModificator* m = LandscapeModificator::has_me(&line))
            m->influenceOnLandscape(on);
    }
    bool is_land(const G3D_Object* object) override
    {
        return g_cast<ZMatrix>(const_cast<G3D_Object*>(object)) != nullptr;
    }
};

TerrainForLines gTerrainForLines;
// Install receives a bare pointer, so the hook object has static storage and stays valid for the
// rest of the run.
GModuleCtor gInstallTerrainForLines([] { LineLandHooks::Install(&gTerrainForLines); });

// Atomic, so modificators created on different threads still get distinct serials. It is
// incremented before use, so the first serial is 1.
std::atomic<unsigned long> gSerial{0};

// Converts a point in the terrain's frame to a grid cell and tells whether it lies in the
// rectangle, edges included. With min.x 10 and step.x 2, x = 15 gives trunc(2.5) = 2. Truncation
// goes toward zero, so x = 9 gives cell 0 as well, and the return value alone shows that it is
// outside. The cell is filled in even then, which the triangle branch of projected relies on. A
// zero step gives index 0 instead of a division by zero.
bool ProjectedPosition(const Vector3D& p, const Vector2D& min, const Vector2D& max,
                       const Vector2D& step, DepthPoint& out)
{
    out.x = step.x != 0 ? int32_t(std::trunc((p.x - min.x) / step.x)) : 0;
    out.y = step.y != 0 ? int32_t(std::trunc((p.y - min.y) / step.y)) : 0;
    out.depth = float(p.z);
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}
} // namespace

// The callback carries this object's address, so a constructor that registers must be matched by
// the destructor's call with the same arguments. Otherwise a later line change would reach a
// destroyed object.
LandscapeModificator::LandscapeModificator() : m_serial(++gSerial)
{
    Abstract_BrokenLine3D::RegisterCallback(Abstract_BrokenLine3D::line_changed, &LineChanged,
                                            this);
}

// The copy takes the settings and the changed flag but draws a new serial, so it sorts after its
// source. It also needs its own registration, because the callback is bound to an address.
LandscapeModificator::LandscapeModificator(const LandscapeModificator& other)
    : GBehaviour(other), m_changed(other.m_changed), m_influence(other.m_influence),
      m_type(other.m_type), m_overwrite(other.m_overwrite), m_maximal(other.m_maximal),
      m_serial(++gSerial)
{
    Abstract_BrokenLine3D::RegisterCallback(Abstract_BrokenLine3D::line_changed, &LineChanged,
                                            this);
}

// Serial and registration stay as they are: this object keeps its place in the creation order and
// was registered when constructed.
LandscapeModificator& LandscapeModificator::operator=(const LandscapeModificator& other)
{
    if (this != &other)
    {
        GBehaviour::operator=(other);
        m_changed = other.m_changed;
        m_influence = other.m_influence;
        m_type = other.m_type;
        m_overwrite = other.m_overwrite;
        m_maximal = other.m_maximal;
    }
    return *this;
}

LandscapeModificator::~LandscapeModificator()
{
    Abstract_BrokenLine3D::UnRegisterCallback(Abstract_BrokenLine3D::line_changed, &LineChanged,
                                              this);
}

// Registration is by reason and not by line, so the owner test filters out changes of other lines.
// The info pointer must have been passed as an Abstract_BrokenLine3D, since a static_cast from
// void* adjusts nothing.
void LandscapeModificator::LineChanged(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<LandscapeModificator*>(data);
    auto* line = static_cast<Abstract_BrokenLine3D*>(info);
    if (line && static_cast<GResponder*>(line) == self->get_owner())
        self->m_changed = 1;
}

void LandscapeModificator::overwrite_initial_values(bool on)
{
    if (on != m_overwrite)
    {
        m_overwrite = on;
        m_changed = 1;
    }
}

void LandscapeModificator::select_maximal_height(bool on)
{
    if (on != m_maximal)
    {
        m_maximal = on;
        m_changed = 1;
    }
}

G3D_Object* LandscapeModificator::get3Downer() const
{
    return get_owner() ? g_cast<G3D_Object>(get_owner()) : nullptr;
}

LandscapeModificator* LandscapeModificator::has_me(G3D_Object* object)
{
    if (!object)
        return nullptr;
    for (GBehaviour* b = object->get_behaviours(); b; b = b->get_next())
    {
        if (auto* m = g_cast<LandscapeModificator>(b))
            return m;
        // A node that links to itself would loop forever. The test follows the cast, so that node
        // is still examined.
        if (b->get_next() == b)
            break;
    }
    return nullptr;
}

void LandscapeModificator::handle_event(GEvent& event)
{
    GBehaviour::handle_event(event);
    if (event.what == kCollectLinesKind && event.command == kCollectLinesCode)
    {
        // The scene gathers its skeleton lines into the event's vector.
        if (m_influence && event.data)
            InsertSkeletonLine(*static_cast<std::vector<PLine>*>(event.pointer()),
                               PLine(this, 0, m_serial));
        // Returns without clearing the event, so further modificators can add their lines to the
        // same vector.
        return;
    }
    if (event.what == 512 && (event.command == 8248 || event.command == 18019))
    {
        // Command 8248 marks the modificator changed whatever its influence, while 18019 does so
        // only when the influence is non-zero. In both cases an owner, if present, clears the
        // event.
        if (event.command == 8248 || m_influence)
            m_changed = 1;
        if (get_owner())
            get_owner()->clear_event(event);
    }
}

void LandscapeModificator::projected(const Matrix3D& terrainGlobal, const Vector2D& min,
                                     const Vector2D& max, const Vector2D& step, BitMatrix* bits,
                                     FMatrix* heights)
{
    G3D_Object* owner = get3Downer();
    if (!owner)
        return;
    // Read from right to left: owner's local frame to world, then world to the terrain's frame.
    // The grid corners and steps are expressed in that last frame.
    const Matrix3D m = terrainGlobal.inversed() * owner->make_global();
    GShapeProjector projector(bits, heights);
    projector.select_maximal_height(m_maximal);
    projector.overwrite_initial_values(m_overwrite);
    if (m_type == lmSegments)
    {
        const int n = getSegmentsCount();
        for (int k = 0; k < n; ++k)
        {
            Vector3D a, b;
            getSegment(k, a, b);
            DepthPoint p, q;
            // Both ends must lie inside the rectangle. A segment with one end outside is dropped
            // whole, not clipped.
            if (ProjectedPosition(m * a, min, max, step, p) &&
                ProjectedPosition(m * b, min, max, step, q))
                projector.put_line(p, q);
        }
    }
    else
    {
        const int n = getTrianglesCount();
        for (int k = 0; k < n; ++k)
        {
            // A triangle its owner cannot give keeps these and is skipped,
            // rather than drawn as a point at the origin.
            const double none = std::nan("");
            Vector3D a(none, none, none), b = a, c = a;
            getTriangle(k, a, b, c);
            if (std::isnan(a.x) || std::isnan(b.x) || std::isnan(c.x))
                continue;
            DepthPoint p, q, r;
            // The inside test is ignored here, so a triangle that overlaps the grid's edge is
            // still passed on. Its cell indices can therefore be negative or beyond the last node.
            ProjectedPosition(m * a, min, max, step, p);
            ProjectedPosition(m * b, min, max, step, q);
            ProjectedPosition(m * c, min, max, step, r);
            projector.put_triangle(p, q, r);
        }
    }
}

void LandscapeModificator::projected(Solution* s)
{
    if (!s)
        return;
    projected(s->make_global(), Vector2D(s->get_x0(), s->get_y0()),
              Vector2D(s->get_x1(), s->get_y1()), Vector2D(s->get_x_step(), s->get_y_step()),
              &s->getYesMatrix(), s->getHeightMatrix());
}

void LandscapeModificator::write(opstream& os)
{
    os.writeByte(3);
    GBehaviour::write(os);
    os.writeDWord(uint32_t(m_influence));
    os.writeDWord(uint32_t(m_type));
    os.writeDWord(m_overwrite ? 1u : 0u);
    os.writeDWord(m_maximal ? 1u : 0u);
}

// Versions 0 and 1 hold the influence alone, 2 adds the type and 3 the two flags. Settings that an
// older record lacks keep the values the object already has. The serial and the changed flag are
// not stored.
void LandscapeModificator::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > 3)
        throw InvalidPStream_Exception();
    GBehaviour::read(is);
    m_influence = int32_t(is.readDWord());
    if (v > 1)
        m_type = LandscapeModificatorTypes(int32_t(is.readDWord()));
    if (v > 2)
    {
        m_overwrite = is.readDWord() != 0;
        m_maximal = is.readDWord() != 0;
    }
}

BrokLineLandModificator::~BrokLineLandModificator() = default;

Abstract_BrokenLine3D* BrokLineLandModificator::getLine() const
{
    return get_owner() ? g_cast<Abstract_BrokenLine3D>(get_owner()) : nullptr;
}

// Four points give three segments when open and four when closed. A single point counts as one
// segment, which getSegment returns with equal ends, so a lone point still reaches the projector.
int BrokLineLandModificator::getSegmentsCount()
{
    Abstract_BrokenLine3D* line = getLine();
    if (!line)
        return 0;
    const int n = line->points_number();
    if (n < 2)
        return n;
    return line->get_closed() ? n : n - 1;
}

void BrokLineLandModificator::getSegment(int k, Vector3D& a, Vector3D& b)
{
    Abstract_BrokenLine3D* line = getLine();
    if (!line)
        return;
    const int n = line->points_number();
    if (n == 0 || k < 0 || k >= n)
        return;
    if (n == 1)
    {
        a = b = line->get_vertex(0);
        return;
    }
    // The closing segment, an index that getSegmentsCount covers only for a closed line. With n =
    // 4, k = 3 joins vertices 0 and 3; the general case below would ask for vertex 4.
    if (k == n - 1)
    {
        a = line->get_vertex(0);
        b = line->get_vertex(static_cast<unsigned short>(n - 1));
        return;
    }
    a = line->get_vertex(static_cast<unsigned short>(k));
    b = line->get_vertex(static_cast<unsigned short>(k + 1));
}

bool BrokLineLandModificator::land_is_excluded(ZMatrix* land)
{
    Abstract_BrokenLine3D* line = getLine();
    // A line that is not projectable excludes no terrain.
    auto* projectable = line ? g_cast<ProjectableBrokenLine3D>(line) : nullptr;
    return projectable && projectable->land_is_excluded(land);
}

void BrokLineLandModificator::write(opstream& os)
{
    os.writeByte(1);
    LandscapeModificator::write(os);
}

void BrokLineLandModificator::read(ipstream& is)
{
    if (is.readByte() > 1)
        throw InvalidPStream_Exception();
    LandscapeModificator::read(is);
}
