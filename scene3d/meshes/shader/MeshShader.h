// MeshShader: the material of a mesh on which areas are painted. For each
// sample it finds the areas whose outline holds the sample's texture
// coordinates, takes in each the material contents whose placing
// conditions hold there and blends their materials by the areas' soft
// borders and the contents' weights (by order), or runs the single
// contents of greatest weight (by weight). Post-process children of the
// contents' materials run once after the blend instead of in each
// material; they are switched off in the materials only while a rendering
// lasts.
//
// `MeshShader` (type word 0x2002, shared with `LocationDisturber`: children of that word but
// different classes both stay in a material) collects, at the first preparation after a reset, the
// areas that hold material contents and the point arrays of their outlines; each sample (texture
// coordinates wrapped into 0 ... 1) is shaded by order (areas from the last, each blending its main
// contents with the next one below by the main one's weight, upper areas weighted by their soft
// border; a sample outside every area is black) or by weight (the single heaviest contents); by
// order a row of samples is shaded material by material with the lights shared (see the shaders'
// section), the same colours bit for bit.
//
// Post-process children of the contents' materials are switched off in their materials only from
// the first preparation to the last relaxation of a drawing and run once after the blend;
// preparations of all mesh shaders take one lock, and the view ports' rendering hook of a drawing's
// end resets the collection. It fills the placing-conditions previewer's `SelectContents` seam with
// its choice by weight.
//
// An area that holds border fractalizers is asked with a copy of the sample that its enabled
// fractalizers moved (in contents order), so they roughen that area's border alone; the fractalizer
// contents live in `terrain/` and reach the shader through `areas/AreaBorderFractalizer.h`, an
// abstract base of the areas' room.
#pragma once

#include "scene3d/module/Forward.h"
#include "scene3d/shaders/Shader.h"

#include <atomic>
#include <memory>
#include <vector>

class MeshShader : public Shader
{
public:
    /// The type word, shared with the location disturber.
    static constexpr unsigned short TypeWord = SharedPreProcessShader;

    explicit MeshShader(const char* label = nullptr);
    ~MeshShader() override;
    MeshShader(const MeshShader&) = delete;

    /// Materials in areas pass into each other gradually by their order
    /// (true) or the single one of greatest weight is taken (false).
    static bool GetSelectMaterialsByOrder() { return s_selectMaterialsByOrder; }
    static void SetSelectMaterialsByOrder(bool on) { s_selectMaterialsByOrder = on; }

    /// The object's material when it is a mesh shader, else its first
    /// child that is one; null when there is none.
    static MeshShader* Of(const RenderableObject* object);

    /// Attaching gives an object without an area-edit behaviour a mesh one
    /// over an empty collection.
    void attaching_to_object(G3D_Object* object, bool attach) override;
    void set_attached_object(RenderableObject* object) { m_object = object; }
    RenderableObject* get_attached_object() const { return m_object; }
    /// The first area-edit behaviour of the attached object, or null.
    AreaEditBehaviour* get_area_edit_behaviour() const;
    AreaCollection* get_area_collection() const;
    /// The next preparation collects the areas again.
    void reset_counter() { m_prepared = 0; }

    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    void relax_after_draw(G3D_Object* object, GRenderer& renderer) override;
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// By order, a row as doit shades each sample: the areas and contents
    /// of every sample found first, then each material shading at once
    /// all the copies it shades, every light asked once a sample for all
    /// of them; by weight, sample by sample.
    void doit_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer) override;
    /// Apart when choosing by order and, at the last preparation, the
    /// collected materials and the post-process shaders run after the blend
    /// shaded apart.
    bool shades_samples_apart() const override;
    Shader* select_material(GRenderer& renderer, const SurfaceLocalParameters& s) override;
    bool apply_displacement_shaders(SurfaceLocalParameters& s, GRenderer& renderer) const override;
    bool subdivide_polygon(const GRenderablePolygon& poly, GRenderablePolygonArray& out,
                           GRenderer& renderer, GBox& bounds) override;
    bool displacement_shaders_exist() const override;
    bool isTranslucent() override;
    void disable_itself(bool disable, bool force) override;

    /// The contents that applies at the sample, by order or by weight as
    /// the process-wide switch says.
    TextureContents* select_contents(GRenderer& renderer, const SurfaceLocalParameters& s,
                                     bool wrap) const;
    /// The same, by order or by weight as asked.
    TextureContents* select_contents(const SurfaceLocalParameters& s, bool wrap,
                                     bool byOrder) const;
    /// From index `position` down, the first enabled material contents
    /// whose conditions hold at the sample; its weight there and index.
    static FloraContents* get_main_content(const SurfaceLocalParameters& s, Area* area,
                                           float& weight, int& position);
    /// The colour of one area at the sample into `result`: its main
    /// contents, blended with the next one below when the main one is not
    /// whole; false when no material answered.
    static bool get_color_in_area(GRenderer& renderer, Area* area, const SurfaceLocalParameters& s,
                                  SurfaceLocalParameters& result, float& coverage);
    /// What shades one area at a sample: the material of the main contents,
    /// and below it, when the main one is not whole, the material of the
    /// next contents to blend with by the main one's weight.
    struct AreaMaterials
    {
        Shader* main = nullptr;
        Shader* below = nullptr;
        bool blend = false;
        float weight = 0;
        float coverage = 1;
    };
    /// False when no contents of the area applies at the sample.
    static bool materials_in_area(Area* area, const SurfaceLocalParameters& s,
                                  AreaMaterials& found);
    /// The texture contents of the area that applies at the sample.
    static TextureContents* MainContentsInArea(const SurfaceLocalParameters& s, Area* area,
                                               float& weight);
    static TextureContents* MainContentsInArea(const SurfaceLocalParameters& s, Area* area,
                                               float& weight, bool byOrder);
    /// Texture coordinates outside 0 to 1 wrapped into it; 1 stays.
    static float Wrap(float x);

    /// Version 3: the shader, the attached object (a pointer).
    void write(opstream& os) override;
    /// Versions 1 to 3; version 1 holds an old selector, read and dropped.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    static void DrawingEnded(GCallBackReason reason, void* info, void* data);
    bool collect_areas();
    /// The collected materials and the post-process shaders run after the
    /// blend shade apart.
    bool materials_apart() const;
    void prepare_areas();
    /// The collected areas whose outline holds the sample, from the last;
    /// an area with border fractalizers is asked with the probe they move,
    /// and its contents' conditions see that probe (the visitor's last
    /// argument; the sample itself elsewhere).
    template <class F> void for_areas_at(const SurfaceLocalParameters& s, F visit) const;
    /// The materials of the collected contents, last area first.
    template <class F> void for_materials(F visit) const;
    /// The materials of every texture contents of the object's areas.
    template <class F> bool any_material(F visit) const;

    static inline bool s_selectMaterialsByOrder = true;

    std::atomic<int> m_prepared{0};
    int m_active = 0;
    RenderableObject* m_object = nullptr;
    std::vector<Area*> m_areas;
    std::vector<Shader*> m_postShaders;
    /// Weak: a material may go while it is switched off.
    std::vector<TGPointer<Shader>> m_switchedOff;
    std::vector<std::unique_ptr<PointArray>> m_pointArrays;
    /// Per collected area: it holds a border fractalizer.
    std::vector<uint8_t> m_fractalBorders;
    /// materials_apart at the last preparation.
    std::atomic<bool> m_apart{false};
    bool m_displacement = false;
    bool m_postProcess = false;
};

/// The old selector of textures that version 1 mesh shaders hold: read and
/// dropped with the area collection it keeps.
class TextureContentsSelector : public GStreamable
{
public:
    TextureContentsSelector() = default;
    ~TextureContentsSelector() override;
    void read(ipstream& is) override;
    void write(opstream&) override {}

    G_DECLARE_META()
};
