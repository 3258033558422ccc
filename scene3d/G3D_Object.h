// G3D_Object: the base of everything that stands in a scene. A node of the
// responder tree, an animatable object, and a placement in its parent: a
// local matrix, a centre (pivot), and two tracks that drive them. Changes
// are raised on one class-wide call-back list (enum Reason).
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/CallBack.h"
#include "gui/responders/GResponder.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RendererType.h"

#include <atomic>

class GCursor;
class GRect;
class PixelMap;
class GRenderer;
class RenderingQueue;

/// Rotation and scale of an object about its centre; keys have no shift.
using G3D_RotScaleTrack = OwnerBoundTrack<GMatrix3DAnimationTrack, G3D_Object>;
/// Position of an object's centre in its parent's coordinates.
using G3D_PositionTrack = OwnerBoundTrack<GVector3DAnimationTrack, G3D_Object>;

class G3D_Object : public GResponder, public GAnimatableObject
{
public:
    using RendererType = ::RendererType;

    enum : unsigned char
    {
        flGrabbingInput = 0x01,
        flAuxiliary = 0x02,
        flNotCorrectBBox = 0x04,
        flDrawWithTrajectory = 0x08,
    };

    /// Reasons of the class-wide call-backs, with the data each passes.
    enum Reason
    {
        object_shut_down = 0,       ///< shut_down; the object
        scene_contents_deleted = 1, ///< the document empties its scene; G3D_Scene**
        display_changed = 2,        ///< set_state touching bit 0x1000; the object
        child_inserted = 3,         ///< insert_before, notifying silent_insert; the child
        child_removed = 4,          ///< remove, notifying silent_remove; RemoveInfo*
        regime_changed = 5,         ///< set_regime, when it changed; RegimeInfo*
        label_changed = 6,          ///< set_label, when it changed; the object
        matrix_changed = 7,         ///< set_loc_matr, when it changed; the object
        center_changed = 8,         ///< set_center; the object
        /// A command on the object was done, undone or redone (its selector
        /// item raises it); G3D_Object**.
        command_done = 9,
        /// The scene document read a project whole; the scene (G3D_Scene*).
        /// Far above the numbers plug-ins listen to, so that none takes it
        /// for one of theirs.
        project_read = 0x100,
    };

    struct RemoveInfo
    {
        G3D_Object* child;
        G3D_Object* former_parent;
    };
    struct RegimeInfo
    {
        G3D_Object* object;
        unsigned long old_regime;
        unsigned long new_regime;
    };

    G3D_Object();
    /// Copies the responder part, the local matrix and the flags; tracks,
    /// centre and modifiers start afresh, with a new uid.
    G3D_Object(const G3D_Object& other);
    ~G3D_Object() override;

    /// hide, the responder's shut_down, then object_shut_down.
    void shut_down() override;
    /// Destroys the object at the next idle pass.
    void suspended_destruction() { condemn(); }

    unsigned long uid() const { return m_uid; }
    unsigned long gl_get_uid() const { return m_uid; }
    /// Objects made only for a preview belong to the preview view port.
    int isForPreview() const { return m_forPreview; }
    void isForPreview(int flag) { m_forPreview = flag; }

    // --- placement --------------------------------------------------------------------
    virtual Matrix3D get_loc_matr() const { return m_locMatr; }
    /// Notifies (message 512/8248, children, matrix_changed) when the matrix
    /// changes.
    virtual void set_loc_matr(const Matrix3D& m);
    /// Message 512/8248 with this object as data, then the children.
    virtual void loc_matr_changed(G3D_Object* origin);
    /// Stores m without notification; no scale below 1e-9 is kept.
    virtual void assign_loc_matr(const Matrix3D& m);
    virtual void add_loc_matr(const Matrix3D& m);
    virtual void add_loc_shift(const Vector3D& v);

    Matrix3D make_global() const;
    Matrix3D make_local() const { return make_global().inversed(); }
    /// Maps this object's coordinates into other's.
    Matrix3D transform_to(const G3D_Object& other) const;
    Vector3D get_shift_vector() const;
    Matrix3D get_rot_scale_loc_matr() const;
    Matrix3D construct_loc_matr(const Matrix3D& r, const Vector3D& p) const;
    void set_shift_vector(const Vector3D& p);
    void set_rot_scale_loc_matr(const Matrix3D& r);
    Matrix3D get_loc_matr_for_frame(long frame);

    /// The pivot, no longer automatic; one that is not finite is refused.
    void set_center(const Vector3D& c);
    virtual Vector3D get_center();
    virtual Vector3D v_get_center();
    bool center_is_automatic() const { return m_autoCenter != 0; }
    virtual GBox bounding_box();
    virtual Vector3D location();
    virtual void locate(const Vector3D& target, const Vector3D& second);
    /// A flat picture of the object for the rectangle, owned by the caller;
    /// null when the object has none.
    virtual PixelMap* get_2D_representation(const GRect&) { return nullptr; }
    GBasicBox get_bounds(const Matrix3D& m);
    GBasicBox get_bounds() { return get_bounds(Matrix3D::gHI); }
    GBasicBox get_deep_bounds(const Matrix3D& m);
    GBasicBox get_deep_bounds() { return get_deep_bounds(Matrix3D::gHI); }
    G3D_Object* at(long i) const;

    // --- tracks -----------------------------------------------------------------------
    G3D_RotScaleTrack& get_rot_scale_track() { return m_rotScaleTrack; }
    G3D_PositionTrack& get_position_track() { return m_positionTrack; }
    void go_to_frame(long frame, GAnimationTrack::Field field) override;
    /// Its placement, which a refused frame change puts back.
    bool keep_place(Matrix3D& place) const override;
    void restore_place(const Matrix3D& place) override;
    /// Its label.
    const char* fault_name() const override;
    /// Moves the position keys so that the world placement stays when the
    /// pivot moves from old to new.
    void update_track_with_new_center(const Vector3D& oldCenter, const Vector3D& newCenter);
    /// Splits an old single track of whole matrices into rotation/scale and
    /// position tracks.
    void devide_lock_matr_track();

    // --- labels, states, regimes, colours ---------------------------------------------
    /// The state bit of an object being dragged (set by its `G3D_Dragger`).
    static constexpr unsigned long StateDragged = 0x80;
    void set_label(const char* label) override;
    void set_state(unsigned long bits, unsigned char on) override;
    uint16_t Priority() override { return 0x4000; }
    void set_current(GResponder*) override {}
    RGB_Color get_pal() { return GResponder::get_pal((get_options() & 0x40) ? 14 : 15); }
    RGB_Color get_pal(long index) { return GResponder::get_pal(index); }
    RGB_Color get_default_color(long index) override;
    RGB_Color get_color(RGB_Color c) override;

    void auxiliary(bool on) { set_flag(flAuxiliary, on); }
    void draw_with_trajectory(bool on) { set_flag(flDrawWithTrajectory, on); }
    bool grabbing_input() const { return (m_flags & flGrabbingInput) != 0; }
    bool auxiliary() const { return (m_flags & flAuxiliary) != 0; }
    bool notCorrectBBox() const { return (m_flags & flNotCorrectBBox) != 0; }
    bool draw_with_trajectory() const { return (m_flags & flDrawWithTrajectory) != 0; }
    unsigned char get_flags() const { return m_flags; }
    void grab_input() {}
    void add_grab_input() {}
    void remove_grab_input() {}
    void grabbing_input(bool) {}
    void draw_view() {}
    static GCollection* InputGrabbedBy() { return nullptr; }

    // --- drawing ----------------------------------------------------------------------
    // Renderer types: scene3d/viewbase/RendererType.h. Drawing flags: 1 the
    // sub-objects too, 2 also when hidden. Rendering threads call do_draw
    // and do_collect_objects_for_draw on the shared scene: these only read
    // the object; the display-list bookkeeping is kept in each renderer's
    // storage.
    enum : unsigned
    {
        dfSubobjects = 1,
        dfHidden = 2,
    };
    /// Bounding boxes: the box; nothing for other types here.
    virtual void draw(GRenderer& renderer, RendererType type);
    /// The OpenGL path (the types IsDrawnByOpenGL).
    virtual void hw_draw(GRenderer& renderer, RendererType type);
    virtual int gl_get_priority() { return 100; }
    /// Builds the object's display list when the renderer needs a new one.
    virtual bool gl_create_list(GRenderer& renderer, RendererType type);
    /// Drops the object's display list in every view port.
    virtual void gl_invalidate_lists();
    virtual void gl_draw_list(GRenderer& renderer);
    virtual void gl_draw(GRenderer& renderer) {}
    /// True (and noted as built) when the renderer has no list of the
    /// object's present geometry.
    virtual bool gl_need_rebuild_list(GRenderer& renderer);
    virtual bool gl_before_draw_list(GRenderer& renderer) { return true; }
    virtual void gl_post_draw_list(GRenderer& renderer) {}
    virtual void gl_init_material(GRenderer& renderer) {}
    virtual bool gl_list_enabled(RendererType type) { return type == RendererType::OpenGL; }
    /// The geometry changed: display lists are rebuilt at the next drawing.
    void gl_set_dirty() { m_listVersion.fetch_add(1, std::memory_order_relaxed); }
    RendererType last_renderer_type() const
    {
        return m_lastRendererType.load(std::memory_order_relaxed);
    }
    virtual void draw_trajectory(GRenderer& renderer);
    virtual void collect_subobjects_for_draw(RenderingQueue& queue, GRenderer& renderer,
                                             RendererType type, unsigned flags);
    virtual void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer,
                                          RendererType type, unsigned flags);
    virtual void do_draw(GRenderer& renderer, RendererType type, unsigned flags);
    virtual void draw_subobjects(GRenderer& renderer, RendererType type, unsigned flags);
    void do_collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                     unsigned flags);
    /// True when the object's own queue element draws nothing for `type`
    /// and its sub-objects are collected in the plain order: a rendering
    /// may then pass the object by and visit its children only. A class
    /// answers for itself alone, never for a subclass (false here).
    virtual bool element_draws_nothing(RendererType type) const;
    /// The track's path over the global controller's frames, in world
    /// coordinates of `object` (identity without one); keys marked.
    static void DrawMatrixTrack(GRenderer& renderer, G3D_Object* object,
                                GMatrix3DAnimationTrack& track, RGB_Color color);
    static void DrawVectorTrack(GRenderer& renderer, G3D_Object* object,
                                GVector3DAnimationTrack& track, RGB_Color color);

    // --- picking, events, dragging ----------------------------------------------------
    /// Under the mouse: through a child for a group, else within 4 pixels
    /// of a visible edge of the bounding box.
    virtual bool in(const Projector& projector, const GPoint& mouse);
    /// The displayed child under the mouse (the current child first).
    virtual G3D_Object* findVisitedObject(const Projector& projector, const GPoint& mouse);
    void handle_event(GEvent& event) override;
    void mouse_ran_round(const GEvent& event) override;
    void mouse_shape(GEvent& event, const GCursor* cursor);
    void mouse_shape(GEvent& event, int type);
    void drag3D(GEvent& event, int flag);
    virtual G3D_Dragger* start_drag3D(GEvent& event);
    virtual void when_3D_dragged(Projector& projector, const GPoint& from, const GPoint& to) {}
    static G3D_Dragger* GetDragger() { return gDragger; }
    static void SetDragger(G3D_Dragger* dragger) { gDragger = dragger; }
    /// The standard cursors by type (1 to 29); the arrow for others.
    static const GCursor* GetGCursor(int type);

    // --- showing ----------------------------------------------------------------------
    /// Clears state bit 0x1 (a selectable object also stops being its
    /// parent's current child).
    virtual void hide();
    virtual void show();

    // --- children ---------------------------------------------------------------------
    bool insert_before(GResponder* child, GResponder* before) override;
    /// Without the insert checks; with notify, child_inserted (child_removed)
    /// is raised.
    bool silent_insert(GResponder* child, bool notify);
    bool silent_remove(GResponder* child, bool notify);
    using GResponder::silent_insert;
    using GResponder::silent_remove;
    bool remove(GResponder* child) override;
    virtual bool can_insert(const GMetaClass* objectClass) const;
    /// The children inserted now come from this object's record.
    bool reading_children() const { return m_readingChildren; }
    virtual bool pre_insert(G3D_Object* child);
    bool can_insert_object(const GMetaClass* objectClass) const;
    bool pre_insert_object(G3D_Object* child);
    G3D_Object* getLastVisitedByMouse() const { return m_lastVisited; }

    // --- modifiers --------------------------------------------------------------------
    virtual void attach_modifier(ExternalObjectModifier* m);
    virtual void detach_modifier(ExternalObjectModifier* m);
    G3D_Modifiers_List& get_modifiers() { return m_modifiers; }
    bool apply_modifiers();
    void setup_modifiers();

    // --- streams ----------------------------------------------------------------------
    /// The responder's part, byte 9, matrix, children, flags, rotation/scale
    /// track, automatic-centre word, centre, position track, modifiers.
    void write(opstream& os) override;
    /// Versions 0 to 9.
    void read(ipstream& is) override;

    // --- class-wide -------------------------------------------------------------------
    static G3D_Scene* Scene() { return gScene; }
    static void SetScene(G3D_Scene* scene) { gScene = scene; }
    static Projector* PointedViewport() { return gPointedViewport; }
    static void PointedViewport(Projector* p) { gPointedViewport = p; }
    static RendererType WhatAutomaticRedraw() { return gAutomaticRedraw; }
    static void WhatAutomaticRedraw(RendererType type) { gAutomaticRedraw = type; }
    G_DECLARE_CLASS_CALLBACKS()
    /// The uid the next object gets, less one.
    static unsigned long IdCounter() { return m_gl_id_counter; }

    /// The bare object that the class builder makes before read.
    explicit G3D_Object(StreamableInit);

    G_DECLARE_META()

protected:
    void set_regime(unsigned long regime) override;
    void set_flag(unsigned char bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
    /// The scene as a plain object (null without one).
    static G3D_Object* SceneObject();

    G3D_RotScaleTrack m_rotScaleTrack{
        *this, "G3D_Object_m_loc_matr_track",
        TrackAccessors<&G3D_Object::get_rot_scale_loc_matr, &G3D_Object::set_rot_scale_loc_matr>()};
    G3D_PositionTrack m_positionTrack{
        *this, "G3D_Object_m_position_track",
        TrackAccessors<&G3D_Object::get_shift_vector, &G3D_Object::set_shift_vector>()};
    // Raised by every change of geometry; renderers note the version their
    // list was built from.
    std::atomic<unsigned long> m_listVersion{1};
    unsigned long m_uid;
    std::atomic<RendererType> m_lastRendererType{RendererType::BoundingBoxes};
    int m_forPreview = 0;
    Matrix3D m_locMatr;
    G3D_Object* m_lastVisited = nullptr;
    Vector3D m_center;
    unsigned char m_autoCenter = 1;
    unsigned char m_flags = 0;
    G3D_Modifiers_List m_modifiers;

private:
    static unsigned long NewUid();

    // Set while read() reads the children: a child record of a responder
    // that is no scene object makes the record damaged.
    bool m_readingChildren = false;
    bool m_foreignChild = false;

    static unsigned long m_gl_id_counter;
    static G3D_Scene* gScene;
    static Projector* gPointedViewport;
    static RendererType gAutomaticRedraw;
    static G3D_Dragger* gDragger;
};

/// Drags an object in 3-D: mouse moves become when_3D_dragged calls with a
/// copy of the view port's projector in the object's world coordinates.
class G3D_Dragger : public GObject
{
public:
    G3D_Dragger(G3D_Object* object, const Projector& projector, const GEvent& event);
    ~G3D_Dragger() override;

    virtual void handle_event(GEvent& event);
    /// Ends the drag and condemns the dragger.
    virtual void stop_dragging(bool accept);
    virtual void when_3D_dragged(const GPoint& from, const GPoint& to);

    G3D_Object* object() const { return m_object; }
    GEvent::GEventType end_mask() const { return m_endMask; }
    void end_mask(GEvent::GEventType mask) { m_endMask = mask; }

    G_DECLARE_META()

protected:
    Projector m_projector;
    int32_t m_lastX;
    int32_t m_lastY;
    GEvent::GEventType m_endMask = 1;
    G3D_Object* m_object;
};
