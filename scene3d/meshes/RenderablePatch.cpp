/*
 * Draws four corners stored row by row, so 0-1 and 2-3 are opposite sides and 1-2 is the diagonal
 * that the outline leaves out. Both triangles read the caller's arrays directly, the second from
 * one element further on, so each array needs four entries.
 */
#include "scene3d/meshes/RenderablePatch.h"

#include "render/GRenderer.h"

// The two triangles wind in opposite senses, which does no harm because RenderableTriangle tests
// facing by the normals.
RenderablePatch::RenderablePatch(const Vector3D* positions, const Vector3D* normals,
                                 const Vector2D* coordinates, const RGB_Color& color,
                                 unsigned char flag)
    : m_positions(positions), m_normals(normals), m_coordinates(coordinates), m_color(color),
      m_first(positions, normals, coordinates, color, flag != 0, false),
      m_second(positions + 1, normals + 1, coordinates + 1, color, flag != 0, false)
{
}

RenderablePatch::~RenderablePatch() = default;

void RenderablePatch::draw(GRenderer& renderer, RendererType type)
{
    RenderableObject::draw(renderer, type);
    if (type == RendererType::Wireframe || type == RendererType::OpenGL)
    {
        const Vector3D* p = m_positions;
        renderer.putLine(p[0], p[1], m_color);
        renderer.putLine(p[2], p[3], m_color);
        renderer.putLine(p[0], p[2], m_color);
        renderer.putLine(p[3], p[1], m_color);
    }
    else if (type == RendererType::SoftwarePixel)
    {
        // The triangles shade with the patch's shaders, which stay the
        // patch's: lent for the drawing and taken back.
        for (RenderableTriangle* t : {&m_first, &m_second})
        {
            t->borrow_shaders(get_shaders());
            t->draw(renderer, type);
            t->borrow_shaders(nullptr);
        }
    }
}
