/*
 * Lets the user choose the lands that a road template line aligns with. The handler holds the line
 * and creates the page; set_data marks the line's present lands there, and get_data replaces the
 * line's list with the page's selection.
 */
#include "app/object_editors/LandSelector.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/RoadTemplateLine.h"

G_IMPLEMENT_META(LandSelectorHandler, GEditorHandler, &g_hAppModule)

void LandSelectorHandler::set_object(GObject* object)
{
    // An object of another class is kept as null; line() then gives null, and set_data and
    // get_data leave without touching anything.
    GEditorHandler::set_object(g_cast<RoadTemplateLine>(object));
}

RoadTemplateLine* LandSelectorHandler::line() const
{
    return g_cast<RoadTemplateLine>(get_object());
}

PEPage* LandSelectorHandler::get_editor(CWnd* parent)
{
    auto* page = new LandsSelectorDialog(this, parent);
    // A page whose window can't be created is deleted here, so the caller gets either a working
    // page or null.
    if (!page->Create(IDD_LANDS_SELECTOR, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void LandSelectorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<LandsSelectorDialog*>(&base);
    RoadTemplateLine* l = line();
    if (!page || !l)
        return;
    LandsCollection chosen;
    for (const TGPointer<ProjectableMesh>& land : l->get_lands_to_align_with())
        if (land.get())
            chosen.append(land);
    page->select(chosen);
    GEditorHandler::set_data(base);
}

int LandSelectorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<LandsSelectorDialog*>(&base);
    RoadTemplateLine* l = line();
    // The base class reads first; when it returns 0, the line keeps its old lands.
    if (!page || !l || !GEditorHandler::get_data(base))
        return 0;
    LandsCollection chosen;
    page->collect_selection(chosen);
    SurfaceDetector::MeshList lands;
    for (long i = 0; i < chosen.count(); ++i)
        lands.emplace_back(chosen.at(i).get());
    // The line keeps them from the last to the first.
    l->set_lands_to_align_with(lands);
    return 1;
}

LandsSelectorDialog::LandsSelectorDialog(LandSelectorHandler* handler, CWnd* parent)
    : PEPage(IDD_LANDS_SELECTOR, parent), m_owner(handler)
{
}

void LandsSelectorDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ALIGN_LANDS, m_lands);
}
