// MObject: a handle of the stand-in Maya to one of its objects (a plug-in
// being loaded, a DAG node); null when it holds none.
#pragma once

namespace mayasim
{
struct Node;
struct PluginRecord;
} // namespace mayasim

class MObject
{
public:
    MObject() = default;
    explicit MObject(mayasim::PluginRecord* plugin) : m_plugin(plugin) {}
    explicit MObject(mayasim::Node* node) : m_node(node) {}

    bool isNull() const { return !m_plugin && !m_node; }
    mayasim::PluginRecord* plugin() const { return m_plugin; }
    mayasim::Node* node() const { return m_node; }
    bool operator==(const MObject& other) const
    {
        return m_plugin == other.m_plugin && m_node == other.m_node;
    }

    static const MObject kNullObj;

private:
    mayasim::PluginRecord* m_plugin = nullptr;
    mayasim::Node* m_node = nullptr;
};
