// MObject: a handle of the stand-in Maya to one of its objects (a plug-in
// being loaded, a node, an attribute, or the animation curve that drives
// a node's attribute); null when it holds none.
#pragma once

namespace mayasim
{
struct Node;
struct PluginRecord;
struct Attribute;
} // namespace mayasim

class MObject
{
public:
    MObject() = default;
    explicit MObject(mayasim::PluginRecord* plugin) : m_plugin(plugin) {}
    explicit MObject(mayasim::Node* node) : m_node(node) {}
    explicit MObject(mayasim::Attribute* attribute) : m_attribute(attribute) {}
    /// The curve that drives the node's attribute.
    MObject(mayasim::Node* node, mayasim::Attribute* attribute, bool curve)
        : m_node(node), m_attribute(attribute), m_curve(curve)
    {
    }

    bool isNull() const { return !m_plugin && !m_node && !m_attribute; }
    mayasim::PluginRecord* plugin() const { return m_plugin; }
    mayasim::Node* node() const { return m_node; }
    mayasim::Attribute* attribute() const { return m_attribute; }
    bool curve() const { return m_curve; }
    bool operator==(const MObject& other) const
    {
        return m_plugin == other.m_plugin && m_node == other.m_node &&
               m_attribute == other.m_attribute && m_curve == other.m_curve;
    }

    static const MObject kNullObj;

private:
    mayasim::PluginRecord* m_plugin = nullptr;
    mayasim::Node* m_node = nullptr;
    mayasim::Attribute* m_attribute = nullptr;
    bool m_curve = false;
};
