// RenderableTriangle: one triangle handed to the renderer with the shaders
// of an object, for code that makes triangles on the fly (the pieces of a
// clipped triangle, the two triangles of a patch). Corners, normals and
// texture coordinates are borrowed arrays of three that must outlive it.
// It culls, clips, draws itself as outlines, and tells whether it is too
// small on screen to matter. Never stored.
#pragma once

#include "image/Colors.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/RenderableObject.h"

class RenderableTriangle : public RenderableObject
{
public:
    /// The outlines' colour.
    static const RGB_Color kOutlineColor;

    /// `double_sided`: never culled. `inside`: known to lie inside the
    /// renderer's clipping volume, not clipped.
    RenderableTriangle(const Vector3D* points, const Vector3D* normals,
                       const Vector2D* texture_coordinates, const RGB_Color& color,
                       bool double_sided, bool inside);
    RenderableTriangle(const RenderableTriangle& other);
    ~RenderableTriangle() override;

    /// Skipped by a renderer with an output when one-sided and facing away
    /// at every corner; clipped unless inside or wholly in the clipping
    /// volume; drawn with the renderer's increase at 1.
    void draw(GRenderer& renderer, RendererType type) override;
    /// Too small or too thin on screen: an edge from corner 0 of at most
    /// √2 pixels, or corners (nearly) in one line.
    virtual bool singular(GRenderer& renderer);
    /// The three edges as renderable lines in the outlines' colour, with
    /// the triangle's shader; only renderer type 5 draws them.
    virtual void drawAsLines(GRenderer& renderer, RendererType type);
    /// Clipped by the renderer's clipping volume and drawn as a fan of
    /// triangles round the centre of the piece, each with the whole
    /// outline.
    virtual void clipAndDraw(GRenderer& renderer, RendererType type);

private:
    bool m_double_sided;
    const Vector3D* m_points;
    const Vector3D* m_normals;
    const Vector2D* m_texture_coordinates;
    RGB_Color m_color;
    bool m_inside;
};
