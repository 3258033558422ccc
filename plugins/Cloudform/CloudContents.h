// Cloud contents: an area filled with 3-D clouds. The contents own one
// prototype cloud and seed copies of it, each with a seed and a drift
// speed of its own, placed like an object array (CloudsArrayContents) or in
// random clusters (CloudsClustersContents) by the scattering plug-in. A
// cloud dropped on the contents becomes the prototype (DropCloudsCommand);
// undoing the drop leaves contents without a prototype, which draw nothing.
//
// `CloudContents` (a prototype cloud owned, copies seeded with speeds and seeds from two fixed-seed
// streams; `CloudsArrayContents` / `CloudsClustersContents` on the Scatterer's parts;
// `DropCloudsCommand` takes a copy of the dropped cloud and never releases the scene's; without a
// prototype nothing is built or drawn and a default cloud is written); the table pages "Cloud
// options" (clusters 0-100, details 0-3, density 1-100), the contrast page, "Cloud shader" (terms
// 0-64) and "Clouds drift" (degrees, speeds 0-100000; the azimuth skipped without a prototype) with
// their handlers, the contents' handlers and menu 14115; the fuzz target `fuzz_cloudform_records`;
// `cloudform_benchmarks`; kept pictures `cloud-puffs.png`, `clouds-3d.png` (two clouds over the
// demo scene, the shadow maps of both frames, with and without the clouds, fitted over the scene
// with the clouds' box) and `cloud-page.png`.
#pragma once

#include "app/commands/PropertyCommands.h"
#include "plugins/Scatterer/ScatteredObjectsClusters.h"
#include "plugins/Scatterer/Scatterer.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/terrain/ObjectSetContents.h"

#include <cstdint>

class G3DCloud;

class CloudContents : public ObjectSetContents
{
public:
    static constexpr uint8_t kRecordVersion = 1;

    /// A default prototype, its box as the first sample box.
    CloudContents();
    explicit CloudContents(StreamableInit init);
    CloudContents(const CloudContents&) = delete;
    CloudContents& operator=(const CloudContents&) = delete;
    ~CloudContents() override;

    bool isTranslucent() override { return true; }
    GString get_drop_command_name(DraggedObject& dragged) override;
    /// Clouds only; anything else is refused.
    unsigned char valid_type(DraggedObject& dragged) override;
    SeedlingGenerator* makeSeedlingGenerator() override;

    /// Null after an undone drop.
    G3DCloud* prototype() const { return m_prototype; }
    /// Takes the cloud (null: none) and releases the one it replaces; the
    /// sample boxes become the new prototype's box, or none.
    void set_prototype(G3DCloud* cloud);

    /// Version 1: the object set's part, the prototype in place (a default
    /// cloud without one), the two velocities.
    void write(opstream& os) override;
    /// Versions 0 (velocities 5 and 5 kept) and 1; later versions are
    /// refused with the stream error, the contents unchanged.
    void read(ipstream& is) override;

    G_DECLARE_META()

    double m_min_velocity = 5.0;
    double m_max_velocity = 5.0;

private:
    G3DCloud* m_prototype = nullptr;
};

/// The clouds' part and a placement part: the garden of the placement, the
/// record of both.
template <class Placement> class CloudPlacedContents : public CloudContents, public Placement
{
public:
    CloudPlacedContents() = default;
    explicit CloudPlacedContents(StreamableInit init) : CloudContents(init) {}

    /// A new garden filled by the placement part; false when it did not
    /// start (no prototype, area or mesh).
    bool build_garden(RenderableMesh* mesh) override;
    /// Version 1, the clouds' part, the placement's parameters.
    void write(opstream& os) override;
    void read(ipstream& is) override;
};

class CloudsArrayContents : public CloudPlacedContents<Scatterer>
{
public:
    using CloudPlacedContents::CloudPlacedContents;
    G_DECLARE_META()
};

class CloudsClustersContents : public CloudPlacedContents<ScatteredObjectsClusters>
{
public:
    using CloudPlacedContents::CloudPlacedContents;
    G_DECLARE_META()
};

/// A seeded cloud: the stock object seedling with the cloud's own speed and
/// seed.
class CloudSeedling : public ObjectSeedling
{
public:
    CloudSeedling(GardenerContents* contents, ObjectSeedlingData* data, double velocity,
                  double seed);

    /// Nothing when interrupted or without a prototype; in skeletons a
    /// vertical line of its height; otherwise a copy of the prototype with
    /// this seedling's speed and seed under its placement.
    void draw(GRenderer& renderer, RendererType type) override;
    const char* type_name() const override { return "CloudSeedling"; }

    double velocity() const { return m_velocity; }
    /// A whole number from 1 to 1e9.
    double seed() const { return m_seed; }

private:
    double m_velocity;
    double m_seed;
};

/// The seedlings of one pass over cloud contents: the stock draws, and a
/// speed and a seed from two streams of fixed seeds.
class CloudSeedlingGenerator : public ObjectSeedlingGenerator
{
public:
    explicit CloudSeedlingGenerator(CloudContents* contents);

    void reset() override;
    Seedling* current() override;
    void do_next() override;

private:
    RangeRandom m_velocity;
    RangeRandom m_seed;
};

/// Makes a dropped cloud the contents' prototype (a copy: the scene keeps
/// its cloud); undoing leaves the contents without one.
class DropCloudsCommand : public AddRemovePropertyCommand
{
public:
    DropCloudsCommand();
    /// The dropped cloud is the scene's: the command never releases it.
    ~DropCloudsCommand() override;
    APP_ACTION_FRAME()

protected:
    int add_property() override;
    int remove_property() override;
};
