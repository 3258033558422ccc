/*
 * Puts a road template line's nodes into the property editor and runs the page for its path. A
 * static registration ties the line's class to its handler, which hands the same line to each
 * child node. On the path page, values go from the line to the page's fields and then to the
 * controls, and come back the same way, but only the trade-off and the water flag are stored. The
 * button takes another route: it runs a creation command on the line itself.
 */
#include "app/object_handlers/RoadHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/viewports/ObjectCreationCommands.h"
#include "scene3d/terrain/RoadTemplateLine.h"

G_IMPLEMENT_META(RoadTemplateHandler, SkeletonLineHandler, &g_hAppModule)
G_IMPLEMENT_META(PedestrianGeodesicCurveHandler, GEditorHandler, &g_hAppModule)

namespace
{
// Constructing this object does the registration, so it works through its mere existence though
// nothing refers to it.
const GEditorRegistrator gRoadTemplateEditor(&RoadTemplateHandler::gMetaClass_,
                                             &RoadTemplateLine::gMetaClass_);
/// The slider shows the trade-off in hundredths.
constexpr int kSliderSteps = 100;
} // namespace

void RoadTemplateHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // This names a class further up and so passes over SkeletonLineHandler's own version; what
    // that one would add does not appear here.
    ManipulatableColorObjectHandler::collect_subnodes(children);
    // The casts give the list one element type, without which the three different classes could
    // not share it.
    for (GEditorHandler* child :
         {static_cast<GEditorHandler*>(new StretchedObjectsTemplateEditorHandler),
          static_cast<GEditorHandler*>(new PedestrianGeodesicCurveHandler),
          static_cast<GEditorHandler*>(new SelectExcludedLandHandler)})
    {
        child->set_object(get_object());
        children.insert(child);
    }
}

// ---------------------------------------------------------------- the path page

RoadTemplateLine* PedestrianGeodesicCurveHandler::line() const
{
    // Null when the object is no road template line, so callers test the result.
    return g_cast<RoadTemplateLine>(get_object());
}

PEPage* PedestrianGeodesicCurveHandler::get_editor(CWnd* parent)
{
    auto* page = new PedestrianGeodesicCurvePage(this, parent);
    // A page whose dialog could not be created is deleted here, and the caller gets null.
    if (!page->Create(IDD_PEDESTRIAN_PATH, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

int PedestrianGeodesicCurveHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<PedestrianGeodesicCurvePage*>(&base);
    RoadTemplateLine* l = line();
    // The base call has to succeed before the page's fields are read. On any failure 0 is returned
    // and the line keeps its values.
    if (!page || !l || !GEditorHandler::get_data(base))
        return 0;
    l->set_lambda(page->lambda.get());
    l->set_bypass_water(page->bypass_water != 0);
    return 1;
}

void PedestrianGeodesicCurveHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<PedestrianGeodesicCurvePage*>(&base);
    RoadTemplateLine* l = line();
    if (!page || !l)
        return;
    // The fields are filled before the base call, which comes last so that it works with the new
    // values. With no refinement, the final count equals the current one.
    page->current = unsigned(l->points_number());
    page->final_count = page->current;
    page->refine = 0;
    page->lambda = l->get_lambda();
    page->bypass_water = l->get_bypass_water() ? 1 : 0;
    page->vista_segments = 0;
    GEditorHandler::set_data(base);
}

BEGIN_MESSAGE_MAP(PedestrianGeodesicCurvePage, PEPage)
ON_COMMAND(IDC_PATH_NEW_ROAD, OnBuildNewRoad)
END_MESSAGE_MAP()

PedestrianGeodesicCurvePage::PedestrianGeodesicCurvePage(PedestrianGeodesicCurveHandler* handler,
                                                         CWnd* parent)
    : PEPage(IDD_PEDESTRIAN_PATH, parent), m_handler(handler)
{
}

void PedestrianGeodesicCurvePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PATH_LAMBDA, m_lambda);
    DDX_Control(dx, IDC_PATH_REFINE, m_refine);
    DDX_Control(dx, IDC_PATH_LAMBDA_SLIDER, m_slider);
    DDX_Check(dx, IDC_PATH_BYPASS_WATER, bypass_water);
    DDX_Check(dx, IDC_PATH_VISTA_SEGMENTS, vista_segments);
    DDX_Check(dx, IDC_PATH_EACH_FRAME, each_frame);
    DDX_Check(dx, IDC_PATH_LOCK, lock_curve);
    DDV_MinMaxNumEdit(dx, m_lambda, 0, 1);
    DDX_Double(dx, IDC_PATH_LAMBDA, lambda);
    DDX_Text(dx, IDC_PATH_REFINE, refine);
    DDX_Text(dx, IDC_PATH_CURRENT, current);
    DDX_Text(dx, IDC_PATH_FINAL, final_count);
    // The slider is only set while the page is being filled; when values are read back, the
    // trade-off comes from the edit. A trade-off of 0.25 puts it at 25.
    if (!dx->m_bSaveAndValidate)
    {
        m_slider.SetRange(1, kSliderSteps);
        m_slider.SetPos(int(lambda.get() * kSliderSteps));
    }
}

void PedestrianGeodesicCurvePage::OnBuildNewRoad()
{
    RoadTemplateLine* l = m_handler ? m_handler->line() : nullptr;
    if (!l)
        return;
    // The line is both the parent of the new road and the template it follows; both are set before
    // the command runs.
    auto* road = new CreateRoadCommand;
    road->set_parent_object(l);
    road->set_template(l);
    road->Do();
}
