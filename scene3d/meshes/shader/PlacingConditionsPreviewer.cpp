/*
 * Draws the edges of another mesh as lines and picks the colour of a line by testing the vertices
 * at its two ends. The drawing method hands both colours to a walk over faces or a walk over grid
 * lines, depending on the kind of mesh, and both walks put their question to
 * CheckPlacingConditions. That test answers either from the held outline and conditions or from
 * the SelectContents hook. The target is held weakly and may go away between calls, so the entry
 * points fetch it again and test it for null.
 */
#include "scene3d/meshes/shader/PlacingConditionsPreviewer.h"

#include "scene3d/meshes/shader/MeshShader.h"

#include "math/GBox.h"
#include "render/GRenderer.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/Shader.h"

#include <memory>

G3D_IMPLEMENT_ANIMATABLE_META(PlacingConditionsPreviewer, RenderableMesh,
                              &::G3DStreamBuilder<PlacingConditionsPreviewer>)

TextureContents* (*PlacingConditionsPreviewer::SelectContents)(Shader*, GRenderer&, const Vector3D&,
                                                               const Vector3D&, float,
                                                               float) = nullptr;
bool (*PlacingConditionsPreviewer::FaceEdgeVisible)(RenderableMesh*, long, int) = nullptr;

namespace
{
// The responder option that keeps the previewer out of the editing tools.
const unsigned long kPreviewOption = 0x1000;
// The highlight: entry 14 of the responders' palette.
const long kHighlightEntry = 14;
// How many faces are drawn between looks at the interruption flag.
const long kFacesPerCheck = 128;
} // namespace

PlacingConditionsPreviewer::PlacingConditionsPreviewer() = default;

// The mesh shader is looked up once, here; a material given to the mesh afterwards does not change
// m_meshShader.
PlacingConditionsPreviewer::PlacingConditionsPreviewer(RenderableMesh* mesh, Area* area,
                                                       const PlacingConditions& conditions,
                                                       Contents* contents)
    : m_area(area), m_contents(contents), m_mesh(mesh), m_meshShader(MeshShader::Of(mesh)),
      m_conditions(conditions)
{
    set_options(kPreviewOption, true);
    m_forPreview = 1;
    // Drawn in a preview window outside any scene: displayed, so that its
    // colours are not those of the background.
    GResponder::set_state(sfVisible, 1);
}

// The copy points at the same mesh, area and contents but has its own conditions member, so
// replacing the conditions of one previewer leaves the other as it was.
PlacingConditionsPreviewer::PlacingConditionsPreviewer(const PlacingConditionsPreviewer& other)
    : RenderableMesh(other), m_area(other.m_area), m_contents(other.m_contents),
      m_mesh(other.m_mesh), m_meshShader(other.m_meshShader), m_conditions(other.m_conditions)
{
}

PlacingConditionsPreviewer::PlacingConditionsPreviewer(StreamableInit init) : RenderableMesh(init)
{
}

PlacingConditionsPreviewer::~PlacingConditionsPreviewer() = default;

// The pointer is untyped, so the cast relies on m_meshShader holding nothing but a MeshShader or
// null, as the constructors ensure.
Shader* PlacingConditionsPreviewer::mesh_shader() const
{
    return static_cast<Shader*>(m_meshShader.get());
}

int PlacingConditionsPreviewer::CheckPlacingConditions(GRenderer& renderer, long vertex)
{
    RenderableMesh* mesh = m_mesh.get();
    if (!mesh)
        return 0;
    const Vector3D position = mesh->get_vertex(vertex);
    const Vector3D normal = mesh->get_normal(vertex);
    float s = 0, t = 0;
    mesh->get_parametric_coordinates(vertex, s, t);
    Contents* contents = m_contents.get();
    Shader* shader = mesh_shader();
    // Without contents, a mesh shader or the hook there is nobody to ask for a choice, so the
    // previewer's own outline and conditions decide.
    if (!contents || !shader || !SelectContents)
    {
        // With no area, or an area without a region, the outline test is skipped and the whole
        // mesh counts as inside.
        if (auto* area = static_cast<Area*>(m_area.get()); area && area->get_region())
        {
            // The region makes a new array at each call, so it is owned here and freed on return;
            // this happens for each vertex tested.
            std::unique_ptr<PointArray> outline(area->get_region()->get_point_array());
            if (!outline->contains(s, t))
                return 0;
        }
        // The answer of valid is passed on as it is, so callers should test it for non-zero and
        // not compare it with 1.
        return m_conditions.m_Ignore ? 1 : m_conditions.valid(position, normal);
    }
    auto* flora = g_cast<FloraContents>(contents);
    if (!flora)
        return 0;
    // The choice is compared by identity. When nothing is chosen the null result cannot match, as
    // flora is not null here, so the vertex stays plain. The previewer's own m_conditions play no
    // part on this path.
    return SelectContents(shader, renderer, position, normal, s, t) == flora ? 1 : 0;
}

GBox PlacingConditionsPreviewer::bounding_box()
{
    RenderableMesh* mesh = m_mesh.get();
    if (!mesh)
        return GBox(Vector3D(0, 0, 0), Vector3D(0, 0, 0), Vector3D(0, 0, 0), Vector3D(0, 0, 0));
    // The previewer reports no vertices of its own, so the box has to be measured over those of
    // the target.
    GBasicBox box;
    for (long i = 0; i < mesh->get_vertices_count(); ++i)
        box.add_point(mesh->get_vertex(i));
    return GBox(box);
}

void PlacingConditionsPreviewer::draw_faces(GRenderer& renderer, const RGB_Color& plain,
                                            const RGB_Color& highlight)
{
    RenderableMesh* mesh = m_mesh.get();
    for (long face = mesh->get_faces_count() - 1; face >= 0; --face)
    {
        // Faces run from last to first and the flag is read at multiples of 128: with 300 faces it
        // is read at 256, 128 and 0.
        if (face % kFacesPerCheck == 0 && renderer.interrupted())
            return;
        long v[3];
        if (!mesh->get_face(face, v, 3))
            continue;
        for (int e = 0; e < 3; ++e)
        {
            const long a = v[e], b = v[(e + 1) % 3];
            // Two neighbours wound alike run their shared edge in opposite directions, so taking
            // just the rising direction draws it once. Face (2, 5, 7) draws 2-5 and 5-7 but not
            // 7-2.
            if (a >= b || (FaceEdgeVisible && !FaceEdgeVisible(mesh, face, e)))
                continue;
            // The second vertex is not tested when the first one fails.
            const bool both =
                CheckPlacingConditions(renderer, a) && CheckPlacingConditions(renderer, b);
            renderer.putLine(mesh->get_vertex(a), mesh->get_vertex(b), both ? highlight : plain);
        }
    }
}

void PlacingConditionsPreviewer::draw_grid(GRenderer& renderer, const RGB_Color& plain,
                                           const RGB_Color& highlight)
{
    // The cast is not checked here because draw calls this method just after the same cast has
    // succeeded.
    auto* grid = g_cast<ParametricMesh>(m_mesh.get());
    const long nu = grid->get_nu();
    WalkGridLines(
        *grid,
        [&](unsigned short u0, unsigned short v0, unsigned short u1, unsigned short v1)
        {
            // Vertices are numbered row by row along u: with nu = 5, grid place (2, 3) is vertex 2
            // + 5 * 3 = 17.
            const long a = u0 + nu * v0, b = u1 + nu * v1;
            const bool both =
                CheckPlacingConditions(renderer, a) && CheckPlacingConditions(renderer, b);
            renderer.putLine(grid->get_vertex(a), grid->get_vertex(b), both ? highlight : plain);
            return true;
        },
        [&] { return !renderer.interrupted(); });
}

void PlacingConditionsPreviewer::draw(GRenderer& renderer, RendererType type)
{
    RenderableMesh* mesh = m_mesh.get();
    if (!mesh)
        return;
    Shader* shader = mesh_shader();
    // Must come before the edges are walked, since for flora contents the vertex answers come from
    // the mesh shader.
    if (shader && g_cast<FloraContents>(m_contents.get()))
        shader->prepare_to_draw(this, renderer);
    const RGB_Color plain = get_pal();
    const RGB_Color highlight = get_pal(kHighlightEntry);
    // The class is asked for by name and tested first; a mesh of neither kind gets no wire frame,
    // just the base class drawing below.
    if (mesh->isKindOf("Emulated3DSMesh"))
        draw_faces(renderer, plain, highlight);
    else if (g_cast<ParametricMesh>(mesh))
        draw_grid(renderer, plain, highlight);
    RenderableMesh::draw(renderer, type);
}
