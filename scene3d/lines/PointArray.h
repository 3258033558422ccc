// PointArray: an outline on the 10000 x 10000 grid of a surface's unit
// square, with its bounding rectangle, an inside test and a weight that
// fades to 0 toward the outline.
#pragma once

#include "base/Geometry.h"
#include "scene3d/module/Forward.h"

class ipstream;
class opstream;

class PointArray
{
public:
    static constexpr int GridSize = 10000;

    /// n points at (0, 0); the rectangle stays zero.
    explicit PointArray(unsigned short n = 0);
    /// The polygon's points on the grid, with their rectangle.
    explicit PointArray(Polyangle* polygon);
    PointArray(const PointArray& other);
    PointArray& operator=(const PointArray& other);
    virtual ~PointArray();

    /// n points at (0, 0) unless there are n already.
    void re_set(int n);
    /// The polygon's points times 10000, truncated toward zero.
    void re_set(Polyangle* polygon);
    /// The smallest rectangle holding every point; nothing without points.
    void set_bounding_rect();
    /// The fading band: f times the smaller side of the rectangle.
    void set_delta(double f);
    void set_opacity(double opacity) { m_opacity = opacity; }
    double get_delta() const { return m_delta; }
    double get_opacity() const { return m_opacity; }

    int count() const { return m_count; }
    GPoint* points() { return m_points; }
    const GPoint* points() const { return m_points; }
    GPoint& operator[](int i) { return m_points[i]; }
    const GRect& get_rect() const { return m_rect; }

    virtual bool contains(const GPoint& p);
    /// Normalised coordinates.
    virtual bool contains(float x, float y);
    /// The opacity at p, fading over the band inside the outline; edges
    /// along the border of the unit square do not fade.
    virtual float get_weight(const GPoint& p);
    /// Points i and j lie on the same side of the border of the square.
    virtual bool points_on_boundary(int i, int j);

    /// Version 2: dword -2, the count, the points, the rectangle.
    friend opstream& operator<<(opstream& os, const PointArray& a);
    /// Every version; a count beyond the data is refused before anything
    /// is allocated (InvalidPStream_Exception) and the array is unchanged.
    friend ipstream& operator>>(ipstream& is, PointArray& a);

private:
    double m_delta = 0.1;
    double m_opacity = 1.0;
    GPoint* m_points = nullptr;
    int m_count = 0;
    GRect m_rect;
};
