// The handlers of meshes and projector managers, and the settings pages of
// parametric meshes, poly meshes and poly-mesh sequences.
//
//   handler                         object                            children after its base's
//   ParametricMeshEditorHandler     ParametricMesh                    settings, mesh shader (when
//   any) ProjectableMeshEditorHandler    ProjectableMesh (water surfaces)  the mesh shader replaces
//   the material ProjectorManagerEditorHandler   projector managers                -
//   PolyMeshEditorHandler           PolyMesh                          poly-mesh settings
//   PolyMeshAnimaitonHandler        ImportedPolyMeshAnimationManager  sequence settings
//   Emulated3DSMeshHandler          Emulated3DSMesh (3DS-style)       root shader, mesh shader
//
// A projector manager moves and dollies through its own regimes, never
// scales, rotates or duplicates, and edits its target's path while the
// target's node is current.
//
// `MeshHandlers.h` the mesh, poly-mesh, sequence and projector-manager handlers and pages; a child
// whose handler class comes later (`MeshShaderEditorHandler`, `MaterialEditorHandler`) is made or
// found by class name. Modifier handlers derive from `AbstractExtModifierHandler`
// (`app/object_nodes/ExternalModifierHandlers.h`). A list node's "Disable all" returns 2 or -1, and
// `TurnoffHandlerCommand` keeps any switch as an undo step, leaving the label without an on/off
// mark then.
#pragma once

#include "app/editor/PEPage.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "app/shader_nodes/TableObjectHandler.h"
#include "scene3d/module/Forward.h"

class ParametricMeshEditorHandler : public ManipulatableColorObjectHandler
{
public:
    /// The mesh tool bar (57360).
    void load_toolbar(GToolBarLoader& loader) override;
    /// Renderable meshes only: the common nodes; a water surface's
    /// material then its settings, another mesh's settings then its mesh
    /// shader's node (built by class name: absent while that handler is).
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// 3DS-style meshes; plug-ins derive the handlers of their own meshes.
class Emulated3DSMeshHandler : public ManipulatableColorObjectHandler
{
public:
    /// The common nodes, then with a root shader: its node, the node of
    /// the first mesh shader under it and the draw options.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// The 3DS mesh tool bar (57359).
    void load_toolbar(GToolBarLoader& loader) override;
    G_DECLARE_META()
};

/// "Invisible" of a 3DS-style mesh (dialog 15002).
class Emul3DSMeshSettingsEditorHandler : public TableObjectHandler<GEditorHandler, Emulated3DSMesh>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// Another object leaves the handler as it was.
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// Dialog 14112: the warning of a mesh without parametric coordinates.
class Emulated3DSMaterialTablePage : public PEPage
{
public:
    explicit Emulated3DSMaterialTablePage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    bool warning = false;
};

/// The warning page of a renderable object, made by its class name; the
/// material of its root shader below.
class Emulated3DSMaterialTable : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// Another object leaves the handler as it was.
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

class ProjectableMeshEditorHandler : public ParametricMeshEditorHandler
{
public:
    void set_object(GObject* object) override;
    /// The parametric nodes; with a mesh shader the material node gives way
    /// to one node of the mesh shader.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// Lines detail (1 to 100, the mesh step 100 / detail truncated) and
/// "Invisible", on dialog 14354.
class ParametricMeshSettingsEditorHandler
    : public TableObjectHandler<CopyPasteHandler, ParametricMesh>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    G_DECLARE_META()
};

class ProjectorManagerEditorHandler : public ModifyObjectHandler
{
public:
    /// Keeps projector managers only.
    void set_object(GObject* object) override;

    void OnMove();
    void OnDolly();
    /// The target's path while the target is the editor's object, else
    /// the projection centre's.
    void OnManagerTrackEdit();
    void OnUpdateMove(CCmdUI* ui);
    void OnUpdateDolly(CCmdUI* ui);
    void OnUpdateNever(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    Projector_Manager* manager() const;
    void enter_regime(unsigned long regime);
    void show_regime(CCmdUI* ui, unsigned long regime);
};

class PolyMeshEditorHandler : public RenderableColorObjectHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// "back face culling" and the terrain modification method, on dialog
/// 14362; the footprint follows each applied change.
class PolyMeshSettingsEditorHandler : public TableObjectHandler<CopyPasteHandler, PolyMesh>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    int get_data(PEPage& page) override;
    G_DECLARE_META()
};

class PolyMeshAnimaitonHandler : public ManipulatableObjectHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// The sequence page of a poly-mesh animation manager: the first file, the
/// (hidden) start frame, the number of files and the file number of the
/// current frame.
class PolyMeshAnimationSettingsEditorHandler : public CopyPasteHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    void set_object(GObject* object) override;
    void set_data(PEPage& page) override;
    /// A new first file is taken only when its name carries a four-digit
    /// frame number and differs from the manager's; a number of files
    /// above the manager's is set back to it.
    int get_data(PEPage& page) override;
    /// The file-number edit follows the manager's file-number track.
    void map_controls_to_tracks(PEPage& page) override;
    G_DECLARE_META()

private:
    ImportedPolyMeshAnimationManager* manager() const;
};
