// Object descriptions, their parameters and the standard parameter sets.
#include "hostlink/comm/SceneObjectDesc.h"

#include "hostlink/comm/SceneException.h"

#include <cmath>
#include <iterator>

namespace comm
{
namespace
{
using K = MultiValue::Kind;

const ParamDefinition kCameraParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    {"FOV", true, K::Double, 0.84},
    {"AspectRatio", true, K::Double, 1.333},
    {"Hither", false, K::Dimension, 1.0},
    {"Yon", false, K::Dimension, 10000.0},
    {"Target", true, K::Vector3D, 0},
    {"Ortho", false, K::Bool, 1},
    {nullptr, false, 0, 0},
};

#define MRV_LIGHT_SOURCE_PARAMS                                                                    \
    {"RGBColor", true, K::Vector3D, 0}, {"Intensity", true, K::Double, 1.0},                       \
        {"Contrast", true, K::Double, 1.0}, {"CastShadows", false, K::Bool, 1},                    \
        {"AffectDiffuse", false, K::Bool, 1},                                                      \
    {                                                                                              \
        "AffectSpecular", false, K::Bool, 1                                                        \
    }
#define MRV_ATTENUATION_PARAMS                                                                     \
    {"NearAttenStart", false, K::Dimension, 0.0}, {"FarAttenStart", false, K::Dimension, 0.0},     \
        {"NearAttenEnd", false, K::Dimension, 0.0},                                                \
    {                                                                                              \
        "FarAttenEnd", false, K::Dimension, 0.0                                                    \
    }

const ParamDefinition kOmniLightParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    MRV_ATTENUATION_PARAMS,
    MRV_LIGHT_SOURCE_PARAMS,
    {nullptr, false, 0, 0},
};

const ParamDefinition kSpotlightParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    {"Target", true, K::Vector3D, 0},
    MRV_ATTENUATION_PARAMS,
    MRV_LIGHT_SOURCE_PARAMS,
    {"Hotspot", true, K::Double, 0.524},
    {"Falloff", true, K::Double, 0.785},
    {nullptr, false, 0, 0},
};

const ParamDefinition kParallelLightParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    {"Target", true, K::Vector3D, 0},
    MRV_LIGHT_SOURCE_PARAMS,
    {nullptr, false, 0, 0},
};

#undef MRV_LIGHT_SOURCE_PARAMS
#undef MRV_ATTENUATION_PARAMS

const ParamDefinition kMeshParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    {"VertexArray", false, K::PointArray, 0},
    {"FaceArray", false, K::TriangleArray, 0},
    {"FaceNormalArray", false, K::PointArray, 0},
    {nullptr, false, 0, 0},
};

const ParamDefinition kPlacedObjectParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    {nullptr, false, 0, 0},
};

const ParamDefinition kViewportParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    {"FOV", true, K::Double, 0.84},
    {"Hither", false, K::Dimension, 1.0},
    {"Yon", false, K::Dimension, 1000.0},
    {"Ortho", false, K::Bool, 1},
    {"XRes", false, K::Int, 320},
    {"YRes", false, K::Int, 240},
    {"XShadowRes", false, K::Int, 320},
    {"YShadowRes", false, K::Int, 240},
    {"Target", true, K::Vector3D, 0},
    {nullptr, false, 0, 0},
};

/// The default value of a row, or false when its kind takes no number.
bool DefaultValue(const ParamDefinition& row, MultiValue* value)
{
    const double d = row.byDefault;
    switch (row.kind)
    {
    case K::Dimension:
    case K::Scalar:
    case K::Double:
        *value = MultiValue::OfNumber(row.kind, d);
        return true;
    case K::Int:
        if (!(std::trunc(d) >= -2147483648.0 && std::trunc(d) <= 2147483647.0))
            return false;
        *value = MultiValue::OfInt(std::int32_t(d));
        return true;
    case K::UInt:
        if (!(std::trunc(d) >= 0.0 && std::trunc(d) <= 4294967295.0))
            return false;
        *value = MultiValue::OfUInt(std::uint32_t(d));
        return true;
    case K::Bool:
        *value = MultiValue::OfBool(d != 0.0);
        return true;
    case K::Matrix3D:
    case K::Vector3D:
    case K::PointArray:
    case K::TriangleArray:
        *value = MultiValue(row.kind);
        return true;
    default:
        return false;
    }
}
} // namespace

const char* ObjectTypeName(std::int32_t type)
{
    static const char* const kNames[] = {
        "Undefined",    "All objects", "All known objects", "Camera",
        "Omni light",   "Spotlight",   "Parallel light",    "Mesh",
        "Bounding box", "Viewport",    "Null Object",
    };
    if (type < 0 || type >= std::int32_t(std::size(kNames)))
        return "Unknown object type";
    return kNames[type];
}

const ParamDefinition* DefinitionOf(std::int32_t objectType)
{
    switch (objectType)
    {
    case kCamera:
        return kCameraParams;
    case kOmniLight:
        return kOmniLightParams;
    case kSpotlight:
        return kSpotlightParams;
    case kParallelLight:
        return kParallelLightParams;
    case kMesh:
        return kMeshParams;
    case kBoundingBox:
    case kNullObject:
        return kPlacedObjectParams;
    case kViewport:
        return kViewportParams;
    default:
        return nullptr;
    }
}

// ---- parameters --------------------------------------------------------------

namespace
{
/// Reads the record of an entry just added to a map; the entry goes again
/// when the record cannot be read.
template <class Map>
void ReadInPlace(CMessageArchive& archive, Map& map, typename Map::iterator entry)
{
    try
    {
        archive.ReadObject(entry->second);
    }
    catch (...)
    {
        map.erase(entry);
        throw;
    }
}
} // namespace

const MultiValue& SceneObjectParam::ValueForFrame(std::int32_t frame) const
{
    if (m_values.empty())
        throw ESceneException("Invalid frame index");
    auto at = m_values.find(frame);
    if (at != m_values.end())
        return at->second;
    if (frame > 0)
    {
        auto after = m_values.upper_bound(frame);
        if (after != m_values.begin())
            return std::prev(after)->second;
    }
    return m_values.begin()->second;
}

void SceneObjectParam::Write(CMessageArchive& archive) const
{
    archive.WriteByte(m_animated ? 1 : 0);
    if (m_animated)
    {
        archive.WriteInt32(std::int32_t(m_values.size()));
        for (const auto& [frame, value] : m_values)
        {
            archive.WriteInt32(frame);
            archive.WriteObject(value);
        }
    }
    else
        archive.WriteObject(m_values[0]);
}

void SceneObjectParam::Read(CMessageArchive& archive)
{
    m_values.clear();
    m_animated = archive.ReadByte() != 0;
    if (!m_animated)
    {
        archive.ReadObject(m_values[0]);
        return;
    }
    const std::int32_t n = archive.ReadInt32();
    archive.CheckCount(n, kKeyBytes);
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t frame = archive.ReadInt32();
        // Frames come in order, each read in its place; one that comes
        // twice keeps the last.
        if (m_values.empty() || std::prev(m_values.end())->first < frame)
            ReadInPlace(archive, m_values,
                        m_values.emplace_hint(m_values.end(), frame, MultiValue()));
        else
        {
            MultiValue value;
            archive.ReadObject(value);
            m_values[frame] = std::move(value);
        }
    }
}

// ---- parameter blocks ----------------------------------------------------------

void SceneObjectParamBlock::Set(const std::string& name, const MultiValue& value)
{
    SceneObjectParam param;
    param.ValueAt(0) = value;
    m_params[name] = std::move(param);
}

void SceneObjectParamBlock::Set(const std::string& name, const SceneObjectParam& param)
{
    m_params[name] = param;
}

SceneObjectParam& SceneObjectParamBlock::Param(const std::string& name)
{
    auto it = m_params.find(name);
    if (it == m_params.end())
        throw ESceneException(name + " :: Parameter not found");
    return it->second;
}

const SceneObjectParam& SceneObjectParamBlock::Param(const std::string& name) const
{
    return const_cast<SceneObjectParamBlock*>(this)->Param(name);
}

const SceneObjectParam* SceneObjectParamBlock::Find(const std::string& name) const
{
    auto it = m_params.find(name);
    return it == m_params.end() ? nullptr : &it->second;
}

void SceneObjectParamBlock::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(std::int32_t(m_params.size()));
    for (const auto& [name, param] : m_params)
    {
        archive.WriteString(name);
        archive.WriteObject(param);
    }
}

void SceneObjectParamBlock::Read(CMessageArchive& archive)
{
    m_params.clear();
    const std::int32_t n = archive.ReadInt32();
    archive.CheckCount(n, kBlockEntryBytes);
    for (std::int32_t i = 0; i < n; ++i)
    {
        std::string name = archive.ReadString();
        // Names come in order, each read in its place; one that comes
        // twice keeps the last.
        if (m_params.empty() || std::prev(m_params.end())->first < name)
            ReadInPlace(archive, m_params,
                        m_params.emplace_hint(m_params.end(), std::move(name), SceneObjectParam()));
        else
        {
            SceneObjectParam param;
            archive.ReadObject(param);
            m_params[name] = std::move(param);
        }
    }
}

// ---- descriptions --------------------------------------------------------------

void SceneObjectDesc::DefineObject(const ParamDefinition* table)
{
    for (const ParamDefinition* row = table; row && row->name; ++row)
    {
        MultiValue value;
        if (!DefaultValue(*row, &value))
            throw ESceneException("DefineObject type conversion failed");
        if (row->animated)
        {
            SceneObjectParam param(true);
            param.ValueAt(0) = value;
            m_block.Set(row->name, param);
        }
        else
            m_block.Set(row->name, value);
    }
}

void SceneObjectDesc::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(m_type);
    archive.WriteString(m_name);
    archive.WriteObject(m_block);
}

void SceneObjectDesc::Read(CMessageArchive& archive)
{
    m_type = archive.ReadInt32();
    archive.ReadString(m_name);
    archive.ReadObject(m_block);
}
} // namespace comm
