// A selected rain, a 300 x 300 plane 150 above the origin, with its gravity
// and wind arrows shown in the particle objects' wire view: the plane's
// outline with its four arrows down and the two force arrows with heads.
#include "plugins/Cataract/tests/app/ParticleWireApp.h"

#include "plugins/Ziva/Ziva.h"

namespace
{
void PlaceRain(Ziva& rain)
{
    rain.assign_loc_matr(Matrix3D::shift({0, 0, 150}) * Matrix3D::scale(300, 300, 1));
}

particlewire::ParticleWireApp<Ziva> theApp("Rain", &PlaceRain);
} // namespace

MRV_APPLICATION_MAIN()
