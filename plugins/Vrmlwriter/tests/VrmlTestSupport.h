// What the node library's tests share: a fixture that starts each test
// from a clean library and checks that it leaves no node behind, with the
// library's reports gathered in a string, and the reading of text.
#pragma once

#include "plugins/Vrmlwriter/vrml/QvLibrary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vrmltest
{
class Library : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QvLibrary::init();
        m_previous = QvLibrary::setErrorStream(&m_errors);
    }
    void TearDown() override
    {
        QvLibrary::setErrorStream(m_previous);
        EXPECT_EQ(QvNode::liveNodes(), 0) << "nodes left alive";
        EXPECT_TRUE(QvLibrary::finish());
    }

    /// What the library reported since the test began (or the last call).
    std::string reports()
    {
        std::string text = m_errors.str();
        m_errors.str("");
        return text;
    }

private:
    std::ostringstream m_errors;
    std::ostream* m_previous = nullptr;
};

/// A new node of the class, named, appended to the parent's children.
template <class Node> Node* Add(QvGroup* parent, const char* name = "")
{
    Node* node = new Node;
    node->setName(name);
    parent->getChildren()->append(node);
    return node;
}

/// The text written for the graph, header included.
inline std::string Written(QvNode* root)
{
    std::ostringstream out;
    writeVrml(out, root);
    return out.str();
}

/// The text as the writers lay out one node at level 0, without header.
inline std::string WrittenNode(QvNode& node)
{
    std::ostringstream out;
    node.write(out, nullptr);
    return out.str();
}

/// The graph read from the text, with a reference; null when it fails.
inline QvNode* Read(const std::string& text)
{
    std::istringstream in(text);
    return readVrml(in);
}

/// Holds a reference on a node for the length of a test: takes one on a
/// new node, and adopts the one that readVrml took.
class Held
{
public:
    explicit Held(QvNode* node) : m_node(node)
    {
        if (m_node && m_node->getRefCount() == 0)
            m_node->ref();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (m_node)
            m_node->unref();
    }
    QvNode* get() const { return m_node; }
    QvNode* operator->() const { return m_node; }
    explicit operator bool() const { return m_node != nullptr; }

private:
    QvNode* m_node;
};
} // namespace vrmltest
