/*
 * Gives the two depth-map evaluators their run-time type identity, so that callers can ask an
 * evaluator for a type by its descriptor.
 */
#include "scene3d/shaders/ShadowsEvaluator.h"

const ::type_info ShadowsEvaluator::gTypeInfo_("ShadowsEvaluator");
const ::type_info OpacityShadowEvaluator::gTypeInfo_("OpacityShadowEvaluator");

ShadowsEvaluator::ShadowsEvaluator() : ShaderRendererEvaluator(nullptr, false) {}

const ::type_info& ShadowsEvaluator::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* ShadowsEvaluator::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<ShadowsEvaluator*>(this);
    return ShaderRendererEvaluator::cast_to_(type);
}

const ::type_info& OpacityShadowEvaluator::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* OpacityShadowEvaluator::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<OpacityShadowEvaluator*>(this);
    // Handing the question to the base class lets this evaluator also be cast to ShadowsEvaluator
    // and to whatever that one's base accepts.
    return ShadowsEvaluator::cast_to_(type);
}
