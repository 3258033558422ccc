// HSpline: the smooth line, a broken line whose vertex records carry two
// tangents (HVector3D), so that every segment is a cubic Hermite curve. It
// draws and hit-tests as subdivisions straight pieces per segment, measures
// arc length by quadrature, derives balanced tangents from its vertices and
// splits a segment keeping the curve's shape. Below 2 subdivisions it
// behaves as a broken line in every respect, lengths included.
//
// `HSpline` is a `BrokenLine3D` whose records (`HVector3D`) carry an out and an in tangent, so each
// segment is a cubic Hermite curve drawn and hit-tested as `subdivisions` straight pieces; below 2
// subdivisions it is a broken line in every respect, lengths included. Arc lengths come from
// `Quanc8` with the segment handed to the integrand in thread-local state, so lengths may be
// measured on several threads (`SplineLengthThreads` runs under ThreadSanitizer).
//
// `create_tangent` takes Catmull-Rom tangents and gives the two tangents of each segment their mean
// length; splitting scales the tangents by the arc-length fraction of the split, and a segment of
// no length splits at t, so no tangent is ever infinite. Records refuse subdivisions outside 0 to
// 10000 and numbers that are not finite.
//
// Line editing is class-wide and GUI-thread only: one regime for all lines (`LineRegime`; regimes
// 5024, 5025, 5030, 5093 edit point by point and show the markers, splines add 5015, the segment
// drag), the add and move cursors made by the line's `LinePointCreator` with the neighbours of the
// vertex as rubber-band anchors, `cut_on_segment` (a closed line opens at the vertex, an open one
// keeps the vertices before the segment and returns a clone with the rest), `copy` after the
// confirmation 12032 and `set_new_label` with the "Cut line" box (12026) offering the next label no
// object of the scene has. Reading a record or shutting a line down resets only the line's own
// regime, never the class-wide one.
#pragma once

#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/lines/HVector3D.h"
#include "scene3d/module/Forward.h"

class HSpline : public BrokenLine3D
{
public:
    /// The most subdivisions a record may ask.
    static constexpr int32_t MaxSubdivisions = 10000;
    /// The regime in which segments are dragged.
    static constexpr unsigned long SegmentRegime = 5015;

    HSpline(unsigned char creating = 0, const RGB_Color& normal = RGB_Color(0, 255, 0),
            const RGB_Color& select = RGB_Color(255, 255, 0));
    HSpline(const Vector3D& creation_point, unsigned char creating, const RGB_Color& normal,
            const RGB_Color& select);
    /// n vertices with zero tangents.
    HSpline(const Vector3D* points, unsigned short n, const RGB_Color& normal,
            const RGB_Color& select);
    /// n vertices with the given tangents.
    HSpline(const Vector3D* points, const Vector3D* out_tangents, const Vector3D* in_tangents,
            unsigned short n, const RGB_Color& normal, const RGB_Color& select);
    explicit HSpline(StreamableInit init);
    ~HSpline() override;
    /// Takes the other spline's vertices and tangents, brought into this
    /// spline's frame.
    HSpline& operator=(const HSpline& other);

    /// The record of vertex i, null beyond the line.
    HVector3D* at(unsigned short i) const;
    int get_subdivisions() const { return m_subdivisions; }
    /// At least 1.
    void set_subdivisions(int n);

    using Abstract_BrokenLine3D::insert_vertex;
    using Abstract_BrokenLine3D::interpolation;
    Vector3D get_vertex(unsigned short i) override;
    void set_vertex(const Vector3D& v, unsigned short i) override;
    void* create_item(const Vector3D& v) override;
    /// After the line's insertion, tangents for the new vertex and its
    /// neighbours; flag 0 also reshapes the previous vertex on appending.
    void insert_at_vertex(void* record, unsigned short index, unsigned char flag) override;
    /// Splits the segment at t keeping the curve's shape.
    void insert_vertex(unsigned short segment, float t) override;
    double calculate_segment_length(unsigned short segment) override;
    Vector3D interpolation(unsigned short segment, float t) override;
    Vector3D tangent(unsigned short segment, float t);
    Vector3D main_normal(unsigned short segment, float t);
    Vector3D binormal(unsigned short segment, float t);

    virtual void set_tangents(unsigned short i, const Vector3D& in, const Vector3D& out);
    virtual void get_tangents(unsigned short i, Vector3D& in, Vector3D& out);
    /// Every inner vertex leaves along the direction it arrives.
    bool check_continuity();
    /// The curve point at t of the segment with the derivative there as both
    /// tangents; false outside the segments or [0, 1].
    virtual bool find_vertex(unsigned short segment, float t, HVector3D& record);
    /// Catmull-Rom tangents, then each segment's two tangents balanced to
    /// their mean length.
    virtual void create_tangent();

    // --- hit tests and drawing ---------------------------------------------------------------
    bool in(const Projector& projector, const GPoint& mouse) override;
    /// The piece k (from sample k + 1 to sample k) within 4 pixels, else -1.
    int in_segment(const Projector& projector, unsigned short segment, const GPoint& pixel);
    unsigned short in_line(const Projector& projector, const GPoint& mouse) override;
    Vector3D set_vector(const Projector& projector, unsigned short segment,
                        const GPoint& pixel) override;
    /// The line parameter of the curve point under the pixel, -1 off the
    /// line; with subdivisions 1 the ratio within the segment.
    virtual float set_params(const Projector& projector, const GPoint& pixel);
    void draw_segment(unsigned short segment, GRenderer& renderer) override;
    void draw_lines(GRenderer& renderer) override;
    bool type_renderer(RendererType type) override;

    // --- editing ------------------------------------------------------------------------------
    /// The line's regimes and the segment regime.
    bool used_regime(unsigned long regime) const override;
    /// A spline cursor for the vertex; on a segment (index = right) the
    /// neighbours' tangents are shared at the point's arc-length fraction.
    G3D_Object* create_cursor(const Vector3D& position, long index, unsigned short left,
                              bool has_left, unsigned short right, bool has_right) override;
    /// Takes a spline cursor's tangents back into the vertex it edits.
    void change_position(G3D_Object* cursor) override;
    /// A record at position with the curve's tangent there, split at the
    /// arc-length fraction c of the segment left -> right (0.5 without a
    /// view port).
    HVector3D find_tangent_at_vector(const Vector3D& position, unsigned short left,
                                     unsigned short right, double& c);
    /// Starts a segment drag under the pixel of the projector; false when
    /// no segment is there.
    bool tension(const Projector& projector, const GPoint& pixel);
    /// Ends a segment drag: the segment takes the cursor's tangents.
    void end_tension_in_segment();
    void handle_event(GEvent& event) override;

    /// The broken line's record, byte 1, the subdivisions.
    void write(opstream& os) override;
    /// Refuses subdivisions below 0 or above 10000 and tangents that are not
    /// finite with the stream error.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    void write_item(opstream& os, void* record) override;
    void* read_item(ipstream& is) override;

private:
    bool curved() const { return points_number() >= 2 && m_subdivisions >= 2; }
    /// The segment's two records; false for a segment off the line.
    bool segment_records(unsigned short segment, HVector3D*& a, HVector3D*& b);
    /// Both tangents of a segment scaled to their mean length.
    void balance_segment(unsigned short first, unsigned short second);
    /// The fraction of the segment's arc length up to t (t itself for a
    /// segment of no length).
    double length_fraction(unsigned short segment, double t);

    int32_t m_subdivisions = 10;
};
