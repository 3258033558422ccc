// The node base of the VRML node library, and the group base that holds
// children. Nodes are counted: a node starts with count 0, every list that
// holds it (a group's children, QvNodeList) takes a reference, and
// releasing the last reference deletes it; deleting a group releases its
// children. A built-in class builds its field table with its first node
// (QvNodeClass) and keeps it until freeClassTables.
//
// Searches (findFirst, findNext, countMatching) walk the subtree depth
// first, a node before its children; which children each class visits, and
// which the writers write, its class says (searchedChildren,
// writtenChildren).
#pragma once

#include "plugins/Vrmlwriter/vrml/QvNames.h"

#include <iosfwd>
#include <memory>
#include <utility>

class QvField;
class QvFieldTable;
class QvNodeList;
class QvSFEnum;
class QvTextInput;
class QvTraversalState;

/// A built-in node class: its library name ("QvCone"), its VRML node name
/// ("Cone") and its field table, made by its first node and freed by
/// freeClassTables.
struct QvNodeClass
{
    QvNodeClass(const char* className, const char* nodeName);
    QvNodeClass(const QvNodeClass&) = delete;
    QvNodeClass& operator=(const QvNodeClass&) = delete;

    const char* className;
    const char* nodeName;
    QvFieldTable* table = nullptr;
    /// Set until a second node of the class is made.
    bool firstInstance = true;
};

/// Deletes every built-in class's field table; the next node of a class
/// builds it anew. Nodes alive then must not read their enumerations.
void freeClassTables();

class QvNode
{
public:
    /// What findNode and findNextNode answer when neither a name nor a
    /// class was asked (the searches' marker, never a node).
    static QvNode* const kSearchMarker;

    QvNode(const QvNode&) = delete;
    QvNode& operator=(const QvNode&) = delete;
    virtual ~QvNode();

    void ref() { ++m_refCount; }
    /// Deletes the node when the count becomes exactly 0.
    void unref();
    void unrefNoDelete() { --m_refCount; }
    int getRefCount() const { return m_refCount; }

    QvSymbol getName() const { return m_name; }
    /// Names the node, replacing what a VRML name cannot hold by "_" (and
    /// putting "_" first when the first character cannot begin one), and
    /// keeps the name dictionary in step.
    void setName(const QvSymbol& name);
    /// Takes the node out of the dictionary's list of the name; reports
    /// when it is not there.
    static void removeName(QvNode* node, const QvSymbol& name);

    bool isBuiltIn() const { return m_builtIn; }
    /// The child list of a group; null for other nodes.
    QvNodeList* getChildren() const { return m_children; }

    /// The library's class name ("QvGroup", "QvCone", ..., "QvUnknownNode").
    const char* getClassName() const { return nodeClass().className; }
    /// The VRML node name the writers print ("Group", "Cone", ...).
    const char* getNodeName() const { return nodeClass().nodeName; }
    virtual QvFieldTable* getFieldTable() const { return nodeClass().table; }

    /// Writes the node as VRML text at the writers' level (QvWrite.h).
    virtual void write(std::ostream& out, QvTraversalState* state);
    /// Reads the node's body after its opening brace.
    virtual bool readBody(QvTextInput& in);

    /// Either string may be null, meaning it does not restrict the match.
    /// The caller clears `result` (and sets `count` to 0) first.
    void findFirst(const char* name, const char* className, QvNode*& result);
    void findNext(const char* name, const char* className, QvNode*& previous, QvNode*& result);
    void countMatching(const char* name, const char* className, int& count);

    /// Nodes alive in the process (the tests' check that nothing leaks).
    static int liveNodes();

protected:
    QvNode();
    virtual const QvNodeClass& nodeClass() const = 0;

    /// Which search walks the children.
    enum class Search
    {
        First,
        NextOrCount,
    };
    /// The range [first, last) of children a search visits.
    virtual std::pair<int, int> searchedChildren(Search search) const;
    /// How many children, from the first, the writers write.
    virtual int writtenChildren() const { return 0; }

    /// The first steps of a built-in class's construction: its table,
    /// made now or taken as the first node left it.
    QvFieldTable& beginClass(QvNodeClass& nodeClass);
    /// Enters the field in the table when this is the class's first node,
    /// and attaches it.
    void declareField(QvNodeClass& nodeClass, const char* name, QvField& field);
    void setBuiltIn(bool builtIn) { m_builtIn = builtIn; }

    QvNodeList* m_children = nullptr;

private:
    bool m_builtIn = true;
    QvSymbol m_name;
    int m_refCount = 0;
};

class QvGroup : public QvNode
{
public:
    QvGroup();
    ~QvGroup() override;

    QvNode* getChild(int index) const;
    int getNumChildren() const;
    /// Reads child nodes up to the closing brace.
    virtual bool readChildren(QvTextInput& in);
    bool readBody(QvTextInput& in) override;

    static QvNodeClass s_class;

protected:
    const QvNodeClass& nodeClass() const override { return s_class; }
    std::pair<int, int> searchedChildren(Search search) const override;
    int writtenChildren() const override;

private:
    std::unique_ptr<QvNodeList> m_childList;
};
