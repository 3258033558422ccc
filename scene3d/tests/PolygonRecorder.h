// A renderer that records what a drawing hands it instead of filling it:
// polygons (corners, first sample, clipping, the increase at the time) and
// 3-D lines. On a pixel-aligned view, with a recording sink or without an
// output (as the mesh-collecting renderer of an export).
#pragma once

#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <utility>
#include <vector>

namespace scenetest
{
class PolygonRecorder : public GRenderer
{
public:
    PolygonRecorder(int width, int height, bool with_output)
    {
        setProjectorInfo(rendertest::PixelAlignedView(width, height));
        if (with_output)
            setIO(new rendertest::RecordingSink(), true);
    }
    rendertest::RecordingSink& sink() { return *static_cast<rendertest::RecordingSink*>(getIO()); }
    double get_increase() const override { return m_increase; }
    void set_increase(double v) override { m_increase = v; }
    void putPolygon(GRenderablePolygon& poly, bool clip, bool) override
    {
        std::vector<Vector3D> c;
        for (long k = 0; k < poly.getCount(); ++k)
            c.push_back(poly.at(k)->position);
        corners.push_back(c);
        first.push_back(*poly.at(0));
        clipped.push_back(clip);
        increases.push_back(m_increase);
    }
    void putLine(const Vector3D& a, const Vector3D& b, const RGB_Color& c) override
    {
        lines.push_back({a, b});
        colors.push_back(c);
    }
    using GRenderer::putLine;
    void forget()
    {
        corners.clear();
        first.clear();
        clipped.clear();
        increases.clear();
        lines.clear();
        colors.clear();
    }
    /// The corner counts of the polygons.
    std::vector<long> counts() const
    {
        std::vector<long> n;
        for (const auto& c : corners)
            n.push_back(long(c.size()));
        return n;
    }

    std::vector<std::vector<Vector3D>> corners;
    std::vector<SurfaceLocalParameters> first;
    std::vector<bool> clipped;
    std::vector<double> increases;
    std::vector<std::pair<Vector3D, Vector3D>> lines;
    std::vector<RGB_Color> colors;

private:
    double m_increase = 2.5;
};
} // namespace scenetest
