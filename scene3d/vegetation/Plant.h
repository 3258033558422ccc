// Plant: the scene object of one plant, a cell tree with a table of
// materials its cells name by index, two animatable shares of foliage that
// thin out leaves and needles, the hand-over of materials from old trees,
// the X-plants' filtering, the rendering-queue element and the OpenGL
// preview with one texture per material.
//
// `Plant` (a `CellTree`) adds its owned `MaterialsTable`, which cells name by index
// (`getMaterial`), and the two animatable foliage densities with their tracks, in a block of its
// own (version 3; a block of version 2 keeps densities 1, and trees up to version 5 hand the
// materials of their block over through `passMaterialsToPlant`); `Plant::saved_version` is kept per
// reading thread like the tree's; after reading, the box is computed and an X-plant (a cell of
// exactly the class "JumpCell" in a branch of a root cell) has its masked textures filtered by box;
// it queues as kind 3 when its shader or a material is translucent, else 2, prepares its materials
// (last first) and the lights for a shading renderer and relaxes them after; the OpenGL preview
// makes one texture per material (the first child with a picture: constant colour 2 x 2, masked
// picture with black texels at alpha 0, any texture's picture; grey without), binds one with
// `gl_set_active_material`, and releases them with the plant or its materials when their context is
// current (`OpenGLRenderer::CurrentContext` and the instance-free `DeleteTextures`: the scene
// library links no OpenGL of its own); asked for a flip-board preview in the scene
// (`OpenGLRenderer::gl_prop.draw_plant_as_flipboard`), a plant whose list is out of date makes a
// `FlipBoard` of itself (`CreateMapOn3dObject`, which puts its placement back) standing at the foot
// of its box, and its preview draws that board turned to the viewer in place of the cells; a plant
// with nothing to picture draws its cells.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "platform/windef.h"
#include "scene3d/module/Forward.h"
#include "scene3d/vegetation/CellTree.h"

#include <cstdint>
#include <memory>
#include <vector>

class Plant : public CellTree
{
public:
    /// The version of the plant's own block.
    static constexpr uint8_t version = 3;
    /// The version of the plant block this thread reads or read last.
    static inline thread_local uint8_t saved_version = version;
    /// What gl_set_active_material answers when it binds nothing.
    static constexpr unsigned NoTexture = ~0u;

    Plant();
    /// Deletes the materials and the textures it made in the OpenGL
    /// context that is current.
    ~Plant() override;

    /// Entry `index` of the table; null without a table, outside it, or for
    /// an empty entry.
    Shader* getMaterial(long index) const;
    MaterialsTable* get_materials() const { return materials.get(); }
    /// Takes the table over (null: none); the textures of the old
    /// materials are released.
    void set_materials(MaterialsTable* table);
    /// While a rendering lasts the plant draws with `table`, which stays
    /// its lender's, in place of its own, which it keeps, still writes and
    /// still deletes; null gives its own back.
    void lend_materials(MaterialsTable* table);
    bool materials_lent() const { return m_lentMaterials; }
    /// Binds the texture of the material for an OpenGL renderer; NoTexture
    /// for an index outside the textures or another renderer.
    unsigned gl_set_active_material(int index, GRenderer& renderer);
    const std::vector<unsigned>& get_gl_texture_names() const { return gl_texture_names; }
    GDoubleAnimationTrack& density_track() { return foliage_density_track; }
    GDoubleAnimationTrack& shadow_density_track() { return foliage_shadow_density_track; }

    /// Every cell enters the materials it draws with into the table (the
    /// "AUTOMATIC" material, a mesh cell's own); run after reading and when
    /// the plant joins a render list, so cells never change the table
    /// while they draw.
    void prepare_cell_materials();

    /// A cell of exactly the class "JumpCell" in a branch that starts at a
    /// cell of the root branch (deeper branches are not searched).
    virtual bool is_x_plant();
    /// An X-plant's masked textures are filtered by super-sampling a
    /// box-filtered copy.
    virtual void convert_x_plant();

    /// Whether the shaded preview stands for the plant by one flip-board
    /// picture: the option is on, the plant was last drawn shaded and it
    /// stands in the scene.
    bool flip_board_mode();
    /// The flip-board preview: when the list is out of date a board is made
    /// from a picture of the plant seen from the side, sized to its box;
    /// the drawing turns that board to the viewer in place of the cells.
    /// False when there is no board, and the preview draws the cells.
    virtual bool gl_create_flip_board_list(GRenderer& renderer);
    virtual bool gl_draw_flip_board_list(GRenderer& renderer);
    FlipBoard* get_flip_board() const { return m_flipBoard.get(); }

    bool gl_create_list(GRenderer& renderer, RendererType type) override;
    void gl_draw_list(GRenderer& renderer) override;
    /// The cells, for an OpenGL renderer only.
    void gl_draw(GRenderer& renderer) override;
    /// One texture per material, in table order, made anew.
    void gl_init_material(GRenderer& renderer) override;
    /// A plant of this class exactly: a subclass may walk its cells its own way.
    bool copies_drawn() const override;
    /// Kind 3 when the plant's shader or a material is translucent, else 2.
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;
    /// The materials (last first) for a shading renderer, then the lights.
    void begin_render(GRenderer& renderer, int flag) override;
    /// The materials relaxed as begin_render prepared them; one piece drawn.
    void end_render(GRenderer& renderer) override;
    /// Reads the old block's materials into the plant's own table.
    void passMaterialsToPlant(MaterialsTable*& table, ipstream& is) override;

    /// The tree's block, then version 3: materials, the shadow density and
    /// its track, the density and its track.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    double foliage_density = 1.0;
    double foliage_shadow_density = 1.0;

    G_DECLARE_META()

protected:
    /// Deletes the textures when their context is current on this thread;
    /// forgets their names in any case.
    void release_gl_textures();

    std::vector<unsigned> gl_texture_names;
    std::unique_ptr<MaterialsTable> materials;
    OwnerBoundTrack<GDoubleAnimationTrack, Plant> foliage_density_track{
        *this, "Plant_m_foliage_density_track",
        TrackAccessors<&Plant::foliage_density, &Plant::foliage_density>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, Plant> foliage_shadow_density_track{
        *this, "Plant_m_foliage_shadow_density_track",
        TrackAccessors<&Plant::foliage_shadow_density, &Plant::foliage_shadow_density>{}};

private:
    struct BoardRelease
    {
        void operator()(FlipBoard* board) const;
    };

    /// The OpenGL context the textures were made in.
    HGLRC m_texture_context = nullptr;
    /// The plant's own table while `materials` holds a lent one.
    std::unique_ptr<MaterialsTable> m_ownMaterials;
    bool m_lentMaterials = false;
    /// The preview's board and where it stands in the plant's unscaled
    /// system.
    std::unique_ptr<FlipBoard, BoardRelease> m_flipBoard;
    Matrix3D m_flipBoardPlace;
    /// Whether the plant is translucent, as the first strip of a rendering
    /// found it once it prepared the materials: the other strips take it
    /// without waiting for the one that draws.
    PerRendering<bool> m_collectedTranslucent;
};
