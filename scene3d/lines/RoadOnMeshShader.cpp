/*
 * Blanks surface samples under carriageways by probing a snapshot of the roads that the drawing
 * renderer keeps in its local storage. Each preparation raises a shared counter, and a snapshot
 * carries the counter value it was made for, so a renderer that finds a mismatch replaces only its
 * own. Changes to the roads reach the shading only through a new preparation, and the roads must
 * stay alive while samples are shaded.
 */
#include "scene3d/lines/RoadOnMeshShader.h"

#include "base/pstream.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lines/RoadDetector.h"
#include "scene3d/module/Scene3DModule.h"

#include <memory>

G_IMPLEMENT_META(RoadOnMeshShader, Shader, &g_h3DModule)

namespace
{
// The label of every road-on-mesh shader.
constexpr const char* kClassName = "RoadOnMeshShader";
} // namespace

/// One renderer's snapshot of the roads, made for one generation.
class RoadOnMeshShader::DetectorItem : public GRendererLocalStorageItem
{
public:
    explicit DetectorItem(uint32_t generation) : generation(generation) {}

    const uint32_t generation;
    const RoadDetector detector;
};

RoadOnMeshShader::RoadOnMeshShader() : Shader(kType, nullptr)
{
    set_label(kClassName);
}

RoadOnMeshShader::RoadOnMeshShader(const RoadOnMeshShader& other) : Shader(other) {}

RoadOnMeshShader::~RoadOnMeshShader() = default;

RoadOnMeshShader::DetectorItem& RoadOnMeshShader::detector_for(GRenderer& renderer)
{
    const uint32_t now = m_generation.load(std::memory_order_acquire);
    auto* item = static_cast<DetectorItem*>(m_detectors.get(renderer));
    if (!item || item->generation != now)
    {
        item = new DetectorItem(now);
        m_detectors.set(renderer, item);
    }
    return *item;
}

void RoadOnMeshShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    Shader::prepare_to_draw(object, renderer);
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    // Only the renderer given here gets its snapshot now; another one makes its own at its first
    // sample.
    detector_for(renderer);
}

bool RoadOnMeshShader::doit(SurfaceLocalParameters& sample, GRenderer& renderer)
{
    const Vector3D world = renderer.fromLocalToWorld().pointToTransformedCS(sample.position);
    // The detector works in world coordinates. An answer below 1 leaves the opacity as it was.
    if (detector_for(renderer).detector.probe(world) >= 1)
        sample.output.opacity = 0;
    return true;
}

void RoadOnMeshShader::write(opstream& os)
{
    os.writeByte(kVersion);
    Shader::write(os);
}

void RoadOnMeshShader::read(ipstream& is)
{
    is.readByte();
    Shader::read(is);
}
