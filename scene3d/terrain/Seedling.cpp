/*
 * Places single objects on a mesh surface, makes them one at a time for a seeding pass, and draws
 * a whole pass of them. A generator makes a seedling, settling gives it its root on the surface,
 * and a garden takes ownership and numbers it. Drawing walks the garden from its last seedling to
 * its first. It draws nothing once the contents is gone, because the seedlings hold bare pointers
 * to that contents.
 */
#include "scene3d/terrain/Seedling.h"

#include "gui/dialogs/MsgBox.h"
#include "math/GBox.h"
#include "render/GRenderer.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <utility>

namespace
{
const unsigned kDestroyGardenText = 12107;
const unsigned kObjectsInAreaText = 12109;
const double kSeedlingBoxWidth = 0.01;
} // namespace

Seedling::~Seedling() = default;

void Seedling::settle(RenderableMesh* mesh, const Vector2D& point)
{
    m_mesh = mesh;
    if (!mesh)
        return;
    m_point = point;
    Vector3D normal;
    mesh->get_pos_and_norm(float(point.x), float(point.y), m_root, normal, false);
}

double Seedling::getHeight()
{
    return m_contents ? m_contents->getWireframeHeight() : 0.0;
}

// Other renderer types draw nothing here. The green fallback goes with a seedling without
// contents, whose height is 0 unless a subclass overrides it.
void Seedling::draw(GRenderer& renderer, RendererType type)
{
    if (type != RendererType::BoundingBoxes && type != RendererType::Wireframe)
        return;
    const RGB_Color color = m_contents ? m_contents->getWireframeColor() : RGB_Color(0, 128, 0);
    renderer.putLine(m_root, m_root + Vector3D(0, 0, getHeight()), color);
}

GBox Seedling::bounding_box(G3D_Object*, const Matrix3D&)
{
    return GBox(m_root, Vector3D(kSeedlingBoxWidth, 0, 0), Vector3D(0, kSeedlingBoxWidth, 0),
                Vector3D(0, 0, getHeight()));
}

SeedlingGenerator::~SeedlingGenerator() = default;

// The base never returns null and its do_next does nothing, so a loop over get_next needs its own
// end condition.
Seedling* SeedlingGenerator::current()
{
    return new Seedling(m_contents);
}

Garden::Garden(RenderableMesh* mesh, GardenerContents* contents)
    : m_mesh(mesh), m_contents(contents)
{
}

Garden::~Garden()
{
    if (m_seedlings.empty())
        return;
    MsgBox::put_information("%s", GString(g_h3DModule, kDestroyGardenText).c_str());
    // Cleared by hand so that the seedlings go while the message still stands; the vector's own
    // destructor would run after the body, when the line has been reset.
    m_seedlings.clear();
    MsgBox::put_information();
}

void Garden::set_mesh(RenderableMesh* mesh)
{
    m_mesh = mesh;
}

RenderableMesh* Garden::get_mesh() const
{
    // The cast holds because the constructor and set_mesh, which both take a RenderableMesh, are
    // what fill the pointer.
    return static_cast<RenderableMesh*>(m_mesh.get());
}

void Garden::insertSeedling(Seedling* seedling)
{
    // Set before the append, so the index equals the seedling's position: the first gets 0. The
    // pointer must not be null.
    seedling->set_index(get_seedlings_count());
    m_seedlings.emplace_back(seedling);
}

bool Garden::contents_alive()
{
    // A garden outlives its contents only in the hands of its drawers,
    // which let it go (and its seedlings with it) when they end.
    return m_contents.get() != nullptr;
}

void Garden::gl_draw(GRenderer& renderer)
{
    if (!contents_alive() || renderer.interrupted() || m_seedlings.empty())
        return;
    RenderingProgress progress(GString(g_h3DModule, kObjectsInAreaText), &renderer);
    const size_t count = m_seedlings.size();
    for (size_t drawn = 0; drawn < count; ++drawn)
    {
        // The count is above 0 here, so the division holds; four seedlings report 0, 0.25, 0.5 and
        // 0.75.
        progress.info(double(drawn) / double(count));
        m_seedlings[count - 1 - drawn]->gl_draw(renderer);
    }
}

void Garden::draw(GRenderer& renderer, RendererType type)
{
    if (!contents_alive() || m_seedlings.empty())
        return;
    auto* contents = static_cast<GardenerContents*>(m_contents.get());
    if (int(type) > 2)
    {
        RenderableMesh* mesh = get_mesh();
        if (mesh && mesh->rendering_for_shadow_map(renderer, type) && !contents->cast_shadow())
            return;
        if (EnvironMapShader::Busy.load() && !contents->get_draw_in_reflections())
            return;
    }
    // Drawn from the end: sorted, the farthest first. Without a pixel sink
    // there are no depths, and the garden's order stands.
    std::vector<Seedling*> order;
    // Sorting works on a local list of pointers, so the garden itself stays unchanged while
    // several threads draw it.
    order.reserve(m_seedlings.size());
    for (const std::unique_ptr<Seedling>& s : m_seedlings)
        order.push_back(s.get());
    if (contents->must_be_sorted(type) && renderer.getIO())
    {
        std::vector<std::pair<double, Seedling*>> depths;
        depths.reserve(order.size());
        for (Seedling* s : order)
            depths.emplace_back(renderer.getDepth(s->getRoot()), s);
        // Ascending depth, read backwards by the loop below: depths 3, 9, 5 become 3, 5, 9 and are
        // drawn 9, 5, 3. Each depth is computed once, before the sort.
        std::stable_sort(depths.begin(), depths.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < depths.size(); ++i)
            order[i] = depths[i].second;
    }
    if (renderer.interrupted())
        return;
    RenderingProgress progress(GString(g_h3DModule, kObjectsInAreaText), &renderer);
    const size_t count = order.size();
    for (size_t drawn = 0; drawn < count; ++drawn)
    {
        if (int(type) >= int(RendererType::Wireframe))
            progress.info(double(drawn) / double(count));
        order[count - 1 - drawn]->draw(renderer, type);
    }
}
