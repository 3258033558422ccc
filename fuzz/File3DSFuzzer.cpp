// Files in the 3DS chunk layout read by the 3DS reader: whatever the bytes,
// the reader ends cleanly, every face of a mesh names vertices it has and
// every face material an entry of its own 3DS material or none, and each
// mesh's record, once read (which gives a mesh without smoothing groups
// group 1 everywhere), reads back to the same bytes.
#include "base/Check.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "fuzz/Meshes3DSChecks.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/IFile3DS.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
struct Destroy
{
    void operator()(Emulated3DSMesh* m) const { GStreamable::destroy(m); }
};

std::string Record(Emulated3DSMesh& mesh)
{
    ompstream os;
    mesh.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IFile3DS file;
    file.parse(data, size);
    for (int i = 0; i < file.mesh_object_count(); ++i)
    {
        Emulated3DSMesh& mesh = *file.mesh_object(i);
        fuzz::CheckMesh3DS(mesh);
        for (long f = 0; f < mesh.get_faces_count(); ++f)
            (void)mesh.get_normal(f, 0);
        std::string written = Record(mesh);
        std::string again;
        for (int pass = 0; pass < 2; ++pass)
        {
            std::unique_ptr<Emulated3DSMesh, Destroy> back(new Emulated3DSMesh);
            impstream is(written.data(), long(written.size()));
            back->read(is);
            again = Record(*back);
            if (pass == 0)
                written = again;
        }
        // A mesh's record comes back.
        MRV_CHECK(again == written);
    }
    return 0;
}
