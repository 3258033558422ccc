// Neutral descriptions of the objects that the host link exchanges:
// an object type, a name and a block of named parameters, each either one
// value or a set of key frames.
//
// Wire forms:
//   parameter    byte animated; animated: int32 n, n pairs (int32 frame,
//                value) in ascending frame order; static: the value at
//                frame 0
//   block        int32 n, n pairs (string name, parameter) in byte-wise
//                order of the names
//   description  int32 object type, string name, block
//
// Object descriptions, their parameter blocks (in byte order of the names), keyed parameters, typed
// values, the vector and matrix records, the unit factor (1.0 everywhere; a matrix always arrives
// with element (3, 3) equal to 1) and the standard parameter sets of each object type
// (`DefineObject`).
#pragma once

#include "hostlink/comm/MultiValue.h"

#include <cstdint>
#include <map>
#include <string>

namespace comm
{
// The least bytes of a record on the wire, which bound counts read.
constexpr std::int64_t kKeyBytes = 8;        // frame, type id
constexpr std::int64_t kBlockEntryBytes = 9; // empty name, parameter

/// Object types; their display names are shown to users.
enum ObjectType : std::int32_t
{
    kUndefinedObject = 0,
    kAllObjects = 1,
    kAllKnownObjects = 2,
    kCamera = 3,
    kOmniLight = 4,
    kSpotlight = 5,
    kParallelLight = 6,
    kMesh = 7,
    kBoundingBox = 8,
    kViewport = 9,
    kNullObject = 10,
};

/// "Camera", "Omni light", ...; "Unknown object type" for other ids.
const char* ObjectTypeName(std::int32_t type);

class SceneObjectParam : public CStreamable
{
public:
    SceneObjectParam() = default;
    explicit SceneObjectParam(bool animated) : m_animated(animated) {}

    bool IsAnimated() const { return m_animated; }
    void SetAnimated(bool animated) { m_animated = animated; }

    /// The value at a frame, made as a Double of 0.0 when missing. A static
    /// parameter keeps its one value at frame 0.
    MultiValue& ValueAt(std::int32_t frame) { return m_values[frame]; }
    /// The value that holds at a frame, adding nothing: the key at the
    /// frame, else the nearest key before it, else the first key (also for
    /// frames of 0 and less). Throws "Invalid frame index" when there is no
    /// key.
    const MultiValue& ValueForFrame(std::int32_t frame) const;

    const std::map<std::int32_t, MultiValue>& Values() const { return m_values; }
    std::map<std::int32_t, MultiValue>& Values() { return m_values; }

    /// A static parameter without a value gets a Double of 0.0 at frame 0,
    /// which is what is written.
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;

private:
    bool m_animated = false;
    mutable std::map<std::int32_t, MultiValue> m_values;
};

class SceneObjectParamBlock : public CStreamable
{
public:
    void Clear() { m_params.clear(); }
    /// A static parameter holding the value; replaces what the name held.
    void Set(const std::string& name, const MultiValue& value);
    void Set(const std::string& name, const SceneObjectParam& param);
    /// Throws "<name> :: Parameter not found" for a name the block lacks.
    SceneObjectParam& Param(const std::string& name);
    const SceneObjectParam& Param(const std::string& name) const;
    const SceneObjectParam* Find(const std::string& name) const;

    const std::map<std::string, SceneObjectParam>& Params() const { return m_params; }
    std::size_t Size() const { return m_params.size(); }

    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;

private:
    std::map<std::string, SceneObjectParam> m_params;
};

/// One row of the standard parameters of an object type; a table ends
/// with a row without a name.
struct ParamDefinition
{
    const char* name;
    bool animated;
    std::int32_t kind;
    double byDefault;
};

/// The standard parameters of an object type, or null for a type without.
const ParamDefinition* DefinitionOf(std::int32_t objectType);

class SceneObjectDesc : public CStreamable
{
public:
    SceneObjectDesc() = default;
    explicit SceneObjectDesc(std::int32_t type, std::string name = std::string())
        : m_type(type), m_name(std::move(name))
    {
    }

    std::int32_t Type() const { return m_type; }
    void SetType(std::int32_t type) { m_type = type; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    SceneObjectParamBlock& Block() { return m_block; }
    const SceneObjectParamBlock& Block() const { return m_block; }

    /// The display name of its type.
    std::string TypeName() const { return ObjectTypeName(m_type); }

    /// Sets the parameters of a definition table with their defaults,
    /// replacing those of the same names; the rows before a row whose kind
    /// cannot take a number stay set when it throws "DefineObject type
    /// conversion failed".
    void DefineObject(const ParamDefinition* table);
    /// The standard parameters of the description's own type.
    void DefineObject() { DefineObject(DefinitionOf(m_type)); }

    void SetParam(const std::string& name, const MultiValue& value) { m_block.Set(name, value); }
    void SetParam(const std::string& name, const SceneObjectParam& param)
    {
        m_block.Set(name, param);
    }

    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;

private:
    std::int32_t m_type = kUndefinedObject;
    std::string m_name;
    SceneObjectParamBlock m_block;
};
} // namespace comm
