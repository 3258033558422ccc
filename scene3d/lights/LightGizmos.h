// LightGizmos: the line figures of the lights' symbols in the view ports.
// Lengths given in pixels are multiplied by the size of one pixel at the
// light; everything is drawn with the renderer's line operations in its
// current local system.
//
// A uniform light draws its symbol for the line renderer types (0 to 2) in its local frame, sized
// in pixels at the light: each realization draws its shape with the figures of `LightGizmos` (the
// octahedron of a point light, the arrow and beam box of directed lights, the cones of a spot light
// drawn once each, the cylinders of a volumetric light in a frame on its axis, after which the
// renderer's local system is restored); a spot light straight above its target takes another plane
// across its axis for its circles. The cone figures share one table of 32 sines and cosines
// (`LightGizmos::Circle`) and draw their circles with `DrawRing` and `DrawConeOutline`.
//
// The tests capture symbols with the shared `lighttest::SegmentRecorder`
// (`scene3d/lights/tests/SegmentRecorder.h`). In an OpenGL preview the light adds one
// `SOpenGLLight` (colour, attenuation 1 / intensity or 1e10, positional at the light or far towards
// it; a spot keeps the renderer's default). `bounding_box` gives each type's box in the light's
// frame.
#pragma once

#include "image/Colors.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"

class GRenderer;

namespace LightGizmos
{
/// The octahedron of a point light, 13 points (12 edges), 8 pixels.
extern const Vector3D kOctahedron[13];
/// The arrow head of a directed light, pointing along -y, 18 points.
extern const Vector3D kArrow[18];
/// The corners of a directed light's beam, around its axis.
extern const Vector3D kBeamCorners[4];

/// Points on the symbols' circles.
constexpr int kCirclePoints = 32;
/// sin(i 2π / 32) and cos(i 2π / 32) for i = 0 to 31.
struct CircleTable
{
    double sines[kCirclePoints];
    double cosines[kCirclePoints];
};
const CircleTable& Circle();

/// The closed polygon through the 32 points c: from the last to the first,
/// then each to the next.
void DrawRing(GRenderer& renderer, const Vector3D* c, const RGB_Color& color);
/// The ring and four lines from the apex to the points 0, 8, 16 and 24.
void DrawConeOutline(GRenderer& renderer, const Vector3D& apex, const Vector3D* c,
                     const RGB_Color& color);

/// A polyline through M(o + s v[i]) for i = 0 to n - 1; nothing for fewer
/// than two points.
void DrawFan(GRenderer& renderer, const Vector3D& o, const Matrix3D& M, const Vector3D* v, int n,
             const RGB_Color& color, double s);

/// The outline of a cone with its apex at the origin: the circle of 32
/// points around the axis end (radius |axis| tan(angle / 2), in the plane
/// of q and r), four lines from the apex to the points 0, 8, 16 and 24, and
/// with tick a short line along r that marks the orientation.
void DrawCone(GRenderer& renderer, const Vector3D& axis, const Vector3D& q, const Vector3D& r,
              double angle, const RGB_Color& color, bool tick);

/// The beam of a directed light of pixel size s: lines from the corners
/// around the light (the beam corners turned by R) to the same corners
/// around the target T, and the square around T.
void DrawBeamBox(GRenderer& renderer, const Vector3D& T, const Matrix3D& R, const RGB_Color& color,
                 double s);

/// The cylinders of a volumetric light from the eye E to the target Tw
/// (world points), of the radius and the hot radius: the circles at both
/// ends in 36 segments and four lines along each. Drawn in a frame on the
/// axis that replaces the renderer's local system for the time; nothing
/// when E and Tw coincide.
void DrawCylinders(GRenderer& renderer, const Vector3D& E, const Vector3D& Tw, double radius,
                   double hot_radius);
} // namespace LightGizmos
