/*
 * Each item reaches its area through the line it stands for: the line's mesh leads to the shader
 * whose editor is opened, and the line's behaviour leads to the area list. Selection touches only
 * the editor, attach and detach only the list. A missing line, area or behaviour turns these steps
 * into no-ops, while the base class's part still runs.
 */
#include "plugins/Meshpatch/AreaSelectorItems.h"

#include "plugins/Meshpatch/MeshpatchModule.h"

#include "app/commands/EnhancedMenu.h"
#include "app/object_nodes/terrain/AreaEditorWindow.h"
#include "app/object_nodes/terrain/MeshShaderHandlers.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"
#include "scene3d/shaders/Shader.h"

namespace
{
const unsigned kAreaLineMenu = 108;

AbstractLineOnMesh* LineOf(G3DObjectSelectorItem& item)
{
    return g_cast<AbstractLineOnMesh>(item.g3D_Object());
}

// Null covers a missing line, behaviour, area or list alike, so callers that get a list may use
// the line and its area without testing them again.
AreaCollection* ListOf(AbstractLineOnMesh* line)
{
    AreaEditBehaviour* behaviour = line ? line->get_behaviour() : nullptr;
    return behaviour && line->get_area() ? behaviour->get_areas() : nullptr;
}
} // namespace

AbstractLineOnMeshSelectorItem::AbstractLineOnMeshSelectorItem() = default;
AbstractLineOnMeshSelectorItem::~AbstractLineOnMeshSelectorItem() = default;

RGB_Color AbstractLineOnMeshSelectorItem::get_default_color()
{
    return RGB_Color(0, 255, 255);
}

void AbstractLineOnMeshSelectorItem::set_selection(bool selected)
{
    ProjectableBrokenLine3DSelectorItem::set_selection(selected);
    AbstractLineOnMesh* line = LineOf(*this);
    auto* mesh = line ? g_cast<RenderableObject>(line->get_mesh()) : nullptr;
    if (!selected || !mesh || !line->get_area())
        return;
    ObjectSelector* selector = ObjectSelector::Get();
    ObjectSelectorItem* meshItem = selector ? selector->get_selitem(mesh) : nullptr;
    // With the mesh itself selected, the editor is left as it is.
    if (meshItem && meshItem->isSelected())
        return;
    Shader* root = mesh->get_shaders();
    // Takes the first mesh shader that yields an editor; if loading one gives none, the next
    // shader is tried. The editor must be loaded before it is asked for.
    for (long i = 0; root && i < root->getCount(); ++i)
        if (auto* shader = g_cast<MeshShader>(root->at(i)))
        {
            MeshShaderEditorHandler::load_area_editor(shader, false);
            if (CAreaEditorWindow* editor = MeshShaderEditorHandler::get_areaeditor())
            {
                editor->select_area(line->get_area());
                return;
            }
        }
}

bool AbstractLineOnMeshSelectorItem::attach()
{
    ProjectableBrokenLine3DSelectorItem::attach();
    AbstractLineOnMesh* line = LineOf(*this);
    // A line made by AreaOnMeshModifier has its area in the list already, so without the
    // contains() test the area would be entered twice. After a detach the area is missing and goes
    // back in.
    if (AreaCollection* areas = ListOf(line); areas && !areas->contains(line->get_area()))
        areas->insert_area(line->get_area());
    return true;
}

bool AbstractLineOnMeshSelectorItem::detach()
{
    // The object is out of reach once the base has detached it.
    AbstractLineOnMesh* line = LineOf(*this);
    // The area is taken out only if the base really detached the object; otherwise the list stays
    // as it was.
    if (ProjectableBrokenLine3DSelectorItem::detach())
        if (AreaCollection* areas = ListOf(line))
            areas->remove(line->get_area());
    return true;
}

LineOnMeshSelectorItem::LineOnMeshSelectorItem() = default;
LineOnMeshSelectorItem::~LineOnMeshSelectorItem() = default;

bool LineOnMeshSelectorItem::accept_selectable_group(const GMetaClass* group)
{
    // Compares addresses of the class descriptors, so a group derived from SelectableAreas is not
    // accepted.
    return group == &SelectableAreas::gMetaClass_;
}

bool LineOnMeshSelectorItem::modify_menu(GEnhancedMenu* menu)
{
    // Calls the G3DObjectSelectorItem version by name, passing over any override in the classes
    // between. Its result is dropped; the caller gets that of the pop-up.
    G3DObjectSelectorItem::modify_menu(menu);
    return GEnhancedMenu::AppendFirstPopup(menu, g_hMeshpatchModule, kAreaLineMenu, 0);
}
