/*
 * Ties each node to the state it shares with others: the reference count that deletes it, the name
 * dictionary that lists it and the field table of its class. A built-in constructor calls
 * beginClass once and then declareField for each field; the class's first node fills the table,
 * later ones only attach their fields. freeClassTables drops the tables, after which the next node
 * of a class fills a new one.
 */
#include "plugins/Vrmlwriter/vrml/QvNode.h"

#include "plugins/Vrmlwriter/vrml/QvErrors.h"
#include "plugins/Vrmlwriter/vrml/QvFieldTable.h"
#include "plugins/Vrmlwriter/vrml/QvFields.h"
#include "plugins/Vrmlwriter/vrml/QvLists.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
/// Every built-in class, for freeClassTables; made on first use, so that
/// the classes of any source may join it while statics are made.
std::vector<QvNodeClass*>& NodeClasses()
{
    static std::vector<QvNodeClass*> classes;
    return classes;
}

int g_liveNodes = 0;

bool IsValidNodeName(const char* name)
{
    // The empty name counts as valid, so that setName can make a node unnamed instead of calling
    // it "_".
    if (!name[0])
        return true;
    if (!isNodeNameStart(name[0]))
        return false;
    for (const char* c = name + 1; *c; ++c)
        if (!isNodeNameChar(*c))
            return false;
    return true;
}

/// The name with every character a VRML name cannot hold made "_", and "_"
/// in front when its first character cannot begin one.
std::string MendedNodeName(const char* name)
{
    std::string mended;
    // A bad first character is both preceded and replaced: "+2a" becomes "__2a", while "2a"
    // becomes "_2a".
    if (!isNodeNameStart(name[0]))
        mended += '_';
    for (const char* c = name; *c; ++c)
        mended += isNodeNameChar(*c) ? *c : '_';
    return mended;
}
} // namespace

QvNodeClass::QvNodeClass(const char* className, const char* nodeName)
    : className(className), nodeName(nodeName)
{
    NodeClasses().push_back(this);
}

void freeClassTables()
{
    for (QvNodeClass* c : NodeClasses())
    {
        delete c->table;
        c->table = nullptr;
        // Goes back with the table; left false, it would keep declareField from filling the next
        // table.
        c->firstInstance = true;
    }
}

QvNode* const QvNode::kSearchMarker = reinterpret_cast<QvNode*>(~uintptr_t(0));

QvNode::QvNode()
{
    ++g_liveNodes;
}

QvNode::~QvNode()
{
    // The dictionary lists plain pointers, so a named node must leave it before its memory goes.
    if (!m_name.isEmpty())
        removeName(this, m_name);
    --g_liveNodes;
}

int QvNode::liveNodes()
{
    return g_liveNodes;
}

void QvNode::unref()
{
    // A new node has count 0: unref without an earlier ref gives -1 and deletes nothing.
    if (--m_refCount == 0)
        delete this;
}

void QvNode::setName(const QvSymbol& name)
{
    if (!m_name.isEmpty())
        removeName(this, m_name);
    const char* text = name.getString();
    m_name = IsValidNodeName(text) ? name : QvSymbol(MendedNodeName(text));
    if (!m_name.isEmpty())
        addName(this, m_name);
}

void QvNode::removeName(QvNode* node, const QvSymbol& name)
{
    if (!QvNameDictionary::remove(node, name))
        reportLibraryError("QvNode::removeName", "Name \"%s\" (node %p) is not in dictionary",
                           name.getString(), static_cast<void*>(node));
}

std::pair<int, int> QvNode::searchedChildren(Search) const
{
    return {0, 0};
}

QvFieldTable& QvNode::beginClass(QvNodeClass& nodeClass)
{
    // A second call for the same node would land here too and stop its remaining fields from being
    // entered.
    if (nodeClass.table)
        nodeClass.firstInstance = false;
    else
        nodeClass.table = new QvFieldTable;
    m_builtIn = true;
    return *nodeClass.table;
}

void QvNode::declareField(QvNodeClass& nodeClass, const char* name, QvField& field)
{
    if (nodeClass.firstInstance)
        nodeClass.table->addField(this, name, &field);
    field.attach(this);
}

QvNodeClass QvGroup::s_class("QvGroup", "Group");

QvGroup::QvGroup() : m_childList(std::make_unique<QvNodeList>())
{
    m_children = m_childList.get();
    beginClass(s_class);
}

QvGroup::~QvGroup()
{
    // The children go before the node part, as the list is released first.
    m_childList.reset();
    m_children = nullptr;
}

QvNode* QvGroup::getChild(int index) const
{
    return (*m_children)[index];
}

int QvGroup::getNumChildren() const
{
    return m_children->getLength();
}

std::pair<int, int> QvGroup::searchedChildren(Search) const
{
    return {0, getNumChildren()};
}

int QvGroup::writtenChildren() const
{
    return getNumChildren();
}
