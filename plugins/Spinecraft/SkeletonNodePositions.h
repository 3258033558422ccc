// The world position of a skeleton node: the one routine by which a node's
// position is both recorded and matched again, so that an exact comparison
// finds every node that was recorded.
#pragma once

#include "math/Vector3D.h"

class Matrix3D;
class ProjectableBrokenLine3D;

/// The global matrix times the local position (no fused multiply-add).
Vector3D SkeletonNodeWorldPosition(const Matrix3D& global, const Vector3D& local);
/// Vertex i of the line in world coordinates, by the routine above.
Vector3D SkeletonNodeWorldPosition(ProjectableBrokenLine3D& line, unsigned short i);
