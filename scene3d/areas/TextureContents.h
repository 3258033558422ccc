// TextureContents: area contents that put a material on the surface an
// area covers. What the meshes need of it: its material, a collection of
// shader layers. Weights, shading, conditions and the record join this
// class later.
#pragma once

#include "scene3d/areas/Contents.h"

class Shader;

class TextureContents : public Contents
{
public:
    /// With a new empty material.
    TextureContents();
    ~TextureContents() override;
    TextureContents(const TextureContents&) = delete;
    TextureContents& operator=(const TextureContents&) = delete;

    /// The material, null allowed.
    Shader* get_material() const { return m_material; }
    /// Takes the material; the previous one stays with the caller.
    void set_material(Shader* material) { m_material = material; }
    /// Appends a layer to the material (made when there is none).
    void add_shader(Shader* layer);

    G_DECLARE_RTTI()

private:
    Shader* m_material;
};
