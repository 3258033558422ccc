/*
 * Connects the page that picks excluded objects to four kinds of owner: a light, one shadow map,
 * all maps of a point light and an environment map shader. Each handler's set_object keeps an
 * object of its own kind and stores null for others, so set_data then does nothing and get_data
 * returns 0. Data goes from the owner into a temporary list and onto the page, and back as a whole
 * list that replaces the old one. The page's switch says "exclude hidden" while the owners store
 * "draw hidden", so it is inverted in both directions.
 */
#include "app/object_nodes/ExcludeObjectsHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "base/GCollection.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/shaders/EnvironMapShader.h"

G_IMPLEMENT_META(GLightExcludeObjectsHandler, GSelectObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(GShadowExcludeObjectsHandler, GSelectObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(GOmniShadowExcludeObjectsHandler, GShadowExcludeObjectsHandler, &g_hAppModule)
G_IMPLEMENT_META(EnvironmentExcludeObjectsHandler, GSelectObjectHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(GShadowExcludeObjectsHandler, GSelectObjectHandler)
ON_UPDATE_COMMAND_UI(ID_PE_ADD, OnUpdateNoChildren)
ON_UPDATE_COMMAND_UI(ID_PE_DELETE, OnUpdateNoChildren)
END_MESSAGE_MAP()

namespace
{
/// The lists of the page go through collections that never own.
constexpr long kExcludedGrowStep = 4;

// Null for a null object, another class or a light of another type, such as a spot, so one test
// covers all these cases.
UniformLightSource3D* PointLight(GObject* object)
{
    auto* light = g_cast<UniformLightSource3D>(object);
    return light && light->getLightType() == UniformLightSource3D::Point ? light : nullptr;
}

/// The map's list and switch onto the page, then the controls.
void ShowShadowExclusions(GSelectObjectHandler& handler, ShadowMaskCommon& map, PEPage& page)
{
    G3D_Object_List list;
    map.getExcludedObjects(list);
    GSelectObjectHandler::set_list(&page, list);
    GSelectObjectHandler::set_exclude_hidden_object(&page, !map.draw_hidden_object());
    // The qualified call goes straight to GEditorHandler and passes over GSelectObjectHandler's
    // version. It comes last, when the list and the switch are already on the page.
    handler.GEditorHandler::set_data(page);
}

// The same list can be applied to several maps, as it is only read here. With an argument
// draw_hidden_object sets the flag, without one it reads it.
void ApplyShadowExclusions(ShadowMaskCommon& map, const G3D_Object_List& list, bool exclude)
{
    map.setExcludedObjects(list);
    map.draw_hidden_object(!exclude);
}
} // namespace

// ---- the light -------------------------------------------------------------------------

void GLightExcludeObjectsHandler::set_object(GObject* object)
{
    // The object is stored as it came; the cast only decides whether it is accepted.
    GEditorHandler::set_object(dynamic_cast<LightSource*>(object) ? object : nullptr);
}

void GLightExcludeObjectsHandler::set_data(PEPage& page)
{
    auto* light = dynamic_cast<LightSource*>(get_object());
    if (!light)
        return;
    // The light gives its objects in a container of its own, so they are copied into the list type
    // that the page takes.
    G3D_Object_List list(0, kExcludedGrowStep);
    for (G3D_Object* object : light->get_excluded_objects())
        list.insert(object);
    set_list(&page, list);
    GSelectObjectHandler::set_data(page);
}

int GLightExcludeObjectsHandler::get_data(PEPage& page)
{
    auto* light = dynamic_cast<LightSource*>(get_object());
    G3D_Object_List list(0, kExcludedGrowStep);
    // Nothing is written to the light unless the page yields its list.
    if (!light || !get_list(&page, list))
        return 0;
    std::vector<G3D_Object*> excluded;
    for (long i = 0; i < list.getCount(); ++i)
        excluded.push_back(list.at(i));
    // The whole set is replaced, so an empty list on the page clears the light's exclusions.
    light->set_excluded_objects(excluded);
    return 1;
}

// ---- one shadow map --------------------------------------------------------------------

void GShadowExcludeObjectsHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<ShadowMaskCommon>(object) ? object : nullptr);
}

void GShadowExcludeObjectsHandler::set_data(PEPage& page)
{
    if (auto* map = g_cast<ShadowMaskCommon>(get_object()))
        ShowShadowExclusions(*this, *map, page);
}

int GShadowExcludeObjectsHandler::get_data(PEPage& page)
{
    auto* map = g_cast<ShadowMaskCommon>(get_object());
    G3D_Object_List list;
    // The tests run in order: the page's data must be accepted before its list is taken, and the
    // map changes only after both succeed.
    if (!map || !GSelectObjectHandler::get_data(page) || !get_list(&page, list))
        return 0;
    ApplyShadowExclusions(*map, list, get_exclude_hidden_object(&page));
    return 1;
}

// Keeps Add and Delete disabled on these nodes. The omni handler has no message map of its own and
// so inherits this.
void GShadowExcludeObjectsHandler::OnUpdateNoChildren(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

// ---- every map of a point light --------------------------------------------------------

void GOmniShadowExcludeObjectsHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(PointLight(object));
}

void GOmniShadowExcludeObjectsHandler::set_data(PEPage& page)
{
    UniformLightSource3D* light = PointLight(get_object());
    // The first map stands for them all on the page. The count is tested before index 0 is used,
    // and a light without maps leaves the page untouched.
    ShadowMaskCommon* first =
        light && light->get_shadows().getCount() > 0 ? light->shadowMap(0) : nullptr;
    if (first)
        ShowShadowExclusions(*this, *first, page);
}

int GOmniShadowExcludeObjectsHandler::get_data(PEPage& page)
{
    UniformLightSource3D* light = PointLight(get_object());
    G3D_Object_List list;
    if (!light || !GSelectObjectHandler::get_data(page) || !get_list(&page, list))
        return 0;
    // Read once before the loop, so that every map gets the same setting.
    const bool exclude = get_exclude_hidden_object(&page);
    ShadowsCollection& maps = light->get_shadows();
    // Showing reads map 0 alone, but applying writes to every map, so maps that differed become
    // alike. Null entries are skipped, and a light with no maps still returns 1.
    for (long i = 0; i < maps.getCount(); ++i)
        if (ShadowMaskCommon* map = maps.at(i))
            ApplyShadowExclusions(*map, list, exclude);
    return 1;
}

// ---- an environment map ----------------------------------------------------------------

void EnvironmentExcludeObjectsHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<EnvironMapShader>(object) ? object : nullptr);
}

void EnvironmentExcludeObjectsHandler::set_data(PEPage& page)
{
    auto* shader = g_cast<EnvironMapShader>(get_object());
    if (!shader)
        return;
    // The shader fills an untyped collection. The false keeps this temporary from owning the
    // objects, which must survive it.
    GCollection excluded(0, kExcludedGrowStep, false);
    shader->get_excluded_objects(&excluded);
    G3D_Object_List list(0, kExcludedGrowStep);
    // Entries are checked one by one, and those that are not G3D_Object are left out of the page's
    // list.
    for (long i = 0; i < excluded.getCount(); ++i)
        if (auto* object = g_cast<G3D_Object>(static_cast<GObject*>(excluded.at(i))))
            list.insert(object);
    set_list(&page, list);
    set_exclude_hidden_object(&page, !shader->draw_hidden_object());
    GSelectObjectHandler::set_data(page);
}

int EnvironmentExcludeObjectsHandler::get_data(PEPage& page)
{
    auto* shader = g_cast<EnvironMapShader>(get_object());
    G3D_Object_List list;
    if (!shader || !GSelectObjectHandler::get_data(page) || !get_list(&page, list))
        return 0;
    GCollection excluded(0, kExcludedGrowStep, false);
    // Converted to GObject first, because set_data reads the entries of such a collection back as
    // that type.
    for (long i = 0; i < list.getCount(); ++i)
        excluded.insert(static_cast<GObject*>(list.at(i)));
    shader->set_excluded_objects(&excluded);
    // Inverted again: with "exclude hidden" checked, the shader is told false and does not draw
    // them.
    shader->draw_hidden_object(!get_exclude_hidden_object(&page));
    return 1;
}
