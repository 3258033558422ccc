// Surface detectors: the highest point and the normal of the ground under
// a point among several height-grid meshes, and the route finder that
// leaves water out and balances path length against climbing.
//
// `SurfaceDetector` and `ProjectorOnMultipleMeshes` answer the highest surface point and normal
// under a point among weakly held meshes and refine routes.
#pragma once

#include "base/GObject.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

#include <vector>

class SurfaceDetector : public GStreamable
{
public:
    typedef std::vector<TGPointer<ProjectableMesh>> MeshList;

    SurfaceDetector() = default;
    /// collect_meshes() when collect is true.
    explicit SurfaceDetector(bool collect);
    ~SurfaceDetector() override;

    /// The highest surface point under p; z 0 where no mesh has one.
    virtual Vector3D put_on_surface(const Vector3D& p);
    /// Every projectable mesh of the current scene, in walking order.
    virtual void collect_meshes();
    virtual bool is_trivial() { return m_meshes.empty(); }
    /// The normal of the highest surface under p; (0, 0, 1) without one.
    virtual Vector3D get_normal_at(const Vector3D& p);
    virtual void read_collection(ipstream& is);

    void copy_from(const MeshList& v);
    const MeshList& get_meshes() const { return m_meshes; }
    void smart_rebuild_skin();

    /// Each mesh is asked at p's X/Y; the highest height found wins.
    static Vector3D put_on_surface(const MeshList& list, const Vector3D& p);

    /// Byte 0, the count, the meshes as pointers.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    MeshList m_meshes;
};

class ProjectorOnMultipleMeshes : public SurfaceDetector
{
public:
    ProjectorOnMultipleMeshes() = default;
    explicit ProjectorOnMultipleMeshes(bool collect);
    ~ProjectorOnMultipleMeshes() override;

    /// Water detectors are consulted, never owned.
    void set_water(WaterDetector* w) { m_water = w; }
    /// As the base, water surfaces left out.
    void collect_meshes() override;

    /// The finest grid spacing of the meshes, at most 100.
    double get_minimal_patch_size();
    static double pedestrian_criterion(const Vector3D& a, const Vector3D& p, const Vector3D& b,
                                       double w);
    /// The surface point across the middle of a-b that balances length
    /// (weight w) against climbing; adds its cost. a and b are put on the
    /// surface.
    Vector3D inbetween_point(Vector3D& a, Vector3D& b, double w, double precision, double& cost);

    /// Byte 1, then the base record.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    WaterDetector* m_water = nullptr;
};
