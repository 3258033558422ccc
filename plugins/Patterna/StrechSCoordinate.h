// Runs a texture coordinate over a whole plant branch: the cell's own
// coordinate becomes the fraction of the branch's length reached there.
//
// `StrechSCoordinateShader` ("Remap S to Object Length", 0x3FFE: the coordinate over a whole plant
// branch, the plant being drawn kept per renderer); strings 1-15 and the name tables 64500-64502,
// which hold the shader library's categories for the whole application; the editors, registered
// with their shaders in the order of the module's class table (23 meta-classes, 10 editor bindings,
// each binding after the later of its two meta-classes): `ExposureShaderHandler` (on
// `FogEditorHandler`), `ExposureIndicatorHandler` / `LocationIndicatorHandler`, `RGBPhongHandler`,
// `SimpleLambertHandler` and `PlanarCracksHandler` on table pages of the module's own dialogs 110,
// 105, 104, 108 and 101 (`PageTable::module`; the cracks width shown in hundredths down to the
// fallback width, the amplitude negated, whole numbers truncated within 32 bits, min and max stored
// in order, Lambert's weight disabled while the normal is ignored, "Fit to the object!" on the
// first renderable object up the handler tree), `CompoundMaterialHandler` (dialog 113, no controls;
// a new compound material gets its three labelled empty parts once, shown as child nodes).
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
