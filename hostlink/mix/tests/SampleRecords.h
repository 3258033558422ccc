// A list of every kind of MIX record, and a small depth and coverage image,
// as the tests write them; the fuzz target's seeds are made of them too.
#pragma once

#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MixObjects.h"

#include <memory>
#include <vector>

namespace mixtest
{
/// One entry named "Entry" per kind of record, in the order of their
/// classes: MIX_Object, MIX_Camera, MIX_UniLight, MIX_Mesh, ZBuffer_Info,
/// MXC_RenderData, MIX_ExtendedMesh, MIX_Gizmo, ABuffer_Info.
inline mix::MIX_ObjectList SampleList()
{
    using namespace mix;
    auto light = std::make_unique<MIX_UniLight>();
    light->m_Color = Vector3D(1, 0.5, 0);
    light->m_LightType = 2;
    auto mesh = std::make_unique<MIX_ExtendedMesh>();
    mesh->m_Vertices = {Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0)};
    mesh->m_Faces = {{{0, 1, 2, 0}}};
    auto render = std::make_unique<MXC_RenderData>();
    render->m_Width = 640;
    render->m_Clipping.add_halfspace(Vector3D(1, 0, 0), Vector3D(0, 0, 1));
    auto abuffer = std::make_unique<ABuffer_Info>();
    abuffer->m_Info.m_ExtraBlockSize = 70000;
    std::vector<std::unique_ptr<MIX_Object>> records;
    records.push_back(std::make_unique<MIX_Object>());
    records.push_back(std::make_unique<MIX_Camera>());
    records.push_back(std::move(light));
    records.push_back(std::make_unique<MIX_Mesh>());
    records.push_back(std::make_unique<ZBuffer_Info>());
    records.push_back(std::move(render));
    records.push_back(std::move(mesh));
    records.push_back(std::make_unique<MIX_Gizmo>());
    records.push_back(std::move(abuffer));
    MIX_ObjectList list;
    for (auto& record : records)
        list.m_ObjPtrArr.push_back(std::make_unique<MIX_ObjectEntry>(std::move(record), "Entry"));
    return list;
}

/// A 2 x 1 depth image (coverage: an empty image with an extra block of
/// `extra` bytes) of the application's header values.
inline mix::Image_Info SampleImageInfo(bool coverage, const char* mappingName, int extra = 8)
{
    mix::Image_Info info;
    info.m_Width = 2;
    info.m_Height = 1;
    if (coverage)
    {
        info.m_RecordSize = 0;
        info.m_Version = 1;
        info.m_ExtraBlockSize = extra;
    }
    info.m_MappingName = mix::CopyOf(mappingName);
    mix::FillApplicationValues(info);
    return info;
}
} // namespace mixtest
