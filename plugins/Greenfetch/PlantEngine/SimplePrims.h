// The simple plant primitives: the surfaces of revolution Revo (a shape
// function) and GenRevo (a plane profile), the cylinder SimpCyl, and Disc
// and Ball, which draw nothing and only place their links on a circle or a
// sphere. Each reads its attributes, places its children, emits one mesh
// (Disc and Ball none) and, in the skeleton pass, binds its vertices to the
// parent joint or, when flexible, to a joint of its own.
//
// - `SimplePrims` — `PE::Revo`, `PE::GenRevo`, `PE::SimpCyl`, `PE::Disc`, `PE::Ball`; the skeleton
//   step of the meshed primitives (`MeshedPrimitive`); .; `Leaves`; `PE::HermLeaf`, `PE::SimpLeaf`,
//   `PE::Needle`; .
#pragma once

#include "plugins/Greenfetch/PlantEngine/Component.h"
#include "plugins/Greenfetch/PlantEngine/Spline.h"

namespace PE
{
/// The number attribute `name` of a primitive's script object; raises with
/// the unit's source name and the line when it is missing.
float readFloat(PyObject* object, const char* name, const char* source, int line);
/// A joint point's number or integer, 0 when it has none (the simple
/// primitives read joint points without a presence check).
float pointFloat(PyObject* jpoint, const char* name);
int32_t pointInt(PyObject* jpoint, const char* name);

/// The skeleton pass the meshed simple primitives and the leaves share: a
/// rigid one binds its vertices to the parent joint, a flexible one makes a
/// joint of its own and weighs its vertices by v.
class MeshedPrimitive : public Component
{
public:
    using Component::Component;
    void buildSkeleton(PlantGeom& geometry, const Vec3f& origin, const Basis3f& frame,
                       const PlantMatrix& matrix, int parentJoint, int level) override;

protected:
    /// The joint of this primitive's own, hung on `parentJoint`, with its
    /// vertices weighed along v.
    void addOwnJoint(PlantGeom& geometry, const Vec3f& origin, const Basis3f& frame,
                     int parentJoint, int level);
    /// The joint's segment: along x by the length.
    virtual Vec3f segmentVector() const { return Vec3f(length, 0, 0); }

    float length = 0;
    float radius = 0;
};

class Revo final : public MeshedPrimitive
{
public:
    using MeshedPrimitive::MeshedPrimitive;
    void initFromScript(PyObject* object) override;
    void emit(PlantGeom& geometry, const PlantMatrix& world) override;

private:
    PyObjectRef shape;
};

class GenRevo final : public MeshedPrimitive
{
public:
    using MeshedPrimitive::MeshedPrimitive;
    void initFromScript(PyObject* object) override;
    void attachChild(PyObject* jpoint, Vec3f& position, Basis3f& frame, Attachment& attachment,
                     bool norm) override;
    void emit(PlantGeom& geometry, const PlantMatrix& world) override;

private:
    SplineCurve2D shape;
};

class SimpCyl final : public MeshedPrimitive
{
public:
    using MeshedPrimitive::MeshedPrimitive;
    void initFromScript(PyObject* object) override;
    void attachChild(PyObject* jpoint, Vec3f& position, Basis3f& frame, Attachment& attachment,
                     bool norm) override;
    void emit(PlantGeom& geometry, const PlantMatrix& world) override;
};

class Disc final : public Component
{
public:
    using Component::Component;
    void initFromScript(PyObject* object) override;
    void attachChild(PyObject* jpoint, Vec3f& position, Basis3f& frame, Attachment& attachment,
                     bool norm) override;
    void emit(PlantGeom&, const PlantMatrix&) override {}

private:
    float radius = 0;
};

class Ball final : public Component
{
public:
    using Component::Component;
    void initFromScript(PyObject* object) override;
    void attachChild(PyObject* jpoint, Vec3f& position, Basis3f& frame, Attachment& attachment,
                     bool norm) override;
    void emit(PlantGeom&, const PlantMatrix&) override {}

private:
    float radius = 0;
};

/// Makes a component of class T (the engine's factory table).
template <class T> RCPtr<Component> make(const RCPtr<Component>& parent, PyObject* object)
{
    return RCPtr<Component>(new T(parent, object));
}
} // namespace PE
