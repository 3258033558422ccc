// Manipulators: boxes around an object (or a set of objects) with which the
// user moves, rotates and scales it in a view port. Only the manipulator's
// own matrix changes while it is dragged; accepting hands the matrix to the
// object in one step, cancelling leaves the object as it was.
//
// A `Manipulator` is a `Box3D` around an object carrying a copy of its matrix; drags
// (`ManipulatorDragger`) and keys change only the manipulator's matrix, `accept` hands it to the
// object (and to its animation tracks through the global controller), `cancel` and Esc leave the
// object alone, Esc inside a drag restores the drag's start. The regime (move 18001, scale 1075,
// rotate 1074) is shared by all manipulators and limited by each one's modification mask. Drag
// steps never divide by a box edge under 1e-12, a non-finite depth factor counts as 1, and keyboard
// moves use the pointed view port (the first one when none is). A `GroupManipulator` owns its list
// and holds the objects weakly; its record's object count is checked against the stream. The cursor
// check of `mouse_shape_in` is left out.
#pragma once

#include "base/CallBack.h"
#include "base/GCollection.h"
#include "scene3d/SimpleObjects.h"

#include <memory>
#include <vector>

class Projector;

/// Keyboard steps shared by all manipulators: pixels per move key, factors
/// per scale key, degrees per rotate key.
struct ManipulatorParametres
{
    static Vector3D Move;
    static Vector3D Scale;
    static Vector3D Rotate;
};

class Manipulator : public Box3D
{
public:
    enum Regime : unsigned long
    {
        MoveRegime = 18001,
        ScaleRegime = 1075,
        RotateRegime = 1074,
    };
    enum ShiftModes
    {
        X_Shift = 0,
        Y_Shift,
        Z_Shift,
        XY_Shift,
        XZ_Shift,
        YZ_Shift,
        Free_Shift,
    };
    typedef ShiftModes ScaleModes;
    enum RotateModes
    {
        X_Rotate = 0,
        Y_Rotate,
        Z_Rotate,
    };
    /// Modification mask bits.
    enum : uint16_t
    {
        MoveX = 0x001,
        MoveY = 0x002,
        MoveZ = 0x004,
        RotateX = 0x008,
        RotateY = 0x010,
        RotateZ = 0x020,
        ScaleX = 0x040,
        ScaleY = 0x080,
        ScaleZ = 0x100,
        UniformOnly = 0x200,
        DefaultMask = 0xFDFF,
    };
    /// Call-back reasons; the data is the manipulator.
    enum : int
    {
        Shifted = 0,
        Scaled = 1,
        Rotated = 2,
        Accepted = 3,
        Cancelled = 4,
        RegimeChanged = 5,
        ObjectModified = 6,
    };

    Manipulator(G3D_Object* object, bool drag_flag);
    Manipulator(const GBox& box, bool drag_flag);
    explicit Manipulator(StreamableInit init);
    ~Manipulator() override;

    void shut_down() override;
    /// Version 1 after the box: object, drag flag, old matrix, mask.
    void write(opstream& os) override;
    /// Versions 0 and 1 (0 has no mask: 0xFDFF).
    void read(ipstream& is) override;
    void handle_event(GEvent& event) override;
    void mouse_ran_round(const GEvent& event) override;
    /// The shape only when the cursor, seen through the first view port,
    /// lies on a ray that meets the manipulator's box.
    void mouse_shape_in(GEvent& event, int shape);
    bool valid(unsigned long regime) override { return valid_const(regime); }
    bool valid_const(unsigned long regime) const;
    unsigned long get_regime() const override { return gRegime; }
    /// Always: the manipulator takes every mouse event of its view port.
    bool in(const Projector& projector, const GPoint& mouse) override;
    G3D_Dragger* start_drag3D(GEvent& event) override;
    /// Move, rotate or scale by one mouse step (current, previous pixel).
    void when_3D_dragged(Projector& projector, const GPoint& current,
                         const GPoint& previous) override;
    void draw(GRenderer& renderer, RendererType type) override;
    /// Keeps the matrix before the change as the previous step.
    void set_loc_matr(const Matrix3D& m) override;

    virtual void shift_dragger(Projector& projector, const GPoint& current, const GPoint& previous);
    virtual void grow_dragger(Projector& projector, const GPoint& current, const GPoint& previous);
    virtual void rotate_dragger(Projector& projector, const GPoint& current,
                                const GPoint& previous);
    virtual void accept();
    virtual void cancel();
    virtual void rotation_params(const GPoint& current, const GPoint& previous, Vector3D& centre,
                                 Vector3D& axis, double& angle);
    virtual void modify_object();

    /// Scales for a drag step s in the manipulator's frame by the present
    /// scale mode; an edge under 1e-12 is not scaled.
    void grow_by(const Vector3D& s);
    /// Keyboard move by view-port pixels.
    void shift(long dx, long dy, long dz);
    void uniscale(float k) { scale(k, k, k); }
    void uniscale(const Vector3D& v) { scale(v.x, v.y, v.z); }
    void rotate_around_axis(const Vector3D& axis);
    static double get_rotation_angle() { return 3.14159265358979323846 / 180.0; }
    static double get_rotation_angle(const Vector3D& axis);
    static Vector3D get_shift_value() { return ManipulatorParametres::Move; }
    static Vector3D get_zoom_vector() { return ManipulatorParametres::Scale; }
    static double get_zoom_value() { return 2; }
    /// 1 in a parallel view; in perspective the world size of a pixel at
    /// the manipulator's depth over that at the view plane (1 when not
    /// finite).
    double depth_factor(const Projector& projector);

    void enable_modification(uint16_t mask);
    uint16_t enabled_modification() const { return m_mask; }
    /// The object's own mask (message 1024/1258), 0xFDFF when none answers.
    static uint16_t ask_enable_mask(GResponder* object);

    void SetShiftMode(ShiftModes m) { m_shiftMode = m; }
    ShiftModes GetShiftMode() const { return m_shiftMode; }
    void SetScaleMode(ScaleModes m) { m_scaleMode = m; }
    ScaleModes GetScaleMode() const { return m_scaleMode; }
    void SetRotateMode(RotateModes m) { m_rotateMode = m; }
    RotateModes GetRotateMode() const { return m_rotateMode; }

    G3D_Object* get_object() const { return m_object.get(); }
    const Matrix3D& get_old_loc_matr() const { return m_oldLocMatr; }
    const Matrix3D& get_previous_step_loc_matr() const { return m_previousStep; }
    Projector* get_pointed_projector() const { return m_pointedProjector; }
    bool get_drag_flag() const { return m_dragFlag != 0; }

    static void modify_object_location_matrix(Manipulator& manipulator, G3D_Object* object);
    /// The regime the manipulators share; set by change_regime.
    static unsigned long Regime() { return gRegime; }
    /// Selects the object's owners from the outermost one without the
    /// responder state 0x40 inwards, then the object.
    static void SelectWithOwners(G3D_Object* object);

    G_DECLARE_CLASS_CALLBACKS()

    G_DECLARE_META()

protected:
    void set_regime(unsigned long regime) override;
    RGB_Color getColor(GBox::Vertex a, GBox::Vertex b) override;
    virtual void shift(const Vector3D& v);
    virtual void rotate(const Vector3D& centre, const Vector3D& axis, double angle);
    virtual void scale(double sx, double sy, double sz);
    /// Selects the object's parent chain from the top, then the object.
    void select_object();

private:
    void init(bool hasObject);
    void key(GEvent& event);
    void switch_to(unsigned long regime);

    ShiftModes m_shiftMode = Free_Shift;
    ScaleModes m_scaleMode = Free_Shift;
    RotateModes m_rotateMode = X_Rotate;
    TGPointer<G3D_Object> m_object;
    Matrix3D m_oldLocMatr;
    Matrix3D m_previousStep;
    Projector* m_pointedProjector = nullptr;
    uint16_t m_mask = DefaultMask;
    uint8_t m_dragFlag = 1;

    static unsigned long gRegime;
};

/// A manipulator of several objects. It owns its list, not the objects,
/// which it holds weakly: a destroyed object is skipped.
class GroupManipulator : public Manipulator
{
public:
    /// The list is taken over (null allowed).
    GroupManipulator(GCollection* objects, bool drag_flag);
    explicit GroupManipulator(StreamableInit init);
    ~GroupManipulator() override;

    void write(opstream& os) override;
    /// Refuses counts the record cannot hold.
    void read(ipstream& is) override;
    void modify_object() override;

    GCollection* get_objects() const { return m_objects.get(); }
    /// The objects still alive.
    std::vector<G3D_Object*> live_objects() const;

    G_DECLARE_META()

private:
    void take(GCollection* objects);

    std::unique_ptr<GCollection> m_objects;
    std::vector<TGPointer<G3D_Object>> m_weak;
};

class ManipulatorDragger : public G3D_Dragger
{
public:
    ManipulatorDragger(G3D_Object& manipulator, Projector& projector, GEvent& event);

    void handle_event(GEvent& event) override;
    void stop_dragging(bool accepted) override;
    const Matrix3D& start_matrix() const { return m_start; }

private:
    Matrix3D m_start;
};
