// The erosion modifier of a landscape, "Landscape Erosion Model": when the
// landscape is rebuilt it copies the heights of its rectangle into a grid,
// lets particles cut their channels (ParticleErosion) and writes the result
// back into its modifier matrix, weighted by its area. Where the scene
// holds roads, the cells inside blocks held by skeleton lines keep their
// heights. LandscapeErosion is the obsolete class of old projects: it
// reads, loads inactive and is not written again.
//
// `ZMatrixErosionInterface` binds it to a modifier matrix; the modifier `ErosionByParticle`
// ("Landscape Erosion Model", record version 6, versions 0 to 6 read); the obsolete
// `LandscapeErosion` (read, inactive, never written); strings 12159, 12160, 64500;
// `fuzz_erosion_records`; `erosion_benchmarks`.
//
// `ErosionByParticle` (erosion plug-in) copies its matrix into a double grid and starts a fixed
// number of particles at random interior cells; each rolls downhill (turned at random, 15 degrees
// either way on flat ground), gains speed from its drop and loses it by friction, and cuts a
// parabolic channel that widens with the square of the distance from its start and with the drop
// below it; cuts deeper than 5 % of the height range are damped. A final 3 x 3 smoothing with noise
// ends the run; Esc ends it with the matrix untouched.
//
// When the scene holds a road (`RoadDetector`), a grid cell whose landscape vertex and its four
// edge neighbours are all held by skeleton lines (`ZMatrix::getBoundaryAttribute`) keeps its
// height, so roads keep their bed. A run that counts only accepted start cells checks first that
// one exists and bounds its draws.
//
// `RollingParticles` (Landshaper) pre-smooths by ten `Diffusion` steps, then works level by level
// on grids whose cells are a third of the channel width (at least 128 a side): particles roll down
// the level's reference grid, their paths (at most 100 points, fewer at finer levels) are twisted
// and carved as spherical caps, or as parabolas from a depth of 0.49 of the width; the deepest cut
// of a level wins, levels add up, and between them the width halves and the depth keeps 80 %.
#pragma once

#include "plugins/erosion/ParticleErosion.h"

#include "scene3d/terrain/MeshModifierBehaviour.h"

#include <memory>

class Area;
class BitMatrix;
class FMatrix;
class PlacingConditions;
class ProjectableMesh;
class RenderingProgress;

/// The particle grid over a modifier matrix of a landscape mesh.
class ZMatrixErosionInterface : public ErosionInterface
{
public:
    ZMatrixErosionInterface(ProjectableMesh& mesh, FMatrix* matrix, const GRect& rect,
                            unsigned short meshFactor, Area* area, PlacingConditions* conditions,
                            RenderingProgress* progress);
    ~ZMatrixErosionInterface() override;

    void getMeshParameters() override;
    /// The grid, then the landscape's bits held by skeleton lines.
    void allocate_arrays() override;
    void delete_arrays() override;
    /// The grid's heights from the matrix.
    void getInitialConditions() override;
    /// With roads in the scene, false inside a block of held cells.
    bool mayBeAppliedHere(int a, int b) override;
    bool placingConditions(int a, int b) override;
    /// Shows the fraction; false on Esc.
    bool putInfo(double fraction) override;
    /// The heights into the matrix: all of it without an area, else the
    /// cells inside the area's outline by its weight, never the two outer
    /// rows and columns.
    void assignModificationToMesh() override;

    /// The mesh vertex under grid cell (a, b).
    int get_i(int a) const { return a / meshFactor + rect.x; }
    int get_j(int b) const { return b / meshFactor + rect.y; }

    ProjectableMesh* mesh;
    PlacingConditions* conditions;
    RenderingProgress* progress;
    std::unique_ptr<BitMatrix> boundary;
    Area* area;
    unsigned short meshFactor;
    GRect rect;
    FMatrix* matrix;
};

class ErosionByParticle : public MeshModifierBehaviour
{
public:
    /// The modifier's own defaults (setDefaultPar).
    ErosionByParticle();
    ErosionByParticle(const ErosionByParticle& other) = default;
    ~ErosionByParticle() override;

    /// Erodes the matrix when the modifier has an owner and is active, then
    /// smooths along the area's outline and clears the changed flag (also
    /// after Esc, which leaves the matrix as it was).
    void apply() override;
    /// The modifier belongs to the landscape's properties.
    virtual int add_to_land_properties() { return 1; }

    void getErosionPar(int& particles, double& omega, double& kappa, double& criticalSpeed,
                       int& seed, double& width, double& roughness) const;
    /// Marks the modifier changed when any value differs.
    void setErosionPar(int particles, double omega, double kappa, double criticalSpeed, int seed,
                       double width, double roughness);
    double getMinHeight() const { return m_erosion.minHeight; }
    void setMinHeight(double height);
    bool getOldMethod() const { return m_erosion.oldMethod; }
    void setOldMethod(bool on);
    bool getCountAppliedOnly() const { return m_erosion.countAppliedOnly; }
    ProjectableMesh* getTheOwner() const;
    void setDefaultPar();
    const ParticleErosion& erosion() const { return m_erosion; }

    /// Version 6: the modifier's record, then the parameters.
    void write(opstream& os) override;
    /// Versions 0 to 6 (newer ones read as 6 and logged). Counts and
    /// lengths that no page could give are refused with the stream error
    /// and leave the modifier as it was.
    void read(ipstream& is) override;

    /// The most particles a run takes.
    static constexpr int MostParticles = 100000;

    G_DECLARE_META()

private:
    ParticleErosion m_erosion;
};

/// The obsolete erosion modifier: read to keep old projects readable,
/// inactive and never written.
class LandscapeErosion : public MeshModifierBehaviour
{
public:
    LandscapeErosion();
    LandscapeErosion(const LandscapeErosion& other) = default;
    ~LandscapeErosion() override;

    void read(ipstream& is) override;

    G_DECLARE_META()
};
