// Shaders: a material is a tree of shaders kept in the order of their type
// words; running a shader runs its children from the lowest type word to
// the highest. Also the scene-wide pre- and post-process lists, the light
// walk of a sample and the lighting formulas every shader shares.
//
// `Shader` is a `GSortedCollection` of child shaders (highest type word at index 0) and a
// `GAnimatableObject`; `doit` runs the enabled children from the lowest type word up, displacement
// shaders (0x3000) only through `apply_displacement_shaders`; a child of a type already held
// replaces and destroys the old one. The scene-wide pre- and post-process lists are plain shaders
// that allow duplicates and append. Every shader has a stable positive 31-bit `surface_id`, which
// `ShaderRendererEvaluator::get_surface_ID` hands the renderer.
//
// `Illuminance` walks the visible lights from the last to the first with a per-renderer cache
// (local storage) of each light's direction and colour at the current world position; the cache is
// refilled when the position, the owner or `LightSource::Epoch` changes and grows with the light
// list. `diffuse`, `phong`, `specular` and the sphere preview `represent` build on it.
//
// `IlluminanceRow` gives a row of samples the lights an `Illuminance` of each sample in turn would
// give (a sample at the position of the one before, or the first at the cache's, keeps those
// lights) and leaves the cache as the last of them would; each light is asked once for the row
// (`ShadingLight::directions_to_light`, `get_intensities`, by default a loop; a uniform light's
// shadows through `LightSource::shadow_factors` and `ShadowsCollection::get_intensities`, each
// mask's look-ups under one hold of its map). When every visible light gives every point the same
// (`ShadingLight::same_everywhere`: a distant light with no shadow in use) and the first sample
// does not take the cache's lights, the row holds one answer a light and makes only its last
// position.
//
// A row (`Shader::apply_row`) is shaded shader by shader, one `doit_row` call per row and shader,
// when the pre-process list, the material and the post-process list all say `shades_samples_apart`
// (plain chains whose children all do; the stock shaders, `FogShader`, the colour noise textures
// and the mesh shader choosing by order whose areas' materials and post-process shaders do, each
// only as its own class, not a subclass); otherwise each sample runs through them in turn as
// `apply` runs it. Such shaders also say what `doit` answers (`doit_answer`) and whether it asks
// the lights (`asks_lights`).
//
// The mesh shader's row first finds every sample's areas, contents and shares, then runs each
// material once over all the copies it shades; `SharedRowLights` asks each light once about the
// samples some material lights (in order, as their first `Illuminance` would), and the
// `IlluminanceRow` of each material's copies takes those lights, so the areas' materials together
// ask each shadow map once a sample, as sample by sample they do through the cache. The Phong
// shader's row lights every sample from one `IlluminanceRow`, with its terms made once a row; the
// colours are the same bits either way.
#pragma once

#include "animation/GAnimatableObject.h"
#include "base/GCollection.h"
#include "base/GString.h"
#include "render/GRenderer.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RendererType.h"

#include <cmath>
#include <cstdint>
#include <typeinfo>

class PixelMap;
class GRenderablePolygonArray;
class GBox;

class Shader : public GSortedCollection, public GAnimatableObject
{
public:
    static constexpr unsigned short MaterialShader = 0x0000;
    static constexpr unsigned short PreProcessShader = 0x2000;
    /// The type word of two kinds of pre-process shader (the mesh shader
    /// and the location disturber): children of it of different classes
    /// both stay in a material.
    static constexpr unsigned short SharedPreProcessShader = PreProcessShader + 2;
    static constexpr unsigned short DisplacementShader = 0x3000;
    static constexpr unsigned short MappingShader = 0x4000;
    static constexpr unsigned short BumpingShader = 0x6000;
    static constexpr unsigned short PhotometricShader = 0x8000;
    static constexpr unsigned short PostProcessShader = 0xA000;
    /// The type name of shaders in object libraries.
    static const char* const resource_type;

    explicit Shader(unsigned short type = MaterialShader, const char* label = nullptr);
    /// Copies type, label and deep copies of the children; the copy is
    /// enabled and has no tracks of its own.
    Shader(const Shader& other);
    Shader& operator=(const Shader&) = delete;
    ~Shader() override;

    unsigned short getType() const { return m_type; }
    void setType(unsigned short type) { m_type = type; }
    long get_type() const { return m_type; }
    const GString& get_label() const { return m_label; }
    /// An empty text gives the class name.
    void set_label(const char* text);
    /// The label, or the class name when it is empty.
    void copy_label(char* buffer) const;
    Shader* at(long i) const { return static_cast<Shader*>(GCollection::at(i)); }
    bool isMaterial() const { return m_type == MaterialShader; }
    bool isPreProcess() const { return m_type > 0 && m_type <= PreProcessShader; }
    bool isLocal() const { return m_type > PreProcessShader && m_type < PostProcessShader; }
    bool isPostProcess() const { return m_type >= PostProcessShader; }
    Shader* search_by_name(const char* label) const;
    Shader* search_by_type(unsigned short type) const;
    int isDisabled() const { return m_disabled; }
    /// Sets the disabled word and switches the renderer-side element.
    void Disable(int disable);

    /// A stable positive 31-bit number of this shader: its samples' surface
    /// identifier when it is a material.
    int32_t surface_id() const { return m_surface_id; }

    virtual void prepare_to_draw(G3D_Object* object, GRenderer& renderer);
    virtual void relax_after_draw(G3D_Object* object, GRenderer& renderer);
    /// Shades one sample: the enabled children, lowest type first, except
    /// displacement shaders; true when one of them did something.
    virtual bool doit(SurfaceLocalParameters& s, GRenderer& renderer);
    /// Shades a row of samples, each as doit shades it. A plain chain whose
    /// shaders all shade samples apart hands each of them the whole row in
    /// one call; otherwise each sample takes doit in turn.
    virtual void doit_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer);
    /// True when doit changes nothing but its sample and reads nothing that
    /// another sample's shading changes (lights through Illuminance count as
    /// read-only), so that a row may be shaded one shader at a time. A
    /// plain chain answers for its children; other shaders say no unless
    /// they know better.
    virtual bool shades_samples_apart() const;
    /// For a shader that shades samples apart: what doit answers, the same
    /// for every sample. A plain chain answers for its children; other
    /// shaders say true unless they know better.
    virtual bool doit_answer() const;
    /// For a shader that shades samples apart: whether doit asks the lights
    /// at its sample. A plain chain answers for its children; other shaders
    /// say yes unless they know better.
    virtual bool asks_lights() const;
    virtual bool subdivide_polygon(const GRenderablePolygon& poly, GRenderablePolygonArray& out,
                                   GRenderer& renderer, GBox& bounds);
    /// The shader was attached to (attach true) or detached from an object.
    virtual void attaching_to_object(G3D_Object* object, bool attach);
    /// A preview of the shader on a sphere of the radius.
    virtual void represent(PixelMap& picture, float radius);
    /// True when a child lets light through.
    virtual bool isTranslucent();
    virtual Shader* select_material(GRenderer& renderer, const SurfaceLocalParameters& s);
    virtual bool apply_displacement_shaders(SurfaceLocalParameters& s, GRenderer& renderer) const;
    virtual bool displacement_shaders_exist() const;
    virtual void disable_itself(bool disable, bool force);
    virtual bool notifyShadik(bool flag);

    /// The pre-process list, this shader, the post-process list.
    void apply(SurfaceLocalParameters& s, GRenderer& renderer, bool with_globals);
    /// A row of samples, each shaded as apply shades it, in order.
    void apply_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer,
                   bool with_globals);
    virtual void prepare_to_draw_with_globals(G3D_Object* object, GRenderer& renderer);
    virtual void relax_after_draw_with_globals(G3D_Object* object, GRenderer& renderer);

    /// Version 4: children, type word, label, disabled word.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    void* read_item(ipstream& is) override;
    /// Highest type word first; displacement shaders may repeat.
    int compare(const void* a, const void* b) const override;
    /// A child of a type already held replaces and destroys the old one
    /// (displacement shaders excepted); a list with duplicates appends.
    long v_insert(void* item) override;
    void freeItem(void* item) override;

    /// The scene-wide lists; a new one replaces and destroys the old.
    static Shader* GetPreprocessShaders();
    static Shader* GetPostprocessShaders();
    static void SetPreprocessShaders(Shader* shader);
    static void SetPostprocessShaders(Shader* shader);
    /// Appends to the list of the shader's type; −1 without a shader.
    static long InsertGlobalShader(Shader* shader);
    static void RemoveGlobalShader(Shader* shader);
    /// Whether the shader stands in one of the scene-wide lists.
    static bool IsGlobalShader(const Shader* shader);

    /// Light reaching a sample: diffuse, and the highlight of the exponent.
    static GFColor diffuse(SurfaceLocalParameters& s, GRenderer& renderer);
    static GFColor phong(SurfaceLocalParameters& s, GRenderer& renderer, float exponent);
    static GFColor specular(SurfaceLocalParameters& s, GRenderer& renderer, float roughness);
    /// x^n for x > 0; whole exponents up to 64 by multiplication.
    static double Power(double x, float n)
    {
        if (n >= 0.0f && n <= 64.0f && n == std::floor(n))
        {
            double result = 1.0;
            for (unsigned e = unsigned(n); e; e >>= 1, x *= x)
                if (e & 1)
                    result *= x;
            return result;
        }
        return std::pow(x, double(n));
    }
    static bool getOldSpecular();
    static void setOldSpecular(bool on);

    G_DECLARE_META()

protected:
    /// An object of the class itself, not of a subclass that may shade
    /// otherwise.
    template <class T> bool is_exactly() const { return typeid(*this) == typeid(T); }
    /// Switches the renderer-side element of the shader; nothing here.
    virtual void DisableShadik(bool disable);
    /// Switches the elements of a list that became the scene's.
    static void SwitchElementsOfSceneList(Shader* list);
    /// The old "Material" head: a flag, the type or kind byte, the label.
    void read_as_old_shader(ipstream& is);
    void set_type_from_kind(uint8_t kind);
    /// The object being read was recorded under this class name (an old
    /// name of its meta-class, say).
    static bool RecordedAs(ipstream& is, const char* name);

private:
    unsigned short m_type;
    GString m_label;
    int32_t m_disabled = 0;
    int32_t m_surface_id;

    /// Each shading child takes the whole row in one call.
    void children_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer);
};

/// Walks the lights that reach a sample, from the last of the light list to
/// the first, skipping lights not visible in the renderer. Each light's
/// direction and colour at a position are computed once per renderer and
/// shared by every shader that lights the same sample.
class Illuminance
{
public:
    Illuminance(const SurfaceLocalParameters& s, GRenderer& renderer, Shader* owner);
    Illuminance& operator++();
    /// False once the walk is over.
    explicit operator bool() const { return index >= 0; }

    /// From the sample to the light, not normalised (world coordinates).
    Vector3D direction;
    /// The light's colour at the sample, shadows included.
    GFColor color;
    int index;
    GRenderer& renderer;

private:
    struct Cache* m_cache;
};

/// The lights reaching a row of samples as an Illuminance made for each
/// sample in turn gives them, from the last light to the first, and the
/// same light cache left behind; each light is asked once for the row. What
/// it gives lasts until the next row of the same renderer.
class IlluminanceRow
{
public:
    IlluminanceRow(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer);
    IlluminanceRow(const IlluminanceRow&) = delete;
    IlluminanceRow& operator=(const IlluminanceRow&) = delete;

    /// The lights visible in the renderer.
    int lights() const { return m_lights; }
    /// From the sample to the light, not normalised (world coordinates).
    const Vector3D& direction(int light, long sample) const
    {
        return m_directions[size_t(light) * m_stride + size_t(sample) * m_step];
    }
    /// The light's colour at the sample, shadows included.
    const GFColor& color(int light, long sample) const
    {
        return m_colors[size_t(light) * m_stride + size_t(sample) * m_step];
    }
    /// Whether each light gives every sample of the row the same direction
    /// and colour.
    bool same_everywhere() const { return m_same; }

private:
    long m_count;
    // A light's answers apart, and a sample's: one answer a light when
    // each gives the row the same.
    size_t m_stride, m_step = 1;
    int m_lights = 0;
    bool m_same = false;
    const Vector3D* m_directions = nullptr;
    const GFColor* m_colors = nullptr;
};

/// While it lives, the lights of a row of samples are asked once, as an
/// IlluminanceRow of the row asks them, and shaders lighting copies of the
/// row's samples take them from there: after use(part, index, count), an
/// IlluminanceRow of exactly that array of count samples gives its sample k
/// the lights of the row's sample index[k]. Made and ended in turn, like
/// a stack, on one renderer.
class SharedRowLights
{
public:
    SharedRowLights(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer);
    ~SharedRowLights();
    SharedRowLights(const SharedRowLights&) = delete;
    SharedRowLights& operator=(const SharedRowLights&) = delete;

    /// Null `part` shares nothing until the next use.
    void use(SurfaceLocalParameters* const* part, const long* index, long count);

private:
    struct Cache& m_cache;
    struct RowShare& m_share;
};

/// The renderer evaluator that shades samples with the objects' materials:
/// objects hand it their material before they draw and take it back after.
class ShaderRendererEvaluator : public GRendererEvaluator
{
public:
    ShaderRendererEvaluator(Shader* material, bool with_globals);
    ~ShaderRendererEvaluator() override;

    bool subdivide_polygon(const GRenderablePolygon& poly, GRenderablePolygonArray& out,
                           GRenderer& renderer, GBox& bounds) override;
    bool modify_position(SurfaceLocalParameters& s, GRenderer& renderer) override;
    void calculate_color(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// The row through the material's apply_row, each sample as
    /// calculate_color shades it; a subclass that changes calculate_color
    /// changes this too.
    void calculate_colors(SurfaceLocalParameters* const* samples, long count,
                          GRenderer& renderer) override;
    /// The material's stable identifier; 1 without a material.
    long get_surface_ID() override;
    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;

    virtual void set_material(Shader* material) { m_shader = material; }
    virtual void restore_material(Shader*) {}
    virtual void set_WithGlobals(bool on) { m_flag = on; }
    virtual bool get_WithGlobals() const { return m_flag; }
    Shader* get_material() const { return m_shader; }

    void set_shader(Shader* shader) { m_shader = shader; }
    void relax_shader(Shader* shader)
    {
        if (m_shader == shader)
            m_shader = nullptr;
    }
    Shader* get_shader() const { return m_shader; }
    bool get_flag() const { return m_flag; }

private:
    Shader* m_shader;
    bool m_flag;
};

/// A drawing of type SoftwareVertex or lower by a renderer without
/// evaluator: a quick preview that shades nothing.
bool is_preview_rendering(GRenderer& renderer, RendererType type);
