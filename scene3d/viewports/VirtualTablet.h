// A pen for the tests. The platform reports no tablet, so a test may give
// one view port a virtual pen: that view port's pressure reads then report
// the pen's pressures, and its tablet handler is the pen's from the first
// such read on. The application never sets one.
#pragma once

#include "scene3d/module/Forward.h"

namespace VirtualTablet
{
/// The pen of that view port (only one at a time); handler 0 or a null
/// view port takes the pen away.
void Set(WorldViewPort* port, unsigned short handler, double normal, double tangential);
} // namespace VirtualTablet
