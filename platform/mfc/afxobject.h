// CObject and run-time classes.
//
// A class takes part in the run-time class system with one macro in its
// declaration and one in a source file:
//
//     class CView3 : public CWnd
//     {
//         DECLARE_DYNCREATE(CView3)      // or DECLARE_DYNAMIC / DECLARE_SERIAL
//         ...
//     };
//     IMPLEMENT_DYNCREATE(CView3, CWnd) // IMPLEMENT_DYNAMIC(c, base),
//                                       // IMPLEMENT_SERIAL(c, base, schema)
//
// `DYNCREATE` classes need a default constructor (it may be protected);
// RUNTIME_CLASS(CView3)->CreateObject() makes one. `SERIAL` classes also get
// `ar >> pointer` and are read back by class name from archives. Classes
// register by name when their module loads and leave when it unloads.
#pragma once

#include "platform/windef.h"

class CObject;
class CArchive;

#define VERSIONABLE_SCHEMA 0x80000000u

struct CRuntimeClass
{
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; // 0xFFFF for classes that are not serialisable
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;

    /// A new object of the class; null for classes without dynamic creation.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;

    /// A registered class by name; null when none.
    static CRuntimeClass* FromName(LPCSTR className);
    static CObject* CreateObject(LPCSTR className);
};

/// Registers a run-time class for the lifetime of the object (one static
/// object per class, made by the IMPLEMENT_ macros).
struct AFX_CLASSINIT
{
    explicit AFX_CLASSINIT(CRuntimeClass* runtimeClass);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;
    CRuntimeClass* registered;
};

class CObject
{
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();

    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;
    BOOL IsSerializable() const;
    virtual void Serialize(CArchive& ar);

    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    CObject() = default;

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)
/// The run-time class of a type parameter T (RUNTIME_CLASS needs a name).
#define RUNTIME_CLASS_T(T) (T::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static CRuntimeClass class##class_name;                                                        \
    static CRuntimeClass* GetThisClass()                                                           \
    {                                                                                              \
        return &class##class_name;                                                                 \
    }                                                                                              \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)                                                                 \
    DECLARE_DYNCREATE(class_name)                                                                  \
    friend CArchive& operator>>(CArchive& ar, class_name*& object);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                        \
    CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class_name)),           \
                                                   UINT(schema), create,                           \
                                                   RUNTIME_CLASS(base_class_name)};                \
    static const AFX_CLASSINIT afxInit##class_name(RUNTIME_CLASS(class_name));                     \
    CRuntimeClass* class_name::GetRuntimeClass() const                                             \
    {                                                                                              \
        return RUNTIME_CLASS(class_name);                                                          \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    CObject* class_name::CreateObject()                                                            \
    {                                                                                              \
        return new class_name;                                                                     \
    }                                                                                              \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                                      \
    CObject* class_name::CreateObject()                                                            \
    {                                                                                              \
        return new class_name;                                                                     \
    }                                                                                              \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, class_name::CreateObject)          \
    CArchive& operator>>(CArchive& ar, class_name*& object)                                        \
    {                                                                                              \
        object = static_cast<class_name*>(AfxReadObject(ar, RUNTIME_CLASS(class_name)));           \
        return ar;                                                                                 \
    }

/// The object when it is of the class (or derived), else null.
CObject* AfxDynamicDownCast(CRuntimeClass* runtimeClass, CObject* object);
#define DYNAMIC_DOWNCAST(class_name, object)                                                       \
    (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), (object))))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

/// Reads an object written by CArchive::WriteObject (used by IMPLEMENT_SERIAL).
CObject* AfxReadObject(CArchive& ar, const CRuntimeClass* requested);
