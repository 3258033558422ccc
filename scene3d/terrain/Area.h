// Areas of a surface and their collection. What the scene objects need of
// them; regions, feathering, call-backs and streams join these classes
// later. AreaCollectionVersion reads the old embedded record that older
// objects carry.
#pragma once

#include "base/GCollection.h"
#include "base/GObject.h"
#include "scene3d/terrain/Contents.h"

class Area : public GStreamable
{
public:
    Area() : m_contents(new ContentsList) {}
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

    G_DECLARE_RTTI()

private:
    unsigned char m_state = 0;
    ContentsList* m_contents;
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
