#include "WaterFall2Drawing.h"

#include "WaterFall2.h"

#include "render/SurfaceParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
/// Below this appearance a disc is not drawn.
constexpr float kLeastVisible = 0.0001f;
/// Discs are never smaller than this many pixels.
constexpr double kLeastDiscPixels = 2.0;

float WF2Ease(float x)
{
    return x * x * (3 - 2 * x);
}
} // namespace

WaterFall2Shader::WaterFall2Shader() : Shader(MappingShader, "WaterFall2Shader") {}

bool WaterFall2Shader::doit(SurfaceLocalParameters& s, GRenderer&)
{
    const float x = 2 * s.u - 1, y = 2 * s.v - 1;
    const float k = std::clamp(1 - std::sqrt(x * x + y * y), 0.0f, 1.0f);
    s.output.color = color;
    s.output.opacity = WF2Ease(k) * opacity;
    return true;
}

float WF2Discs::Appearance(float age, float appear_period)
{
    if (appear_period == 0)
        return age > 0 ? 1.0f : 0.0f;
    return WF2Ease(std::clamp((age + appear_period) / appear_period, 0.0f, 1.0f));
}

void WF2Discs::Pair(const WF2DiscEnd& a, const WF2DiscEnd& b, double size, double pixel,
                    double screen_distance, float appear_period, std::vector<WF2Disc>& out)
{
    float oa = a.opacity, ob = b.opacity;
    double n_px = pixel > 0 ? size / pixel : kLeastDiscPixels;
    if (n_px < kLeastDiscPixels)
    {
        const float covered = float(n_px / kLeastDiscPixels);
        oa *= covered * covered;
        ob *= covered * covered;
        size = kLeastDiscPixels * pixel;
        n_px = kLeastDiscPixels;
    }
    const double count = std::floor(std::max(screen_distance, 0.0) / n_px) + 1;
    const int n = int(std::min(count, 1e6));
    const float step = 1.0f / float(n);
    const Vector3D dp = (b.position - a.position) * double(step);
    const float dage = (b.age - a.age) * step;
    const GFColor dc = (b.color - a.color) * step;
    const float dop = (ob - oa) * step * step;
    Vector3D p = a.position + dp * 0.5;
    float age = a.age + dage / 2;
    GFColor c = a.color + dc * 0.5f;
    float o = oa * step + dop / 2;
    for (int i = 0; i < n; ++i)
    {
        const float vis = Appearance(age, appear_period);
        if (vis >= kLeastVisible)
            out.push_back(WF2Disc{p, size, c, o * vis});
        p += dp;
        age += dage;
        c += dc;
        o += dop;
    }
}

void WF2Discs::Splashes(const std::vector<WF2Splash>& splashes, double t, float life,
                        float height, float opacity, float size0, float size1,
                        std::vector<WF2Disc>& out)
{
    if (!(life > 0))
        return;
    for (const WF2Splash& s : splashes)
    {
        const double f = (t - double(s.time)) / double(life);
        if (f < 0 || f > 1)
            continue;
        const vec3f at = s.position + s.velocity * float(double(height) * f);
        out.push_back(WF2Disc{Vector3D(at.x, at.y, at.z), size0 * (1 - f) + size1 * f,
                              GFColor(1, 1, 1), float((1 - f) * double(opacity))});
    }
}
