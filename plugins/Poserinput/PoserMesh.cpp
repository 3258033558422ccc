/*
 * Shows animation frames by redirecting the mesh's vertex and normal pointers into a record held
 * by its track. Applying a key loads the record and passes it to SetAnimatableData; storing a key
 * copies the present arrays out through GetAnimatableData. The own pointers are kept aside while a
 * record is shown and must be back in place before the base class reads new arrays or is
 * destroyed.
 */
#include "plugins/Poserinput/PoserMesh.h"

#include "base/pstream.h"
#include "plugins/Poserinput/PoserModule.h"
#include "render/OpenGLRenderer.h"

#include <utility>

G_IMPLEMENT_META(Poser::PoserMesh, Emulated3DSMesh, &g_hPoserinputModule)

PoserMeshTrack::PoserMeshTrack(Poser::PoserMesh& mesh) : PoserAnimationTrack(mesh), m_mesh(mesh) {}

void PoserMeshTrack::apply_to_object(const GIOAnimatableParameter& key)
{
    // The shown record stays whole until the next one is loaded.
    if (!load_param(const_cast<GIOAnimatableParameter&>(key), &m_loaded))
        return;
    // The record type declares copies but no move, so this swap copies and may reallocate the
    // vectors the mesh points into. SetAnimatableData must follow at once: it sets new pointers or
    // returns to the own arrays.
    std::swap(m_apply, m_loaded);
    m_mesh.SetAnimatableData(m_apply);
}

void PoserMeshTrack::read_from_object(GIOAnimatableParameter& key)
{
    m_mesh.GetAnimatableData(m_take);
    save_param(key, &m_take);
}

namespace Poser
{
namespace
{
constexpr uint8_t kMeshVersion = 0;
} // namespace

PoserMesh::PoserMesh() : m_track(*this) {}

PoserMesh::~PoserMesh()
{
    // The track's records die before the base class part, which would otherwise be left with
    // pointers into them.
    show_own_arrays();
}

bool PoserMesh::GetAnimatableData(PoserAnimatableData& data)
{
    data.resize(size_t(n_vertices()), size_t(get_normals_count()));
    for (long v = 0; v < n_vertices(); ++v)
        data.vertices[size_t(v)] = m_vertices[v];
    for (long n = 0; n < get_normals_count(); ++n)
        data.normals[size_t(n)] = m_vnormals[n];
    return true;
}

bool PoserMesh::SetAnimatableData(PoserAnimatableData& data)
{
    // Only the change from own to record saves the pointers; on a second record in a row they
    // would be the first record's, and the own arrays would be lost.
    if (!m_displaying)
    {
        m_ownVertices = m_vertices;
        m_ownNormals = m_vnormals;
    }
    if (data.vertices.size() != size_t(n_vertices()) ||
        data.normals.size() != size_t(get_normals_count()))
    {
        show_own_arrays();
        return false;
    }
    m_vertices = data.vertices.empty() ? nullptr : data.vertices.data();
    m_vnormals = data.normals.empty() ? nullptr : data.normals.data();
    m_displaying = true;
    shape_changed();
    return true;
}

void PoserMesh::show_own_arrays()
{
    if (!m_displaying)
        return;
    m_vertices = m_ownVertices;
    m_vnormals = m_ownNormals;
    m_displaying = false;
    shape_changed();
}

void PoserMesh::shape_changed()
{
    free_normals();
    calculate_bounding_box();
    gl_invalidate_lists();
}

void PoserMesh::write(opstream& os)
{
    // A project keeps the own shape, whichever frame is shown.
    const bool shown = m_displaying;
    // Only pointers change hands, and they are restored before the track is written, so no
    // shape_changed is needed.
    Vector3D* const vertices = m_vertices;
    Vector3D* const normals = m_vnormals;
    if (shown)
    {
        m_vertices = m_ownVertices;
        m_vnormals = m_ownNormals;
    }
    os.writeByte(kMeshVersion);
    Emulated3DSMesh::write(os);
    if (shown)
    {
        m_vertices = vertices;
        m_vnormals = normals;
    }
    os << m_track;
}

void PoserMesh::read(ipstream& is)
{
    // The base class must read into the mesh's own arrays, not into a track record.
    show_own_arrays();
    is.readByte();
    Emulated3DSMesh::read(is);
    is >> m_track;
}

void PoserMesh::gl_init_material(GRenderer& renderer)
{
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (!gl)
        return;
    // No texture names at all also counts as lost, so a first call builds them.
    bool lost = gl_texture_names().empty();
    for (unsigned name : gl_texture_names())
        lost = lost || !OpenGLRenderer::is_texture(name);
    if (gl->need_recalculate_list() || lost)
        Emulated3DSMesh::gl_init_material(renderer);
}
} // namespace Poser
