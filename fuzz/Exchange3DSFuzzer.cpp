// Files in the 3DS chunk layout read by the 3DS exchange plug-in's reader
// with every import flag set, then written again: whatever the bytes, the
// reader ends cleanly, every face names vertices its mesh has and a
// material entry of its own or none, and the file written again reads back
// with as many meshes, and as many lights and cameras as were written with
// numbers that fit the file's floats.
#include "fuzz/FuzzSupport.h"
#include "fuzz/Meshes3DSChecks.h"

#include "base/Check.h"
#include "plugins/3dsexchange/3ds/Reader3DS.h"
#include "plugins/3dsexchange/3ds/Writer3DS.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

using _3DSExportImport::Reader3DS;
using _3DSExportImport::Writer3DS;

namespace
{
bool Fits(double x)
{
    return std::isfinite(float(x));
}

bool Fits(const Vector3D& v)
{
    return Fits(v.x) && Fits(v.y) && Fits(v.z);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader3DS reader;
    reader.read(data, size, Reader3DS::Everything);
    G3D_Object_List objects;
    for (int i = 0; i < reader.mesh_count(); ++i)
    {
        Emulated3DSMesh& mesh = *reader.mesh(i);
        fuzz::CheckMesh3DS(mesh);
        objects.insert(&mesh);
    }
    int lights = 0;
    for (int i = 0; i < reader.light_count(); ++i)
    {
        UniformLightSource3D& light = *reader.light(i);
        objects.insert(&light);
        lights += Fits(light.get_center()) && Fits(light.get_target());
    }
    std::vector<Camera3DS> cameras;
    int placed = 0;
    for (int i = 0; i < reader.camera_count(); ++i)
    {
        cameras.push_back(reader.camera(i)->GetCamera3DS());
        const Camera3DS& c = cameras.back();
        placed += Fits(c.eye) && Fits(c.target) && Fits(c.roll) && Fits(c.lens);
    }

    const std::string path = fuzz::ScratchFolder() + "/again.3ds";
    std::ostringstream log;
    {
        Writer3DS writer(path.c_str(), &log);
        writer.write(objects, cameras, true);
    }
    Reader3DS back(path.c_str(), Reader3DS::Everything);
    // What was written reads back.
    MRV_CHECK_EQ(back.mesh_count(), reader.mesh_count());
    MRV_CHECK_GE(back.light_count(), lights);
    MRV_CHECK_GE(back.camera_count(), placed);
    return 0;
}
