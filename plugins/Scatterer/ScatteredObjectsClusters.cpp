/*
 * Plants clusters by stepping through three random sequences: centres, offsets inside a cluster,
 * and sizes. build_garden finds the contents it belongs to by casting itself, and takes from it
 * the number of clusters, the rectangle for the centres and the seed. The setters and load put no
 * range on the counts and diameters, so the loops have to accept whatever is stored. A return of
 * true means the generator is gone, false that the caller still owns it.
 */
#include "plugins/Scatterer/ScatteredObjectsClusters.h"

#include "base/CLog.h"
#include "base/GSUSInfo.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "math/GBox.h"
#include "math/Random.h"
#include "math/Vector2D.h"
#include "plugins/Scatterer/ScattererModule.h"
#include "plugins/Scatterer/ScattererResource.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/terrain/Seedling.h"

#include <cmath>
#include <memory>

G_IMPLEMENT_META(ScatteredObjectsClusters, GObject, &g_hScattererModule)

namespace
{
const unsigned kClustersBuildingText = 12110;
const unsigned kClustersCountText = 12111;

/// Stores the value; whether it differs (doubles by less or greater).
template <class T> bool ClustersSetField(T& field, T value)
{
    // The comparison has to precede the store, which overwrites the old value. It serves bools
    // too, as false is less than true.
    const bool changed = field < value || field > value;
    field = value;
    return changed;
}
} // namespace

ScatteredObjectsClusters::~ScatteredObjectsClusters() = default;

bool ScatteredObjectsClusters::set_n_obj_min(long n)
{
    return ClustersSetField(n_obj_min, int32_t(n));
}

bool ScatteredObjectsClusters::set_n_obj_max(long n)
{
    return ClustersSetField(n_obj_max, int32_t(n));
}

bool ScatteredObjectsClusters::set_diam_min(double d)
{
    return ClustersSetField(diam_min, d);
}

bool ScatteredObjectsClusters::set_diam_max(double d)
{
    return ClustersSetField(diam_max, d);
}

bool ScatteredObjectsClusters::set_respect_area(unsigned char on)
{
    return ClustersSetField(respect_area, on != 0);
}

bool ScatteredObjectsClusters::set_boundary_scale(double k)
{
    return ClustersSetField(boundary_scale, k);
}

bool ScatteredObjectsClusters::build_garden(Garden* garden, RenderableMesh* mesh, Area* area,
                                            SeedlingGenerator* generator)
{
    MsgBox::put_information("%s", GString(g_h3DModule, kClustersBuildingText).c_str());
    if (!mesh)
        return false;
    // The x extent converts lengths into mesh parameters: a diameter of 15 on a mesh 300 long
    // becomes 0.05.
    const double L = mesh->bounding_box().getXlen();
    // This casts across to the sibling base of the same object, and gives null when the part is
    // not carried by a gardener contents.
    auto* contents = g_cast<GardenerContents>(this);
    if (!contents || !generator || !area || !garden)
        return false;
    Polyangle* region = area->get_region();
    std::unique_ptr<PointArray> P(region ? region->get_point_array() : nullptr);
    // Without an x extent no size converts into parameter units.
    const bool spread = P && L > 0 && std::isfinite(L);
    Vector2D min, max;
    // The call also fills min and max, the rectangle of the centres. With n at 0 the loop is
    // skipped and the pass still ends as a success.
    const long n = spread ? contents->seedlings_number(mesh, min, max, P.get()) : 0;
    // This is an upper estimate made before planting: 50 clusters of at most 20 objects announce
    // 1000, while rejected centres and offsets lower the real number.
    MsgBox::put_information(GString(g_h3DModule, kClustersCountText).c_str(),
                            long(double(n) * n_obj_max));

    // All three sequences start from the contents' seed, so the same seed repeats the same draws.
    // Unsigned arithmetic lets the products wrap without undefined behaviour.
    const uint32_t s = uint32_t(contents->get_seed());
    RandomVec2D centres(GardenerContents::StreamSeed(s), GardenerContents::StreamSeed(7u * s),
                        min.x, min.y, max.x, max.y);
    RandomVec2D offsets(GardenerContents::StreamSeed(7u * s), GardenerContents::StreamSeed(13u * s),
                        1, 1, -1, -1);
    Random_Long sizes(GardenerContents::StreamSeed(s));
    long planted = 0;
    bool capped = false;
    for (long i = 0; i < n && !capped; ++i)
    {
        const Vector2D C = centres.current();
        if (P->contains(float(C.x), float(C.y)))
        {
            // One draw sets both diameter and count, so larger clusters hold more objects. With
            // the default limits t = 0.5 gives a diameter of 15 and 15 tries.
            const double t = double(sizes.current()) * Random_Long::S;
            const double D = diam_min + t * (diam_max - diam_min);
            const double R = D / L;
            // In double: the counts may be any 32-bit values.
            const double m = std::trunc(n_obj_min + t * (double(n_obj_max) - n_obj_min));
            for (double j = 0; j < m; ++j)
            {
                const Vector2D w = offsets.current();
                // Offsets come from a square, and those outside the unit circle are dropped but
                // still count as tries. About 79 percent remain, so 15 tries give some 12
                // seedlings before the conditions are checked.
                const double r = std::sqrt(w.x * w.x + w.y * w.y);
                if (r <= 1)
                {
                    // The generator is advanced before it is read, unlike the random sequences,
                    // which are read first and advanced at the end of the step.
                    generator->do_next();
                    std::unique_ptr<Seedling> seedling(generator->current());
                    const Vector2D Q(C.x + R * w.x, C.y + R * w.y);
                    // The factor runs linearly from 1 at the centre to boundary_scale at the rim:
                    // with 0.5 there, an object halfway out gets 0.75.
                    const double k = r * boundary_scale + 1 - r;
                    if (auto* shown = dynamic_cast<ObjectSeedling*>(seedling.get()))
                    {
                        ObjectSeedlingData& data = shown->data();
                        data.scaleX = float(data.scaleX * k);
                        data.scaleY = float(data.scaleY * k);
                        data.scaleZ = float(data.scaleZ * k);
                    }
                    if (seedling)
                    {
                        // The seedling is settled first, so that its conditions are checked at its
                        // final place. A refused one is deleted by its unique_ptr.
                        seedling->settle(mesh, Q);
                        if (seedling->check_conditions() &&
                            (!respect_area || P->contains(float(Q.x), float(Q.y))))
                        {
                            garden->insertSeedling(seedling.release());
                            // The break leaves only the inner loop; capped then ends the outer
                            // one.
                            if (++planted >= MaxGardenObjects)
                            {
                                capped = true;
                                break;
                            }
                        }
                    }
                }
                offsets.do_next();
            }
        }
        // Both sequences advance for rejected centres too, so a cluster's size depends on its
        // index and not on how many centres before it were accepted.
        centres.do_next();
        sizes.do_next();
    }

    // Every return above this line leaves the generator to the caller; from here on the caller
    // must not touch it.
    delete generator;
    if (capped)
    {
        // The resource text is used as a format for a long, so it must keep the %ld that the
        // fallback has.
        GString text;
        if (!text.loadString(g_hScattererModule, IDS_SCATTERER_GARDEN_CAPPED) || text.isEmpty())
            text = "Garden stopped at %ld objects.";
        MsgBox::put_information(text.c_str(), planted);
        MRV_LOG("ScatteredObjectsClusters garden stopped at %ld objects", planted);
    }
    else
        MsgBox::PutInfo();
    return true;
}

void ScatteredObjectsClusters::save(opstream& os)
{
    os.writeByte(version);
    // Negative counts survive the unsigned form, as load casts the same 32 bits back.
    os.writeDWord(uint32_t(n_obj_min));
    os.writeDWord(uint32_t(n_obj_max));
    os << diam_min << diam_max;
    os.writeByte(respect_area ? 1 : 0);
    os << boundary_scale;
}

void ScatteredObjectsClusters::load(ipstream& is)
{
    const uint8_t stored = is.readByte();
    const int32_t nMin = int32_t(is.readDWord());
    const int32_t nMax = int32_t(is.readDWord());
    double dMin = 0, dMax = 0, k = 0;
    is >> dMin >> dMax;
    const bool respect = is.readByte() != 0;
    is >> k;
    is.check();
    if (stored > version)
        MRV_LOG("ScatteredObjectsClusters record of version %d read as version %d", int(stored),
                int(version));
    // Only the diameters are lengths, so the boundary factor is not scaled. Scaling before the
    // finite check also refuses a product that overflows.
    dMin *= GSUSInfo::InputScale();
    dMax *= GSUSInfo::InputScale();
    is.checkFinite({dMin, dMax, k});
    n_obj_min = nMin;
    n_obj_max = nMax;
    diam_min = dMin;
    diam_max = dMax;
    respect_area = respect;
    boundary_scale = k;
}
