// Maya's arrays of the stand-in: MIntArray, MDoubleArray, MPointArray,
// MFloatPointArray and MStringArray, each an ordered list of its values.
#pragma once

#include "hostsdk/maya/include/MMatrix.h"
#include "hostsdk/maya/include/MString.h"

#include <vector>

namespace mayasim
{
template <class T> class Array
{
public:
    Array() = default;
    Array(unsigned int length, const T& value = T()) : m_values(length, value) {}

    unsigned int length() const { return static_cast<unsigned int>(m_values.size()); }
    void setLength(unsigned int length) { m_values.resize(length); }
    void append(const T& value) { m_values.push_back(value); }
    void clear() { m_values.clear(); }
    T& operator[](unsigned int index) { return m_values[index]; }
    const T& operator[](unsigned int index) const { return m_values[index]; }

private:
    std::vector<T> m_values;
};
} // namespace mayasim

using MIntArray = mayasim::Array<int>;
using MDoubleArray = mayasim::Array<double>;
using MPointArray = mayasim::Array<MPoint>;
using MFloatPointArray = mayasim::Array<MFloatPoint>;
using MStringArray = mayasim::Array<MString>;
