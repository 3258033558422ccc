/*
 * Queues and paints a scene's sky and keeps its layers in order. The two collect methods wrap the
 * sky and its children in queue elements, whose calculate_params sets the distance they are sorted
 * by; a smaller distance means farther away and drawn earlier. draw then paints the sky's own
 * background. refresh_order changes the object tree itself, not the queue.
 */
#include "plugins/sky/CompoundSky.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/sky/SkyLayer.h"

#include "base/pstream.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/RenderingQueue.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/sky/Clouds.h"

#include <bit>
#include <cfloat>
#include <cstdint>

G_IMPLEMENT_META(CompoundSky, G3D_Object, &g_hSkyModule)

namespace
{
/// Responder option every sky object sets.
constexpr unsigned long kSkyOptions = 0x20;
/// The background's depth in the A-buffer: 0.99 of the largest float.
constexpr float kFillDepth = std::bit_cast<float>(uint32_t(0x7F7D70A3));
/// The queue distance of the sky's own element, the smallest of any sky
/// element (2^-128, a denormal: this module is built without flushing
/// denormals to zero).
constexpr float kFirstDistance = std::bit_cast<float>(uint32_t(0x00200000));

/// The sky's own element: the background comes first of kind 1.
class BackgroundQueueElement : public G3D_RQElement
{
public:
    using G3D_RQElement::G3D_RQElement;
    // The fixed distance is set after the base call, so that it replaces whatever distance the
    // base has worked out.
    void calculate_params(GRenderer& renderer) override
    {
        RQueueElement::calculate_params(renderer);
        set_distance(kFirstDistance);
    }
};

/// An object of the sky that is no layer: sorted among the layers as if it
/// stood at its distance from the origin plus the depth of space.
class SpaceObjectQueueElement : public G3D_RQElement
{
public:
    using G3D_RQElement::G3D_RQElement;
    void calculate_params(GRenderer& renderer) override
    {
        RQueueElement::calculate_params(renderer);
        auto* o = dynamic_cast<G3D_Object*>(object());
        // An object of another type keeps the distance from the base call.
        if (!o)
            return;
        const CompoundSky* sky = CompoundSky::InScene();
        const double d = sky ? sky->m_space_depth : 0.0;
        // The reciprocal turns far into small. With the default depth of 100000, an object at the
        // origin gets 0.00001 and one 100000 away gets 0.000005, so the second comes first.
        set_distance(float(1.0 / (o->location().length() + d)));
    }
};
} // namespace

CompoundSky::CompoundSky()
    : m_background_track(*this, "CompoundSky_m_background_track",
                         TrackAccessors<&CompoundSky::m_background, &CompoundSky::m_background>())
{
    set_options(kSkyOptions, true);
}

CompoundSky::~CompoundSky() = default;

CompoundSky* CompoundSky::InScene()
{
    G3D_Scene* scene = G3D_Object::Scene();
    if (!scene)
        return nullptr;
    // With several skies in a scene, the first one the traverser meets is used.
    for (G3D_Object_Traverser it(scene, true); it(); ++it)
        if (auto* sky = g_cast<CompoundSky>(it.object()))
            return sky;
    return nullptr;
}

void CompoundSky::write(opstream& os)
{
    // The version byte precedes the base object's part, so read must take it before calling the
    // base.
    os.writeByte(0);
    G3D_Object::write(os);
    os << m_background;
    os << m_background_track;
    os.writeByte(m_background_hidden ? 1 : 0);
    os << m_space_depth;
}

void CompoundSky::read(ipstream& is)
{
    is.readByte();
    G3D_Object::read(is);
    is >> m_background;
    is >> m_background_track;
    m_background_hidden = is.readByte() == 1;
    is >> m_space_depth;
    RefuseTruncated(is);
}

void CompoundSky::draw(GRenderer& r, RendererType type)
{
    // Without an evaluator nothing is drawn, the base part included.
    if (!r.getEvaluator())
        return;
    G3D_Object::draw(r, type);
    // Line drawings still get the base draw above, but no background to cover their lines.
    if (IsLineDrawing(type) || m_background_hidden || !r.getIO())
        return;
    GRendererInputOutput* io = r.getIO();
    if (io->HasABuffer())
    {
        // One fill element stands for the whole picture, so the row loop below is not needed.
        io->getABuffer()->putABG(this, new ABG_Fill(m_background, kFillDepth));
        return;
    }
    const RGB_Color c(m_background);
    const long W = r.raster_width(), H = r.raster_height();
    // Both ends of a row carry the largest depth, which puts the background behind what the base
    // draw has already painted. Columns run from 0 to W - 1 inclusive.
    for (long y = 0; y < H; ++y)
        r.putLine(0, y, FLT_MAX, W - 1, y, FLT_MAX, c);
}

void CompoundSky::collect_objects_for_draw(RenderingQueue& queue, GRenderer&, RendererType type,
                                           unsigned flags)
{
    queue.insert_element(new BackgroundQueueElement(this, type, flags, 1));
}

void CompoundSky::collect_subobjects_for_draw(RenderingQueue& queue, GRenderer& r,
                                              RendererType type, unsigned flags)
{
    // The traverser below already walks the sub-tree. If the flag were passed on, children that
    // collect their own sub-objects could be queued twice.
    const unsigned own = flags & ~unsigned(dfSubobjects);
    // An interrupted rendering stops the walk and leaves the queue partly filled.
    for (G3D_Object_Traverser it(this, true); it() && !r.interrupted(); ++it)
    {
        G3D_Object* o = it.object();
        // The sky itself is skipped because collect_objects_for_draw queues its element. Hidden
        // objects pass only when the caller asks for them with dfHidden.
        if (!o || o == this || (!(flags & dfHidden) && !o->is_shown()))
            continue;
        // The first match decides, so a layer that is also a renderable object is never queued as
        // a space object. Objects of none of these kinds add nothing. Sky layers queue themselves;
        // the other two are wrapped here.
        if (g_cast<Clouds>(o))
            queue.insert_element(new GCloudLayer_RQElement(o, type, own, 4));
        else if (g_cast<SkyLayer>(o))
            o->do_collect_objects_for_draw(queue, r, type, own);
        else if (g_cast<RenderableObject>(o))
            queue.insert_element(new SpaceObjectQueueElement(o, type, own, 1));
    }
}

void CompoundSky::refresh_order()
{
    SkyLayerCollection layers;
    // The layers are gathered before any is moved, so the changes to the tree below do not disturb
    // the search.
    collect_sky_layers(layers);
    G3D_Scene* scene = G3D_Object::Scene();
    // The scene is hidden while layers are between owners, and shown again once all are in place;
    // an early return added in between would leave it hidden.
    if (scene)
        scene->hide();
    for (long i = 0; i < layers.getCount(); ++i)
    {
        SkyLayer* layer = layers.at(i);
        // Layers already in this sky are taken out and appended too, which is what rebuilds their
        // order. Children that are not layers stay put and so end up ahead of them.
        if (GResponder* parent = layer->get_owner())
            parent->remove(layer);
        // Appended, so that the sky holds its layers nearest first.
        insert_before(layer, nullptr);
    }
    if (scene)
        scene->show();
}
