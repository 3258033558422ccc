/*
 * Draws one garden when the queue is played, which may be after its contents, area or mesh has
 * gone, so perform_draw() tests all three tracked pointers before it uses them.
 */
#include "scene3d/meshes/forests/Gardern_RQElement.h"

#include "render/GRenderer.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/meshes/RenderableMesh.h"

Gardern_RQElement::Gardern_RQElement(GardenerContents* contents, Area* area, RenderableMesh* mesh,
                                     RendererType type, unsigned flags, RQueueElement::Type kind)
    : RQueueElement(kind), m_contents(contents), m_area(area), m_mesh(mesh), m_rendererType(type),
      m_flags(flags)
{
}

Gardern_RQElement::~Gardern_RQElement() = default;

void Gardern_RQElement::perform_draw(GRenderer& renderer)
{
    GardenerContents* contents = m_contents.get();
    Area* area = m_area.get();
    RenderableMesh* mesh = m_mesh.get();
    if (!contents || !area || !mesh || get_type() == 0 || renderer.interrupted())
        return;
    // State bit 1 marks the mesh as shown; flEvenHidden waives only this test.
    if (!(m_flags & flEvenHidden) && !(mesh->get_state() & 1))
        return;
    // Must come before draw_garden(), which relies on the renderer being in the mesh's frame.
    renderer.setLocalCSMatrix(mesh->make_global());
    contents->draw_garden(renderer, m_rendererType, mesh, area);
}
