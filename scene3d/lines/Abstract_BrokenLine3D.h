// Abstract_BrokenLine3D: the polyline scene object every line of the system
// stands on: an owning list of vertex records of the kind's type, the table
// of cumulative lengths that gives the line a parameter in [0, 1], hit
// tests, drawing and its record. Vertices are numbered from 0, segments
// from 1: segment i joins vertex i - 1 and vertex i, and on a closed line
// segment points_number() joins the last vertex and vertex 0. The editing
// regimes, cursors and commands join this class later.
//
// The vertex records are an owned collection the kind streams; a change of the line is told through
// its call-backs.
#pragma once

#include "base/CallBack.h"
#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "image/Colors.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/module/Forward.h"

#include <vector>

class Projector;

class Abstract_BrokenLine3D : public G3D_Object
{
public:
    /// The colours are kept in the palette (entries 15 and 14), not here.
    Abstract_BrokenLine3D(unsigned char creating, const RGB_Color& normal, const RGB_Color& select,
                          unsigned char start_creation);
    Abstract_BrokenLine3D(const Vector3D& creation_point, unsigned char creating,
                          const RGB_Color& normal, const RGB_Color& select);
    explicit Abstract_BrokenLine3D(StreamableInit init);
    Abstract_BrokenLine3D(const Abstract_BrokenLine3D&) = delete;
    Abstract_BrokenLine3D& operator=(const Abstract_BrokenLine3D&) = delete;
    ~Abstract_BrokenLine3D() override;

    // --- vertices -----------------------------------------------------------------------
    unsigned short points_number() const
    {
        return static_cast<unsigned short>(m_vertices.getCount());
    }
    Vector3D operator[](unsigned short i) { return get_vertex(i); }
    /// The record of vertex i (throws for an index out of range).
    void* vertex_record(unsigned short i) const { return m_vertices.at(i); }
    /// count - 1 for an open line (65535 when empty), count when closed.
    unsigned short segment_number() const;
    /// The end vertices of a segment; segment 0 leaves both untouched.
    void number_points_segment(unsigned short segment, unsigned short& first,
                               unsigned short& second) const;

    virtual Vector3D get_vertex(unsigned short i) = 0;
    /// Kinds store v first, then call this part: the lengths are dropped and
    /// the call-backs told.
    virtual void set_vertex(const Vector3D& v, unsigned short i);
    /// A new record for a vertex at v.
    virtual void* create_item(const Vector3D& v) = 0;
    /// Takes the record; index at most the count. The flag is the kinds'.
    virtual void insert_at_vertex(void* record, unsigned short index, unsigned char flag);
    void insert_last(const Vector3D& v);
    void insert_point(const Vector3D& v, unsigned short index, unsigned char flag);
    /// At normalized length x in [0, 1]; nothing outside.
    void insert_vertex(float x);
    /// At local parameter t of a segment.
    virtual void insert_vertex(unsigned short segment, float t) = 0;
    virtual void delete_vertex(unsigned short i);
    /// Takes vertex i out without releasing it; the caller owns the record
    /// (null for an index out of range).
    void* take_vertex(unsigned short i);
    unsigned char get_closed() const { return m_closed; }
    virtual void set_closed(unsigned char closed);
    /// Vertex i in world coordinates.
    Vector3D make_global_vector(unsigned short i);
    /// Rebuilds the length table.
    virtual void update_internal_data();

    // --- lengths and parameters ---------------------------------------------------------------
    /// The real length of a segment in local units.
    virtual double calculate_segment_length(unsigned short segment) = 0;
    float get_total_lenght();
    /// The normalized length from vertex 0 to vertex i; i beyond the line is
    /// the last vertex, except the closing entry (1) of a closed line.
    float get_length_to_vertex(unsigned short i);
    float get_segment_length(unsigned short segment);
    float segment_parameter_to_line(unsigned short segment, float t);
    /// The segment and its local parameter at normalized length x; the
    /// outputs stay when x lies beyond the line.
    void line_parameter_to_segment(float x, float& t, unsigned short& segment);
    /// By vertex parameter: x = k + 1 is vertex k.
    Vector3D interpolation(float x);
    /// At local parameter t of a segment.
    virtual Vector3D interpolation(unsigned short segment, float t) = 0;
    /// By normalized length.
    Vector3D Interpolation(float x);
    /// The point of a segment under a pixel.
    virtual Vector3D set_vector(const Projector& projector, unsigned short segment,
                                const GPoint& pixel) = 0;

    // --- hit tests ---------------------------------------------------------------------------
    bool in(const Projector& projector, const GPoint& mouse) override;
    /// The first vertex within 4 pixels of the mouse, else -1.
    int in_item(const Projector& projector, const GPoint& mouse);
    /// The segment within 4 pixels of the mouse (the closing one first),
    /// else 0.
    virtual unsigned short in_line(const Projector& projector, const GPoint& mouse);
    /// The box of the vertices; a flat axis gets a unit slab about them.
    GBox bounding_box() override;

    // --- drawing -----------------------------------------------------------------------------
    void draw(GRenderer& renderer, RendererType type) override;
    virtual void draw_segment(unsigned short segment, GRenderer& renderer);
    virtual void draw_vertex(unsigned short i, GRenderer& renderer);
    virtual void draw_lines(GRenderer& renderer);
    virtual void draw_around_vertex(unsigned short i, GRenderer& renderer);
    virtual bool type_renderer(RendererType type) { return IsLineDrawing(type); }
    unsigned char get_drawPoints() const { return m_drawPoints; }
    virtual void set_drawPoints(unsigned char on) { m_drawPoints = on; }
    unsigned char get_drawLine() const { return m_drawLine; }
    virtual void set_drawLine(unsigned char on) { m_drawLine = on; }
    void show_points();
    void hide_points();
    // Requests of a partial redraw; they come to the next ordinary redraw.
    void draw_all_line();
    void draw_segment(unsigned short segment);
    void draw_lines_near_vertex(unsigned short i);
    void hide_all_line() {}
    void hide_segment(unsigned short) {}
    void hide_lines_near_vertex(unsigned short) {}

    // --- colours -----------------------------------------------------------------------------
    RGB_Color get_Normal_color() { return get_palette_entry(15); }
    void set_Normal_color(const RGB_Color& c) { set_palette_entry(15, c); }
    RGB_Color get_Select_color() { return get_palette_entry(14); }
    void set_Select_color(const RGB_Color& c) { set_palette_entry(14, c); }
    virtual RGB_Color get_current_color(long) { return get_pal(); }

    // --- editing state -------------------------------------------------------------------------
    /// The cursor editing the line, null when none.
    G3D_Object* get_cursor() const;
    /// The cursor now editing the line (a child the caller inserted).
    void set_cursor(G3D_Object* cursor) { m_cursor = cursor; }
    LinePointCreator* get_cursor_creator() const { return m_cursorCreator; }
    /// Takes the creator; the old one is deleted.
    void set_cursor_creator(LinePointCreator* creator);
    /// The regime of all lines.
    unsigned long get_regime() const override { return LineRegime; }
    /// The regimes in which lines are edited point by point.
    virtual bool used_regime(unsigned long regime) const;
    /// Ends point creation for all lines.
    virtual void fixation() { CreatingLine = 0; }
    static unsigned char create_line() { return CreatingLine; }
    /// Condemns the cursor and takes it out of the line's children.
    void delete_cursor();
    /// Takes the cursor out of the children and forgets it.
    void remove_cursor();
    /// A cursor made by the creator at the position for vertex index, tied
    /// to the neighbours named (left before right); it is not written.
    virtual G3D_Object* create_cursor(const Vector3D& position, long index, unsigned short left,
                                      bool has_left, unsigned short right, bool has_right);
    /// Chooses the neighbours of the cursor that adds (adding non-zero) or
    /// moves vertex b near vertex a, and makes it.
    virtual G3D_Object* cursor_definition(unsigned short a, unsigned char adding, unsigned short b);
    /// A closed line is opened at vertex segment (null comes back); an open
    /// line keeps vertices 0 .. segment - 1 and the clone it returns the
    /// rest, the segment between them gone. The caller inserts the clone.
    virtual Abstract_BrokenLine3D* cut_on_segment(unsigned short segment);
    /// After the confirmation, a clone two pixels aside joins the line's
    /// parent; false when refused.
    bool copy();
    /// The label with its number increased until no object of the scene
    /// has it ("Line009" -> "Line010").
    GString next_free_label();
    /// Offers next_free_label in the "Cut line" box; true when taken.
    bool set_new_label();
    /// The regime of all lines: the cursor goes, the markers follow the
    /// regime, the commands' selection changes.
    void set_regime(unsigned long regime) override;
    /// Focus shows or hides the markers by regime; activating an empty line
    /// starts point creation.
    void set_state(unsigned long bits, unsigned char on) override;
    void mouse_ran_round(const GEvent& event) override;
    /// Hooks of the editing kinds; nothing in the line.
    virtual void insert_cursor(G3D_Object*, unsigned char, unsigned char) {}
    virtual void change_position(G3D_Object*) {}

    // Class-wide state of line editing.
    static Vector3D CreationPoint;
    static unsigned char CreatingLine;
    static unsigned char StartCreationOnActivate;
    static unsigned long LineRegime;

    /// Reasons of the lines' class-wide call-backs; the data is the line.
    enum Reason
    {
        /// set_closed, insert_at_vertex, set_vertex or delete_vertex changed it
        line_changed = 0,
    };

    G_DECLARE_CLASS_CALLBACKS()

    void shut_down() override;
    /// Version 5.
    void write(opstream& os) override;
    /// Versions 0 to 5; more than 65535 vertices are refused.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// Kinds give the stream and the release of their records.
    virtual void write_item(opstream& os, void* record) = 0;
    virtual void* read_item(ipstream& is) = 0;
    /// The release of a record, set by the kind's constructors; records
    /// are owned by the line.
    typedef void (*RecordDeleter)(void* record);
    void set_record_deleter(RecordDeleter deleter) { m_vertices.deleter = deleter; }
    void destroy_segment_length() { m_haveLengths = false; }
    void calculate_length();

private:
    // The vertex records: a collection whose items the line streams.
    class Vertices : public GCollection
    {
    public:
        explicit Vertices(Abstract_BrokenLine3D& line) : GCollection(2, 4, true), line(line) {}
        ~Vertices() override;
        void freeItem(void* item) override;
        void write_item(opstream& os, void* item) override { line.write_item(os, item); }
        void* read_item(ipstream& is) override { return line.read_item(is); }

        Abstract_BrokenLine3D& line;
        RecordDeleter deleter = nullptr;
    };

    void init_options();
    /// The vertex is within 4 pixels of the mouse in x and in y.
    bool vertex_at(const Projector& projector, unsigned short i, const GPoint& mouse);
    bool segment_hit(const Projector& projector, unsigned short segment, const GPoint& mouse);

    Vertices m_vertices;
    GPointer m_cursor;
    float m_totalLength = -1;
    std::vector<float> m_lengths;
    bool m_haveLengths = false;
    unsigned char m_drawPoints = 0;
    unsigned char m_drawLine = 1;
    unsigned char m_closed = 0;
    unsigned short m_vertexToDraw = 0;
    unsigned char m_drawingNearVertex = 0;
    unsigned short m_segmentToDraw = 1;
    unsigned char m_drawingSegment = 0;
    LinePointCreator* m_cursorCreator;
};
