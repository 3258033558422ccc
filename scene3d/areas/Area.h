// Areas of a surface and their collection. What the scene objects and the
// meshes need of them: contents, region, name, boundary object and the
// call-backs; feathering and streams join these classes later. AreaCollectionVersion reads the old embedded record that older
// objects carry.
#pragma once

#include "base/CallBack.h"
#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "scene3d/areas/Contents.h"

class AreaCollection;
class G3D_Object;
class Polyangle;

class Area : public GStreamable
{
public:
    /// Reasons of the call-backs shared by all areas.
    enum : int
    {
        ReasonName = 2,
        ReasonInserted = 4,     // data: an AreaCallBackInfo
        ReasonRemoved = 5,      // data: an AreaCallBackInfo
        ReasonRegionChanged = 10,
    };

    /// Without region.
    Area();
    /// Takes the region (owned).
    explicit Area(Polyangle* region);
    ~Area() override;
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    ContentsList* get_contents_list() const { return m_contents; }
    long get_contents_count() const { return m_contents->getCount(); }
    Contents* get_contents(int i) const { return m_contents->at(i); }
    /// Appends; null is ignored.
    void add_contents(Contents* c)
    {
        if (c)
            m_contents->insert(c);
    }

    /// State bit 0.
    bool get_hidden_state() const { return (m_state & 1) != 0; }
    void set_hidden(bool hidden) { m_state = hidden ? (m_state | 1) : (m_state & ~1); }

    /// The outline in the unit chart of the surface; may be null.
    virtual Polyangle* get_region() const { return m_region; }
    const GString& get_name() const { return m_name; }
    void set_name(const char* name);
    /// The scene object that outlines the area; not owned, null once gone.
    G3D_Object* get_area_boundary() const;
    void set_area_boundary(G3D_Object* boundary);

    G_DECLARE_CLASS_CALLBACKS()

    G_DECLARE_RTTI()

private:
    static void PolylineChanged(GCallBackReason reason, void* info, void* data);

    unsigned char m_state = 0;
    ContentsList* m_contents;
    Polyangle* m_region = nullptr;
    GString m_name;
    GPointer m_boundary;
};

/// What the call-backs of an area's insertion and removal receive.
struct AreaCallBackInfo
{
    Area* area;
    AreaCollection* collection;
    long index;
};

/// The areas of one surface; owns them.
class AreaCollection : public TGCollection<Area>
{
public:
    AreaCollection() : TGCollection<Area>(0, 2, true) {}
    ~AreaCollection() override;

    Area* area_at(int i) const { return at(i); }
    /// Appends; the area's index.
    long insert_area(Area* area) { return insert(area); }

protected:
    // Insertions and replacements report ReasonInserted, removals
    // ReasonRemoved.
    void v_at_insert(long i, void* item) override;
    void v_at_put(long i, void* item) override;
    void v_at_remove(long i) override;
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

/// Reads a pointer whose object nobody keeps: an object built by this
/// read is destroyed, one read before in the stream is left to its owner.
void DropStreamablePointer(ipstream& is);
