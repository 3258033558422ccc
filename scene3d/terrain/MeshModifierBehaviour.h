// Mesh modifiers: behaviours of a terrain that change its heights inside
// an area, before the skeleton-line solution (pre-process) or after it
// (post-process). After the solution the terrain runs the post-process
// modifiers group by group: those of mesh factor below 2 on the heights
// themselves, the others on one refined copy per group of overlapping
// areas, whose heights go back to the grid and, as detail patches, to the
// terrain's MeshModifierShader. MeshLandModificator makes a mesh's
// triangles shape the terrains under it.
//
// `MeshLandModificator` gives a landscape modificator the faces of a 3DS-style mesh or the
// triangles of a bilinear mesh; a face naming a vertex the mesh lacks shapes nothing, and the
// modificator's rasterising skips any triangle its owner could not give.
#pragma once

#include "base/CallBack.h"
#include "base/Geometry.h"
#include "base/TGVector.h"
#include "gui/responders/GBehaviour.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/module/Forward.h"
#include "scene3d/terrain/LandscapeModificator.h"

#include <memory>
#include <vector>

class FMatrix;

class MeshModifierBehaviour : public GBehaviour, public GAnimatableObject
{
public:
    enum Mode : int32_t
    {
        PreProcess = 0,
        PostProcess = 1,
    };

    /// Post-process, enabled, changed, priority 1, mesh factor 1, no area.
    MeshModifierBehaviour();
    /// The fields, the area and the conditions; a serial of its own.
    MeshModifierBehaviour(const MeshModifierBehaviour& other);
    MeshModifierBehaviour& operator=(const MeshModifierBehaviour&) = delete;
    ~MeshModifierBehaviour() override;

    Area* get_area() const;
    void set_area(Area* area);
    int get_mode() const { return m_mode; }
    void set_mode(int mode);
    bool get_enabled() const { return m_enabled != 0; }
    void set_enabled(bool on);
    bool get_changed() const { return m_dirty != 0; }
    void set_changed(bool on) { m_dirty = on ? 1 : 0; }
    double get_priority() const { return m_priority; }
    void set_priority(double priority);
    unsigned short get_mesh_factor() const { return m_mesh_factor; }
    void set_mesh_factor(unsigned short factor);
    /// The embedded placing conditions.
    PlacingConditions& get_conditions() { return m_conditions; }
    /// The number of the modifier's items (shown in its node's caption);
    /// none here, modifiers of the plug-ins count theirs.
    virtual long get_entry_count() const { return 0; }
    /// The creation order; orders modifiers of equal priority.
    unsigned long get_serial() const { return m_serial; }
    const GRect& get_rect() const { return m_rect; }
    FMatrix* get_matrix() const { return m_matrix; }

    /// The working matrix (not owned), the factor and the grid rectangle
    /// of the next apply; the factor replaces the modifier's own.
    void set_initial_values(FMatrix* matrix, unsigned short factor, const GRect& rect);
    /// Here only clears the changed flag; subclasses change the working
    /// matrix within the rectangle, then call it.
    virtual void apply();
    virtual PlacingConditions getPlacingConditions() const;
    /// Averages each point of the working matrix that lies inside the area
    /// near its outline with its eight neighbours. Esc leaves the matrix as
    /// it was.
    virtual void smooth_along_boundary();
    /// Makes the owner terrain rebuild its heights.
    void force_rebuild_skin();

    /// Marks the grid points of the rectangle whose cell has a corner in
    /// the area; every point without an area.
    void points_belong_to_area(BitMatrix& bits) const;
    /// The mean of the working matrix's 3 x 3 values around (r, c).
    float average_nine(int r, int c) const;
    /// The distance from a chart point to the lines through the region's
    /// edges; FLT_MAX when no edge counts.
    static double dist_to_boundary(const Polyangle& region, double u, double v);

    /// The owner when it is a projectable mesh.
    ProjectableMesh* get_mesh() const;
    /// The chart coordinates of a point of the owner's plane.
    static void chart_of(const ProjectableMesh& mesh, double x, double y, double& u, double& v);
    /// Writes a modifier's result (of the matrix's size) back into its
    /// matrix over the grid rectangle `rect` of the mesh: without an area
    /// every cell takes the result; with one, the cells two rows and
    /// columns in from the edges whose chart point lies inside the area's
    /// outline move towards it by the area's weight, M += w (result - M).
    static void blend_result(const ProjectableMesh& mesh, const GRect& rect, Area* area,
                             const FMatrix& result, FMatrix& matrix);

    void go_to_frame(long frame, GAnimationTrack::Field field) override;

    /// The object's modifiers of the mode, in order (see
    /// TMeshModifierBehaviour); enabled or not.
    static void get_pre_process_modifiers(G3D_Object* object,
                                          TGSortedVector<TMeshModifierBehaviour>& out);
    static void get_post_process_modifiers(G3D_Object* object,
                                           TGSortedVector<TMeshModifierBehaviour>& out);

    /// Version 3: the behaviour, mode, enabled, priority, changed flag, the
    /// area (a pointer), the mesh factor and the placing conditions.
    void write(opstream& os) override;
    /// Versions 1 to 3; a damaged record leaves the modifier as it was.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    int32_t m_mode = PostProcess;
    int32_t m_enabled = 1;
    int32_t m_dirty = 1;
    double m_priority = 1.0;
    PlacingConditions m_conditions;
    TGPointer<Area> m_area;
    GRect m_rect;
    FMatrix* m_matrix = nullptr;
    unsigned short m_mesh_factor = 1;

private:
    static void AreaChanged(GCallBackReason reason, void* info, void* data);
    static void ChildrenChanged(GCallBackReason reason, void* info, void* data);
    static void Collect(G3D_Object* object, int mode, TGSortedVector<TMeshModifierBehaviour>& out);
    void register_callbacks();

    unsigned long m_serial;
};

/// A weak reference to a modifier by which modifiers are ordered: higher
/// priority first, equal priorities in creation order.
class TMeshModifierBehaviour
{
public:
    TMeshModifierBehaviour() = default;
    TMeshModifierBehaviour(MeshModifierBehaviour* modifier) : m_modifier(modifier) {}

    MeshModifierBehaviour* get() const;
    MeshModifierBehaviour* operator->() const { return get(); }
    bool operator<(const TMeshModifierBehaviour& o) const;
    bool operator==(const TMeshModifierBehaviour& o) const { return get() == o.get(); }

private:
    TGPointer<MeshModifierBehaviour> m_modifier;
};

/// Post-process modifiers run together on one working matrix.
class MeshModifierGroup
{
public:
    explicit MeshModifierGroup(ZMatrix* terrain) : m_terrain(terrain) {}

    TGSortedVector<TMeshModifierBehaviour>& modifiers() { return m_modifiers; }
    const TGSortedVector<TMeshModifierBehaviour>& modifiers() const { return m_modifiers; }
    /// The greatest mesh factor of the modifiers, at least 1.
    unsigned short mesh_factor() const;
    /// The grid box of an area's region; the whole grid without an area.
    GRect area_rect(Area* area) const;
    /// The box of the modifiers' areas.
    GRect bounding_rect() const;
    /// The terrain heights over the rectangle, bilinearly resampled onto a
    /// grid `factor` times finer; the caller owns it.
    FMatrix* refined_copy(unsigned short factor, const GRect& rect) const;
    /// Runs the modifiers (highest priority first) on the heights, or on a
    /// refined copy whose values go back to the grid and, as detail
    /// patches, to the terrain's modifier shader.
    void apply();

private:
    ZMatrix* m_terrain;
    TGSortedVector<TMeshModifierBehaviour> m_modifiers;
};

/// The post-process pass of a terrain's rebuild.
class MeshModifierGroupList
{
public:
    explicit MeshModifierGroupList(ZMatrix* terrain) : m_terrain(terrain) {}

    const std::vector<std::unique_ptr<MeshModifierGroup>>& groups() const { return m_groups; }
    /// Groups the enabled post-process modifiers: one plain group of the
    /// mesh factors below 2, then the refined ones, one group per set of
    /// overlapping areas.
    void collect();
    /// Collects, sizes the shader's patch collection, applies every group
    /// in order and sorts the patches.
    void build_and_apply();

    /// Either area is missing, both are the same, or their regions
    /// intersect (crossing edges or one inside the other).
    static bool areas_overlap(Area* a, Area* b);

private:
    void make_groups(TGSortedVector<TMeshModifierBehaviour>& refined);
    void reserve_patches();

    ZMatrix* m_terrain;
    std::vector<std::unique_ptr<MeshModifierGroup>> m_groups;
};

/// A landscape modificator whose shape is the triangles of its owner: the
/// faces of a 3DS-style mesh or the triangles of a bilinear mesh.
class MeshLandModificator : public LandscapeModificator
{
public:
    /// Triangles, not overwriting the initial heights, not the maximum.
    MeshLandModificator();
    MeshLandModificator(const MeshLandModificator&) = default;
    ~MeshLandModificator() override;

    Emulated3DSMesh* getMesh() const;
    BilinearMesh* getBiMesh() const;
    int getTrianglesCount() override;
    int getSegmentsCount() override { return 3 * getTrianglesCount(); }
    void getTriangle(int k, Vector3D& a, Vector3D& b, Vector3D& c) override;
    /// Edge k mod 3 of triangle k / 3.
    void getSegment(int k, Vector3D& a, Vector3D& b) override;

    /// Byte 1, then the modificator's record.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};
