// Helpers of the sky layers' tests: a pinhole view from the origin, a layer
// drawn per pixel, a picture's pixels in order, and the vector sums the
// transcriptions of the layers' looks are written with.
#pragma once

#include "plugins/sky/SkyLayer.h"

#include "image/PixelMap.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace skytest
{
/// A pinhole at the origin looking along `look`, +Z up, whose focal length
/// is `focal` pixels.
inline ProjectorInfo PinholeView(int w, int h, const Vector3D& look, double focal)
{
    const CameraParameters_Info camera(Vector3D(0, 0, 0), look.normalized(), Vector3D(0, 0, 1),
                                       float(h), float(2 * std::atan(h / (2 * focal))));
    return ProjectorInfo(camera.convert_to_viewport_info(GPoint(w, h)), GPoint(w, h));
}

/// Draws the layer per pixel through a renderer of the view and sink.
inline void DrawLayer(SkyLayer& layer, const ProjectorInfo& view, GRendererInputOutput* sink)
{
    GRenderer r;
    r.setProjectorInfo(view);
    r.setIO(sink, true);
    rendertest::ConstantEvaluator evaluator;
    r.setEvaluator(&evaluator, false);
    layer.draw(r, RendererType::SoftwarePixel);
    r.setEvaluator(nullptr, false);
}

/// The picture's pixels row by row.
inline std::vector<RGB_Color> PixelsOf(const PixelMap& m)
{
    std::vector<RGB_Color> out;
    for (int y = 0; y < m.get_height(); ++y)
        for (int x = 0; x < m.get_width(); ++x)
            out.push_back(m.get_pixel(x, y));
    return out;
}

/// The smooth step of x clamped to 0..1.
inline double Smooth(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

inline Vector3D Cross(const Vector3D& a, const Vector3D& b)
{
    return Vector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline double Dot(const Vector3D& a, const Vector3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/// The angle between two directions in radians.
inline double Angle(const Vector3D& a, const Vector3D& b)
{
    return std::acos(std::clamp(Dot(a, b) / (a.length() * b.length()), -1.0, 1.0));
}
} // namespace skytest
