// What the mesh readers' fuzz targets ask of every mesh read: each face
// names vertices the mesh has and (the 3DS readers') an entry of its own
// 3DS material, or none; the process traps otherwise.
#pragma once

#include "base/Check.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"

namespace fuzz
{
/// Each corner of face f names a vertex the mesh has.
inline void CheckFaceCorners(Emulated3DSMesh& mesh, long f)
{
    for (short k = 0; k < 3; ++k)
    {
        MRV_CHECK_GE(mesh.ivertex(f, k), 0);
        MRV_CHECK_LT(mesh.ivertex(f, k), mesh.get_vertices_count());
    }
}

/// Each face's corners, and its material entry or none.
inline void CheckMesh3DS(Emulated3DSMesh& mesh)
{
    EmulatedMaterial3DS* material = mesh.native_material();
    const int entries = material ? material->entryCount() : 0;
    for (long f = 0; f < mesh.get_faces_count(); ++f)
    {
        CheckFaceCorners(mesh, f);
        MRV_CHECK_GE(mesh.get_material_index(f), -1);
        MRV_CHECK_LT(mesh.get_material_index(f), entries);
    }
}
} // namespace fuzz
