// What a host is asked to render with: the render parameters, and the
// shadow maps of lights that travel with them.
//
// Wire forms:
//   shadow buffer    int32 width, int32 height, width x height float32
//                    depths, row after row (x + y x width)
//   projection set   int32 value, projection (16 doubles), shadow buffer,
//                    double depth offset, double second value, first vector,
//                    third vector, second vector (the third before the
//                    second); 228 bytes when new
//   shadow info      string light name, int32 n, n projection sets
//   render params    int32 render type, int32 first frame, int32 last frame,
//                    viewport description; for type 2 then int32 first and
//                    second shadow value, int32 n, n light descriptions; for
//                    type 1 then int32 n, n shadow infos, a vector, a double
//
// `CClientRenderParams` and the shadow records.
#pragma once

#include "hostlink/comm/SceneObjectDesc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace comm
{
/// Render types of CClientRenderParams.
enum RenderType : std::int32_t
{
    kRenderPicture = 0,
    kRenderWithShadowMaps = 1, // the shadow maps of the render parameters are taken into account
    kRenderShadowMaps = 2,
};

/// The depths of one shadow map.
class CShadowBuffer : public CStreamable
{
public:
    CShadowBuffer() = default;
    CShadowBuffer(std::int32_t width, std::int32_t height);

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    /// Throws "CShadowBuffer::At: invalid index" outside the map.
    float& At(std::int32_t x, std::int32_t y);
    float At(std::int32_t x, std::int32_t y) const;
    const std::vector<float>& Depths() const { return m_depths; }

    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;

private:
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::vector<float> m_depths;
};

/// One projection of a light into a shadow map. A new set is all zeros
/// (the projection too, not the identity) with an empty map.
class CShadowProjParamSet : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;

    uniMatrix3D projection; // maps a point into the map, row-vector convention
    uniVector3D first;
    uniVector3D second;
    uniVector3D third;
    CShadowBuffer map;
    std::int32_t value = 0;
    double depthOffset = 0.0; // used by the shadow tests
    double secondValue = 0.0;
};

/// The shadow maps of one light.
class CShadowInfo : public CStreamable
{
public:
    void Write(CMessageArchive& archive) const override;
    /// Replaces the sets with those read.
    void Read(CMessageArchive& archive) override;

    std::string name;
    std::vector<CShadowProjParamSet> sets;
};

class CClientRenderParams : public CStreamable
{
public:
    /// Render type 0, frames 0 and 0, and the standard viewport.
    CClientRenderParams();

    void Write(CMessageArchive& archive) const override;
    /// Resets, then reads the record.
    void Read(CMessageArchive& archive) override;
    /// Empties the viewport's parameters (it keeps its type and name), the
    /// lights and the shadow infos; the other fields stay.
    virtual void Reset();

    std::int32_t renderType = kRenderPicture;
    std::int32_t firstFrame = 0; // both frames are rendered
    std::int32_t lastFrame = 0;
    SceneObjectDesc viewport; // "XShadowRes" and "YShadowRes" size the maps of type 2
    // Render type 2: the lights whose maps are wanted.
    std::int32_t firstShadowValue = 0;
    std::int32_t secondShadowValue = 0;
    std::vector<SceneObjectDesc> lights;
    // Render type 1: the maps to take into account.
    std::vector<CShadowInfo> shadowInfos;
    uniVector3D shadowVector;
    double shadowDouble = 0.0;
};

/// The bytes of a new projection set on the wire.
constexpr std::int64_t kShadowProjParamSetBytes = 228;
} // namespace comm
