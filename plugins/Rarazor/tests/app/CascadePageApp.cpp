// A waterfall set by its cascade at the end of a river between two shores,
// in the property editor with the node named on the command line current
// (see ParticlePageApp.h).
#include "plugins/Rarazor/RarazorModule.h"
#include "plugins/Rarazor/SimpleCascade.h"

#include "plugins/Cataract/CataractModule.h"
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Cataract/tests/app/ParticlePageApp.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "scene3d/lines/ProjectableBrokenLine3D.h"

namespace
{
ProjectableBrokenLine3D* Shore(double y)
{
    auto* line = new ProjectableBrokenLine3D;
    for (int i = 0; i <= 6; ++i)
        line->insert_last({50.0 * i, y, 0});
    return line;
}

GObject* CascadeScene(G3D_Scene& scene)
{
    NamesMapper::InitializeFromMXM(g_hCataractModule, 64500);
    NamesMapper::InitializeFromMXM(g_hRarazorModule, 64500);
    auto* river = new RiverSurface;
    river->set_label("River_1");
    scene.insert(river);
    ProjectableBrokenLine3D* left = Shore(0);
    ProjectableBrokenLine3D* right = Shore(-100);
    scene.insert(left);
    scene.insert(right);
    river->set_left_shore(left);
    river->set_right_shore(right);
    river->AssignSplines(0);
    river->AssignSplines(1);
    auto* fall = new WaterFall2;
    scene.insert(fall);
    auto* cascade = new SimpleCascade;
    fall->attach_modifier(cascade);
    cascade->river = river;
    cascade->centre_offset = 0.5;
    cascade->locate_waterfall();
    fall->set_river(river);
    return fall;
}

particlepageapp::ParticlePageApp theApp(&CascadeScene);
} // namespace

MRV_APPLICATION_MAIN()
