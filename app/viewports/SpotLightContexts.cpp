/*
 * Lets the mouse change a light's cone angles or radii live and turns the finished drag into one
 * undoable group. make_current takes the selected light, start_manipulation records its two
 * values, change_loc_matr writes to the light at each step, and stop_dragging or cancel_dragging
 * ends the drag. The fall-off tool inherits the start, stop and cancel steps and replaces the step
 * itself, the cross and the permitted axes. hot_start and fall_start link these calls, so they
 * mean something only once start_manipulation has answered true.
 */
#include "app/viewports/SpotLightContexts.h"

#include "app/viewports/ManipulationCommands.h"
#include "app/viewports/ObjectClassItems.h"
#include "app/viewports/ScaleContexts.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/ObjectSelector.h"

#include <algorithm>
#include <cmath>

APP_ACTION_IMPLEMENT(SpotLightDollyContext, ProjectorManagerDollyContext)
APP_ACTION_IMPLEMENT_HELP(SpotLightDollyContext, 40113)
APP_ACTION_IMPLEMENT(SpotLightHotspotContext, ProjectorManagerFOVContext)
APP_ACTION_IMPLEMENT_HELP(SpotLightHotspotContext, 40114)
APP_ACTION_IMPLEMENT(SpotLightFalloffContext, SpotLightHotspotContext)
APP_ACTION_IMPLEMENT_HELP(SpotLightFalloffContext, 40115)

BEGIN_MESSAGE_MAP(SpotLightHotspotContext, ProjectorManagerFOVContext)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(SpotLightFalloffContext, SpotLightHotspotContext)
END_MESSAGE_MAP()

namespace
{
/// The Scale tool drags a selected light's fall-off.
const ScaleContextRegistrator gLightFalloff(&SpotLightFalloffContext::gMetaClass_,
                                            &UniformLightSelectorItem::gMetaClass_);

/// Scene units of radius per radian of the drag's angle.
constexpr double kRadiusPerAngle = 100;

using Light = UniformLightSource3D;

// A selected target stands for the object that manages it, so picking a light's target edits the
// light. A target managed by anything else gives null.
UniformLightSource3D* SelectedLight()
{
    ObjectSelector* selector = ObjectSelector::Get();
    GObject* selected = selector ? selector->get_selected_object(true) : nullptr;
    if (auto* target = g_cast<ViewTarget>(selected))
        return g_cast<UniformLightSource3D>(target->manager());
    return g_cast<UniformLightSource3D>(selected);
}
} // namespace

SpotLightDollyContext::SpotLightDollyContext() = default;
SpotLightDollyContext::~SpotLightDollyContext() = default;

// --------------------------------------------------------------- hot spot

SpotLightHotspotContext::SpotLightHotspotContext() = default;
SpotLightHotspotContext::~SpotLightHotspotContext() = default;

// Looks the light up through single_item at each call instead of keeping a pointer. The answer is
// null without an item or when its object is of another type, so the callers below test it every
// time.
UniformLightSource3D* SpotLightHotspotContext::light() const
{
    G3DObjectSelectorItem* item = single_item.get();
    return item ? g_cast<UniformLightSource3D>(item->g3D_Object()) : nullptr;
}

// Without a selected light the base is not called, so the tool does not become current with
// nothing to drag.
void SpotLightHotspotContext::make_current()
{
    UniformLightSource3D* selected = SelectedLight();
    if (!selected)
        return;
    ProjectorManagerFOVContext::make_current();
    take_single_object(*selected);
}

bool SpotLightHotspotContext::start_manipulation(const GPoint&, int part)
{
    Light* l = light();
    if (getRestrictions() == 0 || !l)
        return false;
    // Both values are recorded although the hot-spot tool moves just one, because the fall-off
    // tool shares stop_dragging and cancel_dragging, which need the pair.
    const bool spot = l->getLightType() == Light::Spot;
    hot_start = spot ? l->getHotspot() : l->getHotRadius();
    fall_start = spot ? l->getFalloff() : l->getRadius();
    set_manipulating(true);
    handle_part = part;
    return true;
}

// The argument is an increment, added to the light's present value. A positive angle widens a spot
// light but shrinks a radius: a = (0.02, 0.01) takes 100 × 0.03 = 3 units off the hot radius.
void SpotLightHotspotContext::change_loc_matr(Vector3D a)
{
    Light* l = light();
    if (!l)
        return;
    if (l->getLightType() == Light::Spot)
        l->setHotspot(ConeAngleLimits::Hold(l->getHotspot() + a.x));
    else
        l->setHotRadius(l->getHotRadius() - kRadiusPerAngle * (a.x + a.y));
}

bool SpotLightHotspotContext::stop_dragging(const GPoint& point)
{
    if (!isManipulating())
        return ProjectorManagerFOVContext::stop_dragging(point);
    // The light already has its final values here, so the commands pair the recorded start with
    // what the light now answers. If the light is gone no group is made, but the manipulation
    // still ends below.
    if (Light* l = light())
    {
        auto* group = new GeneralCommand;
        if (l->getLightType() == Light::Spot)
        {
            auto* cone = new SpotLightConeAngleCommand;
            cone->Set(l, fall_start, l->getFalloff());
            group->insert(cone);
            auto* hot = new SpotLightHotspotCommand;
            hot->Set(l, hot_start, l->getHotspot());
            group->insert(hot);
        }
        else
        {
            // The hot radius first: undo then widens the radius before it
            // gives the hot radius back, which the radius would limit.
            auto* hot = new VolumeLightRadiusCommand(false);
            hot->Set(l, hot_start, l->getHotRadius());
            group->insert(hot);
            auto* radius = new VolumeLightRadiusCommand(true);
            radius->Set(l, fall_start, l->getRadius());
            group->insert(radius);
        }
        group->Do();
    }
    end_manipulation();
    return true;
}

bool SpotLightHotspotContext::cancel_dragging(const GPoint& point)
{
    if (!isManipulating())
        return ProjectorManagerFOVContext::cancel_dragging(point);
    if (Light* l = light())
    {
        if (l->getLightType() == Light::Spot)
        {
            l->setFalloff(fall_start);
            l->setHotspot(hot_start);
        }
        else
        {
            // The radius goes back before the hot radius, which it limits. After a drag from
            // radius 50 to 30, restoring a hot radius of 40 first would cut it to 30.
            l->setRadius(fall_start);
            l->setHotRadius(hot_start);
        }
    }
    end_manipulation();
    return true;
}

// The angle is the full opening, hence the half in the tangent: 90 degrees at distance 10 gives 10
// × tan 45° = 10. Without a target there is no distance to measure, and the cross has no size.
Vector3D SpotLightHotspotContext::cross_for(double angle, double radius, bool cone)
{
    Light* l = light();
    ViewTarget* target = l ? l->target() : nullptr;
    if (!target)
        return Vector3D(0, 0, 0);
    double r = radius;
    if (cone)
        r = (target->make_global().get_shift() - l->get_eye()).length() * std::tan(angle / 2);
    return Vector3D(r, r, 0);
}

Vector3D SpotLightHotspotContext::calc_axis(GRenderer&, const Vector3D&)
{
    Light* l = light();
    if (!l)
        return Vector3D(0, 0, 0);
    return cross_for(l->getHotspot(), l->getHotRadius(), l->getLightType() == Light::Spot);
}

// --------------------------------------------------------------- fall-off

SpotLightFalloffContext::SpotLightFalloffContext() = default;
SpotLightFalloffContext::~SpotLightFalloffContext() = default;

// Answers 0 for a missing light or another type; start_manipulation refuses a drag whose
// restrictions are 0.
short SpotLightFalloffContext::get_restrictions(G3DObjectSelectorItem* item)
{
    auto* l = item ? g_cast<UniformLightSource3D>(item->g3D_Object()) : nullptr;
    const bool sized =
        l && (l->getLightType() == Light::Spot || l->getLightType() == Light::Volumetric);
    return sized ? FreeX : 0;
}

void SpotLightFalloffContext::change_loc_matr(Vector3D a)
{
    Light* l = light();
    if (!l)
        return;
    if (l->getLightType() == Light::Spot)
    {
        const double v = ConeAngleLimits::Hold(l->getFalloff() + a.x);
        l->setFalloff(v);
        // Measured against the start value, not the present one, so the hot spot can come back.
        // With a start of 30 degrees, a fall-off of 20 pulls it to 20, and a fall-off of 40
        // returns it to 30.
        l->setHotspot(std::min(hot_start, v));
    }
    else if (l->getLightType() == Light::Volumetric)
    {
        l->setRadius(l->getRadius() - kRadiusPerAngle * (a.x + a.y));
        // The radius is read back after it is set, so the hot radius follows the value the light
        // really took.
        l->setHotRadius(std::min(hot_start, l->getRadius()));
    }
}

Vector3D SpotLightFalloffContext::calc_axis(GRenderer&, const Vector3D&)
{
    Light* l = light();
    if (!l)
        return Vector3D(0, 0, 0);
    switch (l->getLightType())
    {
    case Light::Spot:
        return cross_for(l->getFalloff(), 0, true);
    case Light::Volumetric:
        return cross_for(0, l->getRadius(), false);
    default:
        return Vector3D(0, 0, 0);
    }
}
