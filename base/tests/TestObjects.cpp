#include "base/tests/TestObjects.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

G_IMPLEMENT_META(TNode, GStreamable, nullptr)
G_IMPLEMENT_META(TLeaf, TNode, nullptr)
G_IMPLEMENT_META(TOther, GStreamable, nullptr)

int TNode::Live = 0;
int TOther::Live = 0;

namespace
{
std::set<TNode*>& Nodes()
{
    static std::set<TNode*> nodes;
    return nodes;
}

// The node reading the object being built, and whether it will own it.
thread_local TNode* tReader = nullptr;
thread_local bool tOwning = false;

struct Slot
{
    TNode* reader;
    bool owning;
    Slot(TNode* r, bool o) : reader(tReader), owning(tOwning)
    {
        tReader = r;
        tOwning = o;
    }
    ~Slot()
    {
        tReader = reader;
        tOwning = owning;
    }
};
} // namespace

TNode::TNode()
{
    ++Live;
    Nodes().insert(this);
}

TNode::TNode(int v) : value(v)
{
    ++Live;
    Nodes().insert(this);
}

TNode::~TNode()
{
    for (TNode* child : children)
        delete child;
    Nodes().erase(this);
    --Live;
}

std::vector<TNode*> AllNodes()
{
    return std::vector<TNode*>(Nodes().begin(), Nodes().end());
}

void TNode::write(opstream& os)
{
    GStreamable::write(os);
    os.writeByte(1);
    os << value << label << length;
    os.writeDWord(uint32_t(children.size()));
    for (TNode* child : children)
        os.writeStreamablePointer(child, true);
    os.writePointer(a);
    os.writePointer(b);
}

void TNode::read(ipstream& is)
{
    pendingOwner = tOwning ? tReader : nullptr;
    const GMetaClass* recorded = is.getRecordedClass();
    recordedAs = recorded ? recorded->getName() : "";
    GStreamable::read(is);
    if (is.readByte() != 1)
        throw InvalidPStream_Exception("TNode version");
    is >> value >> label >> length;
    length *= GSUSInfo::InputScale();
    uint32_t n = is.readDWord();
    is.checkCount(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        TNode* child;
        {
            Slot slot(this, true);
            child = is.readPointer<TNode>();
        }
        // A child must be new: not owned already, not this node or one
        // that owns it.
        if (child && (child->adopted || wouldCycle(child)))
            throw InvalidPStream_Exception("A node cannot be the child of two nodes");
        add(child);
    }
    Slot slot(this, false);
    a = is.readPointer<TNode>();
    b = is.readPointer<TNode>();
    pendingOwner = nullptr;
}

void TLeaf::write(opstream& os)
{
    TNode::write(os);
    os << weight;
}

void TLeaf::read(ipstream& is)
{
    TNode::read(is);
    is >> weight;
}

TOther::TOther()
{
    ++Live;
}

TOther::~TOther()
{
    delete owned;
    --Live;
}

void TOther::write(opstream& os)
{
    GStreamable::write(os);
    os << text;
    os.writeStreamablePointer(owned, true);
}

void TOther::read(ipstream& is)
{
    GStreamable::read(is);
    is >> text;
    TNode* node;
    {
        Slot slot(nullptr, true);
        node = is.readPointer<TNode>();
    }
    if (node && node->adopted)
        throw InvalidPStream_Exception("A node cannot have two owners");
    owned = node;
    if (node)
        node->adopted = true;
}

TNode* MakeGraph()
{
    TNode* root = new TNode(1);
    root->label = "root";
    root->length = 2.5;
    TLeaf* leaf = new TLeaf(2, 0.75);
    leaf->label = "leaf";
    TNode* second = new TNode(3);
    TNode* third = new TNode(4);
    third->label = "third";
    root->add(leaf);
    root->add(second);
    root->add(nullptr);
    root->add(third);
    TNode* deep = second->add(new TNode(5));
    deep->length = -1.25;
    leaf->a = third;  // forward: written inside the leaf, owned by the root
    leaf->b = deep;   // forward, deeper in the tree
    second->a = root; // cycle back to the root
    third->a = third; // itself
    third->b = leaf;  // backward
    deep->a = second; // its parent
    return root;
}

namespace
{
void Index(const TNode* n, std::map<const TNode*, int>& ids)
{
    if (!n || ids.count(n))
        return;
    int id = int(ids.size());
    ids[n] = id;
    for (const TNode* c : n->children)
        Index(c, ids);
}

bool Same(const TNode* x, const TNode* y, const std::map<const TNode*, int>& ix,
          const std::map<const TNode*, int>& iy)
{
    if (!x || !y)
        return x == y;
    auto ref = [](const TNode* r, const std::map<const TNode*, int>& ids)
    {
        if (!r)
            return -1;
        auto it = ids.find(r);
        return it == ids.end() ? -2 : it->second;
    };
    if (std::string(x->getClassName()) != y->getClassName() || x->value != y->value ||
        x->label != y->label || x->length != y->length ||
        x->children.size() != y->children.size() || ref(x->a, ix) != ref(y->a, iy) ||
        ref(x->b, ix) != ref(y->b, iy))
        return false;
    const TLeaf* lx = g_cast<TLeaf>(x);
    const TLeaf* ly = g_cast<TLeaf>(y);
    if ((lx == nullptr) != (ly == nullptr) || (lx && lx->weight != ly->weight))
        return false;
    for (size_t i = 0; i < x->children.size(); ++i)
        if (!Same(x->children[i], y->children[i], ix, iy))
            return false;
    return true;
}
} // namespace

bool SameGraph(const TNode* x, const TNode* y)
{
    std::map<const TNode*, int> ix, iy;
    Index(x, ix);
    Index(y, iy);
    return ix.size() == iy.size() && Same(x, y, ix, iy);
}

int LiveTestObjects()
{
    return TNode::Live + TOther::Live;
}
