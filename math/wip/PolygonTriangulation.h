// The polygon routines behind Math's polygon statics, on plain arrays.
// Not part of the public interface.
#pragma once

#include <vector>

class Vector2D;
class Vector3D;

namespace mrv_polygon
{
/// The points of a 3-D polygon in a frame of its own plane; false when no
/// frame can be built (out unchanged).
bool Make2D(const Vector3D* in, int n, std::vector<Vector2D>& out);
/// Ear clipping: appends index triples; false when no ear is found before
/// the polygon is used up.
bool Triangulate(const Vector2D* points, int n, std::vector<long>& triangles);
} // namespace mrv_polygon
