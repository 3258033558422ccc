// The exchange tests' box: the unit cube as a 3DS-style mesh.
#pragma once

#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

namespace exchangetest
{
/// Makes the mesh the unit cube: its eight corners, mapped by x and y, and
/// its twelve faces, each face's first two edges visible.
inline void MakeUnitBox(Emulated3DSMesh& box)
{
    box.set_vertex_count(8);
    for (long i = 0; i < 8; ++i)
    {
        box.ivector(i) = Vector3D(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        box.set_parametric_coordinates(i, float(i & 1), float((i >> 1) & 1));
    }
    static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                     {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                     {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    box.set_face_count(12);
    for (long f = 0; f < 12; ++f)
    {
        for (short k = 0; k < 3; ++k)
            box.ivertex(f, k, faces[f][k]);
        box.edge_visible(f, 2, false);
    }
}
} // namespace exchangetest
