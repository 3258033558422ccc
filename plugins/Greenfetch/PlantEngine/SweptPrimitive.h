// What the two swept primitives, Branch and Tape, share: a path curve
// measured by its path fraction (the normalised arc length), a shape
// function that scales the cross-section along it, material ranges that
// split the path into stretches of different materials, the adaptive
// tolerances of the level of detail, the "nadir" direction handed back to
// the script in local coordinates, and the skeleton: a chain of up to eight
// joints along the path with vertex weights that fade in over each stretch.
//
// Branch and Tape (`SweptPrimitive`) sweep a cross-section along a `SplineCurve3D`, measured by the
// path fraction f (arc length, 0 to 1; v = f, u = the fraction around or across). Their curves
// (shape, profiles, blend, twist) are resolved once per build into native `SplineFunction`s through
// the engine's curve cache (`curveTable`: a PE.Spline is loaded, a Python function sampled at 129
// points with difference slopes), so a sweep calls no Python. "mappings" become a partition of [0,
// 1] into material ranges (`mapMaterials`: sorted by order, later ones painting over earlier ones,
// each clipped to [0, 1], so one ending at or below 0 is ignored); each triangle carries its
// range's material.
//
// `geom` 1 gives regular rings (Branch 10 lod + 2 per unit with 10 lod + 3 points; Tape 10 lod + 7
// rings, two points across when flat); any other value the adaptive surface: rings where the path
// turns, the shape's slope changes or the step grows too long (steps of 0.01), points where the
// profile turns, each range meshed over its own `Triangulation2D` of the (u, v) square (Branch
// counter-clockwise, Tape clockwise), so rings of different sizes join without special cases. A
// tape is flat only when both of its profiles are straight; "profiles" (position, PE.Spline2D)
// entries are blended with a smooth step by arc length, the later of two at one position counting;
// a bad entry raises naming "profiles". Children sit on the chord between the branch's rings (on
// the smooth path of a tape); joint points lacking "s", "dist", "ax", "ay" or "az", and a "nadir"
// lacking a coordinate, raise naming the attribute.
//
// A child branch attached with dist 2 is welded by its parent at the end of the parent's adaptive
// surface (`BranchWeld.cpp`): rays from the child's base ring along its direction are cast against
// the parent triangles within a window of path fractions around the child's s (the whole parent
// when the child runs along it); a hit that is no vertex yet joins every range whose interval holds
// it (both at a boundary), which is re-triangulated; the hits go to the child's `junctionPoints`,
// and its `shift` becomes the centroid of its base ring. Only when every ray hit does the child
// move its vertices by the interpolated offsets of its base ring, faded out by 4 (v - 0.5)^2 toward
// its middle.
//
// Tube mode bends nothing and a tube parent welds nothing. A flexible branch or tape longer than
// 0.01 makes a chain of trunc(path length / (1/8 of the plant's size)) joints, 1 to 8, each hanging
// on the previous (the first on the parent's joint, the root's turned a quarter about z); each
// joint binds the vertices of its stretch [start, end] with a smooth weight rising to 1 at its
// middle (a vertex on a boundary ends with the later joint and weight 0), and the children of a
// stretch hang on its joint. A rigid one binds everything to the parent's joint with weight 1; a
// short flexible one lends its vertices to the joint it hangs on.
#pragma once

#include "plugins/Greenfetch/PlantEngine/Component.h"
#include "plugins/Greenfetch/PlantEngine/Spline.h"

#include <vector>

namespace PE
{
/// The sampling step along the path and around the cross-section.
extern const float kStep;
/// A step that reaches this share of the way ends there.
extern const float kSnapShare;

/// A stretch [from, to] of the path fractions drawn with one material;
/// `materialIndex` is the material's place in the geometry.
struct MaterialRange
{
    const PlantMaterialEntry* material = nullptr;
    float from = 0;
    float to = 1;
    int32_t materialIndex = 0;
};

/// One mapping of a script: a material over [from, to], applied in order.
struct MaterialMapping
{
    const PlantMaterialEntry* material = nullptr;
    float from = 0;
    float to = 0;
    int32_t order = 0;
};

/// Applies the mappings to the single range of `base`: sorted by order
/// (equal orders keep their list order), each later one overriding earlier
/// ones where they overlap. A mapping is clipped to [0, 1] and one that is
/// then empty changes nothing, so the ranges stay a partition of [0, 1].
std::vector<MaterialRange> mapMaterials(const PlantMaterialEntry* base,
                                        std::vector<MaterialMapping> mappings);

/// The tolerances of the adaptive sampling at a level of detail.
struct SweepTolerances
{
    explicit SweepTolerances(float lod);
    float pathAngle;
    float shape;
    float maxPathStep;
};

class SweptPrimitive : public Component
{
public:
    /// Runs the component's placement, then writes the script's "nadir"
    /// direction, in this primitive's coordinates, into its "locdir".
    /// How the step along the path is limited: always by the maximum step,
    /// or by it only once the path has turned (a straight tape is cut only
    /// where its shape changes).
    enum class StepLimit
    {
        Always,
        OnceTurning,
    };

    SweptPrimitive(const RCPtr<Component>& parent, PyObject* object, const char* source,
                   const int (&nadirLines)[5], StepLimit limit);

    int jointSegments(PlantGeom& geometry) override;
    void buildSkeleton(PlantGeom& geometry, const Vec3f& origin, const Basis3f& frame,
                       const PlantMatrix& matrix, int parentJoint, int level) override;
    /// Binds only the vertices of the joint's stretch of the path.
    void weightJoint(PlantGeom& geometry, int joint) override;

    /// The next path fraction after f0, at most `end`: where the path has
    /// turned, the slope of the shape changed, or the step grown too long.
    float nextPathStep(float f0, float end, const Vec3f& T0) const;

    const std::vector<MaterialRange>& ranges() const { return materialRanges; }
    const SplineCurve3D& path() const { return pathCurve; }
    float sweptLength() const { return float(length); }

protected:
    /// The curve parameter of a path fraction.
    float tau(float f) const { return pathCurve.arcToParam(f); }
    float shapeAt(float f) const;
    /// The twist angle at a path fraction; 0 without a twist profile.
    float twistAt(float f) const;
    /// Limits the level of detail to [0, 1] (NaN to 0): it sets the counts
    /// of rings and points, so a wild value would ask for a wild mesh.
    void limitDetail();
    /// Takes the native tables of the shape and the twist profile (once per
    /// build, so that sweeping calls no Python).
    void resolveCurves();
    /// The material ranges from the script's "mappings".
    void readMappings(PyObject* object, const int (&lines)[3]);
    /// The frame of the path at the fraction f: tangent, N x T, N.
    Basis3f pathFrame(float f) const;
    /// Reads "s", "dist", "ax", "ay", "az" of a joint point; raises naming
    /// the one that is missing.
    void readJointPoint(PyObject* jpoint, float& s, int32_t& dist, float (&angles)[3]) const;
    /// The frame of a child at s: the path's axes, turned by the joint
    /// point's angles (and the twist when the children twist).
    Basis3f childFrame(float s, float (&angles)[3]) const;
    /// Sets up the mesh of an emit and answers it, or null when nothing is
    /// made (geom 0, primScale 0 or length 0).
    PlantMesh* beginMesh(PlantGeom& geometry);
    /// Normals, range materials and the world transform of a built mesh.
    void finishMesh(PlantGeom& geometry, const PlantMatrix& world);

    const char* m_source;
    StepLimit m_stepLimit;
    double length = 0;
    double radius = 0;
    PyObjectRef shape;
    const SplineFunction* m_shape = nullptr;
    const SplineFunction* m_twist = nullptr;
    SplineCurve3D pathCurve;
    std::vector<MaterialRange> materialRanges;
};
} // namespace PE
