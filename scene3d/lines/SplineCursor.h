// SplineCursor: the point cursor that edits one vertex of a spline, or a
// segment of it. It holds copies of the records around what it edits and
// changes them by mode: move (5018) shifts the vertex, tension (5019) turns
// and stretches both tangents together, continuity (5020) turns the grabbed
// tangent alone, bias (5021) changes its length, and in segment mode (5015)
// the grabbed point of the segment drags the segment's two tangents. The
// spline takes the copies back when the edit ends. The mode is one for all
// spline cursors; everything runs on the GUI thread.
//
// `SplineCursor` (an `AddPointCursor`) edits copies of the records around a vertex or segment: move
// (5018, with automatic central tangents while appending), tension (5019: both tangents turn
// together), continuity (5020: the grabbed one alone), bias (5021: its length), and the segment
// drag (5015), which treats s = 0.5 as 0.49998 and leaves the tangents where its denominator
// vanishes (s = (3 - sqrt 5) / 2, the ends); a drag that would flip a tangent changes nothing; the
// spline takes the copies back in `change_position` and at the end of a segment drag.
#pragma once

#include "scene3d/editing/PointCursor.h"
#include "scene3d/lines/HVector3D.h"

#include <memory>

/// What the last hit test of a spline cursor found.
enum SplineCursor_LastArea : unsigned char
{
    spline_area_none = 0,
    spline_area_vertex = 1,
    /// the handle at current.point - out_tangent
    spline_area_out_handle = 2,
    /// the handle at current.point + in_tangent
    spline_area_in_handle = 3,
    spline_area_segment = 6,
};

class SplineCursor : public AddPointCursor
{
public:
    /// The modes, command identifiers of the responder framework.
    enum : unsigned long
    {
        segment_mode = 5015,
        move_mode = 5018,
        tension_mode = 5019,
        continuity_mode = 5020,
        bias_mode = 5021,
    };

    SplineCursor();
    /// Vertex mode; the records are copied (null stays null; without
    /// current the handles are not drawn).
    SplineCursor(const HVector3D* left, const HVector3D* current, const HVector3D* right,
                 int subdivisions, long index, unsigned char auto_tangents,
                 unsigned char draw_tangents);
    /// Segment mode over current -> right, with the neighbours before and
    /// after the segment.
    SplineCursor(const HVector3D* left, const HVector3D* current, const HVector3D* right,
                 const HVector3D* far, int subdivisions, long segment, float parameter);
    explicit SplineCursor(StreamableInit init);
    SplineCursor(const SplineCursor& other);
    ~SplineCursor() override;

    const HVector3D* get_left() const { return m_left.get(); }
    const HVector3D* get_current() const { return m_current.get(); }
    const HVector3D* get_right() const { return m_right.get(); }
    const HVector3D* get_far() const { return m_far.get(); }
    float get_segment_parameter() const { return m_segmentParameter; }
    void set_segment_parameter(float s) { m_segmentParameter = s; }
    unsigned char get_auto_tangents() const { return m_autoTangents; }
    unsigned char get_draw_tangents() const { return m_drawTangents; }
    void set_tangent_draw(unsigned char on) { m_drawTangents = on; }
    SplineCursor_LastArea get_last_area() const { return m_lastArea; }
    /// The handle a drag holds (what a press found).
    void set_last_area(SplineCursor_LastArea area) { m_lastArea = area; }

    /// The mode of all spline cursors.
    static unsigned long Mode() { return CursorMode; }
    /// Chooses a mode: the status text and the command buttons follow.
    void select_mode(unsigned long mode);

    // The drag steps by mode; delta in the cursor's local space.
    void move(const Vector3D& delta);
    void tension(const Vector3D& delta);
    /// view is the view direction the turn is seen along.
    void continuity(const Vector3D& delta, const Vector3D& view);
    void bias(const Vector3D& delta);
    /// Segment mode: the grabbed point of the segment follows the delta.
    void tension_in_segment(const Vector3D& delta);

    /// The hit test by mode; remembers what it found.
    bool in(const Projector& projector, const GPoint& mouse) override;
    void handle_event(GEvent& event) override;
    void when_3D_dragged(Projector& projector, const GPoint& to, const GPoint& from) override;
    void set_state(unsigned long bits, unsigned char on) override;
    void mouse_ran_round(const GEvent& event) override;
    void get_cursor_position() override;
    void draw(GRenderer& renderer, RendererType type) override;

    /// Byte 1, the add-point cursor, the four records each behind a word
    /// (1 present, 0 absent), subdivisions, the two switches and the
    /// segment parameter.
    void write(opstream& os) override;
    /// Versions 0 (no far record, current always present) and 1; records
    /// that are not finite are refused with the stream error.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// Only the cursor modes are taken as the cursor's mode.
    void set_regime(unsigned long regime) override;

private:
    SplineCursor_LastArea get_area(const Projector& projector, const GPoint& pixel);
    bool define_parameter(const Projector& projector, const GPoint& pixel);
    /// The tangent grabbed (in_tangent, or minus out_tangent).
    Vector3D grabbed_tangent() const;
    /// Stores a new grabbed tangent; false when it equals the old one.
    bool store_grabbed(const Vector3D& t);
    void draw_piece(GRenderer& renderer, const Matrix3D& to_cursor, const HVector3D& a,
                    const HVector3D& b, const RGB_Color& color);

    static unsigned long CursorMode;

    std::unique_ptr<HVector3D> m_left, m_current, m_right, m_far;
    int32_t m_subdivisions = 10;
    unsigned char m_autoTangents = 0;
    unsigned char m_drawTangents = 0;
    float m_segmentParameter = 0;
    SplineCursor_LastArea m_lastArea = spline_area_none;
};
