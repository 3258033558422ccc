// Render parameters and shadow records.
#include "hostlink/comm/RenderParams.h"

#include "hostlink/comm/SceneException.h"

namespace comm
{
namespace
{
// The least a record takes on the wire, here an int32 name length and an int32 count. Read hands
// it to CheckCount together with a count from the wire, before that count sizes a vector or drives
// a loop.
constexpr std::int64_t kShadowInfoBytes = 8;   // empty name, count
constexpr std::int64_t kDescriptionBytes = 12; // type, empty name, count
} // namespace

// A negative side counts as 0, so -5 by 10 gives a 0 x 10 map without depths. The depths are sized
// from the two members, which therefore have to be declared before them.
CShadowBuffer::CShadowBuffer(std::int32_t width, std::int32_t height)
    : m_width(width < 0 ? 0 : width), m_height(height < 0 ? 0 : height),
      m_depths(std::size_t(m_width) * std::size_t(m_height), 0.0f)
{
}

float& CShadowBuffer::At(std::int32_t x, std::int32_t y)
{
    // x needs its own check: in a map 4 wide, (4, 0) would otherwise give index 4, which is (0,
    // 1).
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        throw ESceneException("CShadowBuffer::At: invalid index");
    return m_depths[std::size_t(x) + std::size_t(y) * std::size_t(m_width)];
}

float CShadowBuffer::At(std::int32_t x, std::int32_t y) const
{
    return const_cast<CShadowBuffer*>(this)->At(x, y);
}

void CShadowBuffer::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(m_width).WriteInt32(m_height);
    archive.WriteRecords(m_depths.size(), 4,
                         [&](std::uint8_t* at, std::size_t i) { StoreFloat(at, m_depths[i]); });
}

void CShadowBuffer::Read(CMessageArchive& archive)
{
    const std::int32_t width = archive.ReadInt32();
    const std::int32_t height = archive.ReadInt32();
    archive.CheckProduct({width, height}, 4);
    // Multiplied in 64 bits, as 65536 x 65536 does not fit an int32.
    const std::int64_t count = std::int64_t(width) * height;
    if (width != m_width || height != m_height)
    {
        // Other sides drop the old storage; with the same sides the resize below changes nothing
        // and the new depths overwrite the old.
        m_depths = std::vector<float>();
        m_width = width;
        m_height = height;
    }
    if (count < 1)
        return;
    m_depths.resize(std::size_t(count));
    archive.ReadRecords(m_depths.size(), 4,
                        [&](const std::uint8_t* at, std::size_t i)
                        { m_depths[i] = LoadFloat(at); });
}

void CShadowProjParamSet::Write(CMessageArchive& archive) const
{
    // A new set makes 4 + 128 + 8 + 16 + 72 = 228 bytes, the 8 being the sides of an empty map. A
    // change here has to be followed in Read and in kShadowProjParamSetBytes.
    archive.WriteInt32(value).WriteObject(projection).WriteObject(map);
    archive.WriteDouble(depthOffset).WriteDouble(secondValue);
    archive.WriteObject(first).WriteObject(third).WriteObject(second);
}

void CShadowProjParamSet::Read(CMessageArchive& archive)
{
    archive.ReadInt32(value).ReadObject(projection).ReadObject(map);
    archive.ReadDouble(depthOffset).ReadDouble(secondValue);
    archive.ReadObject(first).ReadObject(third).ReadObject(second);
}

void CShadowInfo::Write(CMessageArchive& archive) const
{
    archive.WriteString(name).WriteInt32(std::int32_t(sets.size()));
    for (const CShadowProjParamSet& set : sets)
        archive.WriteObject(set);
}

void CShadowInfo::Read(CMessageArchive& archive)
{
    archive.ReadString(name);
    const std::int32_t n = archive.ReadInt32();
    archive.CheckCount(n, kShadowProjParamSetBytes);
    sets.assign(std::size_t(n), CShadowProjParamSet());
    for (CShadowProjParamSet& set : sets)
        archive.ReadObject(set);
}

CClientRenderParams::CClientRenderParams() : viewport(kViewport)
{
    // These parameters last until Reset or Read, which empty the block and do not define it again.
    viewport.DefineObject();
}

void CClientRenderParams::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(renderType).WriteInt32(firstFrame).WriteInt32(lastFrame);
    archive.WriteObject(viewport);
    if (renderType == kRenderShadowMaps)
    {
        archive.WriteInt32(firstShadowValue).WriteInt32(secondShadowValue);
        archive.WriteInt32(std::int32_t(lights.size()));
        for (const SceneObjectDesc& light : lights)
            archive.WriteObject(light);
    }
    else if (renderType == kRenderWithShadowMaps)
    {
        archive.WriteInt32(std::int32_t(shadowInfos.size()));
        for (const CShadowInfo& info : shadowInfos)
            archive.WriteObject(info);
        archive.WriteObject(shadowVector).WriteDouble(shadowDouble);
    }
}

void CClientRenderParams::Read(CMessageArchive& archive)
{
    // One branch at most fills its list below, so without this a record of type 0 would keep the
    // lights or shadow infos of an earlier one.
    Reset();
    archive.ReadInt32(renderType).ReadInt32(firstFrame).ReadInt32(lastFrame);
    archive.ReadObject(viewport);
    if (renderType == kRenderShadowMaps)
    {
        archive.ReadInt32(firstShadowValue).ReadInt32(secondShadowValue);
        const std::int32_t n = archive.ReadInt32();
        archive.CheckCount(n, kDescriptionBytes);
        lights.resize(std::size_t(n));
        for (SceneObjectDesc& light : lights)
            archive.ReadObject(light);
    }
    else if (renderType == kRenderWithShadowMaps)
    {
        const std::int32_t n = archive.ReadInt32();
        archive.CheckCount(n, kShadowInfoBytes);
        for (std::int32_t i = 0; i < n; ++i)
        {
            CShadowInfo info;
            archive.ReadObject(info);
            // Moved, so that the depths of the maps are not copied.
            shadowInfos.push_back(std::move(info));
        }
        archive.ReadObject(shadowVector).ReadDouble(shadowDouble);
    }
}

void CClientRenderParams::Reset()
{
    // Clear frees the storage of the parameters, so pointers into the viewport's block taken
    // earlier end here.
    viewport.Block().Clear();
    lights.clear();
    shadowInfos.clear();
}
} // namespace comm
