// The handlers of area contents in the property editor. ContentsEditorHandler
// edits every contents without a handler of its own: its page shows the
// contents' picture, its class's caption, the preview background shared with
// the material pages and, for seeded contents, the wire-frame switch; the
// node switches the contents off and on, captions it by its name with the
// ON/OFF state, takes drops into the contents and drags it out. The handlers
// of the kinds of contents derive from it.
//
// `ContentsEditorHandler` (registered for `Contents`: page 14176 with the picture, the editable
// caption, the preview background shared with the material nodes, rendered again only when the
// background in use changed, and "Draw Objects in Wire Mode" for seeded contents; menu 14138; the
// contents' switch and "%s :ON"/":OFF" caption; drops into its contents, drags it out, hands new
// contents to the area node above).
//
// `RenderableObjectContentsEditorHandler` (object sets) and `TreeContentsEditorHandler` build the
// size, rotation, height band, placing, keep-off and shadow nodes, then, for sets with samples, the
// mesh shader of painted samples or the material node (the materials table for trees); their
// preview renders the sample at the preview number from the object cache (a tree plant with another
// number of materials: message 14219) and keeps the picture as the contents' icon.
//
// `FloraContentsEditorHandler` is the material node of the flora's material with the contents'
// switch and drags, its material's children and its placing conditions below it; a flora dropped on
// it inside an area replaces it as one step, keeping its name and material label. The child nodes
// are registered for no class. Seeding. A page value that changes what is seeded sets the contents'
// seeding flag (`MarkToSeedAgain`; a tree contents also forgets its placed boxes); values entered
// again unchanged, or refused by a page's ranges, leave it as it was; the same keep-off objects
// marked in another order count as a change.
//
// The placing conditions mark the mesh modifier or seeded contents above them changed; their
// preview draws `PlacingConditionsPreviewer` in wire frame, the one previewer of the program, held
// weakly: the preview view port owns it and frees it when a later preview replaces it, and it draws
// nothing once its mesh is gone (`build/screenshots/placing-conditions.png`).
//
// A meadow's node (`GrassEditorHandler`, registered for `MeadowContents`) shows the contents page
// (help 14357) and nine children in a fixed order: blades, clumps, patches, colours, the grass's
// Phong photometry, placing and keep-off conditions, shadow and the wind in the grass
// (`BlowingGrassEditorHandler`, made by class name). The grass pages are table pages over pictures
// of our own (`app/res/Blades.pix` and the others); the blades page refuses an angle of 0 and the
// clumps page a distance of 0, so no zero divisor reaches the block, and a block without height or
// lengths keeps a spread of 0.
//
// A plant's deformer list (`DeformersListHandler`, for plain collections only, so that other lists
// such as a contents' placements never get a deformer node) and its wind in trees
// (`WindInTreesHandler`) add picked classes as one container step and delete as undo steps; the
// wind wizard's button is one undo step (`WindWizardCommand`: the wind's stored form before, the
// disabled copy taken out again on undo).
//
// Previews animate copies: the meadow preview renders a `Meadow` on a stream copy of the grass
// block with its ground mesh cleared, and the wind preview sways the reduced plant of
// `WindManager::get_preview_plant_for` carrying a clone of the edited wind, on the clone's own
// clock; the edited contents, plant and wind are only read. The preview window's view port frees
// the preview objects it replaces; a new wind preview first stops the running one with
// `stop_and_wait`, and a wind that goes while its copy plays stops the player first
// (`WindManagerGuard`, installed by the editors).
//
// The grass wind preview (`BlowingGrassEditorHandler::OnPePreview`) shows one clump of a
// `GrassPreviewMeadow` on the same flat copy of the grass (`GrassEditorHandler::NewPreviewGrass`)
// and plays the copy's wind (`BlowingGrassPreviewPlayer`); the copy and its meadow go only after
// the running player has stopped (`CAnimatorBar::StopRunningPlayer`), so at most one preview meadow
// lives.
#pragma once

#include "app/editor/GEditorHandler.h"
#include "app/module/Forward.h"
#include "app/nature/ContentsDragDrop.h"
#include "app/pages/RepresentationPage.h"
#include "app/shader_nodes/MaterialHandlers.h"
#include "scene3d/module/Forward.h"

/// Dialog 14176: the representation page with the wire-frame switch.
class ContentsRepresentationPage : public PEPageWithRepresentation
{
    DECLARE_DYNAMIC(ContentsRepresentationPage)
public:
    ContentsRepresentationPage(GEditorHandler* handler, CWnd* parent);

    /// The contents' picture at the size becomes the page's; a contents
    /// without a stored picture keeps a copy, and the area editor's list
    /// shows it.
    void render_new_representation(const GPoint& size) override;
    void DoDataExchange(CDataExchange* dx) override;

    /// "Draw Objects in Wire Mode" (14814).
    int m_wireMode = 0;
};

/// Editor handler of area contents.
class ContentsEditorHandler : public GEditorHandler, public ContentsDragDrop
{
public:
    /// The page on dialog 14176, its caption editable; the wire-frame box
    /// only for seeded contents.
    PEPage* get_editor(CWnd* parent) override;
    /// 14138: "Disable", "Add...", "Delete", "Copy", "Paste".
    unsigned get_menu_idr() override;
    /// The preview background and the wire-frame switch from the page; the
    /// preview again when the background changed.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The contents' name when it has one, then the ON/OFF state.
    void modify_caption(CString& caption) override;
    /// 0 inverts the contents' switch; 1 when it is off, 0 when on.
    int turn_off(int mode) override;
    /// This node when the dragged objects go into its contents.
    GEditorHandler* candrop(DraggedObjectsIterator& dragged) override;
    int catchdrop(const GMover* mover) override;
    /// The contents dragged out, copied or moved.
    void catchdrag(GMover& mover) override;

    /// The shown representation page takes the new picture.
    virtual void update_representation_in_dialog();

    /// The first mesh-shader node from this one up, or null.
    static MeshShaderEditorHandler* GetMeshShaderHandler(GEditorHandler* handler);
    /// The contents list of that mesh shader, or null.
    ContentsList* get_contents_list();

    /// The contents goes to the area node above, which adds it to its area.
    bool add_contents(Area* area, Contents* contents) override;

    G_DECLARE_META()
};

/// Editor handler of renderable-object contents (any object set): the
/// size, rotation, height band, placing, keep-off and shadow nodes, and a
/// material node for the samples' common material; its preview renders one
/// sample, whose picture becomes the contents' icon.
class RenderableObjectContentsEditorHandler : public ContentsEditorHandler
{
public:
    RenderableObjectContentsEditorHandler();

    /// The contents page, help 14359.
    PEPage* get_editor(CWnd* parent) override;
    /// Keeps only object sets.
    void set_object(GObject* object) override;
    /// The dropped objects go in; the contents' picture is shown again.
    int catchdrop(const GMover* mover) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    /// The material node takes the contents' common material.
    virtual void set_material(GObject* object);
    /// The sample at the preview number, from the object cache, with the
    /// contents' materials or painted areas; null without one.
    virtual G3D_Object* get_preview_object();

    /// The number when it names a sample, else 0.
    void set_preview_object_number(int number);
    int get_preview_object_number() const { return m_previewNumber; }
    /// The last child of the material node's class, or null.
    GEditorHandler* get_material_handler();

    void OnPePreview();
    void OnUpdatePePreview(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

protected:
    const GMetaClass* m_materialHandlerClass;
    G3D_Object* m_previewObject = nullptr;
    int m_previewNumber = 0;

private:
    GEditorHandlerCollection* m_collecting = nullptr;
};

/// Editor handler of tree contents: the materials table is its material
/// node; the preview plant wears a copy of the contents' table.
class TreeContentsEditorHandler : public RenderableObjectContentsEditorHandler
{
public:
    TreeContentsEditorHandler();

    /// The contents page, help 14358.
    PEPage* get_editor(CWnd* parent) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    void set_material(GObject* object) override;
    /// Null, after message 14219, when the plant has another number of
    /// materials.
    G3D_Object* get_preview_object() override;

    G_DECLARE_META()
};

/// The first mesh shader among the object's shaders, attached to it; null
/// without one.
MeshShader* find_msh(RenderableObject* object);
/// The first area-edit behaviour of the object, or null.
AreaEditBehaviour* find_aeb(RenderableObject* object);

/// Editor handler of flora contents: the material node of its material
/// with the contents' switch, caption, drags and drops, and its placing
/// conditions below the material's children.
class FloraContentsEditorHandler : public MaterialEditorHandler, public ContentsDragDrop
{
public:
    unsigned get_menu_idr() override;
    /// The flora's name when the caption is still empty.
    void modify_caption(CString& caption) override;
    /// Keeps only flora contents.
    void set_object(GObject* object) override;
    int turn_off(int mode) override;
    void catchdrag(GMover& mover) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// A flora without a material gets one first.
    int insert_shader(Shader* shader, GeneralCommand* command) override;
    /// A flora dropped here replaces this one in its area, as one step,
    /// with this one's name and material label.
    int replace_shaders(GObject* object, GeneralCommand* command) override;
    bool add_contents(Area* area, Contents* contents) override;

    G_DECLARE_META()
};

/// Editor handler of grass contents: the contents page with the grass's
/// help, the blades, clumps, patches, colours, photometry, placing,
/// keep-off, shadow and wind nodes, and a preview that renders a patch of
/// a copy of the grass on flat ground and keeps the picture as the
/// contents' icon. The contents itself is never touched by a preview.
class GrassEditorHandler : public ContentsEditorHandler
{
public:
    /// The contents page, help 14357.
    PEPage* get_editor(CWnd* parent) override;
    /// Keeps only meadow contents.
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    void OnPePreview();
    /// The finished preview picture becomes the contents' icon; nothing
    /// while the preview still renders or shows another object.
    void keep_preview_representation();
    /// Frees the last preview's meadow and its copy of the grass, a wind
    /// played on that copy stopped first.
    static void ReleasePreview();
    /// The grass the next preview grows from, once the last one is freed:
    /// a copy of `grass` on flat ground, kept until the preview after it.
    static GrassDialogData& NewPreviewGrass(GrassDialogData& grass);
    /// The meadow the preview shows on that copy.
    static void KeepPreviewMeadow(Meadow* meadow);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};
