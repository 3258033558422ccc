// The scene object of an imported plant: the plant kept as a block of plant
// data, and what the engine made of it (the geometry and one material
// shader per material). It loads its block into the one engine whenever it
// builds or is selected, is stored with the project, and draws in every
// render mode. Its script runs only once trusted.
//
// Imported plants: `PyPlantObject` (the plant's block, geometry and material shaders),
// `PyGreenfetcher` and `PyPlantLibraryImporter`, `PyPlantSelectorItem`, `PyPlantWind`,
// `PyPlantContents` with `PyPlantArrayContents` and `PyPlantClusterContents` and their seedlings.
//
// `PyPlantObject` keeps the plant as the block the engine writes (`saveToMemory`), never reading it
// but for its script text, which the consent gate asks about (it is a `ScriptCarrier`; a "VLO1"
// plant of geometry alone answers `carries_script` false, runs nothing and is never asked about).
// Its record: version byte 0, the scene object, the block's length and bytes, the materials table;
// geometry, box and texture names are not stored, so a read plant is built on first use and keeps
// the material edits made in the scene.
//
// `load_plant_data` loads the block, sets the engine folder (the module's folder followed by
// "Greenfetch", any length) as the search path and compiles, and compiles nothing while the script
// is not allowed; `build_plant` and `rebuild_geometry` build, catch every `VerifyException`, keep
// the old geometry on failure and count a build without geometry as failed. Engine axes (y up)
// become scene axes by (x, -z, y).
//
// It draws its box while unbuilt or invalid, joint lines, triangle wire frames, an OpenGL preview
// (winding i0, i2, i1; one texture a material, alpha-tested, the opacity picture's black texels
// opaque) and software triangles (winding i0, i1, i2; back faces culled unless two-sided or
// displaced; tangents by `RenderableMesh::TriangleTangents`, the 3DS-style mesh's; progress over
// 100 triangles, every 1000).
//
// Materials: Phong photometry, then a constant colour or a texture, a picture-opacity shader or
// (colour, blend and alpha) Patterna's compound material with the selector mapped (1, -1, 0, 0, 0),
// a bump shader and extrude's displacement shader; a scale of 0 maps with factor 1; an unnamed
// material k is "Plant Material k". Besides the import's question, a plant put into the scene or a
// group outside a project's reading (a drop from a library, a paste) whose script is not trusted
// asks then (`child_inserted`), and one dropped on plant contents asks in `check_object`; a
// project's plants are asked about once with the project, and `morvane -job` refuses them by name
// unless "AllowInJobs" is set.
//
// Until approved a plant builds by no road (the hooks, the wind's project call-back and the
// contents' copies skip it). Every engine call of the module holds `greenfetch::EngineUse`: the
// build lock (`g_plant_build_lock`, one `GCriticalSection` of the module) and then the engine's
// session, always in that order. The engine remembers whose block it holds (`EngineUse::Holder`,
// set by the object that loaded or saved its block, cleared by an import or a failed load, and by
// the object's destructor); `use_engine` loads the object's own block first when the engine holds
// another's, so a page, a build or a wind never works on another plant's data.
//
// Builds run on the module's thread (on demand, once: a plant that fails is not tried again at
// every drawing) and in the rendering hook of the view ports (`Reason_DrawObjects`, raised where a
// rendering is prepared, before its strips): the hook builds every allowed unbuilt plant of the
// drawing's list under the lock. A strip never builds and never runs Python; one that meets an
// unbuilt plant draws its box. The box is computed under a lock of the object's own, taken after
// any build (`ImportedPlantThreads` under ThreadSanitizer).
//
// `PlantPages.cpp` registers the handlers of the plant object (`PyPlantEditorHandler`: the base
// pages, then `PyPlantParamHandler` and `PyPlantVariationHandler` only while the plant holds
// geometry, then its materials table), of the three contents (the contents pages, the array or
// cluster page first, the shared table when there are samples, the wind last) and of the wind
// (`PyPlantWindHandler`, page 222, which writes the modifier at once). The road to the engine:
// every page call takes `greenfetch::EngineUse` and `use_engine` (the object's block is loaded when
// the engine holds another plant's), reads or writes the engine's parameters and seeds, and
// `save_plant_data` puts an edit into the object's block at once.
#pragma once

#include "gui/application/ScriptConsent.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Object.h"

#include <cstdint>
#include <mutex>
#include <vector>

class GBox;
class G3D_Object_List;
class MaterialsTable;
class PlantGeom;
class PyPlantWind;
class Shader;
struct PlantMaterial;
struct PlantVertex;

class PyPlantObject : public G3D_Object, public ScriptCarrier
{
public:
    PyPlantObject();
    explicit PyPlantObject(StreamableInit init);
    PyPlantObject(const PyPlantObject&) = delete;
    PyPlantObject& operator=(const PyPlantObject&) = delete;
    ~PyPlantObject() override;

    /// Engine axes (y up) to scene axes (z up): (x, -z, y).
    static Vector3D engine_to_scene(float x, float y, float z) { return {x, -double(z), y}; }

    // --- the plant and the engine -------------------------------------------------------
    /// The engine's plant into a new block replacing this one's; `m_valid`
    /// becomes the engine's answer.
    void save_plant_data();
    /// The block into the engine, the engine folder as its search path, and
    /// the script compiled; `m_valid` tells whether all went well. A script
    /// that is not allowed is not compiled.
    void load_plant_data();
    /// Loads the block when the engine holds another plant's; false when
    /// it does not load.
    bool use_engine();
    /// Loads and builds under the wait cursor; a failure leaves the object
    /// invalid with its old geometry.
    void build_plant();
    /// The engine's build into the geometry; false when there is none. A
    /// failed build keeps the old geometry and leaves the object invalid.
    bool rebuild_geometry();
    /// The importers' new geometry (taken over): stores the engine's plant
    /// and makes one material shader per material.
    void set_geometry(PlantGeom* g);
    /// The object's "Wind in Trees" modifier, or null.
    PyPlantWind* find_wind();
    int triangle_count() const;
    int vertex_count() const;
    int joint_count() const;
    void bind_material_texture(int material, GRenderer& renderer);
    /// Recomputes the box in scene axes (building on demand).
    void compute_box();
    /// Drops the cached box.
    void reset_box();

    /// Fills a material shader from a plant material: Phong photometry,
    /// colour or texture, opacity or compound material, bump, displacement.
    static void make_plant_material(const PlantMaterial& material, Shader& shader);

    PlantGeom* geometry() const { return m_geometry; }
    MaterialsTable* materials() const { return m_materials; }
    /// Replaces the materials table (taken over); the old one is answered,
    /// the caller's now.
    MaterialsTable* swap_materials(MaterialsTable* table);
    /// Wears a table of others (not owned) until take_back_materials; the
    /// object's own table waits meanwhile.
    void lend_materials(MaterialsTable* shared);
    void take_back_materials();
    bool wears_lent_materials() const { return m_own_materials != nullptr; }
    bool is_valid() const { return m_valid != 0; }
    /// Whether an edit of the plant's pages waits for "Build Plant"; kept
    /// while the object lives, whichever page shows it.
    bool needs_build() const { return m_needs_build; }
    void set_needs_build(bool on) { m_needs_build = on; }
    const char* plant_data() const { return m_data; }
    int32_t plant_data_size() const { return m_data_size; }
    /// Takes a block over (the object never looks inside it but for its
    /// script text, which the consent gate asks about).
    void set_plant_data(char* data, int32_t size);
    /// Whether the script may run: trusted or approved.
    bool script_allowed() const { return m_allowed; }

    // --- the consent gate ---------------------------------------------------------------
    GString carrier_label() const override;
    GString carrier_text() const override { return m_script; }
    /// A plant of geometry alone ("VLO1") carries no code.
    bool carries_script() const override { return m_script.length() > 0; }
    GString carrier_place() const override;
    void set_script_allowed(bool allowed) override { m_allowed = allowed; }

    // --- the scene object ---------------------------------------------------------------
    /// A second wind is refused with a warning.
    void attach_modifier(ExternalObjectModifier* m) override;
    void draw(GRenderer& renderer, RendererType type) override;
    int gl_get_priority() override { return kGLPriority; }
    void gl_draw(GRenderer& renderer) override;
    void gl_init_material(GRenderer& renderer) override;
    GBox bounding_box() override;

    /// Version 0: the scene object, the block's size and bytes, the
    /// materials table.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// Builds every plant below the objects that is allowed and has no
    /// geometry yet, under the build lock: the preparation of a rendering,
    /// before its strips start.
    static void BuildMissing(const G3D_Object_List& objects);

    static constexpr int kGLPriority = 20;
    /// Objects of more triangles show their rendering progress, every so
    /// many triangles.
    static constexpr int kProgressFrom = 100;
    static constexpr int kProgressStep = 1000;

    G_DECLARE_META()

private:
    void init();
    void render_triangles(GRenderer& renderer);
    /// Builds on demand where that is allowed: on the module's own thread,
    /// under the build lock, for an allowed script.
    void build_on_demand();
    void set_script_from_block();

    // The box is computed by whichever thread asks first.
    std::recursive_mutex m_box_lock;
    GBox* m_box = nullptr;
    PlantGeom* m_geometry = nullptr;
    MaterialsTable* m_materials = nullptr;
    // The object's own table while it wears a lent one.
    MaterialsTable* m_own_materials = nullptr;
    uint8_t m_owns_data = 0;
    uint8_t m_valid = 0;
    char* m_data = nullptr;
    int32_t m_data_size = 0;
    std::vector<uint32_t> m_textures;
    GString m_script;
    bool m_allowed = true;
    bool m_build_failed = false;
    /// Why the last build failed, naming the plant; every frame drawn
    /// without a user fails with it.
    GString m_build_failure;
    bool m_needs_build = false;
};
