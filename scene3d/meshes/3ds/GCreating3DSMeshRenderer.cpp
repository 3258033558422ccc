/*
 * Gathers the polygons a scene object draws and packs them into Emulated3DSMesh objects.
 * put_object clones an object that already is such a mesh; otherwise it lets the object draw, and
 * put_triangle, put_vertex and put_face fill vectors for one open mesh. create_3DS_mesh turns
 * these into a finished mesh and empties them, when a piece ends or a size limit is reached.
 * Vertex numbers therefore hold just until the mesh closes.
 */
#include "scene3d/meshes/3ds/GCreating3DSMeshRenderer.h"

#include "gui/dialogs/MsgBox.h"
#include "platform/kernel.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/viewbase/RendererType.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace
{
// The status line shows the progress at most this often (milliseconds).
constexpr DWORD kReportPeriod = 2999;
// The last report, shared by every builder.
std::atomic<DWORD> gLastReport{0};

// Equal positions must hash alike: SamePosition compares with ==, which takes -0 and +0 as equal
// although their bits differ.
uint64_t Bits(double d)
{
    if (d == 0)
        d = 0; // -0 and +0 are one position
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}
} // namespace

size_t GCreating3DSMeshRenderer::PositionHash::operator()(const Vector3D& p) const
{
    uint64_t h = Bits(p.x) * 0x9E3779B97F4A7C15ull;
    h ^= Bits(p.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= Bits(p.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return size_t(h);
}

GCreating3DSMeshRenderer::GCreating3DSMeshRenderer(bool use_shaders)
{
    use_3D_clipping(false);
    // put_triangle lets at most 32,764 + 3 positions and 32,767 + 1 faces gather, so these
    // containers do not reallocate while a mesh fills.
    m_vertices.reserve(MaxPositions + 5);
    m_faces.reserve(MaxFaces + 2);
    m_faceEntries.reserve(MaxFaces + 2);
    m_positions.reserve(MaxPositions + 5);
    if (use_shaders)
        setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
    else
        setEvaluator(nullptr, false);
}

GCreating3DSMeshRenderer::~GCreating3DSMeshRenderer()
{
    if (m_deleteMeshes)
        for (Emulated3DSMesh* m : m_meshes)
            GStreamable::destroy(m);
    // Entries left in the map belong to the renderer whatever the flag says; entries supplied by a
    // material are not in it.
    for (auto& [shader, entry] : m_shaderEntries)
        GStreamable::destroy(entry);
}

void GCreating3DSMeshRenderer::put_object(G3D_Object& object)
{
    m_source = &object;
    if (auto* mesh = g_cast<Emulated3DSMesh>(&object))
    {
        auto* copy = g_cast<Emulated3DSMesh>(mesh->clone());
        if (!copy)
            return;
        // A failed clone has returned by now, so m_meshes and m_sources grow together and one
        // index serves both.
        copy->set_loc_matr(object.make_global());
        m_meshes.push_back(copy);
        m_sources.push_back(&object);
        return;
    }
    begin_object(object);
    setLocalCSMatrix(object.make_global());
    object.draw(*this, RendererType::SoftwareVertex);
    MsgBox::PutInfo("%s", m_savedStatus.c_str());
}

void GCreating3DSMeshRenderer::begin_object(G3D_Object& object)
{
    m_label = object.get_label() ? object.get_label() : "";
    m_polygons = 0;
    m_source = &object;
    m_savedStatus = MsgBox::GetStatusInfo(MsgBox::InformationLine);
}

void GCreating3DSMeshRenderer::piece_drawn(bool flag)
{
    create_3DS_mesh();
    GFilledPolygonRenderer::piece_drawn(flag);
}

void GCreating3DSMeshRenderer::put_clipped_polygon(GRenderablePolygon& polygon)
{
    const DWORD now = GetTickCount();
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFFF00 to 0x100 it
    // gives 512.
    if (now - gLastReport.load() > kReportPeriod)
    {
        gLastReport.store(now);
        const GString format(g_h3DModule, IDS_POLYGONS_COLLECTED);
        char text[512];
        std::snprintf(text, sizeof text, format.c_str(), m_polygons, m_label.c_str());
        MsgBox::PutInfo("%s", text);
    }
    // Five corners give the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4); a polygon of fewer than
    // three is counted but gives no face.
    ++m_polygons;
    // A fan on the first corner.
    for (long i = 2; i < polygon.getCount(); ++i)
        put_triangle(*polygon.at(0), *polygon.at(i - 1), *polygon.at(i));
}

void GCreating3DSMeshRenderer::put_triangle(const SurfaceLocalParameters& a,
                                            const SurfaceLocalParameters& b,
                                            const SurfaceLocalParameters& c)
{
    // Tested before the corners are stored, since a close between two corners would leave the
    // triangle with numbers of the old mesh. 32,764 positions plus three new ones make 32,767.
    if (m_positions.size() > MaxPositions)
        create_3DS_mesh();
    const std::array<int, 3> corners = {put_vertex(a), put_vertex(b), put_vertex(c)};
    put_face(corners, a);
    if (m_faces.size() > MaxFaces)
        create_3DS_mesh();
}

int GCreating3DSMeshRenderer::put_vertex(const SurfaceLocalParameters& corner)
{
    // The number offered is the next place in m_vertices and is kept just for a new position, so
    // map and vector stay the same size. A welded vertex ends with the u, v of the corner drawn
    // last.
    const auto [it, fresh] = m_positions.try_emplace(corner.position, int(m_vertices.size()));
    if (fresh)
        m_vertices.push_back(Vertex3DS{corner.position, 0, 0});
    Vertex3DS& v = m_vertices[size_t(it->second)];
    v.u = corner.u;
    v.v = corner.v;
    return it->second;
}

void GCreating3DSMeshRenderer::put_face(const std::array<int, 3>& corners,
                                        const SurfaceLocalParameters& first)
{
    Shader* shader = nullptr;
    if (auto* evaluator = dynamic_cast<ShaderRendererEvaluator*>(getEvaluator()))
        if ((shader = evaluator->get_material()) != nullptr)
            shader = shader->select_material(*this, first);
    MatEntry* entry = insert_mat_entry(shader);
    if (entry)
    {
        // Keeps m_meshEntries sorted and free of duplicates; create_3DS_mesh finds material
        // indices in it by binary search.
        const auto at = std::lower_bound(m_meshEntries.begin(), m_meshEntries.end(), entry);
        if (at == m_meshEntries.end() || *at != entry)
            m_meshEntries.insert(at, entry);
    }
    m_faces.push_back(corners);
    m_faceEntries.push_back(entry);
}

MatEntry* GCreating3DSMeshRenderer::insert_mat_entry(Shader* shader)
{
    if (!shader)
        return nullptr;
    // Looks for a 3DS material in the shader itself, then among its direct children from last to
    // first. Without one, the map supplies one entry per shader, so faces of one shader share a
    // material.
    EmulatedMaterial3DS* material = g_cast<EmulatedMaterial3DS>(shader);
    for (long i = shader->getCount(); !material && i-- > 0;)
        material = g_cast<EmulatedMaterial3DS>(shader->at(i));
    if (material)
    {
        if (MatEntry* current = material->get_current_mat_entry(*this))
            return current;
        shader = material->get_current_entry(*this);
        if (!shader)
            return nullptr;
    }
    auto [it, fresh] = m_shaderEntries.try_emplace(shader, nullptr);
    if (fresh)
    {
        it->second = new MatEntry();
        it->second->init_from_standard(shader);
    }
    return it->second;
}

void GCreating3DSMeshRenderer::create_3DS_mesh()
{
    if (m_faces.empty())
        return;
    auto* mesh = new Emulated3DSMesh();
    mesh->set_loc_matr(fromLocalToWorld().forward());
    if (!m_label.isEmpty())
        mesh->set_label(m_label);
    auto* native = new EmulatedMaterial3DS();
    mesh->attach(native);
    // Vertices in the order of their positions (x, then y, then z).
    const size_t nv = m_vertices.size();
    std::vector<int> order(nv);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [this](int a, int b)
              {
                  const Vector3D& p = m_vertices[size_t(a)].position;
                  const Vector3D& q = m_vertices[size_t(b)].position;
                  return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z < q.z;
              });
    // rank undoes order: vertices with x = 5, 1, 3 give order 1, 2, 0 and rank 2, 0, 1, so the
    // face (0, 1, 2) becomes (2, 0, 1).
    std::vector<int> rank(nv);
    mesh->set_vertex_count(long(nv));
    mesh->set_face_count(long(m_faces.size()));
    for (size_t k = 0; k < nv; ++k)
    {
        const Vertex3DS& v = m_vertices[size_t(order[k])];
        rank[size_t(order[k])] = int(k);
        mesh->ivector(long(k)) = v.position;
        mesh->set_parametric_coordinates(long(k), v.u, v.v);
    }
    for (size_t f = 0; f < m_faces.size(); ++f)
        for (short c = 0; c < 3; ++c)
            mesh->ivertex(long(f), c, rank[size_t(m_faces[f][size_t(c)])]);
    // Clones are added in the order of m_meshEntries, so an entry's place there serves as its
    // material index. There are no more entries than faces, 32,768 at most, so the index fits a
    // short.
    for (MatEntry* entry : m_meshEntries)
        if (auto* copy = g_cast<MatEntry>(entry->clone()))
            native->add_mat_entry(copy);
    for (size_t f = 0; f < m_faces.size(); ++f)
        if (MatEntry* entry = m_faceEntries[f])
            mesh->set_material_index(
                long(f), short(std::lower_bound(m_meshEntries.begin(), m_meshEntries.end(), entry) -
                               m_meshEntries.begin()));
    m_meshes.push_back(mesh);
    m_sources.push_back(m_source);
    m_vertices.clear();
    m_positions.clear();
    m_faces.clear();
    m_faceEntries.clear();
    m_meshEntries.clear();
    // Destroyed after the mesh has its clones; m_meshEntries and m_faceEntries, which pointed at
    // them, are already empty.
    for (auto& [shader, entry] : m_shaderEntries)
        GStreamable::destroy(entry);
    m_shaderEntries.clear();
}
