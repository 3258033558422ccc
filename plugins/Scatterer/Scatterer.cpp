/*
 * Plants a seedling at each region boundary node, at the vertices of the chosen lines, or at both,
 * and marks the contents out of date when one of those lines changes. build_garden gets the
 * vertices in mesh coordinates from collect_nodes, turns them into grid parameters and skips those
 * outside the region. Both constructors register line_changed with the object's own address, and
 * the destructor withdraws it. As in the clusters, the contents is found by a cast and the
 * generator is deleted only on success.
 */
#include "plugins/Scatterer/Scatterer.h"

#include "base/CLog.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "plugins/Scatterer/ScattererModule.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/terrain/Seedling.h"

#include <memory>
#include <vector>

G_IMPLEMENT_META(Scatterer, GObject, &g_hScattererModule)

namespace
{
const unsigned kScattererBuildingText = 12110;
const unsigned kScattererCountText = 12111;
// These are the first record versions that hold each option; load skips an option that the stored
// version lacks.
const uint8_t kScattererFirstWithHeight = 1, kScattererFirstWithBoundary = 2;

/// A parameter coordinate of a boundary point brought into [0, 1] by one
/// wrap either way.
double WrapBoundaryCoordinate(double c)
{
    // So -0.25 becomes 0.75 and 1.25 becomes 0.25. Exactly 1 stays 1, which keeps a point on the
    // far edge from jumping to the near one.
    if (c < 0)
        return c + 1;
    if (c > 1)
        return c - 1;
    return c;
}

/// Inserts the settled seedling when its conditions hold, else drops it.
void PlantIfValid(Garden& garden, std::unique_ptr<Seedling> seedling)
{
    // Ownership passes to the garden only through release; the seedling must be settled before it
    // comes here.
    if (seedling && seedling->check_conditions())
        garden.insertSeedling(seedling.release());
}
} // namespace

Scatterer::Scatterer()
{
    // The last argument comes back to line_changed as data, which is how the static function finds
    // its object.
    G3D_Object::RegisterCallback(G3D_Object::command_done, &line_changed, this);
}

Scatterer::Scatterer(const Scatterer& other)
    : GObject(other), lines(other.lines), use_height(other.use_height),
      settle_in_boundary_nodes(other.settle_in_boundary_nodes)
{
    // A copy follows its lines as the original does.
    G3D_Object::RegisterCallback(G3D_Object::command_done, &line_changed, this);
}

Scatterer& Scatterer::operator=(const Scatterer& other)
{
    // No callback is registered here, because this object has had its own since construction.
    if (this != &other)
    {
        lines = other.lines;
        use_height = other.use_height;
        settle_in_boundary_nodes = other.settle_in_boundary_nodes;
    }
    return *this;
}

Scatterer::~Scatterer()
{
    // The arguments must match those of the registration, or a later command would call back into
    // a destroyed object.
    G3D_Object::UnRegisterCallback(G3D_Object::command_done, &line_changed, this);
}

void Scatterer::line_changed(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<Scatterer*>(data);
    // info points to a pointer to the changed object, hence the extra dereference.
    G3D_Object* changed = info ? *static_cast<G3D_Object**>(info) : nullptr;
    auto* line = g_cast<ProjectableBrokenLine3D>(changed);
    auto* contents = g_cast<GardenerContents>(self);
    if (!line || !contents)
        return;
    for (long i = 0; i < self->lines.getCount(); ++i)
        if (self->lines[i].get() == line)
        {
            // One match is enough, so a line listed twice marks the contents once.
            contents->set_dirty();
            return;
        }
}

void Scatterer::collect_nodes(TGVector<Vector3D>& nodes, RenderableMesh* mesh)
{
    // Whatever the caller had in nodes is discarded.
    nodes = TGVector<Vector3D>(kLinesDelta);
    for (long i = 0; i < lines.getCount(); ++i)
    {
        auto* line = g_cast<ProjectableBrokenLine3D>(lines[i].get());
        if (!line)
            continue;
        // Vertices are kept in the line's own coordinates, while build_garden compares them with
        // the grid's x and y, so they are moved into the mesh's system first.
        const Matrix3D toMesh = mesh ? line->transform_to(*mesh) : Matrix3D();
        for (unsigned short k = 0; k < line->points_number(); ++k)
            nodes.append(toMesh * line->get_vertex(k));
    }
}

bool Scatterer::build_garden(Garden* garden, RenderableMesh* mesh, Area* area,
                             SeedlingGenerator* generator)
{
    // A mesh that is not a grid gives null here. Line nodes then cannot be placed, and only the
    // boundary option leaves anything to do.
    auto* grid = g_cast<ProjectableMesh>(mesh);
    // Settling and the placing conditions need a mesh, whatever the option.
    if (!mesh || (!grid && !settle_in_boundary_nodes))
        return false;
    MsgBox::put_information("%s", GString(g_h3DModule, kScattererBuildingText).c_str());
    if (!g_cast<GardenerContents>(this) || !generator || !area || !garden)
        return false;
    TGVector<Vector3D> nodes;
    collect_nodes(nodes, mesh);

    Polyangle* region = area->get_region();
    const int n = region ? region->count() : 0;
    // Without a region n is 0 and the array stays empty, so neither loop below plants anything,
    // yet the pass counts as done.
    std::vector<Vector2D> boundary(size_t(n > 0 ? n : 0));
    for (int k = n - 1; k >= 0; --k)
    {
        const Vector2D p = region->get_point_data(k);
        boundary[size_t(k)] = Vector2D(WrapBoundaryCoordinate(p.x), WrapBoundaryCoordinate(p.y));
    }

    if (settle_in_boundary_nodes)
        for (int k = n - 1; k >= 0; --k)
        {
            // The generator moves on for each boundary node, even when it yields no seedling, so
            // the order of the nodes decides which seedling goes where.
            generator->do_next();
            std::unique_ptr<Seedling> seedling(generator->current());
            if (!seedling)
                continue;
            seedling->settle(mesh, boundary[size_t(k)]);
            PlantIfValid(*garden, std::move(seedling));
        }

    if (grid)
    {
        MsgBox::put_information(GString(g_h3DModule, kScattererCountText).c_str(),
                                long(nodes.getCount()));
        // A grid without columns or rows gets zero for both ends of that axis, which makes spread
        // false and avoids dividing by zero below.
        const unsigned short nu = grid->get_nu(), nv = grid->get_nv();
        const float x0 = nu ? grid->get_x(0) : 0.0f, xLast = nu ? grid->get_x(nu - 1) : 0.0f;
        const float y0 = nv ? grid->get_y(0) : 0.0f, yLast = nv ? grid->get_y(nv - 1) : 0.0f;
        // A grid without extent has no parameter space to place nodes in.
        const bool spread = xLast != x0 && yLast != y0;
        for (long i = nodes.getCount() - 1; spread && i >= 0; --i)
        {
            // The node's place in the grid's extent becomes its parameter: with x from -100 to
            // 300, a node at x = 0 gets u = 0.25.
            const Vector3D& node = nodes[i];
            const Vector2D uv((float(node.x) - x0) / (xLast - x0),
                              (float(node.y) - y0) / (yLast - y0));
            // Fewer than three points enclose nothing. The test comes before the generator
            // advances, so nodes outside the region use up no seedling.
            if (n < 3 || !Math::PolygonContainsPoint(boundary.data(), n, uv))
                continue;
            generator->do_next();
            std::unique_ptr<Seedling> seedling(generator->current());
            if (!seedling)
                continue;
            seedling->settle(mesh, uv);
            if (use_height)
                if (auto* shown = dynamic_cast<ObjectSeedling*>(seedling.get()))
                {
                    // The node's own height replaces that of the settled root: a node at z = 12
                    // gives a root at 0 with an offset of 12. This is done before PlantIfValid, so
                    // the conditions are checked on the changed seedling.
                    Vector3D root = shown->getRoot();
                    root.z = 0;
                    shown->set_root(root);
                    shown->data().offset = float(node.z);
                }
            PlantIfValid(*garden, std::move(seedling));
        }
    }

    // The caller releases its pointer when it sees true, so this delete and the return value
    // belong together.
    delete generator;
    MsgBox::PutInfo();
    return true;
}

void Scatterer::save(opstream& os)
{
    os.writeByte(version);
    os.writeDWord(uint32_t(lines.getCount()));
    // An entry that is not such a line is written as a null reference and not skipped, which keeps
    // the stored count right.
    for (long i = 0; i < lines.getCount(); ++i)
        os.writeStreamablePointer(g_cast<ProjectableBrokenLine3D>(lines[i].get()), false);
    os.writeDWord(use_height ? 1 : 0);
    os.writeDWord(settle_in_boundary_nodes ? 1 : 0);
}

void Scatterer::load(ipstream& is)
{
    const uint8_t stored = is.readByte();
    const uint32_t count = is.readDWord();
    is.check();
    if (stored > version)
        MRV_LOG("Scatterer record of version %d read as version %d", int(stored), int(version));
    // Every reference takes a byte at least.
    is.checkCount(count);
    // The references are gathered apart from lines, so a record that fails midway leaves the
    // object's own list alone.
    TGVector<GPointer> read(kLinesDelta);
    for (uint32_t i = 0; i < count; ++i)
        read.append(GPointer(ReadPointerOf<ProjectableBrokenLine3D>(is)));
    // A version 0 record ends after the lines, so both options keep the object's present values;
    // version 1 supplies the height option only.
    bool height = use_height, boundary = settle_in_boundary_nodes;
    if (stored >= kScattererFirstWithHeight)
        height = is.readDWord() != 0;
    if (stored >= kScattererFirstWithBoundary)
        boundary = is.readDWord() != 0;
    is.check();
    // Nothing in the object changes until the last check has passed.
    lines = read;
    use_height = height;
    settle_in_boundary_nodes = boundary;
}
