// PixelMapLocation: a reference to a frame of an image sequence.
//
// Locations that refer to equal sequences share one sequence object, which
// lives while some location refers to it; each location pins its frame in
// the sequence's cache. A process-wide lock guards the registry of shared
// sequences and every sequence's list of locations, so locations may be
// made, copied and destroyed on any thread; one location object is used by
// one thread at a time.
#pragma once

#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/TGVector.h"

class GFile;
class PixelMap;
class PixelMapSequence;

class PixelMapLocation : public GStreamable
{
public:
    PixelMapLocation();
    /// Refers to s (see set_sequence).
    explicit PixelMapLocation(PixelMapSequence* s);
    /// The same sequence object and index, without matching.
    PixelMapLocation(const PixelMapLocation& o);
    PixelMapLocation& operator=(const PixelMapLocation& o);
    ~PixelMapLocation() override;

    /// Refers to s, which the locations take over: when a registered
    /// sequence equals it, s is destroyed at once and that one is used.
    /// Null empties the location.
    void set_sequence(PixelMapSequence* s);
    PixelMapSequence* get_sequence() const { return m_sequence; }
    /// Moves to another frame, pinning it in place of the present one.
    void set_index(long i);
    long get_index() const { return m_index; }

    long get_map_count() const;
    /// The frame (owned by the sequence), null when the index is outside.
    const PixelMap* get_map() const;
    GString get_name(unsigned int* number) const;
    /// True when every frame of the sequence exists (or no sequence); a
    /// sequence without frames (a movie that cannot be read) answers for
    /// frame 0.
    bool exists() const;
    /// Lets the sequence deal with each missing frame.
    void check_and_change();
    void collect_all_files(TGVector<GFile>& v) const;
    /// Every location that refers to this one's sequence, in list order.
    void get_siblings(TGCollection<PixelMapLocation>& c) const;

    bool operator==(const PixelMapLocation& o) const
    {
        return m_sequence == o.m_sequence && m_index == o.m_index;
    }
    bool operator!=(const PixelMapLocation& o) const { return !(*this == o); }

    /// One location per registered sequence (indices left as they were).
    static void GetAllLocations(TGVector<PixelMapLocation>& v);
    /// Number of registered sequences.
    static long GetRegisteredCount();

    /// Version 0, the sequence (owned record), the index. Reading matches
    /// the sequence with the registered ones.
    void read(ipstream& is) override;
    void write(opstream& os) override;

    G_DECLARE_META()

private:
    friend struct LocationRegistry;
    bool valid_index() const;
    void fix_map(bool add);
    /// Refers to s; `match` merges it with an equal registered sequence.
    void assign(PixelMapSequence* s, bool match, bool retire = false);
    static PixelMapSequence* ConvertToMatched(PixelMapSequence* s, bool retire);
    void ref();
    /// Unlinks; returns the sequence to destroy when this was its last
    /// location.
    PixelMapSequence* unref();

    PixelMapSequence* m_sequence = nullptr;
    long m_index = 0;
    PixelMapLocation* m_prev = nullptr;
    PixelMapLocation* m_next = nullptr;
};
