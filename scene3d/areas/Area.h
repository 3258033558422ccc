// Areas of a surface and their collection. An area is a named closed
// polygon in the unit chart of a surface with the contents that fill it,
// the feathering of its boundary, an opacity and the editor's hidden and
// locked states; its collection maps the surface's coordinates onto the
// chart. AreaCollectionVersion reads the old embedded record that older
// objects carry.
//
// The distribution rule and the previewer are in `scene3d/meshes/`. An `Area` is a named closed
// `Polyangle` in the unit chart of a surface that owns its `ContentsList`, with feathering rates,
// an opacity and hidden and locked states; `AreaCollection` owns the areas of one surface and its
// chart (surface coordinates onto the chart). Both keep changed flags that `was_changed` consumes,
// and one class-wide call-back list reports names, locks, insertions and removals, added and
// removed contents, region changes and hiding (reasons 2 to 12). `get_weight` fades an area in over
// a quarter of its area rate from the outline; `stick` moves vertices near a chart edge onto it.
//
// Records: areas version 8, collections version 4 (every older version read); a record of an
// unknown class, of another class where a contents, area or shader is expected, a later version or
// a count beyond the data is refused with the stream exception, and the target is left as it was
// (whole records are read before anything changes; `ReadPointerOf` in `Contents.h` refuses the
// wrong class instead of reading null). Area lists (`*.arl`) hold one collection as an object
// pointer.
#pragma once

#include "base/CallBack.h"
#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/module/Forward.h"

#include <vector>

class CDC;
class Vector3D;

class Area : public GStreamable
{
public:
    /// Reasons of the call-backs shared by all areas, and their data.
    enum : int
    {
        ReasonName = 2,            // the area
        ReasonLocked = 3,          // the area
        ReasonInserted = 4,        // an AreaCallBackInfo
        ReasonRemoved = 5,         // an AreaCallBackInfo
        ReasonContentsAdded = 6,   // an AreaContentsInfo
        ReasonContentsRemoved = 8, // an AreaContentsInfo
        ReasonRegionChanged = 10,  // the area
        ReasonHidden = 12,         // the area
    };

    /// Without region, with an empty contents list (the reader's form).
    Area();
    /// Takes the region (owned).
    explicit Area(Polyangle* region);
    /// Takes the region and appends the contents (reason 6).
    Area(Contents* contents, Polyangle* region);
    /// Deletes the region and the contents.
    ~Area() override;
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    bool isEmpty() const { return !m_contents || m_contents->getCount() == 0; }
    ContentsList* get_contents_list() const { return m_contents; }
    long get_contents_count() const { return m_contents ? m_contents->getCount() : 0; }
    Contents* get_contents(int i) const { return m_contents->at(i); }
    /// Appends (reason 6); null is ignored.
    void add_contents(Contents* c);
    /// Takes the contents out of the list without deleting it (reason 8).
    void remove_contents(int i);
    void delete_contents(int i);
    /// Takes every contents out of the list without deleting it; no call-back.
    void EmptyArea();

    /// State bit 0.
    bool get_hidden_state() const { return (m_state & kHidden) != 0; }
    void change_hidden_state() { set_hidden(!get_hidden_state()); }
    /// Hides or shows the boundary object with the area (reason 12).
    void set_hidden(bool hidden);
    /// State bit 1.
    bool get_locked_state() const { return (m_state & kLocked) != 0; }
    void change_locked_state() { set_locked(!get_locked_state()); }
    void set_locked(bool locked);

    // Feathering of the boundary (chart units) and softening of the placing
    // conditions inside; the setters only store.
    double get_area_transition_rate() const { return m_areaRate; }
    void set_area_transition_rate(double v) { m_areaRate = v; }
    double get_height_transition_rate() const { return m_heightRate; }
    void set_height_transition_rate(double v) { m_heightRate = v; }
    double get_z_angle_transition_rate() const { return m_zAngleRate; }
    void set_z_angle_transition_rate(double v) { m_zAngleRate = v; }
    double get_azimuth_transition_rate() const { return m_azimuthRate; }
    void set_azimuth_transition_rate(double v) { m_azimuthRate = v; }
    /// How near a chart edge stick moves vertices onto it.
    double get_stickness_threshold() const { return m_sticknessThreshold; }
    void set_stickness_threshold(double v) { m_sticknessThreshold = v; }
    bool get_stick_to_bounds() const { return m_stickToBounds; }
    void set_stick_to_bounds(bool on) { m_stickToBounds = on; }
    double get_opacity() const { return m_opacity; }
    void set_opacity(double v) { m_opacity = v; }

    /// The outline in the unit chart of the surface; may be null.
    virtual Polyangle* get_region() const { return m_region; }
    /// Draws the region into a device context of the size.
    virtual void draw_area(CDC* dc, const GPoint& size, bool markers);
    /// Fades the area in from its boundary: 0 on it, 1 a quarter of the
    /// area rate inside and beyond; whether the point is inside is not
    /// asked.
    virtual float get_weight(float u, float v);

    /// The name; for a region covering the whole chart "<name> (full)",
    /// held until the next such call on this thread.
    const GString& get_name() const;
    /// The name as set.
    const GString& get_own_name() const { return m_name; }
    void set_name(const char* name);
    /// The scene object that outlines the area; not owned, null once gone.
    G3D_Object* get_area_boundary() const;
    void set_area_boundary(G3D_Object* boundary);

    /// Puts the area on the object clipboard.
    void copy_clipboard();
    /// True when the region or the contents changed since last asked.
    bool was_changed();
    /// With stick_to_bounds, moves vertices near a chart edge onto it where
    /// the area lies against that edge.
    void stick();

    /// Version 8: region, contents, state, name, rates, stick, opacity.
    void write(opstream& os) override;
    /// Every version up to 8; a damaged record leaves the area as it was.
    void read(ipstream& is) override;

    G_DECLARE_CLASS_CALLBACKS()

    G_DECLARE_META()

private:
    enum : unsigned char
    {
        kHidden = 1,
        kLocked = 2,
    };
    static void PolylineChanged(GCallBackReason reason, void* info, void* data);
    /// Both vertices lie on the same chart edge.
    bool both_on_boundary(int i, int j) const;
    void set_defaults();

    unsigned char m_state = 0;
    ContentsList* m_contents;
    Polyangle* m_region = nullptr;
    GString m_name;
    GPointer m_boundary;
    double m_areaRate;
    double m_heightRate;
    double m_zAngleRate;
    double m_azimuthRate;
    double m_sticknessThreshold;
    bool m_stickToBounds;
    double m_opacity;
};

/// What the call-backs of an area's insertion and removal receive.
struct AreaCallBackInfo
{
    Area* area;
    AreaCollection* collection;
    long index;
};

/// What the call-backs of added and removed contents receive.
struct AreaContentsInfo
{
    Area* area;
    Contents* contents;
};

/// The areas of one surface; owns them. Chart u = x * scale_x + shift_x,
/// v = y * scale_y + shift_y.
class AreaCollection : public TGCollection<Area>
{
public:
    AreaCollection() : TGCollection<Area>(0, 2, true) {}
    ~AreaCollection() override;

    Area* area_at(int i) const { return at(i); }
    Polyangle* region_at(int i) const;
    /// Appends; the area's index.
    virtual long insert_area(Area* area) { return insert(area); }
    /// Deletes the area at the index.
    virtual void delete_area(long i) { at_free(i); }
    /// The chart of the rectangle from (x0, y0), width by height; a zero
    /// size is refused with a message and changes nothing.
    void adjust_chart(float x0, float y0, float width, float height);
    /// True when the collection or one of its areas changed (each is
    /// asked, so each clears its own state).
    bool was_changed();

    float chart_shift_x = 0;
    float chart_shift_y = 0;
    float chart_scale_x = 1;
    float chart_scale_y = 1;

    /// Version 4: the collection and the chart.
    void write(opstream& os) override;
    /// Versions up to 4; a damaged record leaves the collection as it was.
    void read(ipstream& is) override;

    void v_at_insert(long i, void* item) override;
    void v_at_put(long i, void* item) override;
    void v_at_remove(long i) override;
    void freeItem(void* item) override;
    void* read_item(ipstream& is) override;

    G_DECLARE_META()

private:
    bool m_changed = false;
};

/// Reads the old embedded record of an area collection and drops it: a
/// byte, a pointer to the collection, a 32-bit word. Writes nothing.
class AreaCollectionVersion : public GStreamable
{
public:
    AreaCollectionVersion() = default;
    ~AreaCollectionVersion() override;
    void read(ipstream& is) override;
    void write(opstream& os) override {}

    G_DECLARE_META()
};

/// What the lines on meshes, which outline areas, answer; filled by them.
struct LineOnMeshHooks
{
    /// The mesh the object lies on when it is a line on a mesh, else null.
    static RenderableMesh* (*MeshOf)(G3D_Object* object);
    /// Moves a line on a mesh onto the region of its area.
    static void (*CorrectPoints)(G3D_Object* line);
    /// Appends the seedling roots of the gardens, other than `own`, of the
    /// area a line on a mesh outlines that lie on `mesh`.
    static void (*Seedlings)(G3D_Object* line, Contents* own, RenderableMesh* mesh,
                             std::vector<Vector3D>& roots);
};

/// Reads a pointer whose object nobody keeps: an object built by this
/// read is destroyed, one read before in the stream is left to its owner.
/// Answers the object left alive, or null.
GStreamable* DropStreamablePointer(ipstream& is);
