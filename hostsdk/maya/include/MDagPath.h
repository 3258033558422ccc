// MDagPath, MItDag and the node function sets of the stand-in Maya's DAG:
// transforms and shapes under the world. Type numbers are those of the
// Maya version the host stands in for (MFn::Type).
//
// `MItDag` walks depth first, numbering depths from the item it was reset to. A transform has a
// matrix (scale, XYZ rotation and translation, no shear); a shape has points (a mesh's vertices and
// polygons, another shape's control points), a camera its lens and centre of interest, a light its
// colour, intensity, switches and cone. A node may carry an animation that sets its values whenever
// Maya's time moves. Bounding boxes are those of the points below a node in its parent's space; a
// duplicate copies what an instance would share; new nodes land in the current namespace. Animation
// curves drive a transform's nine channels and a light's colour, intensity and cone; they set their
// values whenever Maya's time moves, linearly between keys. Outside the DAG there are shading
// engines (with their members), lambert shaders and the nodes of the types plug-ins register (their
// attributes, and an object of the plug-in's class a node), joined by connections from plug to
// plug.
#pragma once

#include "hostsdk/maya/include/MBoundingBox.h"
#include "hostsdk/maya/include/MMatrix.h"
#include "hostsdk/maya/include/MObject.h"
#include "hostsdk/maya/include/MPlug.h"
#include "hostsdk/maya/include/MStatus.h"

#include <vector>

namespace MFn
{
using Type = int;
constexpr Type kInvalid = 0;
} // namespace MFn

class MDagPath
{
public:
    MFn::Type apiType(MStatus* status = nullptr) const;
    /// Extends a transform's path to its one shape child; fails for none
    /// or several.
    MStatus extendToShape();
    MStatus pop(unsigned int count = 1);
    /// The node's name (names are unique in the stand-in).
    MString partialPathName(MStatus* status = nullptr) const;
    MObject node(MStatus* status = nullptr) const;
    /// The nearest transform of the path.
    MObject transform(MStatus* status = nullptr) const;
    unsigned int length() const { return static_cast<unsigned int>(m_nodes.size()); }
    /// The world matrix of the path's node: its transforms' matrices from
    /// the node up.
    MMatrix inclusiveMatrix(MStatus* status = nullptr) const;

    std::vector<mayasim::Node*> m_nodes; // from the top down
};

class MItDag
{
public:
    enum TraversalType
    {
        kInvalidType = 0,
        kDepthFirst = 1,
        kBreadthFirst = 2,
    };

    /// The whole scene, depth first; a filter keeps the nodes of that
    /// type (the transform type, or the shape type for every shape).
    explicit MItDag(TraversalType traversal = kDepthFirst, MFn::Type filter = MFn::kInvalid,
                    MStatus* status = nullptr);
    /// From the path's node on, which is depth 0.
    MStatus reset(const MDagPath& root, TraversalType traversal, MFn::Type filter);
    MStatus reset(const MObject& root, TraversalType traversal, MFn::Type filter);
    MStatus next();
    bool isDone() const { return m_at >= m_items.size(); }
    unsigned int depth() const { return isDone() ? 0 : m_items[m_at].depth; }
    MStatus getPath(MDagPath& path) const;

private:
    struct Item
    {
        std::vector<mayasim::Node*> path;
        unsigned int depth;
    };
    void collect(const std::vector<mayasim::Node*>& path, unsigned int depth, MFn::Type filter);

    std::vector<Item> m_items;
    std::size_t m_at = 0;
};

/// A node's name and its string attributes.
class MFnDependencyNode
{
public:
    explicit MFnDependencyNode(const MObject& node, MStatus* status = nullptr);
    MString name(MStatus* status = nullptr) const;
    /// Gives the node the name, or the name with digits when it is taken;
    /// the name it then bears.
    MString setName(const MString& name, MStatus* status = nullptr);
    /// The node's attribute of that long or short name.
    MObject attribute(const MString& name, MStatus* status = nullptr) const;
    MPlug findPlug(const MString& name, MStatus* status = nullptr) const;
    /// A string attribute's value; fails when the node has no such
    /// attribute.
    MStatus stringAttribute(const MString& attribute, MString& value) const;

protected:
    mayasim::Node* m_node;
};

class MFnDagNode : public MFnDependencyNode
{
public:
    static constexpr unsigned int kNextPos = 255;

    MFnDagNode() : MFnDependencyNode(MObject()) {}
    explicit MFnDagNode(const MObject& node, MStatus* status = nullptr)
        : MFnDependencyNode(node, status)
    {
    }
    explicit MFnDagNode(const MDagPath& path, MStatus* status = nullptr);
    /// The path from the top down to the node.
    MStatus getPath(MDagPath& path) const;
    /// Its parent; null for a node under the world.
    MObject parent(unsigned int index, MStatus* status = nullptr) const;
    unsigned int childCount(MStatus* status = nullptr) const;
    MObject child(unsigned int index, MStatus* status = nullptr) const;
    /// Moves the node under this one, at the position (kNextPos: last). The
    /// stand-in keeps one parent a node.
    MStatus addChild(MObject& child, unsigned int index = kNextPos,
                     bool keepExistingParents = false);
    /// Deletes the child at the index and what is below it.
    MStatus removeChildAt(unsigned int index);
    /// A copy under the same parent, named with the next free digits; the
    /// stand-in copies what an instance would share.
    MObject duplicate(bool instanceLeaf = false, bool instanceChildren = false,
                      MStatus* status = nullptr) const;
    /// Attaches to the path's node (a function set of a shape: to the
    /// shape of the path's transform).
    virtual MStatus setObject(const MDagPath& path);
    virtual ~MFnDagNode() = default;
    /// The box of the geometry below, in the space of the node's parent.
    MBoundingBox boundingBox(MStatus* status = nullptr) const;

protected:
    MDagPath m_path; // the path it was attached by, when it was
};
