// The cumulonimbus shader library: its module, the status line of its
// long work, the prototype of its A-buffer filter, and the hook that puts
// one filter with the scene's clouds into every A-buffer rendering whose
// objects hold clouds.
#include "plugins/Stormcell/StormcellModule.h"
#include "plugins/Stormcell/StormcellFilter.h"

#include "base/GString.h"
#include "base/ModuleRegistry.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

MRV_DEFINE_LIBRARY_MODULE(g_hStormcellModule)

GString StormcellText(unsigned id, const char* fallback)
{
    GString t;
    if (!t.loadString(g_hStormcellModule, id) || t.isEmpty())
        t = fallback;
    return t;
}

void StormcellStatus(const GString& text)
{
    if (GTools::IsMainWindowThread())
    {
        if (text.isEmpty())
            MsgBox::put_information();
        else
            MsgBox::put_information("%s", text.c_str());
        return;
    }
    ViewPortSettings::CallOnRenderingWindowThread(
        [text]
        {
            if (text.isEmpty())
                MsgBox::put_information();
            else
                MsgBox::put_information("%s", text.c_str());
        });
}

namespace
{
/// The clouds of a rendering's objects, their groups' members included.
std::vector<Cumulonimbus*> CloudsOf(const G3D_Object_List& list)
{
    std::vector<Cumulonimbus*> out;
    for (long i = 0; i < list.getCount(); ++i)
    {
        G3D_Object* o = list.at(i);
        if (!o)
            continue;
        for (G3D_Object_Traverser it(o, true); it(); ++it)
            if (auto* c = dynamic_cast<Cumulonimbus*>(it.object()))
                if (std::find(out.begin(), out.end(), c) == out.end())
                    out.push_back(c);
    }
    return out;
}

/// One filter for each view port whose A-buffer rendering runs: made when
/// the rendering begins, gone when it ends. Drawings of other view ports
/// (previews) leave it alone.
class RenderingFilterHook
{
public:
    RenderingFilterHook()
    {
        ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects, &Call, this);
        ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawEnded, &Call, this);
    }
    ~RenderingFilterHook()
    {
        ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawEnded, &Call, this);
        ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects, &Call,
                                                  this);
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& f : m_filters)
            take_out(f.second);
        m_filters.clear();
    }

private:
    static void Call(GCallBackReason reason, void* info, void* data)
    {
        auto* self = static_cast<RenderingFilterHook*>(data);
        auto* i = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
        if (!i || !i->viewport)
            return;
        if (reason == ViewPortSettings::Reason_DrawObjects)
            self->insert(*i);
        else if (reason == ViewPortSettings::Reason_DrawEnded)
            self->remove(i->viewport);
    }

    void insert(const ViewPortSettings::Reason_BaseInfo& info)
    {
        if (!info.list || !info.full || !info.viewport->get_a_buffer() || !ABS_F::the_atmosfere)
            return;
        const std::vector<Cumulonimbus*> clouds = CloudsOf(*info.list);
        if (clouds.empty())
            return;
        auto filter = std::make_unique<Stormcell>();
        const Vector3D eye = info.viewport->focusWorldPoint();
        for (Cumulonimbus* c : clouds)
        {
            if (!c->is_shown())
                continue;
            c->prepare_cloud(true);
            GBox box = c->bounding_box();
            box.modify(c->make_global());
            c->set_dist_to_eye((box.getCenter() - eye).length());
            filter->add_cloud(c);
        }
        filter->sort_clouds();
        filter->Disable(false);
        remove(info.viewport);
        std::lock_guard<std::mutex> lock(m_lock);
        Stormcell* f = filter.release();
        m_filters.emplace_back(info.viewport, f);
        ABS_F::the_atmosfere->second_filters.insert(f);
    }

    void remove(const WorldViewPort* port)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_filters.begin(); it != m_filters.end();)
            if (it->first == port)
            {
                take_out(it->second);
                it = m_filters.erase(it);
            }
            else
                ++it;
    }

    static void take_out(Stormcell* f)
    {
        if (ABS_F* a = ABS_F::the_atmosfere)
        {
            const long i = a->second_filters.indexOf(f);
            if (i >= 0)
                a->second_filters.at_remove(i);
        }
        delete f;
    }

    std::mutex m_lock;
    std::vector<std::pair<const WorldViewPort*, Stormcell*>> m_filters;
};

// Registered in this order when the library loads: the cloud's meta-class
// (with its class), the filter's prototype, the invalid index (with its
// class), the shader's meta-class (with its class); then the hook.
const Stormcell gPrototype(Stormcell::ClassID);
RenderingFilterHook gHook;
} // namespace
