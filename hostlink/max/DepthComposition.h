// The per-pixel work between a 3ds Max bitmap with its depth channel and
// a depth-and-colour image of the application (8-byte records: float
// depth, red, green, blue, 255 - alpha), in both directions.
#pragma once

#include "hostsdk/max/include/MaxRender.h"

namespace mix
{
class ZBF_ImageStream;
} // namespace mix

/// The image's records into the bitmap by depth, row by row through one
/// row buffer; in field mode only the rows of the field (odd rows for a
/// field order other than 0) are put back, the depth channel changes in
/// every row. False when there is no row buffer, depth channel or record.
bool ComposeDepthImage(Bitmap& bitmap, mix::ZBF_ImageStream& image, int fieldMode, int fieldOrder);

/// The bitmap into the image: each depth times `sign` / `unitOverMetres`
/// (at most 1e20), the high bytes of red, green and blue, and 255 minus
/// the high byte of alpha. False when a row cannot be reached.
bool CopyBitmapToDepthImage(const Bitmap& bitmap, mix::ZBF_ImageStream& image, double sign,
                            double unitOverMetres);
