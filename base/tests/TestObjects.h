// Persistent classes shared by the object-stream tests.
#pragma once

#include "base/GObject.h"
#include "base/pstream.h"

#include <vector>

/// A node: owns its children, refers to two other nodes without owning
/// them, and carries a length that reading scales by the input scale.
class TNode : public GStreamable
{
public:
    TNode();
    explicit TNode(int v);
    ~TNode() override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    int value = 0;
    GString label;
    double length = 0;
    std::vector<TNode*> children; // owned; null entries allowed
    TNode* a = nullptr;           // not owned
    TNode* b = nullptr;           // not owned
    GString recordedAs;           // the class name the stream recorded

    bool adopted = false;          // some object owns it
    TNode* owner = nullptr;        // the node that owns it
    TNode* pendingOwner = nullptr; // while read: the node reading it as a child

    TNode* add(TNode* child)
    {
        children.push_back(child);
        if (child)
        {
            child->adopted = true;
            child->owner = this;
        }
        return child;
    }
    /// Taking `child` would make a node own itself. While a stream is
    /// read, owners are known only once a child's read ends: the node that
    /// is reading a child stands for its owner until then.
    bool wouldCycle(const TNode* child) const
    {
        int steps = 0;
        for (const TNode* p = this; p && ++steps < 100000;
             p = p->owner ? p->owner : p->pendingOwner)
            if (p == child)
                return true;
        return false;
    }

    static int Live;

    G_DECLARE_META()
};

/// A derived node with a field of its own.
class TLeaf : public TNode
{
public:
    TLeaf() = default;
    TLeaf(int v, double w) : TNode(v), weight(w) {}
    void write(opstream& os) override;
    void read(ipstream& is) override;
    double weight = 0;

    G_DECLARE_META()
};

/// Not a node: read where a node is expected it comes back null.
class TOther : public GStreamable
{
public:
    TOther();
    ~TOther() override;
    void write(opstream& os) override;
    void read(ipstream& is) override;
    GString text;
    TNode* owned = nullptr;

    static int Live;

    G_DECLARE_META()
};

/// Builds the reference graph: a root with a leaf, a node and a second
/// node, a null child, a cycle to the root, a self reference, a reference
/// forward to a node not yet written and nulls.
TNode* MakeGraph();
/// True when both graphs have the same classes, values and reference
/// structure (references compared by position in the tree).
bool SameGraph(const TNode* x, const TNode* y);

/// Counts objects of the test classes alive; zero when nothing leaked.
int LiveTestObjects();
/// Every node alive.
std::vector<TNode*> AllNodes();
