// A material that mixes two materials by the brightness a third one, the
// selector, gives each sample: white applies component A, black
// component B, anything else a blend of the two.
//
// The shaders `CompoundMaterial` ("MaterialsComposition"), `ExposureShader` (film response, a
// `FogShader` whose fog element stays off), `ExposureIndicator` / `LocationIndicator` (type words
// 0x7000, 0x7001), `PhongRGBPhotometryShader` and `SimplifiedLambertPhotometry` (on
// `PhongPhotometricShader`), `PlanarCracksTexture` with `Fractalizer3D` and the per-renderer
// `CrackPlaneSet`.
#pragma once

#include "scene3d/shaders/Shader.h"

class CompoundMaterial : public Shader
{
public:
    CompoundMaterial();
    /// A copy (clone) owns copies of the selector and the components.
    CompoundMaterial(const CompoundMaterial&) = delete;
    CompoundMaterial& operator=(const CompoundMaterial&) = delete;
    ~CompoundMaterial() override;

    Shader* get_selector() const { return m_selector; }
    Shader* get_component_a() const { return m_a; }
    Shader* get_component_b() const { return m_b; }
    /// Each takes the shader over and destroys the one it held.
    void set_selector(Shader* shader);
    void set_component_a(Shader* shader);
    void set_component_b(Shader* shader);

    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    void relax_after_draw(G3D_Object* object, GRenderer& renderer) override;
    void attaching_to_object(G3D_Object* object, bool attach) override;
    bool isTranslucent() override;
    bool displacement_shaders_exist() const override;
    /// False without a selector or without both components.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;

    /// Version 0, the base part, the selector and the two components.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    Shader* m_selector = nullptr;
    Shader* m_a = nullptr;
    Shader* m_b = nullptr;
};
