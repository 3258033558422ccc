// A module that links the value noise as the sky does and answers it.
#include "plugins/Patterna/ValueNoise.h"

extern "C" __attribute__((visibility("default"))) double PatternaProbeNoise(double x, double y,
                                                                            long seed)
{
    return VNoise2D::value(x, y, seed, 1.0);
}
