// Two pages whose handlers live elsewhere: the two-colour fog page of the
// fog shader and fog filter handlers, and the wind page of a plant's trunk
// oscillation. Each declares its controls, their values and ranges; the
// handlers move the values between page and object.
//
// `MaterialPages.h` holds the two-colour fog and trunk-oscillation tables.
#pragma once

#include "app/pages/PicturedTablePage.h"

/// Dialog 14123: the top and bottom colours, heights and intensities, the
/// start, transparency and maximum distances and "No 3D effects", over
/// the picture "TwoColorFogFilter.bmp" of the fog's two layers.
MRV_DECLARE_PICTURED_TABLE_PAGE(TwoColorFogPage)

/// Dialog 14105: amplitude, spectrum decal, time scale, spatial and time
/// coherence, chaos, the starting and ending branch depths, the random
/// seed and "apply to roots"; the chaos, a count of wave sources, within 0
/// to 10000 as on the cell oscillation page.
MRV_DECLARE_TABLE_PAGE(TrunkOscillationsPage)
