// The pictures the OpenGL previews colour a surface with: its material's
// texture picture or constant colour, uploaded as a texture of its own.
#pragma once

#include "image/PixelMap.h"
#include "scene3d/module/Forward.h"

class RGB_Color;

namespace PreviewMaps
{
/// A 2 x 2 picture of one colour.
PixelMap Plain(const RGB_Color& colour);
/// The picture of a texture shader, or the colour of a constant-colour
/// shader; an empty picture for any other shader.
PixelMap OfShader(const Shader* shader);
/// The picture of the first texture shader, or the colour of the first
/// constant-colour shader, among the material and the shaders it holds;
/// an empty picture when it holds neither.
PixelMap OfMaterial(const Shader* material);
} // namespace PreviewMaps
