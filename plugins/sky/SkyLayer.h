// The base of every layer of the compound sky: a renderable object without
// geometry, a function of the viewing direction drawn at one depth. A layer
// draws itself pixel by pixel into the depth buffer (runs of lines) or, for
// translucent samples, into the A-buffer; its colour goes over the image in
// one of three blend modes. Layers are queued far to near by 1 / depth.
//
// The compound sky's layers: `SkyLayer` (a `RenderableObject` drawn per pixel at its depth: opaque
// samples as runs of lines blended into the image by mix, add or apply-if-brighter, translucent
// ones as A-buffer samples; one sample per row in parallel views; far background depths moved
// behind it; `draw_through` answers every sample of one thread's drawing from a snapshot geometry
// of the layer's values, `put_geometry` hands a Skysample geometry to the A-buffer), the layers on
// it, each computing through its Skysample geometry's formulas (one copy): `RampLayer` (a gradient
// by elevation on a banked horizon, `ABG_RampLayer`), `ScatteringLayer` (the base of the layers
// around a parallel light: the light's direction, kept from a weak `TGPointer` to a
// `UniformLightSource3D` that the object selector's items of the two link, and the `SunFrame`
// around it; made by a command (`on_created`) it takes the scene's only parallel light no other
// scattering layer follows, else makes "LightSource0 (default)" at (0, 100, 10) whose creation
// joins the command's undo step, else asks the user to pick one (string 83); after a project loaded
// (`CScene` reason 2) it finds its light again by direction within 1e-5; a linked light that left
// the scene is only let go at the next collection, never destroyed, since an undo record may own
// it) and `SunDiskWithHalo` on it (disk, rim, halo and sorted random spikes blended into dawn
// values by the sun's elevation; in the view ports' line drawings a symbol of sixteen rays round
// the scattering layer's outline (`draw_outline`: sixteen points sized by the disk, where the light
// shows beyond the view plane, far out in parallel views), in the linked light's selection colour;
// its values are prepared into one immutable `ABG_Sun` snapshot at construction, after reading and
// on `prepare_geometry`, and every drawing takes that snapshot whole, so renderings on other
// threads never see it rewritten), `BitmapSkyLayer` (a picture over a window of altitudes and
// azimuths, turned by its embedded `SkyMotion`, the sky's rotation about the north axis, and an
// azimuth shift, faded towards the edges, turned and mirrored).
#pragma once

#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GCollection.h"
#include "base/GString.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/RenderableObject.h"

#include <cstdint>

class ABG_SkyLayer;
class A_Buffer;
class AbstractCommand;
class SurfaceLocalParameters;
struct CameraParameters_Info;

class SkyLayer : public RenderableObject
{
public:
    /// How the layer's colour goes over the image; any other value mixes.
    enum BlendMode : int32_t
    {
        MixUsingOpacity = 0,
        AddUsingOpacity = 1,
        ApplyIfBrighter = 2,
    };
    /// Depth of a layer made while the counter is 0, and the step between
    /// layers made one after the other.
    static constexpr double FarthestDepth = 1e8;
    static constexpr double DepthStep = 100.0;

    SkyLayer();
    ~SkyLayer() override;

    /// Version 0, the object's part, the depth, its track, the blend mode.
    void write(opstream& os) override;
    /// The depth is scaled by the input unit scale (not its track's keys).
    void read(ipstream& is) override;
    /// Per pixel into the renderer's output (software types only).
    void draw(GRenderer& renderer, RendererType type) override;
    /// One element of kind 1 at distance 1 / depth.
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;

    /// Called once after a command made the layer; `collector` gathers the
    /// creation commands (the layer's own among them).
    virtual void on_created(AbstractCommand& collector);
    /// A parallel view: one sample for the whole picture.
    virtual void draw_uniform(GRenderer& renderer, RendererType type);
    /// The layer's colour, opacity and depth for the sample's direction;
    /// the base shows nothing.
    virtual void compute_sample(GRenderer& renderer, SurfaceLocalParameters& sample);
    /// The sample over the image's colour by the blend mode, made opaque;
    /// unchanged when transparent or behind what is drawn.
    virtual SurfaceLocalParameters& blend_over_image(GRenderer& renderer,
                                                     SurfaceLocalParameters& sample);
    /// The camera of the layer's editor preview.
    virtual void get_preview_camera(CameraParameters_Info& camera);

    double get_depth() const { return m_depth; }
    void set_depth(double depth) { m_depth = depth; }
    int32_t get_blend_mode() const { return m_blend_mode; }
    void set_blend_mode(int32_t mode) { m_blend_mode = mode; }
    bool draws_without_evaluator() const { return m_draw_without_evaluator; }
    bool covers_background() const { return m_cover_background; }
    GSUSDoubleAnimationTrack& get_depth_track() { return m_depth_track; }
    /// The order in which layers were made (ties of depth).
    uint64_t creation_serial() const { return m_serial; }

    /// A new layer's label: the base text numbered from the scene's other
    /// objects ("Moon and Halo 1"); the layer counter counts on.
    static GString make_layer_name(const char* base);
    /// The same with what a person reads for the kind of layer.
    static GString make_layer_name(const GMetaClass& kind);
    static int32_t layer_counter();
    /// The diagonal of the box of the scene's top-level members other than
    /// compound skies: no stored depth reaches it without them.
    static double scene_extent();
    /// What the layers pass to their geometries' depth override.
    static float background_threshold() { return float(scene_extent()); }

    G_DECLARE_META()

protected:
    friend class LayerDepthHandler;

    /// The per-pixel drawing with every sample of this thread's drawing of
    /// the layer answered by `snapshot`, the geometry of the layer's values
    /// when the drawing began.
    void draw_through(GRenderer& renderer, RendererType type, ABG_SkyLayer& snapshot);
    /// The output's A-buffer when a shaded rendering of the type writes one.
    static A_Buffer* abuffer_of(GRenderer& renderer, RendererType type);
    /// Hands the A-buffer the layer's geometry (taken over); when accepted
    /// and the layer covers the background, far backgrounds move behind it.
    void put_geometry(A_Buffer& buffer, ABG_SkyLayer* geometry);
    /// The snapshot of this thread's drawing of the layer, or null.
    ABG_SkyLayer* drawing_snapshot() const;

    double m_depth;
    int32_t m_blend_mode = MixUsingOpacity;
    bool m_draw_without_evaluator = false;
    bool m_cover_background = false;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, SkyLayer> m_depth_track;

private:
    /// Far pixels of the output move behind the layer.
    void cover_background(GRenderer& renderer);

    uint64_t m_serial;
};

/// The scene's layers by depth, nearest first; equal depths by the order
/// the layers were made. The collection does not own them.
class SkyLayerCollection : public GSortedCollection
{
public:
    SkyLayerCollection() : GSortedCollection(10, 10, false) {}
    SkyLayer* at(long i) const { return static_cast<SkyLayer*>(GCollection::at(i)); }
    int compare(const void* a, const void* b) const override;
};

/// Every sky layer of the scene, members of groups included.
void collect_sky_layers(SkyLayerCollection& layers);

/// A layer's queue element: the farther the layer, the earlier it draws.
class SkyLayerQueueElement : public G3D_RQElement
{
public:
    using G3D_RQElement::G3D_RQElement;
    void calculate_params(GRenderer& renderer) override;
};
