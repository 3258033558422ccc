// The renderer evaluators of depth-map renderings from a light. A plain
// depth map sees only the (displaced) geometry of its casters; an A-buffer
// map also takes the opacity of translucent surfaces. The pass that turns
// the casters' shaders off is the lights' (lights/ShadowPassShaders.h).
//
// A depth pass shades with `ShadowsEvaluator` (plain maps) or `OpacityShadowEvaluator` (A-buffer
// maps), both `ShaderRendererEvaluator`s that take each caster's shader for its displacement and
// never run the global shaders. The casters' shaders are switched off (`disable_itself`,
// translucent ones too for plain maps) once, by `ShadowPassShaders` while the
// `ShadowDepthRendering` lives on the thread that prepares the map, never from the bands;
// afterwards every shader is given back its disabled word of before, so shaders the user switched
// off stay off.
#pragma once

#include "scene3d/shaders/Shader.h"

/// The evaluator of plain depth maps: the object's shader is kept for its
/// displacement, never with the global shaders.
class ShadowsEvaluator : public ShaderRendererEvaluator
{
public:
    ShadowsEvaluator();

    /// Only stores the shader: the pass switched the shaders off before its
    /// bands started (ShadowPassShaders), so no band changes a shared tree.
    void set_material(Shader* material) override { set_shader(material); }
    void restore_material(Shader* material) override { set_shader(material); }
    /// The global shaders never take part.
    void set_WithGlobals(bool) override { ShaderRendererEvaluator::set_WithGlobals(false); }
    bool get_WithGlobals() const override { return false; }
    /// Whether the pass switches translucent shaders off too.
    virtual bool switches_off_translucent() const { return true; }

    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;
};

/// The evaluator of A-buffer maps: translucent shaders keep working, so
/// semi-transparent surfaces cast partial shadows.
class OpacityShadowEvaluator : public ShadowsEvaluator
{
public:
    bool switches_off_translucent() const override { return false; }

    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;
};
