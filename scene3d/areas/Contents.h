// Area contents: what grows or stands in an area of a surface, or how its
// surface is textured or changed. Contents is the base of every kind: a
// name, an enabled switch, a small picture that stands for it in lists,
// a changed flag, and the rules that tell which kinds of contents accept
// which dropped objects (the rule tables of AcceptDropMeta).
//
// `Contents` (a persistent animatable object) carries a name, a switch, its picture and a picture
// made to size ("ContentsDefaultIcon.bmp" through `GBitmapStretcher`, else green), a changed flag
// and the drop rules: a kind answers by the `AcceptDropMeta` table of its class or of its nearest
// base with one, and `GetCanAcceptDrop` lists the kinds that take a dropped class (with the
// nearest-only flag those whose accepting row is nearest, ties kept). It writes nothing of its own,
// so the records of the solution's and the fractalizers' contents are unchanged.
//
// The gardener contents are declared with the contents in `areas/Contents.h` and their seeding,
// drawing and record are defined in `terrain/GardenerContents.cpp`, which reaches the meshes,
// terrains and the movie controller. `GardenerContents` rebuilds its `Garden` lazily: a region
// change of its area (area reason 10), a rebuilt terrain holding the area (terrain reason 0) and a
// frame change (movie reason 0) mark it dirty, and the next `draw_garden` or `gl_draw_garden` seeds
// again.
//
// A seeding pass counts one candidate per distance squared of surface under the region's rectangle
// (`seedlings_number`; region points come back through the single-precision 0.0001), draws
// candidates from a `RandomVec2D` seeded with the seed and seven times it (wrapping unsigned 32-bit
// arithmetic, reduced into [0, 2^31)), and for each candidate inside the region steps the
// `SeedlingGenerator`, settles its `Seedling` on the mesh and keeps it when `check_conditions`
// holds; equal inputs give equal gardens.
//
// Locks: one process-wide critical section serialises the decision to rebuild, the rebuild and the
// swap of the garden pointer; gardens are shared (`std::shared_ptr`): a rebuild makes a new garden
// and swaps it in, so threads that draw the old one keep it until they end, and drawing runs
// outside the lock and only reads. A sorted garden (`must_be_sorted`, with a pixel sink) draws its
// farthest seedling first. Records: gardener version 7 (every older version read).
#pragma once

#include "animation/GAnimatableObject.h"
#include "base/CallBack.h"
#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "image/Colors.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RendererType.h"

#include <atomic>
#include <cstdint>
#include <memory>

class DraggedObject;
class GAnimationTrack;
class GClassDictionary;
class Matrix3D;
class GObjectPlace;
class GPoint;
class GRenderer;
class PixelMap;
class Projector;
class Vector2D;
class Vector3D;

class Contents : public GStreamable, public GAnimatableObject
{
public:
    Contents();
    explicit Contents(StreamableInit);
    /// Name and switch; the pictures stay with the original.
    Contents(const Contents& other);
    Contents& operator=(const Contents&) = delete;
    /// Deletes both pictures.
    ~Contents() override;

    /// Editors call it after changing parameters: the changed flag.
    virtual void set_parameters();
    /// A new default contents; kinds that can be copied return a copy.
    virtual Contents* Clone();
    /// Whether the contents is at the surface point; everywhere here.
    virtual unsigned char exist_at(float x, float y, const Vector3D& point, const Vector3D& normal);
    /// The contents' own picture; may be null.
    virtual PixelMap* get_representation_map();
    /// A picture of exactly the size: the own picture when it has that
    /// size, else a cached copy made to size (or the default picture).
    virtual PixelMap* get_representation_map(const GPoint& size);
    /// Takes the picture (owned) after dropping both held ones.
    virtual void set_representation_map(PixelMap* map);
    virtual void clear_representation_map();
    /// "ContentsDefaultIcon.bmp" made to size; without it a green picture.
    virtual PixelMap* create_representation_map(const GPoint& size);
    /// True when it lets light through (drawn with the translucent).
    virtual bool isTranslucent();
    virtual void set_name(const char* name);
    /// Where the contents may appear; default conditions here.
    virtual PlacingConditions getPlacingConditions();
    /// The class name of the command that a drop on the contents runs;
    /// empty: none.
    virtual GString get_drop_command_name(DraggedObject& dragged);
    virtual unsigned char valid_type(DraggedObject& dragged);
    /// Takes an object dropped from a library; nothing is kept here.
    virtual bool add_object(const GObjectPlace& place, PixelMap* icon);
    virtual int nSamples();
    virtual void create_common_items();

    bool get_enabled() const { return m_enabled != 0; }
    void set_enabled(bool on) { m_enabled = on ? 1 : 0; }
    const GString& get_name() const { return m_name; }
    /// 1 once after a change of parameters (the picture is dropped to be
    /// made again), else 0.
    int was_changed();
    void info_changes() { was_changed(); }
    /// Whether this kind of contents takes a dropped object of the class.
    bool can_accept_drop(const GMetaClass* dropped) const;

    /// The rules of the contents class and then of its bases up to
    /// Contents decide: the first that accepts or refuses. No rule: false.
    static bool CanContentsAcceptObject(const GMetaClass* contents, const GMetaClass* dropped,
                                        bool conditional);
    /// The contents classes that take the dropped class; with nearestOnly
    /// only those whose accepting rule is nearest to it.
    static void GetCanAcceptDrop(const GMetaClass* dropped, GClassDictionary& classes,
                                 bool conditional, bool nearestOnly);
    /// Keeps the classes whose accepting rule is nearest to the dropped
    /// class; ties all stay, in order.
    static void ExtractNearest(const GMetaClass* dropped, GClassDictionary& classes,
                               bool conditional);

    /// The base has no record of its own: each kind streams what it keeps.
    /// Reading clears the changed flag.
    void write(opstream&) override {}
    void read(ipstream&) override;

    G_DECLARE_META()

protected:
    void mark_changed() { m_changed = 1; }

private:
    PixelMap* m_representationMap = nullptr;
    PixelMap* m_representationCache = nullptr;
    int32_t m_changed = 0;
    unsigned char m_enabled = 1;
    GString m_name;
};

/// Contents that fill an area with many scattered instances (a garden).
/// The garden is rebuilt lazily: the next draw after the area, the terrain
/// under it or the animation frame changed seeds it again. Its seeding,
/// drawing and record are written beside the seeding classes
/// (terrain/GardenerContents.cpp), which reach the meshes and terrains.
class GardenerContents : public Contents
{
public:
    /// Wireframe colour (0, 128, 0), distance 50, the default seed, dirty;
    /// listens to areas, terrains and the movie controller.
    GardenerContents();
    explicit GardenerContents(StreamableInit init);
    GardenerContents(const GardenerContents&) = delete;
    GardenerContents& operator=(const GardenerContents&) = delete;
    ~GardenerContents() override;

    /// The area whose garden this is; null once it is gone.
    Area* get_area() const;
    void set_area(Area* area);

    /// Rebuilds a dirty garden (one rebuild at a time in the process) and
    /// draws it; rendering threads call it at once for one contents.
    virtual void draw_garden(GRenderer& renderer, RendererType type, RenderableMesh* mesh,
                             Area* area);
    virtual void gl_draw_garden(GRenderer& renderer, RenderableMesh* mesh, Area* area);
    virtual double getWireframeHeight() { return 10.0; }
    virtual RGB_Color getWireframeColor() { return m_wireframeColor; }
    virtual unsigned char must_be_sorted(RendererType) { return 0; }
    /// Candidate points of a seeding pass: one per distance squared of
    /// surface under the region's rectangle, which it leaves in upper and
    /// lower (the corners the candidates run between).
    virtual long seedlings_number(RenderableMesh* mesh, Vector2D& upper, Vector2D& lower,
                                  PointArray* points);
    virtual void set_common_materials(Projector&, RendererType) {}
    virtual void set_old_materials() {}
    virtual int get_thread_idx(GRenderer&, RendererType) { return 0; }
    virtual void apply_modifiers(G3D_Object*, const Matrix3D&, int) {}
    /// One seeding pass into a new garden; false (and still dirty) when it
    /// has no candidates or no generator.
    virtual bool build_garden(RenderableMesh* mesh);

    /// A deep copy through the stream.
    Contents* Clone() override;
    void set_parameters() override;

    unsigned char cast_shadow() const { return m_castShadow ? 1 : 0; }
    void allow_shadow(bool on) { m_castShadow = on ? 1 : 0; }
    /// The seedlings of the present garden; 0 without one.
    int get_seedlings_count() const;
    /// The i-th seedling of the present garden (0 <= i < count).
    const Seedling& get_seedling(int i) const;
    /// The present garden, shared: a rebuild swaps in a new one while
    /// drawers of the old one keep theirs.
    std::shared_ptr<Garden> get_garden() const;

    long get_seed() const { return m_seed; }
    void set_seed(long seed) { m_seed = int32_t(seed); }
    float get_distance() const { return m_distance; }
    void set_distance(float distance) { m_distance = distance; }
    void set_wireframe_color(const RGB_Color& color) { m_wireframeColor = color; }
    bool get_dirty() const { return m_dirty.load(std::memory_order_acquire); }
    void set_dirty() { m_dirty.store(true, std::memory_order_release); }
    bool get_wire_mode() const { return m_wireMode != 0; }
    void set_wire_mode(bool on) { m_wireMode = on ? 1 : 0; }
    uint16_t get_draw_in_reflections() const { return m_drawInReflections; }
    void set_draw_in_reflections(uint16_t on) { m_drawInReflections = on ? 1 : 0; }
    uint16_t get_flipboards_in_reflections() const { return m_flipboardsInReflections; }
    void set_flipboards_in_reflections(uint16_t on) { m_flipboardsInReflections = on ? 1 : 0; }
    uint16_t get_flipboards_for_shadows() const { return m_flipboardsForShadows; }
    void set_flipboards_for_shadows(uint16_t on) { m_flipboardsForShadows = on ? 1 : 0; }
    GAnimationTrack& distance_track() { return *m_distanceTrack; }
    GAnimationTrack& reflections_track() { return *m_reflectionsTrack; }

    /// Version 7 (see the stream reader for the older ones).
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// The stream seed of a contents' seed: seeds are taken as wrapping
    /// unsigned 32-bit numbers reduced into [0, 2^31), the range of the
    /// generators' states, so that the first value lies in its range.
    static long StreamSeed(uint32_t seed) { return long(seed & 0x7fffffffu); }

    G_DECLARE_META()

protected:
    /// Placers of their own fill a new garden and then swap it in for the
    /// present one, as a seeding pass does.
    void swap_in_garden(std::shared_ptr<Garden> garden);
    /// The garden is up to date.
    void clear_dirty() { m_dirty.store(false, std::memory_order_release); }
    /// Old records held a scale range; kinds with one take it.
    virtual void applyMinMaxScale(double, double) {}
    /// The generator of one seeding pass; the caller deletes it. Null: the
    /// pass fails with "Empty contents!".
    virtual SeedlingGenerator* makeSeedlingGenerator();

private:
    void make_tracks();
    void register_callbacks();
    static void AreaChanged(GCallBackReason reason, void* info, void* data);
    static void TerrainChanged(GCallBackReason reason, void* info, void* data);
    static void FrameChanged(GCallBackReason reason, void* info, void* data);

    RGB_Color m_wireframeColor;
    float m_distance = 50.0f;
    int32_t m_seed;
    uint16_t m_castShadow = 0;
    uint16_t m_flipboardsForShadows = 0;
    uint16_t m_drawInReflections = 1;
    uint16_t m_flipboardsInReflections = 0;
    GPointer m_area;
    unsigned char m_wireMode = 0;
    std::atomic<bool> m_dirty{true};
    std::unique_ptr<GAnimationTrack> m_distanceTrack;
    std::unique_ptr<GAnimationTrack> m_reflectionsTrack;
    // Swapped under the garden lock; readers copy it under the same lock.
    std::shared_ptr<Garden> m_garden;
};

/// Reads a pointer (one the caller is to own when `owned`); a record of
/// another class than `type` is refused (InvalidPStream_Exception) instead
/// of reading as null.
void* ReadPointerOf(ipstream& is, const type_info& type, bool owned);
template <class T> T* ReadOwnedPointerOf(ipstream& is)
{
    return static_cast<T*>(ReadPointerOf(is, T::gTypeInfo_, true));
}
template <class T> T* ReadPointerOf(ipstream& is)
{
    return static_cast<T*>(ReadPointerOf(is, T::gTypeInfo_, false));
}

/// The contents of one area, in order; owns them. Changes set its changed
/// flag; a record that is not a contents is refused.
class ContentsList : public TGCollection<Contents>
{
public:
    ContentsList() : TGCollection<Contents>(0, 4, true) {}
    ~ContentsList() override;

    /// 1 when the list or one of its contents changed (each is asked, so
    /// each clears its own state), else 0.
    int was_changed();

    void v_at_insert(long i, void* item) override;
    void v_at_put(long i, void* item) override;
    void v_at_remove(long i) override;
    void freeItem(void* item) override;
    void* read_item(ipstream& is) override;
    /// Reads the whole list before anything changes: a damaged record
    /// leaves the list as it was.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    bool m_changed = false;
};
