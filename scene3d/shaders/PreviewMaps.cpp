/*
 * Finds the picture or colour that stands for a material in a preview: OfMaterial asks OfShader
 * about the material itself, then about each shader it holds, and a picture of width 0 means that
 * nothing was found.
 */
#include "scene3d/shaders/PreviewMaps.h"

#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/TextureShader.h"

namespace PreviewMaps
{
PixelMap Plain(const RGB_Color& colour)
{
    PixelMap map(2, 2, AbstractImage::RGB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            map.set_pixel(x, y, colour);
    return map;
}

PixelMap OfShader(const Shader* shader)
{
    auto* s = const_cast<Shader*>(shader);
    // A texture shader without a picture does not end the search: it falls through, and OfMaterial
    // goes on to the next shader.
    if (auto* t = g_cast<TextureShader>(s))
        if (const PixelMap* picture = t->get_map())
            return *picture;
    if (auto* c = g_cast<ConstantColorShader>(s))
        return Plain(c->get_color());
    return PixelMap(0, 0, AbstractImage::RGBAlpha);
}

PixelMap OfMaterial(const Shader* material)
{
    if (!material)
        return PixelMap(0, 0, AbstractImage::RGBAlpha);
    if (PixelMap map = OfShader(material); map.get_width() > 0)
        return map;
    for (long i = 0; i < material->getCount(); ++i)
        if (PixelMap map = OfShader(material->at(i)); map.get_width() > 0)
            return map;
    return PixelMap(0, 0, AbstractImage::RGBAlpha);
}
} // namespace PreviewMaps
