// What the converters' tests share: a mesh of one triangle.
#pragma once

#include "math/Vector3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

namespace lwtest
{
/// The triangle (a, b, c), labelled, without a material.
inline GOwned<Emulated3DSMesh> TriangleMesh(const Vector3D& a, const Vector3D& b, const Vector3D& c,
                                            const char* label = "")
{
    GOwned<Emulated3DSMesh> mesh(new Emulated3DSMesh);
    mesh->set_vertex_count(3);
    mesh->ivector(0) = a;
    mesh->ivector(1) = b;
    mesh->ivector(2) = c;
    mesh->set_face_count(1);
    for (short k = 0; k < 3; ++k)
        mesh->ivertex(0, k, k);
    mesh->set_label(label);
    return mesh;
}
} // namespace lwtest
