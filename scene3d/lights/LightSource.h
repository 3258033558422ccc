// Light sources: the light data every scene light shares. The list of
// lights that are on, the global ambient colour and what shaders ask while
// a sample is shaded are the shading side of a light (ShadingLight).
//
// `LightSource` is the data every light shares: on (in `gList`) and visible, the excluded objects
// (weak references), and per renderer a `LightRenderState` (lit, shadows on) in a local-storage
// slot, tagged with the light's serial so a reused slot never hands one light another's state. The
// light model: `get_intensity`, `direction_to_light`, `cos_light`, `cos_specular`;
// `get_shadows_intensity` asks the virtual `shadow_factor`, by default the light's
// `ShadowsCollection` (its owned masks: the darkest answer of the used masks whose map sees the
// point, or only the finest one). A light tells its kind through `kind()` (and a volumetric one its
// eye and radius); shadow maps ask that, never cast the light.
//
// `PositionalLight` is a plain point or parallel light (no symbol, no file form) for previews and
// tests, with one parallel map or a point light's six cube faces; a light at the world origin
// shines from above. `LightSource::write`/`read` are the light part of a light's record (version 5:
// on, the collection with each mask's record, the exclusions that still exist; versions 0 to 4 read
// too, and every read gives the maps back to the light that read them).
#pragma once

#include "math/Vector3D.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "scene3d/lights/ShadowsCollection.h"
#include "scene3d/module/Forward.h"
#include "scene3d/shaders/ShadingLight.h"

#include <vector>

class Projector;
class ipstream;
class opstream;

/// What a light does in one renderer: whether it lights the object being
/// drawn and whether its shadows are evaluated. Both on when created.
class LightRenderState : public GRendererLocalStorageItem
{
public:
    unsigned char lit = 1;
    unsigned char shadows_on = 1;
    /// The light the state belongs to (a slot may outlive its light).
    uint64_t light_serial = 0;

    const ::type_info& getTypeInfo_() const override { return gTypeInfo_; }
    static const ::type_info gTypeInfo_;
};

class LightSource : public ShadingLight
{
public:
    /// The kinds of light; a light answers its own through kind().
    enum class Kind
    {
        Other,
        Point,
        Parallel,
        Spot,
        Volumetric,
    };

    /// Switched on (in gList) and visible, without shadow maps.
    LightSource();
    /// One shadow map (perspective or parallel), then switched on with its
    /// maps off.
    explicit LightSource(bool perspective_shadow);
    /// Copies the visibility and the excluded objects; the copy is off and
    /// has no maps (the maps belong to their light).
    LightSource(const LightSource& other);
    LightSource& operator=(const LightSource& other);
    ~LightSource() override;

    virtual Kind kind() const { return Kind::Other; }
    /// The eye of a volumetric light's view and the radius of its volume.
    virtual Vector3D get_eye() const { return get_camera_info().focus(); }
    virtual double get_radius() const { return 0.0; }
    /// A view port that looks through one of the light's maps moved.
    virtual void follow_view(WorldViewPort*) {}

    /// On also makes the light visible.
    void powerOn(bool on);

    void set_visibility(unsigned char v) override
    {
        m_visible = v;
        Changed();
    }
    bool isVisible() const override { return m_visible != 0; }
    /// Visible (or shown by an AllVisibleView of the renderer) and lighting
    /// the object being drawn in this renderer.
    bool isVisible(GRenderer& renderer) const override
    {
        return (m_visible || AllVisibleIn(renderer)) && state(renderer).lit;
    }
    bool isShadow(GRenderer& renderer) const;
    void shadowOn(GRenderer& renderer, bool on);
    /// Switches every shadow map on or off.
    void shadowOn(bool on);
    /// Some shadow map is on.
    bool isShadow() const;

    ShadowMaskCommon* shadowMap(int i) const { return m_shadows.at(i); }
    const ShadowsCollection& get_shadows() const { return m_shadows; }
    ShadowsCollection& get_shadows() { return m_shadows; }
    /// A new shadow map of this light, perspective or parallel.
    virtual void addShadowMap(bool perspective);
    /// Destroys every map, from the last to the first.
    void clear_default_shadows();
    /// Renders the maps when the light is on and some map is on.
    virtual void initShadowMap(Projector& view);

    /// Start of a rendering: an enabled light lights in this renderer and
    /// evaluates its shadows.
    virtual void prepare_to_draw(GRenderer& renderer);
    /// Before an object is drawn: lit unless the object is excluded.
    void prepare_to_draw_object(G3D_Object* object, GRenderer& renderer) override;
    virtual double get_size() const { return 0.0; }
    /// The light at a point, the direction to the light standing in for
    /// the surface normal.
    GFColor get_intensity(GRenderer& renderer, const Vector3D& point);
    /// The light's colour arriving at a world point, shadows included;
    /// `normal` is the receiver's normal for the shadow tests.
    GFColor get_intensity(GRenderer& renderer, const Vector3D& point,
                          const Vector3D& normal) override = 0;
    /// From a world point towards the light, not normalised; zero here.
    Vector3D direction_to_light(const Vector3D& point) const override;
    virtual CameraParameters_Info get_camera_info() const { return CameraParameters_Info(); }

    /// 0 fully shadowed to 1 fully lit; 1 when the renderer's shadows are
    /// off. The shadow masks of the light answer through shadow_factor.
    double get_shadows_intensity(GRenderer& renderer, const Vector3D& point,
                                 const Vector3D& normal) const;
    /// get_shadows_intensity of each point and normal, in order.
    void get_shadows_intensities(GRenderer& renderer, const Vector3D* points,
                                 const Vector3D* normals, long count, double* out) const;

    /// What a light of one colour mixes by a shadow factor s: (1 − t) ×
    /// intensity × colour + t × shadow intensity × shadow colour, t = (1 −
    /// s) × shadow opacity.
    struct ShadowMix
    {
        GFColor color, shadow_color;
        float intensity, shadow_intensity, shadow_opacity;
        GFColor at(float s) const
        {
            const float t = (1.0f - s) * shadow_opacity;
            return GFColor(
                (1.0f - t) * intensity * color.red + t * shadow_intensity * shadow_color.red,
                (1.0f - t) * intensity * color.green + t * shadow_intensity * shadow_color.green,
                (1.0f - t) * intensity * color.blue + t * shadow_intensity * shadow_color.blue);
        }
    };
    /// The mix at each point and normal, the shadows asked for all at once.
    /// `factors_from_maps`: this light's shadow factors are its maps' (its
    /// class keeps LightSource's shadow_factors), so with no map in use it
    /// is lit everywhere without asking.
    void mix_shadows(GRenderer& renderer, const Vector3D* points, const Vector3D* normals,
                     long count, const ShadowMix& mix, GFColor* out, bool factors_from_maps) const;
    /// Whether mix_shadows takes every factor as 1 in this renderer now,
    /// without asking (the renderer's shadows off, or no map in use for a
    /// light whose factors are its maps').
    bool lit_without_shadows(GRenderer& renderer, bool factors_from_maps) const
    {
        return !state(renderer).shadows_on || (factors_from_maps && !m_shadows.isShadow());
    }

    /// Cosine between the direction to the light and n (0 at the light).
    double cos_light(const Vector3D& point, const Vector3D& n) const;
    /// Cosine between the light mirrored about n and v (0 at the light).
    double cos_specular(const Vector3D& point, const Vector3D& n, const Vector3D& v) const;

    /// Version 5: on, the shadow maps, the excluded objects that still
    /// exist. The light class's own record calls it.
    void write(opstream& os);
    /// Versions 0 to 5; the maps made by the constructor go first. Every
    /// read makes the light visible.
    void read(ipstream& is);

    /// Objects this light does not light (weak references, no duplicates).
    void exclude(G3D_Object* object);
    void include(G3D_Object* object);
    bool isExcluded(const G3D_Object* object) const;
    std::vector<G3D_Object*> get_excluded_objects();
    void set_excluded_objects(const std::vector<G3D_Object*>& objects);
    void remove_deleted_objects();

    /// The switched-on light i (every switched-on light is a LightSource).
    static LightSource* at(int i) { return static_cast<LightSource*>(gList[size_t(i)]); }

    /// The direction from the world origin towards a position: the unit
    /// position, or up (0, 0, 1) for a position at the origin.
    static Vector3D DirectionFromOrigin(const Vector3D& position);

protected:
    /// The shadow masks' answer at a point: 1 (lit) while the light has none.
    /// Lookups only read the masks; they run on every rendering thread.
    virtual double shadow_factor(GRenderer& renderer, const Vector3D& point,
                                 const Vector3D& normal) const;
    /// shadow_factor of each point and normal, the masks asked once for
    /// them all; a light that answers shadow_factor otherwise answers this
    /// alike.
    virtual void shadow_factors(GRenderer& renderer, const Vector3D* points,
                                const Vector3D* normals, long count, double* out) const;
    /// This light's state in a renderer, created on first use. A renderer
    /// keeps the items of released slots: a state left by a light that has
    /// gone (or by another user of the slot) starts afresh.
    LightRenderState& state(GRenderer& renderer) const
    {
        GRendererLocalStorageItem* item = m_local_index.get(renderer);
        if (item && &item->getTypeInfo_() == &LightRenderState::gTypeInfo_ &&
            static_cast<LightRenderState*>(item)->light_serial == m_serial)
            return *static_cast<LightRenderState*>(item);
        return fresh_state(renderer);
    }
    LightRenderState& fresh_state(GRenderer& renderer) const;

private:
    ShadowsCollection m_shadows;
    unsigned char m_visible = 1;
    std::vector<TGPointer<G3D_Object>> m_excluded;
    GRenderer::LocalStorageIndex m_local_index;
    uint64_t m_serial;
};

/// A point or parallel light of one colour, without symbol or file form:
/// the light of the tests and benchmarks, which need no scene object (the
/// scene's lights are UniformLightSource3D and its kin). A parallel light
/// shines from its position towards the world origin.
class PositionalLight : public LightSource
{
public:
    /// A parallel light gets one parallel shadow map, a point light the six
    /// faces of a cube; all off.
    PositionalLight(const Vector3D& position, const GFColor& color, double intensity,
                    bool parallel);

    /// Replaces the maps by six omni faces around the light.
    void set_omni_shadow_maps();
    /// The maps follow the light (after a move).
    void light_changed();

    Kind kind() const override { return m_parallel ? Kind::Parallel : Kind::Point; }
    Vector3D direction_to_light(const Vector3D& point) const override;
    void directions_to_light(const Vector3D* points, long count, Vector3D* out) const override;
    /// (1 − t) × lit colour + t × shadow colour, t = (1 − shadow factor) ×
    /// shadow opacity.
    GFColor get_intensity(GRenderer& renderer, const Vector3D& point,
                          const Vector3D& normal) override;
    using LightSource::get_intensity;
    void get_intensities(GRenderer& renderer, const Vector3D* points, const Vector3D* normals,
                         long count, GFColor* out) override;
    /// A parallel light of this class with no shadow in use.
    bool same_everywhere(GRenderer& renderer, Vector3D& direction, GFColor& color) override;
    /// Looks from the light towards the world origin.
    CameraParameters_Info get_camera_info() const override;

    Vector3D position;
    GFColor color;
    double intensity;
    bool m_parallel;
    GFColor shadow_color;
    double shadow_intensity = 1.0;
    double shadow_opacity = 1.0;

private:
    ShadowMix mix() const;
};
