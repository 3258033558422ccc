/*
 * Makes an object's picture by running a registered script inside the drawing call. draw() checks
 * the box, brackets the run with begin_render and end_render, and run_service() parses the
 * component's text and derives it with a grammar and translator built for that one run. Drawings
 * may run on several threads at once, so the box, the service entries and the materials table are
 * reached under the object's lock, which is not held while the script itself runs. A script gets
 * back to its object and renderer through numbered handles, which the look-ups near the end
 * search.
 */
#include "plugins/Growscript/RenderableScripts.h"

#include "plugins/Growscript/GrowscriptModule.h"
#include "plugins/Growscript/ScriptGrammar.h"
#include "plugins/Growscript/ScriptObjects.h"
#include "plugins/Growscript/ScriptTranslator.h"

#include "app/editor/GEditorHandler.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "app/shader_nodes/MaterialHandlers.h"
#include "base/CLog.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "plugins/Grammarcore/Parser.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/vegetation/CellSuite.h"

#include <memory>
#include <optional>

// The type name differs from the meta-class's, whose base is the plain
// renderable object.
const ::type_info LSProceduralObject::gTypeInfo_("LSRenderableObject");
const ::type_info& LSProceduralObject::getTypeInfo_() const
{
    return gTypeInfo_;
}
void* LSProceduralObject::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<LSProceduralObject*>(this);
    return Plant::cast_to_(type);
}
const ::GMetaClass LSProceduralObject::gMetaClass_(&g_hGrowscriptModule,
                                                   LSProceduralObject::gTypeInfo_,
                                                   "LSProceduralObject",
                                                   &::GDefaultBuilder<LSProceduralObject>,
                                                   &::GDefaultDestroyer<LSProceduralObject>,
                                                   &RenderableObject::gMetaClass_);
const ::GMetaClass* LSProceduralObject::getMetaClass() const
{
    return &gMetaClass_;
}

G_IMPLEMENT_META(RenderingHandle, GObject, &g_hGrowscriptModule)

namespace
{
const unsigned char kProceduralObjectVersion = 1;
/// Purposes of a drawing: the picture, an environment map, a preview of
/// a low type, a drawing without 3-D clipping.
constexpr int kPurposePicture = 0, kPurposeEnvironment = 1, kPurposePreview = 2,
              kPurposeUnclipped = 3;
/// Draw types below this are previews when no evaluator shades.
constexpr int kFirstFinalDrawType = 5;
/// What a pixel outside the drawing reads.
constexpr float kNoPixel = -1.0f;
} // namespace

// ---- renderable object ---------------------------------------------------------------------

LSProceduralObject::LSProceduralObject()
{
    set_materials(new MaterialsTable);
    root = new CellSuite;
    // Both pointers name the same suite, so the current suite starts at the root; read() restores
    // the same pairing when no root was stored.
    current_suite = root;
    box = GBox(GBasicBox(m_origin, m_origin + m_size));
}

LSProceduralObject::~LSProceduralObject() = default;

GBox LSProceduralObject::bounding_box()
{
    GSingleLock guard(lock);
    // Size is an extent, not a second corner: origin (2, 0, 0) with size (1, 1, 1) gives the box
    // (2, 0, 0) to (3, 1, 1).
    return GBox(GBasicBox(m_origin, m_origin + m_size));
}

// bounding_box() works its result out from origin and size at each call, so that result needs no
// refresh here.
void LSProceduralObject::updateBox() {}

bool LSProceduralObject::in(const Projector& projector, const GPoint& mouse)
{
    return G3D_Object::in(projector, mouse);
}

void LSProceduralObject::draw(GRenderer& renderer, RendererType type)
{
    if (!renderer.isBoxVisible(bounding_box()))
        return;
    {
        // The lock covers the preparation and is released before the service runs, because
        // service() and the accessors a script may reach take it themselves, and other strips draw
        // the same object meanwhile. It is taken again for end_render.
        GSingleLock guard(lock);
        begin_render(renderer, true);
    }
    run_service(kDrawService, &renderer, int(type));
    GSingleLock guard(lock);
    end_render(renderer);
}

void LSProceduralObject::register_service(int kind, LScriptComponent* component)
{
    // The sign selects register or clear and the magnitude selects the slot: 2 and -2 both give
    // entry 1, while 3 gives entry 2 and is turned away. Kind 0 would give -1, hence its separate
    // test.
    const int entry = (kind < 0 ? -kind : kind) - 1;
    if (kind == 0 || entry >= kServiceKinds - 1)
        return;
    {
        GSingleLock guard(lock);
        Service& service = m_services[entry];
        // A negative kind empties the slot whichever component is passed, and a null component
        // with a positive kind empties it too.
        service.component = kind > 0 ? component : nullptr;
        service.alive = service.component ? static_cast<G3D_Object*>(service.component) : nullptr;
        // Re-arms the error log, so a newly registered script can report its own first error.
        m_errorLogged.store(false);
    }
    // Done after the lock is released, and on the component passed in; with a null component the
    // slot changes but no follow_frames call is made.
    if (component && (kind == kFrameService || kind == -kFrameService))
        component->follow_frames(kind > 0);
}

void LSProceduralObject::LogServiceError(LScriptComponent& component, const char* message)
{
    // Logged once for the object, not at every drawing.
    if (!m_errorLogged.exchange(true))
        MRV_LOG("There are errors in script: %s|%s: %s", get_label() ? get_label() : "",
                component.G3D_Object::get_label() ? component.G3D_Object::get_label() : "",
                message);
}

LScriptComponent* LSProceduralObject::service(int kind)
{
    if (kind < 1 || kind >= kServiceKinds)
        return nullptr;
    GSingleLock guard(lock);
    const Service& entry = m_services[kind - 1];
    GObject* alive = entry.alive.get();
    // The raw component pointer is handed out only while its weak partner is set and not
    // condemned; otherwise the kind counts as having no service.
    return alive && !alive->isCondemned() ? entry.component : nullptr;
}

void LSProceduralObject::run_service(int kind, GRenderer* renderer, int draw_type)
{
    LScriptComponent* component = service(kind);
    // A cycle of objects drawing each other ends at the nesting limit.
    if (!component || ScriptLSystemTarget::Nesting() >= ScriptLSystemTarget::kMaxNesting)
        return;
    ScriptLSystemTarget::NestingLevel level;
    const GString text = component->get_string();
    auto* grammar = new ScriptGrammar;
    auto* translator = new ScriptTranslator(grammar, component);
    // Handle numbers follow the order of these calls: the object must be added before the
    // rendering handle for scripts to find them as 2 and 3.
    translator->add_handle(this);
    std::unique_ptr<RenderingHandle> handle;
    if (kind == kDrawService)
    {
        handle = std::make_unique<RenderingHandle>();
        handle->renderer = renderer;
        handle->draw_type = draw_type;
        handle->purpose = RenderingHandle::PurposeOf(renderer, draw_type);
        translator->add_handle(handle.get());
    }
    grammar->translator = translator;
    auto strings = std::make_unique<GStringSuite>(0);
    LParser parser(text, grammar);
    parser.setGStringTable(strings.get());
    // Set before parsing so the translator already has the table while the parser works, and taken
    // again afterwards from whatever the parser then holds.
    translator->strings = parser.strings;
    if (!parser.parse())
    {
        LogServiceError(*component, parser.get_error_message().c_str());
        // On this path the function's own owners for grammar and translator do not exist yet, so
        // clean-up of the parse goes through the parser, and the local string table and rendering
        // handle go at return.
        parser.freeOnFailure();
        return;
    }
    std::unique_ptr<Grammar> owned(grammar);
    std::unique_ptr<ScriptTranslator> run(translator);
    run->strings = parser.strings;
    {
        // The scope spans just the derivation, and a frame service runs without one.
        std::optional<ScriptTranslator::DrawingScope> drawing;
        if (kind == kDrawService)
            drawing.emplace();
        grammar->derive();
    }
    // A refused command is logged as a parse error is.
    if (!run->run_error().empty())
        LogServiceError(*component, run->run_error().c_str());
    // Teardown goes from user to used: the translator lets go of the strings before the table is
    // freed, and the grammar lets go of the translator before that is deleted. Changing the order
    // would leave a pointer to freed memory during a destructor.
    run->strings = nullptr;
    parser.freeGStringTable();
    strings.reset();
    grammar->translator = nullptr;
    run.reset();
    owned.reset();
}

void LSProceduralObject::set_origin(const Vector3D& p)
{
    GSingleLock guard(lock);
    m_origin = p;
}

void LSProceduralObject::set_size(const Vector3D& p)
{
    GSingleLock guard(lock);
    m_size = p;
}

Vector3D LSProceduralObject::get_origin()
{
    GSingleLock guard(lock);
    return m_origin;
}

Vector3D LSProceduralObject::get_size()
{
    GSingleLock guard(lock);
    return m_size;
}

Shader* LSProceduralObject::material_at(long index)
{
    GSingleLock guard(lock);
    MaterialsTable* table = get_materials();
    // With three materials, indices 0 to 2 give a shader; -1, 3 or a missing table give null.
    return table && index >= 0 && index < table->getCount() ? table->at(index) : nullptr;
}

long LSProceduralObject::material_count()
{
    GSingleLock guard(lock);
    MaterialsTable* table = get_materials();
    return table ? table->getCount() : 0;
}

long LSProceduralObject::add_material(Shader* material)
{
    // One lock covers both the test for a table and the insertion, so two strips adding at once
    // cannot each create a table and lose a material.
    GSingleLock guard(lock);
    if (!get_materials())
        set_materials(new MaterialsTable);
    return get_materials()->insert(material);
}

void LSProceduralObject::write(opstream& os)
{
    // The version byte must come first, since read() takes it before choosing how to go on.
    os.writeByte(kProceduralObjectVersion);
    Plant::write(os);
}

void LSProceduralObject::read(ipstream& is)
{
    const unsigned char version = is.readByte();
    is.check();
    if (version == 0)
    {
        RenderableObject::read(is);
        GOwned<GStreamable> item(is.readOwnedPointer());
        if (auto* table = g_cast<MaterialsTable>(item.get()))
        {
            // The holder gives the table up before the object takes it, so it is not deleted when
            // the holder goes out of scope. An item of another type stays with the holder.
            item.release();
            set_materials(table);
        }
    }
    Plant::read(is);
    if (!root)
        root = current_suite = new CellSuite;
    if (!get_materials())
        set_materials(new MaterialsTable);
}

// ---- rendering handle ----------------------------------------------------------------------

int RenderingHandle::PurposeOf(GRenderer* renderer, int draw_type)
{
    // The tests run from weakest to strongest. Draw type 3 without an evaluator gives 2, a busy
    // environment map turns that into 1, and a renderer without 3-D clipping makes it 3. With a
    // null renderer the result is 0 or 1.
    int purpose = kPurposePicture;
    if (renderer && draw_type < kFirstFinalDrawType && !renderer->getEvaluator())
        purpose = kPurposePreview;
    if (EnvironMapShader::IsBusy())
        purpose = kPurposeEnvironment;
    if (renderer && !renderer->use_3D_clipping())
        purpose = kPurposeUnclipped;
    return purpose;
}

namespace
{
bool InPictureOf(const GRenderer* renderer, int x, int y)
{
    // Also guarantees a non-null output, which both callers then use unchecked. In a raster 640
    // wide, x may be 0 to 639.
    return renderer && renderer->getIO() && x >= 0 && y >= 0 && x < renderer->raster_width() &&
           y < renderer->raster_height();
}
} // namespace

SurfaceOutputParameters RenderingHandle::get_point(int x, int y) const
{
    SurfaceOutputParameters s;
    // Stored colours scale to 0 to 1, so -1 cannot be confused with a black or transparent pixel.
    s.opacity = s.color.red = s.color.green = s.color.blue = s.depth = kNoPixel;
    if (!InPictureOf(renderer, x, y))
        return s;
    const RGBA_Color c = renderer->getIO()->get_alpha_color(x, y);
    const float kByte = 1.0f / 255.0f;
    s.color = GFColor(float(c.red) * kByte, float(c.green) * kByte, float(c.blue) * kByte);
    // Bytes map linearly: 255 becomes 1.0 and 51 becomes 0.2. Depth is passed on unscaled.
    s.opacity = float(c.alpha) * kByte;
    s.depth = renderer->getIO()->get_depth(x, y);
    // The position travels with the sample, so one that is read, altered and given to set_point()
    // lands on the same pixel.
    s.x = x;
    s.y = y;
    return s;
}

void RenderingHandle::set_point(const SurfaceOutputParameters& s) const
{
    if (InPictureOf(renderer, s.x, s.y))
        renderer->getIO()->set_point(s);
}

// ---- look-ups ------------------------------------------------------------------------------

LSProceduralObject* running_renderable_object(const ScriptTranslator& run)
{
    // The handles that hold one are noted as they are made.
    for (int h : run.renderable_handles())
        if (h >= 1)
            if (auto* object = g_cast<LSProceduralObject>(run.object_at(h)))
                return object;
    // Reached when no noted handle holds such an object, for example when a script owned by one is
    // run directly.
    auto* script = g_cast<LScriptComponent>(run.object_at(1));
    return script ? g_cast<LSProceduralObject>(script->G3D_Object::get_owner()) : nullptr;
}

RenderingHandle* find_rendering_handle(const ScriptTranslator& run)
{
    // Starts past handle 1, the script's own. In a run started by run_service() for drawing, the
    // search passes the object at 2 and succeeds at 3.
    for (size_t h = 2; h < run.handles.size(); ++h)
        if (auto* handle = g_cast<RenderingHandle>(run.object_at(int(h))))
            return handle;
    return nullptr;
}

// ---- editor handler ------------------------------------------------------------------------

class LSRenderableObjectHandler : public RenderableObjectEditorHandler
{
public:
    /// The base's, then the handler of the object's materials table.
    void collect_subnodes(GEditorHandlerCollection& children) override
    {
        RenderableObjectEditorHandler::collect_subnodes(children);
        auto* object = g_cast<LSProceduralObject>(get_object());
        // Without an object or a table the node shows just the base's children.
        if (!object || !object->get_materials())
            return;
        auto* table = new MaterialsTableEditorHandler;
        // The handler is given the object's own table, not a copy, so edits made through it reach
        // the drawn object.
        table->set_object(object->get_materials());
        children.insert(table);
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(LSRenderableObjectHandler, RenderableObjectEditorHandler, &g_hGrowscriptModule)
const GEditorRegistrator gProceduralObjectEditor(&LSRenderableObjectHandler::gMetaClass_,
                                                 &LSProceduralObject::gMetaClass_);
