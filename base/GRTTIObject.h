// Run-time type records, meta-classes and the class registry.
//
// Every class that takes part in casting has a static `type_info`; every
// persistent class also has a static `GMetaClass` that registers it by
// name with a builder, so that streams and plug-in loaders can make
// objects by class name and find classes by derivation.
#pragma once

#include "platform/windef.h"

#include <cstddef>

class GString;
class GMetaClass;
class GRTTIObject;

/// The base library's own type record (not std::type_info). Records are
/// compared by identity.
class type_info
{
public:
    explicit type_info(const char* name);
    ~type_info();
    type_info(const type_info&) = delete;
    type_info& operator=(const type_info&) = delete;

    const char* name() const { return m_name; }
    bool operator==(const type_info& other) const { return this == &other; }
    bool operator!=(const type_info& other) const { return this != &other; }

    /// An interned record for a name known only at run time; the same name
    /// always gives the same record.
    static const type_info& GetDynamicTypeInfo(const char* name);

private:
    const char* m_name;
};

typedef GRTTIObject* (*GClassBuilder)();
typedef void (*GClassDestroyer)(GRTTIObject*);

/// An ordered list of meta-classes.
class GClassDictionary
{
public:
    GClassDictionary();
    GClassDictionary(const GClassDictionary&);
    GClassDictionary& operator=(const GClassDictionary&);
    ~GClassDictionary();

    void insert(const GMetaClass* meta);
    int getCount() const;
    const GMetaClass* at(int i) const;
    const GMetaClass* operator[](int i) const { return at(i); }
    int indexOf(const GMetaClass* meta) const;
    bool contains(const GMetaClass* meta) const { return indexOf(meta) >= 0; }
    void remove(const GMetaClass* meta);
    void removeAt(int i);
    void empty();
    bool isEmpty() const { return getCount() == 0; }

private:
    struct Impl;
    Impl* m_impl;
};

/// Removes one meta-class from a dictionary.
void GClassDictionary_remove(GClassDictionary& dictionary, const GMetaClass* meta);

/// The meta-class of a persistent class: name, module, builder, destroyer
/// and its base meta-classes. A static object per class registers itself
/// on construction and unregisters on destruction (when its library is
/// unloaded).
class GMetaClass
{
public:
    /// `module` is read lazily: static initialisers run before the library's
    /// entry point stores the handle. A null `module` (or a null handle in
    /// it) means the library that holds the meta-class object. When two
    /// classes register one name, the later one is found until it goes.
    GMetaClass(HINSTANCE* module, const type_info& type, const char* name, GClassBuilder builder,
               GClassDestroyer destroyer, const GMetaClass* base);
    /// A class with several bases (the first is the main one).
    GMetaClass(HINSTANCE* module, const type_info& type, const char* name, GClassBuilder builder,
               GClassDestroyer destroyer, int baseCount, const GMetaClass* const* bases);
    /// An alias: an older class name under which `existing` is also found
    /// and built.
    GMetaClass(const GMetaClass& existing, const char* aliasName);
    ~GMetaClass();
    GMetaClass(const GMetaClass&) = delete;
    GMetaClass& operator=(const GMetaClass&) = delete;

    const char* getName() const { return m_name; }
    const type_info& getTypeInfo() const { return m_target ? getTarget().getTypeInfo() : *m_type; }
    HINSTANCE getModule() const;
    GClassBuilder getBuilder() const;
    GClassDestroyer getDestroyer() const;
    /// The class an alias stands for; this for a real class.
    const GMetaClass& getTarget() const { return m_target ? m_target->getTarget() : *this; }
    bool isAlias() const { return m_target != nullptr; }

    int getBaseCount() const { return m_baseCount; }
    const GMetaClass* getBase(int i = 0) const;
    /// One derivation step up (the main base), null at the root.
    const GMetaClass* getBaseDerivedFrom() const { return getBase(0); }

    /// A new object of this class, or null when the class has no builder.
    GRTTIObject* buildObject() const;
    void destroyObject(GRTTIObject* object) const;

    /// This class is `other` or derives from it (through any base).
    bool isKindOf(const GMetaClass& other) const;
    bool isKindOf(const GMetaClass* other) const { return other && isKindOf(*other); }
    bool operator==(const GMetaClass& other) const { return &getTarget() == &other.getTarget(); }
    bool operator!=(const GMetaClass& other) const { return !(*this == other); }

    /// Appends the classes derived from this one (directly, or at any depth
    /// when recursive) to what the dictionary already holds, in the order in
    /// which they were registered: classes of libraries loaded later come
    /// last. Aliases and classes already in the dictionary are left out;
    /// classes without a builder (abstract) are included.
    void getDerivedClasses(GClassDictionary& dictionary, bool recursive) const;

    /// The meta-class registered under a name (aliases resolve to their
    /// class), or null.
    static const GMetaClass* FindByName(const char* name);
    /// The meta-class registered under a name as it is, alias or not.
    static const GMetaClass* FindRecordByName(const char* name);
    /// The same for `length` characters at `name` (no terminating null
    /// needed).
    static const GMetaClass* FindRecordByName(const char* name, size_t length);
    static GRTTIObject* BuildByName(const char* name);
    /// Visits every registered meta-class (aliases included).
    static void ForEach(void (*visit)(const GMetaClass&, void*), void* data);

private:
    void registerSelf();

    HINSTANCE* m_module;
    const type_info* m_type;
    const char* m_name;
    GClassBuilder m_builder;
    GClassDestroyer m_destroyer;
    int m_baseCount;
    const GMetaClass* m_base1;
    const GMetaClass* const* m_bases;
    const GMetaClass* m_target;
};

/// The root of every class that can be cast at run time.
class GRTTIObject
{
public:
    GRTTIObject() = default;
    GRTTIObject(const GRTTIObject&) = default;
    GRTTIObject& operator=(const GRTTIObject&) = default;
    virtual ~GRTTIObject();

    /// The meta-class of the object's class. A class without a meta-class of
    /// its own answers its nearest base's (the root's at least).
    virtual const GMetaClass* getMetaClass() const;
    virtual const type_info& getTypeInfo_() const;
    /// This object seen as the class of `type` (the matching base part), or
    /// null when it is no such class.
    virtual void* cast_to_(const type_info& type) const;

    static const type_info gTypeInfo_;
    /// The root meta-class: abstract, the base of every persistent class.
    static const GMetaClass gMetaClass_;

    /// The name of the object's meta-class, else of its type record.
    const char* getClassName() const;
    bool isKindOf(const GMetaClass& meta) const;
    bool isKindOf(const GMetaClass* meta) const { return meta && isKindOf(*meta); }
    bool isKindOf(const char* className) const;
    /// The object's class is exactly `meta`.
    bool hasTheSameClassAs(const GMetaClass& meta) const;
    bool hasTheSameClassAs(const GMetaClass* meta) const
    {
        return meta && hasTheSameClassAs(*meta);
    }
    /// The module of the object's class.
    HINSTANCE hinstance() const;
    /// String `id` of the string table of the module of the object's class.
    bool load_string(GString& text, unsigned int id) const;
};

/// `object` seen as T, or null. T must declare its type record.
template <class T> inline T* g_cast(const GRTTIObject* object)
{
    return object ? static_cast<T*>(object->cast_to_(T::gTypeInfo_)) : nullptr;
}

/// Data attached to meta-classes under a key: each registrator family
/// keeps one static index.
class GMetaIndex
{
public:
    GMetaIndex();
    ~GMetaIndex();
    GMetaIndex(const GMetaIndex&) = delete;
    GMetaIndex& operator=(const GMetaIndex&) = delete;

private:
    friend class GMetaData;
    friend class GMetaClass;
    struct Impl;
    Impl* m_impl;
};

/// The entry of one class under one index.
class GMetaData
{
public:
    typedef void (*DestroyFunction)(void*);
    GMetaData(GMetaIndex& index, const GMetaClass& meta) : m_index(index), m_meta(meta) {}

    /// Stores a pointer, replacing (and destroying) an earlier one.
    void setPtr(void* pointer, DestroyFunction destroy = nullptr);
    void removeData();
    /// The entry of the class or of its nearest base class that has one,
    /// else `dflt`.
    void* getPtr(void* dflt = nullptr) const;

private:
    GMetaIndex& m_index;
    const GMetaClass& m_meta;
};

/// Calls a function when the defining library is loaded (construction of
/// the static) or unloaded (destruction).
class GModuleCtor
{
public:
    explicit GModuleCtor(void (*f)()) { f(); }
};
class GModuleDtor
{
public:
    explicit GModuleDtor(void (*f)()) : m_f(f) {}
    ~GModuleDtor() { m_f(); }

private:
    void (*m_f)();
};

template <class T> GRTTIObject* GDefaultBuilder()
{
    return new T;
}
/// Builds a class with two GRTTIObject bases through the first one.
template <class T, class Base1> GRTTIObject* GTwoBaseBuilder()
{
    return static_cast<Base1*>(new T);
}
/// The base list of a two-base meta-class.
template <class Base1, class Base2> struct GTwoBases
{
    static const GMetaClass* const list[2];
};
template <class Base1, class Base2>
const GMetaClass* const GTwoBases<Base1, Base2>::list[2] = {&Base1::gMetaClass_,
                                                            &Base2::gMetaClass_};

/// Deletes through the virtual destructor; null is ignored.
template <class T> void GDefaultDestroyer(GRTTIObject* object)
{
    delete object;
}

// Declaration macros. A class that can be cast declares its type record;
// a persistent class also declares its meta-class. They leave the class in
// its public section.
//
//   class Tree : public GStreamable            // Tree.h
//   {
//   public:
//       void write(opstream&) override;
//       void read(ipstream&) override;
//       G_DECLARE_META()
//   };
//   G_IMPLEMENT_META(Tree, GStreamable, &gModule)   // Tree.cpp
//   GMetaClass gOldTree(Tree::gMetaClass_, "OldTree"); // an older name
#define G_DECLARE_RTTI()                                                                           \
public:                                                                                            \
    static const ::type_info gTypeInfo_;                                                           \
    const ::type_info& getTypeInfo_() const override;                                              \
    void* cast_to_(const ::type_info& type) const override;

#define G_DECLARE_META()                                                                           \
    G_DECLARE_RTTI()                                                                               \
    static const ::GMetaClass gMetaClass_;                                                         \
    const ::GMetaClass* getMetaClass() const override;

// Implementation macros, for the .cpp file. `Base` is the parent for
// casting and derivation; it must be a C++ base of `Class`.
#define G_IMPLEMENT_RTTI(Class, Base)                                                              \
    const ::type_info Class::gTypeInfo_(#Class);                                                   \
    const ::type_info& Class::getTypeInfo_() const                                                 \
    {                                                                                              \
        return gTypeInfo_;                                                                         \
    }                                                                                              \
    void* Class::cast_to_(const ::type_info& type) const                                           \
    {                                                                                              \
        if (type == gTypeInfo_)                                                                    \
            return const_cast<Class*>(this);                                                       \
        return Base::cast_to_(type);                                                               \
    }

#define G_IMPLEMENT_RTTI2(Class, Base1, Base2)                                                     \
    const ::type_info Class::gTypeInfo_(#Class);                                                   \
    const ::type_info& Class::getTypeInfo_() const                                                 \
    {                                                                                              \
        return gTypeInfo_;                                                                         \
    }                                                                                              \
    void* Class::cast_to_(const ::type_info& type) const                                           \
    {                                                                                              \
        if (type == gTypeInfo_)                                                                    \
            return const_cast<Class*>(this);                                                       \
        if (void* p = Base1::cast_to_(type))                                                       \
            return p;                                                                              \
        return Base2::cast_to_(type);                                                              \
    }

/// A persistent class with a builder. `module` is the address of the
/// library's HINSTANCE variable (or nullptr: the library found by address).
#define G_IMPLEMENT_META_BUILDER(Class, Base, module, builder)                                     \
    G_IMPLEMENT_RTTI(Class, Base)                                                                  \
    const ::GMetaClass Class::gMetaClass_(module, Class::gTypeInfo_, #Class, builder,              \
                                          &::GDefaultDestroyer<Class>, &Base::gMetaClass_);        \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

#define G_IMPLEMENT_META(Class, Base, module)                                                      \
    G_IMPLEMENT_META_BUILDER(Class, Base, module, &::GDefaultBuilder<Class>)

/// An abstract persistent class: registered, found by derivation, not built.
#define G_IMPLEMENT_ABSTRACT_META(Class, Base, module)                                             \
    G_IMPLEMENT_META_BUILDER(Class, Base, module, nullptr)

/// A persistent class with two persistent bases: both are its meta-class
/// bases and both answer cast_to_. Objects are built and destroyed through
/// the first base's GRTTIObject part. Members both bases have (isKindOf,
/// hinstance...) are called through one of them.
#define G_IMPLEMENT_META2_BUILDER(Class, Base1, Base2, module, builder)                            \
    G_IMPLEMENT_RTTI2(Class, Base1, Base2)                                                         \
    const ::GMetaClass Class::gMetaClass_(module, Class::gTypeInfo_, #Class, builder,              \
                                          &::GDefaultDestroyer<Class>, 2,                          \
                                          ::GTwoBases<Base1, Base2>::list);                        \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

#define G_IMPLEMENT_META2(Class, Base1, Base2, module)                                             \
    G_IMPLEMENT_META2_BUILDER(Class, Base1, Base2, module, (&::GTwoBaseBuilder<Class, Base1>))

#define G_IMPLEMENT_ABSTRACT_META2(Class, Base1, Base2, module)                                    \
    G_IMPLEMENT_META2_BUILDER(Class, Base1, Base2, module, nullptr)
