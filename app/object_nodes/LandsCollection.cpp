/*
 * Keeps a set of projectable meshes in step with a list box whose lines carry raw mesh pointers as
 * item data. Reading the selection matches those pointers against a fresh walk of the scene, and a
 * refill selects lines again by pointer, not by line number. The mix-in registers static callbacks
 * with its own address as user data; they call update_all when a change concerns a land or a
 * camera in the scene and the page is visible.
 */
#include "app/object_nodes/LandsCollection.h"

#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <vector>

// --------------------------------------------------------------- LandsCollection

LandsCollection::LandsCollection(const std::vector<TGPointer<ProjectableMesh>>& list)
    : LandsCollection()
{
    for (const TGPointer<ProjectableMesh>& mesh : list)
        if (mesh.get())
            append(mesh);
}

std::vector<TGPointer<ProjectableMesh>> LandsCollection::meshes() const
{
    std::vector<TGPointer<ProjectableMesh>> out;
    for (long i = 0; i < count(); ++i)
        out.emplace_back(at(i).get());
    return out;
}

void LandsCollection::collect_all_meshes()
{
    clear();
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* mesh = g_cast<ProjectableMesh>(it.object()))
            append(TGPointer<ProjectableMesh>(mesh));
}

const char* LandsCollection::LineText(ProjectableMesh* mesh)
{
    const char* label = mesh->get_label();
    return label && *label ? label : mesh->getClassName();
}

void LandsCollection::fill(CListBox& list, const LandsCollection& chosen)
{
    // `chosen` must be a different collection from this one, which is emptied before the first
    // line is compared with it.
    clear();
    list.ResetContent();
    for (Scene_Iterator it(true); it(); ++it)
    {
        auto* mesh = g_cast<ProjectableMesh>(it.object());
        if (!mesh)
            continue;
        // After a fill this collection holds every land of the scene, not the choice;
        // collect_selected_meshes narrows it to the selected lines.
        append(TGPointer<ProjectableMesh>(mesh));
        const int line = list.AddString(LineText(mesh));
        // AddString returns the place the line really took, which in a sorted list box need not be
        // the end, so the data and the selection both use that index.
        list.SetItemDataPtr(line, mesh);
        if (chosen.mesh_in_list(mesh))
            list.SetSel(line, TRUE);
    }
}

void LandsCollection::collect_all_meshes(CListBox& list)
{
    LandsCollection before;
    before.collect_selected_meshes(list);
    fill(list, before);
}

void LandsCollection::collect_selected_meshes(CListBox& list)
{
    LandsCollection scene;
    scene.collect_all_meshes();
    clear();
    // The count is 0 when nothing is selected and negative (LB_ERR) for a single-selection list
    // box; both leave the collection empty.
    const int count = list.GetSelCount();
    if (count <= 0)
        return;
    std::vector<int> lines(static_cast<size_t>(count));
    list.GetSelItems(count, lines.data());
    for (int line : lines)
    {
        // The line's data is compared, never followed, until the scene
        // vouches for it.
        auto* mesh = static_cast<const ProjectableMesh*>(list.GetItemDataPtr(line));
        for (long i = 0; i < scene.count(); ++i)
            if (scene.at(i).get() == mesh)
            {
                // The scene's own weak pointer is copied, so the raw pointer from the line is
                // never turned into an object.
                append(scene.at(i));
                break;
            }
    }
}

void LandsCollection::select_meshes(const LandsCollection& choice, CListBox& list)
{
    fill(list, choice);
}

bool LandsCollection::mesh_in_list(const ProjectableMesh* mesh) const
{
    if (!mesh)
        return false;
    for (long i = 0; i < count(); ++i)
        if (at(i).get() == mesh)
            return true;
    return false;
}

// ------------------------------------------------- LandsCollectionRepresentation

LandsCollectionRepresentation::LandsCollectionRepresentation()
{
    register_callbacks();
}

LandsCollectionRepresentation::~LandsCollectionRepresentation()
{
    unregister_callbacks();
}

void LandsCollectionRepresentation::register_callbacks()
{
    // The flag lets both calls be repeated without harm. LandingHandler::get_data relies on the
    // pair to silence the page while it moves the object.
    if (registered)
        return;
    for (int reason :
         {G3D_Object::child_inserted, G3D_Object::child_removed, G3D_Object::matrix_changed})
        G3D_Object::RegisterCallback(reason, &ObjectChanged, this);
    Projector_Manager::RegisterCallback(Projector_Manager::parameter_changed, &ProjectorChanged,
                                        this);
    registered = true;
}

void LandsCollectionRepresentation::unregister_callbacks()
{
    if (!registered)
        return;
    // Reasons, functions and data pointer must match register_callbacks. A reason added only there
    // would leave a callback pointing at a destroyed page.
    for (int reason :
         {G3D_Object::child_inserted, G3D_Object::child_removed, G3D_Object::matrix_changed})
        G3D_Object::UnRegisterCallback(reason, &ObjectChanged, this);
    Projector_Manager::UnRegisterCallback(Projector_Manager::parameter_changed, &ProjectorChanged,
                                          this);
    registered = false;
}

void LandsCollectionRepresentation::update_lands_list()
{
    // The list box has no window until the dialog's controls are attached, and there is nothing to
    // fill before that.
    if (CListBox* list = get_list_box(); list && list->GetSafeHwnd())
        lands.collect_all_meshes(*list);
}

void LandsCollectionRepresentation::select(const LandsCollection& choice)
{
    if (CListBox* list = get_list_box(); list && list->GetSafeHwnd())
        lands.select_meshes(choice, *list);
}

void LandsCollectionRepresentation::collect_selection(LandsCollection& out)
{
    if (CListBox* list = get_list_box(); list && list->GetSafeHwnd())
        lands.collect_selected_meshes(*list);
    out = lands;
}

bool LandsCollectionRepresentation::page_shown()
{
    // The mix-in does not derive from CWnd, so this casts sideways to the window part of the
    // complete page object.
    auto* page = dynamic_cast<CWnd*>(this);
    return page && page->GetSafeHwnd() && page->IsWindowVisible();
}

void LandsCollectionRepresentation::ObjectChanged(GCallBackReason reason, void* info, void* data)
{
    auto* self = static_cast<LandsCollectionRepresentation*>(data);
    G3D_Scene* scene = G3D_Object::Scene();
    if (!info || !scene || !self->page_shown())
        return;
    // The reason decides what `info` points to: a RemoveInfo for a removal, the object itself for
    // the other two. The removal must therefore be handled before the cast further down. A removed
    // child has left its parent, so the former parent is compared instead.
    if (int(reason) == G3D_Object::child_removed)
    {
        auto* removed = static_cast<G3D_Object::RemoveInfo*>(info);
        if (removed->former_parent == static_cast<G3D_Object*>(scene) &&
            g_cast<ProjectableMesh>(removed->child))
            self->update_all();
        return;
    }
    auto* object = static_cast<G3D_Object*>(info);
    // A land that only moves leaves the list the same but can change a height computed from it, so
    // matrix changes also lead to update_all.
    if (object->isSubobject(scene) && g_cast<ProjectableMesh>(object))
        self->update_all();
}

void LandsCollectionRepresentation::ProjectorChanged(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<LandsCollectionRepresentation*>(data);
    G3D_Scene* scene = G3D_Object::Scene();
    auto* projector = static_cast<Projector_Manager*>(info);
    if (!projector || !scene || !self->page_shown())
        return;
    if (projector->isSubobject(scene) && g_cast<Camera>(projector))
        self->update_all();
}
