// Grass parameters: GrassDialogData describes one grass (blade shape, the
// clumps, colours, lighting, where it may grow, its wind) with tracks for
// its animatable values; BladeData, ClumpData and GrassColorData are the
// small records a meadow draws from. A blade is the path of a point thrown
// up with a vertical speed and a sideways speed and falling under unit
// gravity for its flight time.
//
// `GrassDialogData` holds one grass: the blade's flight (vertical speed, sideways speed, flight
// time and their spreads), the clumps (blades, extra blades, radius, density), the colours, a Phong
// shader, placing and distribution conditions, the switches (reseeding, clipping to the area,
// avoiding roads), the wind and the tracks (counts rounded, colours through colour tracks, the
// combined (H, spread, V) track). Its record is version 8; versions 0 to 7 read (the inline
// conditions up to 5; version 3's single tracks become combined keys at every frame one of them has
// a key), with the stream's unit scale s: speeds × √s, the clump radius × s, the density and its
// keys ÷ s², combined keys like the values. `BladeData`, `ClumpData` and `GrassColorData` are what
// a meadow draws from.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GFile.h"
#include "image/Colors.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "render/GRenderer.h"
#include "scene3d/module/Forward.h"

#include <atomic>
#include <cstdint>
#include <memory>

class GRect;
class PixelMap;
class ipstream;
class opstream;

class GrassDialogData : public GAnimatableObject
{
public:
    static constexpr uint8_t version = 8;

    GrassDialogData();
    ~GrassDialogData() override;
    GrassDialogData(const GrassDialogData&) = delete;
    GrassDialogData& operator=(const GrassDialogData&) = delete;

    /// The defaults; also no icon, no mesh, line blades, mesh scale 1.
    void setDefault();
    /// With a mesh, one unit of its parameters is the longer of the first
    /// two edges of its box times its mean horizontal scale.
    void set_mesh(RenderableMesh* mesh);
    RenderableMesh* get_mesh() const { return m_mesh; }
    /// The mesh's point at parameters p; without a mesh the parameters
    /// scaled by the clump radius at height 0.
    Vector3D make_pos(const Vector2D& p) const;
    /// The mesh's normal at p; (0, 0, 1) without a mesh.
    Vector3D make_normal(const Vector2D& p) const;
    /// The most length one unit of parameters spans: the mesh scale on a
    /// mesh, else the clump radius (as make_pos scales).
    double param_to_world() const { return m_mesh ? meshScale : clumpsRadius; }
    /// Both at once (one mesh query).
    void make_pos_and_normal(const Vector2D& p, Vector3D& point, Vector3D& normal) const;
    /// ((1 + deltaVVelocity)·VVelocity)² / 2.
    void calculate_mean_height();
    float compute_mean_height() const;
    /// What blades read, settled before a drawing: the mesh, the mean
    /// height, a wind and its steady part. Only what changed is written, so
    /// other threads drawing the same frame read undisturbed.
    void settle(RenderableMesh* mesh);
    float get_mean_height() const { return m_meanHeight; }
    /// Exchanges height limits (and slope limits) given the wrong way round.
    void validate();
    /// Polygon blades for a filled-polygon renderer that antialiases.
    void check_antialiasing_scheme(GRenderer* renderer);
    bool polygon_blades() const { return m_polygonBlades.load(std::memory_order_relaxed) != 0; }

    /// (HVelocity, HVelocitySpread, VVelocity).
    Vector3D get_combined_vector() const;
    void set_combined_vector(const Vector3D& v);

    PhongPhotometricShader* get_phong() const { return m_phong.get(); }
    PlacingConditions& get_placing_conditions() const { return *m_conditions; }
    DistribConditions& get_distrib_conditions() const { return *m_distrib; }
    WindInTheGrass* get_wind() const { return m_wind; }
    /// Takes the wind; the old one is deleted.
    void set_wind(WindInTheGrass* wind);
    const GFile& get_icon_file() const { return m_iconFile; }
    /// The icon, loaded on first need from the icon file as redirected;
    /// null (and nothing kept) when the file cannot be found or read.
    PixelMap* get_icon();
    /// A copy of the icon at the rectangle's size; null without an icon.
    PixelMap* get_icon_copy(const GRect& rect);
    /// Takes the picture (owned) as the icon, the old one deleted.
    void set_icon(PixelMap* icon);
    float get_mesh_scale() const { return meshScale; }
    const GRenderer::LocalStorageIndex& color_shader_slot() const { return m_colorShaderSlot; }

    GVector3DAnimationTrack& combined_track() { return m_combinedTrack; }
    GDoubleAnimationTrack& clumps_density_track() { return m_clumpsDensityTrack; }
    GDoubleAnimationTrack& delta_v_velocity_track() { return m_deltaVVelocityTrack; }
    GDoubleAnimationTrack& delta_h_velocity_track() { return m_deltaHVelocityTrack; }
    GDoubleAnimationTrack& blades_width_track() { return m_bladesWidthTrack; }
    GDoubleAnimationTrack& clump_n_blades_track() { return m_clumpNBladesTrack; }
    GDoubleAnimationTrack& clump_delta_n_blades_track() { return m_clumpDeltaNBladesTrack; }
    GSUSDoubleAnimationTrack& clumps_radius_track() { return m_clumpsRadiusTrack; }
    GDoubleAnimationTrack& color_ratio_track() { return m_colorRatioTrack; }
    GDoubleAnimationTrack& color_variance_track() { return m_colorVarianceTrack; }
    GFColorAnimationTrack& green_color_track() { return m_greenColorTrack; }
    GFColorAnimationTrack& yellow_color_track() { return m_yellowColorTrack; }
    GFColorAnimationTrack& soil_color_track() { return m_soilColorTrack; }

    /// The current form (version 8).
    void write(opstream& os);
    /// Versions 0 to 8, lengths converted by the stream's input scale.
    void read(ipstream& is);
    /// The form without a version byte of old contents records.
    void load(ipstream& is);

    float VVelocity;
    float deltaVVelocity;
    float deltaHVelocity;
    float HVelocity;
    float HVelocitySpread;
    int32_t clumpNBlades;
    int32_t clumpDeltaNBlades;
    float clumpsRadius;
    float clumpsDensity;
    float colorRatio;
    float colorVariance;
    RGB_Color greenColor;
    RGB_Color yellowColor;
    RGB_Color soilColor;
    float bladesWidth;
    bool reseedBlades = false;
    bool clipToArea = false;
    bool avoidRoads = false;
    double mesh_min_altitude = 0;
    double mesh_max_altitude = 1;
    float meshScale = 1;

private:
    /// The fields written before the shaders, converted on reading.
    void read_values(ipstream& is);
    /// Version 3 stored three single tracks where the combined one is.
    void combine_old_tracks(GSUSDoubleAnimationTrack& h, GSUSDoubleAnimationTrack& spread,
                            GSUSDoubleAnimationTrack& v);

    std::unique_ptr<PhongPhotometricShader> m_phong;
    std::unique_ptr<PlacingConditions> m_conditions;
    std::unique_ptr<DistribConditions> m_distrib;
    GFile m_iconFile;
    PixelMap* m_icon = nullptr;
    WindInTheGrass* m_wind = nullptr;
    RenderableMesh* m_mesh = nullptr;
    float m_meanHeight = 0;
    /// Set by each drawing; its threads all draw with one kind of renderer.
    std::atomic<unsigned char> m_polygonBlades{0};
    GRenderer::LocalStorageIndex m_colorShaderSlot;

    using FloatTrack = OwnerBoundTrack<GDoubleAnimationTrack, GrassDialogData>;
    using ColorTrack = OwnerBoundTrack<GFColorAnimationTrack, GrassDialogData>;
    using LengthTrack = OwnerBoundTrack<GSUSDoubleAnimationTrack, GrassDialogData>;
    using CountTrack = OwnerBoundTrack<GDoubleAnimationTrack, GrassDialogData>;

    FloatTrack m_deltaVVelocityTrack;
    FloatTrack m_deltaHVelocityTrack;
    CountTrack m_clumpNBladesTrack;
    CountTrack m_clumpDeltaNBladesTrack;
    LengthTrack m_clumpsRadiusTrack;
    FloatTrack m_clumpsDensityTrack;
    FloatTrack m_colorRatioTrack;
    FloatTrack m_colorVarianceTrack;
    ColorTrack m_greenColorTrack;
    ColorTrack m_yellowColorTrack;
    ColorTrack m_soilColorTrack;
    FloatTrack m_meshMinAltitudeTrack;
    FloatTrack m_meshMaxAltitudeTrack;
    OwnerBoundTrack<GVector3DAnimationTrack, GrassDialogData> m_combinedTrack;
    FloatTrack m_bladesWidthTrack;
};

/// The five numbers of a blade's flight, and the colours the clump gives it.
class BladeData
{
public:
    explicit BladeData(GrassDialogData* data) { update(data); }
    void update(GrassDialogData* data);

    /// The highest vertical speed (plus the sideways one in a wind).
    float GetMaxVVelocity() const;
    /// The highest sideways speed (plus the vertical one in a wind).
    float GetMaxHVelocity() const;
    WindInTheGrass* get_wind() const;
    PhongPhotometricShader* get_phong() const;
    GrassDialogData* get_data() const { return m_data; }

    float vertical = 0;
    float verticalSpread = 0;
    float sideways = 0;
    float flight = 0;
    float flightSpread = 0;
    GFColor bladeColor;
    GFColor rootColor;

private:
    GrassDialogData* m_data = nullptr;
};

class ClumpData
{
public:
    explicit ClumpData(GrassDialogData* data) { update(data); }
    void update(GrassDialogData* data);

    int32_t clumpNBlades = 0;
    int32_t clumpDeltaNBlades = 0;
    float clumpsRadius = 0;
    float clumpsDensity = 0;
    GrassDialogData* data = nullptr;
};

class GrassColorData
{
public:
    explicit GrassColorData(GrassDialogData* data) { update(data); }
    /// The ratio, colours and means again; each variance channel is the
    /// block's variance, at most 1 minus that channel of top colour 2.
    void update(GrassDialogData* data);
    void GetMeanColors();

    float colorRatio = 0;
    GFColor top1, root1;
    GFColor top2, root2;
    GFColor variance;
    GFColor meanTop, meanRoot;
};
