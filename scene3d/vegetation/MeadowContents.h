// Grass as the contents of an area: MeadowContents holds one grass's
// parameters and the radius of the round patch each of its seedlings
// draws; the area's gardener seeds GrassSeedlings over the terrain, and
// each draws a Meadow of clumps of blades there.
//
// `MeadowContents` (a gardener contents, version 4; the patch radius 1.5 seedling distances for
// records of version 0) seeds `GrassSeedling`s; before its garden draws it settles, under its own
// lock, what blades read (mesh and scale, mean height, wind), writing only what changed, so
// rendering threads never write the shared block.
#pragma once

#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "render/GRenderer.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/module/Forward.h"
#include "scene3d/terrain/Seedling.h"
#include "scene3d/vegetation/GrassDialogData.h"

#include <cstdint>
#include <mutex>

class MeadowContents : public GardenerContents
{
public:
    static constexpr uint8_t version = 4;

    /// The default grass; the patch radius is 1.5 seedling distances.
    MeadowContents();
    explicit MeadowContents(StreamableInit init);
    ~MeadowContents() override;

    /// Settles what the blades read (mesh, mean height, steady wind) once,
    /// then draws the garden.
    void draw_garden(GRenderer& renderer, RendererType type, RenderableMesh* mesh,
                     Area* area) override;
    /// The contents' tracks, the grass's and its wind's.
    void go_to_frame(long frame, GAnimationTrack::Field field) override;
    /// A copy of the grass's conditions.
    PlacingConditions getPlacingConditions() override;
    virtual bool add_string_to_list(GObject*) { return true; }

    // The grass's icon stands for the contents' picture.
    PixelMap* get_representation_map() override;
    using GardenerContents::get_representation_map;
    void set_representation_map(PixelMap* map) override;
    void clear_representation_map() override;
    /// "MeadowContentsDefaultIcon.bmp", or else grass strokes at random, at
    /// the size asked.
    PixelMap* create_representation_map(const GPoint& size) override;

    GrassDialogData& get_grass() { return m_grass; }
    double get_patch_radius() const { return patchRadius; }
    void set_patch_radius(double r) { patchRadius = r; }
    GSUSDoubleAnimationTrack& patch_radius_track() { return m_patchRadiusTrack; }
    /// The renderer's road probe, made at its first use.
    RoadDetector* road_detector(GRenderer& renderer);

    /// Version 4: the gardener's block, the grass, the radius and its track.
    void write(opstream& os) override;
    /// Versions 0 to 4.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    SeedlingGenerator* makeSeedlingGenerator() override;

private:
    GrassDialogData m_grass;
    double patchRadius = 0;
    GRenderer::LocalStorageIndex m_roadSlot;
    std::mutex m_settleLock;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, MeadowContents> m_patchRadiusTrack{
        *this, "MeadowContents_m_patchRadius_track",
        TrackAccessors<&MeadowContents::patchRadius, &MeadowContents::patchRadius>{}};
};

class GrassSeedling : public Seedling
{
public:
    GrassSeedling(MeadowContents* contents, GrassDialogData* grass, float patch_radius)
        : Seedling(contents), m_grass(grass), m_patchRadius(patch_radius)
    {
    }

    /// Also gives the grass the mesh.
    void settle(RenderableMesh* mesh, const Vector2D& point) override;
    /// The grass's mean height.
    double getHeight() override;
    /// The box of the patch's meadow.
    GBox bounding_box(G3D_Object* object, const Matrix3D& matrix) override;
    /// From type 3 on, the patch's meadow; else a line up by the height.
    void draw(GRenderer& renderer, RendererType type) override;
    const char* type_name() const override { return "GrassSeedling"; }

private:
    GrassDialogData* m_grass;
    float m_patchRadius;
};

class GrassSeedlingGenerator : public SeedlingGenerator
{
public:
    GrassSeedlingGenerator(MeadowContents* contents, GrassDialogData* grass, float patch_radius)
        : SeedlingGenerator(contents), m_grass(grass), m_patchRadius(patch_radius)
    {
    }
    Seedling* current() override;

private:
    GrassDialogData* m_grass;
    float m_patchRadius;
};
