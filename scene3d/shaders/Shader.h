// Shaders: a shader is a collection of child shaders with a type word.
// What the scene objects need of them; the shading itself, the atmosphere
// and the stock shaders join these classes later.
#pragma once

#include "base/GCollection.h"
#include "render/GRenderer.h"

class G3D_Object;

class Shader : public GCollection
{
public:
    explicit Shader(long type = 0);
    ~Shader() override;

    long get_type() const { return m_type; }
    Shader* at(long i) const { return static_cast<Shader*>(GCollection::at(i)); }

    /// The shader was attached to (attach true) or detached from an object.
    virtual void attaching_to_object(G3D_Object* object, bool attach);
    /// True when the shader or a child lets light through.
    virtual bool isTranslucent();
    virtual void prepare_to_draw_with_globals(G3D_Object* object, GRenderer& renderer);
    virtual void relax_after_draw_with_globals(G3D_Object* object, GRenderer& renderer);
    bool isDisabled() const { return m_disabled; }
    void Disable(bool disable) { m_disabled = disable; }

    /// Byte 0, the type, the disabled flag, the children.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    void* read_item(ipstream& is) override;

    /// The global shaders run before and after every object's own; the
    /// globals own them (a new one replaces and destroys the old).
    static Shader* GetPreprocessShaders();
    static Shader* GetPostprocessShaders();
    static void SetPreprocessShaders(Shader* shader);
    static void SetPostprocessShaders(Shader* shader);

    G_DECLARE_META()

private:
    int32_t m_type;
    bool m_disabled = false;
};

/// Shaders whose opacity makes their objects translucent.
class ConstantOpacityShader : public Shader
{
public:
    ConstantOpacityShader() = default;
    bool isTranslucent() override { return true; }
    G_DECLARE_META()
};

class PictureOpacityShader : public Shader
{
public:
    PictureOpacityShader() = default;
    bool isTranslucent() override { return true; }
    G_DECLARE_META()
};

/// The renderer evaluator that shades samples with the objects' shaders:
/// objects hand it their shader before they draw and take it back after.
class ShaderRendererEvaluator : public GRendererEvaluator
{
public:
    ShaderRendererEvaluator(Shader* shader, bool flag);
    ~ShaderRendererEvaluator() override;

    void set_shader(Shader* shader) { m_shader = shader; }
    void relax_shader(Shader* shader)
    {
        if (m_shader == shader)
            m_shader = nullptr;
    }
    Shader* get_shader() const { return m_shader; }
    bool get_flag() const { return m_flag; }
    void calculate_color(SurfaceLocalParameters& s, GRenderer& renderer) override;

    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;

private:
    Shader* m_shader;
    bool m_flag;
};
