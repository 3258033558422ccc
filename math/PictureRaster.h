// PictureRaster: the pixels of a projector's points counted in a larger
// raster of which its own is a part (a strip of a picture, whose left-top
// pixel stands at an origin of the whole), truncated once there, so that
// every part of a picture finds the same pixel for a point.
#pragma once

#include "math/Vector2D.h"

#include <cstdint>

class GBox;
class Projector;
class ProjectorInfo;
class Vector3D;
class GPoint;
class GRect;

namespace PictureRaster
{
/// The exact position of a local point in the larger raster.
Vector2D Point(const Projector& view, const Vector3D& p, const GPoint& origin);
/// A position clamped to the pixel range and truncated toward zero, as
/// Projector::getPixel does.
int32_t Coordinate(double v);
/// The inclusive pixel rectangle of the part of the box on the far side of
/// the view plane in the larger raster; Projector::onScreenRect at an
/// origin of (0, 0).
GRect ScreenRect(const Projector& view, const GBox& box, const GPoint& origin);

/// Strip i of n of a picture `columns` wide: its first column and width.
void StripColumns(int columns, int n, int i, int& start, int& width);
/// The view of columns [start, start + width) of `whole`, as the renderer
/// of a strip gets it: the window cut in the view's units, the strip's
/// raster placed at its first column, a parallel view's eye moved along
/// with the window's centre.
ProjectorInfo StripView(const ProjectorInfo& whole, int start, int width);
/// The same for the window of columns [x, x + width) and rows
/// [y, y + height) of `whole`, rows counted from the top.
ProjectorInfo WindowView(const ProjectorInfo& whole, int x, int y, int width, int height);
} // namespace PictureRaster
