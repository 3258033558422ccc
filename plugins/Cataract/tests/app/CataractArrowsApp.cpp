// A selected waterfall at the origin with both its arrows shown (gravity
// straight down, wind along +Y) in the particle objects' wire view; with the
// argument "particles" it draws the particles of frame 0, after its run-in,
// as points instead.
#include "plugins/Cataract/tests/app/ParticleWireApp.h"

#include "plugins/Cataract/WaterFall2.h"

#include <cstring>

namespace
{
void PlaceWaterfall(WaterFall2& w)
{
    w.getGravObj()->set_pos({0, 0, -200});
    w.getWindObj()->set_pos({0, 200, 0});
}

particlewire::ParticleWireApp<WaterFall2> theApp("Waterfall", &PlaceWaterfall);
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    theApp.show_particles(argc > 1 && std::strcmp(argv[1], "particles") == 0);
    return AfxWinMain(argc, argv);
}
