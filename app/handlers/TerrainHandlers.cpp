/*
 * Connects a ZMatrix terrain to the editor through two handlers. The first answers the landscape
 * commands and lists the terrain's child nodes, among them the second, which carries the mesh
 * settings between the terrain and its page. Neither keeps a terrain pointer of its own: each call
 * casts the handler's current object again, so a missing terrain has to be expected every time.
 */
#include "app/handlers/TerrainHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/handlers/ShaderHandlers.h"
#include "app/object_editors/TerrainPages.h"
#include "base/GString.h"
#include "gui/GLongTask.h"
#include "gui/GToolBarLoader.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/MeshShader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <cmath>

G_IMPLEMENT_META(ZMatrixEditorHandler, ManipulatableColorObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(ZMatrixSettingsEditorHandler, GEditorHandler, &g_hAppModule)

namespace
{
// Only the main handler is registered for ZMatrix. The settings handler edits the same class and
// is created directly in collect_subnodes.
const GEditorRegistrator gZMatrixEditor(&ZMatrixEditorHandler::gMetaClass_, &ZMatrix::gMetaClass_);
// These classes are reached by name at run time, so renaming one of them without changing its
// string here compiles but no longer finds it.
const char* const kMakeSkinClass = "MakeSkinCommand";
const char* const kAreaContextClass = "AreaCreationContext";
/// The lines detail is 100 / mesh step both ways.
constexpr double kTerrainDetailScale = 100.0;
} // namespace

// ---------------------------------------------------------------- landscape

BEGIN_MESSAGE_MAP(ZMatrixEditorHandler, ModifyObjectHandler)
ON_COMMAND(ID_ZMATRIX_MAKE_SKIN, OnMakeSkin)
ON_UPDATE_COMMAND_UI(ID_ZMATRIX_MAKE_SKIN, OnUpdateMakeSkin)
ON_COMMAND(ID_ZMATRIX_CLEAR, OnClear)
ON_UPDATE_COMMAND_UI(ID_ZMATRIX_CLEAR, OnUpdateSmooth)
ON_COMMAND(ID_ZMATRIX_SMOOTH, OnSmooth)
ON_UPDATE_COMMAND_UI(ID_ZMATRIX_SMOOTH, OnUpdateSmooth)
ON_COMMAND(ID_ZMATRIX_CREATE_AREA, OnCreateArea)
ON_UPDATE_COMMAND_UI(ID_ZMATRIX_CREATE_AREA, OnUpdateCreateArea)
END_MESSAGE_MAP()

ZMatrix* ZMatrixEditorHandler::terrain() const
{
    return g_cast<ZMatrix>(get_object());
}

// Returns null for a negative power as well as for no terrain, which makes clearing and smoothing
// do nothing in both cases. A power of 0 is accepted.
ZMatrix* ZMatrixEditorHandler::square_terrain() const
{
    ZMatrix* t = terrain();
    return t && t->get_power_two() >= 0 ? t : nullptr;
}

void ZMatrixEditorHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(nullptr, IDS_TOOLBAR_LANDSCAPE, 0);
}

// Narrows the object before it is stored, so an object of another class reaches the base as null.
void ZMatrixEditorHandler::set_object(GObject* object)
{
    ManipulatableObjectHandler::set_object(g_cast<ZMatrix>(object));
}

// Adds the base's nodes first, then the settings node, then one node for each MeshShader directly
// under the shader root. A root with three children, two of them mesh shaders, gives three nodes
// besides the base's.
void ZMatrixEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    ZMatrix* t = terrain();
    if (!t)
        return;
    ManipulatableColorObjectHandler::collect_subnodes(children);
    auto* settings = new ZMatrixSettingsEditorHandler;
    settings->set_object(t);
    children.insert(settings);
    Shader* root = t->get_shaders();
    // The root is tested in the loop condition, so a terrain without shaders simply adds no mesh
    // nodes.
    for (long i = 0; root && i < root->getCount(); ++i)
        if (auto* mesh = g_cast<MeshShader>(root->at(i)))
            children.insert(GEditorHandler::CreateEditorHandlerFor(mesh));
}

void ZMatrixEditorHandler::OnMakeSkin()
{
    if (terrain())
        AbstractCommand::Execute(GString(kMakeSkinClass), true);
}

void ZMatrixEditorHandler::OnClear()
{
    if (ZMatrix* t = square_terrain())
        t->clear_skin();
}

void ZMatrixEditorHandler::OnSmooth()
{
    if (ZMatrix* t = square_terrain())
        t->smoothing();
}

void ZMatrixEditorHandler::OnCreateArea()
{
    ContextManager* manager = ContextManager::Get();
    // The context class is looked up first, so nothing is activated when no class of that name is
    // registered.
    if (manager && terrain() && GMetaClass::FindByName(kAreaContextClass))
        manager->activate_context(GString(kAreaContextClass), true);
}

void ZMatrixEditorHandler::OnUpdateMakeSkin(CCmdUI* ui)
{
    ZMatrix* t = terrain();
    ui->Enable(t && !t->get_option_rebuild_skin(0));
}

// The message map uses this for both clearing and smoothing, as both work on square_terrain.
void ZMatrixEditorHandler::OnUpdateSmooth(CCmdUI* ui)
{
    ui->Enable(square_terrain() != nullptr);
}

void ZMatrixEditorHandler::OnUpdateCreateArea(CCmdUI* ui)
{
    ui->Enable(square_terrain() && GMetaClass::FindByName(kAreaContextClass));
}

// ---------------------------------------------------------------- settings

ZMatrix* ZMatrixSettingsEditorHandler::terrain() const
{
    return g_cast<ZMatrix>(get_object());
}

// Creates the page and gives it the terrain; the check boxes and numbers are filled by set_data.
PEPage* ZMatrixSettingsEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new MeshResolutionPage(parent);
    if (!page->Create(IDD_MESH_RESOLUTION, parent))
    {
        delete page;
        return nullptr;
    }
    page->terrain = terrain();
    page->show_convert();
    return page;
}

unsigned ZMatrixSettingsEditorHandler::get_menu_idr()
{
    return IDR_PE_COPY_PASTE_MENU;
}

void ZMatrixSettingsEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<MeshResolutionPage*>(&base);
    ZMatrix* t = terrain();
    if (!page || !t)
        return;
    const int power = t->get_power_two();
    // The radio index counts from the smallest power: a terrain three powers above it selects
    // index 3. A negative power selects none, and the size buttons are disabled below.
    page->radio_index = power < 0 ? -1 : power - ZMatrix::get_min_power();
    // The page asks for "invisible" while the terrain stores "visible", so the flag is inverted
    // here and again in get_data.
    page->invisible = t->get_visible() ? 0 : 1;
    page->cast_shadow = t->get_CastShadow() ? 1 : 0;
    page->shielding = t->get_calculate_shielding() ? 1 : 0;
    page->auto_details = t->isAutoDetails() ? 1 : 0;
    page->levels_of_detail = t->get_enable_lod() ? 1 : 0;
    // A mesh step of 4 is shown as 25 lines.
    page->lines_detail = kTerrainDetailScale / t->get_mesh_step();
    GEditorHandler::set_data(base);
    page->enable_sizes(power >= 0);
}

int ZMatrixSettingsEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<MeshResolutionPage*>(&base);
    ZMatrix* t = terrain();
    // The base call comes before any member is read, and if it fails the terrain is left
    // untouched.
    if (!page || !t || !GEditorHandler::get_data(base))
        return 0;
    t->set_visible(page->invisible == 0);
    t->set_CastShadow(page->cast_shadow != 0);
    t->set_calculate_shielding(page->shielding != 0);
    t->setAutoDetails(page->auto_details != 0);
    t->set_enable_lod(page->levels_of_detail != 0);
    const int power = t->get_power_two();
    // The number of points changes only when a size is chosen and differs from the present one.
    // With index 2 and a terrain already two powers above the minimum, this block is skipped.
    if (power >= 0 && page->radio_index >= 0 &&
        power != ZMatrix::get_min_power() + page->radio_index)
    {
        GWaitCursor wait;
        t->changeNumberPoints(short(ZMatrix::get_min_power() + page->radio_index));
    }
    // The step is set by hand only while automatic details are off. The fraction is cut, not
    // rounded: 40 lines give 2.5 and so a step of 2, which set_data would show as 50.
    if (page->auto_details == 0)
        t->change_mesh_step(short(std::trunc(kTerrainDetailScale / page->lines_detail)));
    return 1;
}

void ZMatrixSettingsEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<MeshResolutionPage*>(&base);
    // GetSafeHwnd gives null for a box without a window, so the shielding track is paired only
    // once the control exists.
    if (ZMatrix* t = terrain(); page && t && page->shielding_box().GetSafeHwnd())
        page->wnd_track_pair(page->shielding_box(), t->get_shielding_track());
}
