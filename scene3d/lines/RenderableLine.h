// RenderableLine: one line segment handed to the renderer as if it were a
// surface, shaded by the shaders of the object that draws it. It has a
// position, a normal and a texture coordinate at each end (borrowed arrays
// of two, which must outlive it), a colour and a width. Plant cells draw
// thin trunks and needles with it; triangles drawn as outlines use three.
// A line is never part of the scene and never stored: the drawing code
// builds one on the stack for each segment.
//
// How it becomes pixels:
//   renderer type 2                 a plain 3-D line in the line's colour
//   renderer without output         a thin quadrilateral (mesh export)
//   renderer type 3                 a flat line of one colour, anti-aliased
//                                   into the coverage buffer when there is one
//   width 0                         one shaded pixel per step (LineRenderer)
//   width > 0, no coverage buffer   two shaded triangles, the width relative
//                                   to the line's length
//   width > 0, coverage buffer      a band of shaded pixels with coverage
//                                   (WideLineRenderer), 2 w pixels wide at
//                                   end 0 and 0.3 w at end 1
//
// `RenderableLine` draws one segment as a surface with the shaders it is given (borrowed with
// `RenderableObject::borrow_shaders`, which leaves a shader attached to its owner): a plain line
// for type 2, a flat line of one colour for type 3 (anti-aliased into an A-buffer, else RGB or
// RGBA), a walk of shaded pixels for width 0, two triangles when the output has no A-buffer, and a
// band of coverage elements (`ABV_adh`) into it otherwise.
#pragma once

#include "image/Colors.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/module/Forward.h"

/// Sets a renderer's increase to 1 while it lives, then gives the old one
/// back.
class UnitIncrease
{
public:
    explicit UnitIncrease(GRenderer& renderer);
    ~UnitIncrease();
    UnitIncrease(const UnitIncrease&) = delete;
    UnitIncrease& operator=(const UnitIncrease&) = delete;

private:
    GRenderer& m_renderer;
    double m_kept;
};

class RenderableLine : public NonScenicRenderableObject
{
public:
    /// The identifier of the coverage elements of wide lines.
    static constexpr long kSurfaceId = 13022001;

    /// Width 0. `inside`: the segment is known to lie inside the renderer's
    /// clipping volume and is not clipped.
    RenderableLine(const Vector3D* points, const Vector3D* normals,
                   const Vector2D* texture_coordinates, const RGB_Color& color, bool inside);
    RenderableLine(const RenderableLine& other);
    ~RenderableLine() override;

    double get_width() const { return m_width; }
    void set_width(double width) { m_width = width; }
    const RGB_Color& get_color() const { return m_color; }
    /// End i (0 or 1) as the line stands now.
    const Vector3D& get_point(int i) const { return m_points[i]; }
    const Vector3D& get_normal(int i) const { return m_normals[i]; }
    const Vector2D& get_texture_coordinate(int i) const { return m_texture_coordinates[i]; }
    bool is_inside() const { return m_inside; }

    void draw(GRenderer& renderer, RendererType type) override;
    /// The plain line in the line's colour.
    void gl_draw(GRenderer& renderer) override;
    /// A line of one colour, the shading at end 1: anti-aliased into a
    /// coverage buffer (2 w wide at end 0, 0.3 w at end 1), else a plain
    /// line, translucent below full opacity.
    void draw_flat(GRenderer& renderer);
    /// A thin quadrilateral along the line for the mesh-collecting
    /// renderer of an export.
    void export_to_3ds(GRenderer& renderer);
    /// The shading of one point of the line: every light counts as visible
    /// (without changing the lights), the line's shader applied.
    GFColor calculate_color_at(GRenderer& renderer, Vector3D point, Vector3D normal,
                               Vector2D texture_coordinate, float& opacity);
    /// A walker of the line, owned by the caller; null when nothing of the
    /// line survives clipping or the renderer has no output.
    virtual LineRenderer* create_renderer(GRenderer& renderer, RendererType type);

private:
    /// The pixel walk of a line of width 0.
    void draw_pixels(GRenderer& renderer);
    /// Two triangles for a wide line without coverage buffer.
    void draw_triangles(GRenderer& renderer);
    /// The band with coverage into the output's coverage buffer.
    void draw_band(GRenderer& renderer);

    const Vector3D* m_points;
    const Vector3D* m_normals;
    const Vector2D* m_texture_coordinates;
    RGB_Color m_color;
    bool m_inside;
    double m_width = 0.0;
};
