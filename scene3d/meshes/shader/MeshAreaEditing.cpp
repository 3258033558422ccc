/*
 * Converts a plain mesh into one whose surface is edited by areas. The mesh's material moves into
 * the contents of a first area covering the unit square, and the mesh gains an area shader, a
 * behaviour, a Forester and a boundary line. make_area_boundary comes last because it looks up the
 * behaviour on the mesh and links the finished area.
 */
#include "scene3d/meshes/MeshAreaHooks.h"

#include "base/GString.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"

namespace
{
GString Text(unsigned id, const char* fallback)
{
    // The fallback steps in when the module yields no text for the id.
    GString text(g_h3DModule, id);
    return text.isEmpty() ? GString(fallback) : text;
}

GModuleCtor gInstallConversion(
    [] { AreaEditBehaviour::ConvertIntoAreaEditable = &MeshAreaHooks::convert_into_areaeditable; });
} // namespace

void MeshAreaHooks::convert_into_areaeditable(RenderableObject* object)
{
    auto* mesh = g_cast<RenderableMesh>(object);
    // The MeshShader attached below marks a converted mesh, so a second call changes nothing.
    if (!mesh || MeshShader::Of(mesh))
        return;
    const GString name = Text(IDS_AREA_MATERIAL_CONTENTS, "Material");
    auto* contents = new FloraContents;
    contents->set_name(name.c_str());
    Shader* material = mesh->get_shaders();
    if (!material)
        material = new Shader(Shader::MaterialShader, name.c_str());
    // The material was fetched before this call clears the mesh's shaders; it must outlive the
    // call, as the contents receives it next.
    mesh->new_shaders(nullptr, false);
    // Fetched before set_material replaces it, since afterwards the contents no longer leads to it
    // and it could not be destroyed.
    Shader* empty = contents->get_material();
    contents->set_material(material);
    GStreamable::destroy(empty);
    mesh->attach(new MeshShader(Text(IDS_AREA_EDITOR_SHADER, "Area Editor").c_str()));
    AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(mesh);
    if (!behaviour)
    {
        behaviour = new MeshAreaBehaviour;
        mesh->attach_behaviour(behaviour);
    }
    auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
    // The corners run around the square in order; swapping two neighbours would make the outline
    // cross itself.
    for (const Vector2D& p : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
        region->add_point_data(p);
    auto* area = new Area(contents, region);
    area->set_name(Text(IDS_AREA_FIRST_NAME, "Area1").c_str());
    behaviour->get_areas()->insert_area(area);
    mesh->insert(new Forester);
    make_area_boundary(mesh, area);
}

void MeshAreaHooks::make_area_boundary(RenderableMesh* mesh, Area* area)
{
    // set_area below makes the new line the area's boundary, so repeated calls do not add a second
    // line.
    if (!mesh || !area || area->get_area_boundary())
        return;
    auto* line = new AbstractLineOnMesh;
    line->set_label(area->get_name().c_str());
    line->set_mesh(mesh);
    line->set_behaviour(AreaEditBehaviour::Of(mesh));
    line->set_area(area);
    mesh->insert(line);
}
