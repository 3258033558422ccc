/*
 * Keeps objects read from files or other places in memory, one record per place, owner and key,
 * and reads each when it is first needed. ObjectCache finds or creates the ObjectData record under
 * its list lock, then lets the record read its object under the record's own lock, so a slow read
 * does not hold up the list. Registrations are counted per record, and the last release deletes
 * the object and drops the record. The objects returned belong to their records, so callers must
 * not delete them.
 */
#include "scene3d/terrain/ObjectCache.h"

#include "base/GFile.h"
#include "gui/dialogs/MsgBox.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/viewbase/ViewPortSettings.h"

namespace
{
const unsigned kCannotReadText = 12153;
const unsigned kInvalidContentsText = 12154;
const unsigned kCannotFindText = 12155;
// Message-box flags: an error with OK; a question with Yes and No.
const unsigned long kCannotReadStyle = 4;
const unsigned long kCannotFindStyle = 772;
const unsigned long kAnswerNo = 7;
const char* const kStandInExtension = "3oz";
const size_t kLongestReplacedExtension = 3;
} // namespace

std::atomic<bool> ObjectData::b_show_warning{true};

ObjectData::ObjectData(const GObjectPlace& place, const GObject* owner, long key)
    : m_place(place), m_owner(owner), m_key(key)
{
}

ObjectData::ObjectData(const GFile& path, const GObject* owner, long key)
    : m_place(path.c_str(), 1), m_owner(owner), m_key(key)
{
}

ObjectData::~ObjectData()
{
    deleteObject();
}

// Callers other than the destructor hold m_lock. Clearing the pointer lets a later getObject()
// read the object again.
void ObjectData::deleteObject()
{
    if (m_object)
        GStreamable::destroy(m_object);
    m_object = nullptr;
}

G3D_Object* ObjectData::getObject(bool load)
{
    GSingleLock lock(m_lock);
    // A record with a nonzero key is read even when load is false. Only m_object is tested, so a
    // failed read is tried again at the next request.
    if (!m_object && (load || m_key != 0))
        loadObject();
    return m_object;
}

G3D_Object* ObjectData::loadedObject()
{
    GSingleLock lock(m_lock);
    return m_object;
}

// Drops the object whatever the count says, but the record itself stays in the cache's list and
// can load again.
void ObjectData::freeObject()
{
    GSingleLock lock(m_lock);
    m_count = 0;
    deleteObject();
    m_failed = false;
}

void ObjectData::decCount()
{
    GSingleLock lock(m_lock);
    // Clamping at 0 keeps surplus releases from driving the count negative, which would swallow
    // later registrations.
    if (--m_count <= 0)
    {
        m_count = 0;
        deleteObject();
        m_failed = false;
    }
}

void ObjectData::incCount()
{
    GSingleLock lock(m_lock);
    ++m_count;
}

GObjectPlace ObjectData::getPlace()
{
    GSingleLock lock(m_placeLock);
    return m_place;
}

// The owner never needs a lock here. The place has its own, separate from m_lock, so comparing
// records does not wait for one that is busy reading.
bool ObjectData::matches(const GObjectPlace& place, const GObject* owner)
{
    if (owner != m_owner)
        return false;
    GSingleLock lock(m_placeLock);
    return m_place == place;
}

void ObjectData::scale_changed(double, double)
{
    // The object is read again in the new units at its next use; the
    // owners' registrations are not the units' to end.
    GSingleLock lock(m_lock);
    deleteObject();
    m_failed = false;
}

// Runs with m_lock held by getObject(). It leaves m_object null on failure, and getObject() then
// returns null.
void ObjectData::loadObject()
{
    if (m_object)
        return;
    bool found = m_place.exists();
    if (!found)
    {
        // A missing file is looked for under its name with the stand-in
        // extension, in no folder.
        GFile path = m_place.get_filename();
        const GString extension = path.get_extension();
        // Only short extensions are swapped, up to four characters as get_extension() returns
        // them. For example, a missing models/tree.3ds is looked for as tree.3oz.
        if (path.length() > 0 && extension.length() <= kLongestReplacedExtension + 1)
        {
            GFile name(path.just_name());
            name.replace_extension(kStandInExtension);
            GObjectPlace standIn(name.c_str(), 1);
            if (standIn.exists())
            {
                // m_lock is already held; this second lock is for getPlace() and matches(), which
                // read the place without taking m_lock.
                GSingleLock lock(m_placeLock);
                m_place = standIn;
                found = true;
            }
        }
    }
    const GString text = m_place.get_string();
    // Messages go to the thread of the rendering's window: a rendering
    // thread never waits on a dialog.
    if (!found)
    {
        // The flag is tested again inside the call, because an earlier question may have been
        // answered No while this one was waiting. The text is captured by value so that it
        // outlives this function.
        if (b_show_warning.load())
            ViewPortSettings::CallOnRenderingWindowThread(
                [text]
                {
                    if (b_show_warning.load() &&
                        GMessageBox(kCannotFindStyle, g_h3DModule, kCannotFindText, text.c_str()) ==
                            kAnswerNo)
                        b_show_warning.store(false);
                });
        return;
    }
    GObject* read = m_place.get(false);
    if (auto* object = g_cast<G3D_Object>(read))
    {
        m_object = object;
        m_failed = false;
        return;
    }
    // Reached only when the place exists but gave no usable object; a place that was not found
    // returns earlier without setting the flag.
    m_failed = true;
    if (read)
    {
        // The object of the wrong type is owned here and must be disposed of, through GStreamable
        // when it is streamable and by plain delete otherwise.
        if (auto* streamable = dynamic_cast<GStreamable*>(read))
            GStreamable::destroy(streamable);
        else
            delete read;
        MsgBox::put_information(GString(g_h3DModule, kInvalidContentsText).c_str(), text.c_str());
        return;
    }
    ViewPortSettings::CallOnRenderingWindowThread(
        [text] { GMessageBox(kCannotReadStyle, g_h3DModule, kCannotReadText, text.c_str()); });
}

ObjectCache::~ObjectCache()
{
    reset();
}

ObjectCache& ObjectCache::Process()
{
    // Created at the first call and shared by the whole process; the language makes this
    // initialisation happen once even with several threads.
    static ObjectCache cache;
    return cache;
}

// The caller must hold m_lock. The key is compared first because that needs no lock on the record.
std::shared_ptr<ObjectData> ObjectCache::find(const GObjectPlace& place, const GObject* owner,
                                              long key)
{
    for (const std::shared_ptr<ObjectData>& record : m_records)
        if (record->getKey() == key && record->matches(place, owner))
            return record;
    return nullptr;
}

// Counts a further use of a matching record, whatever its key, or adds a new record with key 0.
// Nothing is read yet.
void ObjectCache::registrate(const GObjectPlace& place, const GObject* owner)
{
    GSingleLock lock(m_lock);
    for (const std::shared_ptr<ObjectData>& record : m_records)
        if (record->matches(place, owner))
        {
            record->incCount();
            return;
        }
    m_records.push_back(std::make_shared<ObjectData>(place, owner, 0));
}

void ObjectCache::registrate(const GFile& path, const GObject* owner)
{
    registrate(GObjectPlace(path.c_str(), 1), owner);
}

G3D_Object* ObjectCache::get(const GObjectPlace& place, const GObject* owner, bool load, long key)
{
    // The shared pointer keeps the record alive during the read, even if another thread removes it
    // from the list meanwhile.
    std::shared_ptr<ObjectData> record;
    {
        GSingleLock lock(m_lock);
        record = find(place, owner, key);
        if (!record)
        {
            record = std::make_shared<ObjectData>(place, owner, key);
            m_records.push_back(record);
        }
    }
    // Read outside the list lock, under the record's own.
    return record->getObject(load);
}

G3D_Object* ObjectCache::get(const GFile& path, const GObject* owner, bool load, long key)
{
    return get(GObjectPlace(path.c_str(), 1), owner, load, key);
}

// Returns null when there is no record and creates none. The pointer is borrowed: it stays valid
// only while something still holds the record, normally the list.
ObjectData* ObjectCache::get_data(const GObjectPlace& place, const GObject* owner, long key)
{
    GSingleLock lock(m_lock);
    return find(place, owner, key).get();
}

ObjectData* ObjectCache::get_data(const GFile& path, const GObject* owner, long key)
{
    return get_data(GObjectPlace(path.c_str(), 1), owner, key);
}

void ObjectCache::free_object_at(const GObjectPlace& place, const GObject* owner)
{
    // Declared before the lock so that it is destroyed after it: the record's destructor then runs
    // with the list already unlocked.
    std::shared_ptr<ObjectData> gone;
    GSingleLock lock(m_lock);
    // Searches from the newest record and releases a single one, even if several match.
    for (size_t i = m_records.size(); i-- > 0;)
        if (m_records[i]->matches(place, owner))
        {
            m_records[i]->decCount();
            if (m_records[i]->getCount() == 0)
            {
                gone = m_records[i];
                m_records.erase(m_records.begin() + long(i));
            }
            return;
        }
}

// Removes the owner's records with a nonzero key regardless of their counts; those with key 0 stay
// until they are released.
void ObjectCache::free_aux_objects(const GObject* owner)
{
    GSingleLock lock(m_lock);
    std::erase_if(m_records, [owner](const std::shared_ptr<ObjectData>& record)
                  { return record->getOwner() == owner && record->getKey() != 0; });
}

std::vector<G3D_Object*> ObjectCache::objects_of(const GObject* owner)
{
    // Copies the matching records first, so that the reads below run without the list lock.
    // Objects that cannot be read are left out of the result.
    std::vector<std::shared_ptr<ObjectData>> records;
    {
        GSingleLock lock(m_lock);
        for (const std::shared_ptr<ObjectData>& record : m_records)
            if (record->getOwner() == owner)
                records.push_back(record);
    }
    std::vector<G3D_Object*> objects;
    for (const std::shared_ptr<ObjectData>& record : records)
        if (G3D_Object* object = record->getObject(true))
            objects.push_back(object);
    return objects;
}

int ObjectCache::count() const
{
    GSingleLock lock(m_lock);
    return int(m_records.size());
}

void ObjectCache::reset()
{
    // Swapping empties the list under the lock, while the records, and the objects only they hold,
    // are destroyed after it is released.
    std::vector<std::shared_ptr<ObjectData>> gone;
    GSingleLock lock(m_lock);
    gone.swap(m_records);
}
