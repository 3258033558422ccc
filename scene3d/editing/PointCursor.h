// Cursors: small scene objects the user moves with the mouse to show a
// position. A point cursor is picked up by a click, follows the mouse until
// the next click and reports acceptance (Enter, Space, a double click) or
// cancellation (its Esc key, the right button) through its virtual hooks.
// Line cursors add a second end, pulled lines draw rubber bands from fixed
// anchors, and the add-point cursor tells its owner line where a new point
// goes (broadcast 1003 on acceptance, 5035 on cancellation).
#pragma once

#include "base/GCollection.h"
#include "scene3d/SimpleObjects.h"

class PointCursor : public Point3D
{
public:
    /// Messages a cursor answers and sends.
    enum : unsigned long
    {
        kCmdAccept = 1004,
        kCmdCancel = 5103,
        kStartDragAt = 1019, // broadcast; data points to two ints (x, y)
        kAccepted = 1003,    // broadcast to the owner; data is the cursor
        kCancelled = 5035,   // broadcast to the owner; data is the cursor
    };
    /// The broadcast kind of these messages.
    static const GEvent::GEventType kBroadcastKind = 0x400;
    /// A mouse-down whose mouse.word4 (the click count) is 2 is a double click.
    static bool IsDoubleClick(const GEvent& event) { return event.mouse.word4 == 2; }

    PointCursor();
    PointCursor(const Vector3D& position, const RGB_Color& color);
    explicit PointCursor(StreamableInit init) : Point3D(init) {}
    ~PointCursor() override;

    void shut_down() override;
    void read(ipstream& is) override;
    void write(opstream& os) override;
    void handle_event(GEvent& event) override;
    void mouse_ran_round(const GEvent& event) override;
    G3D_Dragger* start_drag3D(GEvent& event) override;
    /// Moves the cursor by the displacement between the two pixels at its depth.
    void when_3D_dragged(Projector& projector, const GPoint& to, const GPoint& from) override;
    /// The OpenGL types: a cross parallel to the screen.
    void draw(GRenderer& renderer, RendererType type) override;
    /// Cursors move all the time: drawn directly, never from a list, and
    /// after the scene's surfaces.
    bool gl_list_enabled(RendererType) override { return false; }
    void gl_draw(GRenderer& renderer) override { draw(renderer, RendererType::OpenGL); }
    int gl_get_priority() override { return 90; }

    virtual void draw_on_new_local_position(const Vector3D& v);
    /// Applies a displacement in the cursor's own coordinates.
    virtual void do_local_shift(const Vector3D& v);
    /// The user accepted the position.
    virtual void get_cursor_position() {}
    /// The pixel clamped to the pointed view port.
    virtual GPoint cursor_new_position(GPoint pixel);
    /// The user cancelled: hides and condemns the cursor.
    virtual void cancel();

    unsigned char get_flags() const { return m_cursorFlags; }
    void set_flags(unsigned char f) { m_cursorFlags = f; }
    uint16_t get_Enter() const { return m_enter; }
    void set_Enter(uint16_t key) { m_enter = key; }
    uint16_t get_Esc() const { return m_esc; }
    void set_Esc(uint16_t key) { m_esc = key; }

    G_DECLARE_META()

protected:
    /// The cross of half size 2 pixels (scaled by depth) at the origin.
    void draw_cross(GRenderer& renderer, const RGB_Color& color);
    /// The drawing colour from the object selector; false when not drawn.
    bool cursor_color(RGB_Color& out);
    void accept_event(GEvent& event);
    void cancel_event(GEvent& event);

    unsigned char m_cursorFlags = 0;
    uint16_t m_enter = 0;
    uint16_t m_esc = 0;
};

class LineCursor : public PointCursor
{
public:
    LineCursor();
    LineCursor(const Vector3D& otherEnd, const Vector3D& position, bool bothEnds);
    explicit LineCursor(StreamableInit init) : PointCursor(init) {}
    ~LineCursor() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;
    bool in(const Projector& projector, const GPoint& mouse) override;
    void when_3D_dragged(Projector& projector, const GPoint& to, const GPoint& from) override;
    /// The other end keeps its place.
    void do_local_shift(const Vector3D& v) override;
    void draw(GRenderer& renderer, RendererType type) override;
    GBox bounding_box() override;

    /// Exchanges the cursor's point and the other end; twice is no change.
    void swap_ends();
    const Vector3D& get_other_end() const { return m_otherEnd; }
    void set_other_end(const Vector3D& v) { m_otherEnd = v; }

    /// The last hit test found the second end.
    static unsigned char transposed;

    G_DECLARE_META()

private:
    Vector3D m_otherEnd;
};

class PulledLines : public PointCursor
{
public:
    PulledLines();
    /// Lines from the anchors of a collection that stays the caller's.
    PulledLines(const Vector3D& position, TGCollection<Vector3D>* anchors);
    /// Lines from copies of the points.
    PulledLines(const Vector3D& position, unsigned count, const Vector3D* points);
    explicit PulledLines(StreamableInit init) : PointCursor(init) {}
    ~PulledLines() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;
    void draw(GRenderer& renderer, RendererType type) override;
    GBox bounding_box() override;

    TGCollection<Vector3D>* anchors() const { return m_anchors; }
    bool owns_anchors() const { return m_ownsAnchors != 0; }

    G_DECLARE_META()

private:
    int m_ownsAnchors = 0;
    TGCollection<Vector3D>* m_anchors = nullptr;
};

class AddPointCursor : public PulledLines
{
public:
    AddPointCursor();
    AddPointCursor(const Vector3D& position, long index, unsigned count, const Vector3D* anchors);
    explicit AddPointCursor(StreamableInit init) : PulledLines(init) {}
    ~AddPointCursor() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;
    /// When the owner lives and bit 0x800 was cleared, the owner takes the
    /// selection back.
    void set_state(unsigned long bits, unsigned char on) override;
    /// Broadcast 1003 to the owner.
    void get_cursor_position() override;
    /// Broadcast 5035 to the owner, then condemned.
    void cancel() override;
    virtual void after_drag3D(GEvent&, unsigned short) {}

    long get_index() const { return m_index; }

    G_DECLARE_META()

private:
    int32_t m_index = 0;
};

/// Moves a point cursor: it follows the mouse without a button held from
/// the click that picked it up to the click that drops it.
class PointCursorDragger : public G3D_Dragger
{
public:
    PointCursorDragger(G3D_Object& cursor, Projector& projector, GEvent& event);
    ~PointCursorDragger() override;

    void handle_event(GEvent& event) override;
    void stop_dragging(bool accept) override;

    const GPoint& start_pixel() const { return m_startPixel; }
    const GPoint& cursor_pixel() const { return m_cursorPixel; }

    G_DECLARE_META()

private:
    void cancel_drag();

    GPoint m_startPixel;
    GPoint m_cursorPixel;
};
