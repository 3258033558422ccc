/*
 * Gives objects a run-time type: each class has a CRuntimeClass descriptor linked to its base's,
 * and type tests walk those links. Static AFX_CLASSINIT objects enter descriptors in a
 * process-wide registry and remove them on destruction, which lets objects be created from a class
 * name. A mutex guards the registry.
 */
#include "platform/mfc/afxobject.h"

#include "platform/mfc/afxexcept.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
struct ClassRegistry
{
    std::mutex lock;
    std::vector<CRuntimeClass*> classes;
};

ClassRegistry& Registry()
{
    static ClassRegistry* registry = new ClassRegistry; // outlives static destructors
    return *registry;
}
} // namespace

// CObject is the root: no base class.
CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
static const AFX_CLASSINIT afxInitCObject(RUNTIME_CLASS(CObject));

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

CObject::~CObject() = default;

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

BOOL CObject::IsSerializable() const
{
    // Schema 0xFFFF marks a class that cannot be serialised; CObject itself carries it.
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

void CObject::Serialize(CArchive&) {}

CObject* CRuntimeClass::CreateObject() const
{
    // A class without a create function can be tested for its type but not created this way.
    if (!m_pfnCreateObject)
        return nullptr;
    return m_pfnCreateObject();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    if (!base)
        return FALSE;
    // Compares descriptor addresses, not names, and starts at the class itself, so a class counts
    // as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className)
{
    if (!className)
        return nullptr;
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The class registered last wins, so a newer module can stand in for an older one.
    for (auto it = r.classes.rbegin(); it != r.classes.rend(); ++it)
        if (strcmp((*it)->m_lpszClassName, className) == 0)
            return *it;
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR className)
{
    // FromName has released the registry lock by the time the object is made, so its constructor
    // may use the registry without deadlock.
    CRuntimeClass* c = FromName(className);
    return c ? c->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* runtimeClass) : registered(runtimeClass)
{
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.classes.push_back(runtimeClass);
}

AFX_CLASSINIT::~AFX_CLASSINIT()
{
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Removed by address, so another class registered under the same name stays and can be found
    // again.
    auto it = std::find(r.classes.begin(), r.classes.end(), registered);
    if (it != r.classes.end())
        r.classes.erase(it);
}

CObject* AfxDynamicDownCast(CRuntimeClass* runtimeClass, CObject* object)
{
    return object && object->IsKindOf(runtimeClass) ? object : nullptr;
}
