// Compiled without floating-point contraction (see CMakeLists.txt): every
// caller gets the same rounding whatever the compiler would fuse.
#include "plugins/Spinecraft/SkeletonNodePositions.h"

#include "math/Matrix3D.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

Vector3D SkeletonNodeWorldPosition(const Matrix3D& global, const Vector3D& local)
{
    return global * local;
}

Vector3D SkeletonNodeWorldPosition(ProjectableBrokenLine3D& line, unsigned short i)
{
    return SkeletonNodeWorldPosition(line.make_global(), line.get_vertex(i));
}
