// MDataBlock, MDataHandle, MFloatVector: the values of one node's
// attributes while its compute runs.
#pragma once

#include "hostsdk/maya/include/MObject.h"
#include "hostsdk/maya/include/MStatus.h"

#include <map>

class MFloatVector
{
public:
    MFloatVector(float x_ = 0, float y_ = 0, float z_ = 0) : x(x_), y(y_), z(z_) {}

    float x, y, z;
};

using float2 = float[2];

namespace mayasim
{
/// An attribute's value in a data block: up to three numbers.
struct BlockValue
{
    double values[3] = {0, 0, 0};
    float pair[2] = {0, 0};
    bool clean = false;
};
} // namespace mayasim

class MDataHandle
{
public:
    MDataHandle() = default;
    explicit MDataHandle(mayasim::BlockValue* value) : m_value(value) {}

    MFloatVector asFloatVector() const;
    /// Lives as long as the block.
    float2& asFloat2();
    short asShort() const { return m_value ? short(m_value->values[0]) : short(0); }
    int asInt() const { return m_value ? int(m_value->values[0]) : 0; }
    float asFloat() const { return m_value ? float(m_value->values[0]) : 0.0f; }
    void set(const MFloatVector& value);
    void set(float x, float y, float z) { set(MFloatVector(x, y, z)); }
    void setClean();

private:
    mayasim::BlockValue* m_value = nullptr;
};

class MDataBlock
{
public:
    /// The attribute's value, its default when none was given.
    MDataHandle inputValue(const MObject& attribute, MStatus* status = nullptr);
    MDataHandle outputValue(const MObject& attribute, MStatus* status = nullptr);
    /// The values by attribute, as the host fills and reads them.
    std::map<mayasim::Attribute*, mayasim::BlockValue>& values() { return m_values; }

private:
    std::map<mayasim::Attribute*, mayasim::BlockValue> m_values;
};
