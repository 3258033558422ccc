// Input of the view port: landing of dropped objects and the tablet.
#include "scene3d/G3D_Object.h"
#include "scene3d/GPicking.h"
#include "scene3d/WorldViewPort.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
std::vector<const GMetaClass*>& ExcludedFromLanding()
{
    static std::vector<const GMetaClass*> excluded;
    return excluded;
}
} // namespace

void WorldViewPort::UseLandingFor(const GMetaClass* meta, bool use)
{
    if (!meta)
        return;
    auto& excluded = ExcludedFromLanding();
    // Erasing first keeps at most one entry per class, so a single call with use true undoes any
    // number of exclusions.
    excluded.erase(std::remove(excluded.begin(), excluded.end(), meta), excluded.end());
    if (!use)
        excluded.push_back(meta);
}

bool WorldViewPort::CanLandingClass(const GMetaClass* meta)
{
    if (!meta)
        return false;
    const auto& excluded = ExcludedFromLanding();
    // An excluded class also excludes its descendants; allowing a descendant by itself does not
    // lift the exclusion of its base.
    for (auto it = excluded.rbegin(); it != excluded.rend(); ++it)
        if (meta->isKindOf(*it))
            return false;
    return true;
}

bool WorldViewPort::CanLandingObject(const GObject* object)
{
    return object && CanLandingClass(object->getMetaClass());
}

void WorldViewPort::landing(const GPoint& point, G3D_Object* object)
{
    if (!object)
        return;
    const Vector3D w = pixelToWorld(point);
    const Vector3D d = -fromPixelToEye(point);
    Vector3D target;
    G3D_Object* root = getRootObject();
    if (!root || !GPicking::Intersection(*root, w, d, target))
    {
        // Empty sky: the point of the ray at the object's depth.
        const Vector3D v = getWorldDir();
        // Where the ray meets the plane through the object's location perpendicular to v: an
        // offset of 10 along v with d & v = 0.5 gives t = 20.
        double t = ((object->location() - w) & v) / (d & v);
        // A ray parallel to that plane divides by zero, and a plane behind w gives a negative t.
        // The negated test also catches NaN; the target then falls back to w.
        if (!(t >= 0) || !std::isfinite(t))
            t = 0;
        target = w + d * t;
    }
    object->locate(target, getWorldUp());
}

int WorldViewPort::getTabletPackets(int, void*)
{
    return 0;
}

bool WorldViewPort::getCurrentTabletPressures(double& normal, double& tangential)
{
    normal = tangential = 0;
    return m_tablet != 0;
}
