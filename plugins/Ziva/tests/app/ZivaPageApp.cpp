// A rain in the property editor with the node named on the command line
// current (see ParticlePageApp.h).
#include "plugins/Ziva/Ziva.h"
#include "plugins/Ziva/ZivaModule.h"

#include "plugins/Cataract/tests/app/ParticlePageApp.h"

namespace
{
GObject* RainScene(G3D_Scene& scene)
{
    NamesMapper::InitializeFromMXM(g_hZivaModule, 64500);
    auto* rain = new Ziva;
    scene.insert(rain);
    return rain;
}

particlepageapp::ParticlePageApp theApp(&RainScene);
} // namespace

MRV_APPLICATION_MAIN()
