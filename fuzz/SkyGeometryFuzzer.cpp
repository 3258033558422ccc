// Fuzz target of packed sky geometries: the bytes are global records of the
// A-buffer's background block; every geometry read is packed again and
// sampled at a few pixels of a small view.
#include "base/Check.h"
#include "plugins/Skysample/SkyGeometry.h"

#include "math/Projector.h"
#include "math/ViewportRecords.h"
#include "render/A_Buffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Projector view = []
    {
        const CameraParameters_Info camera(Vector3D(0, 0, 0), Vector3D(0, 1, 0.3).normalized(),
                                           Vector3D(0, 0, 1), 6.0f, 1.0f);
        Projector p;
        p.setProjectorInfo(
            ProjectorInfo(camera.convert_to_viewport_info(GPoint(8, 6)), GPoint(8, 6)));
        return p;
    }();
    const char* in = reinterpret_cast<const char*>(data);
    long left = long(size);
    const ABE_Fabric& fabric = ABE_Fabric::getFabric();
    std::vector<char> out;
    while (left > 0)
    {
        ABE* e = nullptr;
        const long n = fabric.readGlobalRecord(in, left, e);
        if (n <= 0)
            break;
        if (auto* g = dynamic_cast<ABG_SkyLayer*>(e))
        {
            out.resize(size_t(g->SizeOf()) + 1);
            MRV_CHECK_EQ(g->Pack(out.data()), int(g->SizeOf()));
            for (long y = 0; y < 6; y += 5)
                for (long x = 0; x < 8; x += 7)
                    if (ABV_C* s = g->getABV(x, y, view, nullptr))
                        s->deleteThis(nullptr);
        }
        ABE_Fabric::release(e, nullptr);
        in += n;
        left -= n;
    }
    return 0;
}
