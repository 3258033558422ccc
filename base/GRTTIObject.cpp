// Type records, meta-classes and the class registry.
#include "base/GRTTIObject.h"

#include "base/BaseStrings.h"

#include "base/GString.h"
#include "platform/module.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// --- registry -----------------------------------------------------------------
//
// One registry for the process, made on first use and never destroyed, so
// that meta-classes of any library may register from their static
// initialisers and unregister from their static destructors in any order.

namespace
{
struct Registry
{
    std::recursive_mutex lock;
    // Every registered meta-class (aliases too), in registration order.
    std::vector<const GMetaClass*> all;
    // Name -> meta-classes registered under it; the last one is found.
    std::unordered_map<std::string, std::vector<const GMetaClass*>> byName;
    // Live meta-data indices, told when a meta-class goes away.
    std::vector<GMetaIndex*> indices;
    // Interned run-time type records.
    std::unordered_map<std::string, type_info*> dynamicTypes;
    // Changes whenever a name's meta-classes change (odd while changing).
    std::atomic<uint64_t> generation{0};
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry; // lives until the process ends
    return *registry;
}
} // namespace

// --- type_info ----------------------------------------------------------------

type_info::type_info(const char* name) : m_name(name ? name : "") {}

type_info::~type_info() = default;

const type_info& type_info::GetDynamicTypeInfo(const char* name)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    std::string key(name ? name : "");
    auto it = r.dynamicTypes.find(key);
    if (it != r.dynamicTypes.end())
        return *it->second;
    // The record and its name live until the process ends.
    char* copy = new char[key.size() + 1];
    std::memcpy(copy, key.c_str(), key.size() + 1);
    type_info* record = new type_info(copy);
    r.dynamicTypes.emplace(key, record);
    return *record;
}

// --- GClassDictionary -----------------------------------------------------------

struct GClassDictionary::Impl
{
    std::vector<const GMetaClass*> items;
};

GClassDictionary::GClassDictionary() : m_impl(new Impl) {}

GClassDictionary::GClassDictionary(const GClassDictionary& other) : m_impl(new Impl(*other.m_impl))
{
}

GClassDictionary& GClassDictionary::operator=(const GClassDictionary& other)
{
    if (this != &other)
        m_impl->items = other.m_impl->items;
    return *this;
}

GClassDictionary::~GClassDictionary()
{
    delete m_impl;
}

void GClassDictionary::insert(const GMetaClass* meta)
{
    if (meta)
        m_impl->items.push_back(meta);
}

int GClassDictionary::getCount() const
{
    return int(m_impl->items.size());
}

const GMetaClass* GClassDictionary::at(int i) const
{
    if (i < 0 || size_t(i) >= m_impl->items.size())
        return nullptr;
    return m_impl->items[size_t(i)];
}

int GClassDictionary::indexOf(const GMetaClass* meta) const
{
    auto& v = m_impl->items;
    auto it = std::find(v.begin(), v.end(), meta);
    return it == v.end() ? -1 : int(it - v.begin());
}

void GClassDictionary::remove(const GMetaClass* meta)
{
    int i = indexOf(meta);
    if (i >= 0)
        removeAt(i);
}

void GClassDictionary::removeAt(int i)
{
    if (i >= 0 && size_t(i) < m_impl->items.size())
        m_impl->items.erase(m_impl->items.begin() + i);
}

void GClassDictionary::empty()
{
    m_impl->items.clear();
}

void GClassDictionary_remove(GClassDictionary& dictionary, const GMetaClass* meta)
{
    dictionary.remove(meta);
}

// --- GMetaIndex / GMetaData --------------------------------------------------------

struct GMetaIndex::Impl
{
    struct Entry
    {
        void* pointer;
        GMetaData::DestroyFunction destroy;
    };
    std::map<const GMetaClass*, Entry> entries;

    void drop(const GMetaClass* meta)
    {
        auto it = entries.find(meta);
        if (it == entries.end())
            return;
        Entry e = it->second;
        entries.erase(it);
        if (e.destroy && e.pointer)
            e.destroy(e.pointer);
    }
};

GMetaIndex::GMetaIndex() : m_impl(new Impl)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    r.indices.push_back(this);
}

GMetaIndex::~GMetaIndex()
{
    Registry& r = TheRegistry();
    {
        std::lock_guard<std::recursive_mutex> guard(r.lock);
        r.indices.erase(std::remove(r.indices.begin(), r.indices.end(), this), r.indices.end());
    }
    while (!m_impl->entries.empty())
        m_impl->drop(m_impl->entries.begin()->first);
    delete m_impl;
}

void GMetaData::setPtr(void* pointer, DestroyFunction destroy)
{
    const GMetaClass* key = &m_meta.getTarget();
    std::lock_guard<std::recursive_mutex> guard(TheRegistry().lock);
    m_index.m_impl->drop(key);
    m_index.m_impl->entries[key] = {pointer, destroy};
}

void GMetaData::removeData()
{
    std::lock_guard<std::recursive_mutex> guard(TheRegistry().lock);
    m_index.m_impl->drop(&m_meta.getTarget());
}

void* GMetaData::getPtr(void* dflt) const
{
    std::lock_guard<std::recursive_mutex> guard(TheRegistry().lock);
    const auto& entries = m_index.m_impl->entries;
    if (entries.empty())
        return dflt;
    // Breadth first: the class, its bases, their bases... The first base
    // of a class is searched before its second.
    std::vector<const GMetaClass*> level{&m_meta.getTarget()};
    std::vector<const GMetaClass*> seen;
    while (!level.empty())
    {
        std::vector<const GMetaClass*> next;
        for (const GMetaClass* meta : level)
        {
            if (std::find(seen.begin(), seen.end(), meta) != seen.end())
                continue;
            seen.push_back(meta);
            auto it = entries.find(meta);
            if (it != entries.end())
                return it->second.pointer;
            for (int i = 0; i < meta->getBaseCount(); ++i)
                if (const GMetaClass* base = meta->getBase(i))
                    next.push_back(&base->getTarget());
        }
        level.swap(next);
    }
    return dflt;
}

// --- GMetaClass ------------------------------------------------------------------

GMetaClass::GMetaClass(HINSTANCE* module, const type_info& type, const char* name,
                       GClassBuilder builder, GClassDestroyer destroyer, const GMetaClass* base)
    : m_module(module), m_type(&type), m_name(name ? name : ""), m_builder(builder),
      m_destroyer(destroyer), m_baseCount(base ? 1 : 0), m_base1(base), m_bases(&m_base1),
      m_target(nullptr)
{
    registerSelf();
}

GMetaClass::GMetaClass(HINSTANCE* module, const type_info& type, const char* name,
                       GClassBuilder builder, GClassDestroyer destroyer, int baseCount,
                       const GMetaClass* const* bases)
    : m_module(module), m_type(&type), m_name(name ? name : ""), m_builder(builder),
      m_destroyer(destroyer), m_baseCount(bases && baseCount > 0 ? baseCount : 0),
      m_base1(m_baseCount ? bases[0] : nullptr), m_bases(m_baseCount ? bases : &m_base1),
      m_target(nullptr)
{
    registerSelf();
}

GMetaClass::GMetaClass(const GMetaClass& existing, const char* aliasName)
    : m_module(nullptr), m_type(nullptr), m_name(aliasName ? aliasName : ""), m_builder(nullptr),
      m_destroyer(nullptr), m_baseCount(0), m_base1(nullptr), m_bases(&m_base1), m_target(&existing)
{
    registerSelf();
}

void GMetaClass::registerSelf()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    r.generation.fetch_add(1, std::memory_order_acq_rel);
    r.all.push_back(this);
    r.byName[m_name].push_back(this);
    r.generation.fetch_add(1, std::memory_order_release);
}

GMetaClass::~GMetaClass()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    r.generation.fetch_add(1, std::memory_order_acq_rel);
    r.all.erase(std::remove(r.all.begin(), r.all.end(), this), r.all.end());
    auto it = r.byName.find(m_name);
    if (it != r.byName.end())
    {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (v.empty())
            r.byName.erase(it);
    }
    r.generation.fetch_add(1, std::memory_order_release);
    if (!m_target)
        for (GMetaIndex* index : std::vector<GMetaIndex*>(r.indices))
            index->m_impl->drop(this);
}

HINSTANCE GMetaClass::getModule() const
{
    if (m_target)
        return getTarget().getModule();
    if (m_module && *m_module)
        return *m_module;
    return MrvModuleOfAddress(this);
}

GClassBuilder GMetaClass::getBuilder() const
{
    return m_target ? getTarget().getBuilder() : m_builder;
}

GClassDestroyer GMetaClass::getDestroyer() const
{
    return m_target ? getTarget().getDestroyer() : m_destroyer;
}

const GMetaClass* GMetaClass::getBase(int i) const
{
    if (m_target)
        return getTarget().getBase(i);
    if (i < 0 || i >= m_baseCount)
        return nullptr;
    return m_bases[i];
}

GRTTIObject* GMetaClass::buildObject() const
{
    GClassBuilder builder = getBuilder();
    return builder ? builder() : nullptr;
}

void GMetaClass::destroyObject(GRTTIObject* object) const
{
    if (!object)
        return;
    if (GClassDestroyer destroyer = getDestroyer())
        destroyer(object);
    else
        delete object;
}

namespace
{
bool KindOf(const GMetaClass* meta, const GMetaClass* target, int depth)
{
    // Walks the main base chain; further bases branch off. The depth bound
    // only guards against a malformed (cyclic) set of bases.
    for (int steps = 0; meta && steps < 256 && depth < 64; ++steps)
    {
        if (meta == target)
            return true;
        int n = meta->getBaseCount();
        for (int i = 1; i < n; ++i)
            if (const GMetaClass* base = meta->getBase(i))
                if (KindOf(&base->getTarget(), target, depth + 1))
                    return true;
        const GMetaClass* main = meta->getBase(0);
        meta = main ? &main->getTarget() : nullptr;
    }
    return false;
}
} // namespace

bool GMetaClass::isKindOf(const GMetaClass& other) const
{
    return KindOf(&getTarget(), &other.getTarget(), 0);
}

void GMetaClass::getDerivedClasses(GClassDictionary& dictionary, bool recursive) const
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    const GMetaClass* self = &getTarget();
    for (const GMetaClass* meta : r.all)
    {
        if (meta->isAlias() || meta == self || dictionary.contains(meta))
            continue;
        bool derived = false;
        if (recursive)
            derived = meta->isKindOf(*self);
        else
            for (int i = 0; i < meta->getBaseCount() && !derived; ++i)
                derived = meta->getBase(i) && &meta->getBase(i)->getTarget() == self;
        if (derived)
            dictionary.insert(meta);
    }
}

namespace
{
/// The thread's last names looked up, good while the registry's generation
/// stays what it was.
struct NameCache
{
    struct Line
    {
        uint64_t generation = 1; // odd: never a settled generation
        size_t length = 0;
        char name[48];
        const GMetaClass* meta = nullptr;
    };
    Line lines[8];
    static size_t LineOf(const char* name, size_t length)
    {
        return (length * 31 + static_cast<unsigned char>(name[0]) +
                static_cast<unsigned char>(name[length - 1])) &
               7;
    }
};
thread_local NameCache tNames;
} // namespace

const GMetaClass* GMetaClass::FindRecordByName(const char* name)
{
    if (!name)
        return nullptr;
    return FindRecordByName(name, std::strlen(name));
}

const GMetaClass* GMetaClass::FindRecordByName(const char* name, size_t length)
{
    if (!name)
        return nullptr;
    Registry& r = TheRegistry();
    const bool cached = length > 0 && length < sizeof NameCache::Line::name;
    NameCache::Line* line = cached ? &tNames.lines[NameCache::LineOf(name, length)] : nullptr;
    if (line)
    {
        const uint64_t g = r.generation.load(std::memory_order_acquire);
        if (line->generation == g && line->length == length &&
            std::memcmp(line->name, name, length) == 0)
            return line->meta;
    }
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = r.byName.find(std::string(name, length));
    const GMetaClass* meta =
        it == r.byName.end() || it->second.empty() ? nullptr : it->second.back();
    if (line)
    {
        // Under the lock the generation is settled (even).
        line->generation = r.generation.load(std::memory_order_relaxed);
        line->length = length;
        std::memcpy(line->name, name, length);
        line->meta = meta;
    }
    return meta;
}

const GMetaClass* GMetaClass::FindByName(const char* name)
{
    const GMetaClass* meta = FindRecordByName(name);
    return meta ? &meta->getTarget() : nullptr;
}

GRTTIObject* GMetaClass::BuildByName(const char* name)
{
    const GMetaClass* meta = FindByName(name);
    return meta ? meta->buildObject() : nullptr;
}

void GMetaClass::ForEach(void (*visit)(const GMetaClass&, void*), void* data)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    for (const GMetaClass* meta : std::vector<const GMetaClass*>(r.all))
        visit(*meta, data);
}

// --- GRTTIObject ----------------------------------------------------------------

const type_info GRTTIObject::gTypeInfo_("GRTTIObject");
const GMetaClass GRTTIObject::gMetaClass_(&g_hBaseModule, GRTTIObject::gTypeInfo_, "GRTTIObject",
                                          nullptr, nullptr, nullptr);

GRTTIObject::~GRTTIObject() = default;

const GMetaClass* GRTTIObject::getMetaClass() const
{
    return &gMetaClass_;
}

const type_info& GRTTIObject::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* GRTTIObject::cast_to_(const type_info& type) const
{
    return type == gTypeInfo_ ? const_cast<GRTTIObject*>(this) : nullptr;
}

const char* GRTTIObject::getClassName() const
{
    const GMetaClass* meta = getMetaClass();
    if (meta && meta != &gMetaClass_)
        return meta->getName();
    return getTypeInfo_().name();
}

bool GRTTIObject::isKindOf(const GMetaClass& meta) const
{
    const GMetaClass* own = getMetaClass();
    return own && own->isKindOf(meta);
}

bool GRTTIObject::isKindOf(const char* className) const
{
    if (!className)
        return false;
    if (const GMetaClass* meta = GMetaClass::FindByName(className))
        return isKindOf(*meta);
    return std::strcmp(getClassName(), className) == 0;
}

bool GRTTIObject::hasTheSameClassAs(const GMetaClass& meta) const
{
    const GMetaClass* own = getMetaClass();
    return own && *own == meta;
}

HINSTANCE GRTTIObject::hinstance() const
{
    const GMetaClass* meta = getMetaClass();
    return meta ? meta->getModule() : nullptr;
}

bool GRTTIObject::load_string(GString& text, unsigned int id) const
{
    HINSTANCE module = hinstance();
    return module && text.loadString(module, id);
}
