// Runs a texture coordinate over a whole plant branch: the cell's own
// coordinate becomes the fraction of the branch's length reached there.
#pragma once

#include "render/GRenderer.h"
#include "scene3d/shaders/Shader.h"

class StrechSCoordinateShader : public Shader
{
public:
    StrechSCoordinateShader();
    ~StrechSCoordinateShader() override;
    StrechSCoordinateShader(const StrechSCoordinateShader&) = delete;

    /// Notes, for this renderer, the plant being drawn (none for any other
    /// object).
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// Remaps t on a stump cell and s on any other cell; false without a
    /// plant, a branch or a current cell.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// Version 0, the base part.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    GRenderer::LocalStorageIndex m_plant_slot;
};
