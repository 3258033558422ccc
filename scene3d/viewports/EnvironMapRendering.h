// Rendering the maps of environment-map shaders: the record a preparation
// hands to the map builders, the rendering of one map on threads, the
// collector of the environment-map shaders a render list uses, and the lock
// that keeps their plane maps per video field over a camera's frame.
//
// Over the frame an `EnvironMapsLock` of the view port's rendering list keeps the plane maps of the
// environment-map shaders per video field: recorded for the first part, replayed for the others
// (cube faces too are not rendered again), freed when the frame ends; a part is set as its view
// before the whole picture is given as the port's initial view, so that what looks up a picture of
// the whole frame finds the part's place in it. Not yet: shadow-mask exclusion, the camera glyph.
//
// Each map is an `EnvironMapForkRendering` (an `EMRenderInfo` of the object, view, type, the
// scene's objects but the excluded ones and the object itself, the hidden switch and whether
// filters run) through a depth or coverage buffer into a four-channel picture whose alpha is 0
// where nothing was drawn; class-wide call-backs are told before and after each map. A plane map
// made anew every frame is drawn only in the window of columns and rows its object's look-ups can
// reach (the object's box grown across by the ten units a tilted normal moves them, projected
// through the view, with a pixel to spare), where it is the whole map's to the byte; the rest of
// the picture stays undrawn, alpha 0. A camera's parts and fields look up through the whole
// picture's view the map is made for; a windowed map that is then kept ("Never") is drawn whole at
// its next preparation; a map saved to a file right after such a frame holds the window only. At
// construction the scene's lines, projector managers, view targets and lights are excluded. The
// application's "Water" command (37011) puts a water surface of 2^5 cells over 30.30303 with the
// stock ripples into the scene, its "Clouds layer" command (37123) a labelled cloud layer.
//
// A water surface's global texture is its top view sampled at 512 x 512 points and shaded by its
// own shaders with the Phong shaders of its areas' materials off, scaled down to 128 x 128; each
// Phong shader is then as it was, and without an environment-map shader there is none. `LoadMap`
// and `SaveMap` ask through the file box (`PromptLoadSave`: ".cub" for cubes and, to save, the
// picture patterns, each only when a registered codec reads or writes it, so ".pict" is never
// offered; a cube saved under another extension is a panorama strip).
//
// The picture of a lake under a sky with a cloud layer, mirroring a hill and a red ball, is kept as
// `build/screenshots/shaders-water.png`; the "Save:" file box of a cube map, listing ".cub",
// ".tga", ".bmp" and ".jpg" with the JPEG plug-in and never "*.pict", as `envmap-save.png`. The
// demo project holds a small lake ("Lake", a water surface with a faint colour and a plane-map
// environment-map shader made every frame) in the dip south-west of the middle hill.
#pragma once

#include "base/GObject.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <memory>
#include <vector>

class A_Buffer;
class GClippingVolume;
class PixelMap;
class Projector;
class Z_Buffer;

/// One preparation of a shader's maps.
struct EMRenderInfo
{
    G3D_Object* object = nullptr;
    Projector* projector = nullptr;
    RendererType type = RendererType::SoftwarePixel;
    /// What is drawn into the maps.
    G3D_Object_List objects;
    bool draw_hidden = false;
    /// Rendering filters and the lights' preparation run.
    bool apply_filters = true;
};

/// Renders the draw list of a preparation into a new four-channel picture
/// of the projector information's size, through a depth buffer or a
/// coverage buffer (with anti-aliasing for buffer kind 2).
class EnvironMapForkRendering : public GForkRendering
{
public:
    EnvironMapForkRendering(const EMRenderInfo& info, int buffer_kind,
                            const GClippingVolume* clipping);
    ~EnvironMapForkRendering() override;

    /// A few strips a thread, as a view port's rendering.
    int get_strips_count() const override;
    GRenderer* create_renderer() override;
    void set_interrupt_function(GRenderer& renderer) override;
    void prepare_main_thread() override;
    void render_strip(GRenderer& renderer) override;
    void relax_main_thread() override;
    void finalize_main_thread() override;

    /// Renders on this thread and hands the picture over (null when the
    /// information has no pixels). Alpha is 0 where nothing was drawn.
    PixelMap* render();
    /// The buffer the strips draw into, of the information's size; false
    /// when it has no pixels.
    bool make_buffers();
    /// Hands the drawn picture over and drops the buffer; `spare` keeps a
    /// depth buffer, cleared, for the next map of its size.
    PixelMap* take_picture(bool spare = false);

private:
    /// Hidden objects too when the preparation asks.
    unsigned drawing_flags() const;

    const EMRenderInfo& m_info;
    int m_buffer_kind;
    const GClippingVolume* m_clipping;
    /// The objects that may draw, found once a map for all its strips.
    G3D_DrawnObjects m_drawn;
    std::unique_ptr<Z_Buffer> m_depth;
    std::unique_ptr<A_Buffer> m_coverage;
    PixelMap* m_picture = nullptr;
};

/// The environment-map shaders of the objects of a render list, each with
/// the object it shades. Mode bit 1 visits the objects' children, bit 2
/// hidden objects too.
class EnvironMapShaderCollector
{
public:
    EnvironMapShaderCollector(const G3D_Object_List& list, unsigned long mode);
    explicit EnvironMapShaderCollector(const G3D_ObjectListToRender& list);
    virtual ~EnvironMapShaderCollector();

    long getCount() const { return long(m_pairs.size()); }
    EnvironMapShader* shader_at(long i) const;
    G3D_Object* object_at(long i) const;

    /// The cursor: back to the first pair, and to the next; false past the
    /// last pair.
    void rewind() { m_cursor = 0; }
    bool next(EnvironMapShader*& shader, G3D_Object*& object);

    /// Prepares the maps of every pair for the view port while it is not
    /// cancelled: a locked shader is given the view's whole picture, the
    /// others the port itself. The last pair's plane map, when made anew, is
    /// drawn by the threads of `picture` ahead of its strips, when given.
    void prepare_maps(WorldViewPort& port, RendererType type, GForkRendering* picture = nullptr);

private:
    struct Pair
    {
        TGPointer<EnvironMapShader> shader;
        TGPointer<G3D_Object> object;
    };
    void collect(const G3D_Object_List& list, unsigned long mode);
    void visit_object(G3D_Object* object, unsigned long mode);
    void visit_shader(Shader* shader, G3D_Object* object, int depth);

    std::vector<Pair> m_pairs;
    size_t m_cursor = 0;
};

/// The collector that locks the plane maps of its shaders: recorded per
/// video field when made, replayed or recorded again as it is told, and
/// freed when it goes.
class EnvironMapsLock : public EnvironMapShaderCollector
{
public:
    explicit EnvironMapsLock(const G3D_ObjectListToRender& list);
    EnvironMapsLock(const G3D_Object_List& list, unsigned long mode);
    ~EnvironMapsLock() override;
    EnvironMapsLock(const EnvironMapsLock&) = delete;
    EnvironMapsLock& operator=(const EnvironMapsLock&) = delete;

    void set_state(EnvironMapShader::LockState state);
};
