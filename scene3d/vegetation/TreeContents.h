// Tree contents: an object set whose samples are plants sharing one
// materials table. The contents owns the table and, while a view port
// renders, lends it and its two foliage densities to every sample plant,
// taking them back afterwards. Its deformers are copied into every sample
// before seeding, and the boxes of deformed samples are kept per place.
//
// `TreeContents` (version 5; versions 0 to 4 read, up to 4 with the materials as a counted list of
// shaders, densities 1 before 4; drop rules: plants taken, other scene objects refused) accepts a
// first plant with materials, taking a copy of its table, and later ones with as many (other names
// are asked about); from type 3 on it lends its table (`Plant::lend_materials`: the plant keeps and
// writes its own) and its two foliage densities to every sample plant of the same material count,
// reporting others on the rendering window's thread.
//
// Both make one flip board per lent sample when the set uses boards (with its display list for a
// view port's OpenGL rendering, reached through `ViewPortSettings::OpenGLRendererOf`), else the
// sample's own display list at type 3 (`ObjectSetContents::prepare_lent_sample`). Before seeding a
// tree contents copies its deformers into the sample plants under each plant's lock; a
// `TreeSeedling`'s box with deformers is measured on a copy of the plant at the placement and kept
// by the placement's translation (a frame change empties the cache), so the shared sample never
// moves.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "base/Locks.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "scene3d/module/Forward.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/terrain/ObjectSetContents.h"

#include <memory>
#include <vector>

class TreeContents : public ObjectSetContents
{
public:
    static constexpr uint8_t version = 5;

    TreeContents();
    explicit TreeContents(StreamableInit init);
    ~TreeContents() override;

    /// Plants only.
    unsigned char valid_type(DraggedObject& dragged) override;
    /// Besides the object set's check, the first plant must have materials
    /// (the contents takes a copy of its table) and the later ones as many
    /// as the contents; names that differ are asked about.
    bool check_object(const GObjectPlace& place, G3D_Object* object) override;
    /// The table becomes a copy of the first sample plant's.
    void create_common_items() override;
    bool isTranslucent() override;
    /// From type 3 on, every loaded sample plant draws with the contents'
    /// table and densities until set_old_materials; a flip board or display
    /// list is made of it.
    void set_common_materials(Projector& projector, RendererType type) override;
    void set_old_materials() override;
    /// The tracks write the densities; with deformers the boxes go.
    void go_to_frame(long frame, GAnimationTrack::Field field) override;

    int nMaterials() const;
    MaterialsTable* getMaterialsTable() const { return m_materials.get(); }
    /// The contents keep no materials table any more.
    void delete_materials_table();
    CellDeformers* get_deformers() const { return m_deformers.get(); }
    GDoubleAnimationTrack& density_track() { return m_densityTrack; }
    GDoubleAnimationTrack& shadow_density_track() { return m_shadowDensityTrack; }
    bool has_deformers() const;
    /// The box of the deformed plant at the placement, kept by its
    /// translation: seedlings at one place share it whatever their turn.
    GBox placed_box(Plant* plant, const Matrix3D& placement);
    int box_cache_count();
    /// The placed boxes forgotten, so that the objects are built again.
    void clear_placed_boxes();

    /// Version 5; versions 0 to 4 read.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    double foliage_density = 1.0;
    double foliage_shadow_density = 1.0;
    uint8_t object_accepted = 1;
    /// Whether the air-brush foliage of the plants is edited here: set when
    /// the contents are built and when they are read, not stored.
    int air_brush = 1;

    G_DECLARE_META()

protected:
    /// The sample plants take copies of the contents' deformers.
    SeedlingGenerator* makeSeedlingGenerator() override;

private:
    struct Lent
    {
        TGPointer<Plant> plant;
        double density = 1, shadowDensity = 1;
    };
    struct PlacedBox
    {
        GBox box;
        Matrix3D placement;
    };
    GCriticalSection m_boxLock;
    std::vector<PlacedBox> m_boxCache; // under the lock
    std::vector<Lent> m_lent;
    std::unique_ptr<CellDeformers> m_deformers;
    OwnerBoundTrack<GDoubleAnimationTrack, TreeContents> m_densityTrack{
        *this, "TreeContents_m_foliage_density_track",
        TrackAccessors<&TreeContents::foliage_density, &TreeContents::foliage_density>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, TreeContents> m_shadowDensityTrack{
        *this, "TreeContents_m_foliage_shadow_density_track",
        TrackAccessors<&TreeContents::foliage_shadow_density,
                       &TreeContents::foliage_shadow_density>{}};
    std::unique_ptr<MaterialsTable> m_materials;
};

/// A seedling of a tree contents.
class TreeSeedling : public ObjectSeedling
{
public:
    TreeSeedling(GardenerContents* contents, ObjectSeedlingData* data);
    const char* type_name() const override { return "TreeSeedling"; }
    /// An empty box out of a tree contents; with deformers the contents'
    /// box of the plant at the placement, else the object seedling's.
    GBox bounding_box(G3D_Object* object, const Matrix3D& placement) override;
};

class TreeSeedlingGenerator : public ObjectSeedlingGenerator
{
public:
    /// Other contents are reported (the generator is still made).
    explicit TreeSeedlingGenerator(GardenerContents* contents);
    Seedling* current() override;
};
