// The base of the plant primitives: one native component per Python
// component object the engine's walk reaches. It holds the place in the
// tree, where the parent attached it, the attributes every component object
// has, its local transform, its mesh index and the skeleton hooks; the
// primitives add their shapes. Components are counted (RCPtr): a tree is
// dropped with detachTree, so that parent and child references do not keep
// each other alive.
//
// - `ComponentWalk` — the engine's component walk, geometry pass and material cache; .
#pragma once

#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"

#include <string>
#include <utility>
#include <vector>

/// A material of the running build: read once per Python material object;
/// `index` is its place in the geometry's list (-1 until placed).
struct PlantMaterialEntry
{
    PlantMaterial material;
    int32_t index = -1;
    PyObjectRef object;
};

namespace PE
{
/// Where on its parent a child sits, as the parent's attachChild wrote it:
/// a kind (0 along the path, 1 on a sphere) and two numbers (s and dist, or
/// u and v).
struct Attachment
{
    int32_t kind = 0;
    float a = 0;
    float b = 0;
};

class Component : public RCObject
{
public:
    /// Runs the parent's attachChild for a non-root component (reading
    /// "norm", "jpoint" and, when present, "flexible" of `object`).
    Component(const RCPtr<Component>& parent, PyObject* object);
    ~Component() override;

    virtual void initFromScript(PyObject* object) = 0;
    /// Where a child sits for the joint point `jpoint`; the base leaves the
    /// outputs as they are.
    virtual void attachChild(PyObject* jpoint, Vec3f& position, Basis3f& frame,
                             Attachment& attachment, bool norm);
    virtual void emit(PlantGeom& geometry, const PlantMatrix& world) = 0;
    /// Unit triangle normals summed per vertex, seam pairs sharing theirs.
    virtual void computeNormals(PlantMesh& mesh);
    virtual void buildSkeleton(PlantGeom& geometry, const Vec3f& origin, const Basis3f& frame,
                               const PlantMatrix& matrix, int parentJoint, int level);
    virtual void weightJoint(PlantGeom& geometry, int joint);
    virtual void bindToJoint(PlantGeom& geometry, int joint, float weight);
    virtual int jointSegments(PlantGeom& geometry) { return 1; }

    /// The attributes every component object has.
    void readComponentAttributes(PyObject* object);
    /// Placement x shift x rotation x scale.
    PlantMatrix localMatrix() const;
    /// The local matrix (or only the placement) followed up the parents.
    PlantMatrix worldMatrix(bool includeSelf) const;
    void detachTree();

    RCPtr<Component> parent;
    std::vector<RCPtr<Component>> children;
    Vec3f position;
    Basis3f frame = Basis3f::identity();
    Attachment attachment;
    bool flexible = true;
    const PlantMaterialEntry* material = nullptr;
    Vec3f scale, rotate, shift;
    std::string rotOrder;
    bool twoSided = false;
    float primScale = 1;
    float twistAngle = 0;
    PyObjectRef twistProfile;
    bool twistChilds = false;
    int32_t meshIndex = -1;
    int32_t geom = 0;
    float lod = 0;
    PyObjectRef instanceKey;
    PyObjectRef link;
    std::vector<std::pair<int32_t, int32_t>> seamPairs;

protected:
    /// The material index every face of this component carries.
    int32_t faceMaterial() const { return material ? material->index : 0; }
    /// Turns the frame toward the plant's axis (the norm flag of attachChild).
    void turnTowardAxis(Basis3f& frame) const;
    /// The frame of this component without scale, as rows.
    Basis3f unscaledAxes() const;
};

/// A primitive factory: the parent's holder and the Python object.
using ComponentFactory = RCPtr<Component> (*)(const RCPtr<Component>& parent, PyObject* object);
} // namespace PE
