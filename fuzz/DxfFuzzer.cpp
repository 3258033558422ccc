// A DXF drawing read by the DXF exchange plug-in and its objects built,
// with a small budget for block insertions: whatever the text, the read
// ends, every face of a record names one of its vertices once built, and
// every mesh's corners reference its vertices.
#include "fuzz/FuzzSupport.h"
#include "fuzz/Meshes3DSChecks.h"

#include "base/Check.h"
#include "plugins/Dxfexchange/DXFReader.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <cstdlib>
#include <string>

namespace
{
/// Enough copies to nest and repeat, few enough to stay quick.
constexpr long kFuzzBudget = 20000;

void CheckMesh(G3D_Object& object)
{
    for (long i = 0; i < object.getCount(); ++i)
        if (auto* member = g_cast<G3D_Object>(object.at(i)))
            CheckMesh(*member);
    auto* mesh = g_cast<Emulated3DSMesh>(&object);
    if (!mesh)
        return;
    for (long f = 0; f < mesh->get_faces_count(); ++f)
        fuzz::CheckFaceCorners(*mesh, f);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using DXFExportImportModule::DXFReader;
    DXFReader reader(size % 2 ? 2.0 : 1.0);
    reader.set_expansion_budget(kFuzzBudget);
    reader.read_text(std::string(reinterpret_cast<const char*>(data), size));
    G3D_Object_List objects;
    reader.build_objects(objects);
    for (long i = 0; i < objects.getCount(); ++i)
    {
        CheckMesh(*objects.at(i));
        GStreamable::destroy(objects.at(i));
    }
    return 0;
}
