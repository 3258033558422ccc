// The nodes of an emulated 3DS material: the material with its list of
// entries, each entry material, the 3DS record below it, the record's
// nine map slots, and each slot's map and mask with their source and
// placement pages.
//
//   EmulatedMaterial3DSHandler   the table of entries ("Add..." while empty)
//     Material3DSHandler         one entry material (drops replace its shaders)
//       MatEntryHandler          the 3DS record ("Convert" to stock shaders)
//         Value3DSHandler x 9    a slot's strength
//           Map3DSHandler        the slot's map: picture, then
//             MapSrc3DSHandler   filtering and tints
//             MapPar3DSHandler   placement (maps and masks, not the reflection)
//           Mask3DSHandler       the slot's mask, the same way
//
// A 3DS-style mesh (`Emulated3DSMesh`) carries one `EmulatedMaterial3DS` under its root shader: a
// table of entry materials, each an ordinary material shader whose children may hold a `MatEntry`,
// the record of one 3DS material. The property editor shows it as a tree
// (`app/object_nodes/materials/Material3DSHandlers.h`, pages in
// `app/shader_nodes/Material3DSPages.h`):.
//
// - `EmulatedMaterial3DSHandler` — the table; "Add..." only while it is empty, not undoable; the
//   entries' labels (14097); .; `Material3DSHandler`; an entry material; a dropped material or
//   flora contents replaces its shaders by copies, one undo step; the material's title page; .;
//   `MatEntryHandler`; the record; "Convert" puts the stock shaders in its place, one undo step;
//   colours, shininess, transparency, self-illumination, shading, locks (14099); .;
//   `Value3DSHandler` × 9; a map slot of the record (ambient, textures 1 and 2, specular, opacity,
//   bump, shininess, self-illumination, reflection); the slot's strength (14100; bump −1000 to
//   1000); .; `Map3DSHandler`, `Mask3DSHandler`; the slot's map and mask; the picture and its loop
//   switch; .; `MapSrc3DSHandler`; a map or mask; filtering, tints, negative (14102); what is
//   enabled follows the map's kind; .; `MapPar3DSHandler`; a mask, or a map of slots 0 to 7 (not
//   the reflection); placement, rotation shown in degrees and stored in radians, tiling bits
//   (14101); . The mesh's own node adds the node of its first mesh shader and its draw options
//   (15002). Every value goes through the table pages' controls, so a change is one undo step and a
//   refused value leaves the record as it was.
#pragma once

#include "app/controls/PageControls.h"
#include "app/controls/TablePages.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "app/shader_nodes/MaterialHandlers.h"
#include "app/shader_nodes/TableObjectHandler.h"
#include "app/shader_nodes/TextureHandlers.h"
#include "scene3d/module/Forward.h"

class EmulatedMaterial3DSHandler : public GEditorHandler
{
public:
    /// One node per entry, in order.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// 14113 while the material has no entry, else the default menu.
    unsigned get_menu_idr() override;
    PEPage* get_editor(CWnd* parent) override;
    /// The entries' labels.
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;

    /// A new entry of the picked shaders, labelled "New material"; not
    /// undoable.
    void OnPeInsert();
    void OnUpdatePeInsert(CCmdUI* ui);

    EmulatedMaterial3DS* material() const;

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

/// An entry material of an emulated material.
class Material3DSHandler : public MaterialEditorHandler
{
public:
    /// 14348 under an emulated material, else 14021.
    unsigned get_menu_idr() override;
    bool add_to_track_editor() override;
    GEditorHandler* candrop(DraggedObjectsIterator& dragged) override;
    /// Each dragged material (or flora contents' material), after the
    /// question, replaces the entry's shaders in one undo step; an
    /// unreadable dragged object stops the drop with a warning.
    int catchdrop(const GMover* mover) override;
    G_DECLARE_META()
};

/// Dialog 14100: a slot's strength.
class Value3DSPage : public PEPage
{
    DECLARE_DYNAMIC(Value3DSPage)
    DECLARE_MESSAGE_MAP()
public:
    static constexpr double kMinStrength = 0.0;
    static constexpr double kMaxStrength = 100.0;
    explicit Value3DSPage(CWnd* parent);
    ~Value3DSPage() override;
    void DoDataExchange(CDataExchange* dx) override;

    double value = 0.0;
    double minimum = kMinStrength;
    double maximum = kMaxStrength;
    GNumEditCtrl& edit() { return m_edit; }

private:
    GNumEditCtrl m_edit;
    bool m_bound = false;
};

/// The 3DS record of an entry.
class MatEntryHandler : public TableObjectHandler<GEditorHandler, MatEntry>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;

    /// The nine slots.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    PEPage* get_editor(CWnd* parent) override;
    unsigned get_menu_idr() override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;

    /// The record replaced by its stock shaders, in one undo step.
    void OnPeConvert();

    MatEntry* entry() const;

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

/// One map slot of a record: its strength, its map and mask below.
class Value3DSHandler : public GEditorHandler
{
public:
    enum HandlerType
    {
        Ambient = 0,
        Texture1,
        Texture2,
        Specular,
        Opacity,
        Bump,
        Shininess,
        SelfIllumination,
        Reflection,
        SlotCount
    };
    explicit Value3DSHandler(HandlerType slot = Texture1);

    void collect_subnodes(GEditorHandlerCollection& children) override;
    PEPage* get_editor(CWnd* parent) override;
    void modify_caption(CString& caption) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;

    HandlerType slot() const { return m_slot; }
    /// The slot's map and mask of the record, or null.
    Simple3DSMap* map() const;
    MAT_MASK* mask() const;

    G_DECLARE_META()

private:
    HandlerType m_slot;
};

/// The picture of a map or mask, with its loop switch.
class Simple3DSMapHandler : public ImageFileEditorHandler
{
public:
    void set_object(GObject* object) override;
    /// The placement node of a mask or a map with placement.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    Simple3DSMap* map() const;
    G_DECLARE_META()
};

class Map3DSHandler : public Simple3DSMapHandler
{
public:
    /// The source node first.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class Mask3DSHandler : public Simple3DSMapHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// Filtering, tints and the negative bit of a map (14102).
class MapSrc3DSHandler : public TableObjectHandler<GEditorHandler, Simple3DSMap>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// The page told the kind of map first.
    void set_data(PEPage& page) override;
    /// The five colours of a texture map, three channels each.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

/// A mask's source page (14103), exchanging only what every node does.
class MaskSrc3DSHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// The placement of a mask (14101).
class MapPar3DSHandler : public TableObjectHandler<GEditorHandler, MAT_MASK>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    /// Then the mask's rotation matrix again.
    int get_data(PEPage& page) override;
    G_DECLARE_META()
};
