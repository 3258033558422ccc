// RenderablePatch: a quadrilateral of four borrowed corners drawn as two
// triangles (corners 0, 1, 2 and 1, 2, 3) or, in the line drawings, as
// its outline. The caller keeps the arrays alive as long as the patch.
#pragma once

#include "image/Colors.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/meshes/RenderableTriangle.h"

class RenderablePatch : public RenderableObject
{
public:
    /// `flag` is the triangles' double-sided switch.
    RenderablePatch(const Vector3D* positions, const Vector3D* normals, const Vector2D* coordinates,
                    const RGB_Color& color, unsigned char flag);
    ~RenderablePatch() override;

    /// Types 2 and 3: the four outline lines (0-1, 2-3, 0-2, 3-1); type 5:
    /// both triangles with the patch's shaders.
    void draw(GRenderer& renderer, RendererType type) override;

private:
    const Vector3D* m_positions;
    const Vector3D* m_normals;
    const Vector2D* m_coordinates;
    RGB_Color m_color;
    RenderableTriangle m_first;
    RenderableTriangle m_second;
};
