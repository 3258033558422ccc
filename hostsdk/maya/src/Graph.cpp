// The stand-in Maya's dependency graph: shading engines, lambert shaders
// and plug-in nodes outside the DAG, their attributes and connections,
// the node types plug-ins register, the data block of a compute, and the
// MEL commands that build and take apart a shading network.
#include "hostsdk/maya/include/MComputation.h"
#include "hostsdk/maya/include/MDataBlock.h"
#include "hostsdk/maya/include/MFnNumericAttribute.h"
#include "hostsdk/maya/include/MPxNode.h"
#include "hostsdk/maya/include/MSelectionList.h"
#include "hostsdk/maya/src/MayaHost.h"

#include <cstdlib>

namespace mayasim
{
namespace
{
struct GraphAttributeName
{
    NodeKind kind;
    const char* longName;
    const char* shortName;
};
// Long names are the keys of the descriptor map in GraphAttribute, so they must differ even
// between kinds. A repeated one would share the first row's descriptor and short name.
constexpr GraphAttributeName kGraphAttributes[] = {
    {NodeKind::kShadingEngine, "surfaceShader", "ss"},
    {NodeKind::kShadingEngine, "volumeShader", "vs"},
    {NodeKind::kLambert, "color", "c"},
    {NodeKind::kLambert, "transparency", "it"},
    {NodeKind::kLambert, "outColor", "oc"},
    {NodeKind::kLambert, "outTransparency", "ot"},
};

/// The attribute of Maya's own shading nodes.
Attribute* GraphAttribute(NodeKind kind, const std::string& name)
{
    // Each descriptor is made when first asked for and then kept for the life of the process.
    // Asking for "c" or "color" on a lambert returns the same pointer, so both spellings name one
    // attribute.
    static std::map<std::string, std::unique_ptr<Attribute>> attributes;
    for (const GraphAttributeName& known : kGraphAttributes)
        if (known.kind == kind && (name == known.longName || name == known.shortName))
        {
            std::unique_ptr<Attribute>& attribute = attributes[known.longName];
            if (!attribute)
            {
                attribute = std::make_unique<Attribute>();
                attribute->longName = known.longName;
                attribute->shortName = known.shortName;
            }
            return attribute.get();
        }
    return nullptr;
}

// Searches depth first: an attribute, then its children, then the next one in the list. The first
// match on a long or short name wins; null when there is none.
Attribute* Among(const std::vector<Attribute*>& attributes, const std::string& name)
{
    for (Attribute* attribute : attributes)
    {
        if (attribute->longName == name || attribute->shortName == name)
            return attribute;
        if (Attribute* child = Among(attribute->children, name))
            return child;
    }
    return nullptr;
}
} // namespace

// A node with a registered type is looked up in that type alone and never falls back to the
// built-in table.
Attribute* FindGraphAttribute(const Node& node, const std::string& name)
{
    if (node.type)
        return Among(node.type->attributes, name);
    return GraphAttribute(node.kind, name);
}

// Null means a kind that isn't named here. For a plug-in node the text belongs to its type, so the
// pointer is good only while the type and its name stay unchanged.
const char* NodeTypeName(const Node& node)
{
    switch (node.kind)
    {
    case NodeKind::kShadingEngine:
        return "shadingEngine";
    case NodeKind::kLambert:
        return "lambert";
    case NodeKind::kPluginNode:
        return node.type ? node.type->name.c_str() : "unknown";
    default:
        return nullptr;
    }
}

// The name is made unique but, unlike in createNode, doesn't get the current namespace. The node
// keeps a plain pointer to its type, so the type has to outlive it.
Node* Host::createDependencyNode(NodeKind kind, const std::string& name, const NodeType* type)
{
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->name = uniqueName(name);
    node->parent = &m_graph;
    node->type = type;
    if (type)
    {
        // The creator hands over a new object that the node owns from here on. Its result is cast
        // straight to MPxNode, so it must point to that base.
        node->user.reset(static_cast<MPxNode*>(type->creator()));
        // Runs before the node joins the graph, so a lookup by name from within postConstructor
        // doesn't find it yet.
        node->user->postConstructor();
    }
    m_graph.children.push_back(std::move(node));
    return m_graph.children.back().get();
}

// The host owns every attribute through a unique_ptr, so the pointers given out stay valid as the
// list grows.
Attribute* Host::newAttribute()
{
    m_attributes.push_back(std::make_unique<Attribute>());
    return m_attributes.back().get();
}

// Splits at the first dot: "lambert1.color" is attribute "color" on node "lambert1". A missing
// dot, an unknown node and an unknown attribute all give a null plug.
MPlug PlugByName(Host& host, const std::string& name)
{
    const std::size_t dot = name.find('.');
    Node* node = dot == std::string::npos ? nullptr : host.findNode(name.substr(0, dot));
    Attribute* attribute = node ? FindAttribute(*node, name.substr(dot + 1)) : nullptr;
    MPlug plug;
    if (attribute)
    {
        plug.m_node = node;
        plug.m_attribute = attribute;
    }
    return plug;
}

namespace
{
using Words = std::vector<std::string>;

/// "shadingNode -asShader <type>": a new node of a registered type or a
/// lambert; its name.
MStatus ShadingNode(Host& host, const Words& words, std::string& result, std::string& error)
{
    if (words.size() != 2 || words[0] != "-asShader")
    {
        error = "shadingNode: only -asShader <type>";
        return MStatus::kFailure;
    }
    // The number at the end of the base name matters: uniqueName counts on from it, so a second
    // lambert becomes "lambert2" and not "lambert11". The caller learns the final name from the
    // result.
    const std::string& type = words[1];
    Node* made = nullptr;
    // The built-in lambert is tested first, so a registered type of that name is never reached
    // here.
    if (type == "lambert")
        made = host.createDependencyNode(NodeKind::kLambert, "lambert1");
    else if (host.nodeTypes().count(type))
        made =
            host.createDependencyNode(NodeKind::kPluginNode, type + "1", &host.nodeTypes()[type]);
    if (!made)
    {
        error = "shadingNode: Unknown object type: " + type;
        return MStatus::kFailure;
    }
    result = made->name;
    return MStatus::kSuccess;
}

/// "connectAttr <source> <destination>", "disconnectAttr <source>
/// <destination>".
MStatus Connect(Host& host, const std::string& command, const Words& words, std::string& error)
{
    // A destination takes one incoming connection, while a source may feed any number of them.
    if (words.size() != 2)
    {
        error = command + ": needs a source and a destination plug";
        return MStatus::kFailure;
    }
    const MPlug source = PlugByName(host, words[0]);
    const MPlug destination = PlugByName(host, words[1]);
    if (source.isNull() || destination.isNull())
    {
        // When neither plug exists, the message names the source.
        error = "No object matches name: " + (source.isNull() ? words[0] : words[1]);
        return MStatus::kFailure;
    }
    auto& links = host.connections();
    // Compares destinations only. Connecting needs just that, to see whether the plug is taken;
    // disconnecting adds the source test itself.
    auto same = [&](const Connection& link) { return link.destination == destination; };
    if (command == "disconnectAttr")
    {
        const auto before = links.size();
        std::erase_if(links,
                      [&](const Connection& link) { return same(link) && link.source == source; });
        // An unchanged count means the pair wasn't connected, which is an error even if the
        // destination is fed by another source.
        if (links.size() == before)
        {
            error = "disconnectAttr: " + words[0] + " is not connected to " + words[1];
            return MStatus::kFailure;
        }
        return MStatus::kSuccess;
    }
    // Connecting the same pair twice fails as well, since its destination is then taken.
    if (std::any_of(links.begin(), links.end(), same))
    {
        error = "connectAttr: " + words[1] + " already has an incoming connection";
        return MStatus::kFailure;
    }
    links.push_back({source, destination});
    return MStatus::kSuccess;
}

/// "sets -e -forceElement <engine> <shape>...": the shapes move into the
/// engine from any other.
MStatus Sets(Host& host, const Words& words, std::string& error)
{
    // The engine is looked up only once there are enough words for words[2] to exist; the null
    // result is refused below along with the other bad forms.
    Node* engine = words.size() >= 4 ? host.findNode(words[2]) : nullptr;
    if (words.size() < 4 || words[0] != "-e" || words[1] != "-forceElement" || !engine ||
        engine->kind != NodeKind::kShadingEngine)
    {
        error = "sets: only -e -forceElement <shadingEngine> <shape>...";
        return MStatus::kFailure;
    }
    // Each shape is first erased from every dependency node, the target engine included, and then
    // appended. A shape that is already a member, or is listed twice, therefore ends up in the
    // engine once. Members are plain names and aren't checked against the scene.
    for (std::size_t i = 3; i < words.size(); ++i)
    {
        for (const auto& other : host.graph().children)
            std::erase(other->members, words[i]);
        engine->members.push_back(words[i]);
    }
    return MStatus::kSuccess;
}

/// "setAttr <node>.<attribute> <number>...": a dependency node's value.
MStatus SetNumbers(Host& host, const Words& words, std::string& error)
{
    const MPlug plug = words.empty() ? MPlug() : PlugByName(host, words[0]);
    // The null test has to come first, because the last one reads through plug.m_node. DAG nodes
    // are refused here.
    if (plug.isNull() || words.size() < 2 || words.size() > 4 || !plug.m_node->dependency())
    {
        error = "setAttr: only <node>.<attribute> and one to three numbers";
        return MStatus::kFailure;
    }
    // Keyed by the long name, so setting "c" and setting "color" write the same entry. A new entry
    // starts as three zeros.
    std::array<double, 3>& values = plug.m_node->values[plug.m_attribute->longName];
    // Only the slots given are written: "0.5" alone changes the first and leaves the other two.
    // Text that isn't a number is stored as 0, as std::atof does.
    for (std::size_t i = 1; i < words.size(); ++i)
        values[i - 1] = std::atof(words[i].c_str());
    return MStatus::kSuccess;
}
} // namespace

// Tells the caller whether RunGraphCommand handles a command. setAttr is taken only when it has
// words and the first isn't "-type".
bool IsGraphCommand(const std::string& name, const std::vector<std::string>& words)
{
    return name == "shadingNode" || name == "connectAttr" || name == "disconnectAttr" ||
           name == "sets" || (name == "setAttr" && !words.empty() && words[0] != "-type");
}

// Only shadingNode fills the result; for the others it stays empty. The error is written on
// failure and otherwise left untouched.
MStatus RunGraphCommand(Host& host, const std::string& name, const std::vector<std::string>& words,
                        std::string& result, std::string& error)
{
    result.clear();
    if (name == "shadingNode")
        return ShadingNode(host, words, result, error);
    if (name == "sets")
        return Sets(host, words, error);
    if (name == "setAttr")
        return SetNumbers(host, words, error);
    // Every name not matched above ends up here and is treated as a connect unless it is
    // "disconnectAttr", so IsGraphCommand should have accepted the name first.
    return Connect(host, name, words, error);
}
} // namespace mayasim

using mayasim::Attribute;
using mayasim::Host;

// A node type that doesn't override compute turns down every plug.
MStatus MPxNode::compute(const MPlug&, MDataBlock&)
{
    return MStatus::kInvalidParameter;
}

// Works only while the host is initializing a node type. The attribute is added to the type, not
// to one node, so all nodes of the type share it.
MStatus MPxNode::addAttribute(const MObject& attribute)
{
    Host* host = Host::current();
    if (!host || !host->initializing() || !attribute.attribute())
        return MStatus::kFailure;
    host->initializing()->attributes.push_back(attribute.attribute());
    return MStatus::kSuccess;
}

// Records an input and output pair on the type being initialized, in that order. Neither attribute
// is checked for having been added to the type.
MStatus MPxNode::attributeAffects(const MObject& whenChanges, const MObject& isAffected)
{
    Host* host = Host::current();
    if (!host || !host->initializing() || !whenChanges.attribute() || !isAffected.attribute())
        return MStatus::kFailure;
    host->initializing()->affects.emplace_back(whenChanges.attribute(), isAffected.attribute());
    return MStatus::kSuccess;
}

namespace
{
// Types other than short, int and float are all kept as double.
Attribute::Kind KindOf(MFnNumericData::Type type)
{
    switch (type)
    {
    case MFnNumericData::kShort:
        return Attribute::Kind::kShort;
    case MFnNumericData::kInt:
        return Attribute::Kind::kInt;
    case MFnNumericData::kFloat:
        return Attribute::Kind::kFloat;
    default:
        return Attribute::Kind::kDouble;
    }
}

MStatus Set(MStatus* status, bool success)
{
    const MStatus result = success ? MStatus::kSuccess : MStatus::kFailure;
    if (status)
        *status = result;
    return result;
}
} // namespace

// The new attribute becomes the current one, which the flag setters then act on. Without a host
// the current one turns null and those setters fail.
MObject MFnNumericAttribute::create(const MString& longName, const MString& shortName,
                                    MFnNumericData::Type type, double defaultValue, MStatus* status)
{
    Host* host = Host::current();
    Attribute* attribute = host ? host->newAttribute() : nullptr;
    if (attribute)
    {
        attribute->longName = longName.str();
        attribute->shortName = shortName.str();
        attribute->kind = KindOf(type);
        attribute->defaultValue = defaultValue;
    }
    m_attribute = attribute ? MObject(attribute) : MObject();
    Set(status, attribute != nullptr);
    return m_attribute;
}

// Builds a compound of two or three children: the first two are required and a null third is
// skipped. On failure the current attribute is cleared too.
MObject MFnNumericAttribute::create(const MString& longName, const MString& shortName,
                                    const MObject& child1, const MObject& child2,
                                    const MObject& child3, MStatus* status)
{
    Host* host = Host::current();
    if (!host || !child1.attribute() || !child2.attribute())
    {
        Set(status, false);
        return m_attribute = MObject();
    }
    Attribute* compound = host->newAttribute();
    compound->longName = longName.str();
    compound->shortName = shortName.str();
    compound->kind = Attribute::Kind::kCompound;
    // The link is made both ways: lookups by name go down through children, while MPlug's isChild
    // and parent go up through parent. The compound doesn't own its children.
    for (const MObject* child : {&child1, &child2, &child3})
        if (child->attribute())
        {
            child->attribute()->parent = compound;
            compound->children.push_back(child->attribute());
        }
    m_attribute = MObject(compound);
    Set(status, true);
    return m_attribute;
}

// Each use defines one setter, which changes a single field of the attribute last created and
// fails if there is none.
#define MAYASIM_FLAG(setter, field)                                                                \
    MStatus MFnNumericAttribute::setter(bool on)                                                   \
    {                                                                                              \
        Attribute* attribute = m_attribute.attribute();                                            \
        if (!attribute)                                                                            \
            return MStatus::kFailure;                                                              \
        attribute->field = on;                                                                     \
        return MStatus::kSuccess;                                                                  \
    }
MAYASIM_FLAG(setUsedAsColor, usedAsColor)
MAYASIM_FLAG(setStorable, storable)
MAYASIM_FLAG(setHidden, hidden)
MAYASIM_FLAG(setReadable, readable)
MAYASIM_FLAG(setWritable, writable)
#undef MAYASIM_FLAG

MFloatVector MDataHandle::asFloatVector() const
{
    // The values are stored as doubles and narrowed on reading. A handle without a value gives a
    // default vector.
    if (!m_value)
        return MFloatVector();
    const double* v = m_value->values;
    return MFloatVector(float(v[0]), float(v[1]), float(v[2]));
}

float2& MDataHandle::asFloat2()
{
    // A reference has to refer to something, so handles without a value share this pair.
    static float2 none = {0, 0};
    if (!m_value)
        return none;
    // The pair is a float copy of the first two values, refilled on every call.
    m_value->pair[0] = float(m_value->values[0]);
    m_value->pair[1] = float(m_value->values[1]);
    return m_value->pair;
}

// Stores the values but doesn't mark them clean; that takes a separate setClean. Without a value
// nothing happens.
void MDataHandle::set(const MFloatVector& value)
{
    if (!m_value)
        return;
    m_value->values[0] = value.x;
    m_value->values[1] = value.y;
    m_value->values[2] = value.z;
}

void MDataHandle::setClean()
{
    if (m_value)
        m_value->clean = true;
}

namespace
{
// Finds the attribute's value in the block, creating it on first use. Handles keep the returned
// pointer, which stays valid because inserting into a std::map doesn't move its entries.
mayasim::BlockValue* ValueOf(std::map<Attribute*, mayasim::BlockValue>& values,
                             const MObject& attribute, MStatus* status)
{
    Attribute* key = attribute.attribute();
    Set(status, key != nullptr);
    if (!key)
        return nullptr;
    auto found = values.find(key);
    if (found == values.end())
    {
        mayasim::BlockValue& made = values[key];
        // All slots first get the attribute's own default, then up to three children put theirs
        // over it. Children with defaults 0.2 and 0.4 give 0.2, 0.4 and, in the third slot, the
        // compound's own default.
        for (double& v : made.values)
            v = key->defaultValue;
        for (std::size_t i = 0; i < key->children.size() && i < 3; ++i)
            made.values[i] = key->children[i]->defaultValue;
        return &made;
    }
    return &found->second;
}
} // namespace

// Inputs and outputs share one lookup and one map, so a value written through an output handle is
// what a later inputValue of the same attribute reads.
MDataHandle MDataBlock::inputValue(const MObject& attribute, MStatus* status)
{
    return MDataHandle(ValueOf(m_values, attribute, status));
}

MDataHandle MDataBlock::outputValue(const MObject& attribute, MStatus* status)
{
    return MDataHandle(ValueOf(m_values, attribute, status));
}

bool MPlug::isChild() const
{
    return m_attribute && m_attribute->parent;
}

// The parent plug is on the same node, with the compound as its attribute. A plug that isn't a
// child gives a null plug and failure.
MPlug MPlug::parent(MStatus* status) const
{
    MPlug compound;
    if (isChild())
    {
        compound.m_node = m_node;
        compound.m_attribute = m_attribute->parent;
    }
    Set(status, !compound.isNull());
    return compound;
}

// The name is resolved at once and the node kept, so renaming it later doesn't matter. Adding a
// name twice lists its node twice.
MStatus MSelectionList::add(const MString& name)
{
    Host* host = Host::current();
    mayasim::Node* node = host ? host->findNode(name.str()) : nullptr;
    if (!node)
        return MStatus::kNotFound;
    m_nodes.push_back(node);
    return MStatus::kSuccess;
}

// The object passed in is changed only on success.
MStatus MSelectionList::getDependNode(unsigned int index, MObject& node) const
{
    if (index >= m_nodes.size())
        return MStatus::kFailure;
    node = MObject(m_nodes[index]);
    return MStatus::kSuccess;
}

void MComputation::beginComputation()
{
    m_running = true;
}

// True only between beginComputation and endComputation; outside them a request pending in the
// host is not reported.
bool MComputation::isInterruptRequested()
{
    Host* host = Host::current();
    return m_running && host && host->interruptRequested();
}

// Calls aren't counted, so one end closes the computation however many times it was begun.
void MComputation::endComputation()
{
    m_running = false;
}
