// DistribConditions: the spacing rule of seeded objects, which keeps them
// a radius away from a list of scene objects and from the seedlings of the
// other gardens on the same mesh. The points to keep away from are made
// before each rendering's threads start, so that they only read them.
//
// `DistribConditions` keeps seeded objects a radius away from objects and other gardens; its
// centres are rebuilt at the view ports' rendering hook of a drawing's start (reason 0), so they
// are ready before the rendering's threads read them.
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"
#include "base/GSUSInfo.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

#include <vector>

class GBox;

/// Keeps seeded objects a radius away from a list of scene objects and
/// from the seedlings of the other gardens on the same mesh.
class DistribConditions : public GStreamable
{
public:
    /// Switched off, radius 10; rebuilt before every rendering.
    DistribConditions();
    DistribConditions(const DistribConditions& other);
    DistribConditions& operator=(const DistribConditions& other);
    ~DistribConditions() override;

    bool get_ignore_all() const { return m_ignoreAll != 0; }
    void set_ignore_all(bool on) { m_ignoreAll = on ? 1 : 0; }
    TGSNumber<double, 1> get_radius() const { return m_radius; }
    void set_radius(double radius) { m_radius = radius; }
    Contents* get_own_contents() const;
    void set_own_contents(Contents* contents);
    /// The objects in order; a destroyed one is a null entry.
    void get_objects(G3D_Object_List& list) const;
    void set_objects(const G3D_Object_List& list);
    const std::vector<Vector3D>& get_centers() const { return m_centers; }

    /// Rebuilds the points to keep away from, in the coordinates of the
    /// mesh of the own contents' area; none without that mesh.
    void prepare();
    /// True when switched off or when no point is nearer than the radius.
    bool valid_cond(const Vector3D& point) const;

    /// Version 0: the switch, the radius, the own contents, the objects.
    void write(opstream& os) override;
    /// A damaged record leaves the conditions as they were.
    void read(ipstream& is) override;

    /// The mesh of the own contents' area, or null.
    RenderableMesh* reference_mesh() const;

    G_DECLARE_META()

protected:
    /// The mean of the box's eight corners, each at the surface height
    /// under it.
    static Vector3D get_proj_center(ProjectableMesh* mesh, const GBox& box);

private:
    static void ViewPortDrawing(GCallBackReason reason, void* info, void* data);

    std::vector<TGPointer<G3D_Object>> m_objects;
    std::vector<Vector3D> m_centers;
    TGPointer<Contents> m_ownContents;
    double m_radius = 10.0;
    unsigned char m_ignoreAll = 1;
};
