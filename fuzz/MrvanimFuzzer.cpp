// Bytes read by the animation exchange plug-in as an animation file and as
// a poly-mesh file: whatever they hold, the reads end, a stream error
// reaches the caller as a GException and leaves nothing behind, and every
// object made is whole.
#include "fuzz/FuzzSupport.h"

#include "base/Check.h"
#include "base/GException.h"
#include "plugins/mrvanim/MRVAnimation.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/projection/ViewTarget.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Reader = void (*)(const char*, G3D_Object_List&);

void Read(Reader read, const std::string& path)
{
    G3D_Object_List objects;
    try
    {
        read(path.c_str(), objects);
    }
    catch (const GException&)
    {
        MRV_CHECK_EQ(objects.getCount(), 0);
    }
    // A view target goes with its camera or light.
    std::vector<G3D_Object*> owners;
    for (long i = 0; i < objects.getCount(); ++i)
        if (!g_cast<ViewTarget>(objects.at(i)))
            owners.push_back(objects.at(i));
    for (G3D_Object* owner : owners)
        GStreamable::destroy(owner);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::ScratchFolder() + "/fuzz.mrvanim";
    fuzz::WriteWholeFile(path, data, size);
    Read(&MRVAnimExportImport::ReadAnimation, path);
    const std::string mesh = fuzz::ScratchFolder() + "/fuzz.mrvmesh";
    fuzz::WriteWholeFile(mesh, data, size);
    Read(&PolyMeshExportImport::ReadPolyMeshes, mesh);
    return 0;
}
