// Groups, non-owning object lists, iterators over children and sub-trees,
// and the insert checkers through which plug-ins forbid insertions.
#pragma once

#include "base/GCollection.h"
#include "base/GException.h"
#include "scene3d/G3D_Object.h"

/// A plain group of scene objects; reads its children from streams of
/// every version.
class G3D_Group : public G3D_Object
{
public:
    G3D_Group();
    G3D_Group(const G3D_Group& other) = default;
    ~G3D_Group() override;

    /// The bare object that the class builder makes before read.
    explicit G3D_Group(StreamableInit init) : G3D_Object(init) {}

    void read(ipstream& is) override;
    /// The software types, for a group of this class.
    bool element_draws_nothing(RendererType type) const override;

    G_DECLARE_META()
};

/// Scene objects passed around by commands, selections and tools; not owned.
class G3D_Object_List : public TGCollection<G3D_Object>
{
public:
    G3D_Object_List() : TGCollection<G3D_Object>(0, 16, false) {}
    G3D_Object_List(long limit, long delta) : TGCollection<G3D_Object>(limit, delta, false) {}
    G3D_Object_List(const G3D_Object_List& other);
    G3D_Object_List& operator=(const G3D_Object_List& other);
    ~G3D_Object_List() override;

    G_DECLARE_META()
};

/// The objects a view port draws, with a mask: bit 1 lets the objects'
/// sub-objects be drawn too, bit 2 draws them whatever their state says.
/// Copies take the objects and the mask; the objects are never owned.
class G3D_ObjectListToRender : public G3D_Object_List
{
public:
    enum : unsigned long
    {
        WithSubObjects = 1,
        IgnoreState = 2
    };

    G3D_ObjectListToRender() = default;
    G3D_ObjectListToRender(const G3D_ObjectListToRender& other);
    G3D_ObjectListToRender& operator=(const G3D_ObjectListToRender& other);
    ~G3D_ObjectListToRender() override;

    unsigned long mask() const { return m_mask; }
    void mask(unsigned long bits) { m_mask = bits; }
    /// Whether the object is drawn: it must be visible unless `always` or
    /// the mask says otherwise, and be in the list or, with bit 1, below
    /// an object of it.
    bool allow_object_to_draw(const G3D_Object* object, bool always) const;

private:
    unsigned long m_mask = 0;
};

/// A registrant that may refuse insertions into scene objects. Checkers
/// are asked in the order they were made; the first refusal decides.
class G3D_InsertChecker
{
public:
    explicit G3D_InsertChecker(const char* name);
    virtual ~G3D_InsertChecker();
    G3D_InsertChecker(const G3D_InsertChecker&) = delete;
    G3D_InsertChecker& operator=(const G3D_InsertChecker&) = delete;

    virtual bool can_insert(const G3D_Object* parent, const GMetaClass* objectClass)
    {
        return true;
    }
    virtual bool pre_insert(G3D_Object* parent, G3D_Object* child) { return true; }
    const char* name() const { return m_name; }

    /// True when no checker exists or all agree.
    static bool AskCanInsert(const G3D_Object* parent, const GMetaClass* objectClass);
    static bool AskPreInsert(G3D_Object* parent, G3D_Object* child);
    /// Whether the registry exists (while any checker lives).
    static bool RegistryExists();

private:
    const char* m_name;
};

/// A merge was refused: `object` cannot go into `group`.
class CantInsertObjectIntoGroup_Exception : public GLibraryException
{
public:
    CantInsertObjectIntoGroup_Exception(G3D_Object* object, G3D_Object* group)
        : m_object(object), m_group(group)
    {
    }
    ~CantInsertObjectIntoGroup_Exception() override;
    G3D_Object* object() const { return m_object; }
    G3D_Object* group() const { return m_group; }

private:
    G3D_Object* m_object;
    G3D_Object* m_group;
};

class G3D_Object_Iterator : public GResponder_Iterator
{
public:
    explicit G3D_Object_Iterator(const G3D_Object* object) : GResponder_Iterator(object) {}
    G3D_Object_Iterator(const G3D_Object* object, const G3D_Object* from)
        : GResponder_Iterator(object, from)
    {
    }
    G3D_Object* object() const { return g_cast<G3D_Object>(GResponder_Iterator::object()); }
    operator G3D_Object*() const { return object(); }
};

class G3D_Object_ReverseIterator : public GResponder_ReverseIterator
{
public:
    explicit G3D_Object_ReverseIterator(const G3D_Object* object)
        : GResponder_ReverseIterator(object)
    {
    }
    G3D_Object_ReverseIterator(const G3D_Object* object, const G3D_Object* from)
        : GResponder_ReverseIterator(object, from)
    {
    }
    G3D_Object* object() const { return g_cast<G3D_Object>(GResponder_ReverseIterator::object()); }
    operator G3D_Object*() const { return object(); }
};

/// The sub-tree, depth first, parents before children; inner nodes only
/// with `withInner`, the start only when it has no children.
class G3D_Object_Traverser : public GResponder_Traverser
{
public:
    G3D_Object_Traverser(G3D_Object* object, bool withInner)
        : GResponder_Traverser(object, withInner)
    {
    }
    G3D_Object* object() const { return g_cast<G3D_Object>(GResponder_Traverser::object()); }
    operator G3D_Object*() const { return object(); }
};

/// The traversal of the current scene (nothing without one).
class Scene_Iterator : public G3D_Object_Traverser
{
public:
    explicit Scene_Iterator(bool withInner = true);
};

/// Tools over lists of scene objects.
class G3DTools
{
public:
    static void HideList(const G3D_Object_List& list, bool others);
    static void ShowList(const G3D_Object_List& list);
    static void InvertHideState(const G3D_Object_List& list);
    /// Destroys each listed object once, also when a listed ancestor took
    /// it with it.
    static void DeleteList(const G3D_Object_List& list);
    static Matrix3D MakeGlobalForFrame(G3D_Object* object, long frame);
    static Matrix3D MakeLocalForFrame(G3D_Object* object, long frame);
    static bool CanMergeListIntoGroup(G3D_Object* group, const G3D_Object_List& list,
                                      G3D_Object** offender = nullptr);
    /// Moves the objects under the group, keeping their world placement at
    /// every key; throws CantInsertObjectIntoGroup_Exception, changing
    /// nothing, when one of them cannot go there.
    static void MergeListIntoGroup(G3D_Object* group, const G3D_Object_List& list);
    static void UnmergeList(const G3D_Object_List& list);
    /// Every object of the listed objects' trees, each once: an object,
    /// then the objects below it in their order (what an export writes).
    static G3D_Object_List CollectTrees(const G3D_Object_List& list);
};
