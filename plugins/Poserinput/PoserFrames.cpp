/*
 * Keeps a list of vertices and a list of normals for each animation key, and blends them between
 * keys. A track turns a record into a PoserDataLocation with save_data, which appends it to a
 * temporary file or holds it in memory, and load_data brings it back from either place. Streams go
 * through the same pair, so the temporary file has to be open before keys are read. The
 * interpolators gather the records of neighbouring keys, insist on equal counts and build a new
 * block held in memory. The measure of free disk space is shared by all tracks.
 */
#include "plugins/Poserinput/PoserFrames.h"

#include "base/GSUSInfo.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/fileapi.h"
#include "plugins/Poserinput/PoserModule.h"
#include "plugins/Poserinput/PoserResource.h"

#include <cstdio>
#include <functional>

G_IMPLEMENT_META(PoserLinearInterpolator, GIOLinearInterpolator, &g_hPoserinputModule)
G_IMPLEMENT_META(PoserSplineInterpolator, GIOSplineInterpolator, &g_hPoserinputModule)
G_IMPLEMENT_META(PoserHermitSplineInterpolator, GIOSplineInterpolator, &g_hPoserinputModule)

namespace Poser
{
namespace
{
/// The raw form's bytes per entry (three doubles) and of its two counts.
constexpr unsigned long long kRawEntry = 24, kRawCounts = 8;
/// The stream form's bytes per entry: three floats, or a Vector3D.
constexpr uint64_t kFloatEntry = 12, kVectorEntry = 24;
constexpr uint8_t kRecordVersion = 1;
} // namespace

// Coordinates are narrowed to float here, so a trip through a stream loses precision that the raw
// form keeps. Two vertices and one normal take a version byte, 12 bytes of header and 3 * 12 bytes
// of data, 49 in all.
void PoserAnimatableData::write(opstream& os) const
{
    os.writeByte(kRecordVersion);
    os.writeDWord(uint32_t(vertices.size()));
    os.writeDWord(uint32_t(normals.size()));
    // Read back as the `floats` flag, which tells the reader that entries are three floats and not
    // a Vector3D.
    os.writeDWord(1);
    for (const auto* list : {&vertices, &normals})
        for (const Vector3D& v : *list)
            os << float(v.x) << float(v.y) << float(v.z);
}

// Version 0 records carry their frame number ahead of the counts; for later versions the caller
// gets frame 0.
void PoserAnimatableData::read(ipstream& is, long* frame)
{
    const uint8_t version = is.readByte();
    const uint32_t at = version == 0 ? is.readDWord() : 0;
    if (frame)
        *frame = long(at);
    const uint32_t nv = is.readDWord(), nn = is.readDWord(), floats = is.readDWord();
    is.check();
    // Checked before the lists are resized, so that damaged counts do not lead to a huge
    // allocation. The sum is taken in 64 bits because two 32-bit counts could wrap.
    is.checkCount(uint64_t(nv) + nn, floats ? kFloatEntry : kVectorEntry);
    resize(nv, nn);
    const double scale = GSUSInfo::InputScale();
    for (auto* list : {&vertices, &normals})
        for (Vector3D& v : *list)
        {
            if (floats)
            {
                float x = 0, y = 0, z = 0;
                is >> x >> y >> z;
                // The input scale is applied only to the float form; the other branch keeps what
                // Vector3D's own reading gives.
                v = Vector3D(x, y, z) * scale;
            }
            else
                is >> v;
        }
    is.check();
}

// Stops at the first short write. Bytes already written stay in the file, so the caller must not
// record an offset for them.
bool PoserAnimatableData::write_raw(GIO& io) const
{
    const int32_t counts[2] = {int32_t(vertices.size()), int32_t(normals.size())};
    if (io.gwrite(counts, sizeof counts) != long(sizeof counts))
        return false;
    for (const auto* list : {&vertices, &normals})
        for (const Vector3D& v : *list)
        {
            const double xyz[3] = {v.x, v.y, v.z};
            if (io.gwrite(xyz, sizeof xyz) != long(sizeof xyz))
                return false;
        }
    return true;
}

bool PoserAnimatableData::read_raw(GIO& io)
{
    int32_t counts[2] = {};
    if (io.gread(counts, sizeof counts) != long(sizeof counts) || counts[0] < 0 || counts[1] < 0)
        return false;
    // The counts are believed only if the rest of the file can hold them: 2 vertices and 1 normal
    // need 72 bytes after the counts. Widening before the addition keeps two large counts from
    // overflowing.
    const long size = io.gsize(), at = io.gtell();
    const unsigned long long asked = (uint64_t(counts[0]) + uint64_t(counts[1])) * kRawEntry;
    if (size < 0 || at < 0 || at > size || asked > uint64_t(size - at))
        return false;
    resize(size_t(counts[0]), size_t(counts[1]));
    for (auto* list : {&vertices, &normals})
        for (Vector3D& v : *list)
        {
            double xyz[3];
            // A failure from here on leaves the record resized but only partly filled, so its
            // contents count only when true is returned.
            if (io.gread(xyz, sizeof xyz) != long(sizeof xyz))
                return false;
            v = Vector3D(xyz[0], xyz[1], xyz[2]);
        }
    return true;
}

// The size write_raw produces: 3 entries give 3 * 24 + 8 = 80 bytes. It must follow any change to
// that layout, since the space checks depend on it.
unsigned long long PoserAnimatableData::raw_size() const
{
    return (static_cast<unsigned long long>(vertices.size()) + normals.size()) * kRawEntry +
           kRawCounts;
}

void PoserAnimatableData::resize(size_t vertexCount, size_t normalCount)
{
    vertices.resize(vertexCount);
    normals.resize(normalCount);
}
} // namespace Poser

using Poser::PoserAnimatableData;

namespace
{
constexpr uint8_t kTrackVersion = 1;
constexpr DWORD kPathBuffer = 260;
/// The boxes of the space estimate: information, and a warning.
constexpr unsigned long kInformationBox = 2, kWarningBox = 0;

std::string TemporaryFolder()
{
    char folder[kPathBuffer] = {};
    const DWORD n = GetTempPathA(kPathBuffer, folder);
    // When the buffer is too small the call returns the length it needs, so a result at or above
    // the buffer size means no usable path. Callers take the empty string as having no folder.
    return n > 0 && n < kPathBuffer ? std::string(folder) : std::string();
}

// Gives the bytes available to the calling user, and 0 when they cannot be measured, which callers
// treat as no room.
unsigned long long SystemFreeBytes(const char* folder)
{
    ULARGE_INTEGER available{};
    return folder && *folder && GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)
               ? available.QuadPart
               : 0;
}

PoserAnimationTrack::FreeBytes gFreeBytes = &SystemFreeBytes;
} // namespace

// Replaces the measure for all tracks at once and returns the previous one so that it can be put
// back; null restores the system's.
PoserAnimationTrack::FreeBytes PoserAnimationTrack::SetFreeBytes(FreeBytes measure)
{
    const FreeBytes previous = gFreeBytes;
    gFreeBytes = measure ? measure : &SystemFreeBytes;
    return previous;
}

PoserAnimationTrack::PoserAnimationTrack() : GIOAnimationTrack(new GIOStepInterpolator, nullptr) {}

PoserAnimationTrack::PoserAnimationTrack(GAnimatableObject& owner)
    : GIOAnimationTrack(owner, new GIOStepInterpolator, nullptr)
{
}

PoserAnimationTrack::~PoserAnimationTrack()
{
    // Done while this class is still whole, since the keys' locations refer to this track and the
    // base destructor would run after m_file is gone.
    remove_all_keys();
}

bool PoserAnimationTrack::open_temporary_file()
{
    const std::string folder = TemporaryFolder();
    char name[MAX_PATH] = {};
    // With a unique number of 0 this call also creates the file, which is why a failed open below
    // has to delete it.
    if (folder.empty() || !GetTempFileNameA(folder.c_str(), "Psr", 0, name))
        return false;
    // Opened for this handle alone and removed by the system once it is closed, so no later
    // clean-up is needed.
    HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
    {
        DeleteFileA(name);
        return false;
    }
    auto file = std::make_unique<GFileIO>();
    if (!file->attach(handle, IO_ReadWrite))
        return false;
    // Set only after all steps succeed; until then save_data keeps records in memory.
    m_file = std::move(file);
    return true;
}

// An estimate that takes the first key's size for each key: 10 keys of 80 bytes give 800. It is 0
// when there are no keys or the first cannot be loaded.
unsigned long long PoserAnimationTrack::needed_temporary_bytes()
{
    PoserAnimatableData first;
    if (getCount() == 0 || !load_param(*at(0), &first))
        return 0;
    return static_cast<unsigned long long>(getCount()) * first.raw_size();
}

bool PoserAnimationTrack::check_temporary_space(bool messages)
{
    const unsigned long long needed = needed_temporary_bytes();
    const std::string folder = TemporaryFolder();
    const unsigned long long free = folder.empty() ? 0 : gFreeBytes(folder.c_str());
    // Strictly less, so a disk with exactly the needed bytes counts as short, and so does an
    // unknown amount of free space, which is reported as 0.
    const bool room = needed < free;
    if (messages)
    {
        GString text;
        text.loadString(g_hPoserinputModule, room ? IDS_POSER_SPACE_ENOUGH : IDS_POSER_SPACE_SHORT);
        char shown[2 * kPathBuffer + 512];
        // The loaded text is itself the format, so its placeholders must fit two unsigned long
        // long values and a string, in this order.
        std::snprintf(shown, sizeof shown, text.c_str(), needed, free, folder.c_str());
        GMessageBox(room ? kInformationBox : kWarningBox, "%s", shown);
    }
    return room;
}

// Returns a new location for a copy of the record, or null without a source. The file is used only
// if it is open, has room and takes the whole record; in each other case the record is kept in
// memory, so a full disk loses no key.
GIODataLocation* PoserAnimationTrack::save_data(void* source)
{
    if (!source)
        return nullptr;
    const auto& record = *static_cast<PoserAnimatableData*>(source);
    auto* location = new PoserDataLocation(this);
    if (m_file)
    {
        const std::string folder = TemporaryFolder();
        const bool room = !folder.empty() && record.raw_size() < gFreeBytes(folder.c_str());
        // Appending means existing offsets stay valid. No room and a failed seek both give -1 and
        // lead to the memory copy.
        const long end = room ? m_file->gseek(0, IO_SeekEnd) : -1;
        if (end >= 0 && record.write_raw(*m_file))
        {
            location->file_offset = end;
            return location;
        }
    }
    location->memory = std::make_unique<PoserAnimatableData>(record);
    return location;
}

bool PoserAnimationTrack::load_data(GIODataLocation* location, void* target)
{
    auto* poser = dynamic_cast<PoserDataLocation*>(location);
    // A location of another track is refused because its offset would point into that track's
    // file.
    if (!poser || poser->get_track() != this || !target)
        return false;
    auto& record = *static_cast<PoserAnimatableData*>(target);
    if (poser->memory)
    {
        record = *poser->memory;
        return true;
    }
    // The seek must land exactly on the stored offset, or the counts would be read from the middle
    // of another record.
    return m_file && poser->file_offset >= 0 &&
           m_file->gseek(poser->file_offset, IO_SeekBegin) == poser->file_offset &&
           record.read_raw(*m_file);
}

void PoserAnimationTrack::write_data(GIODataLocation* location, opstream& os)
{
    PoserAnimatableData record;
    load_data(location, &record);
    record.write(os);
}

GIODataLocation* PoserAnimationTrack::read_data(ipstream& is)
{
    PoserAnimatableData record;
    record.read(is);
    // Going through save_data puts the record in the temporary file when one is open.
    return save_data(&record);
}

void PoserAnimationTrack::write(opstream& os)
{
    os.writeByte(kTrackVersion);
    // Written ahead of the base class's data so that the reader knows about the temporary file
    // before it comes to the keys.
    os.writeDWord(m_useTemporary ? 1 : 0);
    GIOAnimationTrack::write(os);
}

void PoserAnimationTrack::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    if (version != 0)
    {
        m_useTemporary = is.readDWord() != 0;
        // The result is not needed: if no file can be opened, save_data falls back to memory.
        if (m_useTemporary)
            open_temporary_file();
        GIOAnimationTrack::read(is);
        return;
    }
    // The old form: its keys, each a framed record.
    remove_all_keys();
    const uint32_t keys = is.readDWord();
    const bool loop = is.readDWord() != 0;
    m_useTemporary = is.readDWord() != 0;
    is.check();
    if (loop)
        set_interpolator(new GIOLoopInterpolator(nullptr));
    if (m_useTemporary)
        open_temporary_file();
    // The smallest old record is 17 bytes: a version byte, then the frame, two counts and the
    // float flag at 4 bytes each. A count of 1000 keys is therefore refused unless at least 17000
    // bytes can follow.
    is.checkCount(keys, 1 + 4 * 4);
    for (uint32_t k = 0; k < keys; ++k)
    {
        PoserAnimatableData record;
        long frame = 0;
        record.read(is, &frame);
        // The frame stored inside the old record becomes the time of the key.
        insert(new GIOAnimatableParameter(frame, save_data(&record)));
    }
}

namespace
{
using Key = GIOAnimatableParameter;

/// The record of a key read in place when its block holds it in memory,
/// else loaded into the scratch record; null when it has none.
const PoserAnimatableData* RecordOf(GIOAnimationTrack& track, Key* key,
                                    PoserAnimatableData& scratch)
{
    if (!key)
        return nullptr;
    auto* location = dynamic_cast<PoserDataLocation*>(key->get_location());
    // Points straight into the key's block without copying, so the result lasts only as long as
    // that block does.
    if (location && location->memory)
        return location->memory.get();
    return track.load_data(key->get_location(), &scratch) ? &scratch : nullptr;
}

bool SameCounts(const PoserAnimatableData& a, const PoserAnimatableData& b)
{
    return a.vertices.size() == b.vertices.size() && a.normals.size() == b.normals.size();
}

/// The four keys' records (k0 and k3 null when absent), checked.
struct Records
{
    const PoserAnimatableData* r[4] = {};
};

// Fails when either middle key has no record, when a key that is present cannot be loaded, or when
// the counts differ. An absent outer key is accepted and leaves null.
bool Gather(GIOAnimationTrack& track, Key* const (&keys)[4], Records& out)
{
    // One slot for each key, so records loaded from the file do not overwrite one another. The
    // slots are shared between calls, so the gathered pointers must be used before the next call.
    static PoserAnimatableData scratch[4];
    for (int i = 0; i < 4; ++i)
    {
        out.r[i] = RecordOf(track, keys[i], scratch[i]);
        if (keys[i] && !out.r[i])
            return false;
    }
    if (!out.r[1] || !out.r[2])
        return false;
    // Blend indexes all records by the sizes of record 1, so a shorter list in another would be
    // read past its end.
    for (int i : {0, 2, 3})
        if (out.r[i] && !SameCounts(*out.r[i], *out.r[1]))
            return false;
    return true;
}

/// A new block of the track whose entries are `rule(entries of the records
/// at index i, which list)`.
GIODataLocation* Blend(GIOAnimationTrack& track, const Records& records,
                       const std::function<Vector3D(const Vector3D* const (&p)[4])>& rule)
{
    // The result is held in memory even when the track has a temporary file, so in-between frames
    // do not make that file grow.
    auto* location = new PoserDataLocation(&track);
    location->memory = std::make_unique<PoserAnimatableData>();
    PoserAnimatableData& out = *location->memory;
    out.resize(records.r[1]->vertices.size(), records.r[1]->normals.size());
    using List = std::vector<Vector3D> PoserAnimatableData::*;
    // The same rule runs over both lists; a missing outer key reaches it as a null pointer, which
    // the rule has to test for.
    for (List list : {&PoserAnimatableData::vertices, &PoserAnimatableData::normals})
        for (size_t i = 0; i < (out.*list).size(); ++i)
        {
            const Vector3D* p[4] = {};
            for (int k = 0; k < 4; ++k)
                p[k] = records.r[k] ? &(records.r[k]->*list)[i] : nullptr;
            (out.*list)[i] = rule(p);
        }
    return location;
}

/// The cubic Hermite form between p1 and p2 with tangents m1 and m2.
Vector3D Hermite(double u, const Vector3D& p1, const Vector3D& p2, const Vector3D& m1,
                 const Vector3D& m2)
{
    // Gives p1 at u = 0 and p2 at u = 1 whatever the tangents. At u = 0.5 it is the midpoint plus
    // (m1 - m2) / 8.
    return p1 * ((1 - u) * (1 - u) * (2 * u + 1)) + p2 * (u * u * (3 - 2 * u)) +
           (m1 * (1 - u) - m2 * u) * (u * (1 - u));
}
} // namespace

GIODataLocation* PoserLinearInterpolator::interpolate_data(double t, GIOAnimationTrack& track,
                                                           Key* k1, Key* k2)
{
    Records records;
    if (!k1 || !k2 || !Gather(track, {nullptr, k1, k2, nullptr}, records))
        return nullptr;
    // The position between the keys comes from the track's easing and not straight from t, so it
    // need not grow evenly with time.
    const double u = track.get_ease(t, *k1, *k2);
    return Blend(track, records,
                 [u](const Vector3D* const(&p)[4]) { return *p[1] * (1 - u) + *p[2] * u; });
}

GIODataLocation* PoserSplineInterpolator::interpolate_data(double t, GIOAnimationTrack& track,
                                                           Key* k0, Key* k1, Key* k2, Key* k3)
{
    Records records;
    if (!k1 || !k2 || !Gather(track, {k0, k1, k2, k3}, records))
        return nullptr;
    const double u = track.get_ease(t, *k1, *k2);
    const double f1 = double(k1->frame), f2 = double(k2->frame);
    // Scales a tangent spanning two intervals down to the one being drawn. Keys at frames 0, 10
    // and 30 give 20 / 30, so m1 is two thirds of p2 - p0; even spacing gives one half. The keys
    // must be in rising frame order, or the divisor could be zero.
    const double before = k0 ? (f2 - f1) / (f2 - double(k0->frame)) : 0;
    const double after = k3 ? (f2 - f1) / (double(k3->frame) - f1) : 0;
    return Blend(track, records,
                 [=](const Vector3D* const(&p)[4])
                 {
                     // Stands in for the tangent at an end of the track. With both neighbours
                     // missing the Hermite form reduces to a straight line from p1 to p2.
                     const Vector3D chord = *p[2] - *p[1];
                     const Vector3D m1 = p[0] ? (*p[2] - *p[0]) * before : chord;
                     const Vector3D m2 = p[3] ? (*p[3] - *p[1]) * after : chord;
                     return Hermite(u, *p[1], *p[2], m1, m2);
                 });
}

GIODataLocation* PoserHermitSplineInterpolator::interpolate_data(double t, GIOAnimationTrack& track,
                                                                 Key* k0, Key* k1, Key* k2, Key* k3)
{
    Records records;
    if (!k1 || !k2 || !Gather(track, {k0, k1, k2, k3}, records))
        return nullptr;
    const double u = track.get_ease(t, *k1, *k2);
    TCB_Coefficients c, d;
    // A missing neighbour is replaced by the key's own frame, which makes the gap on that side
    // zero. Only the outgoing half of k1's coefficients and the incoming half of k2's are used, as
    // those face the interval being drawn.
    k1->get_coefficients(k0 ? k0->frame : k1->frame, k2->frame, c);
    k2->get_coefficients(k1->frame, k3 ? k3->frame : k2->frame, d);
    return Blend(track, records,
                 [=](const Vector3D* const(&p)[4])
                 {
                     const Vector3D chord = *p[2] - *p[1];
                     // The tangent weighs the step into the key and the step out of it separately;
                     // without a previous key only the chord's share remains.
                     const Vector3D m1 =
                         p[0] ? (*p[1] - *p[0]) * c.outgoing_prev + chord * c.outgoing_next
                              : chord * c.outgoing_next;
                     const Vector3D m2 =
                         p[3] ? chord * d.incoming_prev + (*p[3] - *p[2]) * d.incoming_next
                              : chord * d.incoming_prev;
                     return Hermite(u, *p[1], *p[2], m1, m2);
                 });
}
