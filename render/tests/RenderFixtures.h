// Fixtures shared by the renderer's tests: a sink that records every write,
// a constant and a Lambert evaluator, and a camera that maps local points
// straight onto pixels.
#pragma once

#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"

#include "math/ViewportRecords.h"

#include <set>
#include <utility>
#include <vector>

namespace rendertest
{
/// One write a RecordingSink received.
struct SinkRecord
{
    enum Kind
    {
        Pixel,      // set_pixel with an 8-bit colour
        FloatPixel, // set_pixel with a float colour and opacity
        Point,      // set_point (a shaded sample)
        Color,      // set_color
        Depth,      // set_depth
        Line,       // put_line (its pixels follow as Pixel records)
        ClearColor,
        ClearDepth,
    };
    Kind kind;
    long x = 0, y = 0;
    float depth = 0.0f;
    RGB_Color rgb;
    GFColor color;
    float opacity = 1.0f;
    /// The whole sample of a Point record.
    SurfaceOutputParameters sample;
    /// The far end of a Line record.
    long x2 = 0, y2 = 0;
    float depth2 = 0.0f;
};

/// Logs every point and pixel written to it, in order. With a size it also
/// keeps a colour and depth raster (no depth test: the last write wins) so
/// that reads answer what was written; without one reads answer the
/// base's empty target. With `blend` on, points and float pixels are also
/// resolved as the base sink resolves them (blended, then a Pixel record).
class RecordingSink : public GRendererInputOutput
{
public:
    explicit RecordingSink(int width = 0, int height = 0, bool blend = false);
    ~RecordingSink() override;

    std::vector<SinkRecord> records;

    RGB_Color get_color(int x, int y) override;
    float get_depth(int x, int y) override;
    void set_color(int x, int y, const RGB_Color& c) override;
    void set_depth(int x, int y, float depth) override;
    void set_pixel(int x, int y, float depth, const GFColor& c, float opacity) override;
    void set_pixel(int x, int y, float depth, const RGB_Color& c) override;
    void set_point(const SurfaceOutputParameters& s) override;
    void put_line(int x1, int y1, float z1, int x2, int y2, float z2, const RGB_Color& c) override;
    using GRendererInputOutput::put_line;
    void clear_color(const RGB_Color& c) override;
    void clear_depth(float depth) override;

    /// The records of one kind.
    std::vector<SinkRecord> of(SinkRecord::Kind kind) const;
    /// The pixels of the records of one kind.
    std::set<std::pair<long, long>> pixels(SinkRecord::Kind kind) const;
    /// The rows of the records of one kind.
    std::set<long> rows(SinkRecord::Kind kind) const;
    void forget() { records.clear(); }

private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    int m_width, m_height;
    bool m_blend;
    std::vector<RGB_Color> m_colors;
    std::vector<float> m_depths;
};

/// Gives every sample one colour and opacity; counts its calls.
class ConstantEvaluator : public GRendererEvaluator
{
public:
    explicit ConstantEvaluator(const GFColor& c = GFColor(1, 1, 1), float opacity = 1.0f)
        : color(c), opacity(opacity)
    {
    }
    void calculate_color(SurfaceLocalParameters& s, GRenderer& renderer) override;

    GFColor color;
    float opacity;
    int calls = 0;
    /// The samples shaded, in order.
    std::vector<SurfaceLocalParameters> shaded;
};

/// Lambert shading: albedo * (ambient + (1 - ambient) * max(0, n . l)) with
/// the unit normal n and the unit direction l toward the light.
class LambertEvaluator : public GRendererEvaluator
{
public:
    LambertEvaluator(const GFColor& albedo, const Vector3D& toLight, float ambient = 0.0f,
                     float opacity = 1.0f);
    void calculate_color(SurfaceLocalParameters& s, GRenderer& renderer) override;

    GFColor albedo;
    Vector3D toLight;
    float ambient;
    float opacity;
    int calls = 0;
};

/// A parallel view of a width x height raster in which the local point
/// (x, y, z) lands on the pixel position (x, y) at depth z (z > 0 is in
/// front of the camera).
ProjectorInfo PixelAlignedView(int width, int height);

/// A plain renderer (the framework's own operations) on a pixel-aligned
/// view, with a recording sink it owns.
class TestRenderer : public GRenderer
{
public:
    TestRenderer(int width, int height, bool sinkRaster = false);
    RecordingSink& sink() { return *static_cast<RecordingSink*>(getIO()); }
};
} // namespace rendertest
