// The landscape's node and its children.
//
//   handler                              object    children
//   ZMatrixEditorHandler                 ZMatrix   its base's, settings, skin
//                                                  (2^n + 1 grids only), one
//                                                  node per mesh shader
//   ZMatrixSettingsEditorHandler         ZMatrix   -
//   ZMatrixSkinEditorHandler             ZMatrix   priorities, the pre-process
//                                                  then the post-process
//                                                  modifiers
//   ZMatrixModifiersPrioritiesHandler    ZMatrix   -
//   FootPrintsEditorHandler              the footprints modifier: its
//                                        placing conditions
//
// The landscape's tool bar and its commands start classes that plug-ins
// register by name: "MakeSkinCommand" and "AreaCreationContext"; without
// them the commands do nothing and the area command is greyed.
#pragma once

#include "app/object_editors/MeshModifierHandlers.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "scene3d/module/Forward.h"

#include <vector>

class ZMatrixEditorHandler : public ManipulatableColorObjectHandler
{
public:
    /// The landscape tool bar (57351).
    void load_toolbar(GToolBarLoader& loader) override;
    void set_object(GObject* object) override;
    /// Landscapes only: the common nodes, the settings, the skin (square
    /// 2^n + 1 grids), then every mesh shader of the shader root.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    void OnMakeSkin();
    void OnClear();
    void OnSmooth();
    void OnCreateArea();
    void OnUpdateMakeSkin(CCmdUI* ui);
    /// Clear and smooth: landscapes of 2^n + 1 points per side.
    void OnUpdateSmooth(CCmdUI* ui);
    void OnUpdateCreateArea(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    ZMatrix* terrain() const;
    /// A landscape of 2^n + 1 points per side.
    ZMatrix* square_terrain() const;
};

/// Grid size, draw options and lines detail, on dialog 14040.
class ZMatrixSettingsEditorHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// Copy and paste (14029).
    unsigned get_menu_idr() override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    G_DECLARE_META()

private:
    ZMatrix* terrain() const;
};

/// The skin's evolution, roughness and rebuild option on dialog 14158, with
/// a preview of their effect on a landscape of its own; its children are
/// the landscape's modifiers, added as one step and switched all together.
class ZMatrixSkinEditorHandler : public GEditorHandler
{
public:
    /// The preview landscape: 65 x 65 points over -500 to 500, one
    /// skeleton line.
    ZMatrixSkinEditorHandler();
    ~ZMatrixSkinEditorHandler() override;

    PEPage* get_editor(CWnd* parent) override;
    /// "Disable all", "Add...", copy and paste (14139).
    unsigned get_menu_idr() override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;
    /// Every modifier off while one is on, else every one on; asked (1):
    /// -2 without children, 2 when all are off, else -1.
    int turn_off(int mode) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;

    /// Picks modifier classes and attaches one of each in one undo step.
    void OnAdd();
    /// The preview landscape with the edited skin values, in the preview
    /// window.
    void OnPreview();
    ZMatrix* preview_landscape() const { return m_preview; }

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    ZMatrix* terrain() const;

    /// The children of the last fill (the tree owns them).
    std::vector<TGPointer<GEditorHandler>> m_children;
    ZMatrix* m_preview;
};

/// The landscape's post-process modifiers in the order of their priorities
/// (dialog 14766).
class ZMatrixModifiersPrioritiesHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// Hands the landscape to the page again.
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// The footprints modifier of a landscape (dialog 14185): which meshes
/// beside the landscape press their footprints in, with which height and
/// overwriting or not. Applying is no undo step; "Delete" is one.
class FootPrintsEditorHandler : public MeshModifierHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// Detaches the modificators of the meshes left unselected and gives
    /// the selected ones one, with the page's choices unless mixed.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    /// Removes every candidate's modificator and the footprints in one
    /// undo step.
    void OnDeleteFootprints();

    /// The meshes below the landscape's parent that can leave footprints:
    /// not auxiliary, 3DS-style or bilinear, in walk order.
    static void Candidates(ZMatrix& landscape, G3D_Object_List& out);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    FootPrintsBehaviour* footprints() const;
    /// The landscape the footprints are attached to, or null.
    ZMatrix* landscape() const;
};
