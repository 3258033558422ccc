// Light sources: what the scene objects need of them. The lights, their
// realizations and shadow maps join these classes later.
#pragma once

#include "render/GRenderer.h"

#include <vector>

class G3D_Object;

class LightSource
{
public:
    LightSource();
    virtual ~LightSource();
    LightSource(const LightSource&) = delete;
    LightSource& operator=(const LightSource&) = delete;

    /// Switched on: in the global list.
    bool isOn() const;
    void powerOn(bool on);
    /// Prepares the light for drawing an object with a renderer.
    virtual void prepare_to_draw(G3D_Object* object, GRenderer& renderer) {}

    /// The switched-on lights, in the order they were switched on.
    static std::vector<LightSource*> gList;

    /// The global ambient light colour.
    static GFColor gAmbient;
    static void Ambient(const GFColor& c) { gAmbient = c; }
};

/// The renderer evaluator of shadow-map renderings.
class ShadowsEvaluator : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer& renderer) override {}
    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;
};
