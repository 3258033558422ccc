// The scene's node and its four fixed children: the ambient light and the
// background colour on the shared colour page, the aerial perspective (the
// scene-wide post-process shaders, fogs and their kin) and the
// post-process filters, each list with one node per member.
//
// The two list nodes add members picked in the class picker or dropped
// from the library, delete the current member and switch all members at
// once ("Disable all"); every addition and deletion is an undo step.
//
// `SceneHandlers.h` holds the scene's node and its four children.
#pragma once

#include "app/object_nodes/ObjectHandlers.h"
#include "app/shader_nodes/TableObjectHandler.h"
#include "scene3d/module/Forward.h"

class GSceneEditorHandler : public ModifyObjectHandler
{
public:
    unsigned get_menu_idr() override;
    /// Keeps scenes only.
    void set_object(GObject* object) override;
    /// Ambient, background, aerial perspective, post-process filters, then
    /// the external-modifier node when the scene class has modifiers.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// The object commands are always greyed on the scene.
    void OnUpdateSceneCommands(CCmdUI* ui);
    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

/// The scene's ambient light on the colour page.
class AmbientEditorHandler : public TableObjectHandler<CopyPasteHandler, G3D_Scene>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    /// The numbers and the colour button follow the ambient-colour track.
    void map_controls_to_tracks(PEPage& page) override;
    G_DECLARE_META()
};

/// The scene's background colour on the colour page.
class SceneBackgroundEditorHandler : public TableObjectHandler<CopyPasteHandler, G3D_Scene>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    void map_controls_to_tracks(PEPage& page) override;
    G_DECLARE_META()
};

/// The base of the two list nodes: the page that names the list, menu
/// 14130, the picker's additions, deletion of the current member.
class SceneListEditorHandler : public GEditorHandler
{
public:
    unsigned get_menu_idr() override;
    /// The handler when some dragged object is of an accepted kind.
    GEditorHandler* candrop(DraggedObjectsIterator& dragged) override;
    /// Adds the dropped objects of an accepted kind; 1.
    int catchdrop(const GMover* mover) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    void OnPeInsert();
    void OnPeDeleteChild();
    void OnUpdatePeDeleteChild(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

protected:
    /// The list's members, in order (none without a list).
    virtual std::vector<GObject*> members() = 0;
    /// The classes the picker offers.
    virtual void offered_classes(GClassDictionary& classes) = 0;
    virtual bool accepts(const GMetaClass& cls) = 0;
    /// A built or dropped member (the caller's), given to the list by an
    /// undoable add; false when it is not taken, and then it is destroyed.
    virtual bool add(GObject* member) = 0;
    /// The member taken out by an undoable remove.
    virtual void remove(GObject* member) = 0;
    /// The current node's object when the list holds it, else null.
    GObject* current_member();
};

class AerialEditorHandler : public SceneListEditorHandler
{
public:
    /// "Aerial perspective is described by global shaders..."
    PEPage* get_editor(CWnd* parent) override;
    /// -2 without shader lists; asking: 2 when every shader of the pre- and
    /// post-process lists is off, else -1; switching: all off while any is
    /// on (2), else all on (-1).
    int turn_off(int query) override;
    /// The aerial node drags nothing.
    void catchdrag(GMover& mover) override;
    G_DECLARE_META()

protected:
    std::vector<GObject*> members() override;
    void offered_classes(GClassDictionary& classes) override;
    bool accepts(const GMetaClass& cls) override;
    bool add(GObject* member) override;
    void remove(GObject* member) override;
};

class RFiltersEditorHandler : public SceneListEditorHandler
{
public:
    /// "Postprocess filters".
    PEPage* get_editor(CWnd* parent) override;
    /// Asking: -2 for an empty list, 2 when every filter is off, else -1;
    /// switching: all off while any is on (2), else all on (-1).
    int turn_off(int query) override;
    G_DECLARE_META()

protected:
    std::vector<GObject*> members() override;
    void offered_classes(GClassDictionary& classes) override;
    bool accepts(const GMetaClass& cls) override;
    /// A filter the list refuses (picked or dropped) is reported and
    /// destroyed.
    bool add(GObject* member) override;
    void remove(GObject* member) override;

private:
    G3D_Scene* scene() const;
};
