/*
 * Runs a particle erosion over a landscape mesh as a mesh modifier and keeps its settings in
 * versioned records. ErosionByParticle::apply wraps the mesh and its height matrix in a
 * ZMatrixErosionInterface and hands that grid to the algorithm held in m_erosion. The grid works
 * on its own copy of the heights, answers where erosion may act, and blends the outcome back into
 * the mesh. The parameter setters raise m_dirty on a real change, and reading replaces the
 * parameters and conditions only after the whole record has proved valid. LandscapeErosion merely
 * consumes its old records and stays disabled.
 */
#include "plugins/erosion/ErosionByParticle.h"

#include "plugins/erosion/ErosionModule.h"
#include "plugins/erosion/ErosionResource.h"

#include "base/BaseStrings.h"
#include "base/CLog.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "math/FMatrix.h"
#include "scene3d/areas/Area.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <cmath>
#include <cstdint>

// Defines the RTTI and the metaclass of a modifier, registered with the erosion module under the
// class's own name and with MeshModifierBehaviour's metaclass as parent.
#define EROSION_IMPLEMENT_MODIFIER_META(Class)                                                     \
    G_IMPLEMENT_RTTI2(Class, MeshModifierBehaviour, GAnimatableObject)                             \
    const ::GMetaClass Class::gMetaClass_(&g_hErosionModule, Class::gTypeInfo_, #Class,            \
                                          &::GDefaultBuilder<Class>, &::GDefaultDestroyer<Class>,  \
                                          &MeshModifierBehaviour::gMetaClass_);                    \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

EROSION_IMPLEMENT_MODIFIER_META(ErosionByParticle)
EROSION_IMPLEMENT_MODIFIER_META(LandscapeErosion)

namespace
{
// The layout that write produces. A change of the layout needs a higher number here and a matching
// branch in ErosionByParticle::read, which still takes every layout from 0 up.
constexpr uint8_t kErosionByParticleVersion = 6;
// A held cell with all four edge neighbours held lies inside a block.
constexpr int kErosionHeldNeighbours = 4;
// Defaults of the modifier, which replace those of the algorithm.
constexpr double kErosionModifierOmega = 0.9;
constexpr double kErosionModifierKappa = 0.2;
constexpr double kErosionModifierWidth = 8.0;
// The placing conditions of a new modifier: azimuth, azimuth range,
// steepest and flattest slope, facing-test slope, highest and lowest
// altitude; older records had a flat slope of 0 and heights of +-1000.
constexpr double kErosionAzimuth = 0, kErosionAzimuthRange = 360, kErosionSteepest = 90;
constexpr double kErosionFlattest = 5, kErosionOldFlattest = 0, kErosionFacing = 3;
constexpr double kErosionHighest = 1000, kErosionLowest = 5, kErosionOldLowest = -1000;

/// A double of the record that must be a number.
double ErosionReadFinite(ipstream& is)
{
    double v = 0;
    is >> v;
    // The stream is checked before the value is judged, so a failed read is reported as such and
    // not as a bad number.
    is.check();
    if (!std::isfinite(v))
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    return v;
}

/// A length of the record: a number, not negative, in scene units.
double ErosionReadLength(ipstream& is)
{
    const double v = ErosionReadFinite(is) * GSUSInfo::InputScale();
    // Tested again after scaling, because a finite number times the input scale can overflow to
    // infinity.
    if (!std::isfinite(v) || v < 0)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    return v;
}

} // namespace

// The particle grid over a landscape.

ZMatrixErosionInterface::ZMatrixErosionInterface(ProjectableMesh& m, FMatrix* mx, const GRect& r,
                                                 unsigned short factor, Area* a,
                                                 PlacingConditions* c, RenderingProgress* p)
    : mesh(&m), conditions(c), progress(p), area(a), meshFactor(factor ? factor : 1), rect(r),
      matrix(mx)
{
}

ZMatrixErosionInterface::~ZMatrixErosionInterface() = default;

void ZMatrixErosionInterface::getMeshParameters()
{
    // The grid has the size of the matrix, not of the mesh; without a matrix it is empty.
    nx = matrix ? int(matrix->getRows()) : 0;
    ny = matrix ? int(matrix->getCols()) : 0;
    // The matrix may be finer than the mesh: with a mesh step of 10 and a factor of 4 the grid
    // step is 2.5. The constructor turns a factor of 0 into 1, so the division is defined.
    dx = double(mesh->get_dx()) / meshFactor;
    dy = double(mesh->get_dy()) / meshFactor;
}

void ZMatrixErosionInterface::allocate_arrays()
{
    ErosionInterface::allocate_arrays();
    // One bit per mesh node, unlike the heights, which follow the finer grid. Only a ZMatrix fills
    // in its boundary attribute.
    boundary = std::make_unique<BitMatrix>(short(mesh->get_nu()), short(mesh->get_nv()));
    if (auto* terrain = dynamic_cast<ZMatrix*>(mesh))
        terrain->getBoundaryAttribute(*boundary);
}

void ZMatrixErosionInterface::delete_arrays()
{
    ErosionInterface::delete_arrays();
    boundary.reset();
}

void ZMatrixErosionInterface::getInitialConditions()
{
    ErosionInterface::getInitialConditions();
    FMatrix& M = *matrix;
    // Relies on nx and ny having been taken from this same matrix by getMeshParameters, and on the
    // heights being allocated.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            heights[i][j] = M[i][j];
}

// Keeps erosion out of the inside of held areas while leaving their rims open to it. Cells that
// are outside the bit matrix or not held are allowed.
bool ZMatrixErosionInterface::mayBeAppliedHere(int a, int b)
{
    if (!roadsPresent || !boundary)
        return true;
    const int i = get_i(a), j = get_j(b);
    const int nu = boundary->get_nu(), nv = boundary->get_nv();
    if (i < 0 || j < 0 || i >= nu || j >= nv || !boundary->test_bit(i, j))
        return true;
    // A held cell on the mesh border is allowed at once; this also keeps the neighbour tests below
    // inside the bit matrix.
    if (j == 0 || j == nv - 1 || i == 0 || i == nu - 1)
        return true;
    const int held = int(boundary->test_bit(i, j - 1)) + int(boundary->test_bit(i - 1, j)) +
                     int(boundary->test_bit(i + 1, j)) + int(boundary->test_bit(i, j + 1));
    // In a held block of 3 x 3 cells away from the border, the centre has 4 held neighbours and is
    // refused, while a corner has 2 and an edge cell 3, so both are allowed.
    return held < kErosionHeldNeighbours;
}

bool ZMatrixErosionInterface::placingConditions(int a, int b)
{
    if (!conditions || conditions->m_Ignore != 0)
        return true;
    const int i = get_i(a), j = get_j(b);
    // Outside the mesh there is no vertex to test, so the answer is no, whereas mayBeAppliedHere
    // says yes there.
    if (i < 0 || j < 0 || i >= mesh->get_nu() || j >= mesh->get_nv())
        return false;
    const Vector3D p =
        mesh->get_vertex(static_cast<unsigned short>(i), static_cast<unsigned short>(j));
    return conditions->valid(p, mesh->make_normal(p.x, p.y)) != 0;
}

// Reports the progress, if there is a display for it, and returns false once the user has
// interrupted by key.
bool ZMatrixErosionInterface::putInfo(double fraction)
{
    if (progress)
        progress->info(fraction);
    return !GTools::InterruptedByKey();
}

void ZMatrixErosionInterface::assignModificationToMesh()
{
    if (progress)
    {
        progress->set_format(ErosionText(IDS_EROSION_MODIFYING, "%.1lf%%"));
        progress->put_info(0, false);
    }
    FMatrix result(nx, ny);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            result[i][j] = float(heights[i][j]);
    // The matrix still holds the heights from before the erosion, so the blend gets both the new
    // and the old surface, along with the rectangle and the area.
    MeshModifierBehaviour::blend_result(*mesh, rect, area, result, *matrix);
}

// The modifier.

ErosionByParticle::ErosionByParticle()
{
    setDefaultPar();
}

ErosionByParticle::~ErosionByParticle() = default;

void ErosionByParticle::setDefaultPar()
{
    // Starting from a fresh ParticleErosion resets any parameter not named below as well.
    m_erosion = ParticleErosion();
    m_erosion.numberOfParticles = ParticleErosion::DefaultNumberOfParticles;
    m_erosion.omega = kErosionModifierOmega;
    m_erosion.kappa = kErosionModifierKappa;
    m_erosion.criticalSpeed = 0;
    m_erosion.randomSeed = ParticleErosion::DefaultRandomSeed;
    m_erosion.width = kErosionModifierWidth;
    m_erosion.roughness = 0;
    m_erosion.minHeight = 0;
    m_erosion.oldMethod = false;
    m_erosion.countAppliedOnly = false;
    m_conditions.m_Ignore = 0;
    m_conditions.m_Azimuth = kErosionAzimuth;
    m_conditions.m_AzimuthRange = kErosionAzimuthRange;
    m_conditions.m_MaxSlopeAngle = kErosionSteepest;
    m_conditions.m_MinSlopeAngle = kErosionFlattest;
    m_conditions.m_ExposureThresholdAngle = kErosionFacing;
    m_conditions.m_MaxH = kErosionHighest;
    m_conditions.m_MinH = kErosionLowest;
    // Must follow the assignments above, since it works from the conditions just set.
    m_conditions.set_auxiliary();
}

ProjectableMesh* ErosionByParticle::getTheOwner() const
{
    return get_mesh();
}

void ErosionByParticle::apply()
{
    ProjectableMesh* owner = getTheOwner();
    if (!owner || !get_enabled())
        return;
    // Without a matrix there is nothing to erode, but the smoothing and the base class's step
    // below still run.
    if (m_matrix)
    {
        // The grid keeps a pointer to this progress display, so the display is declared first and
        // outlives it.
        RenderingProgress progress(ErosionText(IDS_EROSION_PROGRESS, "%.1lf%%"));
        ZMatrixErosionInterface grid(*owner, m_matrix, m_rect, m_mesh_factor, get_area(),
                                     &m_conditions, &progress);
        m_erosion.apply_erosion(grid);
    }
    smooth_along_boundary();
    MeshModifierBehaviour::apply();
}

void ErosionByParticle::getErosionPar(int& particles, double& omega, double& kappa,
                                      double& criticalSpeed, int& seed, double& width,
                                      double& roughness) const
{
    particles = m_erosion.numberOfParticles;
    omega = m_erosion.omega;
    kappa = m_erosion.kappa;
    criticalSpeed = m_erosion.criticalSpeed;
    seed = m_erosion.randomSeed;
    width = m_erosion.width;
    roughness = m_erosion.roughness;
}

void ErosionByParticle::setErosionPar(int particles, double omega, double kappa,
                                      double criticalSpeed, int seed, double width,
                                      double roughness)
{
    ParticleErosion& e = m_erosion;
    // Setting the same values again leaves m_dirty alone, so an unchanged set of parameters does
    // not mark the modifier as modified.
    if (e.numberOfParticles == particles && e.omega == omega && e.kappa == kappa &&
        e.criticalSpeed == criticalSpeed && e.randomSeed == seed && e.width == width &&
        e.roughness == roughness)
        return;
    e.numberOfParticles = particles;
    e.omega = omega;
    e.kappa = kappa;
    e.criticalSpeed = criticalSpeed;
    e.randomSeed = seed;
    e.width = width;
    e.roughness = roughness;
    m_dirty = 1;
}

void ErosionByParticle::setMinHeight(double height)
{
    if (m_erosion.minHeight == height)
        return;
    m_erosion.minHeight = height;
    m_dirty = 1;
}

void ErosionByParticle::setOldMethod(bool on)
{
    if (m_erosion.oldMethod == on)
        return;
    m_erosion.oldMethod = on;
    m_dirty = 1;
}

// The order of the fields is the file format: read takes them in the same sequence. The placing
// conditions are not written here, as from version 5 on they come with the base part.
void ErosionByParticle::write(opstream& os)
{
    os.writeByte(kErosionByParticleVersion);
    MeshModifierBehaviour::write(os);
    const ParticleErosion& e = m_erosion;
    os.writeDWord(uint32_t(e.numberOfParticles));
    os << e.omega << e.kappa << e.criticalSpeed;
    os.writeDWord(uint32_t(e.randomSeed));
    os << e.width << e.roughness;
    os.writeDWord(e.countAppliedOnly ? 1 : 0);
    os << e.minHeight;
    os.writeDWord(e.oldMethod ? 1 : 0);
}

void ErosionByParticle::read(ipstream& is)
{
    uint8_t v = is.readByte();
    is.check();
    if (v > kErosionByParticleVersion)
    {
        MRV_LOG("ErosionByParticle record of version %d read as version %d", int(v),
                int(kErosionByParticleVersion));
        // A newer record is treated as the newest known layout, so the version tests below need no
        // upper case.
        v = kErosionByParticleVersion;
    }
    // The base part first, kept aside with everything else until the whole
    // record has been read.
    const PlacingConditions savedConditions = m_conditions;
    const int32_t savedDirty = m_dirty;
    MeshModifierBehaviour::read(is);
    // The conditions the base part has just read move to the local copy, and the members get their
    // former values back until the record is accepted.
    PlacingConditions c = m_conditions;
    m_conditions = savedConditions;
    m_dirty = savedDirty;
    try
    {
        ParticleErosion e = m_erosion;
        // Before version 5 this part of the record held the ignore switch itself, ahead of the
        // particle count.
        if (v < 5)
            c.m_Ignore = int32_t(is.readDWord());
        const int32_t particles = int32_t(is.readDWord());
        is.check();
        // The count is stored as an unsigned word, so one above the 32-bit signed range shows up
        // here as negative and is refused too.
        if (particles < 0 || particles > MostParticles)
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        e.numberOfParticles = particles;
        e.omega = ErosionReadFinite(is);
        e.kappa = ErosionReadFinite(is);
        e.criticalSpeed = ErosionReadFinite(is) * GSUSInfo::InputScale();
        // Versions 0 and 1 have a number here and another after the width that are no longer used;
        // they are read only to keep the stream in step.
        if (v < 2)
            ErosionReadFinite(is);
        e.randomSeed = int32_t(is.readDWord());
        is.check();
        e.width = ErosionReadLength(is);
        if (v < 2)
            ErosionReadFinite(is);
        e.roughness = v >= 1 ? ErosionReadLength(is) : 0.0;
        // Versions 2 to 4 store the altitudes here, older ones get 1000 and -1000, and from 5 on
        // the base part's values stand.
        if (v >= 2 && v <= 4)
        {
            c.m_MaxH = ErosionReadFinite(is) * GSUSInfo::InputScale();
            c.m_MinH = ErosionReadFinite(is) * GSUSInfo::InputScale();
        }
        else if (v < 2)
        {
            c.m_MaxH = kErosionHighest;
            c.m_MinH = kErosionOldLowest;
        }
        // The angles came one version later than the altitudes: a version 2 record brings its own
        // altitudes but takes the fixed angles below.
        if (v == 3 || v == 4)
        {
            c.m_Azimuth = ErosionReadFinite(is);
            c.m_AzimuthRange = ErosionReadFinite(is);
            c.m_MaxSlopeAngle = ErosionReadFinite(is);
            c.m_MinSlopeAngle = ErosionReadFinite(is);
            c.m_ExposureThresholdAngle = ErosionReadFinite(is);
        }
        else if (v < 3)
        {
            c.m_Azimuth = kErosionAzimuth;
            c.m_AzimuthRange = kErosionAzimuthRange;
            c.m_MaxSlopeAngle = kErosionSteepest;
            c.m_MinSlopeAngle = kErosionOldFlattest;
            c.m_ExposureThresholdAngle = kErosionFacing;
        }
        // Records before version 4 count applied particles only, although a new modifier starts
        // with this off.
        e.countAppliedOnly = v >= 4 ? is.readDWord() != 0 : true;
        is.check();
        // The scaled altitudes and critical speed may have overflowed; unlike lengths, they may be
        // negative.
        if (!std::isfinite(c.m_MaxH) || !std::isfinite(c.m_MinH) || !std::isfinite(e.criticalSpeed))
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        // For older records the minimum height and the method switch stay as they were in this
        // object.
        if (v >= 6)
        {
            e.minHeight = ErosionReadFinite(is) * GSUSInfo::InputScale();
            e.oldMethod = is.readDWord() != 0;
            is.check();
            if (!std::isfinite(e.minHeight))
                throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        }
        // Needed only where the conditions were filled in field by field above.
        if (v < 5)
            c.set_auxiliary();
        // From here on the record is accepted; nothing read above has touched these two members
        // before.
        m_erosion = e;
        m_conditions = c;
        if (m_mesh_factor > 1)
            m_dirty = 1;
    }
    catch (...)
    {
        m_conditions = savedConditions;
        m_dirty = savedDirty;
        throw;
    }
}

// The obsolete modifier.

LandscapeErosion::LandscapeErosion() = default;
LandscapeErosion::~LandscapeErosion() = default;

// Steps through an obsolete record field by field so that the stream stands right behind it,
// keeping none of the erosion values.
void LandscapeErosion::read(ipstream& is)
{
    shouldWrite(false);
    const uint8_t v = is.readByte();
    is.check();
    // Versions before 3 were written with the plain behaviour part only, so the larger base part
    // would read too far.
    if (v >= 3)
        MeshModifierBehaviour::read(is);
    else
        GBehaviour::read(is);
    for (int k = 0; k < 3; ++k)
        is.readDWord();
    for (int k = 0; k < 3; ++k)
        ErosionReadFinite(is);
    if (v >= 1)
        is.readDWord();
    if (v >= 2)
        ErosionReadFinite(is);
    is.check();
    // Set last, so the modifier ends up disabled whatever the base part has read.
    m_enabled = 0;
}
