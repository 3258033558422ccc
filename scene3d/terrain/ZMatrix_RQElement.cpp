/*
 * Plays one queued terrain draw: perform_draw fetches the terrain, leaves early if nothing is to
 * be drawn, and sets the XOR mode and local coordinates before drawing the surface and then the
 * trajectory.
 */
#include "scene3d/terrain/ZMatrix_RQElement.h"

#include "render/GRendererInputOutput.h"
#include "scene3d/terrain/ZMatrix.h"

ZMatrix_RQElement::ZMatrix_RQElement(ZMatrix* terrain, G3D_Object::RendererType type,
                                     unsigned flags, RQueueElement::Type kind)
    : G3D_RQElement(terrain, type, flags, kind), m_terrain(terrain)
{
}

ZMatrix_RQElement::~ZMatrix_RQElement() = default;

ZMatrix* ZMatrix_RQElement::terrain() const
{
    // The cast holds because the constructor takes only a ZMatrix; null stays null, and
    // perform_draw tests for it.
    return static_cast<ZMatrix*>(m_terrain.get());
}

void ZMatrix_RQElement::perform_draw(GRenderer& renderer)
{
    ZMatrix* t = terrain();
    if (!t || get_type() == 0 || renderer.interrupted() || (!(flags() & 2) && !t->is_shown()))
        return;
    if (GRendererInputOutput* io = renderer.getIO())
        io->set_XOR_mode((t->get_state() & 0x40) != 0);
    renderer.setLocalCSMatrix(t->make_global());
    t->draw_surface(renderer, renderer_type());
    if (t->draw_with_trajectory() && IsDrawnByOpenGL(renderer_type()))
        t->draw_trajectory(renderer);
}
