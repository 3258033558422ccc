// A renderer that records the segments drawn into it, over a small view
// along +z, for the tests of the lights' symbols.
#pragma once

#include "image/Colors.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"

#include <vector>

namespace lighttest
{
inline constexpr int W = 64, H = 48;

/// Looking along +z with up -y over a window of W × H pixels of the given
/// width each; in perspective with the eye at `focus` before the window.
inline ProjectorInfo View(double pixel, float focus = 0.0f)
{
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, -1, 0)),
                    GViewportWindowInfo(Vector2D(0, -H * pixel), Vector2D(W * pixel, H * pixel)),
                    focus > 0 ? 1 : 0, focus);
    if (focus == 0)
        v.setEyePosition(Vector3D(W * pixel / 2, -H * pixel / 2, 1.0));
    return ProjectorInfo(v, GPoint(W, H));
}

struct Segment
{
    Vector3D a, b;
    bool colored;
    RGB_Color color; // black when not colored
};

/// Records the segments drawn into it, in world coordinates.
class SegmentRecorder : public GRenderer
{
public:
    explicit SegmentRecorder(double pixel = 1.0, float focus = 0.0f)
    {
        setProjectorInfo(View(pixel, focus));
    }
    void putLine(const Vector3D& a, const Vector3D& b, const RGB_Color& c) override
    {
        add(a, b, true, c);
    }
    void putLine(const Vector3D& a, const Vector3D& b) override
    {
        add(a, b, false, RGB_Color(0, 0, 0));
    }
    using GRenderer::putLine;

    std::vector<Segment> lines;

private:
    void add(const Vector3D& a, const Vector3D& b, bool colored, const RGB_Color& c)
    {
        const Matrix3D& m = fromLocalToWorld().forward();
        lines.push_back({m * a, m * b, colored, c});
    }
};

} // namespace lighttest
