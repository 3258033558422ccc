// The UV modifier shader: a pre-process shader that replaces each sample's
// texture coordinates and tangents by a planar, cubic, cylinder or
// spherical projection in a frame of its own (an origin and an axis in the
// object's coordinates), or leaves the mesh's own coordinates alone. Its
// planar projection can take its extents from a captured view, and it can
// open a view port that looks along its projection.
//
// Rendering threads share one shader: the frame and the extents are kept
// per renderer, in the renderer's local storage, from prepare_to_draw on.
#pragma once

#include "math/Vector3D.h"
#include "scene3d/shaders/Shader.h"

#include <memory>

class ProjectorInfo;
class WorldViewPort;

class UVModifierShader : public Shader
{
public:
    enum MappingType
    {
        Planar = 0,
        Cubic = 1,
        Cylinder = 2,
        Spherical = 3,
    };

    UVModifierShader();
    /// Every field; the copy has its own captured view and its own slot.
    UVModifierShader(const UVModifierShader& other);
    ~UVModifierShader() override;

    /// Computes this renderer's frame and extents for the object; nothing
    /// for a null object or while the mesh's own coordinates are used.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// False while the mesh's own coordinates are used, or before the
    /// renderer was prepared; otherwise projects by the type and is true.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;

    /// The view that looks along the projection at the object: the captured
    /// one, else one made for it (kept as the captured view).
    const ProjectorInfo& mapping_view_for(G3D_Object& object);
    /// Opens a view-port window on the mapping view; null when none opened.
    WorldViewPort* restore_mapping_viewport(G3D_Object* object);

    const Vector3D& get_center() const { return m_center; }
    void set_center(const Vector3D& c) { m_center = c; }
    const Vector3D& get_z_dir() const { return m_z_dir; }
    /// Normalises.
    void set_z_dir(const Vector3D& d) { m_z_dir = d.normalized(); }
    int get_mapping_type() const { return m_mapping_type; }
    void set_mapping_type(int type) { m_mapping_type = type; }
    bool get_use_st_coord() const { return m_use_st_coord; }
    void set_use_st_coord(bool on) { m_use_st_coord = on; }
    bool get_use_curr_viewport() const { return m_use_curr_viewport; }
    void set_use_curr_viewport(bool on) { m_use_curr_viewport = on; }
    double get_vp_width() const { return m_vp_width; }
    void set_vp_width(double w) { m_vp_width = w; }
    double get_vp_height() const { return m_vp_height; }
    void set_vp_height(double h) { m_vp_height = h; }
    const Vector3D& get_vp_x_ort() const { return m_vp_x_ort; }
    void set_vp_x_ort(const Vector3D& v) { m_vp_x_ort = v; }
    const Vector3D& get_vp_y_ort() const { return m_vp_y_ort; }
    void set_vp_y_ort(const Vector3D& v) { m_vp_y_ort = v; }
    const ProjectorInfo* get_projector_info() const { return m_projector_info.get(); }
    /// Keeps a copy.
    void set_projector_info(const ProjectorInfo& info);
    void delete_projector_info();

    /// Version byte 0, the shader part, centre, direction, the captured
    /// view's size and axes, the two flags, the type and the captured view
    /// (a default one without). Clears the viewport flag first when there
    /// is no captured view.
    void write(opstream& os) override;
    /// Lengths and the centre take the unit factor, directions do not; the
    /// captured view is kept only with the viewport flag.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// The direction along which the a-coordinate stays constant, scaled to
    /// a b-component of 1 (frame coordinates, n the frame's normal).
    static Vector3D plane_derivative(const Vector3D& a, const Vector3D& b, const Vector3D& n);
    /// The same round an axis: c holds the radius first.
    static Vector3D phi_theta_derivative(const Vector3D& a, const Vector3D& b, const Vector3D& c,
                                         const Vector3D& n);

private:
    Vector3D m_center{0.0, 0.0, 0.0};
    Vector3D m_z_dir{0.0, 0.0, 1.0};
    double m_vp_width = 1.0;
    double m_vp_height = 1.0;
    bool m_use_st_coord = true;
    bool m_use_curr_viewport = true;
    int32_t m_mapping_type = Planar;
    std::unique_ptr<ProjectorInfo> m_projector_info;
    Vector3D m_vp_x_ort{1.0, 0.0, 0.0};
    Vector3D m_vp_y_ort{0.0, 1.0, 0.0};
    GRenderer::LocalStorageIndex m_frames;
};
