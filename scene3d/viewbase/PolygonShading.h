// How the polygon renderer shades for a view-port renderer type: per vertex
// and per pixel for the two software types, flat for the others. The view
// port's renderings and the environment maps made for them shade alike.
#pragma once

#include "render/GFilledPolygonRenderer.h"
#include "scene3d/viewbase/RendererType.h"

inline GFilledPolygonRenderer::PolygonRendererType PolygonShading(RendererType type)
{
    switch (type)
    {
    case RendererType::SoftwareVertex:
        return GFilledPolygonRenderer::PerVertex;
    case RendererType::SoftwarePixel:
        return GFilledPolygonRenderer::PerPixel;
    default:
        return GFilledPolygonRenderer::Flat;
    }
}
