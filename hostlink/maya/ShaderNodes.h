// The two shading nodes of the plug-in. CommSurfaceShader stands between
// a shading engine and its shader while Maya renders for the application:
// it passes the shader's colour and transparency through and records every
// camera-ray sample into the render target, a depth array or the A-buffer
// fragment store. ShadowShader is a constant shader for Maya's users.
#pragma once

#include "hostsdk/maya/include/MPxNode.h"
#include "hostsdk/maya/include/MTypeId.h"

#include <cstdint>
#include <string>
#include <vector>

namespace maya
{
class CFragmentGrid;

class CommSurfaceShader : public MPxNode
{
public:
    ~CommSurfaceShader() override = default;
    void postConstructor() override;
    MStatus compute(const MPlug& plug, MDataBlock& data) override;

    static void* creator();
    static MStatus initialize();
    static const MTypeId id;
    static const std::string& typeName();

    static MObject aColor, aInTransparency, aPointCamera, aNormalCamera, aOutColor,
        aOutTransparency, aPixelCenter, aRayDepth, aObjectId;
};

class ShadowShader : public MPxNode
{
public:
    ~ShadowShader() override = default;
    void postConstructor() override;
    MStatus compute(const MPlug& plug, MDataBlock& data) override;

    static void* creator();
    static MStatus initialize();
    static const MTypeId id;
    static const std::string& typeName();

    static MObject aOutColor, aOutTransparency, aRayDepth;
};

/// Where the CommSurfaceShader records: a depth array of width x height
/// (row y from the bottom, y x width + x) or the fragment grid; at most
/// one of the two.
struct RenderTarget
{
    float* depths = nullptr;
    CFragmentGrid* grid = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};
void SetRenderTarget(const RenderTarget& target);
RenderTarget CurrentRenderTarget();

/// A CommSurfaceShader before every shader of every shading engine while
/// it lives; its undo commands put the network back (and clear the
/// target) when it is undone or ends.
class ShaderInsertion
{
public:
    ShaderInsertion() = default;
    ~ShaderInsertion() { Undo(); }
    ShaderInsertion(const ShaderInsertion&) = delete;
    ShaderInsertion& operator=(const ShaderInsertion&) = delete;

    void Insert();
    void Undo();
    const std::vector<std::string>& UndoCommands() const { return m_undo; }

private:
    std::vector<std::string> m_engines;
    std::vector<std::string> m_undo;
};
} // namespace maya
