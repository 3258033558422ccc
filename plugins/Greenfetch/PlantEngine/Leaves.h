// The leaf primitives: HermLeaf, a curved blade of two strips between three
// Hermite curves from the base to the tip; SimpLeaf, a quad folded along its
// midrib; Needle, a fan of triangles from a ring to a tip. Each writes its
// own normals; the skeleton pass is the meshed primitives' one, with the
// needle's own rule.
#pragma once

#include "plugins/Greenfetch/PlantEngine/SimplePrims.h"

namespace PE
{
class HermLeaf final : public MeshedPrimitive
{
public:
    using MeshedPrimitive::MeshedPrimitive;
    void initFromScript(PyObject* object) override;
    void emit(PlantGeom& geometry, const PlantMatrix& world) override;

private:
    Vec3f segmentVector() const override { return end * size; }

    Vec3f end, tl0, tl1, tm0, tm1, tr0, tr1;
    float size = 0;
};

class SimpLeaf final : public MeshedPrimitive
{
public:
    using MeshedPrimitive::MeshedPrimitive;
    void initFromScript(PyObject* object) override;
    void emit(PlantGeom& geometry, const PlantMatrix& world) override;
    /// A rigid leaf binds every vertex to the parent joint, even to none.
    void buildSkeleton(PlantGeom& geometry, const Vec3f& origin, const Basis3f& frame,
                       const PlantMatrix& matrix, int parentJoint, int level) override;

private:
    float width = 0;
    float angle = 0;
};

class Needle final : public MeshedPrimitive
{
public:
    using MeshedPrimitive::MeshedPrimitive;
    void initFromScript(PyObject* object) override;
    void emit(PlantGeom& geometry, const PlantMatrix& world) override;
    /// A root needle makes a joint; any other follows its parent's joint.
    void buildSkeleton(PlantGeom& geometry, const Vec3f& origin, const Basis3f& frame,
                       const PlantMatrix& matrix, int parentJoint, int level) override;
};
} // namespace PE
