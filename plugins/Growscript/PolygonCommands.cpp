// The polygons of drawing scripts and what a drawing puts into its
// renderer: RENDER_POLYGON, APPLY_MATERIAL, PUT_VERTEX, SET_POLYGON_VERTEX,
// GET_POLYGON_VERTEX, PIXEL2VECTOR, PUT_VECTOR, PUT_LINE and PUT_TRIANGLE.
#include "plugins/Growscript/RenderableScripts.h"
#include "plugins/Growscript/ScriptCommands.h"

#include "math/Projector.h"
#include "plugins/Grammarcore/Values.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/shaders/StockShaders.h"

#include <cmath>
#include <limits>

G_IMPLEMENT_META(PolygonHandle, G3D_Object, &g_hGrowscriptModule)

namespace
{
/// A script's polygon has at most this many vertices.
constexpr int kMaxPolygonVertices = 1 << 16;
const char kDefaultMaterialLabel[] = "DefaultMaterial";
const RGB_Color kDefaultMaterialColour(100, 100, 100);
constexpr double kDefaultKa = 1, kDefaultKd = 1, kDefaultKs = 0.2, kDefaultN = 1;

/// A colour channel of a drawing command: the value times 255, truncated,
/// its lowest eight bits (a value out of the whole numbers gives 0).
unsigned char DrawingChannel(float value)
{
    const double scaled = std::trunc(double(value) * 255.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) > double(std::numeric_limits<int>::max()))
        return 0;
    return static_cast<unsigned char>(static_cast<unsigned>(int(scaled)) & 0xFFu);
}

RGB_Color DrawingColour(Symbol* symbol, long first)
{
    return RGB_Color(DrawingChannel(symbol->valueAt(first)),
                     DrawingChannel(symbol->valueAt(first + 1)),
                     DrawingChannel(symbol->valueAt(first + 2)));
}

Vector3D DrawingPoint(Symbol* symbol, long first)
{
    return Vector3D(symbol->valueAt(first), symbol->valueAt(first + 1), symbol->valueAt(first + 2));
}

/// The polygon of the handle, or null.
PolygonHandle* ScriptPolygon(ScriptTranslator& run, float handle)
{
    return g_cast<PolygonHandle>(run.object_at(ScriptTranslator::Whole(handle)));
}

/// What the drawing commands need: the script translator, the rendering
/// handle with its renderer and, when `object`, the renderable object.
struct DrawingRun
{
    ScriptTranslator* run = nullptr;
    RenderingHandle* context = nullptr;
    LSProceduralObject* object = nullptr;

    DrawingRun(LSystemTranslator* translator, bool needs_object)
    {
        run = g_cast<ScriptTranslator>(translator);
        context = run ? find_rendering_handle(*run) : nullptr;
        if (!context || !context->renderer)
        {
            context = nullptr;
            return;
        }
        if (needs_object && !(object = running_renderable_object(*run)))
            context = nullptr;
    }
    explicit operator bool() const { return context != nullptr; }
    GRenderer& renderer() const { return *context->renderer; }
};

Shader* NewDefaultMaterial()
{
    auto* material = new Shader(Shader::MaterialShader, kDefaultMaterialLabel);
    material->set_label(kDefaultMaterialLabel);
    material->insert(new ConstantColorShader(kDefaultMaterialColour));
    material->insert(new PhongPhotometricShader(kDefaultKa, kDefaultKd, kDefaultKs, kDefaultN));
    return material;
}
} // namespace

// ---- polygon -------------------------------------------------------------------------------

PolygonHandle::PolygonHandle() = default;

PolygonHandle::PolygonHandle(int count)
    : vertex_count(count), polygon(std::make_unique<GRenderablePolygon>(count))
{
}

PolygonHandle::~PolygonHandle() = default;

SurfaceLocalParameters* PolygonHandle::vertex(int index) const
{
    if (!polygon || index < 0 || index >= polygon->getCount())
        return nullptr;
    return polygon->at(index);
}

void PolygonHandle::renew()
{
    polygon = std::make_unique<GRenderablePolygon>(vertex_count);
}

GObject* ScriptTranslator::new_polygon(RealSuite& arguments)
{
    const long asked = arguments.getCount() >= 2 ? LSys::Truncate(arguments.valueAt(1)) : 1;
    if (asked > kMaxPolygonVertices)
        return nullptr;
    return new PolygonHandle(asked <= 0 ? 1 : int(asked));
}

// ---- RENDER_POLYGON ------------------------------------------------------------------------

class RenderPolygonTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("poly", 0);
        newSlot("material", 0);
        newSlot("clip", 1);
        newSlot("backFaces", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(RenderPolygonTerminal, "RenderPolygonTerminal")
const GTerminalRegistrator gScriptRenderPolygon("RENDER_POLYGON",
                                                &RenderPolygonTerminal::gMetaClass_,
                                                &ScriptGrammar::gMetaClass_);

void RenderPolygonTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    DrawingRun drawing(translator, true);
    if (!drawing)
        return;
    GRenderer& r = drawing.renderer();
    Shader* material = drawing.object->material_at(ScriptTranslator::Whole(symbol->valueAt(1)));
    if (!material)
    {
        // Each index outside the table adds one more, which the table owns.
        material = NewDefaultMaterial();
        drawing.object->add_material(material);
    }
    RenderableObject::SetShaders(r, material);
    PolygonHandle* polygon = ScriptPolygon(*drawing.run, symbol->valueAt(0));
    if (!polygon || !polygon->polygon)
        return;
    const bool clip = symbol->valueAt(2) > 0;
    const bool backFaces = symbol->valueAt(3) != 0;
    const GTransformation saved = r.fromLocalToWorld();
    r.setLocalCSMatrix(saved.forward() * polygon->get_loc_matr());
    r.putPolygon(*polygon->polygon, clip, backFaces);
    r.setLocalCSTransform(saved);
    polygon->renew();
}

// ---- APPLY_MATERIAL ------------------------------------------------------------------------

class ApplyMaterialTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("poly", 0);
        newSlot("vertex", 0);
        newSlot("material", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        DrawingRun drawing(translator, true);
        if (!drawing)
            return;
        Shader* material = drawing.object->material_at(ScriptTranslator::Whole(symbol->valueAt(2)));
        PolygonHandle* polygon = ScriptPolygon(*drawing.run, symbol->valueAt(0));
        SurfaceLocalParameters* vertex =
            polygon ? polygon->vertex(ScriptTranslator::Whole(symbol->valueAt(1))) : nullptr;
        if (material && vertex)
            material->apply(*vertex, drawing.renderer(), true);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(ApplyMaterialTerminal, "ApplyMaterialTerminal")
const GTerminalRegistrator gScriptApplyMaterial("APPLY_MATERIAL",
                                                &ApplyMaterialTerminal::gMetaClass_,
                                                &ScriptGrammar::gMetaClass_);

// ---- PUT_VERTEX ----------------------------------------------------------------------------

class PutVertexTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("poly", 0);
        newSlot("vertex", 0);
        newSlot("material", -1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        DrawingRun drawing(translator, true);
        if (!drawing)
            return;
        PolygonHandle* polygon = ScriptPolygon(*drawing.run, symbol->valueAt(0));
        SurfaceLocalParameters* vertex =
            polygon ? polygon->vertex(ScriptTranslator::Whole(symbol->valueAt(1))) : nullptr;
        if (!vertex)
            return;
        if (Shader* material =
                drawing.object->material_at(ScriptTranslator::Whole(symbol->valueAt(2))))
            material->apply(*vertex, drawing.renderer(), true);
        drawing.renderer().putPoint(vertex->output);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(PutVertexTerminal, "PutVertexTerminal")
const GTerminalRegistrator gScriptPutVertex("PUT_VERTEX", &PutVertexTerminal::gMetaClass_,
                                            &ScriptGrammar::gMetaClass_);

// ---- SET_POLYGON_VERTEX, GET_POLYGON_VERTEX ------------------------------------------------

namespace
{
/// The vertex components scripts address.
enum PolygonComponent
{
    kComponentPoint = 0,
    kComponentNormal = 1,
    kComponentTexture = 2,
    kComponentAlongU = 3,
    kComponentAlongV = 4,
    kComponentShading = 5,
    kComponentPixel = 6,
};

/// The slots of the vertex commands: polygon, component, vertex, then the
/// four values.
constexpr long kVertexSlotX = 3;

void DeclareVertexSlots(Terminal& command)
{
    command.newSlot("poly", 0);
    command.newSlot("component", 0);
    command.newSlot("vertex", 0);
    command.newSlot("x", 0);
    command.newSlot("y", 0);
    command.newSlot("z", 0);
    command.newSlot("a", 0);
}

Vector3D* VectorComponent(SurfaceLocalParameters& v, int component)
{
    switch (component)
    {
    case kComponentPoint:
        return &v.position;
    case kComponentNormal:
        return &v.normal;
    case kComponentAlongU:
        return &v.dPdu;
    case kComponentAlongV:
        return &v.dPdv;
    default:
        return nullptr;
    }
}
} // namespace

class SetPolygonVertexTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareVertexSlots(*this);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetPolygonVertexTerminal, "SetPolygonVertexTerminal")
const GTerminalRegistrator gScriptSetPolygonVertex("SET_POLYGON_VERTEX",
                                                   &SetPolygonVertexTerminal::gMetaClass_,
                                                   &ScriptGrammar::gMetaClass_);

void SetPolygonVertexTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    auto* run = g_cast<ScriptTranslator>(translator);
    PolygonHandle* polygon = run ? ScriptPolygon(*run, symbol->valueAt(0)) : nullptr;
    SurfaceLocalParameters* v =
        polygon ? polygon->vertex(ScriptTranslator::Whole(symbol->valueAt(2))) : nullptr;
    if (!v)
        return;
    const float x = symbol->valueAt(kVertexSlotX), y = symbol->valueAt(kVertexSlotX + 1),
                z = symbol->valueAt(kVertexSlotX + 2), a = symbol->valueAt(kVertexSlotX + 3);
    const int component = ScriptTranslator::Whole(symbol->valueAt(1));
    if (Vector3D* vector = VectorComponent(*v, component))
        *vector = Vector3D(x, y, z);
    else if (component == kComponentTexture)
    {
        v->u = x;
        v->v = y;
    }
    else if (component == kComponentShading)
    {
        v->output.color = GFColor(x, y, z);
        v->output.opacity = a;
    }
    else if (component == kComponentPixel)
    {
        v->output.x = LSys::Truncate(x);
        v->output.y = LSys::Truncate(y);
        v->output.depth = z;
    }
}

class GetPolygonVertexTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareVertexSlots(*this);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetPolygonVertexTerminal, "GetPolygonVertexTerminal")
const GTerminalRegistrator gScriptGetPolygonVertex("GET_POLYGON_VERTEX",
                                                   &GetPolygonVertexTerminal::gMetaClass_,
                                                   &ScriptGrammar::gMetaClass_);

void GetPolygonVertexTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    auto* run = g_cast<ScriptTranslator>(translator);
    if (!run)
        return;
    const int component = ScriptTranslator::Whole(symbol->valueAt(1));
    GObject* object = run->object_at(ScriptTranslator::Whole(symbol->valueAt(0)));
    if (!object)
    {
        symbol->changeSlotValue(1, -1);
        return;
    }
    auto* polygon = g_cast<PolygonHandle>(object);
    SurfaceLocalParameters* v =
        polygon ? polygon->vertex(ScriptTranslator::Whole(symbol->valueAt(2))) : nullptr;
    if (!v)
        return;
    auto write = [&](long offset, double value)
    { symbol->changeSlotValue(kVertexSlotX + offset, float(value)); };
    if (const Vector3D* vector = VectorComponent(*v, component))
    {
        write(0, vector->x);
        write(1, vector->y);
        write(2, vector->z);
    }
    else if (component == kComponentTexture)
    {
        write(0, v->u);
        write(1, v->v);
    }
    else if (component == kComponentShading)
    {
        write(0, v->output.color.red);
        write(1, v->output.color.green);
        write(2, v->output.color.blue);
        write(3, v->output.opacity);
    }
    else if (component == kComponentPixel)
    {
        write(0, double(v->output.x));
        write(1, double(v->output.y));
        write(2, v->output.depth);
    }
}

// ---- PIXEL2VECTOR --------------------------------------------------------------------------

Vector3D pixel_to_point(const GRenderer& r, const GPoint& pixel, float z)
{
    const Vector3D onPlane = r.pixelToWorld(pixel);
    Vector3D d = r.isPerspective() ? onPlane - r.focusWorldPoint() : r.getWorldDir();
    d.normalize();
    double k = 1;
    if (r.isPerspective())
    {
        const Vector3D& n = r.getWorldNormal();
        k = (d & n) / n.length();
    }
    return onPlane + d * (double(z) / k);
}

class MakeVectorFromZPixelTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("x", 0);
        newSlot("y", 0);
        newSlot("z", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        DrawingRun drawing(translator, false);
        if (!drawing)
            return;
        const GPoint pixel(ScriptTranslator::Whole(symbol->valueAt(0)),
                           ScriptTranslator::Whole(symbol->valueAt(1)));
        const Vector3D p = pixel_to_point(drawing.renderer(), pixel, symbol->valueAt(2));
        symbol->changeSlotValue(0, float(p.x));
        symbol->changeSlotValue(1, float(p.y));
        symbol->changeSlotValue(2, float(p.z));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(MakeVectorFromZPixelTerminal, "MakeVectorFromZPixelTerminal")
const GTerminalRegistrator gScriptPixelToVector("PIXEL2VECTOR",
                                                &MakeVectorFromZPixelTerminal::gMetaClass_,
                                                &ScriptGrammar::gMetaClass_);

// ---- PUT_VECTOR, PUT_LINE, PUT_TRIANGLE ----------------------------------------------------

class PutPixelTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        for (const char* name : {"x0", "y0", "z0", "r", "g", "b"})
            newSlot(name, 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        if (DrawingRun drawing{translator, false})
            drawing.renderer().putPixel(DrawingPoint(symbol, 0), DrawingColour(symbol, 3));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(PutPixelTerminal, "PutPixelTerminal")
const GTerminalRegistrator gScriptPutVector("PUT_VECTOR", &PutPixelTerminal::gMetaClass_,
                                            &ScriptGrammar::gMetaClass_);

class PutLineTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        for (const char* name : {"x0", "y0", "z0", "x1", "y1", "z1", "r", "g", "b"})
            newSlot(name, 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        if (DrawingRun drawing{translator, false})
            drawing.renderer().putLine(DrawingPoint(symbol, 0), DrawingPoint(symbol, 3),
                                       DrawingColour(symbol, 6));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(PutLineTerminal, "PutLineTerminal")
const GTerminalRegistrator gScriptPutLine("PUT_LINE", &PutLineTerminal::gMetaClass_,
                                          &ScriptGrammar::gMetaClass_);

class PutTriangleTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        for (const char* name :
             {"x0", "y0", "z0", "x1", "y1", "z1", "x2", "y2", "z2", "r", "g", "b"})
            newSlot(name, 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        if (DrawingRun drawing{translator, false})
            drawing.renderer().putTriangle(DrawingPoint(symbol, 0), DrawingPoint(symbol, 3),
                                           DrawingPoint(symbol, 6), DrawingColour(symbol, 9));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(PutTriangleTerminal, "PutTriangleTerminal")
const GTerminalRegistrator gScriptPutTriangle("PUT_TRIANGLE", &PutTriangleTerminal::gMetaClass_,
                                              &ScriptGrammar::gMetaClass_);
