// Pages whose handlers live elsewhere: the size and density of object-set
// contents (heights, lengths, widths and the distance, 0 to 100000, the
// magic number, "proportional scale", which greys the width and length
// edits while it is on, and "absolute size"), drawn over the picture
// "SizeDensity.bmp"; the common shadow options of a light ("Choose by
// resolution"); the shadow and reflection switches of seeded contents; the
// rotation ranges over "Orientation.bmp" and the height band of object
// sets over "Distribution.bmp".
#pragma once

#include "app/pages/PicturedTablePage.h"

/// Dialog 14039, the edits on the stretched picture.
MRV_DECLARE_PICTURED_TABLE_PAGE(SizeDensityPEPage)

/// Dialog 14352.
MRV_DECLARE_TABLE_PAGE(ShadowCommonOptionsPEPage)

/// Dialog 14037: whether seeded objects cast shadows and show in
/// reflections, each "as flipboard" enabled by its switch at once.
MRV_DECLARE_TABLE_PAGE(CastShadowPage)

/// Dialog 14052: the random rotation ranges about X, Y and Z, -360 to 360,
/// over the picture "Orientation.bmp" that labels the edits.
MRV_DECLARE_PICTURED_TABLE_PAGE(RotationPEPage)

/// Dialog 14050: the highest and lowest heights of an object set over the
/// picture "Distribution.bmp".
MRV_DECLARE_PICTURED_TABLE_PAGE(DistributionPEPage)
