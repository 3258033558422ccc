// Objects drawn by scripts: the renderable object whose picture its
// drawing service makes at every drawing, on whichever thread draws it,
// the rendering handle a drawing run reaches its renderer through, the
// look-ups of the run's renderable object
// and rendering handle.
//
// An `LSProceduralObject` runs the script object registered as its drawing service (kind 2) inside
// every drawing whose renderer sees its box, on whichever thread draws it: eight strips of one
// picture run eight services at once. Each run has its own grammar, translator, string table and
// `RenderingHandle` (handle 2 the object, handle 3 the handle); what runs share, the object's box,
// its services and its materials table (which `RENDER_POLYGON` may grow by a "DefaultMaterial"), is
// read and changed under the object's lock, and the object's materials are prepared and relaxed
// under it.
//
// Services are registered by runs of scripts that passed the consent gate and are never stored: a
// project read runs no service, and a read object has the box (0, 0, 0)-(1, 1, 1) and no services.
//
// While a run has a renderable object (`ScriptTranslator::rendering_running`, also asked by the
// language's `MSGBOX` through `LSystemTranslator`) it asks the user nothing and waits for no other
// thread: `YESNO`, `FILEBOX` and `FILE`'s question answer -1, `MSGBOX`, `INFOLINE`, `OPEN_VIEW`,
// `RENDER`, `GET_VIEW`, `FRAME`, `ANIMATE` and the key commands do nothing; a service never clears
// the user's interruption flag and writes no "lobject.rep", and one that does not parse is logged
// once per object instead of a box at every drawing. `RENDER_OBJECT` of the object being drawn does
// nothing; longer cycles end at the 32 nested runs of a thread.
//
// A drawing's pixels are read and written through the rendering handle only inside its renderer's
// raster. The pictures `COMPOSE_MAPS` and `APPLY_CAMERA_MOTION_BLUR` make belong to the run's
// garbage like those of `NEW`. A renderer's 3-D lines and points are clipped and projected in the
// whole picture (`GRenderer::picture_projector`), so a scripted picture on eight strips is the
// picture on one.
#pragma once

#include "base/GObject.h"
#include "math/Vector3D.h"
#include "render/SurfaceParameters.h"
#include "scene3d/vegetation/Plant.h"

#include <atomic>
#include <memory>

class GRenderablePolygon;
class GRenderer;
class LScriptComponent;
class ScriptTranslator;

class LSProceduralObject : public Plant
{
public:
    /// Service kinds: 1 follows the frames, 2 draws.
    static constexpr int kFrameService = 1, kDrawService = 2, kServiceKinds = 3;

    /// An empty materials table and an empty cell list; the box (0, 0, 0)
    /// to (1, 1, 1).
    LSProceduralObject();
    ~LSProceduralObject() override;

    /// The box of origin and size.
    GBox bounding_box() override;
    /// Nothing: scripts set the box.
    void updateBox() override;
    /// A plain object's hit test.
    bool in(const Projector& projector, const GPoint& mouse) override;
    /// The drawing service runs when the renderer sees the box.
    void draw(GRenderer& renderer, RendererType type) override;

    /// Kinds 1 and 2 register the component (kind 1 also follows frames),
    /// -1 and -2 empty the entry (-1 stops the component following frames);
    /// other kinds change nothing.
    virtual void register_service(int kind, LScriptComponent* component);
    /// Runs the script of the kind with the object as handle 2 and, for
    /// kind 2, a rendering handle of the renderer as handle 3.
    void run_service(int kind, GRenderer* renderer, int draw_type);
    /// The component registered for a kind, or null.
    LScriptComponent* service(int kind);

    void set_origin(const Vector3D& p);
    void set_size(const Vector3D& p);
    Vector3D get_origin();
    Vector3D get_size();

    /// The table's material, or null outside it.
    Shader* material_at(long index);
    /// The table's count.
    long material_count();
    /// Appends a material the table owns; its index.
    long add_material(Shader* material);

    /// Version 1, then the plant's part; box and services are not stored.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    Vector3D m_origin{0, 0, 0};
    Vector3D m_size{1, 1, 1};
    /// A service's weak pointer (to its scene-object part) and the
    /// component it reads while that lives.
    struct Service
    {
        GPointer alive;
        LScriptComponent* component = nullptr;
    };
    Service m_services[kServiceKinds];
    /// "There are errors in script: <object>|<component>: <message>", once
    /// for the object until a service is registered again.
    void LogServiceError(LScriptComponent& component, const char* message);
    /// A service that does not parse, or refuses, is logged once.
    std::atomic<bool> m_errorLogged{false};
};

/// What a drawing run reaches its renderer through.
class RenderingHandle : public GObject
{
public:
    /// For the draw type and renderer of a drawing: 2 for a low type
    /// without an evaluator, 1 while an environment map is shaded, 3 for a
    /// renderer that does not clip in 3-D (later rules win), else 0.
    static int PurposeOf(GRenderer* renderer, int draw_type);

    /// The pixel of the drawing: colour, opacity and depth all -1 outside
    /// the renderer's picture or without an output.
    SurfaceOutputParameters get_point(int x, int y) const;
    /// Handed to the renderer's output, when the pixel lies in its picture.
    void set_point(const SurfaceOutputParameters& s) const;

    GRenderer* renderer = nullptr;
    int draw_type = 1;
    int purpose = 0;

    G_DECLARE_META()
};

/// A polygon a drawing script fills vertex by vertex, placed by its local
/// matrix when it is rendered.
class PolygonHandle : public G3D_Object
{
public:
    /// No vertices: what a stored record gives.
    PolygonHandle();
    /// Of that many default vertices.
    explicit PolygonHandle(int count);
    ~PolygonHandle() override;

    /// The vertex, or null outside the polygon.
    SurfaceLocalParameters* vertex(int index) const;
    /// Every vertex back at its defaults.
    void renew();

    int vertex_count = 0;
    std::unique_ptr<GRenderablePolygon> polygon;

    G_DECLARE_META()
};

/// The renderable object of the run: the first handle from 1 up holding
/// one, else the owner of handle 1's script object when it is one.
LSProceduralObject* running_renderable_object(const ScriptTranslator& run);
/// The first handle from 2 up holding a rendering handle, or null.
RenderingHandle* find_rendering_handle(const ScriptTranslator& run);
