// The pixel walkers of renderable lines. LineRenderer projects the two
// ends of a segment and steps from pixel to pixel with an integer line
// algorithm (Bresenham's error term), filling one surface sample per pixel
// (position, depth, normal, texture coordinate) for the renderer to shade.
// WideLineRenderer sweeps a band of pixels across the line and gives each
// its coverage, for lines with a width drawn into a coverage buffer.
//
// The walk runs in the coordinates of the whole picture (the renderer's
// origin added), so that the strips of one picture, each with a renderer
// of its own, walk the same pixels. Only pixels of the renderer's raster
// are produced; nothing is allocated per pixel.
//
// Use: construct; when ok(), initialize(), then while nextPixel() read
// sample().
//
// The walker (`LineRenderer`, and `WideLineRenderer` for the band) steps by Bresenham's error term
// in the coordinates of the whole picture, so the strips of one picture walk the same pixels (a
// band's walk that skips the pixels outside a strip ends where the whole picture's walk ends); flat
// lines reach the renderer once clipped, in raster coordinates rounded as in the whole picture, for
// the same reason. Shading a flat line sees every light through `LightSource::AllVisibleView` of
// its renderer; no rendering thread writes a light's visibility.
#pragma once

#include "base/Geometry.h"
#include "math/Projector.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "render/SurfaceParameters.h"

#include <cstdint>

class GRenderer;

class LineRenderer
{
public:
    /// Copies the two ends (positions, normals, texture coordinates); unless
    /// inside, clips them against the renderer's clipping volume,
    /// interpolating normals and coordinates at moved ends.
    LineRenderer(const Vector3D* points, const Vector3D* normals,
                 const Vector2D* texture_coordinates, GRenderer& renderer, bool inside);
    LineRenderer(const LineRenderer&) = delete;
    LineRenderer& operator=(const LineRenderer&) = delete;
    virtual ~LineRenderer();

    /// Projects the ends and starts the walk at end 0.
    virtual void initialize();
    /// The next visible pixel into the sample; false when the walk is over.
    virtual bool nextPixel();
    /// The sample of the current pixel; `a` is the share of the line still
    /// ahead (1 at end 0, 0 at end 1).
    virtual void fillShaderData(float a);
    virtual void inc_x();
    virtual void inc_y();

    /// A pixel (whole-picture coordinates) of the renderer's raster.
    bool pixelVisible(int x, int y) const
    {
        const int lx = x - m_origin.x, ly = y - m_origin.y;
        return lx >= 0 && lx < m_view_width && ly >= 0 && ly < m_view_height;
    }
    /// The current sample's pixel (the renderer's) and depth.
    DepthPoint get_point() const;

    /// Something of the segment survived clipping.
    bool ok() const { return m_ok; }
    SurfaceLocalParameters& sample() { return m_sample; }
    /// Where the clipped ends lie on the segment as given.
    float t0() const { return m_t0; }
    float t1() const { return m_t1; }

protected:
    /// One step along the major axis.
    void step() { m_x_major ? inc_x() : inc_y(); }
    /// The steps left as a share of the whole walk.
    float remaining_share() const { return float(m_remaining) / float(m_x_major ? m_dx : m_dy); }

    bool m_ok = true;
    Vector3D m_points[2];
    Vector3D m_normals[2];
    Vector2D m_texture_coordinates[2];
    SurfaceLocalParameters m_sample;
    GRenderer* m_renderer;
    GPoint m_origin;
    Vector2D m_screen[2];
    float m_depth[2] = {0, 0};
    int m_view_width = 0, m_view_height = 0;
    int m_x = 0, m_y = 0;
    int m_x1 = 0, m_y1 = 0;
    int m_dx = 0, m_dy = 0;
    int m_step_x = 1, m_step_y = 1;
    int m_remaining = -1;
    int64_t m_error = 0;
    int m_total = 0;
    bool m_x_major = false;
    float m_t0 = 0.0f, m_t1 = 1.0f;
};

/// A band of pixels across the line, each sample carrying its coverage in
/// its opacity: full on the line, falling to 0 where the squared distance
/// from the line reaches the width (the width in pixels changes linearly
/// from end 0 to end 1; below 1 the band is 1 wide and fainter).
class WideLineRenderer : public LineRenderer
{
public:
    /// Widths in pixels at the two ends, adjusted for clipping.
    WideLineRenderer(const Vector3D* points, const Vector3D* normals,
                     const Vector2D* texture_coordinates, GRenderer& renderer, bool inside,
                     float width_start, float width_end);

    void initialize() override;
    bool nextPixel() override;
    /// `t` is 0 at end 0 and 1 at end 1.
    void fillShaderData(float t) override;
    void inc_x() override;
    void inc_y() override;

    /// The squared distance of the last pixel from the line.
    float distance2() const { return m_dist2; }
    int band() const { return m_band; }

private:
    float m_width_start, m_width_end;
    float m_ddx = 0, m_ddy = 0;
    float m_len2 = 0;
    int m_band = 0;
    int m_offset = 0;
    int m_px = 0, m_py = 0;
    float m_dist2 = 0;
};
