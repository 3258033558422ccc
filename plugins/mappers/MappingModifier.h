// The mapping modifier: parametric coordinates (s, t) for every vertex of a
// triangle mesh, projected onto a plane, a cylinder or a sphere about an
// axis of the mesh and scaled into the unit square. It does nothing when
// the modifier framework applies modifiers; the parametric-coordinates
// command computes with it and tells the class's listeners that a mesh's
// coordinates were replaced.
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/ExternalObjectModifier.h"

#include <vector>

class Emulated3DSMesh;
class Matrix3D;

class MappingModifier : public ExternalObjectModifier
{
public:
    enum MappingType
    {
        Planar = 0,
        Cylinder = 1,
        Spherical = 2,
    };
    /// The class's call-back reason: a mesh's parametric coordinates were
    /// replaced; the information is the modifier whose owner is that mesh.
    static constexpr GCallBackReason CoordinatesReplaced{0};

    MappingModifier();
    /// Every field, the mesh pointer included.
    MappingModifier(const MappingModifier& other);
    ~MappingModifier() override;

    /// The base's attaching; the mesh is the object seen as a mesh while
    /// attached, else null.
    void attach_to_object(G3D_Object* object, int attach) override;
    /// Changes nothing: the command writes the coordinates.
    int apply() override { return 1; }
    void set_owner(G3D_Object* object) override;
    /// 0 for river surfaces and terrains, else 1.
    int need_attach(const GMetaClass& objectClass) override;

    int get_mapping_type() const { return m_mapping_type; }
    /// Marks the modifier changed only when the type differs.
    void set_mapping_type(int type);
    const Vector3D& get_shift() const { return m_shift; }
    void set_shift(const Vector3D& shift);
    const Vector3D& get_dir() const { return m_dir; }
    /// Stores the normalised direction when it differs from the present one.
    void set_dir(const Vector3D& dir);
    bool get_dir_from_viewport() const { return m_dir_from_viewport; }
    void set_dir_from_viewport(bool on) { m_dir_from_viewport = on; }
    bool get_change_state() const { return m_change_state; }
    void set_change_state(bool on) { m_change_state = on; }
    Emulated3DSMesh* get_mesh() const { return m_mesh.get(); }

    /// The owner mesh's present coordinates into `old_coords` and the
    /// projected, normalised ones into `new_coords`; without an owner mesh
    /// both stay as they were.
    void apply_mapping(std::vector<Vector2D>& old_coords, std::vector<Vector2D>& new_coords);

    /// Version 1: the base part, type, shift, direction, the changed flag
    /// and the viewport flag.
    void write(opstream& os) override;
    /// Versions 0 and 1; the direction is read without the unit factor.
    void read(ipstream& is) override;

    G_DECLARE_META()
    G_DECLARE_CLASS_CALLBACKS()

protected:
    /// Mesh-local points into the projection frame.
    Matrix3D get_matrix();
    void apply_planar_mapping(std::vector<Vector2D>& coords);
    void apply_cylinder_mapping(std::vector<Vector2D>& coords);
    void apply_spherical_mapping(std::vector<Vector2D>& coords);
    /// Scales the first vertex-count entries into the unit square when both
    /// extents are above 1e-12; clears the information line either way.
    void normalize_coordinates(std::vector<Vector2D>& coords);

private:
    TGPointer<Emulated3DSMesh> m_mesh;
    int32_t m_mapping_type = Planar;
    bool m_dir_from_viewport = true;
    Vector3D m_shift{0.0, 0.0, 0.0};
    Vector3D m_dir{0.0, 0.0, 1.0};
    bool m_change_state = true;
};
