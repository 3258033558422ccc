// A shader for landscapes and meshes that makes a surface sample fully
// transparent where a road lies on it, so that no ground shows through a
// road. Each renderer probes with a road detector of its own.
//
// `RoadOnMeshShader` (type 0x5000) makes a surface sample transparent on a carriageway; every
// renderer probes with a detector of its own in its local storage, made again after each
// `prepare_to_draw`, so no band frees a detector another probes (`RoadShadingThreads` in the thread
// sanitizer's run).
#pragma once

#include "render/GRenderer.h"
#include "scene3d/shaders/Shader.h"

#include <atomic>
#include <cstdint>

class RoadOnMeshShader : public Shader
{
public:
    static constexpr unsigned short kType = 0x5000;
    static constexpr uint8_t kVersion = 0;

    RoadOnMeshShader();
    /// The shader part; the copy makes detectors of its own.
    RoadOnMeshShader(const RoadOnMeshShader& other);
    ~RoadOnMeshShader() override;

    bool isTranslucent() override { return true; }
    /// A new snapshot of the roads for this drawing.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    bool doit(SurfaceLocalParameters& sample, GRenderer& renderer) override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    class DetectorItem;
    DetectorItem& detector_for(GRenderer& renderer);

    GRenderer::LocalStorageIndex m_detectors;
    /// Raised by every preparation: a renderer's detector made before it
    /// is made again.
    std::atomic<uint32_t> m_generation{0};
};
