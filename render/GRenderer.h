// The renderer framework. GRenderer is the camera projector through which
// every picture is drawn: it holds an output sink (where the pixels go), an
// evaluator (the shader of surface samples), a table of per-renderer
// storage items, the field mask of interlaced rendering and an
// interruption test, and offers the primitive drawing operations (pixels,
// lines, anti-aliased lines and polylines, triangles, boxes, wire polygons)
// which project through the projector and draw through the sink.
//
// Every rendering thread has a renderer of its own, so nothing here is
// locked; only the interruption flag is written by other threads.
#pragma once

#include "math/Projector.h"
#include "render/FieldRenderingInfo.h"

#include "base/GRTTIObject.h"
#include "base/Geometry.h"
#include "image/Colors.h"

#include <atomic>
#include <memory>

class A_Buffer;
class GBox;
class GRenderablePolygon;
class GRenderablePolygonArray;
class GRenderer;
class GRendererInputOutput;
class PixelMap;
class SurfaceLocalParameters;
struct SurfaceOutputParameters;
class Vector2D;

/// Shades surface samples; may subdivide or displace polygons. The scene's
/// shader evaluator is the main implementation.
class GRendererEvaluator
{
public:
    GRendererEvaluator() = default;
    GRendererEvaluator(const GRendererEvaluator&) = default;
    GRendererEvaluator& operator=(const GRendererEvaluator&) = default;
    virtual ~GRendererEvaluator();

    /// Splits a polygon into `out` with the bounds of the parts; false (the
    /// default) when the polygon stays whole.
    virtual bool subdivide_polygon(const GRenderablePolygon& poly, GRenderablePolygonArray& out,
                                   GRenderer& renderer, GBox& bounds);
    /// Displaces a vertex; false (the default) when it does not.
    virtual bool modify_position(SurfaceLocalParameters& s, GRenderer& renderer);
    /// Writes the sample's colour and opacity (and whatever the output
    /// needs) into the sample.
    virtual void calculate_color(SurfaceLocalParameters& s, GRenderer& renderer) = 0;
    /// Shades `count` samples of a row, each as calculate_color would, in
    /// order; the default calls calculate_color for each. An evaluator that
    /// overrides it gives every sample the colour calculate_color gives it.
    virtual void calculate_colors(SurfaceLocalParameters* const* samples, long count,
                                  GRenderer& renderer);
    /// The surface identifier samples of this evaluator carry: 1.
    virtual long get_surface_ID();
    virtual const ::type_info& getTypeInfo_() const;
    /// This evaluator for its own type only.
    virtual void* cast_to_(const ::type_info& type) const;

    static const ::type_info gTypeInfo_;
};

/// Per-renderer data of a shader or scene object, kept in a renderer's
/// local storage slot. The renderer owns and deletes its items.
class GRendererLocalStorageItem
{
public:
    GRendererLocalStorageItem() = default;
    GRendererLocalStorageItem(const GRendererLocalStorageItem&) = default;
    GRendererLocalStorageItem& operator=(const GRendererLocalStorageItem&) = default;
    virtual ~GRendererLocalStorageItem();

    virtual void attached_to_renderer(GRenderer& renderer);
    virtual void detached_from_renderer(GRenderer& renderer);
    virtual const ::type_info& getTypeInfo_() const;
    virtual void* cast_to_(const ::type_info& type) const;

    static const ::type_info gTypeInfo_;
};

class GRenderer : public Projector
{
public:
    /// Index of full_projector_info: the renderer's place in the whole
    /// picture, or in the view port that several renderers share.
    enum ViewportType
    {
        PictureViewport = 0,
        FullViewport = 1,
    };

    /// What a caller keeps while it draws a polyline with putAALine2. Set
    /// `count` to 0 before the first segment.
    struct SLineHist
    {
        int32_t count = 0;
        int32_t x_major = 0;
        int32_t x_step = 1;
        int32_t y_step = 1;
        int32_t reach = 0;
        /// The previous segment's increments per pixel step.
        float halfwidth_per_x = 0.0f;
        float halfwidth_per_y = 0.0f;
        float depth_per_x = 0.0f;
        float depth_per_y = 0.0f;
        float distance_per_x = 0.0f;
        float distance_per_y = 0.0f;
    };

    /// A slot of every renderer's local storage, taken when the index is
    /// made and released when it goes. `initial` gives the item a new
    /// renderer starts with in this slot. A copy addresses the same slot;
    /// the slot is released when the last index holding it goes.
    class LocalStorageIndex
    {
    public:
        LocalStorageIndex();
        LocalStorageIndex(const LocalStorageIndex& other);
        LocalStorageIndex& operator=(const LocalStorageIndex& other);
        virtual ~LocalStorageIndex();

        /// The item a new renderer starts with (null by default).
        virtual GRendererLocalStorageItem* initial(GRenderer& renderer) const;

        int slot() const { return m_slot; }
        GRendererLocalStorageItem* get(const GRenderer& renderer) const
        {
            return renderer.lsGet(*this);
        }
        void set(GRenderer& renderer, GRendererLocalStorageItem* item) const
        {
            renderer.lsSet(*this, item);
        }

        /// One more than the highest slot handed out (0 without indices).
        static int SlotCount();
        /// Released slots below SlotCount, ascending.
        static int FreeSlotCount();

    private:
        friend class GRenderer;
        int m_slot;
        bool m_original; // made by the constructor: it is asked for `initial`
    };

    typedef bool (*InterruptFunction)(GRenderer& renderer, void* data);

    /// How anti-aliased line pixels reach an A-buffer: installed by the
    /// A-buffer code. Receives the buffer, the pixel in the buffer (origin
    /// added), depth, opacity, colour, and the polyline id (with_id set for
    /// putAALine2 samples).
    typedef void (*ABufferLineSampleWriter)(A_Buffer& buffer, long x, long y, float depth,
                                            float opacity, const GFColor& color, long id,
                                            bool with_id);
    static void SetABufferLineSampleWriter(ABufferLineSampleWriter writer);
    static ABufferLineSampleWriter GetABufferLineSampleWriter();

    GRenderer();
    GRenderer(const GRenderer&) = delete;
    GRenderer& operator=(const GRenderer&) = delete;
    /// Detaches and deletes the local items (slot order), then the owned
    /// evaluator and output.
    ~GRenderer() override;

    // Projector hooks.
    void viewport_location_changed() override;
    void local_CS_changed() override;
    void resolution_changed() override;
    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;

    /// Stores the field mask and hands it to the output.
    virtual void set_field_info(const GFieldRenderingInfo& info);
    virtual bool use_antialiasing_mask() const;
    virtual double get_increase() const;
    virtual void set_increase(double increase);
    virtual void initialize();
    virtual void piece_drawn(bool flag);
    virtual void update_view();

    // Forwarding to the output. Pixel writes apply the field mask; without
    // an output nothing is written and reads answer as an empty target.
    virtual void clearColor(const RGB_Color& c);
    virtual void clearDepth(float depth);
    virtual void putMap(const PixelMap& map);
    virtual void putPixel(long x, long y, float depth, const RGB_Color& c);
    virtual void putPixel(const Vector3D& p);
    /// Clipped (when 3-D clipping is on), projected and drawn.
    virtual void putPixel(const Vector3D& p, const RGB_Color& c);
    virtual void putColor(long x, long y, const RGB_Color& c);
    virtual void putDepth(long x, long y, float depth);
    virtual void putPoint(const SurfaceOutputParameters& s);
    virtual void putGFPixel(long x, long y, float depth, const GFColor& c, float opacity);
    virtual void putLine(long x1, long y1, float z1, long x2, long y2, float z2,
                         const RGBA_Color& c);
    virtual void putLine(const Vector3D& a, const Vector3D& b, const RGBA_Color& c);
    virtual void putLine(long x1, long y1, float z1, long x2, long y2, float z2,
                         const RGB_Color& c);
    virtual void putLine(const Vector3D& a, const Vector3D& b, const RGB_Color& c);
    virtual void putLine(const Vector3D& a, const Vector3D& b);
    /// Anti-aliased wide line in raster coordinates (sub-pixel ends).
    virtual void putAALine(float x1, float y1, float z1, float x2, float y2, float z2, float w1,
                           float w2, const GFColor& c, float opacity);
    virtual void putAALine(const Vector3D& a, const Vector3D& b, float w1, float w2,
                           const GFColor& c, float opacity);
    /// One segment of an anti-aliased polyline: solid core, soft rim, and
    /// the joint with the previous segment filled through `hist`.
    virtual void putAALine2(float x1, float y1, float z1, float x2, float y2, float z2, float w1,
                            float w2, const GFColor& c, float opacity, SLineHist* hist, long id);
    virtual void putAALine2(const Vector3D& a, const Vector3D& b, float w1, float w2,
                            const GFColor& c, float opacity, SLineHist* hist, long id);
    virtual void putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c);
    virtual void putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c,
                             const RGB_Color& color);
    virtual void putBox(const GBox& box);
    virtual void putBox(const GBox& box, const RGB_Color& c);
    /// Wire frame: the evaluator shades the vertices, then every edge is
    /// drawn in its first vertex's colour (translucent edges as RGBA lines).
    /// Callers name the flags: kClipToView or kInsideView (the polygon
    /// lies inside the view), kCullBack or kBothSides. The OpenGL renderer
    /// reads them otherwise (OpenGLRenderer::kTextured, kStrip).
    virtual void putPolygon(GRenderablePolygon& poly, bool clip, bool cull);
    static constexpr bool kClipToView = true, kInsideView = false;
    static constexpr bool kCullBack = true, kBothSides = false;
    virtual float getOldDepth(long x, long y);
    virtual RGB_Color getOldColor(long x, long y);
    virtual RGBA_Color getOldColorA(long x, long y);

    // Output and evaluator.
    /// The previous output is deleted when it was owned; the new one gets
    /// the renderer's origin and field mask.
    void setIO(GRendererInputOutput* io, bool owns);
    GRendererInputOutput* getIO() const { return m_io; }
    void setEvaluator(GRendererEvaluator* evaluator, bool owns);
    GRendererEvaluator* getEvaluator() const { return m_evaluator; }

    // Interruption.
    void setInterruptFunc(InterruptFunction f, void* data)
    {
        m_interruptFunction = f;
        m_interruptData = data;
    }
    /// True once an interruption was set or reported by the function, which
    /// is not asked again until interrupt_rendering(false).
    bool interrupted();
    /// Sets or clears the flag; any thread may call it.
    void interrupt_rendering(bool interrupt)
    {
        m_interrupted.store(interrupt, std::memory_order_relaxed);
    }

    void use_3D_clipping(bool on) { m_clipping3D = on; }
    bool use_3D_clipping() const { return m_clipping3D; }
    const GFieldRenderingInfo& get_field_info() const { return m_fieldInfo; }

    void set_full_projector_info(const ProjectorInfo& info, ViewportType type);
    const ProjectorInfo& get_full_projector_info(ViewportType type) const
    {
        return m_fullProjectorInfo[type];
    }
    /// The raster origin; for PictureViewport plus the origin held for the
    /// full view port.
    GPoint get_origin_in_full_viewport(ViewportType type) const;
    /// The projector of the full view port this renderer draws a part of,
    /// in this renderer's local system, made as a renderer of the whole
    /// would make its own: clipped and projected through it, a point has
    /// the same image in every part. Its raster is this renderer's moved
    /// by picture_origin(); a renderer that is no part of its full view
    /// port gets its own projector and an origin of (0, 0).
    const Projector& picture_projector() const;
    /// Where this renderer's pixel (0, 0) lies in picture_projector()'s
    /// raster.
    const GPoint& picture_origin() const
    {
        picture_projector();
        return m_pictureOrigin;
    }

    // Local storage.
    GRendererLocalStorageItem* lsGet(const LocalStorageIndex& index) const
    {
        const size_t slot = size_t(index.m_slot);
        return slot < m_localCount ? m_localItems[slot] : nullptr;
    }
    /// Detaches and deletes the slot's item, stores the new one (the
    /// renderer owns it) and attaches it. A slot beyond the table made at
    /// construction grows the table.
    void lsSet(const LocalStorageIndex& index, GRendererLocalStorageItem* item);
    /// The table's length.
    unsigned get_local_count() const { return unsigned(m_localCount); }

    bool GetLocalCSMatrixParity() const { return m_localCSParity; }
    int raster_width() const { return getProjectorInfo().getXResolution(); }
    int raster_height() const { return getProjectorInfo().getYResolution(); }

    /// clearDepth(largest float), then clearColor(c).
    void clear(const RGB_Color& c);
    void putPixel(const GPoint& p, float depth, const RGB_Color& c)
    {
        putPixel(p.x, p.y, depth, c);
    }
    void putPixel(const DepthPoint& p, const RGB_Color& c) { putPixel(p.x, p.y, p.depth, c); }
    void putLine(const GPoint& a, float za, const GPoint& b, float zb, const RGB_Color& c)
    {
        putLine(long(a.x), long(a.y), za, long(b.x), long(b.y), zb, c);
    }
    void putLine(const DepthPoint& a, const DepthPoint& b, const RGB_Color& c)
    {
        putLine(long(a.x), long(a.y), a.depth, long(b.x), long(b.y), b.depth, c);
    }
    void putLine(const GPoint& a, float za, const GPoint& b, float zb, const RGBA_Color& c)
    {
        putLine(long(a.x), long(a.y), za, long(b.x), long(b.y), zb, c);
    }
    void putLine(const DepthPoint& a, const DepthPoint& b, const RGBA_Color& c)
    {
        putLine(long(a.x), long(a.y), a.depth, long(b.x), long(b.y), b.depth, c);
    }
    /// Shades one sample (projecting its position first when asked) and
    /// hands it to the output, unless clipping or the field mask drop it.
    void putPixel(SurfaceLocalParameters& s, bool project);
    /// The letters of axis labels, drawn into a rectangle at one depth.
    void putXchar(const GRect& r, float depth, const RGB_Color& c);
    void putYchar(const GRect& r, float depth, const RGB_Color& c);
    void putZchar(const GRect& r, float depth, const RGB_Color& c);
    /// The steps on the sample's tangent plane from what its pixel's centre
    /// sees to what the centres of the next pixel along x and along y see;
    /// false when a ray runs along the plane.
    bool getPixelStepsAt(const SurfaceLocalParameters& s, Vector3D& along_x,
                         Vector3D& along_y) const;
    /// Change of the texture coordinates (u, v) over one pixel step in x
    /// and in y at the sample; the outputs stay as they were when the
    /// tangents are parallel or zero.
    void getPixelInverseImageAt(const SurfaceLocalParameters& s, Vector2D& per_x, Vector2D& per_y);

    static int GetAdaptiveLOD();
    static void SetAdaptiveLOD(int lod);

    /// A token that expires with the renderer (for weak references).
    std::weak_ptr<GRenderer* const> weak_reference() const { return m_self; }

private:
    /// Where pixel centres lie in local coordinates (pixel (0, 0)'s and the
    /// steps to the next column and row) and the eye (for a parallel view
    /// the direction towards it): made on first use after the view or the
    /// local system changed.
    struct PixelRays
    {
        Vector3D centre, perColumn, perRow, eye;
        bool perspective = false;
        bool valid = false;
    };
    const PixelRays& pixel_rays() const;
    bool pixel_steps(const SurfaceLocalParameters& s, Vector3D& along_x, Vector3D& along_y) const;

    void reset_viewport_info();
    /// One pixel of an anti-aliased line, after the raster and field tests.
    void putAAPixel(long x, long y, float depth, const GFColor& c, float opacity, long id,
                    bool with_id);
    /// The end points of a 3-D line clipped and its widths adjusted; false
    /// when nothing is left.
    bool clipAALine(Vector3D& a, Vector3D& b, float& w1, float& w2) const;
    /// putAALine2 with its end points in the raster of which this
    /// renderer's own lies at (ox, oy): every value of a pixel is reckoned
    /// there, so the renderers of the strips of one picture all colour a
    /// pixel as the renderer of the whole picture does.
    /// putAALine with its end points in the raster of which this
    /// renderer's own lies at (ox, oy), as putAALine2At.
    void putAALineAt(float x1, float y1, float z1, float x2, float y2, float z2, float w1, float w2,
                     const GFColor& c, float opacity, long ox, long oy);
    void putAALine2At(float x1, float y1, float z1, float x2, float y2, float z2, float w1,
                      float w2, const GFColor& c, float opacity, SLineHist* hist, long id, long ox,
                      long oy);

    GRendererInputOutput* m_io = nullptr;
    GRendererEvaluator* m_evaluator = nullptr;
    bool m_ownsIO = false;
    bool m_ownsEvaluator = false;
    bool m_clipping3D = true;
    GFieldRenderingInfo m_fieldInfo;
    InterruptFunction m_interruptFunction = nullptr;
    void* m_interruptData = nullptr;
    std::atomic<bool> m_interrupted{false};
    GRendererLocalStorageItem** m_localItems = nullptr;
    size_t m_localCount = 0;
    ProjectorInfo m_fullProjectorInfo[2];
    bool m_localCSParity = false;
    std::shared_ptr<GRenderer* const> m_self;
    mutable PixelRays m_rays;
    /// What picture_projector() must redo before it is used again.
    enum PictureState : unsigned char
    {
        PictureValid,
        PictureLocalSystem,
        PictureView,
    };
    mutable Projector m_picture;
    mutable GPoint m_pictureOrigin{0, 0};
    mutable PictureState m_pictureState = PictureView;
};
