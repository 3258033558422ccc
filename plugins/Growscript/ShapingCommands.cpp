// VORONOY_SHAPE, PUNCH, SMOOTH_MESH and PLANAR_CRACK reshape grid meshes in
// place; MESH_SLICE cuts a grid mesh into polygon meshes by the colours of
// a picture.
#include "plugins/Growscript/PictureCommands.h"
#include "plugins/Growscript/RenderableScripts.h"
#include "plugins/Growscript/ScriptCommands.h"

#include "math/GBox.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/poly/PolyMeshTools.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace
{
/// Below this a site lies behind the centre or beside the ray.
constexpr float kVoronoySiteFacing = 0.00001f;
/// Keeps the pole rows of a Voronoi shape spread around their axis.
constexpr double kVoronoyPoleSpread = 0.0001;
/// A punch's centre lies this share of the radius above the surface.
constexpr double kPunchLift = 0.1;

/// A site of a Voronoi shape: half the way from the centre to the site and
/// its squared length.
struct VoronoySite
{
    Vector3D half;
    double half_squared;
};

/// The neighbour index before or after i on a side of n vertices: wrapped
/// on a closed mesh, held to the border on an open one.
int ShapingNeighbour(int i, int n, bool closed)
{
    if (i < 0)
        return closed ? n - 1 : 0;
    if (i >= n)
        return closed ? 0 : n - 1;
    return i;
}

/// A script's grid position as the mesh's 16-bit index, rounded down.
unsigned short ShapingGridIndex(float position)
{
    return static_cast<unsigned short>(uint32_t(ScriptTranslator::Whole(std::floor(position))));
}

Vector3D ShapingPoint(Symbol* symbol, long first)
{
    return Vector3D(symbol->valueAt(first), symbol->valueAt(first + 1), symbol->valueAt(first + 2));
}
} // namespace

// ---- MESH_SLICE ----------------------------------------------------------------------------

class SliceMeshByPixelMapFunction : public ScriptFunction
{
public:
    SliceMeshByPixelMapFunction() { arity = 2; }
    float value() override
    {
        ScriptTranslator* run = ScriptTranslator::Running(get_translator());
        auto* mesh = ScriptArgumentAt<ParametricMesh>(*this, 0);
        // The cutting writes the information line and the scene: not from
        // a drawing.
        if (!mesh || arguments->getCount() < 2 || run->refused_while_drawing("MESH_SLICE"))
            return -1;
        PixelMap* picture = ScriptPicture(*run, arguments->valueAt(1));
        if (!picture)
            return -1;
        G3D_Object* pieces = PolyMeshTools::MakeMeshesByColorMask(mesh, picture);
        if (!pieces)
            return -1;
        // The run's until the script places or keeps it.
        if (auto* owner = static_cast<GResponder*>(pieces->get_owner()))
            owner->remove(pieces);
        const int h = run->add_handle(pieces);
        run->add_to_garbage(pieces);
        return float(h);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(SliceMeshByPixelMapFunction, "MESH_SLICE")

// ---- VORONOY_SHAPE -------------------------------------------------------------------------

class VoronoyShapeTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        for (const char* name : {"id", "x", "y", "z"})
            newSlot(name, 0);
        newSlot("skeleton", -1);
        newSlot("R", 1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        auto* mesh = ChangedScriptObjectAt<BilinearMesh>(translator, symbol, 0, "VORONOY_SHAPE");
        auto* line = ScriptObjectAt<ProjectableBrokenLine3D>(translator, symbol, 4);
        if (!mesh || !line)
            return;
        const int nS = mesh->get_nu(), nT = mesh->get_nv();
        // A single row or column spans no angle: the mesh stays.
        if (nS < 2 || nT < 2)
            return;
        const Vector3D P = ShapingPoint(symbol, 1);
        const float R = symbol->valueAt(5);
        const Matrix3D toMesh = line->transform_to(*mesh);
        std::vector<VoronoySite> sites;
        for (unsigned short k = 0; k < line->points_number(); ++k)
        {
            const Vector3D half = (toMesh * line->get_vertex(k) - P) / 2;
            sites.push_back({half, half.sqlength()});
        }
        for (int i = 0; i < nS; ++i)
        {
            const double theta = 2 * std::numbers::pi * i / (nS - 1);
            for (int j = 0; j < nT; ++j)
            {
                const double phi = std::numbers::pi * (double(j) / (nT - 1) - 0.5);
                const double c = std::cos(phi) + kVoronoyPoleSpread;
                const Vector3D D(std::cos(theta) * c, std::sin(theta) * c, std::sin(phi));
                float d = R;
                for (const VoronoySite& site : sites)
                {
                    const auto e = float(D & site.half);
                    if (!(e > kVoronoySiteFacing))
                        continue;
                    // Along D to the plane halfway between P and the site.
                    const auto plane = float(site.half_squared / e);
                    if (plane <= d)
                        d = plane;
                }
                mesh->set_vertex(static_cast<unsigned short>(i), static_cast<unsigned short>(j),
                                 P + D * double(d));
            }
        }
        mesh->reset_bounding_box();
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(VoronoyShapeTerminal, "VoronoyShapeTerminal")
const GTerminalRegistrator gScriptVoronoyShape("VORONOY_SHAPE", &VoronoyShapeTerminal::gMetaClass_,
                                               &ScriptGrammar::gMetaClass_);

// ---- PUNCH ---------------------------------------------------------------------------------

class PunchMeshTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        for (const char* name : {"id", "s", "t"})
            newSlot(name, 0);
        newSlot("radius", 1);
        newSlot("force", 1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        auto* mesh = ChangedScriptObjectAt<BilinearMesh>(translator, symbol, 0, "PUNCH");
        if (!mesh)
            return;
        const unsigned short s0 = ShapingGridIndex(symbol->valueAt(1));
        const unsigned short t0 = ShapingGridIndex(symbol->valueAt(2));
        const double radius = symbol->valueAt(3), force = symbol->valueAt(4);
        // Outside the grid the normal is zero and nothing moves.
        const Vector3D N0 = mesh->Normal(s0, t0);
        const Vector3D C = mesh->get_vertex(s0, t0) + N0 * (kPunchLift * radius);
        const auto r2 = float(radius * radius);
        // A dent of no radius moves nothing (and divides by nothing).
        if (!(r2 > 0))
            return;
        const int nS = mesh->get_nu(), nT = mesh->get_nv();
        for (int i = 0; i < nS; ++i)
        {
            Vector3D* row = (*mesh)[i];
            for (int j = 0; j < nT; ++j)
            {
                const Vector3D d = row[j] - C;
                const double q = d.sqlength();
                if (q <= r2)
                    row[j] = row[j] - N0 * ((1 - q / r2) * force);
            }
        }
        mesh->reset_bounding_box();
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(PunchMeshTerminal, "PunchMeshTerminal")
const GTerminalRegistrator gScriptPunch("PUNCH", &PunchMeshTerminal::gMetaClass_,
                                        &ScriptGrammar::gMetaClass_);

// ---- SMOOTH_MESH ---------------------------------------------------------------------------

class SmoothMeshTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("id", 0);
        newSlot("force", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        auto* mesh = ChangedScriptObjectAt<BilinearMesh>(translator, symbol, 0, "SMOOTH_MESH");
        if (!mesh)
            return;
        const double force = symbol->valueAt(1);
        mesh->reset_bounding_box();
        // No force leaves every vertex as it is, to the bit.
        if (force == 0)
            return;
        const bool closedS = mesh->get_closedu() != 0, closedT = mesh->get_closedv() != 0;
        const int nS = mesh->get_nu(), nT = mesh->get_nv();
        for (int i = 0; i < nS; ++i)
        {
            const Vector3D* before = (*mesh)[ShapingNeighbour(i - 1, nS, closedS)];
            Vector3D* row = (*mesh)[i];
            const Vector3D* after = (*mesh)[ShapingNeighbour(i + 1, nS, closedS)];
            for (int j = 0; j < nT; ++j)
            {
                const int down = ShapingNeighbour(j - 1, nT, closedT);
                const int up = ShapingNeighbour(j + 1, nT, closedT);
                // The mean of the midpoints along s and along t.
                const Vector3D target =
                    ((before[j] + after[j]) / 2 + (row[down] + row[up]) / 2) / 2;
                row[j] = row[j] + (target - row[j]) * force;
            }
        }
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SmoothMeshTerminal, "SmoothMeshTerminal")
const GTerminalRegistrator gScriptSmoothMesh("SMOOTH_MESH", &SmoothMeshTerminal::gMetaClass_,
                                             &ScriptGrammar::gMetaClass_);

// ---- PLANAR_CRACK --------------------------------------------------------------------------

class PlanarCrackOnMeshTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        for (const char* name : {"id", "x0", "y0", "z0", "x1", "y1", "z1", "width", "depth"})
            newSlot(name, 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        auto* mesh = ChangedScriptObjectAt<BilinearMesh>(translator, symbol, 0, "PLANAR_CRACK");
        if (!mesh)
            return;
        const float w = std::fabs(symbol->valueAt(7));
        const double depth = symbol->valueAt(8);
        const Vector3D P0 = ShapingPoint(symbol, 1), P1 = ShapingPoint(symbol, 4);
        const Vector3D B = mesh->bounding_box().getCenter();
        const Vector3D U = (P1 - P0).normalized();
        const Vector3D M = (P0 + P1) / 2;
        // The point of the plane halfway between P0 and P1 nearest to B.
        const Vector3D C = B - U * ((B - M) & U);
        const int nS = mesh->get_nu(), nT = mesh->get_nv();
        for (int i = 0; i < nS; ++i)
        {
            Vector3D* row = (*mesh)[i];
            for (int j = 0; j < nT; ++j)
            {
                Vector3D& V = row[j];
                const auto a = float(U & (V - C));
                const float outside = std::fabs(a) - w;
                if (outside > 0)
                {
                    // Drawn towards the plane: by nearly w / 2 far off, by 0
                    // at the crack's edge.
                    const double g2 = double(outside) * outside;
                    const double q = 0.5 * w * g2 / (g2 + w);
                    V = a > 0 ? V - U * q : V + U * q;
                    continue;
                }
                Vector3D n = (C - V).normalized();
                const Vector3D normal =
                    mesh->Normal(static_cast<unsigned short>(i), static_cast<unsigned short>(j));
                if ((n & normal) > 0)
                    n = -n;
                V = V + n * depth;
            }
        }
        mesh->reset_bounding_box();
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(PlanarCrackOnMeshTerminal, "PlanarCrackOnMeshTerminal")
const GTerminalRegistrator gScriptPlanarCrack("PLANAR_CRACK",
                                              &PlanarCrackOnMeshTerminal::gMetaClass_,
                                              &ScriptGrammar::gMetaClass_);
