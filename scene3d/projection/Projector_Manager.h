// Projector_Manager: a scene object that carries one view (projection
// centre, view target, field of view, image height, aspect ratio, roll).
// Cameras and the 3-D lights derive from it. Changes and the cameras'
// frames are raised on one class-wide call-back list (enum Reason).
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "gui/responders/GEvent.h"
#include "scene3d/Freshener.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/module/Forward.h"
#include "scene3d/projection/ViewTarget.h"

/// The track of the projection centre.
using ProjectorCenterTrack = OwnerBoundTrack<GVector3DAnimationTrack, Projector_Manager>;

class Projector_Manager : public G3D_Object, public virtual Freshener
{
public:
    /// Drag regimes (command identifiers).
    enum : unsigned long
    {
        RegimeMove = 17001,
        RegimeRoll = 17002,
        RegimeFOV = 17003,
        RegimeDolly = 17004,
        RegimePersp = 17005,
    };
    /// The largest view angle, 179.9 degrees.
    static const double MaxRasterAngle;

    Projector_Manager();
    Projector_Manager(const Vector3D& center, const Vector3D& target, float careen,
                      float raster_angle, float height);
    explicit Projector_Manager(StreamableInit init);
    ~Projector_Manager() override;

    void shut_down() override;
    void read(ipstream& is) override;
    void write(opstream& os) override;
    /// A press on the selected object starts the drag of the regime, with
    /// the closed hand to move and the cross for the view regimes.
    void handle_event(GEvent& event) override;
    /// Selected: the open hand to move, the target for the view regimes;
    /// with its target focused, the shape of the focus part.
    void mouse_ran_round(const GEvent& event) override;
    void set_regime(unsigned long regime) override { G3D_Object::set_regime(regime); }
    void set_state(unsigned long bits, unsigned char on) override;
    void set_label(const char* label) override;
    void object_modified() override;
    bool in(const Projector& projector, const GPoint& mouse) override;
    /// Roll, field of view, dolly, perspective and the target's regime.
    static bool ViewRegime(unsigned long regime);
    /// Every drag starts from the state saved here.
    G3D_Dragger* start_drag3D(GEvent& event) override;
    void when_3D_dragged(Projector& projector, const GPoint& from, const GPoint& to) override;
    void draw(GRenderer& renderer, RendererType type) override;
    void hide() override;
    void show() override;
    void set_loc_matr(const Matrix3D& m) override;
    void loc_matr_changed(G3D_Object* origin) override;
    GBox bounding_box() override;
    Vector3D location() override;
    void locate(const Vector3D& target, const Vector3D& second) override;

    virtual ViewTarget* create_ViewTarget(const Vector3D& position);
    virtual void set_ViewTargetObject(ViewTarget* target);
    virtual bool used_status_line_command(unsigned long command);
    virtual void target_changed_focus_state(bool focused);
    virtual void set_focus_distance(float d);
    virtual void set_careen(float c);
    virtual void set_height(float h);
    virtual void set_aspect_ratio(float r);
    virtual void set_raster_angle(float a);
    virtual void set_width(float w);
    Vector3D get_center() override;
    virtual float get_focus_distance();
    virtual void TargetDragStart() {}
    virtual void TargetDragFinish();
    virtual void TargetDragging() {}
    virtual void DragStateSave(GEvent& event);
    virtual void DragStateRestore();
    virtual void echo_changes();
    virtual void modify_tracks();
    virtual void update_dependencies() {}
    virtual float CalcFOV(float focus, float height, float aspect);
    virtual Vector3D get_local_center_simple() { return m_local_center; }
    virtual void set_local_center_simple(const Vector3D& c) { m_local_center = c; }
    virtual void draw_unselected(GRenderer&) {}
    /// The open hand over the eye (part 1), the cross over parts 2 and 3,
    /// the hand over 4 and 5.
    virtual void focus_in_target_shape(const GEvent& event);
    virtual void set_local_center(const Vector3D& c) { m_local_center = c; }
    virtual void set_local_dir(const Vector3D& d);
    virtual void DragMove(Projector& p, GPoint now, GPoint);
    virtual void DragRoll(Projector& p, GPoint now, GPoint);
    virtual void DragFOV(Projector& p, GPoint now, GPoint);
    virtual void DragDolly(Projector& p, GPoint now, GPoint);
    virtual void DragPersp(Projector& p, GPoint now, GPoint);
    /// Follows a view port that looks through this object.
    virtual void fresh(Projector* p);

    /// A view port that looks through this object moved.
    void refresh(WorldViewPort* viewport) override;

    // Plain accessors.
    bool get_show_cone() const { return m_show_cone; }
    void set_show_cone(bool b) { m_show_cone = b; }
    bool get_mode() const { return m_mode; }
    void set_mode(bool b) { m_mode = b; }
    bool get_recurse_event() const { return m_recurse_event; }
    void set_recurse_event(bool b) { m_recurse_event = b; }
    bool get_targeted() const { return m_targeted; }
    float get_aspect_ratio() const { return m_aspect_ratio; }
    float get_height() const { return m_height; }
    float get_careen() const { return m_careen; }
    float get_raster_angle() const { return m_raster_angle; }
    const Vector3D& get_up() const { return m_up; }
    ViewTarget* target() const { return m_target.get(); }
    /// Lets go of the target without destroying it.
    void forget_target() { m_target = nullptr; }
    int get_focus_part() const { return m_focus_part; }

    // Derived quantities, in scene coordinates.
    Vector3D get_target();
    Vector3D get_dir() { return get_target() - get_center(); }
    Vector3D get_eye();
    float get_width() const { return m_height / m_aspect_ratio; }
    Vector3D wsc_up_calculation() { return CalcUp(m_careen, get_dir()); }
    Vector3D get_local_eye();
    Vector3D get_local_center();
    Vector3D get_local_dir();
    Vector3D get_local_up();

    void set_up(const Vector3D& u);
    void recalculate_up() { set_up(wsc_up_calculation()); }
    void set_local_up(const Vector3D& u);
    void set_center(const Vector3D& c);
    void set_target(const Vector3D& p);
    void set_dir(const Vector3D& d);
    void set_targeted(bool b);

    // Track setters take doubles.
    void track_set_raster_angle(double v) { set_raster_angle(float(v)); }
    double track_get_raster_angle() const { return m_raster_angle; }
    void track_set_height(double v) { set_height(float(v)); }
    double track_get_height() const { return m_height; }
    void track_set_careen(double v) { set_careen(float(v)); }
    double track_get_careen() const { return m_careen; }

    GVector3DAnimationTrack& center_track() { return m_center_track; }
    GDoubleAnimationTrack& raster_angle_track() { return m_raster_angle_track; }
    GDoubleAnimationTrack& height_track() { return m_height_track; }
    GDoubleAnimationTrack& careen_track() { return m_careen_track; }

    static Vector3D CalcUp(double angle, const Vector3D& dir);
    static double CalcHeight(double distance, double angle);
    static float CalcFocusLen(float angle, float height);

    /// Reasons of the class-wide call-backs, with the sender each passes.
    enum Reason
    {
        parameter_changed = 0,   ///< a parameter changed, object_modified; the manager
        cone_changed = 1,        ///< hot spot, fall-off or cone of a light; the light
        part_begins = 2,         ///< a camera starts a part of a frame; Camera::PartInfo*
        output_check_failed = 3, ///< an output check failed; the camera, or null
        frame_finished = 4,      ///< a camera finished a frame; the camera
        outputs_checking = 5,    ///< a camera's outputs are about to be checked; the camera
    };

    G_DECLARE_CLASS_CALLBACKS()

    G_DECLARE_META()

protected:
    bool focused_in() const { return get_state(0x40) || m_target_focused; }
    /// The regime of drags; Camera shares one among all cameras.
    void init_fields();

    ProjectorCenterTrack m_center_track;
    using DoubleTrack = OwnerBoundTrack<GDoubleAnimationTrack, Projector_Manager>;
    DoubleTrack m_raster_angle_track;
    DoubleTrack m_height_track;
    DoubleTrack m_careen_track;
    int m_focus_part = 0;
    bool m_target_focused = false;
    Vector3D m_local_center;
    TGPointer<ViewTarget> m_target;
    float m_height = 0.1f;
    float m_aspect_ratio = 1.0f;
    float m_careen = 0;
    Vector3D m_up{0, 0, 1};
    bool m_show_cone = true;
    float m_raster_angle = 0;
    bool m_mode = false;
    bool m_recurse_event = false;
    bool m_targeted = true;

    struct DragState
    {
        Vector3D local_center;
        int x = 0, y = 0;
        float careen = 0, raster_angle = 0, height = 0;
        Vector3D dir, unit_dir, up, target;
        GEvent event;
        ShiftState shift = 0;
    } m_drag;

private:
    static void MovieClockMoved(GCallBackReason, void* sender, void* data);
};
