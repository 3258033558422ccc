// The material node and the materials-table node of the property editor.
//
// A material is a shader of the material type whose children (sorted by
// their type word, so at most one of each type) make it up. The material
// handler is registered for Shader: it edits every material and every
// shader class without a handler of its own. Its page is the title page;
// its child nodes are the child shaders; "Add..." inserts picked shader
// classes (asking before one replaces a child of its type), the child's
// "Delete" removes it, "Copy material" and "Replace material" carry a
// whole material's children over, and part shaders and materials dropped
// on the node go in the same way, each as one undo step. The preview shows
// the material on a sample object. The handler also edits the material of
// flora contents for the handlers that pass it such contents.
//
// The materials-table node lists a table's materials in order; its page
// reorders them, "Add..." and dropped materials append to it.
//
// `MaterialsTableEditorHandler` lists a `MaterialsTable`.
#pragma once

#include "app/editor/GEditorHandler.h"
#include "app/materials/PreviewSamples.h"
#include "app/module/Forward.h"
#include "app/pages/MaterialTitlePages.h"
#include "image/Colors.h"
#include "scene3d/module/Forward.h"

#include <vector>

class MaterialEditorHandler : public GEditorHandler, public MaterialTitleOwner
{
public:
    /// The sample objects of the preview; any other index is the sphere.
    enum SampleType
    {
        SampleSphere = PreviewSamples::Sphere,
        SampleCube = PreviewSamples::Cube,
        SampleAirBrush = PreviewSamples::AirBrush,
        SampleTrunk = PreviewSamples::TreeTrunk,
        SampleLeaf = PreviewSamples::Leaf,
        SampleNeedles = PreviewSamples::Needles
    };
    /// The answers of can_replace_shader.
    static constexpr int kCannotInsert = 2;
    static constexpr int kInsert = 6;
    static constexpr int kRefused = 7;

    /// The preview settings and the copied material, shared by every
    /// material node and the contents nodes.
    static int sample_type;
    static int use_checker_board;
    static int use_background_color;
    static GFColor background_color;
    /// Owned; replaced by each "Copy material".
    static Shader* material_clipboard;

    PEPage* get_editor(CWnd* parent) override;
    /// 14021 under a materials table, else 14348.
    unsigned get_menu_idr() override;
    /// The preview settings from the title page; the preview again when
    /// they changed.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The material's label, when it has one.
    void modify_caption(CString& caption) override;
    /// Keeps a shader, or flora contents whose material it edits.
    void set_object(GObject* object) override;
    GEditorHandler* candrop(DraggedObjectsIterator& dragged) override;
    int catchdrop(const GMover* mover) override;
    void catchdrag(GMover& mover) override;
    /// The child shaders in order, the mesh shader left out.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    /// Adds to `command` the step that puts `shader` into the material,
    /// and tells the shader the renderable object above; 0 without both.
    virtual int insert_shader(Shader* shader, GeneralCommand* command);
    /// Adds to `command` the steps that replace this material's children
    /// by copies of those of `object`'s material; its label stays.
    virtual int replace_shaders(GObject* object, GeneralCommand* command);
    /// The shown title page takes the new picture.
    virtual void update_representation_in_dialog();
    /// The object as a shader, else the material of flora contents, else
    /// null; null asks for the handler's object.
    virtual Shader* get_material(GObject* object);
    /// The object whose material this is (the node above's), or null.
    GObject* dressed_object() const;
    /// The first entry of an imported 3DS material, else null.
    Shader* represented_material() override;

    /// The preview background from the settings.
    static void assign_background(WorldViewPort& port);
    /// The sample object with a copy of the material, alone in the
    /// preview's view port; nothing without preview window or material.
    void set_sample_object();
    /// One undo step that inserts the shader, after the question when the
    /// material holds one of its type; 1 when it went in.
    int insert_shader(Shader* shader);
    /// kInsert when the shader can go in (a child of its type then goes
    /// out through `command`), kRefused when the user said no, else
    /// kCannotInsert.
    int can_replace_shader(Shader* material, Shader* shader, GeneralCommand* command);
    void on_delete_child(Shader* material);
    void on_update_delete_child(Shader* material, CCmdUI* ui);
    void update_name(MaterialTitleDlg& page) override;

    /// The sample object of the last preview (its view port owns it).
    static G3D_Object* LastSampleObject();

    void OnPeInsert();
    void OnUpdatePeInsert(CCmdUI* ui);
    void OnPeDeleteChild();
    void OnUpdatePeDeleteChild(CCmdUI* ui);
    void OnPePreview();
    void OnPeCopyMaterial();
    void OnPeReplaceMaterial();
    void OnUpdatePeReplaceMaterial(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    /// The command run when `ok` and it holds steps, else discarded;
    /// whether it ran.
    static bool RunOrDiscard(GeneralCommand* command, bool ok);
};

class MaterialsTableEditorHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    unsigned get_menu_idr() override;
    /// The table in the order of the page's list: only materials the table
    /// still holds are taken, and those the list does not show follow.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// Keeps only a materials table; anything else leaves the previous one.
    void set_object(GObject* object) override;
    GEditorHandler* candrop(DraggedObjectsIterator& dragged) override;
    int catchdrop(const GMover* mover) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    /// One line per material: its label, the material as item data.
    void fill_list(CListBox& list);

    void OnPeInsert();
    void OnPeDeleteChild();
    void OnUpdatePeDeleteChild(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    /// The material (taken) into the table as one step.
    void add_material(Shader* material);
    /// Whether the material is one that fill_list listed and still lives.
    bool listed(const Shader* material) const;

    /// What fill_list put into the list, followed weakly: a line whose
    /// material was destroyed (its address perhaps reused) counts for none.
    std::vector<GPointer> m_listed;
};
