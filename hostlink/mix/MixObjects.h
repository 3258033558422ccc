// The MIX records: small polymorphic records that write themselves to and
// read themselves from a FileMapStream, object entries (a record and a
// name) and object lists.
//
// Points (positions and lengths) are scaled by the writer's unit scale and
// the reader's; vectors go as they are. A reader checks every count against
// the bytes left before it allocates, and answers false for a record that
// did not fit or does not hold together; a writer answers false when the
// record did not fit.
//
// The records (`MIX_Object`, camera, uniform light, mesh, gizmo, extended mesh, `ZBuffer_Info`,
// `ABuffer_Info`, `MXC_RenderData`), entries and lists. Points are scaled by the writer's unit
// scale and the reader's. Every count (vertices and faces, half-spaces, list entries, string
// lengths, image sizes) is checked against the bytes left in 64-bit arithmetic before anything is
// allocated; a list stops at the first record of an unknown type.
#pragma once

#include "hostlink/mix/FileMapStream.h"

#include "math/GClippingVolume.h"
#include "math/Vector3D.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mix
{
/// Type ids of the records.
enum MixTypeId : std::int32_t
{
    kTypeObject = 0x20000,
    kTypeCamera = 0x20001,
    kTypeUniLight = 0x20002,
    kTypeMesh = 0x20003,
    kTypeZBufferInfo = 0x20004,
    kTypeRenderData = 0x20005,
    kTypeExtendedMesh = 0x20008,
    kTypeGizmo = 0x20009,
    kTypeABufferInfo = 0x2000A,
};

class MIX_Object
{
public:
    MIX_Object() : MIX_Object(kTypeObject, 28) {}
    MIX_Object(const MIX_Object&) = default;
    MIX_Object& operator=(const MIX_Object&) = default;
    virtual ~MIX_Object() = default;

    virtual bool WriteTo(FileMapStream& stream) const;
    virtual bool ExtractFrom(FileMapStream& stream);
    virtual std::unique_ptr<MIX_Object> Clone() const;
    /// The class's name.
    virtual const char* TypeName() const { return "MIX_Object"; }

    /// A record of the class of this type id, or null for an unknown one.
    static std::unique_ptr<MIX_Object> Make(std::int32_t typeId);

    std::int32_t m_TypeId;
    /// A handle of the object on the side that listed it; -1 in requests
    /// that name the object by its name.
    std::int32_t m_ObjectId = 0;
    std::int32_t m_RecordSize;
    std::int32_t m_FirstFrame = 0;
    std::int32_t m_LastFrame = 0;
    /// The sender's animate setting.
    std::int32_t m_Animate = 0;

protected:
    MIX_Object(std::int32_t typeId, std::int32_t recordSize)
        : m_TypeId(typeId), m_RecordSize(recordSize)
    {
    }
};

/// Reading and writing the parts of records.
bool WritePoint(FileMapStream& stream, const Vector3D& p);
bool ReadPoint(FileMapStream& stream, Vector3D& p);
bool WriteVector(FileMapStream& stream, const Vector3D& v);
bool ReadVector(FileMapStream& stream, Vector3D& v);

class MIX_Camera : public MIX_Object
{
public:
    MIX_Camera() : MIX_Object(kTypeCamera, 76) {}
    bool WriteTo(FileMapStream& stream) const override;
    bool ExtractFrom(FileMapStream& stream) override;
    std::unique_ptr<MIX_Object> Clone() const override;
    const char* TypeName() const override { return "MIX_Camera"; }

    Vector3D m_Eye;
    /// From the eye to the target.
    Vector3D m_Direction;
    /// Radians.
    float m_FOV = 0.0f;
    Vector3D m_Up;
    float m_Roll = 0.0f;
    std::int32_t m_Targeted = 0;
};

class MIX_UniLight : public MIX_Object
{
public:
    MIX_UniLight() : MIX_Object(kTypeUniLight, 108) {}
    bool WriteTo(FileMapStream& stream) const override;
    bool ExtractFrom(FileMapStream& stream) override;
    std::unique_ptr<MIX_Object> Clone() const override;
    const char* TypeName() const override { return "MIX_UniLight"; }

    /// Red, green and blue, each 0 .. 1.
    Vector3D m_Color;
    float m_Intensity = 1.0f;
    Vector3D m_Position;
    Vector3D m_Direction;
    float m_HotSpot = 0.0f;
    float m_FallOff = 0.0f;
    /// The light's up vector.
    Vector3D m_Third{0.0, 0.0, 1.0};
    float m_Roll = 0.0f;
    std::int32_t m_Targeted = 0;
    /// 0, 1 or 2 as the light's type.
    std::int32_t m_LightType = 0;
    float m_ShadowBias = 0.0f;
    std::int32_t m_Reserved = 0;
};

class MIX_Mesh : public MIX_Object
{
public:
    MIX_Mesh() : MIX_Object(kTypeMesh, 100) {}
    bool WriteTo(FileMapStream& stream) const override;
    bool ExtractFrom(FileMapStream& stream) override;
    std::unique_ptr<MIX_Object> Clone() const override;
    const char* TypeName() const override { return "MIX_Mesh"; }

    /// The corners of the bounds.
    Vector3D m_Point1;
    Vector3D m_Point2;
    /// The X, Y and Z axes, then the translation.
    Vector3D m_Matrix[4];

protected:
    MIX_Mesh(std::int32_t typeId, std::int32_t recordSize) : MIX_Object(typeId, recordSize) {}
};

class MIX_Gizmo : public MIX_Mesh
{
public:
    MIX_Gizmo() : MIX_Mesh(kTypeGizmo, 100) {}
    std::unique_ptr<MIX_Object> Clone() const override;
    const char* TypeName() const override { return "MIX_Gizmo"; }
};

class MIX_ExtendedMesh : public MIX_Mesh
{
public:
    struct Face
    {
        std::int32_t v[4];
    };

    MIX_ExtendedMesh() : MIX_Mesh(kTypeExtendedMesh, 116) {}
    bool WriteTo(FileMapStream& stream) const override;
    bool ExtractFrom(FileMapStream& stream) override;
    std::unique_ptr<MIX_Object> Clone() const override;
    const char* TypeName() const override { return "MIX_ExtendedMesh"; }

    std::vector<Vector3D> m_Vertices;
    std::vector<Face> m_Faces;
};

/// The size and names of a depth (ZBF) or coverage (ABF) image.
class Image_Info
{
public:
    static constexpr std::int32_t kFileHeaderSize = 12;
    static constexpr std::int32_t kInfoHeaderSize = 22;
    static constexpr std::int32_t kDepthRecordSize = 8;

    Image_Info() = default;
    Image_Info(const Image_Info& other);
    Image_Info& operator=(const Image_Info& other);
    virtual ~Image_Info() = default;

    /// The bytes of the image: headers, records and extra block.
    virtual std::uint64_t DataSize() const;

    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
    /// 8 for depth images, 0 for coverage images.
    std::int32_t m_RecordSize = kDepthRecordSize;
    std::int32_t m_FileHeaderSize = kFileHeaderSize;
    std::int32_t m_InfoHeaderSize = kInfoHeaderSize;
    /// Never sent.
    CString m_FileName;
    CString m_MappingName;
    /// Carried through unchanged.
    std::uint32_t m_Values[3] = {0, 0, 0};
    /// 0 for ZBF, 1 for ABF.
    std::int32_t m_Version = 0;
    /// Coverage images: the scene globals with their 4-byte length.
    std::int32_t m_ExtraBlockSize = 0;
};

class ZBuffer_Info : public MIX_Object
{
public:
    ZBuffer_Info() : MIX_Object(kTypeZBufferInfo, 80) {}
    ZBuffer_Info(const ZBuffer_Info& other) = default;
    bool WriteTo(FileMapStream& stream) const override;
    bool ExtractFrom(FileMapStream& stream) override;
    /// Copies the mapping name; a file name is not copied.
    std::unique_ptr<MIX_Object> Clone() const override;
    const char* TypeName() const override { return "ZBuffer_Info"; }

    Image_Info m_Info;
    /// 1: no image.
    std::int32_t m_Failed = 0;
};

class ABuffer_Info : public MIX_Object
{
public:
    ABuffer_Info();
    ABuffer_Info(const ABuffer_Info& other) = default;
    bool WriteTo(FileMapStream& stream) const override;
    bool ExtractFrom(FileMapStream& stream) override;
    std::unique_ptr<MIX_Object> Clone() const override;
    const char* TypeName() const override { return "ABuffer_Info"; }

    Image_Info m_Info;
    std::int32_t m_Failed = 0;
};

/// One rendering request.
class MXC_RenderData : public MIX_Object
{
public:
    static constexpr std::int32_t kABufferFormat = 5;

    MXC_RenderData() : MIX_Object(kTypeRenderData, 220) {}
    bool WriteTo(FileMapStream& stream) const override;
    /// The clipping is emptied first, and each half-space is added with its
    /// point and normal negated.
    bool ExtractFrom(FileMapStream& stream) override;
    std::unique_ptr<MIX_Object> Clone() const override;
    const char* TypeName() const override { return "MXC_RenderData"; }

    std::int32_t m_MapFormat = 0;
    std::int32_t m_ABufferLineSize = 0;
    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
    std::int32_t m_Perspective = 1;
    Vector3D m_ViewPlaneCentre;
    Vector3D m_Eye;
    Vector3D m_ViewDirection;
    Vector3D m_Up;
    float m_PlaneWidth = 0.0f;
    float m_PlaneHeight = 0.0f;
    std::int32_t m_Raster[4] = {0, 0, 0, 0};
    float m_UnitScale = 1.0f;
    Vector3D m_Background;
    Vector3D m_Ambient;
    std::int32_t m_SecondField = 0;
    std::int32_t m_Marker = 1;
    GClippingVolume m_Clipping;
};

/// A record and a name, both owned.
class MIX_ObjectEntry
{
public:
    MIX_ObjectEntry() = default;
    MIX_ObjectEntry(std::unique_ptr<MIX_Object> record, const char* name)
        : m_Object(std::move(record)), m_Name(CopyOf(name))
    {
    }

    bool WriteTo(FileMapStream& stream) const;
    /// False for a record of an unknown type (which gives an entry without
    /// record and name and reads nothing more) and for one that did not
    /// hold together.
    bool ExtractFrom(FileMapStream& stream);

    std::unique_ptr<MIX_Object> m_Object;
    CString m_Name;
};

class MIX_ObjectList
{
public:
    bool WriteTo(FileMapStream& stream) const;
    /// Empties the list first; stops at the first entry it cannot read.
    bool ExtractFrom(FileMapStream& stream);

    std::vector<std::unique_ptr<MIX_ObjectEntry>> m_ObjPtrArr;
};
} // namespace mix
