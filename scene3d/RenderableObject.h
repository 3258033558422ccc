// RenderableObject: the base of every scene object the renderer shades,
// with its root shader and cast-shadow flag; NonScenicRenderableObject is
// one lit as another object.
#pragma once

#include "scene3d/G3D_Object.h"
#include "scene3d/module/Forward.h"

#include <atomic>

class RenderableObject : public G3D_Object
{
public:
    RenderableObject();
    /// Copies the cast-shadow flag; the copy gets a clone of the shader.
    RenderableObject(const RenderableObject& other);
    explicit RenderableObject(StreamableInit init) : G3D_Object(init) {}
    ~RenderableObject() override;

    /// The root shader: one lent to this thread's drawing of the object,
    /// else its own.
    Shader* get_shaders() const;
    int cast_shadow() const { return m_castShadow; }
    void cast_shadow(int flag) { m_castShadow = flag; }
    void attach(Shader* s) { attach_shader(s); }
    void detach(Shader* s) { detach_shader(s); }
    RenderableObject& operator+(Shader* s)
    {
        attach_shader(s);
        return *this;
    }
    RenderableObject& operator-(Shader* s)
    {
        detach_shader(s);
        return *this;
    }

    /// Hands the shader to the renderer's shader evaluator and prepares
    /// the shader and the switched-on lights for this object.
    virtual void begin_render(GRenderer& renderer, int flag);
    virtual void end_render(GRenderer& renderer);
    /// False when a child of the root shader is an opacity shader.
    virtual bool is_object_opaque();
    /// Into the root shader (made when there is none).
    virtual void attach_shader(Shader* s);
    /// Out of the root shader; an emptied root goes.
    virtual void detach_shader(Shader* s);
    /// Replaces the root shader.
    virtual void new_shaders(Shader* s, bool deleteOld);
    /// Shades with a root shader that stays another object's: the shader is
    /// not told (so it stays attached to its owner, also while rendering
    /// threads borrow it) and never destroyed by this object; null gives it
    /// back. For objects made for one drawing.
    void borrow_shaders(Shader* s)
    {
        m_shader = s;
        m_borrowed = s != nullptr;
    }

    /// While one lives, this thread draws the object with that root shader
    /// (null: none) and the object stays as it is: other threads may draw
    /// the same object with shaders of their own meanwhile (a library
    /// object shared by the cells of a plant).
    class LentShaders
    {
    public:
        LentShaders(const RenderableObject& object, Shader* shader);
        ~LentShaders();
        LentShaders(const LentShaders&) = delete;
        LentShaders& operator=(const LentShaders&) = delete;

    private:
        friend class RenderableObject;
        const RenderableObject* m_object;
        Shader* m_shader;
        LentShaders* m_previous;
    };

    static void SetShaders(GRenderer& renderer, Shader* shader);
    static void RelaxShaders(GRenderer& renderer, Shader* shader);
    void setShaders(GRenderer& renderer) { SetShaders(renderer, get_shaders()); }
    void relaxShaders(GRenderer& renderer) { RelaxShaders(renderer, get_shaders()); }
    bool rendering_for_shadow_map(GRenderer& renderer, RendererType type);
    /// In a shadow pass the cast-shadow flag; otherwise the two software
    /// types only.
    bool must_render(GRenderer& renderer, RendererType type);

    /// Kind 3 (translucent) or 2.
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;

    /// The object's part, byte 1, the root shader, the cast-shadow byte.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// Prepares the switched-on lights, last first, for an object.
    void prepare_lights(G3D_Object* object, GRenderer& renderer);
    void begin_shaders(GRenderer& renderer);

private:
    Shader* m_shader = nullptr;
    int32_t m_castShadow = 1;
    bool m_borrowed = false;
};

/// Lit as another object (itself while it has a parent).
class NonScenicRenderableObject : public RenderableObject
{
public:
    NonScenicRenderableObject() : m_lighting(this) {}
    NonScenicRenderableObject(const NonScenicRenderableObject& other)
        : RenderableObject(other), m_lighting(this)
    {
    }
    explicit NonScenicRenderableObject(StreamableInit init)
        : RenderableObject(init), m_lighting(this)
    {
    }
    ~NonScenicRenderableObject() override;

    G3D_Object* get_lighting_object() const { return m_lighting.load(); }
    void set_lighting_object(G3D_Object* o) { m_lighting.store(o); }
    void begin_render(GRenderer& renderer, int flag) override;

    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;

private:
    std::atomic<G3D_Object*> m_lighting;
};
