/*
 * Keeps a polygon mesh as lists of vertices, normals, faces and edges, and draws it through the
 * general renderer or through OpenGL. Geometry arrives as a RawMeshBlock: append_lists adds its
 * lists, derives edges and box from them and marks the OpenGL data dirty, and append_geometry adds
 * the label, a default shader and the footprint update. take_geometry empties the lists before
 * that. Faces refer to vertices and normals by index, so these lists must change together.
 */
#include "scene3d/meshes/poly/PolyMesh.h"

#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/SelectorServices.h"
#include "scene3d/meshes/poly/PolyMeshFootprintHooks.h"
#include "scene3d/meshes/poly/PolyMeshUpdates.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/PreviewMaps.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <vector>

G3D_IMPLEMENT_ANIMATABLE_META(PolyMesh, RenderableObject, &::G3DStreamBuilder<PolyMesh>)

namespace
{
constexpr uint8_t kVersion = 0;
/// Lists longer than this grow by a quarter of their length.
constexpr long kOptimizedLength = 512;

template <class T> void Append(TGVector<T>& to, const TGVector<T>& from)
{
    to.reserve(to.getCount() + from.getCount());
    for (const T& item : from)
        to.append(item);
}

} // namespace

PolyMesh::PolyMesh()
    : m_vertices(RawMeshBlock::kListStep), m_normals(RawMeshBlock::kListStep),
      m_polygons(RawMeshBlock::kListStep), m_edges(RawMeshBlock::kListStep)
{
}

PolyMesh::PolyMesh(const PolyMesh& other)
    : RenderableObject(other), m_box(other.m_box), m_vertices(other.m_vertices),
      m_normals(other.m_normals), m_polygons(other.m_polygons), m_edges(other.m_edges),
      m_back_face_culling(other.m_back_face_culling),
      m_terrain_modification(other.m_terrain_modification)
{
}

PolyMesh::PolyMesh(StreamableInit init)
    : RenderableObject(init), m_vertices(RawMeshBlock::kListStep),
      m_normals(RawMeshBlock::kListStep), m_polygons(RawMeshBlock::kListStep),
      m_edges(RawMeshBlock::kListStep)
{
}

PolyMesh::~PolyMesh()
{
    // PolyMeshUpdates is handed meshes by reference, so it must drop this one before the object
    // goes.
    PolyMeshUpdates::Forget(*this);
}

bool PolyMesh::is_alike(const PolyMesh& other) const
{
    // Only the list lengths are compared, not the positions or the indices of the faces.
    return m_vertices.getCount() == other.m_vertices.getCount() &&
           m_normals.getCount() == other.m_normals.getCount() &&
           m_polygons.getCount() == other.m_polygons.getCount() &&
           m_edges.getCount() == other.m_edges.getCount();
}

void PolyMesh::update_box()
{
    // Without vertices there is no point to start from, and the previous box stays.
    if (m_vertices.isEmpty())
        return;
    // Starting at the first vertex and not at the origin keeps the box tight: x values 5 and 8
    // give 5 to 8, not 0 to 8.
    GBasicBox box(m_vertices[0], m_vertices[0]);
    for (const Vector3D& v : m_vertices)
        box.add_point(v);
    m_box = GBox(box);
}

void PolyMesh::update_edges()
{
    // Collected anew from all faces, so faces that were there before an append are covered too.
    const std::vector<EdgeData> edges = CollectEdges(m_polygons);
    m_edges.clear();
    m_edges.reserve(long(edges.size()));
    for (const EdgeData& e : edges)
        m_edges.TGVector<EdgeData>::append(e); // already in order and unique
}

void PolyMesh::reset_data()
{
    m_vertices.setCount(0);
    m_normals.setCount(0);
    m_polygons.setCount(0);
    m_edges.setCount(0);
    gl_set_dirty();
    // Called after the lists are emptied, so the hooks find a mesh without geometry. Get may
    // return null, in which case nobody is told.
    if (m_terrain_modification > 0)
        if (PolyMeshFootprintHooks* footprints = PolyMeshFootprintHooks::Get())
            footprints->mark_changed(*this);
}

void PolyMesh::interpolate(const PolyMesh& a, const PolyMesh& b, double t)
{
    // Built aside first: this mesh may be one of the two.
    RawMeshBlock blend;
    // A refused blend returns before reset_data, so the mesh keeps its geometry.
    if (!RawMeshBlock::Blend(a.lists(), b.lists(), t, blend))
        return;
    reset_data();
    // Goes past append_geometry on purpose of effect: label, shaders and footprint are not touched
    // by an interpolation.
    append_lists(blend);
}

void PolyMesh::optimize_deltas()
{
    auto optimize = [](auto& list)
    {
        // A list of 2000 items gets a step of 500; one of 512 or fewer keeps the step it has.
        if (list.getCount() > kOptimizedLength)
            list.setDelta(list.getCount() / 4);
    };
    optimize(m_vertices);
    optimize(m_normals);
    optimize(m_polygons);
    optimize(m_edges);
}

void PolyMesh::set_list_room(long room, long step)
{
    auto set = [&](auto& list)
    {
        list.reserve(room);
        list.setDelta(step);
    };
    set(m_vertices);
    set(m_normals);
    set(m_polygons);
    set(m_edges);
}

void PolyMesh::update_fooptrints()
{
    if (PolyMeshFootprintHooks* footprints = PolyMeshFootprintHooks::Get())
        footprints->update(*this);
}

void PolyMesh::read_raw_data(ipstream& is)
{
    // The block is read whole before the mesh is touched, so an exception from the stream leaves
    // the lists as they were.
    RawMeshBlock block;
    block.read(is);
    append_geometry(block);
}

void PolyMesh::write_raw_data(opstream& os)
{
    // Edges are not written, because append_lists rebuilds them from the faces on reading.
    RawMeshBlock::Write(os, get_label(), m_vertices, m_normals, m_polygons);
}

void PolyMesh::take_geometry(const RawMeshBlock& block)
{
    reset_data();
    append_geometry(block);
}

void PolyMesh::append_lists(const RawMeshBlock& block)
{
    Append(m_vertices, block.vertices);
    Append(m_normals, block.normals);
    Append(m_polygons, block.polygons);
    // Edges and box are derived from the complete lists, so both calls must follow the three
    // appends.
    update_edges();
    update_box();
    gl_set_dirty();
}

void PolyMesh::append_geometry(const RawMeshBlock& block)
{
    if (block.label != GString(get_label()))
        set_label(block.label.c_str());
    append_lists(block);
    // A mesh that already has shaders keeps them, so reloading its geometry does not replace its
    // material.
    if (!get_shaders())
        new_shaders(new Shader(Shader::MaterialShader, nullptr), true);
    update_fooptrints();
}

void PolyMesh::draw(GRenderer& renderer, RendererType type)
{
    if (type == RendererType::BoundingBoxes)
    {
        G3D_Object::draw(renderer, type);
        return;
    }
    if (type == RendererType::Skeleton || type == RendererType::Wireframe)
    {
        // The edges in the mesh's colour as the selector gives it (its own
        // line colour, else its class's); nothing when the selector draws
        // it otherwise.
        RGB_Color color;
        if (!SelectorServices::Get()->get_color(color, this))
            return;
        // An edge shared by faces stands in the list once, so two triangles with a common side
        // give 5 lines, not 6.
        for (const EdgeData& e : m_edges)
            renderer.putLine(m_vertices[e.m_first], m_vertices[e.m_second], color);
        return;
    }
    if (IsSoftware(type) && !must_render(renderer, type))
        return;
    if (!renderer.isBoxVisible(m_box))
        return;
    // The box test above is the cheap one; this looks at the vertices themselves and also tells
    // whether clipping can be spared.
    const GClippedSphereType seen =
        RendererGlobals::checkVertices(int(m_vertices.getCount()), m_vertices.data(), renderer);
    if (seen == GClippedSphereOutside)
        return;
    // Anything other than wholly inside is clipped, polygon by polygon.
    const bool clip = seen != GClippedSphereInside;
    const bool cull = m_back_face_culling && renderer.getIO();
    begin_render(renderer, true);
    GRenderablePolygon polygon;
    // The polygon is reused from face to face. Copying these defaults over a corner first keeps
    // values of the previous face from staying in fields not set below.
    const SurfaceLocalParameters fresh;
    for (const PolygonData& face : m_polygons)
    {
        // Leaves the loop and not the method, so that end_render still closes begin_render.
        if (renderer.interrupted())
            break;
        const long n = face.corners();
        if (n < 3)
            continue; // no area
        if (cull)
        {
            // A face is dropped only when the product is negative at all its corners. With -0.2,
            // 0.1 and -0.3 the loop stops at the second corner and the face is drawn; a product of
            // 0 counts as facing too.
            bool facing = false;
            for (long k = 0; k < n && !facing; ++k)
                facing = (face.m_normal &
                          renderer.fromLocalPointToEye(m_vertices[face.m_vertex_indices[k]])) >= 0;
            if (!facing)
                continue;
        }
        polygon.setCount(n);
        for (long k = 0; k < n; ++k)
        {
            SurfaceLocalParameters& s = *polygon.at(k);
            s = fresh;
            const Vector2D& uv = face.m_texture_coordinates[k];
            // Positions and normals have separate index lists, so faces can share a vertex and
            // still differ in normal there. Texture coordinates are stored per corner and need no
            // index.
            s.position = m_vertices[face.m_vertex_indices[k]];
            s.normal = m_normals[face.m_normal_indices[k]];
            s.u = float(uv.x);
            s.v = float(uv.y);
            // The tangents are fixed axes, the same for all faces, and do not follow the texture
            // coordinates.
            s.dPdu = Vector3D(1, 0, 0);
            s.dPdv = Vector3D(0, 1, 0);
        }
        renderer.putPolygon(polygon, clip, GRenderer::kBothSides);
    }
    end_render(renderer);
}

namespace
{
/// The colour of a mesh whose material gives none.
constexpr unsigned char kNoMaterialGrey = 160;
} // namespace

void PolyMesh::gl_init_material(GRenderer& renderer)
{
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (!gl)
        return;
    // The name is kept between calls and replaced only when OpenGL no longer knows it as a
    // texture.
    if (!m_textureName || !OpenGLRenderer::is_texture(m_textureName))
        gl->gen_texture_uid(1, &m_textureName);
    gl->bind_texture(m_textureName);
    PixelMap map = PreviewMaps::OfMaterial(get_shaders());
    // A map of width 0 means the material gave no picture, so a plain grey one stands in.
    if (map.get_width() == 0)
        map = PreviewMaps::Plain(RGB_Color(kNoMaterialGrey, kNoMaterialGrey, kNoMaterialGrey));
    gl->setTexture(map, OpenGLRenderer::gModulate);
}

void PolyMesh::gl_draw(GRenderer& renderer)
{
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (!gl)
        return;
    // The faces carry the texture of the material, which the lit surface
    // modulates; without it they would take the colour last given.
    if (m_textureName)
        gl->bind_texture(m_textureName);
    GRenderablePolygon polygon;
    const SurfaceLocalParameters fresh;
    // Unlike draw, this loop does no visibility test, culling or check for interruption of its
    // own.
    for (const PolygonData& face : m_polygons)
    {
        const long n = face.corners();
        if (n < 3)
            continue;
        polygon.setCount(n);
        for (long k = 0; k < n; ++k)
        {
            SurfaceLocalParameters& s = *polygon.at(k);
            s = fresh;
            const Vector2D& uv = face.m_texture_coordinates[k];
            s.position = m_vertices[face.m_vertex_indices[k]];
            s.normal = m_normals[face.m_normal_indices[k]];
            s.u = float(uv.x);
            s.v = float(uv.y);
        }
        gl->putPolygon(polygon, OpenGLRenderer::kTextured, OpenGLRenderer::kPolygons);
    }
}

void PolyMesh::write(opstream& os)
{
    os.writeByte(kVersion);
    RenderableObject::write(os);
    // The same block layout that read_raw_data takes in, placed between the base object and this
    // class's two settings; read depends on this order.
    write_raw_data(os);
    os.writeByte(m_back_face_culling ? 1 : 0);
    os.writeDWord(uint32_t(m_terrain_modification));
}

void PolyMesh::read(ipstream& is)
{
    is.readByte(); // only version 0 exists; any is read alike
    RenderableObject::read(is);
    // The base object is read first, so any shaders it restores are in place when append_geometry
    // decides whether to add a default one.
    read_raw_data(is);
    m_back_face_culling = is.readByte() != 0;
    // The cast restores negative values: -1 is written as 4294967295 and comes back as -1.
    m_terrain_modification = int32_t(is.readDWord());
    is.check();
    // The footprint follows the value read after the block.
    update_fooptrints();
}
