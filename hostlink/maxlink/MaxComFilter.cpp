/*
 * Ties the renderer's two filter passes to the link and manages the filter's place in the scene.
 * The first pass hands clipping and camera to the link; the second uses up the merge request
 * raised while drawing and, if the filter is enabled, exports the lights, sends the picture and
 * ends the export. The insertion hook for older projects is set while the module's statics are
 * initialized. The page handler edits the filter's one switch.
 */
#include "hostlink/maxlink/MaxComFilter.h"

#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkLog.h"
#include "hostlink/maxlink/MaxLinkPages.h"
#include "hostlink/maxlink/MaxLinkResource.h"
#include "hostlink/maxlink/MaxRendering.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"

#include "base/pstream.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Scene.h"

#include <mutex>

G_IMPLEMENT_META(MaxComFilter, GRenderingFilter, nullptr)
G_IMPLEMENT_META(FilterInsert, GObject, nullptr)
G_IMPLEMENT_META(MaxFilterHandler, GEditorHandler, nullptr)

namespace
{
constexpr const char* kLogFilter = "External modules/MIX/MrvMax/MaxComFilter";

const GEditorRegistrator gMaxFilterEditor(&MaxFilterHandler::gMetaClass_,
                                          &MaxComFilter::gMetaClass_);

/// Each pass of the filters takes its own lock.
std::mutex g_FirstPass;
std::mutex g_SecondPass;

/// A project of version 7 or older gains the filter once it is read.
void ScheduleInsert(MRV_MAX::MaxInterfaceObject&)
{
    (new FilterInsert(new MaxComFilter))->condemn();
}

// The comma expression stores the hook during static initialization. The hook's own nullptr is a
// constant initializer, done before any dynamic one, so it cannot overwrite this whatever the
// order of the source files.
const bool gScheduled =
    (MRV_MAX::MaxInterfaceObject::gScheduleFilterInsert = &ScheduleInsert, true);
} // namespace

MaxComFilter::MaxComFilter() = default;
MaxComFilter::~MaxComFilter() = default;

void MaxComFilter::write(opstream& os)
{
    // The leading zero is the version, which read skips unchecked.
    os.writeDWord(0);
    GRenderingFilter::write(os);
    os.writeDWord(m_Enabled ? 1 : 0);
}

void MaxComFilter::read(ipstream& is)
{
    is.readDWord();
    GRenderingFilter::read(is);
    m_Enabled = is.readDWord() != 0;
}

bool MaxComFilter::can_insert(const GRenderingFilterList* list)
{
    // Compares exact classes, so a filter of a derived class does not block the insertion, while
    // RemoveFromScene goes by isKindOf and takes derived ones too.
    if (list)
        for (long i = list->getCount(); i-- > 0;)
            if (list->at(i) && list->at(i)->getMetaClass() == getMetaClass())
                return false;
    return GRenderingFilter::can_insert(list);
}

void MaxComFilter::postprocess(GRenderer& renderer, bool)
{
    MAXLINK_LOG(kLogFilter, "postprocess 1");
    std::lock_guard<std::mutex> held(g_FirstPass);
    if (MrvMaxInterface* link = MrvMaxInterface::GetInterface())
    {
        link->SetAdditionalClipping(renderer.additional_clipping());
        link->SetRenderingCamera(renderer.getProjectorInfo());
    }
    MAXLINK_LOG(kLogFilter, "postprocess 1 end");
}

void MaxComFilter::postprocess(Z_Buffer& picture, const RFilterInfo& info)
{
    MAXLINK_LOG(kLogFilter, "postprocess 2");
    std::lock_guard<std::mutex> held(g_SecondPass);
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    if (!link || !link->PartnerWindow())
        return;
    // The order matters: during a render served for the host the request is left standing.
    // Otherwise exchange reads and clears it in one step, so one request gives one merge.
    if (link->m_ServingHostRender || !link->m_MergeRequested.exchange(0))
    {
        MAXLINK_LOG(kLogFilter, "postprocess 2 end 1");
        return;
    }
    // Tested after the request was used up, so a request made while the filter is off does not
    // surface once it is switched on.
    if (!m_Enabled)
    {
        MAXLINK_LOG(kLogFilter, "postprocess 2 end 2");
        return;
    }
    // The lights go out before the picture's request and are withdrawn after it.
    auto* face = dynamic_cast<MRV_MAX::MaxInterfaceObject*>(link->GetLinkObject());
    if (face)
        face->export_lights();
    MaxRendering::ApplicationRequest(*link, picture, info);
    // The link object may have changed during the request, so the old pointer is only compared
    // until it proves to be current.
    if (face && link->GetLinkObject() == face)
        face->finish_light_export();
    MAXLINK_LOG(kLogFilter, "postprocess 2 end");
}

bool MaxComFilter::OfferToScene(MaxComFilter* filter)
{
    G3D_Scene* scene = G3D_Object::Scene();
    if (!filter)
        return false;
    // The filter is owned here: with no scene or a refusing list it is destroyed, and the caller
    // must not use it after false.
    if (!scene || !filter->can_insert(&scene->get_filters()))
    {
        GStreamable::destroy(filter);
        return false;
    }
    scene->get_filters().insert(filter);
    return true;
}

bool MaxComFilter::RemoveFromScene()
{
    G3D_Scene* scene = G3D_Object::Scene();
    if (!scene)
        return false;
    GRenderingFilterList& list = scene->get_filters();
    for (long i = list.getCount(); i-- > 0;)
        if (GRenderingFilter* f = list.at(i); f && f->isKindOf(&gMetaClass_))
        {
            list.at_remove(i);
            GStreamable::destroy(f);
            return true;
        }
    return false;
}

FilterInsert::~FilterInsert()
{
    // A default-made insert holds null, which OfferToScene turns down.
    MaxComFilter::OfferToScene(m_Filter);
}

// ---- the page -----------------------------------------------------------------------------

MaxFilterPage::MaxFilterPage(CWnd* parent) : PEPage(IDD_MAX_FILTER, parent) {}

void MaxFilterPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Check(dx, IDC_MAX_CALL_RENDERER, m_Enabled);
}

PEPage* MaxFilterHandler::get_editor(CWnd* parent)
{
    auto* page = new MaxFilterPage(parent);
    // The dialog template lies in this module's resources, hence the module's own instance.
    if (!page->Create(MrvMaxModule::Instance(), IDD_MAX_FILTER, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void MaxFilterHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<MaxFilterPage*>(&base);
    auto* filter = dynamic_cast<MaxComFilter*>(get_object());
    if (page && filter)
        page->m_Enabled = filter->enabled() ? 1 : 0;
    GEditorHandler::set_data(base);
}

int MaxFilterHandler::get_data(PEPage& base)
{
    // Until the base accepts the page, the filter keeps its switch.
    if (!GEditorHandler::get_data(base))
        return 0;
    auto* page = dynamic_cast<MaxFilterPage*>(&base);
    auto* filter = dynamic_cast<MaxComFilter*>(get_object());
    if (!page || !filter)
        return 0;
    filter->set_enabled(page->m_Enabled != 0);
    return 1;
}
