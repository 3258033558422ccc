/*
 * Turns scene records into a flat sequence of 32-bit values and strings on a FileMapStream, and
 * back. A list writes its count and then its entries; an entry writes its record and then its
 * name; a derived record writes its base part first. On reading, the entry looks at the type id,
 * has MIX_Object::Make create the matching class, and lets that object read itself from the same
 * position. The stream carries no field tags, so each ExtractFrom must read in exactly the order
 * its WriteTo writes. Calls are chained with &&, so the first failure stops the rest and comes
 * back as false.
 */
#include "hostlink/mix/MixObjects.h"

#include "hostlink/mix/MixLog.h"

#include "math/GeometryExceptions.h"
#include "platform/windows_ui.h"

namespace mix
{
namespace
{
/// The smallest entry: a base record and a null name.
constexpr std::uint32_t kSmallestEntry = 6 * 4 + 4;
/// A half-space of the clipping: two vectors.
constexpr std::uint32_t kHalfSpaceBytes = 24;
// Three 4-byte floats, as WritePoint sends them.
constexpr std::uint32_t kVertexBytes = 12;
// Four 4-byte indices.
constexpr std::uint32_t kFaceBytes = 16;

// T is the static type at the call, so a class that inherits Clone without overriding it would be
// copied as its base and lose its derived part.
template <class T> std::unique_ptr<MIX_Object> CloneOf(const T& record)
{
    return std::make_unique<T>(record);
}
} // namespace

bool WritePoint(FileMapStream& s, const Vector3D& p)
{
    // Coordinates are narrowed to float before they are sent, so a value read back has float
    // precision at best.
    return s.WriteScaled(float(p.x)) && s.WriteScaled(float(p.y)) && s.WriteScaled(float(p.z));
}

bool ReadPoint(FileMapStream& s, Vector3D& p)
{
    float x = 0, y = 0, z = 0;
    if (!(s.ReadScaled(x) && s.ReadScaled(y) && s.ReadScaled(z)))
        return false;
    // Assigned after all three reads succeed, so a failed read leaves the caller's point as it
    // was.
    p = Vector3D(x, y, z);
    return true;
}

bool WriteVector(FileMapStream& s, const Vector3D& v)
{
    return s.WriteFloat(float(v.x)) && s.WriteFloat(float(v.y)) && s.WriteFloat(float(v.z));
}

bool ReadVector(FileMapStream& s, Vector3D& v)
{
    float x = 0, y = 0, z = 0;
    if (!(s.ReadFloat(x) && s.ReadFloat(y) && s.ReadFloat(z)))
        return false;
    v = Vector3D(x, y, z);
    return true;
}

// ---- MIX_Object ------------------------------------------------------------

std::unique_ptr<MIX_Object> MIX_Object::Make(std::int32_t typeId)
{
    // A new record class needs a case here; without one, MIX_ObjectEntry cannot read it and a list
    // that holds it stops at that entry.
    switch (typeId)
    {
    case kTypeObject:
        return std::make_unique<MIX_Object>();
    case kTypeCamera:
        return std::make_unique<MIX_Camera>();
    case kTypeUniLight:
        return std::make_unique<MIX_UniLight>();
    case kTypeMesh:
        return std::make_unique<MIX_Mesh>();
    case kTypeZBufferInfo:
        return std::make_unique<ZBuffer_Info>();
    case kTypeRenderData:
        return std::make_unique<MXC_RenderData>();
    case kTypeExtendedMesh:
        return std::make_unique<MIX_ExtendedMesh>();
    case kTypeGizmo:
        return std::make_unique<MIX_Gizmo>();
    case kTypeABufferInfo:
        return std::make_unique<ABuffer_Info>();
    default:
        return nullptr;
    }
}

bool MIX_Object::WriteTo(FileMapStream& s) const
{
    // The type id must stay first, because MIX_ObjectEntry::ExtractFrom peeks at it to choose the
    // class. m_RecordSize is not the length on the stream: the base record says 28, while these
    // six values take 24 bytes.
    return s.WriteInt32(m_TypeId) && s.WriteInt32(m_ObjectId) && s.WriteInt32(m_RecordSize) &&
           s.WriteInt32(m_FirstFrame) && s.WriteInt32(m_LastFrame) && s.WriteInt32(m_Animate);
}

bool MIX_Object::ExtractFrom(FileMapStream& s)
{
    // This overwrites the type id set by the constructor with the one from the stream; the entry
    // compares it afterwards. After a failure the fields already read keep their new values.
    return s.ReadInt32(m_TypeId) && s.ReadInt32(m_ObjectId) && s.ReadInt32(m_RecordSize) &&
           s.ReadInt32(m_FirstFrame) && s.ReadInt32(m_LastFrame) && s.ReadInt32(m_Animate);
}

std::unique_ptr<MIX_Object> MIX_Object::Clone() const
{
    return CloneOf(*this);
}

// ---- MIX_Camera --------------------------------------------------------------

bool MIX_Camera::WriteTo(FileMapStream& s) const
{
    // The direction runs from the eye to the target and so has a length, which is scaled like a
    // position. The up vector goes unscaled, and so do roll and field of view. The stream order
    // differs from the order of the members in the class.
    return MIX_Object::WriteTo(s) && WritePoint(s, m_Eye) && WritePoint(s, m_Direction) &&
           WriteVector(s, m_Up) && s.WriteFloat(m_Roll) && s.WriteFloat(m_FOV) &&
           s.WriteInt32(m_Targeted);
}

bool MIX_Camera::ExtractFrom(FileMapStream& s)
{
    return MIX_Object::ExtractFrom(s) && ReadPoint(s, m_Eye) && ReadPoint(s, m_Direction) &&
           ReadVector(s, m_Up) && s.ReadFloat(m_Roll) && s.ReadFloat(m_FOV) &&
           s.ReadInt32(m_Targeted);
}

std::unique_ptr<MIX_Object> MIX_Camera::Clone() const
{
    return CloneOf(*this);
}

// ---- MIX_UniLight ------------------------------------------------------------

bool MIX_UniLight::WriteTo(FileMapStream& s) const
{
    // The colour goes as a vector because unit scaling would move its parts out of 0 .. 1. m_Third
    // goes as a point, so its length follows the two unit scales; the reader uses ReadPoint for it
    // to match.
    return MIX_Object::WriteTo(s) && WriteVector(s, m_Color) && WritePoint(s, m_Position) &&
           WritePoint(s, m_Direction) && WritePoint(s, m_Third) && s.WriteFloat(m_HotSpot) &&
           s.WriteFloat(m_FallOff) && s.WriteFloat(m_Roll) && s.WriteInt32(m_Reserved) &&
           s.WriteFloat(m_Intensity) && s.WriteFloat(m_ShadowBias) && s.WriteInt32(m_Targeted) &&
           s.WriteInt32(m_LightType);
}

bool MIX_UniLight::ExtractFrom(FileMapStream& s)
{
    return MIX_Object::ExtractFrom(s) && ReadVector(s, m_Color) && ReadPoint(s, m_Position) &&
           ReadPoint(s, m_Direction) && ReadPoint(s, m_Third) && s.ReadFloat(m_HotSpot) &&
           s.ReadFloat(m_FallOff) && s.ReadFloat(m_Roll) && s.ReadInt32(m_Reserved) &&
           s.ReadFloat(m_Intensity) && s.ReadFloat(m_ShadowBias) && s.ReadInt32(m_Targeted) &&
           s.ReadInt32(m_LightType);
}

std::unique_ptr<MIX_Object> MIX_UniLight::Clone() const
{
    return CloneOf(*this);
}

// ---- MIX_Mesh, MIX_Gizmo, MIX_ExtendedMesh ----------------------------------------

bool MIX_Mesh::WriteTo(FileMapStream& s) const
{
    MIX_LOG(kLogObjects, "MIX_Mesh::WriteTo(FileMapStream& stream)");
    MIX_LOG(kLogObjects, "stream<<m_Point1 (%f,%f,%f)", m_Point1.x, m_Point1.y, m_Point1.z);
    MIX_LOG(kLogObjects, "stream<<m_Point2 (%f,%f,%f)", m_Point2.x, m_Point2.y, m_Point2.z);
    const Vector3D* m = m_Matrix;
    // Each printed row takes one coordinate from all four vectors, so the axes appear as columns
    // and the translation as the last column.
    MIX_LOG(kLogObjects, "stream<<m_Matrix \n[%f,%f,%f,%f]\n[%f,%f,%f,%f]\n[%f,%f,%f,%f]", m[0].x,
            m[1].x, m[2].x, m[3].x, m[0].y, m[1].y, m[2].y, m[3].y, m[0].z, m[1].z, m[2].z, m[3].z);
    bool ok = MIX_Object::WriteTo(s) && WritePoint(s, m_Point1) && WritePoint(s, m_Point2);
    // The three axes go unscaled; the translation after them is a position and goes as a point.
    for (int i = 0; ok && i < 3; ++i)
        ok = WriteVector(s, m_Matrix[i]);
    return ok && WritePoint(s, m_Matrix[3]);
}

bool MIX_Mesh::ExtractFrom(FileMapStream& s)
{
    bool ok = MIX_Object::ExtractFrom(s) && ReadPoint(s, m_Point1) && ReadPoint(s, m_Point2);
    for (int i = 0; ok && i < 3; ++i)
        ok = ReadVector(s, m_Matrix[i]);
    ok = ok && ReadPoint(s, m_Matrix[3]);
    // Logged after the reads and also when they failed, so the lines can show values that did not
    // come from the stream.
    MIX_LOG(kLogObjects, "MIX_Mesh::ExtractFrom(FileMapStream& stream)");
    MIX_LOG(kLogObjects, "stream>>m_Point1 (%f,%f,%f)", m_Point1.x, m_Point1.y, m_Point1.z);
    MIX_LOG(kLogObjects, "stream>>m_Point2 (%f,%f,%f)", m_Point2.x, m_Point2.y, m_Point2.z);
    const Vector3D* m = m_Matrix;
    MIX_LOG(kLogObjects, "stream>>m_Matrix \n[%f,%f,%f,%f]\n[%f,%f,%f,%f]\n[%f,%f,%f,%f]", m[0].x,
            m[1].x, m[2].x, m[3].x, m[0].y, m[1].y, m[2].y, m[3].y, m[0].z, m[1].z, m[2].z, m[3].z);
    return ok;
}

std::unique_ptr<MIX_Object> MIX_Mesh::Clone() const
{
    return CloneOf(*this);
}

// A gizmo has the fields and stream layout of a mesh and differs by its type id. The override
// keeps the copy's class a MIX_Gizmo.
std::unique_ptr<MIX_Object> MIX_Gizmo::Clone() const
{
    return CloneOf(*this);
}

bool MIX_ExtendedMesh::WriteTo(FileMapStream& s) const
{
    // Both counts go before the data, so that the reader can check the total size before it
    // allocates.
    if (!MIX_Mesh::WriteTo(s) || !s.WriteInt32(std::int32_t(m_Vertices.size())) ||
        !s.WriteInt32(std::int32_t(m_Faces.size())))
        return false;
    for (const Vector3D& v : m_Vertices)
        if (!WritePoint(s, v))
            return false;
    for (const Face& f : m_Faces)
        for (std::int32_t i : f.v)
            if (!s.WriteInt32(i))
                return false;
    return true;
}

bool MIX_ExtendedMesh::ExtractFrom(FileMapStream& s)
{
    // Emptied before anything is read, so a failure in the header or the counts leaves no geometry
    // from an earlier read.
    m_Vertices.clear();
    m_Faces.clear();
    std::int32_t vertices = 0, faces = 0;
    if (!MIX_Mesh::ExtractFrom(s) || !s.ReadInt32(vertices) || !s.ReadInt32(faces))
        return false;
    // 1000 vertices and 500 faces need 12000 + 8000 = 20000 bytes left. In 32 bits, 0x20000000
    // faces of 16 bytes would wrap to 0 and pass; the 64-bit product does not. Negative counts are
    // refused first, since the casts would turn them into huge values.
    if (vertices < 0 || faces < 0 ||
        std::uint64_t(vertices) * kVertexBytes + std::uint64_t(faces) * kFaceBytes > s.Left())
    {
        s.SetFailed();
        return false;
    }
    m_Vertices.resize(std::size_t(vertices));
    m_Faces.resize(std::size_t(faces));
    for (Vector3D& v : m_Vertices)
        if (!ReadPoint(s, v))
            return false;
    for (Face& f : m_Faces)
        for (std::int32_t& i : f.v)
            if (!s.ReadInt32(i))
                return false;
    return true;
}

std::unique_ptr<MIX_Object> MIX_ExtendedMesh::Clone() const
{
    return CloneOf(*this);
}

// ---- images ------------------------------------------------------------------------

Image_Info::Image_Info(const Image_Info& other)
{
    *this = other;
}

// The strings are owned, so each copy gets its own through CopyOf. The copy constructor goes
// through here as well: a member added to the class must be added to this list, or copies will
// silently keep its default.
Image_Info& Image_Info::operator=(const Image_Info& other)
{
    if (this == &other)
        return *this;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_RecordSize = other.m_RecordSize;
    m_FileHeaderSize = other.m_FileHeaderSize;
    m_InfoHeaderSize = other.m_InfoHeaderSize;
    m_FileName = CopyOf(other.m_FileName.get());
    m_MappingName = CopyOf(other.m_MappingName.get());
    for (int i = 0; i < 3; ++i)
        m_Values[i] = other.m_Values[i];
    m_Version = other.m_Version;
    m_ExtraBlockSize = other.m_ExtraBlockSize;
    return *this;
}

std::uint64_t Image_Info::DataSize() const
{
    // Sizes no image can have come out larger than any mapping.
    constexpr std::uint64_t kNoImage = ~std::uint64_t(0);
    if (m_Width < 0 || m_Height < 0 || m_RecordSize < 0 || m_FileHeaderSize < 0 ||
        m_InfoHeaderSize < 0 || m_ExtraBlockSize < 0)
        return kNoImage;
    // Two non-negative 32-bit sizes multiply to less than 2^62, so this product cannot overflow.
    const std::uint64_t pixels = std::uint64_t(m_Width) * std::uint64_t(m_Height);
    // Keeps the product with the record size below 2^62, which leaves room for adding the three
    // other sizes. The test for zero avoids a division by zero for coverage images, whose record
    // size is 0.
    if (m_RecordSize && pixels > kNoImage / 4 / std::uint64_t(m_RecordSize))
        return kNoImage;
    // A 640 x 480 depth image gives 12 + 22 + 307200 * 8 + 0 = 2457634 bytes.
    return std::uint64_t(m_FileHeaderSize) + std::uint64_t(m_InfoHeaderSize) +
           pixels * std::uint64_t(m_RecordSize) + std::uint64_t(m_ExtraBlockSize);
}

namespace
{
// m_Values go in the order 2, 0, 1. With coverage set, one more integer stands between the height
// and the mapping name, so writer and reader must pass the same flag or the name is read from the
// wrong place.
bool WriteImageInfo(FileMapStream& s, const Image_Info& info, bool coverage)
{
    bool ok = s.WriteInt32(std::int32_t(info.m_Values[2])) &&
              s.WriteInt32(std::int32_t(info.m_Values[0])) &&
              s.WriteInt32(std::int32_t(info.m_Values[1])) && s.WriteInt32(info.m_Version) &&
              s.WriteInt32(info.m_FileHeaderSize) && s.WriteInt32(info.m_InfoHeaderSize) &&
              s.WriteInt32(info.m_RecordSize) && s.WriteInt32(info.m_Width) &&
              s.WriteInt32(info.m_Height);
    if (ok && coverage)
        ok = s.WriteInt32(info.m_ExtraBlockSize);
    return ok && s.WriteString(info.m_MappingName.get());
}

bool ReadImageInfo(FileMapStream& s, Image_Info& info, bool coverage)
{
    // Dropped first, so that a failed read cannot leave the name of an earlier mapping beside new
    // sizes.
    info.m_MappingName.reset();
    std::int32_t values[3] = {0, 0, 0};
    bool ok = s.ReadInt32(values[2]) && s.ReadInt32(values[0]) && s.ReadInt32(values[1]) &&
              s.ReadInt32(info.m_Version) && s.ReadInt32(info.m_FileHeaderSize) &&
              s.ReadInt32(info.m_InfoHeaderSize) && s.ReadInt32(info.m_RecordSize) &&
              s.ReadInt32(info.m_Width) && s.ReadInt32(info.m_Height);
    if (ok && coverage)
        ok = s.ReadInt32(info.m_ExtraBlockSize);
    // Done before the result is tested; values that were not reached become 0.
    for (int i = 0; i < 3; ++i)
        info.m_Values[i] = std::uint32_t(values[i]);
    if (!ok)
        return false;
    // Sizes that cannot be those of an image the link can map.
    if (info.m_Width < 0 || info.m_Height < 0 || info.m_RecordSize < 0 ||
        info.m_FileHeaderSize < 0 || info.m_InfoHeaderSize < 0 || info.m_ExtraBlockSize < 0 ||
        info.DataSize() > 0xFFFFFFFFull)
    {
        // The total must fit in 32 bits. A 32768 x 32768 image with 8-byte records needs
        // 8589934592 bytes and is refused here, as is the all-ones answer DataSize gives for
        // impossible sizes.
        s.SetFailed();
        return false;
    }
    return s.ReadString(info.m_MappingName);
}
} // namespace

bool ZBuffer_Info::WriteTo(FileMapStream& s) const
{
    // m_Failed and the file name are not sent; a reader keeps whatever its own object holds for
    // them.
    return MIX_Object::WriteTo(s) && WriteImageInfo(s, m_Info, false);
}

bool ZBuffer_Info::ExtractFrom(FileMapStream& s)
{
    return MIX_Object::ExtractFrom(s) && ReadImageInfo(s, m_Info, false);
}

std::unique_ptr<MIX_Object> ZBuffer_Info::Clone() const
{
    // The copy constructor does copy the file name, so it has to be removed from the copy below; a
    // plain copy of the record keeps it.
    auto copy = std::make_unique<ZBuffer_Info>(*this);
    if (m_Info.m_FileName)
    {
        // The box is modal: the calling thread waits here until it is closed.
        MessageBoxA(nullptr, "ZBuffer_Info::No filename copying", "Message", MB_OK);
        copy->m_Info.m_FileName.reset();
    }
    return copy;
}

ABuffer_Info::ABuffer_Info() : MIX_Object(kTypeABufferInfo, 84)
{
    // With a record size of 0, DataSize leaves out the pixels and gives 12 + 22 bytes plus the
    // extra block. ExtractFrom replaces both values with those on the stream.
    m_Info.m_RecordSize = 0;
    m_Info.m_Version = 1;
}

bool ABuffer_Info::WriteTo(FileMapStream& s) const
{
    return MIX_Object::WriteTo(s) && WriteImageInfo(s, m_Info, true);
}

bool ABuffer_Info::ExtractFrom(FileMapStream& s)
{
    return MIX_Object::ExtractFrom(s) && ReadImageInfo(s, m_Info, true);
}

std::unique_ptr<MIX_Object> ABuffer_Info::Clone() const
{
    return CloneOf(*this);
}

// ---- MXC_RenderData --------------------------------------------------------------

bool MXC_RenderData::WriteTo(FileMapStream& s) const
{
    // The view plane's centre, the eye and the plane's width and height are lengths in the scene
    // and are scaled; the view direction and up vector are not.
    bool ok = MIX_Object::WriteTo(s) && s.WriteInt32(m_MapFormat) && s.WriteInt32(m_Width) &&
              s.WriteInt32(m_Height) && s.WriteInt32(m_Perspective) &&
              WritePoint(s, m_ViewPlaneCentre) && WritePoint(s, m_Eye) &&
              WriteVector(s, m_ViewDirection) && WriteVector(s, m_Up) &&
              s.WriteScaled(m_PlaneWidth) && s.WriteScaled(m_PlaneHeight);
    for (int i = 0; ok && i < 4; ++i)
        ok = s.WriteInt32(m_Raster[i]);
    ok = ok && s.WriteFloat(m_UnitScale);
    // Seven zeros hold a fixed gap that the reader skips; dropping one would shift the background
    // and everything after it.
    for (int i = 0; ok && i < 7; ++i)
        ok = s.WriteInt32(0);
    ok = ok && WriteVector(s, m_Background) && WriteVector(s, m_Ambient) &&
         s.WriteInt32(m_SecondField) && s.WriteInt32(m_Marker) && s.WriteInt32(m_ABufferLineSize) &&
         s.WriteInt32(std::int32_t(m_Clipping.getCount()));
    for (long i = 0; ok && i < m_Clipping.getCount(); ++i)
    {
        const GClippingHalfSpace* h = m_Clipping.at(i);
        // Both parts go as vectors, so the point of a half-space is not scaled, unlike the other
        // positions in this record.
        ok = WriteVector(s, h->get_point()) && WriteVector(s, h->get_normal());
    }
    return ok;
}

bool MXC_RenderData::ExtractFrom(FileMapStream& s)
{
    bool ok = MIX_Object::ExtractFrom(s) && s.ReadInt32(m_MapFormat) && s.ReadInt32(m_Width) &&
              s.ReadInt32(m_Height) && s.ReadInt32(m_Perspective) &&
              ReadPoint(s, m_ViewPlaneCentre) && ReadPoint(s, m_Eye) &&
              ReadVector(s, m_ViewDirection) && ReadVector(s, m_Up) && s.ReadScaled(m_PlaneWidth) &&
              s.ReadScaled(m_PlaneHeight);
    for (int i = 0; ok && i < 4; ++i)
        ok = s.ReadInt32(m_Raster[i]);
    ok = ok && s.ReadFloat(m_UnitScale);
    std::int32_t reserved = 0;
    for (int i = 0; ok && i < 7; ++i)
        ok = s.ReadInt32(reserved);
    std::int32_t count = 0;
    ok = ok && ReadVector(s, m_Background) && ReadVector(s, m_Ambient) &&
         s.ReadInt32(m_SecondField) && s.ReadInt32(m_Marker) && s.ReadInt32(m_ABufferLineSize) &&
         s.ReadInt32(count);
    // Comes before the test of ok, so even a failed read leaves no half-spaces from an earlier
    // request.
    m_Clipping.occupy_all();
    if (!ok)
        return false;
    // 100 half-spaces need 2400 bytes left; the count is checked before the loop trusts it.
    if (count < 0 || std::uint64_t(count) * kHalfSpaceBytes > s.Left())
    {
        s.SetFailed();
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        Vector3D point, normal;
        if (!ReadVector(s, point) || !ReadVector(s, normal))
            return false;
        try
        {
            // A half-space sent with point (0, 0, 5) and normal (0, 0, 1) is added with (0, 0, -5)
            // and (0, 0, -1). WriteTo does not negate, so the flip belongs to reading alone.
            m_Clipping.add_halfspace(-point, -normal);
        }
        catch (const NormalToPlaneHasZeroLength_Exception&)
        {
            // A normal of zero length gives no plane; the exception becomes an ordinary failed
            // read and does not reach the caller.
            s.SetFailed();
            return false;
        }
    }
    return true;
}

std::unique_ptr<MIX_Object> MXC_RenderData::Clone() const
{
    return CloneOf(*this);
}

// ---- entries and lists -------------------------------------------------------------

bool MIX_ObjectEntry::WriteTo(FileMapStream& s) const
{
    // An entry without a record fails before it writes anything; a null name is allowed.
    return m_Object && m_Object->WriteTo(s) && s.WriteString(m_Name.get());
}

bool MIX_ObjectEntry::ExtractFrom(FileMapStream& s)
{
    m_Object.reset();
    m_Name.reset();
    const std::uint32_t at = s.Position();
    std::int32_t type = 0;
    if (!s.ReadInt32(type))
        return false;
    // Goes back to the start of the record, because the record's own ExtractFrom reads the type id
    // again.
    s.Seek(at, 0);
    std::unique_ptr<MIX_Object> record = MIX_Object::Make(type);
    if (!record)
    {
        // The length of an unknown record cannot be told, so there is no way to skip to its name
        // or to the next entry. Unlike a bad count, this does not call SetFailed.
        MIX_LOG(kLogObjects, "MIX_ObjectEntry: unknown record type %d", type);
        MessageBeep(0);
        return false;
    }
    // The type id is read twice, once to choose the class and once into the record; the two
    // readings must agree.
    if (!record->ExtractFrom(s) || record->m_TypeId != type)
        return false;
    // Handed over once it is completely read, so a failed record leaves the entry empty. If the
    // name then fails, the record stays but the answer is false.
    m_Object = std::move(record);
    return s.ReadString(m_Name);
}

bool MIX_ObjectList::WriteTo(FileMapStream& s) const
{
    // The count goes first, so a failure further on leaves a stream that announces more entries
    // than it holds. One entry without a record is enough to fail the whole list.
    if (!s.WriteInt32(std::int32_t(m_ObjPtrArr.size())))
        return false;
    for (const auto& entry : m_ObjPtrArr)
        if (!entry->WriteTo(s))
            return false;
    return true;
}

bool MIX_ObjectList::ExtractFrom(FileMapStream& s)
{
    m_ObjPtrArr.clear();
    std::int32_t count = 0;
    if (!s.ReadInt32(count))
        return false;
    // A lower bound: 10 entries need at least 280 bytes. Larger records and names are checked as
    // each entry is read.
    if (count < 0 || std::uint64_t(count) * kSmallestEntry > s.Left())
    {
        s.SetFailed();
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        auto entry = std::make_unique<MIX_ObjectEntry>();
        if (!entry->ExtractFrom(s))
            return false;
        // Added after a complete read, so when a later entry fails the list still holds the ones
        // before it; the caller must go by the result and not by the list's size.
        m_ObjPtrArr.push_back(std::move(entry));
    }
    return true;
}
} // namespace mix
