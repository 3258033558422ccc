// The lands of the scene (its projectable meshes) in a list box: a choice
// of lands held weakly, filled into the list, read back from its selected
// lines and refilled keeping the choice; and the mix-in of a page that keeps
// such a list current while lands appear, disappear or move.
//
// `LandsCollection` holds a choice of lands (projectable meshes) weakly,
// fills a list box with every land (by label, else class name) and refills it keeping the choice
// whatever the lines' new order, comparing a line's mesh with the scene's before it is read;
// `LandsCollectionRepresentation` refreshes a shown page's list as lands appear, go or move and as
// cameras change.
#pragma once

#include "app/module/Forward.h"
#include "base/CallBack.h"
#include "base/GObject.h"
#include "base/TGVector.h"
#include "scene3d/module/Forward.h"

#include <vector>

class CListBox;

class LandsCollection : public TGVector<TGPointer<ProjectableMesh>>
{
public:
    LandsCollection() : TGVector(4) {}
    /// The live meshes of a list, in its order.
    explicit LandsCollection(const std::vector<TGPointer<ProjectableMesh>>& list);
    /// The meshes as a list of the scene library.
    std::vector<TGPointer<ProjectableMesh>> meshes() const;

    /// Every projectable mesh of the scene, in visiting order.
    void collect_all_meshes();
    /// Refills the list with every scene mesh (its label, else its class
    /// name), keeping the lines of the meshes chosen before selected.
    void collect_all_meshes(CListBox& list);
    /// The meshes of the selected lines, in line order, that are still in
    /// the scene; a line of a mesh destroyed since is never read.
    void collect_selected_meshes(CListBox& list);
    /// Refills the list, selecting the lines of the meshes in `choice`.
    void select_meshes(const LandsCollection& choice, CListBox& list);
    bool mesh_in_list(const ProjectableMesh* mesh) const;

    /// The line text of a mesh.
    static const char* LineText(ProjectableMesh* mesh);

private:
    void fill(CListBox& list, const LandsCollection& chosen);
};

class LandsCollectionRepresentation
{
public:
    /// Registers the change call-backs.
    LandsCollectionRepresentation();
    virtual ~LandsCollectionRepresentation();
    LandsCollectionRepresentation(const LandsCollectionRepresentation&) = delete;
    LandsCollectionRepresentation& operator=(const LandsCollectionRepresentation&) = delete;

    virtual CListBox* get_list_box() = 0;
    virtual GEditorHandler* get_handler() = 0;
    /// Refills the list keeping the choice.
    virtual void update_lands_list();
    /// What a change of the lands recomputes: the list here.
    virtual void update_all() { update_lands_list(); }

    void register_callbacks();
    void unregister_callbacks();
    void select(const LandsCollection& choice);
    /// The chosen lands, read from the list.
    void collect_selection(LandsCollection& out);

protected:
    LandsCollection lands;

private:
    /// The page's window exists and is shown.
    bool page_shown();
    static void ObjectChanged(GCallBackReason reason, void* info, void* data);
    static void ProjectorChanged(GCallBackReason reason, void* info, void* data);

    bool registered = false;
};
