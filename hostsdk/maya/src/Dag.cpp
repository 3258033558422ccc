// The stand-in Maya's DAG: nodes, paths, the depth-first iterator and the
// dependency-node function set.
#include "hostsdk/maya/include/MDagPath.h"
#include "hostsdk/maya/src/MayaHost.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace mayasim
{
namespace
{
// Node kinds that have no row here have no type number of their own; ApiTypeNumber gives them 0.
struct TypeNumbers
{
    NodeKind kind;
    int v700;
    int v6x;
};

// The same number can mean different kinds in the two columns: 303 is an ambient light under v700
// and a point light under v6x. Compare numbers only within one version.
constexpr TypeNumbers kTypeNumbers[] = {
    {NodeKind::kTransform, 110, 109},
    {NodeKind::kCamera, 247, 244},
    {NodeKind::kPointLight, 306, 303},
    {NodeKind::kSpotLight, 307, 304},
    {NodeKind::kDirectionalLight, 305, 302},
    {NodeKind::kAmbientLight, 303, 300},
    {NodeKind::kMesh, 293, 290},
    {NodeKind::kNurbsCurve, 253, 250},
    {NodeKind::kNurbsSurface, 264, 261},
    {NodeKind::kSubdiv, 291, 288},
    {NodeKind::kLocator, 281, 278},
};
// These four stand for groups of kinds, not for one kind. None of them appears in its own
// version's column above (245 and 304 are not in v700, 242 and 301 not in v6x), so a group filter
// can't be mistaken for an exact one.
constexpr int kShape700 = 245;
constexpr int kShape6x = 242;
constexpr int kNonExtendedLight700 = 304;
constexpr int kNonExtendedLight6x = 301;

// Visits a node before its children, in child order, until visit returns true. The one stop flag
// is shared by the whole recursion and must be false when the caller starts.
void Walk(Node& node, const std::function<bool(Node&)>& visit, bool& stop)
{
    // Testing stop first keeps the remaining siblings at each level from being visited while the
    // recursion unwinds after a hit.
    if (stop || (stop = visit(node)))
        return;
    for (auto& child : node.children)
        Walk(*child, visit, stop);
}
} // namespace

// Any version other than k700 reads the v6x column.
int ApiTypeNumber(NodeKind kind, ApiVersion version)
{
    for (const TypeNumbers& numbers : kTypeNumbers)
        if (numbers.kind == kind)
            return version == ApiVersion::k700 ? numbers.v700 : numbers.v6x;
    return 0;
}

int TransformFilter(ApiVersion version)
{
    return ApiTypeNumber(NodeKind::kTransform, version);
}

int ShapeFilter(ApiVersion version)
{
    return version == ApiVersion::k700 ? kShape700 : kShape6x;
}

int NonExtendedLightFilter(ApiVersion version)
{
    return version == ApiVersion::k700 ? kNonExtendedLight700 : kNonExtendedLight6x;
}

// Searches the DAG depth first and then the dependency nodes, so a DAG node wins if both hold the
// name. Null when neither does.
Node* Host::findNode(const std::string& name)
{
    Node* found = nullptr;
    bool stop = false;
    Walk(
        m_world,
        [&](Node& node)
        {
            // The world is skipped by address, so asking for its own name doesn't return it.
            if (&node != &m_world && node.name == name)
                found = &node;
            return found != nullptr;
        },
        stop);
    for (const auto& node : m_graph.children)
        if (!found && node->name == name)
            found = node.get();
    return found;
}

// Returns the name unchanged when it is free. If "box" is taken it tries "box1", "box2" and so on;
// if "box7" is taken it starts at "box8". Leading zeros are not kept: a taken "box007" also goes
// on to "box8".
std::string Host::uniqueName(const std::string& name) const
{
    // findNode isn't const, but it is only used to look here; nothing is changed through self.
    Host& self = const_cast<Host&>(*this);
    if (!self.findNode(name))
        return name;
    // As Maya does: the next number after the one the name ends in.
    std::string stem = name;
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back())))
        stem.pop_back();
    const std::string digits = name.substr(stem.size());
    // At most nine digits are parsed, since 999999999 + 1 still fits a 32-bit long and std::stol
    // can't throw on it. A longer run of digits is dropped and counting restarts at 1.
    for (long n = digits.empty() || digits.size() > 9 ? 1 : std::stol(digits) + 1;; ++n)
        if (!self.findNode(stem + std::to_string(n)))
            return stem + std::to_string(n);
}

// The box hangs under the world as a transform with one mesh below it. Either name may come back
// changed, because createNode makes it unique; the shape's is built from the name asked for, not
// from the one the transform got.
Node* CreateBox(Host& host, const std::string& name, double half)
{
    Node* transform = host.createNode(NodeKind::kTransform, name);
    Node* shape = host.createNode(NodeKind::kMesh, name + "Shape", transform);
    // Corner i has its x, y and z at +half where bits 0, 1 and 2 are set.
    for (int i = 0; i < 8; ++i)
        shape->points.emplace_back(i & 1 ? half : -half, i & 2 ? half : -half,
                                   i & 4 ? half : -half);
    // Each row lists corner indices counter-clockwise as seen from outside, so normals point
    // outwards. Row one, 0 2 3 1, is the -z side: going +y and then +x turns towards -z.
    // Renumbering the corners means rewriting these rows.
    shape->polygons = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return transform;
}

// Without a parent the node goes under the world. A name with a colon counts as already placed:
// with "a" current, "box" becomes "a:box" but "b:box" stays as it is.
Node* Host::createNode(NodeKind kind, const std::string& name, Node* parent)
{
    Node* owner = parent ? parent : &m_world;
    auto node = std::make_unique<Node>();
    node->kind = kind;
    // A new node lands in the current namespace.
    const bool placed = m_namespace.empty() || name.find(':') != std::string::npos;
    node->name = uniqueName(placed ? name : m_namespace + ":" + name);
    node->parent = owner;
    owner->children.push_back(std::move(node));
    // The children are held by unique_ptr, so this pointer stays good when the vector grows later.
    return owner->children.back().get();
}

// Removes the node and all below it. Null, the world, the graph root and nodes without a parent
// are left alone. Selection and connections must be cleared first, because both steps walk nodes
// that the last step frees.
void Host::deleteNode(Node* node)
{
    if (!node || node == &m_world || node == &m_graph || !node->parent)
        return;
    // The selection holds names, not pointers, so each one is looked for in the subtree that is
    // about to go.
    std::erase_if(m_selection,
                  [node](const std::string& name)
                  {
                      bool below = false;
                      bool stop = false;
                      Walk(
                          *node, [&](Node& n) { return below = n.name == name; }, stop);
                      return below;
                  });
    // Climbs from both ends of each link towards the root; the link goes if either end is the node
    // itself or lies below it.
    std::erase_if(m_connections,
                  [node](const Connection& link)
                  {
                      for (const Node* n : {link.source.m_node, link.destination.m_node})
                          for (; n; n = n->parent)
                              if (n == node)
                                  return true;
                      return false;
                  });
    // Erasing the owning pointer destroys the whole subtree, and node must not be used after it.
    auto& siblings = node->parent->children;
    std::erase_if(siblings,
                  [node](const std::unique_ptr<Node>& child) { return child.get() == node; });
}

namespace
{
/// Copies the node under the parent, then what is below it.
Node* Copy(const Node& node, Node* parent, Host& host)
{
    auto copy = std::make_unique<Node>();
    copy->kind = node.kind;
    // The name is checked against the whole host, so a copy of "box1" becomes "box2" if that is
    // free. The copy is attached before its children are made, so their names are checked against
    // it too.
    copy->name = host.uniqueName(node.name);
    copy->parent = parent;
    copy->attributes = node.attributes;
    copy->local = node.local;
    copy->points = node.points;
    copy->polygons = node.polygons;
    copy->camera = node.camera;
    copy->light = node.light;
    copy->animation = node.animation;
    copy->curves = node.curves;
    parent->children.push_back(std::move(copy));
    Node* made = parent->children.back().get();
    for (std::size_t i = 0; i < node.children.size(); ++i)
        Copy(*node.children[i], made, host);
    return made;
}
} // namespace

// The copy becomes the last sibling of its source. A node without a parent can't be duplicated and
// gives null.
Node* Host::duplicateNode(const Node& node)
{
    return node.parent ? Copy(node, node.parent, *this) : nullptr;
}

// Moves the scene to a time: records it, then updates every DAG node, parents before children.
// Each call adds to visited, even when the time is the same as before.
void Host::setCurrentTime(const MTime& time)
{
    m_playback.current = time;
    m_playback.visited.push_back(time.value());
    bool stop = false;
    Walk(
        m_world,
        [&](Node& node)
        {
            // The callback runs before the curves, so where both drive a channel the curve's value
            // is the one that stays. A curve without keys leaves its channel alone.
            if (node.animation)
                node.animation(node, time.value());
            for (const auto& [attribute, keys] : node.curves)
                if (!keys.empty())
                    WriteChannel(node, attribute, EvaluateCurve(keys, time.value()));
            // False keeps the walk going, as every node has to be updated.
            return false;
        },
        stop);
}

// Adds one level below the current namespace and doesn't enter it: with "a" current, "b" registers
// "a:b". Empty names, names with a colon and paths already present are refused.
bool Host::addNamespace(const std::string& name)
{
    const std::string path = m_namespace.empty() ? name : m_namespace + ":" + name;
    if (name.empty() || name.find(':') != std::string::npos || m_namespaces.count(path))
        return false;
    m_namespaces.insert(path);
    return true;
}

// The name is read from the root even without a leading colon: with "a" current, "b" means "b" and
// not "a:b". An unknown name fails and leaves the current namespace as it was.
bool Host::setNamespace(const std::string& name)
{
    // ":" and "::" are the root; ":a:b" names a namespace from the root.
    std::string path = name;
    while (!path.empty() && path.front() == ':')
        path.erase(path.begin());
    if (!path.empty() && !m_namespaces.count(path))
        return false;
    m_namespace = path;
    return true;
}
} // namespace mayasim

using mayasim::Host;
using mayasim::Node;

namespace
{
// Without a running host, type numbers are those of k700.
mayasim::ApiVersion Version()
{
    Host* host = Host::current();
    return host ? host->version() : mayasim::ApiVersion::k700;
}

// Filters are tested from widest to narrowest: kInvalid takes every node but the world, then come
// the two groups, then the exact number of one kind.
bool Matches(const Node& node, MFn::Type filter)
{
    if (filter == MFn::kInvalid)
        return node.kind != mayasim::NodeKind::kWorld;
    if (filter == mayasim::ShapeFilter(Version()))
        return node.shape();
    // Ambient lights are not in this group; they match only the shape filter, if shape() counts
    // them, or their own number.
    if (filter == mayasim::NonExtendedLightFilter(Version()))
        return node.kind == mayasim::NodeKind::kPointLight ||
               node.kind == mayasim::NodeKind::kSpotLight ||
               node.kind == mayasim::NodeKind::kDirectionalLight;
    return mayasim::ApiTypeNumber(node.kind, Version()) == filter;
}
} // namespace

// The number belongs to the last node and follows the current host's version. An empty path gives
// kInvalid and failure.
MFn::Type MDagPath::apiType(MStatus* status) const
{
    if (status)
        *status = m_nodes.empty() ? MStatus::kFailure : MStatus::kSuccess;
    return m_nodes.empty() ? MFn::kInvalid
                           : mayasim::ApiTypeNumber(m_nodes.back()->kind, Version());
}

// A path that already ends in a shape succeeds unchanged. Otherwise exactly one direct child must
// be a shape; with none, or with several, the call fails and the path stays as it was.
MStatus MDagPath::extendToShape()
{
    if (m_nodes.empty())
        return MStatus::kFailure;
    if (m_nodes.back()->shape())
        return MStatus::kSuccess;
    Node* shape = nullptr;
    for (const auto& child : m_nodes.back()->children)
        if (child->shape())
        {
            if (shape)
                return MStatus::kFailure;
            shape = child.get();
        }
    if (!shape)
        return MStatus::kFailure;
    m_nodes.push_back(shape);
    return MStatus::kSuccess;
}

// Popping the full length is allowed and leaves an empty path. The check also keeps the unsigned
// subtraction below from wrapping.
MStatus MDagPath::pop(unsigned int count)
{
    if (count > m_nodes.size())
        return MStatus::kFailure;
    m_nodes.resize(m_nodes.size() - count);
    return MStatus::kSuccess;
}

MString MDagPath::partialPathName(MStatus* status) const
{
    if (status)
        *status = m_nodes.empty() ? MStatus::kFailure : MStatus::kSuccess;
    return m_nodes.empty() ? MString() : MString(m_nodes.back()->name);
}

MObject MDagPath::node(MStatus* status) const
{
    if (status)
        *status = m_nodes.empty() ? MStatus::kFailure : MStatus::kSuccess;
    return m_nodes.empty() ? MObject() : MObject(m_nodes.back());
}

// Climbs from the end of the path to the first node that isn't a shape, so a path ending in a
// transform gives that transform itself.
MObject MDagPath::transform(MStatus* status) const
{
    for (auto i = m_nodes.rbegin(); i != m_nodes.rend(); ++i)
        if (!(*i)->shape())
        {
            if (status)
                *status = MStatus::kSuccess;
            return MObject(*i);
        }
    if (status)
        *status = MStatus::kFailure;
    return MObject();
}

// All matches are gathered here, so later changes to the tree don't alter the sequence. Depth
// counts from the world at 0, which puts top-level nodes at 1. Without a host, or for another
// traversal, the iterator stays empty.
MItDag::MItDag(TraversalType traversal, MFn::Type filter, MStatus* status)
{
    Host* host = Host::current();
    MStatus made = MStatus::kFailure;
    if (host && traversal == kDepthFirst)
    {
        collect({}, 0, filter);
        for (Item& item : m_items)
            item.path.erase(item.path.begin()); // the world is no part of a path
        made = MStatus::kSuccess;
    }
    if (status)
        *status = made;
}

// Adds the matches at and below the last node of above, parents first; an empty above means the
// world. A node that doesn't match is still searched, so a mesh filter reaches meshes below
// transforms.
void MItDag::collect(const std::vector<Node*>& above, unsigned int depth, MFn::Type filter)
{
    Host* host = Host::current();
    Node* node = above.empty() ? &host->world() : above.back();
    std::vector<Node*> path = above.empty() ? std::vector<Node*>{node} : above;
    if (Matches(*node, filter))
        m_items.push_back({path, depth});
    for (const auto& child : node->children)
    {
        std::vector<Node*> below = path;
        below.push_back(child.get());
        collect(below, depth + 1, filter);
    }
}

// The old items are cleared before the checks, so a failed reset leaves nothing to iterate. Here
// the root itself has depth 0, while each path still starts with the nodes above it.
MStatus MItDag::reset(const MDagPath& root, TraversalType traversal, MFn::Type filter)
{
    m_items.clear();
    m_at = 0;
    if (root.m_nodes.empty() || traversal != kDepthFirst)
        return MStatus::kFailure;
    collect(root.m_nodes, 0, filter);
    return MStatus::kSuccess;
}

// Rebuilds the path by climbing the parents, world left out. A null object or the world itself
// yields an empty path, which the other reset refuses.
MStatus MItDag::reset(const MObject& root, TraversalType traversal, MFn::Type filter)
{
    MDagPath path;
    for (Node* node = root.node(); node && node->kind != mayasim::NodeKind::kWorld;
         node = node->parent)
        path.m_nodes.insert(path.m_nodes.begin(), node);
    return reset(path, traversal, filter);
}

MStatus MItDag::next()
{
    if (isDone())
        return MStatus::kFailure;
    ++m_at;
    return MStatus::kSuccess;
}

MStatus MItDag::getPath(MDagPath& path) const
{
    if (isDone())
        return MStatus::kFailure;
    path.m_nodes = m_items[m_at].path;
    return MStatus::kSuccess;
}

// A null object still makes a function set; its later calls then report failure or return empty
// values.
MFnDependencyNode::MFnDependencyNode(const MObject& node, MStatus* status) : m_node(node.node())
{
    if (status)
        *status = m_node ? MStatus::kSuccess : MStatus::kInvalidParameter;
}

MString MFnDependencyNode::name(MStatus* status) const
{
    if (status)
        *status = m_node ? MStatus::kSuccess : MStatus::kFailure;
    return m_node ? MString(m_node->name) : MString();
}

// Returns the name the node ends up with, which may differ from the one asked for if that is
// taken. On failure it is the old name, or an empty one without a node.
MString MFnDependencyNode::setName(const MString& name, MStatus* status)
{
    Host* host = Host::current();
    if (!m_node || !host || name.length() == 0)
    {
        if (status)
            *status = MStatus::kFailure;
        return this->name();
    }
    // Without this test uniqueName would find the node itself under its own name and turn "box1"
    // into "box2".
    if (m_node->name != name.str())
        m_node->name = host->uniqueName(name.str());
    if (status)
        *status = MStatus::kSuccess;
    return this->name();
}

MObject MFnDependencyNode::attribute(const MString& name, MStatus* status) const
{
    mayasim::Attribute* found = m_node ? mayasim::FindAttribute(*m_node, name.str()) : nullptr;
    if (status)
        *status = found ? MStatus::kSuccess : MStatus::kInvalidParameter;
    return found ? MObject(found) : MObject();
}

// The status comes from the attribute lookup, so a missing node and a missing attribute both read
// kInvalidParameter.
MPlug MFnDependencyNode::findPlug(const MString& name, MStatus* status) const
{
    const MObject found = attribute(name, status);
    return found.isNull() ? MPlug() : MPlug(MObject(m_node), found);
}

// Reads the node's own string table by exact key. The value is written only on success.
MStatus MFnDependencyNode::stringAttribute(const MString& attribute, MString& value) const
{
    if (!m_node)
        return MStatus::kFailure;
    auto found = m_node->attributes.find(attribute.str());
    if (found == m_node->attributes.end())
        return MStatus::kNotFound;
    value = found->second;
    return MStatus::kSuccess;
}

namespace
{
/// The path from the top down to the node; empty for none or the world.
std::vector<Node*> PathTo(Node* node)
{
    std::vector<Node*> path;
    for (; node && node->kind != mayasim::NodeKind::kWorld; node = node->parent)
        path.insert(path.begin(), node);
    return path;
}

MStatus Set(MStatus* status, bool success)
{
    const MStatus result = success ? MStatus::kSuccess : MStatus::kFailure;
    if (status)
        *status = result;
    return result;
}

/// The box of the node's geometry in its own space.
MBoundingBox OwnBox(const Node& node)
{
    // The node's own matrix is left out; only its children's boxes are moved, each by the child's
    // matrix, before they are merged in.
    MBoundingBox box;
    for (const MPoint& point : node.points)
        box.expand(point);
    for (const auto& child : node.children)
    {
        MBoundingBox below = OwnBox(*child);
        below.transformUsing(child->local);
        box.expand(below);
    }
    return box;
}
} // namespace

// Multiplies from the last node up to the top, so the deepest matrix stands first in the product.
// Reversing the loop would give another result wherever the matrices don't commute.
MMatrix MDagPath::inclusiveMatrix(MStatus* status) const
{
    MMatrix world;
    for (auto i = m_nodes.rbegin(); i != m_nodes.rend(); ++i)
        world *= (*i)->local;
    Set(status, !m_nodes.empty());
    return world;
}

MFnDagNode::MFnDagNode(const MDagPath& path, MStatus* status)
    : MFnDependencyNode(path.node(), status), m_path(path)
{
}

// Path and node have to change together, since getPath prefers the stored path while the other
// calls use the node.
MStatus MFnDagNode::setObject(const MDagPath& path)
{
    m_path = path;
    m_node = path.m_nodes.empty() ? nullptr : path.m_nodes.back();
    return m_node ? MStatus::kSuccess : MStatus::kFailure;
}

// Without a stored path, one is built from the node's parents.
MStatus MFnDagNode::getPath(MDagPath& path) const
{
    path.m_nodes = m_path.m_nodes.empty() ? PathTo(m_node) : m_path.m_nodes;
    return path.m_nodes.empty() ? MStatus::kFailure : MStatus::kSuccess;
}

// A node has a single parent, so any index but 0 fails. A top-level node reports none, as the
// world isn't shown to callers.
MObject MFnDagNode::parent(unsigned int index, MStatus* status) const
{
    Node* above = m_node && index == 0 ? m_node->parent : nullptr;
    if (above && above->kind == mayasim::NodeKind::kWorld)
        above = nullptr;
    Set(status, above != nullptr);
    return above ? MObject(above) : MObject();
}

unsigned int MFnDagNode::childCount(MStatus* status) const
{
    Set(status, m_node != nullptr);
    return m_node ? static_cast<unsigned int>(m_node->children.size()) : 0;
}

MObject MFnDagNode::child(unsigned int index, MStatus* status) const
{
    const bool there = m_node && index < m_node->children.size();
    Set(status, there);
    return there ? MObject(m_node->children[index].get()) : MObject();
}

// Moves the child with everything below it. Its local matrix is kept, so its place in the world
// follows the new parent. The last argument is ignored.
MStatus MFnDagNode::addChild(MObject& child, unsigned int index, bool)
{
    Node* moved = child.node();
    if (!m_node || !moved || !moved->parent || moved->kind == mayasim::NodeKind::kWorld)
        return MStatus::kInvalidParameter;
    // The climb starts at the new parent itself, so a node can't be put under itself or under its
    // own descendant, which would cut the branch off as a loop.
    for (Node* above = m_node; above; above = above->parent)
        if (above == moved)
            return MStatus::kInvalidParameter; // not under itself
    auto& from = moved->parent->children;
    auto at = std::find_if(from.begin(), from.end(),
                           [moved](const std::unique_ptr<Node>& c) { return c.get() == moved; });
    // Ownership is taken out before the erase; otherwise the erase would destroy the node.
    std::unique_ptr<Node> owned = std::move(*at);
    from.erase(at);
    owned->parent = m_node;
    auto& to = m_node->children;
    // The index counts after the removal. With children a, b, c, moving a to index 1 under the
    // same parent gives b, a, c. An index at or past the end appends.
    to.insert(index >= to.size() ? to.end() : to.begin() + index, std::move(owned));
    return MStatus::kSuccess;
}

// The child is destroyed, not detached. Going through deleteNode also clears its selection entries
// and connections.
MStatus MFnDagNode::removeChildAt(unsigned int index)
{
    Host* host = Host::current();
    if (!host || !m_node || index >= m_node->children.size())
        return MStatus::kFailure;
    host->deleteNode(m_node->children[index].get());
    return MStatus::kSuccess;
}

MObject MFnDagNode::duplicate(bool, bool, MStatus* status) const
{
    Host* host = Host::current();
    Node* copy = host && m_node ? host->duplicateNode(*m_node) : nullptr;
    Set(status, copy != nullptr);
    return copy ? MObject(copy) : MObject();
}

// The result is in the parent's space: only the node's own matrix is applied, none of those above
// it.
MBoundingBox MFnDagNode::boundingBox(MStatus* status) const
{
    Set(status, m_node != nullptr);
    if (!m_node)
        return MBoundingBox();
    MBoundingBox box = OwnBox(*m_node);
    box.transformUsing(m_node->local);
    return box;
}
