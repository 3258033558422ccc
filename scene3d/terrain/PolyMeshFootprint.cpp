/*
 * Turns a polygon mesh into the segments or triangles that the terrain reads from it. The mesh
 * calls in through the installed hooks, which find its footprint or attach one, and update copies
 * the mesh's mode into it. The count and get methods work from that copied mode and the mesh's
 * current vertices, so a new mode takes effect only once update has run.
 */
#include "scene3d/terrain/PolyMeshFootprint.h"

#include "base/pstream.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/meshes/poly/PolyMeshFootprintHooks.h"
#include "scene3d/module/Scene3DModule.h"

G_IMPLEMENT_META(PolyMeshFootprint, LandscapeModificator, &g_h3DModule)

namespace
{
constexpr uint8_t kVersion = 0;

/// The terrain's answers to the polygon meshes.
class TerrainForPolyMeshes final : public PolyMeshFootprintHooks
{
public:
    void update(PolyMesh& mesh) override { PolyMeshFootprint::update(mesh); }
    void mark_changed(PolyMesh& mesh) override
    {
        PolyMeshFootprint::find_or_attach(mesh)->set_changed(true);
    }
};

TerrainForPolyMeshes gTerrainForPolyMeshes;
GModuleCtor
    gInstallTerrainForPolyMeshes([] { PolyMeshFootprintHooks::Install(&gTerrainForPolyMeshes); });
} // namespace

PolyMeshFootprint::PolyMeshFootprint()
{
    set_type(lmTriangles);
    overwrite_initial_values(true);
    select_maximal_height(false);
}

PolyMeshFootprint::~PolyMeshFootprint() = default;

PolyMeshFootprint* PolyMeshFootprint::find_or_attach(PolyMesh& mesh)
{
    for (GBehaviour* b = mesh.get_behaviours(); b; b = b->get_next())
    {
        if (auto* footprint = g_cast<PolyMeshFootprint>(b))
            return footprint;
        // A behaviour that is its own successor ends the chain; without this test the loop would
        // never finish.
        if (b->get_next() == b)
            break;
    }
    auto* footprint = new PolyMeshFootprint;
    mesh.attach_behaviour(footprint);
    return footprint;
}

void PolyMeshFootprint::update(PolyMesh& mesh)
{
    PolyMeshFootprint* footprint = find_or_attach(mesh);
    const int32_t mode = mesh.get_terrain_modification();
    // Marked changed only when the mode differs, while influence and type are set on every call.
    // Going from 0 to 2 marks it and gives influence 1 with triangles.
    if (footprint->m_footprint_mode != mode)
    {
        footprint->m_footprint_mode = mode;
        footprint->set_changed(true);
    }
    footprint->influenceOnLandscape(mode > 0 ? 1 : 0);
    footprint->set_type(mode == PolyMesh::EdgesAsSkeletons ? lmSegments : lmTriangles);
}

PolyMesh* PolyMeshFootprint::getMesh() const
{
    return get_owner() ? g_cast<PolyMesh>(get_owner()) : nullptr;
}

int PolyMeshFootprint::getSegmentsCount()
{
    PolyMesh* mesh = getMesh();
    if (!mesh || m_footprint_mode <= 0)
        return 0;
    return int(mesh->get_edges().getCount());
}

int PolyMeshFootprint::getTrianglesCount()
{
    PolyMesh* mesh = getMesh();
    if (!mesh || m_footprint_mode != PolyMesh::FacesFootprint)
        return 0;
    long count = 0;
    // Faces of 4, 2 and 5 corners give 2 + 0 + 3 = 5 triangles; getTriangle has to number them the
    // same way.
    for (const PolygonData& face : mesh->get_polygons())
        if (face.corners() > 2)
            count += face.corners() - 2;
    return int(count);
}

void PolyMeshFootprint::getSegment(int k, Vector3D& a, Vector3D& b)
{
    PolyMesh* mesh = getMesh();
    if (!mesh || k < 0 || k >= mesh->get_edges().getCount())
        return;
    const EdgeData& e = mesh->get_edges()[k];
    a = mesh->get_vertices()[e.m_first];
    b = mesh->get_vertices()[e.m_second];
}

void PolyMeshFootprint::getTriangle(int k, Vector3D& a, Vector3D& b, Vector3D& c)
{
    PolyMesh* mesh = getMesh();
    if (!mesh || m_footprint_mode != PolyMesh::FacesFootprint || k < 0)
        return;
    const TGVector<Vector3D>& v = mesh->get_vertices();
    long first = 0; // the first fan triangle of the face
    // Walks the faces until k falls within one's fan. With 4, 2 and 5 corners, k = 3 passes the
    // first two faces (first = 2) and gives j = 1, corners 0, 2 and 3 of the third. A k past the
    // last triangle leaves a, b and c as they were.
    for (const PolygonData& face : mesh->get_polygons())
    {
        const long fans = face.corners() > 2 ? face.corners() - 2 : 0;
        if (k < first + fans)
        {
            const long j = k - first;
            a = v[face.m_vertex_indices[0]];
            b = v[face.m_vertex_indices[j + 1]];
            c = v[face.m_vertex_indices[j + 2]];
            return;
        }
        first += fans;
    }
}

void PolyMeshFootprint::write(opstream& os)
{
    os.writeByte(kVersion);
    LandscapeModificator::write(os);
    os.writeDWord(uint32_t(m_footprint_mode));
}

void PolyMeshFootprint::read(ipstream& is)
{
    is.readByte(); // only version 0 exists; any is read alike
    LandscapeModificator::read(is);
    // The cast back restores a negative mode, which write stored as its unsigned bit pattern.
    m_footprint_mode = int32_t(is.readDWord());
}
