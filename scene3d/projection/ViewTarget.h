// ViewTarget: the point a camera or a directed light looks at, a scene
// object of its own that forwards most decisions to its manager.
#pragma once

#include "scene3d/editing/PointCursor.h"
#include "scene3d/module/Forward.h"

class ViewTarget : public PointCursor
{
public:
    ViewTarget();
    ViewTarget(const Vector3D& position, Projector_Manager* manager);
    ViewTarget(const ViewTarget& other);
    explicit ViewTarget(StreamableInit init);
    ~ViewTarget() override;

    Projector_Manager* manager() const;
    void set_manager(Projector_Manager* m);

    /// The global position.
    Vector3D get_target() { return make_global().get_shift(); }
    /// p (world) becomes the position.
    void set_target(const Vector3D& p);
    void set_local_target(const Vector3D& p) { set_pos(p); }
    Vector3D get_local_target() const { return get_loc_matr().get_shift(); }

    void handle_event(GEvent&) override {}
    void set_state(unsigned long bits, unsigned char on) override;
    unsigned long get_regime() const override;
    void set_regime(unsigned long regime) override;
    void object_modified() override;
    void shut_down() override;
    void hide() override;
    void show() override;
    /// A drag of the target starts from its manager's saved state too.
    G3D_Dragger* start_drag3D(GEvent& event) override;
    void when_3D_dragged(Projector& projector, const GPoint& from, const GPoint& to) override;
    /// Within less than 2 pixels of the projected origin.
    bool in(const Projector& projector, const GPoint& mouse) override;
    void draw(GRenderer& renderer, RendererType type) override;
    void draw_trajectory(GRenderer&) override {}
    GBox bounding_box() override;
    Vector3D get_center() override;
    Vector3D location() override { return get_target(); }
    void locate(const Vector3D& target, const Vector3D&) override { set_target(target); }
    void do_local_shift(const Vector3D& v) override { add_loc_matr(Matrix3D::shift(v)); }

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    static void Moved(GCallBackReason reason, void* info, void* data);
    void register_moved();

    GPointer m_manager;
    Projector_Manager* m_managerObject = nullptr;
};
