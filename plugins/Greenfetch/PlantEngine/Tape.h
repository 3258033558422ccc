// The tape: a surface swept along its path whose cross-section is a plane
// curve, open (a ribbon, flat or folded) or closed (a tube of any section),
// given as profiles placed along the length and blended between them with a
// smooth step, matched by arc length. It shares the path, the sampling, the
// material ranges and the joint chain with the branch; it has no weld and
// no seam pairs, and its triangles run the other way round in (u, v).
//
// - `Tape` — `PE::Tape`: strips and adaptive meshes of blended plane profiles; .
#pragma once

#include "plugins/Greenfetch/PlantEngine/SweptPrimitive.h"

#include <map>

namespace PE
{
class Tape final : public SweptPrimitive
{
public:
    Tape(const RCPtr<Component>& parent, PyObject* object);

    void initFromScript(PyObject* object) override;
    void attachChild(PyObject* jpoint, Vec3f& position, Basis3f& frame, Attachment& attachment,
                     bool norm) override;
    void emit(PlantGeom& geometry, const PlantMatrix& world) override;

    /// The cross-section point at the path fraction f and the profile
    /// fraction w, in profile coordinates.
    Vec2f profilePoint(float f, float w) const;
    bool isFlat() const { return flat; }
    const std::map<float, SplineCurve2D>& profileMap() const { return profiles; }

private:
    /// The two profiles around a path fraction and the blend between them.
    struct Blend
    {
        const SplineCurve2D* a;
        const SplineCurve2D* b;
        float H;
    };
    Blend blendAt(float f) const;
    Vec2f blendPoint(const Blend& blend, float w) const;
    float nextRingStep(float w0, const Blend& blend) const;
    /// The ring frame: T, then N and B turned by the twist (or not).
    void ringFrame(float f, bool twisted, Vec3f& C, Vec3f& T, Vec3f& N, Vec3f& B) const;
    void emitStrip(PlantMesh& mesh);
    void emitAdaptive(PlantMesh& mesh);

    bool flat = false;
    std::map<float, SplineCurve2D> profiles;
};
} // namespace PE
