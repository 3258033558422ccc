#include "scene3d/areas/TextureContents.h"

#include "scene3d/shaders/Shader.h"

G_IMPLEMENT_RTTI(TextureContents, Contents)

namespace
{
const long kMaterialShader = 0;
}

TextureContents::TextureContents() : m_material(new Shader(kMaterialShader)) {}

TextureContents::~TextureContents()
{
    delete m_material;
}

void TextureContents::add_shader(Shader* layer)
{
    if (!m_material)
        m_material = new Shader(kMaterialShader);
    if (layer)
        m_material->insert(layer);
}
