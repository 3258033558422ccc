// The view-port side of a shadow map: the view port that shows the map's
// projector, and following the light that owns the map.
#include "scene3d/lights/ShadowMap.h"

#include "platform/windows_ui.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/viewports/WorldViewPort.h"

// Null when no view port is attached or the held object is of another type.
WorldViewPort* ShadowMap::GetWVP() const
{
    return dynamic_cast<WorldViewPort*>(m_viewport.get());
}

// Hands the map from its present port to v and returns the former one. That port gets its alpha
// channel and axes switched on whatever they were before. A null v just detaches.
WorldViewPort* ShadowMap::AttachWVP(WorldViewPort* v)
{
    WorldViewPort* before = GetWVP();
    if (before)
    {
        before->set_owner(nullptr);
        before->alpha_channel(true);
        before->draw_axes(true);
        before->need_redraw_scene(true);
    }
    m_viewport = static_cast<GObject*>(v);
    if (v)
    {
        v->set_owner(this);
        v->alpha_channel(false);
        v->draw_axes(false);
        getCameraParametersInfo(nullptr);
        v->show_owner_view(m_projector.getViewportInfo());
        v->need_redraw_scene(true);
    }
    return before;
}

// Asks the ports themselves for their owner and does not look at m_viewport.
bool ShadowMap::is_wvp_owner() const
{
    for (WorldViewPort_Iterator it(true); it(); ++it)
        if (it.viewport()->get_owner() == this)
            return true;
    return false;
}

void ShadowMap::refresh(WorldViewPort* p)
{
    if (get_fresh_event() || !p)
        return;
    // Keeps a nested call from running refresh again while the port is being set; each way out
    // below has to clear it.
    set_fresh_event(true);
    m_projector.setCameraInfo(p->getCameraInfo());
    // The map's own view goes back to the port without refreshing the map.
    if (m_light && m_light->kind() == LightSource::Kind::Volumetric)
    {
        CameraParameters_Info c = m_projector.getCameraInfo();
        // The height spans the light's diameter: radius 50 gives 100. Only the copy c changes, not
        // the projector.
        c.height = float(2.0 * m_light->get_radius());
        p->show_owner_view(c.convert_to_viewport_info(p->get_resolution()));
    }
    else if (m_lock_on_included)
    {
        GBasicBox box;
        if (!getBoxOverIncluded(box))
        {
            // Without a box the projector keeps the port's camera, and the light is not told.
            set_fresh_event(false);
            return;
        }
        look_overall(box);
        p->show_owner_view(
            m_projector.getCameraInfo().convert_to_viewport_info(p->get_resolution()));
    }
    set_fresh_event(false);
    if (m_light)
        m_light->follow_view(p);
}

void ShadowMap::on_light_changed(GCallBackReason, void* sender, void* data)
{
    auto* map = static_cast<ShadowMap*>(data);
    WorldViewPort* v = map->GetWVP();
    if (!v || v->get_owner() != map || !sender)
        return;
    // The void pointer must go back to Projector_Manager first; dynamic_cast needs a class type to
    // find the light from.
    auto* light = dynamic_cast<LightSource*>(static_cast<Projector_Manager*>(sender));
    if (!light || light->kind() == LightSource::Kind::Other)
        return;
    const ShadowsCollection& shadows = light->get_shadows();
    bool mine = false;
    for (long i = 0; i < shadows.getCount() && !mine; ++i)
        mine = shadows.at(i) == map;
    if (!mine)
        return;
    // Only the thread that owns the port's window goes on. A call from another thread is dropped,
    // not queued, and so is one for a port without a window, where the thread id is 0.
    if (GetWindowThreadProcessId(v->GetSafeHwnd(), nullptr) != GetCurrentThreadId())
        return;
    GViewportInfo info = map->m_projector.getViewportInfo();
    if (light->kind() == LightSource::Kind::Volumetric)
    {
        CameraParameters_Info c(info);
        c.height = float(2.0 * light->get_radius());
        info = c.convert_to_viewport_info(map->m_projector.get_resolution());
    }
    v->show_owner_view(info);
}
