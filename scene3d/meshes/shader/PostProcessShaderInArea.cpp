/*
 * Lays a coloured layer over samples inside one area, in two stages that share the members set by
 * the first. Preparation searches the areas of the object's mesh shader and stores the outline,
 * conditions and fractalizers; shading then tests each sample against them, lights the layer's
 * colour and blends it in. Preparations are counted under a lock, so the stored pointers change
 * only when no earlier preparation is still open. Shading takes no lock and relies on that count.
 */
#include "scene3d/meshes/shader/PostProcessShaderInArea.h"

#include "render/ABE.h"
#include "render/SurfaceParameters.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaBorderFractalizer.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/StockShaders.h"

#include <algorithm>
#include <memory>
#include <mutex>

G_IMPLEMENT_META(PostProcessShaderInArea, Shader, &g_h3DModule)

namespace
{
// Texture coordinates become keys of the outline's grid.
constexpr float kAreaKeyScale = float(PointArray::GridSize);

// Linear mix of each channel: q = 0 keeps under and q = 1 gives layer, so 0.2 under 1.0 with q =
// 0.25 gives 0.4. It does not clamp.
GFColor BlendInAreaLayer(const GFColor& under, const GFColor& layer, float q)
{
    return GFColor((1 - q) * under.red + q * layer.red, (1 - q) * under.green + q * layer.green,
                   (1 - q) * under.blue + q * layer.blue);
}
} // namespace

PostProcessShaderInArea::PostProcessShaderInArea() : Shader(MaterialShader, nullptr)
{
    m_fractalizers.reserve(4);
}

PostProcessShaderInArea::~PostProcessShaderInArea() = default;

// With this black, the default opacity of 1 and no Phong shader, the blend in doit comes out black
// and the sample stays unchanged.
GFColor PostProcessShaderInArea::get_color(const SurfaceLocalParameters&, GRenderer&)
{
    return GFColor(0, 0, 0);
}

float PostProcessShaderInArea::get_opacity(const SurfaceLocalParameters&, GRenderer&)
{
    return 1.0f;
}

namespace
{
/// Strips prepare and relax on threads of their own.
std::mutex gPostProcessPrepareLock;
} // namespace

void PostProcessShaderInArea::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    // Held through the whole search, so a second strip cannot return and start shading before the
    // first has stored its results.
    const std::lock_guard<std::mutex> lock(gPostProcessPrepareLock);
    Shader::prepare_to_draw(object, renderer);
    // Other strips may be shading with what the first found.
    if (m_prepared++ > 0)
        return;
    auto* renderable = g_cast<RenderableObject>(object);
    // The mesh shader is the material itself or its first such child.
    MeshShader* mesh = renderable ? MeshShader::Of(renderable) : nullptr;
    AreaCollection* areas = mesh ? mesh->get_area_collection() : nullptr;
    if (!areas)
        return;
    for (long a = 0; a < areas->getCount(); ++a)
    {
        Area* area = areas->at(a);
        if (!area)
            continue;
        // The search ends at the first match, so if several contents list this shader, the last
        // one in the earliest such area wins.
        for (long c = area->get_contents_count() - 1; c >= 0; --c)
        {
            auto* flora = g_cast<FloraContents>(area->get_contents(int(c)));
            if (!flora || !flora->holds_postprocess_shader(this))
                continue;
            m_area = area;
            m_fractalizers.clear();
            for (long f = area->get_contents_count() - 1; f >= 0; --f)
                if (auto* fractalizer =
                        dynamic_cast<AreaBorderFractalizer*>(area->get_contents(int(f))))
                    m_fractalizers.push_back(fractalizer);
            // The outline's array is new at every call: the shader keeps it.
            if (Polyangle* region = area->get_region())
                if (std::unique_ptr<PointArray> points{region->get_point_array()})
                {
                    points->set_delta(area->get_area_transition_rate());
                    points->set_opacity(area->get_opacity());
                    // This frees the array of the preparation before, which m_points may still
                    // address until the next line redirects it; no sample may be shading at this
                    // moment.
                    m_own_points = std::move(points);
                    m_points = m_own_points.get();
                }
            // Points into the flora contents and is not a copy, so those contents must outlive the
            // shading.
            m_conditions = &flora->m_conditions;
            return;
        }
    }
}

void PostProcessShaderInArea::relax_after_draw(G3D_Object* object, GRenderer& renderer)
{
    const std::lock_guard<std::mutex> lock(gPostProcessPrepareLock);
    Shader::relax_after_draw(object, renderer);
    // The guard keeps an unmatched relaxation from making the count negative; from -1, two strips
    // in a row would both search, the second while the first may be shading.
    if (m_prepared > 0)
        --m_prepared;
}

bool PostProcessShaderInArea::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    // Only the outline test and the border weight use the moved copy; conditions, colour and
    // lighting read the sample where it really is.
    SurfaceLocalParameters probe(s);
    for (AreaBorderFractalizer* fractalizer : m_fractalizers)
        fractalizer->apply(probe);
    // On the 10000 grid u = 0.12345 becomes 1234; the fraction is cut off, not rounded.
    const GPoint key(int32_t(probe.u * kAreaKeyScale), int32_t(probe.v * kAreaKeyScale));
    if (!m_points || !m_points->contains(key))
        return false;
    float q = 1.0f;
    if (m_conditions)
    {
        if (m_conditions->valid(s.position, s.normal) == 0)
            return false;
        // The two weights multiply: 0.5 from the conditions and 0.5 from the border leave the
        // layer a quarter of its strength.
        q = m_conditions->get_weight(s.position, s.normal) * m_points->get_weight(key);
    }
    const GFColor c = get_color(s, renderer);
    const float alpha = get_opacity(s, renderer);
    // The Phong shader writes its result into a copy, so s still holds the colour underneath when
    // the blend reads it.
    SurfaceLocalParameters lit(s);
    lit.output.color = c;
    if (m_phong)
        m_phong->doit(lit, renderer);
    GFColor L = lit.output.color;
    L.red = std::min(L.red, 1.0f);
    L.green = std::min(L.green, 1.0f);
    L.blue = std::min(L.blue, 1.0f);

    ABV_C* element = s.output.element;
    const GFColor base = element ? element->color : s.output.color;
    const float base_opacity = element ? element->opacity : s.output.opacity;
    // First the layer at full strength: base 0.2 under L = 1 with alpha 0.5 gives 0.6. The weight
    // q comes in below, so q = 0.5 ends at 0.4, halfway back to the base.
    const GFColor r = BlendInAreaLayer(base, L, alpha);
    // Opacity builds up as for stacked layers: alpha 0.5 over 0.4 gives 0.5 + 0.5 * 0.4 = 0.7.
    const float a = alpha + (1 - alpha) * base_opacity;
    if (r.red == 0 && r.green == 0 && r.blue == 0)
        return true;
    if (element)
    {
        element->color = BlendInAreaLayer(element->color, r, q);
        element->opacity = std::max((1 - q) * element->opacity + q * a, MinElementOpacity);
        // The sample's own output repeats the element's new values so that both agree.
        s.output.color = element->color;
        s.output.opacity = element->opacity;
    }
    else
    {
        s.output.color = BlendInAreaLayer(s.output.color, r, q);
        s.output.opacity = (1 - q) * s.output.opacity + q * a;
    }
    return true;
}
