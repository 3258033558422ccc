// MatEntry: a material as 3DS files describe it, made a shader. Colours,
// shininess, transparency with fall-off, self-illumination, wire
// rendering, eight maps each with a mask; it shades samples with the 3DS
// lighting model, converts itself to and from the stock shaders and keeps
// its own record.
//
// Rendering threads share one material: what differs per rendering (the
// triangle being drawn, its flagged edges, the world centre of the
// reflection) lives in each renderer's local storage.
//
// `MatEntry` is one 3DS material made a shader: the 3DS fields, eight maps with masks and a
// reflection map, animation tracks of colours and percentages, and shading by the 3DS lighting
// model (colours, texture blends, opacity with fall-off kept within [0, 1], bumps, shininess with
// its jump at √33, self-illumination, spherical reflection, ambient, diffuse and Phong terms
// through `Shader::phong`/`diffuse`). Rendering threads share one material; the triangle being
// drawn (for wire rendering) and the reflection's world centre live in each renderer's local
// storage. The maps' filters are brought up to date by a view-port rendering hook
// (`Reason_DrawBegins`, software renderings only), before the drawing threads start.
// `init_from_standard` and `convert_to_standart` turn stock shaders into a material and back (a
// masked texture's mask picture is written whole under a unique name or not at all).
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GString.h"
#include "image/Colors.h"
#include "scene3d/meshes/3ds/Simple3DSMap.h"
#include "scene3d/shaders/Shader.h"

#include <array>
#include <cstdint>

/// The 3DS auto-cubic reflection parameters; kept, not used in shading.
struct MatACubic
{
    int16_t m_shade = 0;
    int16_t m_antialias = 0;
    int16_t m_flags = 1;
    int32_t m_size = 0;
    int32_t m_nth_frame = 0;

    void write(opstream& os) const;
    void read(ipstream& is);
};

/// The working record of one shading of a sample.
struct MatEntryRenderParam
{
    SurfaceLocalParameters* sample = nullptr;
    GRenderer* renderer = nullptr;
    GFColor ambient;
    GFColor diffuse;
    GFColor specular;
    GFColor self_illum;
    float exponent = 0;
    float specular_strength = 0;
};

class MatEntry : public Shader
{
public:
    static constexpr uint8_t Version = 3;
    /// The 3DS shading kind that takes the plain ambient product.
    static constexpr int32_t PlainAmbientShading = 5;
    /// Above it the shininess exponent is squared (·0.03).
    static const double ShininessKnee;
    /// Opacity that stands in for 0 where the specular terms divide by it.
    static constexpr float LeastOpacity = 0.0001f;

    MatEntry();
    ~MatEntry() override;

    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    bool isTranslucent() override;
    /// The triangle whose samples follow, with its edges' visibility
    /// (0→1, 1→2, 2→0); nothing for a renderer not prepared.
    void triangle(GRenderer& renderer, const Vector3D& a, unsigned char ea, const Vector3D& b,
                  unsigned char eb, const Vector3D& c, unsigned char ec);

    /// Fills this material from the stock shaders under s; false when it
    /// meets a table shader.
    bool init_from_standard(Shader* s);
    /// The stock shaders of this material, in a new container shader.
    Shader* convert_to_standart() const;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    const GString& get_name() const { return m_name; }
    void set_name(const char* name) { m_name = name; }
    long get_self_illum_pct() const { return m_self_illum_pct; }
    void set_self_illum_pct(long v) { m_self_illum_pct = int16_t(v); }
    long get_shininess() const { return m_shininess; }
    void set_shininess(long v) { m_shininess = int16_t(v); }
    long get_shin2pct() const { return m_shin2pct; }
    void set_shin2pct(long v) { m_shin2pct = int16_t(v); }
    long get_transparency() const { return m_transparency; }
    void set_transparency(long v) { m_transparency = int16_t(v); }
    long get_xpfall() const { return m_xpfall; }
    void set_xpfall(long v) { m_xpfall = int16_t(v); }
    Shader* get_source_shader() const { return m_source_shader; }
    GFColorAnimationTrack& ambient_track() { return m_ambient_track; }
    GFColorAnimationTrack& diffuse_track() { return m_diffuse_track; }
    GFColorAnimationTrack& specular_track() { return m_specular_track; }
    GFColorAnimationTrack& self_illum_color_track() { return m_self_illum_clr_track; }
    GDoubleAnimationTrack& self_illum_track() { return m_self_illum_pct_track; }
    GDoubleAnimationTrack& shininess_track() { return m_shininess_track; }
    GDoubleAnimationTrack& glossiness_track() { return m_shin2pct_track; }
    GDoubleAnimationTrack& transparency_track() { return m_transparency_track; }
    GDoubleAnimationTrack& falloff_track() { return m_xpfall_track; }

    /// The view-port hook that brings the maps' filters up to date before
    /// a software rendering.
    static void ViewPortDrawing(GCallBackReason reason, void* info, void* data);
    /// The filters of every map, in the order of the record.
    void update_filters();

    G_DECLARE_META()

    // The 3DS fields, public as the 3DS reader and the editors fill them.
    GString m_name;
    GFColor m_ambient, m_diffuse, m_specular;
    bool m_ambient_lock = false;
    bool m_ambient_map_lock = true;
    bool m_specular_lock = false;
    bool m_specular_map_lock = false;
    int32_t m_shading = PlainAmbientShading;
    int16_t m_shininess = 0, m_shin2pct = 0, m_transparency = 0, m_xpfall = 0, m_use_xpfall = 0;
    int16_t m_additive = 0, m_refblur = 0, m_use_refblur = 0;
    int16_t m_self_illum_mode = 0, m_self_illum_pct = 0;
    GFColor m_self_illum_clr;
    int16_t m_extra_mode = 3;
    int16_t m_two_sided = 0, m_wire = 0, m_facemap = 0, m_phongsoft = 0, m_wireabs = 1;
    float m_wire_size = 1.0f;
    int16_t m_decal = 0;
    bool m_auto_cubic = false;
    MatACubic m_acubic;
    MAT_MAP m_ambient_map;
    MAT_MASK m_ambient_mask;
    MAT_MAP m_texture1_map;
    MAT_MASK m_texture1_mask;
    MAT_MAP m_texture2_map;
    MAT_MASK m_texture2_mask;
    MAT_MAP m_specular_map;
    MAT_MASK m_specular_mask;
    MAT_MASK m_opacity_map, m_opacity_mask;
    MAT_MASK m_bump_map, m_bump_mask;
    MAT_MASK m_shininess_map, m_shininess_mask;
    MAT_MASK m_self_illum_map, m_self_illum_mask;
    Simple3DSMap m_reflection_map;
    MAT_MASK m_reflection_mask;

protected:
    bool inside_wire_portions_of_geometry(GRenderer& renderer, SurfaceLocalParameters& s) const;
    float get_texture_color(MatEntryRenderParam& p, const MAT_MASK& map, const MAT_MASK& mask,
                            GFColor& out) const;
    float get_texture_value(MatEntryRenderParam& p, const MAT_MASK& map, const MAT_MASK& mask,
                            float& out) const;
    void apply_light_colors(MatEntryRenderParam& p) const;
    void apply_light_textures(MatEntryRenderParam& p) const;
    void apply_opacity(MatEntryRenderParam& p) const;
    void apply_bumping(MatEntryRenderParam& p) const;
    void apply_shininess(MatEntryRenderParam& p) const;
    void apply_self_illum(MatEntryRenderParam& p) const;
    void apply_reflection(MatEntryRenderParam& p) const;
    void crazyAutodeskEmpiricFunction(MatEntryRenderParam& p) const;
    void phong_3DS(MatEntryRenderParam& p) const;

private:
    typedef OwnerBoundTrack<GFColorAnimationTrack, MatEntry> ColorTrack;
    typedef OwnerBoundTrack<GDoubleAnimationTrack, MatEntry> PercentTrack;
    /// The maps and masks the record writes each with a separating byte,
    /// in its order.
    std::array<Simple3DSMap*, 14> separated_maps();

    Shader* m_source_shader = nullptr;
    ColorTrack m_ambient_track, m_diffuse_track, m_specular_track, m_self_illum_clr_track;
    PercentTrack m_self_illum_pct_track, m_shininess_track, m_shin2pct_track, m_transparency_track,
        m_xpfall_track;
    GRenderer::LocalStorageIndex m_local_index;
};

/// How the 3DS readers fill a material entry from the chunks (ids in
/// ChunkIds3DS.h) that each give one of its fields: a flag the chunk sets
/// by being there, a percentage (the transparency's falloff, which an
/// inward flag turns, is read apart), a colour, a map or a mask.
namespace chunk3ds
{
/// The field the chunk gives; null for another chunk.
int16_t MatEntry::*MaterialFlag(uint16_t id);
int16_t MatEntry::*MaterialPercentage(uint16_t id);
GFColor MatEntry::*MaterialColour(uint16_t id);
/// The field of a map or mask chunk: the maps that take tint colours are
/// read as maps (`tinted`), the others as masks (`plain`); `bump` for the
/// bump map.
struct MaterialMapField
{
    uint16_t id;
    MAT_MAP MatEntry::*tinted;
    MAT_MASK MatEntry::*plain;
    bool bump;
};
/// The map or mask the chunk holds; null for another chunk.
const MaterialMapField* MaterialMap(uint16_t id);
} // namespace chunk3ds
