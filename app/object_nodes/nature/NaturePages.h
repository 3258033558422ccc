// Two pages whose handlers live with the nature editors: the oscillation of
// a plant's cells (which cells, by element type, material and roots, and
// how they swing) and the blowing of grass in the wind over the picture
// "GrassBreezeVolatile.bmp". Their handlers fill the values and the lists'
// items and read them back.
//
// Pages whose handlers wait for the nature editors: the oscillation of plant cells
// (`CellOscillationsPage`, dialog 14106, for `CellOscillationsHandler`) and blowing grass
// (`BlowingGrassPage`, dialog 14043 over "GrassBreezeVolatile.bmp" or bitmap 176, for
// `BlowingGrassEditorHandler`); with `RotationPEPage` (14052, over "Orientation.bmp" or bitmap 188)
// and `CastShadowPage` (14037) of `app/shader_nodes/SizeDensityPages`, whose handlers already are
// in `app/object_nodes/nature/ContentsPageHandlers`; `app_test_nature_pages` shows the rotation and
// grass pages over their pictures on an Xvfb screen (`nature-pages.png`).
#pragma once

#include "app/shader_nodes/SizeDensityPages.h"

/// Dialog 14106: amplitude, time scale, coherences, bias, azimuth (0 to
/// 360), chaos (0 to 10000) and seed; the element-type and material lists.
MRV_DECLARE_TABLE_PAGE(CellOscillationsPage)

/// Dialog 14043: "blow in the wind" enables the eight controls of the
/// waves at once; the random seed stays editable.
MRV_DECLARE_PICTURED_TABLE_PAGE(BlowingGrassPage)
