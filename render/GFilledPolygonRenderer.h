// The software polygon renderer. Renderable polygons are subdivided and
// displaced by the evaluator, culled, clipped to the view volume, projected
// and scan-converted: every covered pixel becomes one shaded surface sample
// with its exact covered area, an 8 x 4 sub-pixel mask (or one centre
// sample), the centroid of its covered part as the shading position and the
// depth range over that part, handed to the output sink.
//
// Interpolation is perspective-correct over a reference triangle of the
// polygon. Only pixels an edge passes through get coverage work; interior
// pixels are fully covered. Buffers are kept from polygon to polygon, so
// nothing is allocated per pixel.
//
// Each polygon's samples carry the surface id, negative when the polygon turns away from the eye:
// its own normal (p1 − p0) × (p2 − p0) in local coordinates points away, which in pixels (rows
// downwards) is a positive signed cross product, the other way round under a mirrored local system;
// shaders light only the side they see (`surface_id` ≥ 0: the normal's side). Samples reach the
// sink in runs (`GRendererInputOutput::set_points`, which hands each to `set_point` unless the sink
// writes a run itself, as the depth-buffer sink does); wholly covered pixels take linear weight
// forms along the row and, when nothing shades them one by one, only their output part is made.
//
// Behind the plain depth-buffer sink on a plain `Z_Buffer` the rasteriser writes into the buffer
// itself, as that sink would (`Z_Buffer::PutRowPlain` for a row of wholly covered pixels, shaded
// one by one or not, `PutPixelPlain` for a sample; translucent samples still blend through
// `set_point`), and its unshaded boundary pixels and shaded interior ones skip the masks and depth
// ranges the buffer does not keep.
//
// A view port's sink on a plain depth buffer lends it for shaded interior rows the same way
// (`GRendererInputOutput::row_buffer`): opaque samples without an element go into it a row at a
// time in the strip's own columns, and the row's span joins the changed rectangle (`rows_written`);
// translucent samples, those carrying an element and the boundary pixels still go through
// `set_points` in order, with depth ranges only when the picture has alpha (which puts a
// translucent sample at its farthest depth). A plain sample takes the first corner's texture
// coordinates, their derivatives and colour when they are the same at every corner (finite, without
// −0: what the sums would give).
//
// Into any sink, a row's wholly covered pixels that are shaded per pixel are made up to 64 at a
// time (each as one by one, without the depth range for the plain depth buffer; their weights,
// depths and held depths, and into a plain depth buffer the test against the row's stored depths,
// are worked out first, four samples a step with AVX where the processor has it, the same bits as
// one by one, and only the samples the test leaves are made), their normals made unit together in a
// loop the compiler vectorises (the same square roots and divisions: the renderer's source is built
// without errno and traps for it, and without the precompiled header, whose options gcc would take
// instead); plain samples with finite weights are made a vector at a time over the run (positions
// and normals summed, the normals made unit, four samples a step with AVX, the same bits), then
// each sample's fields set in one pass with what the run shares held apart. They are shaded by one
// call of `GRendererEvaluator::calculate_colors` (by default
// `calculate_color` on each, in order; the test Lambert evaluator shades the row itself; the
// scene's materials shade it through `ShaderRendererEvaluator::calculate_colors` and
// `Shader::apply_row`, shader by shader over the row when every shader shades samples apart, else
// each sample through the pre-process list, the material and the post-process list in turn, in
// order); the environment mirror's faces and pixels an edge crosses are still shaded one by one.
//
// `Z_Buffer`'s plain writes put colours straight into a picture of four bytes a pixel too, as
// `set_pixel` would. A narrow polygon's depth columns and first rows of colours (a small one's
// every pixel), and a larger one's next row of colours, are fetched into the cache while the work
// before them runs.
//
// A boundary pixel's covered part is the pixel square less what one edge, or two whose cut-off
// parts do not meet, cut off: each edge keeps a triangle, a trapezoid or the square less a
// triangle, whose area and first moments are worked out in closed form from the edge's crossings of
// the square's sides, found with the reciprocal slopes each edge keeps (`coverPixelByEdges`,
// inlined into the row); each edge's term of the row is made once a row, its steps and values over
// the square's corners once a polygon, and the corners on its side are found a pair at a time.
// Unshaded boundary pixels into a plain depth buffer go a row run at a time (`bareRun`, through
// `Z_Buffer::PutRowPlain`).
//
// A polygon of up to eight corners inside every half-space of the view volume is kept after one
// test of its corners, without the clip's passes. Any other pixel (edges meeting inside it, a part
// smaller than 10⁻⁴ of a pixel) is the pixel square clipped by the polygon's edges: edges clear of
// the square by far more than rounding are passed over, and parts of up to six vertices are cut and
// summed by clips unrolled for each pattern of inside vertices. The two ways agree to rounding
// (about 10⁻¹² in centroids); the sub-sample masks do not depend on either. The render benchmarks
// measure the rasteriser against OpenGL on the same triangles with 4 × multisampling into a
// multisample framebuffer (`MrvGLCreateMultisampleTarget` in `platform/opengl.h`).
#pragma once

#include "render/GRenderer.h"

#include "math/Matrix3D.h"

#include <memory>
#include <vector>

class GRenderablePolygon;
class SurfaceLocalParameters;
struct SurfaceOutputParameters;
class Z_Buffer;

class GFilledPolygonRenderer : public GRenderer
{
public:
    /// 0 flat (vertex 0 shaded for the whole polygon), 1 per vertex, 2 per
    /// pixel.
    enum PolygonRendererType
    {
        Flat = 0,
        PerVertex = 1,
        PerPixel = 2,
    };

    GFilledPolygonRenderer();
    ~GFilledPolygonRenderer() override;

    // Projector hooks: the focus distance and raster size follow the view.
    void viewport_location_changed() override;
    void resolution_changed() override;
    /// With an output that tests rectangles against its depths, a box hidden
    /// behind what was drawn is not visible.
    bool isBoxVisible(const GBox& box) const override;
    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;

    bool use_antialiasing_mask() const override { return m_scheme != 0; }
    double get_increase() const override { return m_increase; }
    void set_increase(double increase) override { m_increase = increase; }
    void piece_drawn(bool flag) override;

    /// A plain-coloured filled triangle (no shading).
    void putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c,
                     const RGB_Color& color) override;
    using GRenderer::putTriangle;
    /// `clip`: the polygon may cross the view volume; `cull`: drop it when
    /// it faces away. The polygon may be clipped in place.
    void putPolygon(GRenderablePolygon& poly, bool clip, bool cull) override;

    /// Projects the vertices into the per-polygon table and sizes the buffers.
    virtual void project_vertices(GRenderablePolygon& poly);
    /// Reference triangle, plane normal and surface identity, then scan
    /// conversion.
    virtual void put_clipped_polygon(GRenderablePolygon& poly);

    /// Shades a sample through the evaluator. With `depth_test` a sample
    /// behind what the output holds at its pixel is not shaded.
    void compute_color(SurfaceLocalParameters& s, bool depth_test);

    void set_renderer_type(PolygonRendererType t) { m_type = t; }
    PolygonRendererType get_renderer_type() const { return m_type; }
    void set_smoothed_normal(bool on) { m_smoothedNormal = on; }
    bool get_smoothed_normal() const { return m_smoothedNormal; }
    void set_antialiasing(int a) { m_antialiasing = a; }
    int get_antialiasing() const { return m_antialiasing; }
    /// 0: one sample per pixel; anything else: 8 x 4 sub-samples and exact
    /// area coverage.
    void set_antialiasing_scheme(int scheme);
    int get_antialiasing_scheme() const { return m_scheme; }
    int get_x_antialiasing() const { return m_xAA; }
    int get_y_antialiasing() const { return m_yAA; }
    int get_xy_antialiasing() const { return m_xAA * m_yAA; }
    void setEnvRendering(bool on) { m_envRendering = on; }
    bool getEnvRendering() const { return m_envRendering; }
    /// Copies the matrix.
    void setEnvMirrorMatrix(const Matrix3D* m);
    void set_shading(bool on) { m_shading = on; }
    bool get_shading() const { return m_shading; }
    double get_focus_distance() const { return m_focusDistance; }
    /// Samples produced so far.
    long get_pixel_count() const { return m_pixelCount; }

private:
    struct Edge
    {
        double xt, yt; // upper end
        double slope;  // dx / dy
        double x_at(double y) const { return xt + (y - yt) * slope; }
    };
    struct Projected
    {
        double x, y, z;
    };
    /// a dx + b dy + c, with dx and dy relative to reference corner 0.
    struct Form
    {
        double a = 0, b = 0, c = 0;
        double at(double dx, double dy) const { return a * dx + b * dy + c; }
    };
    /// The half-plane of a polygon edge: A x + B y + C >= 0 on its side.
    struct Cut
    {
        double A, B;
        double px, py;   // a point of the edge
        double iA, iB;   // 1 / A and 1 / B
        double steps[4]; // 0, A, A + B, B: from a pixel's corner to the others
        // A x + B y at the corners (x, y) of the unit square, in its order.
        double corners[4];
        // |A| + |B|, and the least and the most A x + B y adds over the
        // square, each term apart: min(A, 0), min(B, 0), max(A, 0), max(B, 0).
        double size, low[2], high[2];
    };

    void processPolygon(GRenderablePolygon& poly, bool clip, bool cull);
    void applyRendererType(GRenderablePolygon& poly);
    void prepareWorkingSamples(const GRenderablePolygon& poly);
    /// The linear forms of the reference triangle's weights.
    void prepareWeights();
    // The helpers of the scan conversion are inline: defined and used in
    // the renderer's own source only.
    /// Perspective-correct weights of reference corners 1 and 2 at
    /// (X, Y) = reference corner 0 + (dx, dy).
    void weightsAt(double dx, double dy, double& b1, double& b2) const
    {
        if (m_focusDistance == 0.0)
        {
            b1 = m_q1.at(dx, dy);
            b2 = m_q2.at(dx, dy);
            return;
        }
        const double s = m_s.at(dx, dy);
        if (s == 0.0)
        {
            b1 = m_l1.at(dx, dy);
            b2 = m_l2.at(dx, dy);
            return;
        }
        const double inv = 1.0 / s;
        b1 = m_q1.at(dx, dy) * inv;
        b2 = m_q2.at(dx, dy) * inv;
    }
    void weights(double X, double Y, double& b1, double& b2) const
    {
        weightsAt(X - m_r0.x, Y - m_r0.y, b1, b2);
    }
    double depthOf(double b1, double b2) const { return m_r0.z + b1 * m_dz1 + b2 * m_dz2; }
    double depthAt(double X, double Y) const
    {
        double b1, b2;
        weights(X, Y, b1, b2);
        return depthOf(b1, b2);
    }
    /// Left and right ends of the polygon's row at height y.
    inline double leftAt(double y) const;
    inline double rightAt(double y) const;
    /// The covered part of a pixel: area, centroid and (with `depthRange`)
    /// the depth range over it.
    [[gnu::always_inline]] inline void coverPixel(long x, long y, double& area, double& cx,
                                                  double& cy, double& zmin, double& zmax,
                                                  bool depthRange = true);
    /// coverPixel in closed form for a pixel one or two edges cross
    /// without meeting inside it; false (nothing set) for any other.
    [[gnu::always_inline]] inline bool coverPixelByEdges(long x, long y, double& area, double& cx,
                                                         double& cy, double& zmin, double& zmax,
                                                         bool depthRange);
    /// One sample with the weights (b1, b2) of its position; false when the
    /// polygon is to be abandoned.
    [[gnu::always_inline]] inline bool emitSample(GRenderablePolygon& poly, long x, long y,
                                                  double cx, double cy, double coverage, double b1,
                                                  double b2, unsigned long mask, bool boundary,
                                                  double zlo, double zhi);
    /// The sample with the weights (f1, f2) made in `s` (a sample of the
    /// vertex class), unshaded.
    [[gnu::always_inline]] inline SurfaceLocalParameters&
    makeSample(SurfaceLocalParameters& s, long x, long y, double coverage, float f1, float f2,
               double depth, unsigned long mask, double zlo, double zhi);
    /// A sample made by makeSample shaded as the renderer type asks.
    inline void shadePixel(SurfaceLocalParameters& s, float f1, float f2);
    /// shadePixel but for the evaluator's call: the evaluator to call, or
    /// none when the renderer type shades no pixel.
    [[gnu::always_inline]] inline GRendererEvaluator* readyForShading(SurfaceLocalParameters& s,
                                                                      float f1, float f2);
    /// compute_color without the depth test and the evaluator's call, with
    /// the eye of the polygon being drawn: the evaluator to call, if any.
    inline GRendererEvaluator* readyForEvaluator(SurfaceLocalParameters& s);
    /// readyForEvaluator on a row of samples, their eye directions made
    /// unit together.
    GRendererEvaluator* readyRowForEvaluator(SurfaceLocalParameters* const* samples, size_t count);
    /// The run of samples gathered for the output so far.
    inline void flushRun();
    /// A sample into m_zDirect: the depth-buffer sink's set_points on it.
    inline void putDirect(long x, long y, float coverage, float opacity, const GFColor& color,
                          float depth);
    /// m_zDirect (or m_zRows) for the output, with a small polygon's
    /// pixels fetched.
    void findDirectBuffer();
    /// The polygon's pixels of coverage: its set-up, then each row's, its
    /// boundary pixels and its wholly covered ones by one of the ways into
    /// the sinks.
    void scanCoverage(GRenderablePolygon& poly);
    struct CoverageScan;
    struct CoverageRow;
    template <bool Perspective> struct InteriorRow;
    [[gnu::always_inline]] inline void setUpCoverageScan(CoverageScan& scan);
    /// False when row y has no pixel to scan.
    [[gnu::always_inline]] inline bool setUpCoverageRow(const CoverageScan& scan, CoverageRow& row,
                                                        long y);
    /// The depths and colours the row and the next will write, fetched.
    [[gnu::always_inline]] inline void fetchRowAhead(const CoverageRow& row, long rowLast);
    /// The boundary samples queued by queueEdge, shaded and handed on.
    void shadeEdges(CoverageScan& scan);
    /// Those samples, shaded already, handed on.
    void handOnEdges(CoverageScan& scan);
    [[gnu::always_inline]] inline bool queueEdge(CoverageScan& scan, const CoverageRow& row, long x,
                                                 double cx, double cy, double coverage, double b1,
                                                 double b2, unsigned long mask, double zlo,
                                                 double zhi);
    /// A boundary pixel: its sub-sample mask and its covered part.
    [[gnu::always_inline]] inline bool boundaryPixel(CoverageScan& scan, const CoverageRow& row,
                                                     long x);
    /// The row's boundary pixels from..to; false when the polygon is to be
    /// abandoned (as for each stage below).
    [[gnu::always_inline]] inline bool boundaryRun(CoverageScan& scan, const CoverageRow& row,
                                                   long from, long to);
    /// The row's wholly covered pixels, by the way the output takes them.
    template <bool P>
    [[gnu::always_inline]] inline bool scanInterior(CoverageScan& scan, const CoverageRow& row);
    /// Unshaded, into a plain depth buffer.
    template <bool P> bool interiorPlain(InteriorRow<P>& in);
    /// Unshaded with opacity, into a plain depth buffer.
    template <bool P> bool interiorDirect(InteriorRow<P>& in);
    /// Shaded, into a plain depth buffer.
    template <bool P> bool interiorIntoDepthBuffer(InteriorRow<P>& in);
    /// Shaded, into the sink's row buffer.
    template <bool P> bool interiorIntoRowBuffer(InteriorRow<P>& in);
    /// Shaded, into any other sink.
    template <bool P> bool interiorIntoSink(InteriorRow<P>& in);
    /// Sample by sample, with depth ranges.
    template <bool P> bool interiorSamples(InteriorRow<P>& in);
    /// A run of the row's samples shaded together, from x on.
    template <bool P> size_t shadeInteriorRun(InteriorRow<P>& in, long& x, bool& stop);
    struct VisibleRun;
    /// The samples a run left visible, made on row y (plain ones a field at
    /// a time over the run) and readied for shading: the evaluator to call.
    GRendererEvaluator* makeVisibleRun(VisibleRun& run, long y, bool together);
    /// makeVisibleRun for plain samples whose weights are all finite.
    GRendererEvaluator* makePlainRun(VisibleRun& run, long y, bool together);
    /// The boundary pixels from..to of row y, the 8 x 4 scheme on, into
    /// m_zDirect for samples nothing shades: no masks, no depth ranges.
    /// False when the polygon is to be abandoned.
    [[gnu::noinline]] bool bareRun(long y, long from, long to);
    /// m_cutRows for row y.
    [[gnu::noinline]] void setRowCuts(long y);
    void scanPoints(GRenderablePolygon& poly);
    inline bool countSample();
    /// countSample for up to `want` samples at once: how many may be taken
    /// now (as many as before the next poll), 0 (and `stop` set) when the
    /// polygon is to be abandoned.
    inline size_t countRun(size_t want, bool& stop);
    /// countSample for a row of pixels: false from the pixel on where the
    /// polygon is to be abandoned (`stop` then set).
    inline bool countRowSample(bool& stop);

    // Settings.
    PolygonRendererType m_type = Flat;
    bool m_smoothedNormal = true;
    int m_antialiasing = 0;
    int m_scheme = 0;
    int m_xAA = 1, m_yAA = 1;
    unsigned char m_leftMask[9] = {};
    unsigned char m_rightMask[9] = {};
    unsigned long m_fullMask = 1;
    double m_increase = 0.0;
    bool m_envRendering = false;
    Matrix3D m_envMirror;
    bool m_shading = true;
    double m_focusDistance = 0.0;
    int m_rasterWidth = 1, m_rasterHeight = 1;
    long m_pixelCount = 0;
    std::unique_ptr<GRenderablePolygon> m_work;

    // The polygon being drawn.
    std::vector<Projected> m_proj;
    double m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0, m_minZ = 0, m_maxZ = 0;
    long m_topIndex = 0, m_bottomIndex = 0;
    int m_ref1 = 1, m_ref2 = 2;
    Projected m_r0{}, m_r1{}, m_r2{};
    double m_refArea = 1.0;
    double m_dz1 = 0, m_dz2 = 0;
    // Affine weights, their perspective numerators and the denominator.
    Form m_l1, m_l2, m_q1, m_q2, m_s;
    Vector3D m_planeNormal;
    double m_orientation = 1.0;                  // sign of the projected area
    std::vector<Edge> m_leftEdges, m_rightEdges; // the polygon lies right of a left edge
    std::vector<Cut> m_cuts;                     // one per polygon edge, in order
    std::vector<double> m_cutRows;               // B (py - y) of each for the row y scanned
    bool m_byEdges = false;                      // pixels are worked out edge by edge first
    std::vector<double> m_clipA, m_clipB;        // pixel clipping scratch (x, y pairs)
    // Working samples of the polygon's vertex class.
    std::unique_ptr<SurfaceLocalParameters> m_sample, m_d1, m_d2, m_tmp, m_sampleR;
    // Wholly covered samples of a row on their way to the evaluator, and
    // the depths at their centres; after them as many boundary samples.
    std::vector<std::unique_ptr<SurfaceLocalParameters>> m_rowSamples;
    std::vector<SurfaceLocalParameters*> m_row;
    std::vector<float> m_rowDepths;
    // In perspective, a row's weights at its pixels' centres and its depths
    // at their corners.
    std::vector<double> m_rowWeights;
    const void* m_sampleClass = nullptr;
    bool m_plainSamples = false; // the vertex class is SurfaceLocalParameters itself
    bool m_fastSamples = false;  // plain samples that nothing shades one by one
    bool m_constNormal = false;  // plain samples whose normal is the same everywhere
    // Plain samples whose texture coordinates, their derivatives or their
    // colour are the same everywhere (v0's, finite, without -0).
    bool m_constUV = false, m_constFrame = false, m_constColor = false;
    const SurfaceLocalParameters* m_v0 = nullptr; // corner 0 of the polygon being drawn
    Vector3D m_unitNormal;                        // that normal, made unit
    // The eye as the samples of the polygon being drawn see it.
    bool m_eyePerspective = false;
    Vector3D m_eyeLocal, m_eyeParallel;
    // Samples on their way to the output, handed over a row run at a time.
    std::vector<SurfaceOutputParameters> m_run;
    size_t m_runCount = 0;
    // A plain depth buffer behind the plain depth-buffer sink: samples are
    // written straight into it, as the sink would write them.
    Z_Buffer* m_zDirect = nullptr;
    long m_zOriginX = 0, m_zOriginY = 0; // a pixel of this renderer's in it
    long m_zShiftX = 0, m_zShiftY = 0;   // a pixel of the whole raster in it
    // Else a plain depth buffer the sink lets shaded interior rows into
    // (GRendererInputOutput::row_buffer), in its columns [first, end); the
    // shifts above place pixels in it too.
    Z_Buffer* m_zRows = nullptr;
    long m_zRowsFirst = 0, m_zRowsEnd = 0;
    bool m_zRowsRanged = false; // what goes to the sink from those rows needs depth ranges
    // Where this renderer's raster lies in the whole one, in which the
    // polygon being drawn is projected and scanned.
    long m_ox = 0, m_oy = 0;
    bool m_fetched = false;       // the pixels of the polygon being drawn are on their way
    bool m_depthsFetched = false; // its depths are
};
