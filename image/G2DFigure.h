// G2DFigure: integer rasterisers of lines, circles, disks, ellipses,
// triangles and polygons. They draw nothing themselves: outlines call a
// point function once per pixel, filled figures a span function once per
// horizontal run, so the same code paints into images, masks or
// selections. All of them may run on several threads at once.
#pragma once

#include "base/Geometry.h"

class G2DFigure
{
public:
    typedef void (*PointFunction)(long x, long y, void* data);
    /// A span from x1 to x2 (either may be the larger) on row y.
    typedef void (*SpanFunction)(long x1, long y, long x2, void* data);

    /// Both end points included, one point per step of the longer axis,
    /// from the end with the smaller x.
    static void Line(long x1, long y1, long x2, long y2, PointFunction f, void* data);
    static void Circle(long cx, long cy, long r, PointFunction f, void* data);
    static void Disk(long cx, long cy, long r, SpanFunction f, void* data);
    /// a: the horizontal radius, b: the vertical one.
    static void Ellipse(long cx, long cy, long a, long b, PointFunction f, void* data);
    static void FillEllipse(long cx, long cy, long a, long b, SpanFunction f, void* data);
    static void FillTriangle(const GPoint points[3], SpanFunction f, void* data);
    /// Rows from just below the top vertex to the bottom one, the spans
    /// between pairs of edge crossings.
    static void FillPoly(int n, const GPoint* points, SpanFunction f, void* data);
};
