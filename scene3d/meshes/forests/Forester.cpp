/*
 * Finds the gardens below the forester's owner mesh, going through the mesh's areas to their
 * gardener contents, and either queues an element for each or draws it at once. The three entry
 * points share ForEachGarden() and differ in what they check first: queueing looks at the renderer
 * type, OpenGL drawing at the preview rule, and draw_forest() at the type and, for types drawn by
 * OpenGL, the preview rule too. Meshes reach the drawing through the hooks object installed here.
 */
#include "scene3d/meshes/forests/Forester.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/RenderingQueue.h"
#include "scene3d/areas/Area.h"
#include "scene3d/meshes/MeshForestHooks.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/forests/Gardern_RQElement.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/selection/ObjectSelector.h"

G3D_IMPLEMENT_ANIMATABLE_META(Forester, G3D_Object, &::G3DStreamBuilder<Forester>)

G3D_Object::RendererType Forester::MaxTypeForRendering = RendererType::BoundingBoxes;

namespace
{
// The meshes' side of their forests.
class ForestsForMeshes final : public MeshForestHooks
{
public:
    Forester* forest_of(G3D_Object* object) override { return g_cast<Forester>(object); }
    void draw_forest(Forester& forest, GRenderer& renderer, RendererType type) override
    {
        forest.draw_forest(renderer, type);
    }
    void gl_draw_forest(Forester& forest, GRenderer& renderer) override
    {
        forest.gl_draw_forest(renderer);
    }
};
ForestsForMeshes gForestsForMeshes;
// Defined after the hooks object, so that object is already constructed when its address is handed
// over.
GModuleCtor gInstallForestsForMeshes([] { MeshForestHooks::Install(&gForestsForMeshes); });

// Calls f(contents, area) for every gardener contents of every shown area,
// until the renderer is interrupted.
template <class F> void ForEachGarden(AreaCollection* areas, GRenderer& renderer, F f)
{
    if (!areas)
        return;
    for (long i = 0; i < areas->getCount(); ++i)
    {
        Area* area = areas->area_at(int(i));
        if (!area || area->get_hidden_state())
            continue;
        for (long j = 0; j < area->get_contents_count(); ++j)
        {
            // Asked before each contents and not just once per area, so an interruption also takes
            // effect inside a long area.
            if (renderer.interrupted())
                return;
            if (auto* garden = g_cast<GardenerContents>(area->get_contents(int(j))))
                f(garden, area);
        }
    }
}
} // namespace

Forester::Forester()
{
    set_label("Forester");
    auxiliary(true);
}

Forester::Forester(const Forester& other) : G3D_Object(other) {}

Forester::~Forester() = default;

RenderableMesh* Forester::mesh() const
{
    // Looked up on each call and not stored, so the answer follows the present owner; null when
    // that is no mesh.
    return g_cast<RenderableMesh>(get_owner());
}

bool Forester::PreviewAllowed()
{
    const int mode = ObjectSelector::Get()->get_draw_mode();
    // The limit is inclusive: 110 passes and 109 does not.
    return mode != 1 && mode != 3 && GRenderer::GetAdaptiveLOD() >= 110;
}

void Forester::collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer,
                                        RendererType type, unsigned flags)
{
    RenderableMesh* m = mesh();
    if (type < MaxTypeForRendering || !m)
        return;
    ForEachGarden(m->get_areas_list(), renderer,
                  [&](GardenerContents* garden, Area* area)
                  {
                      queue.insert_element(new Gardern_RQElement(garden, area, m, type, flags,
                                                                 garden->isTranslucent() ? 3 : 2));
                  });
}

void Forester::draw_forest(GRenderer& renderer, RendererType type)
{
    RenderableMesh* m = mesh();
    // Example: Wireframe at a level of detail of 109 draws nothing, while SoftwareVertex draws
    // even at 0, since the preview rule is not asked for it.
    if (type < MaxTypeForRendering || !m || (IsDrawnByOpenGL(type) && !PreviewAllowed()))
        return;
    ForEachGarden(m->get_areas_list(), renderer,
                  [&](GardenerContents* garden, Area* area)
                  { garden->draw_garden(renderer, type, m, area); });
}

void Forester::gl_draw_forest(GRenderer& renderer)
{
    RenderableMesh* m = mesh();
    if (!m || !PreviewAllowed())
        return;
    ForEachGarden(m->get_areas_list(), renderer,
                  [&](GardenerContents* garden, Area* area)
                  { garden->gl_draw_garden(renderer, m, area); });
}

void Forester::write(opstream& os)
{
    os.writeByte(2);
    G3D_Object::write(os);
}

void Forester::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    is.check();
    if (v > 2)
        throw OldVersionOfClass_Exception(v, "Forester");
    G3D_Object::read(is);
    // The old tail must be consumed, or whatever follows in the stream would be read from the
    // wrong place. Version 0 has two pointers, the embedded area record and a pointer; version 1
    // has one pointer before the record instead of two.
    if (v <= 1)
    {
        // The areas were once kept here: read and dropped.
        if (v == 0)
            DropStreamablePointer(is);
        DropStreamablePointer(is);
        AreaCollectionVersion old;
        is.readStreamable(&old);
        DropStreamablePointer(is);
    }
    is.check();
    // Set after the object's part, which may have brought back a cleared flag.
    auxiliary(true);
}
