/*
 * Connects the editor panel to a line on a mesh and carries values both ways.
 * BrokenLineOnMeshHandler builds the child handlers; one of them, LineOnMeshEditorHandler, makes
 * the LineOnMeshPage, copies the line's values into its members in set_data and writes them back
 * in get_data. The dialog controls exchange with those same members in DoDataExchange. The three
 * buttons bypass this path and start commands. Any AbstractLineOnMesh can be shown, but amplitude
 * and the commands need a BrokenLineOnMesh, so that cast is repeated wherever they are touched.
 */
#include "plugins/Meshpatch/LineOnMeshPage.h"

#include "plugins/Meshpatch/LineOnMesh.h"
#include "plugins/Meshpatch/LineOnMeshCommands.h"
#include "plugins/Meshpatch/MeshpatchModule.h"

#include "app/AppResource.h"
#include "app/object_nodes/terrain/AreaHandlers.h"
#include "app/viewports/EditColorHandler.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"

namespace
{
const unsigned kToolBarBitmap = 14079;
const int kToolBarImageWidth = 16, kToolBarImageHeight = 15;
GToolBarIL gAreaBarImages(&g_hMeshpatchModule, Meshpatch::kAreaToolBar,
                          GToolBarImages(kToolBarImageWidth, kToolBarImageHeight, kToolBarBitmap));
} // namespace

void LineOnMeshEditorHandler::set_object(GObject* object)
{
    // An object of another class is ignored, and the handler keeps the one it had.
    if (g_cast<AbstractLineOnMesh>(object))
        GEditorHandler::set_object(object);
}

AbstractLineOnMesh* LineOnMeshEditorHandler::line() const
{
    return g_cast<AbstractLineOnMesh>(get_object());
}

PEPage* LineOnMeshEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new LineOnMeshPage(this, parent);
    if (!page->Create(LineOnMeshPage::kDialogId, parent))
    {
        delete page;
        return nullptr;
    }
    // m_amplitude gets its window from DDX_Control in DoDataExchange, so it can be greyed out only
    // once the dialog exists.
    page->m_amplitude.EnableWindow(g_cast<BrokenLineOnMesh>(line()) != nullptr);
    return page;
}

void LineOnMeshEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<LineOnMeshPage*>(&base);
    AbstractLineOnMesh* l = line();
    if (!page || !l)
        return;
    page->influence = l->influenceOnLandscape();
    if (auto* onMesh = g_cast<BrokenLineOnMesh>(l))
        page->amplitude = onMesh->get_amplitude();
    GEditorHandler::set_data(base);
}

int LineOnMeshEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<LineOnMeshPage*>(&base);
    AbstractLineOnMesh* l = line();
    // The base call runs last in this test and before any write: if it returns 0, the line keeps
    // its old values.
    if (!page || !l || !GEditorHandler::get_data(base))
        return 0;
    l->influenceOnLandscape(page->influence);
    if (auto* onMesh = g_cast<BrokenLineOnMesh>(l))
        onMesh->set_amplitude(page->amplitude.get());
    return 1;
}

// MFC searches this map before the one of SkeletonLineHandler, so the entry here decides the state
// of the command.
BEGIN_MESSAGE_MAP(BrokenLineOnMeshHandler, SkeletonLineHandler)
ON_UPDATE_COMMAND_UI(ID_OBJECT_TRAJECTORY_EDIT, OnUpdatePositionTrackEdit)
END_MESSAGE_MAP()

void BrokenLineOnMeshHandler::OnUpdatePositionTrackEdit(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void BrokenLineOnMeshHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(g_hMeshpatchModule, Meshpatch::kAreaToolBar, 0);
}

void BrokenLineOnMeshHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* line = g_cast<AbstractLineOnMesh>(get_object());
    if (!line)
        return;
    auto* colour = new GObjectColorHandler;
    colour->set_object(line);
    children.insert(colour);
    auto* page = new LineOnMeshEditorHandler;
    page->set_object(line);
    children.insert(page);
    auto* area = new AreaEditorHandler;
    // This child edits the area, a separate object; the two above it get the line itself.
    area->set_object(line->get_area());
    children.insert(area);
}

BEGIN_MESSAGE_MAP(LineOnMeshPage, PEPage)
ON_COMMAND(LineOnMeshPage::kFractal, OnFractal)
ON_COMMAND(LineOnMeshPage::kUnfractal, OnUnfractal)
ON_COMMAND(LineOnMeshPage::kSnap, OnSnap)
END_MESSAGE_MAP()

LineOnMeshPage::LineOnMeshPage(LineOnMeshEditorHandler* handler, CWnd* parent)
    : PEPage(kDialogId, parent), m_handler(handler)
{
}

void LineOnMeshPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The controls are bound first because the range check below works on m_amplitude itself.
    DDX_Control(dx, kInfluence, m_influence);
    DDX_Control(dx, kAmplitude, m_amplitude);
    DDX_Check(dx, kInfluence, influence);
    DDV_MinMaxNumEdit(dx, m_amplitude, BrokenLineOnMesh::kMinAmplitude,
                      BrokenLineOnMesh::kMaxAmplitude);
    DDX_Double(dx, kAmplitude, amplitude);
    // Snapping needs a boundary that is not the whole mesh.
    AbstractLineOnMesh* line = m_handler ? m_handler->line() : nullptr;
    Polyangle* region = line && line->get_area() ? line->get_area()->get_region() : nullptr;
    // Tested again at each exchange, so a region changed in between shows on the button only at
    // the next one.
    if (CWnd* snap = GetDlgItem(kSnap))
        snap->EnableWindow(region && !region->is_full());
}

void LineOnMeshPage::OnFractal()
{
    if (m_handler && g_cast<BrokenLineOnMesh>(m_handler->line()))
        (new LineOnMeshFractalLineCommand)->Do();
}

void LineOnMeshPage::OnUnfractal()
{
    if (m_handler && g_cast<BrokenLineOnMesh>(m_handler->line()))
        (new LineOnMeshUnfractalLineCommand)->Do();
}

void LineOnMeshPage::OnSnap()
{
    // The button's state depends on the region alone, so it can be enabled for a line that is not
    // a BrokenLineOnMesh; the cast turns that click into a no-op.
    if (m_handler && g_cast<BrokenLineOnMesh>(m_handler->line()))
        (new SnapLineToMeshCommand)->Do();
}
