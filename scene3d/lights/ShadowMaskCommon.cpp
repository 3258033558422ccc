#include "scene3d/lights/ShadowMaskCommon.h"

#include "base/GObject.h"

#include <mutex>
#include <set>

namespace
{
struct ExcludedTypes
{
    std::mutex lock;
    std::set<const GMetaClass*> types;
};

ExcludedTypes& Excluded()
{
    static ExcludedTypes excluded;
    return excluded;
}
}

void ShadowMaskCommon::ExcludeTypeOfObject(const GMetaClass& meta)
{
    ExcludedTypes& e = Excluded();
    std::lock_guard<std::mutex> guard(e.lock);
    e.types.insert(&meta);
}

bool ShadowMaskCommon::IsTypeExcluded(const GMetaClass& meta)
{
    ExcludedTypes& e = Excluded();
    std::lock_guard<std::mutex> guard(e.lock);
    for (const GMetaClass* m = &meta; m; m = m->getBaseDerivedFrom())
        if (e.types.count(m))
            return true;
    return false;
}
