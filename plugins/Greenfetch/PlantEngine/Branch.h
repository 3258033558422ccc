// The branch: a tube swept along its path. Its cross-section is a closed
// curve whose distance from the path is a function of the angle, blended
// between two profiles along the length and scaled by the shape function;
// the surface can twist and is split into material ranges. In tube mode
// (geom 1) it is regular rings; otherwise each range is sampled adaptively
// (rings where the path bends or the shape changes, points where the
// profile turns) and meshed over a Delaunay triangulation of its (u, v)
// square, so that rings of different sizes join without special cases.
//
// - `Branch`, `BranchWeld` — `PE::Branch`: tube and adaptive meshes, child placement; the junction
//   weld; .
#pragma once

#include "plugins/Greenfetch/PlantEngine/SweptPrimitive.h"

#include "plugins/Greenfetch/PlantEngine/Triangulation2D.h"

#include <memory>

namespace PE
{
class Branch final : public SweptPrimitive
{
public:
    Branch(const RCPtr<Component>& parent, PyObject* object);
    ~Branch() override;

    void initFromScript(PyObject* object) override;
    void attachChild(PyObject* jpoint, Vec3f& position, Basis3f& frame, Attachment& attachment,
                     bool norm) override;
    void emit(PlantGeom& geometry, const PlantMatrix& world) override;

    /// The cross-section at one path fraction: centre, tangent, side N,
    /// binormal B = N x T, radius, profile blend and twist.
    struct Ring
    {
        Vec3f C, T, N, B;
        float r, b, twist;
    };
    Ring ringAt(float f) const;
    /// The point of the ring at the angular fraction w, with or without the
    /// twist.
    Vec3f ringPoint(const Ring& ring, float w, bool twisted) const;
    /// The next angular fraction after w0 for the profile blend b.
    float nextRingStep(float w0, float b) const;

    const std::vector<float>& samples() const { return pathSamples; }

    std::vector<Vec3f> baseOffsets;
    std::vector<float> baseOffsetU;
    std::vector<PlantVertex> junctionPoints;
    std::vector<PlantVertex> baseRing;

    /// Triangles the last weld tested against the rays of its children.
    size_t weldTriangleTests = 0;

    /// A range meshed over its own triangulation, kept to the end of the
    /// emit for the weld.
    struct BuiltRange
    {
        size_t range;
        uint32_t base;
        uint32_t count;
        std::unique_ptr<Triangulation2D> triangulation;
    };

private:
    void emitTube(PlantMesh& mesh);
    void emitAdaptive(PlantMesh& mesh, std::vector<BuiltRange>& built);
    void buildRange(PlantMesh& mesh, Triangulation2D& R, const MaterialRange& range);
    float profileAt(float w, float b) const;
    /// The child side of the weld: bends the start of this branch onto the
    /// points its parent found.
    void bendBase(PlantMesh& mesh);
    /// The parent side: casts the base rings of the children welded here
    /// onto this branch's surface and adds the hits to its mesh.
    void weldChildren(PlantMesh& mesh, std::vector<BuiltRange>& built);
    /// Casts one child's base ring; the hits that are no vertex yet go to
    /// `extra`.
    void castChild(Branch& child, const PlantMesh& mesh, std::vector<PlantVertex>& extra);

    std::vector<PlantVertex> lastRing;
    PyObjectRef profile0, profile1, bprofile;
    const SplineFunction* m_profile0 = nullptr;
    const SplineFunction* m_profile1 = nullptr;
    const SplineFunction* m_blend = nullptr;
    std::vector<float> pathSamples;
};
} // namespace PE
