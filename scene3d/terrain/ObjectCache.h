// The process-wide cache of sample objects: one record per place, owner
// and key holds the object read from the place, shared by every seedling
// of that owner that shows it. Records count their registrations; an
// object is read once, on demand, and freed when its last registration
// goes or the scene units change (so that it is read again in the new
// units).
//
// Locks: the cache's list lock is held only to find, add or remove a
// record; reading an object runs under the record's own load lock, so a
// slow or failing file (or the message it raises) stalls only the threads
// that want that very record.
//
// `ObjectCache` (`ObjectSeedling::Cache`, one per process) holds `ObjectData` records per place,
// owner and key with registration counts; its list lock is held only to find, add or remove a
// record, loading runs under the record's own lock (the place has a small lock of its own so that
// finding a record never waits on its load), a missing file is looked for as "name.3oz" in the
// working folder, and a change of scene units frees every object. Messages raised while loading go
// to the rendering window's thread (`ViewPortSettings::CallOnRenderingWindowThread`).
#pragma once

#include "base/GObjectPlace.h"
#include "base/GSUSInfo.h"
#include "base/Locks.h"
#include "scene3d/module/Forward.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class GObject;

class ObjectData : public GScaledObject
{
public:
    /// Count 1, nothing loaded.
    ObjectData(const GObjectPlace& place, const GObject* owner, long key);
    ObjectData(const GFile& path, const GObject* owner, long key);
    ObjectData(const ObjectData&) = delete;
    ObjectData& operator=(const ObjectData&) = delete;
    ~ObjectData() override;

    /// The object, read first when it is missing and `load` is set or the
    /// record is an auxiliary copy (key not 0); may be null.
    G3D_Object* getObject(bool load);
    /// The object if it is loaded, without reading.
    G3D_Object* loadedObject();
    /// Count 0, the object deleted, not failed.
    void freeObject();
    /// One registration less; the object goes with the last.
    void decCount();
    void incCount();
    long getCount() const { return m_count; }
    bool loadFailed() const { return m_failed; }
    /// The place, which a missing file's stand-in may have replaced.
    GObjectPlace getPlace();
    const GObject* getOwner() const { return m_owner; }
    long getKey() const { return m_key; }
    /// Whether the record is for this place and owner.
    bool matches(const GObjectPlace& place, const GObject* owner);

    /// A change of units frees the object (the registrations stay).
    void scale_changed(double oldScale, double newScale) override;

    /// Whether a missing object is reported; a "No" to the report clears
    /// it until the next software rendering.
    static std::atomic<bool> b_show_warning;

private:
    void loadObject();
    void deleteObject();

    // The load lock; the place has a lock of its own, held only to read or
    // replace it, so that finding a record never waits on its load.
    GCriticalSection m_lock;
    mutable GCriticalSection m_placeLock;
    GObjectPlace m_place;
    G3D_Object* m_object = nullptr;
    const GObject* m_owner;
    long m_key;
    long m_count = 1;
    bool m_failed = false;
};

class ObjectCache
{
public:
    ObjectCache() = default;
    ObjectCache(const ObjectCache&) = delete;
    ObjectCache& operator=(const ObjectCache&) = delete;
    ~ObjectCache();

    /// One registration more of the place for the owner (any key), or a
    /// new record (key 0).
    void registrate(const GObjectPlace& place, const GObject* owner);
    void registrate(const GFile& path, const GObject* owner);
    /// The object of the record of the place, owner and key (a new record
    /// when there is none); read when `load` is set.
    G3D_Object* get(const GObjectPlace& place, const GObject* owner, bool load, long key = 0);
    G3D_Object* get(const GFile& path, const GObject* owner, bool load, long key = 0);
    /// The record, or null; it lives while the owner keeps it registered.
    ObjectData* get_data(const GObjectPlace& place, const GObject* owner, long key = 0);
    ObjectData* get_data(const GFile& path, const GObject* owner, long key = 0);
    /// One registration less of the last record of the place and owner;
    /// the record goes with its last registration.
    void free_object_at(const GObjectPlace& place, const GObject* owner);
    /// Deletes the owner's auxiliary copies (key not 0).
    void free_aux_objects(const GObject* owner);
    /// The objects of every record of the owner, read as needed.
    std::vector<G3D_Object*> objects_of(const GObject* owner);
    int count() const;
    /// Deletes every record.
    void reset();

    /// The one cache of the process.
    static ObjectCache& Process();

private:
    std::shared_ptr<ObjectData> find(const GObjectPlace& place, const GObject* owner, long key);

    mutable GCriticalSection m_lock;
    std::vector<std::shared_ptr<ObjectData>> m_records;
};
