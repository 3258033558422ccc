/*
 * Carries a choice of lands between a road template line and a list page. The handler marks the
 * line's lands in the page, and on the way back collects the marked ones and hands them to the
 * line as a whole new list. Both directions do nothing when the page is of another class or no
 * line is held.
 */
#include "app/object_nodes/terrain/LandSelector.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/CreatedPage.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/RoadTemplateLine.h"

G_IMPLEMENT_META(LandSelectorHandler, GEditorHandler, &g_hAppModule)

void LandSelectorHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<RoadTemplateLine>(object));
}

RoadTemplateLine* LandSelectorHandler::line() const
{
    return g_cast<RoadTemplateLine>(get_object());
}

PEPage* LandSelectorHandler::get_editor(CWnd* parent)
{
    return CreatedPage(new LandsSelectorDialog(this, parent), IDD_LANDS_SELECTOR, parent);
}

void LandSelectorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<LandsSelectorDialog*>(&base);
    RoadTemplateLine* l = line();
    if (!page || !l)
        return;
    page->select(LandsCollection(l->get_lands_to_align_with()));
    GEditorHandler::set_data(base);
}

int LandSelectorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<LandsSelectorDialog*>(&base);
    RoadTemplateLine* l = line();
    if (!page || !l || !GEditorHandler::get_data(base))
        return 0;
    LandsCollection chosen;
    // The collection starts empty, so a land no longer marked is simply absent from what the line
    // receives.
    page->collect_selection(chosen);
    // The line keeps them from the last to the first.
    l->set_lands_to_align_with(chosen.meshes());
    return 1;
}

LandsSelectorDialog::LandsSelectorDialog(LandSelectorHandler* handler, CWnd* parent)
    : PEPage(IDD_LANDS_SELECTOR, parent), m_owner(handler)
{
}

void LandsSelectorDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The list box has no window until this exchange attaches it, so selecting or collecting lands
    // must come later.
    DDX_Control(dx, IDC_ALIGN_LANDS, m_lands);
}
