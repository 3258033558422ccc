// PostProcessShaderInArea: paints a lit colour over the samples of a mesh
// that fall inside one area drawn on that mesh (foam on water, say), as
// strong as the area's soft border and the placing conditions of its flora
// contents make it there. The area is the one whose flora contents lists
// this shader, found through the mesh's mesh shader at every preparation.
// A derived class gives the layer's colour and opacity per sample; this
// class lights the colour with an optional Phong shader and blends it into
// the sample, or into the A-buffer element the sample carries.
//
// `PostProcessShaderInArea` finds, at every preparation, the area of the object's mesh shader whose
// flora contents lists it (`FloraContents::add_postprocess_shader`, a non-owning list), the area's
// border fractalizers, its placing conditions and a point array of its outline that the shader owns
// (`Polyangle::get_point_array` makes a new one each call). A sample's key is its fractalized
// texture place truncated onto the 10000 grid; outside the outline or where the conditions refuse
// it the sample stays and the answer is false. Inside, the layer's colour (`get_color`, black here)
// lit by an optional Phong shader and clamped to 1 is blended by its opacity over the sample or the
// A-buffer element it carries, weighted by the conditions and the soft border; an element keeps at
// least 0.001 opacity, and a black result writes nothing. The shader only reads while samples are
// shaded.
#pragma once

#include "scene3d/module/Forward.h"
#include "scene3d/shaders/Shader.h"

#include <memory>
#include <vector>

class GFColor;

class PostProcessShaderInArea : public Shader
{
public:
    /// The lowest opacity left in an A-buffer element the layer thins.
    static constexpr float MinElementOpacity = 0.001f;

    PostProcessShaderInArea();
    ~PostProcessShaderInArea() override;

    Area* get_area() const { return m_area; }
    void set_area(Area* area) { m_area = area; }
    PointArray* get_points() const { return m_points; }
    void set_points(PointArray* points) { m_points = points; }
    PhongPhotometricShader* get_phong() const { return m_phong; }
    void set_phong(PhongPhotometricShader* phong) { m_phong = phong; }
    PlacingConditions* get_conditions() const { return m_conditions; }
    void set_conditions(PlacingConditions* conditions) { m_conditions = conditions; }
    const std::vector<AreaBorderFractalizer*>& get_fractalizers() const { return m_fractalizers; }

    /// Finds the area (the first whose flora contents, last to first, lists
    /// this shader, among the areas of the object's first mesh shader), its
    /// fractalizers, outline and conditions; keeps the last found when the
    /// object has none. Every strip of a rendering prepares: only the first
    /// finds them, while none shades, and the others keep what it found.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// A strip has drawn; after the last the next preparation finds anew.
    void relax_after_draw(G3D_Object* object, GRenderer& renderer) override;
    /// False, leaving the sample, outside the area or where the conditions
    /// refuse it; else blends the lit layer into the sample and answers
    /// true (a black layer writes nothing).
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;

    /// The layer's colour at the sample: black here.
    virtual GFColor get_color(const SurfaceLocalParameters& s, GRenderer& renderer);
    /// The layer's opacity at the sample: 1 here.
    virtual float get_opacity(const SurfaceLocalParameters& s, GRenderer& renderer);

    G_DECLARE_META()

private:
    Area* m_area = nullptr;
    PointArray* m_points = nullptr;
    /// The outline array made by the last preparation.
    std::unique_ptr<PointArray> m_own_points;
    PhongPhotometricShader* m_phong = nullptr;
    PlacingConditions* m_conditions = nullptr;
    std::vector<AreaBorderFractalizer*> m_fractalizers;
    /// Preparations not yet relaxed.
    int m_prepared = 0;
};
