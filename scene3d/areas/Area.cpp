/*
 * Keeps the areas of a surface, computes how strongly an area weighs at a chart point, and reads
 * and writes the records of areas and their collection. An area owns its outline and contents
 * list; changes go out through one call-back list shared by all areas, which the collection also
 * uses for insertions and removals. Areas listen to polyline changes in turn and pass on those of
 * their own outline. Both readers gather a whole record in locals before they replace members, so
 * a refused record changes nothing.
 */
#include "scene3d/areas/Area.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "math/Vector2D.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/areas/ObjectClipboard.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"

#include <cfloat>
#include <cmath>
#include <memory>

G_IMPLEMENT_META(Area, GStreamable, &g_h3DModule)
G_IMPLEMENT_META(AreaCollection, GCollection, &g_h3DModule)
G_IMPLEMENT_META(AreaCollectionVersion, GStreamable, &g_h3DModule)

RenderableMesh* (*LineOnMeshHooks::MeshOf)(G3D_Object*) = nullptr;
// Both this hook and MeshOf may be null; stick tests them before calling.
void (*LineOnMeshHooks::CorrectPoints)(G3D_Object*) = nullptr;
void (*LineOnMeshHooks::Seedlings)(G3D_Object*, Contents*, RenderableMesh*,
                                   std::vector<Vector3D>&) = nullptr;

namespace
{
// Tags of pointer records that build an object the reader then holds: a
// new object, and the first owning pointer to one met before without owner.
constexpr uint8_t kNewObject = 0xB2;
// DropStreamablePointer compares the tag byte of a record with these two to tell whether the
// object is its own to destroy.
constexpr uint8_t kFirstOwner = 0xB5;

const uint8_t kAreaVersion = 8;
const uint8_t kCollectionVersion = 4;

// Defaults of every area.
const double kAreaRate = 0.1;
const double kHeightRate = 0.1;
const double kZAngleRate = 0.3;
const double kAzimuthRate = 0.1;
const double kSticknessThreshold = 0.1;
// A rate below this feathers nothing; an edge shorter than its root is none.
const double kTiny = 1e-12;
// Vertices this near a chart edge lie on it.
const double kOnEdge = 0.00001;
// How far inside stick looks for the area beside a vertex.
const double kStickProbe = 0.001;
// The message box of a refused chart: a warning with OK and Cancel.
const unsigned long kChartMessage = 0x0400;

/// A text of the library's table; the fallback when it is missing.
GString Text(unsigned id, const char* fallback)
{
    GString text(g_h3DModule, id);
    return text.isEmpty() ? GString(fallback) : text;
}

struct Destroyer
{
    // Lets Area::read hold half-read objects: when a later read throws, they are destroyed through
    // GStreamable and not by plain delete.
    void operator()(GStreamable* object) const { GStreamable::destroy(object); }
};
template <class T> using Owned = std::unique_ptr<T, Destroyer>;
} // namespace

// ---------------------------------------------------------------- Area

Area::Area() : m_contents(new ContentsList)
{
    set_defaults();
    // Registered with this as data; the destructor must unregister with the same three values, or
    // the list would keep a pointer to a dead area.
    GPolyline::RegisterCallback(GPolyline::polyline_changed, &PolylineChanged, this);
}

Area::Area(Polyangle* region) : Area()
{
    m_region = region;
}

Area::Area(Contents* contents, Polyangle* region) : Area(region)
{
    add_contents(contents);
}

Area::~Area()
{
    // Comes first, so that no polyline change can reach the area while its region and contents are
    // being destroyed.
    GPolyline::UnRegisterCallback(GPolyline::polyline_changed, &PolylineChanged, this);
    if (m_contents)
        GStreamable::destroy(m_contents);
    if (m_region)
        GStreamable::destroy(m_region);
}

void Area::set_defaults()
{
    // Serves the constructor and the reader; state, name, region, contents and boundary are not
    // touched.
    m_areaRate = kAreaRate;
    m_heightRate = kHeightRate;
    m_zAngleRate = kZAngleRate;
    m_azimuthRate = kAzimuthRate;
    m_sticknessThreshold = kSticknessThreshold;
    m_stickToBounds = false;
    m_opacity = 1.0;
}

void Area::PolylineChanged(GCallBackReason, void* info, void* data)
{
    auto* area = static_cast<Area*>(data);
    // The list reports changes of other polylines too, so each area compares the reported address
    // with its own region and ignores the rest.
    if (info && info == static_cast<GPolyline*>(area->m_region))
        EvokeCallback(ReasonRegionChanged, area);
}

void Area::add_contents(Contents* c)
{
    if (!c || !m_contents)
        return;
    m_contents->insert(c);
    AreaContentsInfo info{this, c};
    EvokeCallback(ReasonContentsAdded, &info);
}

void Area::remove_contents(int i)
{
    if (!m_contents || i < 0 || i >= m_contents->getCount())
        return;
    // Fetched before the removal, because the call-back still has to name it.
    Contents* c = m_contents->at(i);
    m_contents->at_remove(i);
    AreaContentsInfo info{this, c};
    EvokeCallback(ReasonContentsRemoved, &info);
}

void Area::delete_contents(int i)
{
    if (!m_contents || i < 0 || i >= m_contents->getCount())
        return;
    Contents* c = m_contents->at(i);
    // Removing first means the listeners of reason 8 are given contents that still exist; only
    // afterwards is it destroyed.
    remove_contents(i);
    GStreamable::destroy(c);
}

void Area::EmptyArea()
{
    if (m_contents && !m_contents->isEmpty())
        m_contents->remove_all();
}

void Area::set_hidden(bool hidden)
{
    // The call-back at the end is sent even when the state stays the same, while the boundary is
    // only told to hide or show when it differs.
    m_state = hidden ? (m_state | kHidden) : (m_state & ~kHidden);
    if (G3D_Object* boundary = get_area_boundary())
    {
        if (hidden && boundary->is_shown())
            boundary->hide();
        else if (!hidden && !boundary->is_shown())
            boundary->show();
    }
    EvokeCallback(ReasonHidden, this);
}

void Area::set_locked(bool locked)
{
    m_state = locked ? (m_state | kLocked) : (m_state & ~kLocked);
    EvokeCallback(ReasonLocked, this);
}

void Area::draw_area(CDC* dc, const GPoint& size, bool markers)
{
    if (m_region)
        m_region->draw(dc, size, markers);
}

bool Area::both_on_boundary(int i, int j) const
{
    // Needs a region and valid indices. Both ends must share one edge: (0, 0.2) and (0, 0.9) do,
    // but (0, 0.5) and (0.5, 0) lie on two different edges and give false.
    const Vector2D a = m_region->get_point_data(i), b = m_region->get_point_data(j);
    return (a.x < kOnEdge && b.x < kOnEdge) || (a.x > 1 - kOnEdge && b.x > 1 - kOnEdge) ||
           (a.y < kOnEdge && b.y < kOnEdge) || (a.y > 1 - kOnEdge && b.y > 1 - kOnEdge);
}

float Area::get_weight(float u, float v)
{
    // Without feathering even a point exactly on the outline has full weight.
    if (m_areaRate < kTiny)
        return 1.0f;
    // Width of the fading band: the default rate of 0.1 gives 0.025 chart units.
    const float h = float(m_areaRate * 0.25);
    double best = FLT_MAX;
    int edgeFrom = -1, edgeTo = -1;
    const int n = m_region ? m_region->count() : 0;
    const Vector2D x(u, v);
    for (int i = 0; i < n; ++i)
    {
        const int j = i + 1 < n ? i + 1 : 0;
        const Vector2D p = m_region->get_point_data(i), q = m_region->get_point_data(j);
        const Vector2D e = q - p;
        const double len2 = e & e;
        // An edge between coinciding vertices has no direction, and the division by len2 below
        // would fail on it.
        if (len2 < kTiny)
            continue;
        // Position of the foot of the perpendicular along the edge, 0 at p and 1 at q. For p (0,
        // 0), q (1, 0) and x (0.25, 0.01) it is 0.25, and the distance comes out as 0.01.
        const double t = -((p - x) & e) / len2;
        // Beyond either end only p is measured; q gets its turn as the start of the following
        // edge, since the outline is closed.
        const Vector2D w = (t >= 0 && t <= 1) ? p - x + e * t : p - x;
        const double d = std::sqrt(w & w);
        if (d < best)
        {
            best = d;
            edgeFrom = i;
            edgeTo = j;
        }
    }
    // Without a region or a usable edge best is still FLT_MAX, so for ordinary rates this also
    // keeps the index -1 away from both_on_boundary.
    if (best > h)
        return 1.0f;
    // A sticking area does not fade towards the border of the chart, only towards edges in its
    // interior.
    if (m_stickToBounds && both_on_boundary(edgeFrom, edgeTo))
        return 1.0f;
    const double r = h == 0 ? (best > 0 ? 1.0 : 0.0) : std::clamp(best / h, 0.0, 1.0);
    // Smooth step, level at both ends of the band: distance 0.01 in a band of 0.025 gives r = 0.4
    // and a weight of 0.16 * 2.2 = 0.352.
    return float(r * r * (3 - 2 * r));
}

const GString& Area::get_name() const
{
    if (!m_region || !m_region->is_full())
        return m_name;
    // One string the next such call overwrites, as the editor expects.
    thread_local GString full;
    full.format(Text(IDS_AREA_FULL, "%s (full)").c_str(), m_name.c_str());
    return full;
}

void Area::set_name(const char* name)
{
    m_name = name;
    EvokeCallback(ReasonName, this);
}

G3D_Object* Area::get_area_boundary() const
{
    return static_cast<G3D_Object*>(m_boundary.get());
}

void Area::set_area_boundary(G3D_Object* boundary)
{
    m_boundary = static_cast<GObject*>(boundary);
}

void Area::copy_clipboard()
{
    Clipboard::put(this);
}

bool Area::was_changed()
{
    // A changed region answers at once; the contents are not asked then, so their change is left
    // for a later call.
    if (m_region && m_region->was_changed())
        return true;
    return m_contents && m_contents->was_changed();
}

void Area::stick()
{
    if (!m_stickToBounds || !m_region)
        return;
    // Every probe asks the outline as it was before the moves.
    PointArray outline(m_region);
    const double threshold = m_sticknessThreshold;
    for (int i = 0; i < m_region->count(); ++i)
    {
        const Vector2D p = m_region->get_point_data(i);
        Vector2D q = p;
        // The probe goes inwards from the vertex, so only a vertex with the area on its inner side
        // moves. With a threshold of 0.1, (0.04, 0.5) goes to (0, 0.5) if (0.041, 0.5) is inside;
        // if the area lies on the other side, it stays.
        if (p.x < threshold && outline.contains(float(p.x + kStickProbe), float(p.y)))
            q = Vector2D(0, p.y);
        if (p.x > 1 - threshold && outline.contains(float(p.x - kStickProbe), float(p.y)))
            q = Vector2D(1, p.y);
        if (p.y < threshold && outline.contains(float(p.x), float(p.y + kStickProbe)))
            q = Vector2D(p.x, 0);
        if (p.y > 1 - threshold && outline.contains(float(p.x), float(p.y - kStickProbe)))
            q = Vector2D(p.x, 1);
        if (!(q == p))
            m_region->set_point_data(i, q, false);
    }
    // Runs after all vertices have moved, so that a boundary line lying on a mesh follows the
    // final outline.
    if (G3D_Object* boundary = get_area_boundary(); boundary && LineOnMeshHooks::CorrectPoints &&
                                                    LineOnMeshHooks::MeshOf &&
                                                    LineOnMeshHooks::MeshOf(boundary))
        LineOnMeshHooks::CorrectPoints(boundary);
}

void Area::write(opstream& os)
{
    // The order and widths here must match what read expects for this version; a new field needs a
    // higher version and a branch there. The boundary object is not recorded.
    os.writeByte(kAreaVersion);
    os.writeStreamablePointer(m_region, true);
    os.writeStreamablePointer(m_contents, true);
    os.writeByte(m_state);
    os << m_name;
    os << m_areaRate << m_heightRate << m_zAngleRate << m_azimuthRate;
    os.writeDWord(m_stickToBounds ? 1 : 0);
    os << m_sticknessThreshold << m_opacity;
}

void Area::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kAreaVersion)
        throw OldVersionOfClass_Exception(version, "Area");
    // Read whole before anything changes.
    Owned<Polyangle> region(ReadOwnedPointerOf<Polyangle>(is));
    Owned<ContentsList> contents(ReadOwnedPointerOf<ContentsList>(is));
    unsigned char state = 0;
    if (version >= 2)
        state = is.readByte();
    GString name;
    if (version < 3)
    {
        // Records before version 3 hold no name, so one is built from the contents: with the
        // fallback text, two contents A and B give "Area: A B".
        name = Text(IDS_AREA_OLD_NAME, "Area:");
        for (long i = 0; contents && i < contents->getCount(); ++i)
            if (Contents* c = contents->at(i))
                name += " " + GString(LPCSTR(NamesMapper::user_name_for(c->getMetaClass())));
    }
    else
        is >> name;
    double rates[4] = {kAreaRate, kHeightRate, kZAngleRate, kAzimuthRate};
    if (version > 3)
        is >> rates[0] >> rates[1] >> rates[2] >> rates[3];
    bool stickToBounds = false;
    double threshold = kSticknessThreshold, opacity = 1.0;
    // Version 5 has a pointer here that is read past, and versions 4 and 6 have nothing after the
    // rates. Missing values keep the defaults set above.
    if (version == 5)
        DropStreamablePointer(is);
    else if (version > 6)
    {
        stickToBounds = is.readDWord() != 0;
        is >> threshold;
        if (version > 7)
            is >> opacity;
    }
    // The last check before members are touched; everything read so far is still in locals.
    is.check();

    set_defaults();
    if (m_region)
        GStreamable::destroy(m_region);
    if (m_contents)
        GStreamable::destroy(m_contents);
    m_region = region.release();
    // A null list in the record becomes an empty one, so the loop below can rely on m_contents.
    m_contents = contents ? contents.release() : new ContentsList;
    m_state = state;
    m_name = name;
    m_areaRate = rates[0];
    m_heightRate = rates[1];
    m_zAngleRate = rates[2];
    m_azimuthRate = rates[3];
    m_stickToBounds = stickToBounds;
    m_sticknessThreshold = threshold;
    m_opacity = opacity;
    // Gardens refer back to their area, and this area has just become the owner of the ones read.
    for (long i = 0; i < m_contents->getCount(); ++i)
        if (auto* garden = g_cast<GardenerContents>(m_contents->at(i)))
            garden->set_area(this);
}

G_IMPLEMENT_CLASS_CALLBACKS(Area)

// ---------------------------------------------------------------- AreaCollection

AreaCollection::~AreaCollection()
{
    // Called here because virtual calls made from the base destructor would no longer reach the
    // overrides of this class.
    shut_down();
}

Polyangle* AreaCollection::region_at(int i) const
{
    Area* area = at(i);
    return area ? area->get_region() : nullptr;
}

void AreaCollection::adjust_chart(float x0, float y0, float width, float height)
{
    if (std::fabs(width) < kTiny || std::fabs(height) < kTiny)
    {
        MsgBox::message_box(Text(IDS_AREA_ZERO_CHART, "Illegal chart (zero size)").c_str(),
                            kChartMessage);
        return;
    }
    // Maps x0 to 0 and x0 + width to 1: x0 = 10 and width = 20 give scale 0.05 and shift -0.5, so
    // 30 becomes 1. A negative size is accepted and mirrors the axis.
    chart_scale_x = 1 / width;
    chart_scale_y = 1 / height;
    chart_shift_x = -x0 / width;
    chart_shift_y = -y0 / height;
}

bool AreaCollection::was_changed()
{
    bool any = false;
    for (long i = 0; i < getCount(); ++i)
        if (Area* a = at(i); a && a->was_changed())
            any = true;
    if (!m_changed && !any)
        return false;
    m_changed = false;
    return true;
}

void AreaCollection::v_at_insert(long i, void* item)
{
    // The base stores the area first, so listeners already find it in the collection.
    TGCollection<Area>::v_at_insert(i, item);
    m_changed = true;
    AreaCallBackInfo info{static_cast<Area*>(item), this, i};
    Area::EvokeCallback(Area::ReasonInserted, &info);
}

void AreaCollection::v_at_put(long i, void* item)
{
    TGCollection<Area>::v_at_put(i, item);
    m_changed = true;
    // A replacement is announced as an insertion at the same index.
    AreaCallBackInfo info{static_cast<Area*>(item), this, i};
    Area::EvokeCallback(Area::ReasonInserted, &info);
}

void AreaCollection::v_at_remove(long i)
{
    // Read before the removal; afterwards the index holds another area or none.
    Area* area = (i >= 0 && i < getCount()) ? at(i) : nullptr;
    TGCollection<Area>::v_at_remove(i);
    m_changed = true;
    AreaCallBackInfo info{area, this, i};
    Area::EvokeCallback(Area::ReasonRemoved, &info);
}

void AreaCollection::freeItem(void* item)
{
    TGCollection<Area>::freeItem(item);
    m_changed = true;
}

void* AreaCollection::read_item(ipstream& is)
{
    return ReadOwnedPointerOf<Area>(is);
}

void AreaCollection::write(opstream& os)
{
    os.writeByte(kCollectionVersion);
    GCollection::write(os);
    os << chart_shift_x << chart_shift_y << chart_scale_x << chart_scale_y;
}

void AreaCollection::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kCollectionVersion)
        throw OldVersionOfClass_Exception(version, "AreaCollection");
    // A separate collection takes the items, so this one stays intact if reading throws.
    AreaCollection incoming;
    incoming.GCollection::read(is);
    float chart[4] = {0, 0, 1, 1};
    if (version == 1)
    {
        // Version 1 holds two 16-bit words in this place; they are skipped and the chart stays the
        // identity.
        is.readWord();
        is.readWord();
    }
    else if (version > 1)
    {
        is >> chart[0] >> chart[1] >> chart[2] >> chart[3];
        // Version 3 alone has one more 32-bit word after the chart, skipped to keep the stream in
        // step.
        if (version == 3)
            is.readDWord();
    }
    is.check();
    // The areas move over as they are; no call-backs, as for a new read.
    const bool changed = m_changed;
    empty();
    setDelta(incoming.getDelta());
    // The qualified call bypasses this class's override, which would set the changed flag and send
    // reason 4 for each area.
    for (long i = 0; i < incoming.getCount(); ++i)
        GCollection::v_at_insert(getCount(), incoming.at(i));
    // The areas now belong to this collection; left in the local one, they would be destroyed with
    // it.
    incoming.remove_all();
    m_changed = changed;
    chart_shift_x = chart[0];
    chart_shift_y = chart[1];
    chart_scale_x = chart[2];
    chart_scale_y = chart[3];
}

// ---------------------------------------------------------------- old records

AreaCollectionVersion::~AreaCollectionVersion() = default;

void AreaCollectionVersion::read(ipstream& is)
{
    // The values are read only to move the stream on to whatever follows the record.
    is.readByte();
    DropStreamablePointer(is);
    is.readDWord();
    is.check();
}

GStreamable* DropStreamablePointer(ipstream& is)
{
    // Looks at the tag byte and seeks back, so that readPointer still sees the whole record. If
    // the position cannot be told, the tag stays 0 and the object is left alive.
    const long start = is.tellg();
    uint8_t tag = 0;
    if (start >= 0)
    {
        tag = is.readByte();
        is.check();
        is.seekg(start);
    }
    GStreamable* object = is.readPointer();
    if (object && (tag == kNewObject || tag == kFirstOwner))
    {
        GStreamable::destroy(object);
        return nullptr;
    }
    // Another tag means that the object was not built or first owned here, so destroying it would
    // leave its holder with a dangling pointer.
    return object;
}
