// What the 3DS readers' fuzz targets ask of every mesh read: each face
// names vertices the mesh has and an entry of its own 3DS material, or
// none; the process traps otherwise.
#pragma once

#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"

#include <cstdlib>

namespace fuzz
{
inline void CheckMesh3DS(Emulated3DSMesh& mesh)
{
    EmulatedMaterial3DS* material = mesh.native_material();
    const int entries = material ? material->entryCount() : 0;
    for (long f = 0; f < mesh.get_faces_count(); ++f)
    {
        for (short k = 0; k < 3; ++k)
            if (mesh.ivertex(f, k) < 0 || mesh.ivertex(f, k) >= mesh.get_vertices_count())
                std::abort(); // a face names a missing vertex
        if (mesh.get_material_index(f) < -1 || mesh.get_material_index(f) >= entries)
            std::abort(); // a face names a missing material entry
    }
}
} // namespace fuzz
