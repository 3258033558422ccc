// Shadow masks: a depth map rendered from a light's point of view and the
// filtered lookup that tells how much of the light reaches a point. The map
// is rendered in bands on several threads into a new matrix built aside,
// then published whole: lookups read the map inside a read section (no
// lock, so threads never contend), and a replaced map is freed only once
// the lookups that may hold it have ended.
//
// OmniShadowMap is one face of the cube of six maps of a point light.
// The classes of scene objects that cast no shadow register themselves at
// library start-up (ExcludeTypeOfObject).
//
// `ShadowMaskCommon` renders a depth map from its light (`init_map`) with `ShadowDepthRendering`, a
// `GForkRendering` whose bands draw the casting objects (renderable objects, plain scene objects
// and the plug-in caster classes by name, minus the excluded objects and classes) through
// `ShadowsEvaluator` into a float matrix, or into an A-buffer for coloured-opacity shadows. The map
// (`ShadowDepthMap`) carries the view it was rendered in and its lookup constants; it is built
// aside and swapped in whole under a reader-writer guard that every lookup holds shared, so a
// generation that timed out on the mask's mutex (`GMutex`, 300 ms), or runs beside shading threads,
// never shows a half-made or freed map.
//
// The filtered lookup weights the taps within range + 0.3 pixels by one minus smoothstep and
// compares each with the receiver plane (slopes from the normal); a range below 0 counts as 0 and a
// sum without weight answers the centre tap. On a depth map, from a radius of about 1.55 pixels on,
// the taps within it are compared first: when they all answer alike they give 1 or 0 without their
// weights (the weighted sums would be equal, or the lit one 0, bit for bit, and the tap under the
// point, within half the radius, keeps the whole sum above 0); otherwise they are weighed as
// before. Before the taps, a map handed over whole keeps the least and the largest depth of each
// 4 x 4 square (`ShadowDepthMap::bound_tiles`; a depth that is not a number leaves its square
// undecided), and a look-up whose taps' box lies in squares all behind, or all in front of, the
// receiver plane at the box's corners answers 1 or 0 at once (each tap's plane depth rounds
// monotonically in its offsets, so the corners bound it: the same answer as the taps'). A thread
// keeps the squares' bounds of its last look-up's box for the next look-up in the same pixel of the
// same map, and a look-up makes its taps' offsets once for both its walks over them.
// `OmniShadowMap` is one face of a point light's cube: it clamps onto its map and samples
// neighbours beyond its border in the sibling face that holds them (a face without a map counts as
// lit).
//
// While `ShadowMaskCommon::ShadowMaskRecording` is set every lookup answers full light, except on a
// thread that holds a `ShadowsOnThisThread` (with shadows, or explicitly without): the shadow mask
// recorder of Postfilter asks its own lit and unlit queries that way, so the process-wide switch
// that the strips read is never cleared and set again while they render.
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "base/Locks.h"
#include "base/ReadMostly.h"
#include "math/GBox.h"
#include "math/Projector.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

class A_Buffer;
class FMatrix;
class GMetaClass;

/// One depth map: a float matrix ([x][y]), or the depths of an A-buffer
/// whose elements give partial (coloured-opacity) shadows.
struct ShadowDepthMap
{
    /// Edge of the squares of a float matrix whose least and largest depths
    /// are kept.
    static constexpr int kTile = 4;

    std::unique_ptr<FMatrix> matrix;
    std::unique_ptr<A_Buffer> abuffer;
    /// The least and the largest depth of each kTile x kTile square of the
    /// matrix (column by column, `tile_rows` a column; -inf and +inf where
    /// a depth is not a number), made once the map is drawn: a look-up
    /// whose taps lie in squares all in front of or all behind the point
    /// answers without visiting them.
    std::vector<float> tile_low, tile_high;
    int tile_rows = 0;
    /// Names the squares' depths: a new number each time they are made
    /// (0 without them), so a look-up may keep the bounds of its pixel's
    /// squares for the next one in the same pixel of the same map.
    uint64_t serial = 0;
    /// The view the map was rendered in, with its lookup constants: right,
    /// up and back axes and the pixel size on the view window.
    Projector projector;
    Vector3D right, up, back;
    double pixel_width = 0, pixel_height = 0;

    ShadowDepthMap();
    ~ShadowDepthMap();
    /// An n x n map of the largest float, in an A-buffer or not.
    static std::unique_ptr<ShadowDepthMap> Make(int n, bool abuffer);
    FMatrix& depths();
    const FMatrix& depths() const;
    int width() const;
    int height() const;
    void take_frame(const Projector& p);
    /// Makes the squares' depths of a float matrix (none for an A-buffer).
    void bound_tiles();
};

class ShadowMaskCommon : public GStreamable
{
public:
    /// Sizes a stored map may have: larger ones are taken for damage.
    static constexpr int kMaxMapSize = 16384;

    enum : int
    {
        KeepMap = 0,
        GenerateOnce = 1,
        GenerateAlways = 2
    };
    /// Reasons of the class-wide call-backs; the data is a MapRendering.
    enum Reason
    {
        MapRenderingStarts = 0, ///< a map is about to be rendered
        MapRendered = 1,        ///< a map was rendered
        MapRenderingEnds = 2,   ///< every band of a map is drawn; the map is still aside
    };
    /// The mask and the new map, built aside while it is rendered (null
    /// once it is published).
    struct MapRendering
    {
        ShadowMaskCommon* mask;
        ShadowDepthMap* map;
    };

    ShadowMaskCommon();
    ShadowMaskCommon(const ShadowMaskCommon&) = delete;
    ShadowMaskCommon& operator=(const ShadowMaskCommon&) = delete;
    ~ShadowMaskCommon() override;

    /// Version 3: state, exclusions, projector, the map when it is kept
    /// (mode 0), filter settings and the full name.
    void write(opstream& os) override;
    /// Versions 0 to 3. A stored map whose size is not the projector's, or
    /// whose counts are absurd, is refused (InvalidPStream_Exception)
    /// before anything is allocated.
    void read(ipstream& is) override;

    /// 0 fully shadowed to 1 fully lit: 1 unless the mask is used, has a
    /// map and no shadow recording runs.
    virtual double get_intensity(const Vector3D& P, const Vector3D& N) const;
    /// get_intensity for a point the mask sees (as `sees`), under one hold
    /// of the map; false, and nothing stored, when it does not see it.
    bool get_intensity_if_seen(const Vector3D& P, const Vector3D& N, double& intensity) const;
    /// get_intensity_if_seen of each point and normal under one hold of the
    /// map: a seen point's intensity lowers `lowest` to it when it is less.
    void lower_to_intensities_seen(const Vector3D* P, const Vector3D* N, long count,
                                   double* lowest) const;
    /// Takes the lookup constants, then renders a new map when the mask is
    /// used and its mode asks for one; true when it did.
    virtual bool init_map(Projector& view, LightSource& light);
    virtual void light_source_changed(LightSource&) {}

    bool use_shadow() const { return m_use_shadow != 0; }
    void use_shadow(unsigned char on) { m_use_shadow = on ? 1 : 0; }
    double get_range() const { return m_range; }
    void set_range(double r) { m_range = r; }
    double get_shadow_length() const { return m_shadow_length; }
    void set_shadow_length(double l) { m_shadow_length = l; }
    double get_bias() const { return m_bias; }
    void set_bias(double b) { m_bias = b; }
    int getGenerateMap() const { return m_generate_map; }
    void setGenerateMap(int mode) { m_generate_map = mode; }
    bool draw_hidden_object() const { return m_draw_hidden_object != 0; }
    void draw_hidden_object(bool on) { m_draw_hidden_object = on ? 1 : 0; }
    bool a_buff_flag() const { return m_a_buff != 0; }
    void a_buff_flag(bool on) { m_a_buff = on ? 1 : 0; }
    bool get_lock_on_included_objects() const { return m_lock_on_included != 0; }
    void set_lock_on_included_objects(bool on) { m_lock_on_included = on ? 1 : 0; }
    bool default_excluded_pending() const { return m_default_excluded_pending != 0; }

    Projector& getProjector() { return m_projector; }
    const Projector& getProjector() const { return m_projector; }
    /// The x resolution of the projector; masks are square.
    int size() const;
    /// A new size sets the resolution to n x n and drops the map.
    void size(int n);
    bool operator==(const ShadowMaskCommon& m) const { return size() == m.size(); }
    bool operator<(const ShadowMaskCommon& m) const { return size() < m.size(); }
    /// The mask's identity: grows with every mask made, so masks order by
    /// their making (a light's masks by their reading).
    uint64_t identity() const { return m_identity; }
    /// Drops the depth map (freed once no lookup holds it).
    void reset();

    /// The map is read only while no other thread can swap it (the GUI
    /// thread outside renderings). Null without a map.
    const FMatrix* getDepthBuffer() const;
    A_Buffer* getABuffer() const;
    bool has_map() const;
    /// The view of the present map (without one, the mask's view)
    /// contains P.
    bool sees(const Vector3D& P) const;
    /// Takes the map over (null drops it); swapped in whole.
    void setDepthBuffer(FMatrix* map);
    void setDepthMap(std::unique_ptr<ShadowDepthMap> map);

    // Exclusions.
    static void ExcludeTypeOfObject(const GMetaClass& meta);
    /// The class or one of its bases was excluded.
    static bool IsTypeExcluded(const GMetaClass& meta);
    /// A renderable object, a plain G3D_Object, or a kind of forest, line
    /// on a mesh, cumulonimbus or plant.
    static bool IsShadowCaster(const G3D_Object& object);
    void getExcludedObjects(G3D_Object_List& list);
    void setExcludedObjects(const G3D_Object_List& list);
    void getIncludedObjects(G3D_Object_List& list);
    /// The world box over the included objects; false when it is empty.
    bool getBoxOverIncluded(GBasicBox& box);
    bool isExcludedObject(const G3D_Object* object) const;
    /// The scene's objects that cast shadows into this mask.
    void get_draw_object_list(G3D_Object_List& list);
    /// Every scene object of an excluded class.
    void set_default_excluded_objects();

    // View.
    void setCameraParametersInfo(const CameraParameters_Info& c);
    /// Refits the view to the included objects first when locked on them.
    CameraParameters_Info getCameraParametersInfo(LightSource* light = nullptr);
    /// Fits the view over the object's world box.
    void look_overall(G3D_Object& object);
    void look_overall(const GBasicBox& box);

    void build_map_name(const char* light_name, int index);
    const GString& get_map_name() const { return m_map_name; }
    const GString& get_full_name() const { return m_full_name; }

    /// While true every mask answers full light, except on a thread that
    /// holds a ShadowsOnThisThread.
    static std::atomic<bool> ShadowMaskRecording;
    /// ShadowMaskRecording as the lookups of the calling thread see it.
    static bool RecordingOnThisThread();
    /// While alive, the masks answer the calling thread with their shadows
    /// (or, with false, without them) whatever ShadowMaskRecording says;
    /// other threads are not affected.
    class ShadowsOnThisThread
    {
    public:
        explicit ShadowsOnThisThread(bool shadows = true);
        ~ShadowsOnThisThread();
        ShadowsOnThisThread(const ShadowsOnThisThread&) = delete;
        ShadowsOnThisThread& operator=(const ShadowsOnThisThread&) = delete;

    private:
        int m_before;
    };
    G_DECLARE_CLASS_CALLBACKS()

    /// The lookup constants taken from the projector: right, up and back
    /// axes and the pixel size on the view window.
    const Vector3D& lookup_right() const { return m_right; }
    const Vector3D& lookup_up() const { return m_up; }
    const Vector3D& lookup_back() const { return m_back; }
    double pixel_width() const { return m_pixel_width; }
    double pixel_height() const { return m_pixel_height; }
    void take_lookup_constants();

    G_DECLARE_META()

protected:
    friend class OmniShadowMap;
    /// The filter, with the map held by the caller.
    virtual double shadow_intensity(const ShadowDepthMap& map, const Vector3D& P,
                                    const Vector3D& N) const;
    virtual void remove_deleted_object();
    static Vector3D get_up_vector(const Vector3D& dir);
    /// Sets the projector's camera, alone against lookups that ask
    /// whether a mask without a map sees a point.
    void set_view(const CameraParameters_Info& c);
    /// One sample: the share of light at pixel (px, py) for the receiver
    /// plane through (fx, fy, z) with slopes (gx, gy).
    float sample(const ShadowDepthMap& map, int px, int py, double fx, double fy, double z,
                 double gx, double gy) const;
    /// Reads a stored map of the projector's size into a new map.
    static std::unique_ptr<ShadowDepthMap> read_map(ipstream& is, bool abuffer,
                                                    const Projector& projector);
    void write_map(opstream& os) const;
    void reverse_excluded(const G3D_Object_List& excluded);
    static void RemoveDeleted(std::vector<TGPointer<G3D_Object>>& set);

    unsigned char m_use_shadow = 0;
    unsigned char m_default_excluded_pending = 1;
    double m_range = 3.0;
    double m_shadow_length = 5.0;
    double m_bias = 0.1;
    int32_t m_generate_map = GenerateOnce;
    unsigned char m_draw_hidden_object = 0;
    unsigned char m_a_buff = 0;
    std::vector<TGPointer<G3D_Object>> m_excluded_objects;
    std::vector<TGPointer<G3D_Object>> m_included_objects;
    unsigned char m_lock_on_included = 0;
    Projector m_projector;
    Vector3D m_right, m_up, m_back;
    double m_pixel_width = 0, m_pixel_height = 0;
    /// Serialises map generation (waits of at most 300 ms).
    GMutex m_mutex;
    GString m_map_name;
    GString m_full_name;

    /// Guards the projector against set_view for lookups of a mask without
    /// a map (those with one read the map's own projector).
    mutable std::shared_mutex m_view_guard;
    /// The map, read by lookups inside a GReadSection; replaced whole.
    GPublished<ShadowDepthMap> m_map;
    const uint64_t m_identity;
};

/// One face of a point light's cube of maps.
class OmniShadowMap : public ShadowMaskCommon
{
public:
    OmniShadowMap();
    ~OmniShadowMap() override;

    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// Moves the face onto the light's eye, keeping its direction.
    void light_source_changed(LightSource& light) override;
    bool init_map(Projector& view, LightSource& light) override;
    /// The faces of the cube (the owner light's masks).
    void set_siblings(const ShadowsCollection* siblings) { m_siblings = siblings; }

    G_DECLARE_META()

protected:
    double shadow_intensity(const ShadowDepthMap& map, const Vector3D& P,
                            const Vector3D& N) const override;
    /// The first other face whose view contains Q; -1 when none.
    int get_prj_idx(const Vector3D& Q) const;
    /// The neighbour's sample in the face that holds Q: negative (skipped)
    /// when no face does; 1 (lit) when that face has no map.
    float sample_in_foreign_prj(const ShadowDepthMap& own, const Vector3D& P, const Vector3D& N,
                                const Vector3D& Q) const;
    /// The same, asking the face of index `hint` first; `hint` becomes the
    /// face that held Q.
    float sample_in_foreign_prj(const ShadowDepthMap& own, const Vector3D& P, const Vector3D& N,
                                const Vector3D& Q, long& hint) const;

private:
    const ShadowsCollection* m_siblings = nullptr;
};

/// The band-split rendering of a depth map from the light. The casters'
/// shaders are switched off while it lives (on the thread that makes it).
class ShadowDepthRendering : public GForkRendering
{
public:
    ShadowDepthRendering(ShadowDepthMap& map, Projector& view, const G3D_Object_List& objects);
    ~ShadowDepthRendering() override;

    GRenderer* create_renderer() override;
    void set_interrupt_function(GRenderer& renderer) override;
    void prepare_main_thread() override;
    void finalize_main_thread() override;
    void render_strip(GRenderer& renderer) override;
    /// Some band was interrupted.
    bool was_interrupted() const { return m_interrupted.load(); }

private:
    ShadowDepthMap& m_map;
    Projector& m_view;
    const G3D_Object_List& m_objects;
    std::unique_ptr<ShadowPassShaders> m_shaders;
    std::atomic<bool> m_interrupted{false};
};
