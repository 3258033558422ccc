// The drift page of clouds, "Clouds Animation Parameters": a drift's
// azimuth in degrees (0 to 360) and velocity, and the deformation's
// amplitude, frequency and tiling for the clouds that deform.
#pragma once

#include "app/controls/TablePages.h"

MRV_DECLARE_TABLE_PAGE(CCloudsBlowingDialog)
