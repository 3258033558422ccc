// What the tests of the module's link objects share: a host end connected
// to the module's link with an open data exchange, and shadow-casting lights
// with computed maps.
#pragma once

#include "hostlink/mix/tests/LinkThread.h"

#include "math/FMatrix.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <memory>

namespace maxtest
{
/// How long a host end waits on the module.
constexpr DWORD kHostDeadline = 5000;

/// A host end of class Host on a thread of its own, connected to the
/// module's link (the module runs) with the data exchange open.
template <class Host> std::unique_ptr<mixtest::LinkThread<Host>> ConnectedHost()
{
    auto host = std::make_unique<mixtest::LinkThread<Host>>(kHostDeadline);
    host->Run(
        [](Host& h)
        {
            ASSERT_EQ(h.Connect(), 0);
            ASSERT_TRUE(h.PrepareDataExchange(mix::kDataExchangeName));
        });
    return host;
}

/// A spot whose first map is n x n and computed, m[i][j] = i + 1000 j;
/// switched on or off, its map used or not.
inline UniformLightSource3D* MappedLight(const char* label, int n, bool on = true,
                                         bool shadow = true)
{
    auto* light = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(0, 0, 10),
                                           Vector3D(0, 0, 0), RGB_Color(255, 0, 0), 0.5);
    light->set_label(label);
    ShadowMaskCommon* mask = light->shadowMap(0);
    mask->size(n);
    auto* depths = new FMatrix(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            (*depths)[i][j] = float(i + 1000 * j);
    mask->setDepthBuffer(depths);
    mask->use_shadow(shadow ? 1 : 0);
    light->powerOn(on);
    return light;
}

inline void DestroyLight(UniformLightSource3D* light)
{
    GStreamable::Destroy(static_cast<Projector_Manager*>(light));
}
} // namespace maxtest
