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
//
// A terrain (`ZMatrix`) gets `ZMatrixEditorHandler`: the common object nodes, then "Settings" (grid
// size, draw options, lines detail, "Convert Scale to Size"), then "Skin" only for a grid of 2^n +
// 1 points a side, then one node per mesh shader of its shader root. Below "Skin" stand "Modifiers
// Priorities" (the list of the post-process modifiers by priority with their on/off checks), then
// one node per pre-process and per post-process modifier, each made by the registration of the
// modifier's class ("Object Foot Prints" for `FootPrintsBehaviour`, "Landscape Gray Scale Profile"
// for a picture profile with its area, "Picture", "Gray Scaled Image" for 16-bit pictures and
// "Placement" below it).
//
// The skin node's "Add..." attaches one modifier of each picked class in one `GeneralCommand` and
// opens the first one's node; its "Disable all" switches all its modifier nodes (never the
// priorities node) and asks the property editor to show the object again; its preview renders a 65
// x 65 landscape of its own, with one skeleton line, in the shared preview window with the edited
// scale time and dispersion (a landscape outside the scene is shaped by its own lines alone,
// `ZMatrix::collect_lines`). Clear, Smooth and the footprints' apply act on the objects without an
// undo step; deleting the footprints takes every candidate's modificator and the behaviour away in
// one step.
//
// The landscape's node finds plug-in classes by name only: the command "MakeSkinCommand" (37081,
// and "Make Skin now" on the skin page rebuilds in place), "SmoothLandscapeCommand" and
// "ClearSkinCommand" of tool bar 57351 (Landshaper) and the view-port context "AreaCreationContext"
// (39465, Meshpatch); without them the skin command does nothing and the area command is greyed.
// The skeleton line's node (`SkeletonLineHandlers.h`) runs "FractalSkeletonCommand" and
// "UnFractalSkeletonCommand" (Spinecraft) the same way, after applying its page.
//
// The Landshaper's own pages of skin in areas and advanced footprints are `SkinInAreasPage` and
// `AdvancedFootprintsPage`, so that their classes never share a name with the application's
// `SkinPage` and `FootprintsPage` in the one process (a test program shows the skin node of a 65 x
// 65 landscape, `build/screenshots/landscape-skin-page.png`).
#pragma once

#include "app/object_nodes/ObjectHandlers.h"
#include "app/object_nodes/terrain/MeshModifierHandlers.h"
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
