// Object sets: gardener contents that scatter copies of a few sample
// objects (each known by its place and its box) over an area, with sizes,
// lifts and turns drawn from the ranges of their parameter block. The
// samples are loaded once into the process-wide object cache.
//
// `ObjectSetContents` (moved here from `areas/`: its parameter block holds the distribution
// conditions of `meshes/`; version 4; versions 0 to 3 read, with relative heights of versions 0 and
// 1 turned into lengths of the first sample's box, a set without samples keeping its stored range)
// scatters `ObjectSeedling`s whose `ObjectSeedlingData` (version 1; the scales are multiplied by
// the input scale, as stored files rely on) comes from an `ObjectSeedlingGenerator`: a sample
// chooser and seven `RangeRandom` streams seeded with 1, 1, 5, 7, 19, 17, 3 and 11 times 23011965,
// all stepped once per inside candidate; the sample index is the chooser's state modulo the sample
// count, so two or four samples alternate strictly. Its parameter block `Objcnt_data` (version 6,
// fifteen tracks; blocks of versions 1 to 3 are refused) holds the ranges and the placing and
// distribution conditions.
#pragma once

#include "animation/GAnimatableObject.h"
#include "base/GCollection.h"
#include "base/GFile.h"
#include "base/GObject.h"
#include "base/Locks.h"
#include "image/Colors.h"
#include "math/GBox.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/meshes/forests/DistribConditions.h"
#include "scene3d/module/Forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GObjectPlace;

class GAnimationTrack;

/// The boxes of an object set's samples, by sample index; deletes them.
class BoxesList : public TGCollection<GBox>
{
public:
    BoxesList() : TGCollection<GBox>(10, 10, true) {}
    ~BoxesList() override;
    void freeItem(void* item) override;
    /// Items by value: origin and three edges.
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;

    G_DECLARE_META()
};

/// The parameter block of an object set: the ranges of the copies' sizes,
/// lifts and turns, the conditions, and the mirrors of the gardener's
/// seed, distance and colour.
class Objcnt_data : public GAnimatableObject
{
public:
    static constexpr int TrackCount = 15;

    explicit Objcnt_data(ObjectSetContents* owner = nullptr);
    Objcnt_data(const Objcnt_data&) = delete;
    Objcnt_data& operator=(const Objcnt_data&) = delete;
    ~Objcnt_data() override;

    /// Keep aspect, colour, lifts 0, widths and lengths from the heights,
    /// turns about z only, absolute scale, no request.
    void setDefault();
    // Each stores the value and tells whether it differed.
    bool set_min_h(double v) { return set(m_min_h, v); }
    bool set_max_h(double v) { return set(m_max_h, v); }
    bool set_min_l(double v) { return set(m_min_l, v); }
    bool set_max_l(double v) { return set(m_max_l, v); }
    bool set_min_w(double v) { return set(m_min_w, v); }
    bool set_max_w(double v) { return set(m_max_w, v); }
    bool set_distance(double v) { return set(m_distance, v); }
    bool set_min_z(double v) { return set(m_min_z, v); }
    bool set_max_z(double v) { return set(m_max_z, v); }
    bool set_min_X_angle(double v) { return set(m_min_X_angle, v); }
    bool set_max_X_angle(double v) { return set(m_max_X_angle, v); }
    bool set_min_Y_angle(double v) { return set(m_min_Y_angle, v); }
    bool set_max_Y_angle(double v) { return set(m_max_Y_angle, v); }
    bool set_min_Z_angle(double v) { return set(m_min_Z_angle, v); }
    bool set_max_Z_angle(double v) { return set(m_max_Z_angle, v); }
    bool set_aspectCheckBox(uint16_t v) { return set(m_aspectCheckBox, v); }
    bool set_absolute_scale(int v) { return set(m_absolute_scale, int32_t(v)); }
    bool set_magic(long v) { return set(m_magic, int32_t(v)); }
    /// Puts the smaller first.
    static void setOrder(double& a, double& b);
    /// Orders every range.
    void invalidate();
    /// Version 6.
    void save(opstream& os);
    /// Versions 0 to 6; lengths times the input scale.
    void load(ipstream& is);

    GAnimationTrack& track(int i) { return *m_tracks[i]; }

    double m_min_h = 0, m_max_h = 0, m_min_l = 0, m_max_l = 0, m_min_w = 0, m_max_w = 0;
    uint16_t m_aspectCheckBox = 0;
    int32_t m_absolute_scale = 0;
    int32_t m_magic = 0;
    double m_distance = 0;
    double m_min_z = 0, m_max_z = 0;
    double m_min_X_angle = 0, m_max_X_angle = 0, m_min_Y_angle = 0, m_max_Y_angle = 0;
    double m_min_Z_angle = 0, m_max_Z_angle = 0;
    PlacingConditions m_placing;
    DistribConditions m_distrib;
    RGB_Color m_color;
    GText m_text;
    GFile m_picture;
    ObjectSetContents* m_owner;
    double m_spare[2] = {0, 0};
    uint16_t m_persistentRequest = 0;
    int32_t m_remaining = 1;

private:
    template <class T> static bool set(T& field, T value)
    {
        const bool changed = field != value;
        field = value;
        return changed;
    }
    /// Versions 1 to 3 held the placing conditions field by field, then
    /// the text, and in version 3 the tracks of both.
    void load_inline_conditions(ipstream& is, uint8_t version);
    std::unique_ptr<GAnimationTrack> m_tracks[TrackCount];
};

class ObjectSetContents : public GardenerContents
{
public:
    ObjectSetContents();
    explicit ObjectSetContents(StreamableInit init);
    ~ObjectSetContents() override;

    int nSamples() override;
    PlacingConditions getPlacingConditions() override;
    GString get_drop_command_name(DraggedObject& dragged) override;
    /// Scene objects only; anything else is refused with a message.
    unsigned char valid_type(DraggedObject& dragged) override;
    /// Registers and loads the dropped sample and checks it; a given icon
    /// becomes the picture (asked about when it would replace the one of a
    /// single sample). The lists are the add command's to fill.
    bool add_object(const GObjectPlace& place, PixelMap* icon) override;
    /// "ObjectSetContentsDefaultIcon.bmp", or else a small tree drawn at
    /// random, at the size asked.
    PixelMap* create_representation_map(const GPoint& size) override;
    /// False for no object, for a set with a lost sample, or when the
    /// place is already a sample and another copy is not wanted.
    virtual bool check_object(const GObjectPlace& place, G3D_Object* object);
    /// The sample's box; a default box out of range.
    virtual GBox bounding_box_for(int i);
    /// Loads every registered sample not yet loaded.
    virtual void load_samples();
    virtual void attach();
    virtual void detach();
    unsigned char must_be_sorted(RendererType type) override;

    /// Dirty, and the sample let go in the cache; the lists stay.
    void remove_object(int i);
    void register_samples(bool load);
    void unregister_samples();

    LocationsList* get_locations() const { return m_locations.get(); }
    BoxesList* get_boxes() const { return m_boxes.get(); }
    Objcnt_data& parameters() { return m_parameters; }
    int32_t get_use_flipboards() const { return m_useFlipboards; }
    void set_use_flipboards(int32_t on) { m_useFlipboards = on; }
    uint16_t get_version_read() const { return m_versionRead; }

    /// The cached flip board of a sample's place, null when none was made.
    FlipBoard* find_flip_board(const GObjectPlace& place);
    /// The board of the place, made by `make` under the flip-board lock
    /// when there is none; kept (owned) when `keep`, else handed to the
    /// caller. Null when `make` makes none.
    FlipBoard* flip_board_for(const GObjectPlace& place, bool keep,
                              const std::function<FlipBoard*()>& make);
    int flip_board_count();
    /// Empties the cache (after a drawing).
    void clear_flip_boards();

    /// Version 4.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// Samples are loaded when a set is read or starts drawing.
    static inline bool PreloadObjects = true;

    G_DECLARE_META()

protected:
    void applyMinMaxScale(double min, double max) override;
    /// A sample lent the common materials for a rendering of type 3 or
    /// more: with flip boards a board of it joins the cache, its display
    /// list built for an OpenGL rendering (of a view port, or the preview
    /// renderer that is the projector); without, at type 3, its own list.
    void prepare_lent_sample(const GObjectPlace& place, G3D_Object* sample, Projector& projector,
                             RendererType type);
    /// A message of the library about a sample, shown on the rendering
    /// window's thread.
    static void ReportSample(unsigned text, const GObjectPlace& place);
    SeedlingGenerator* makeSeedlingGenerator() override;

private:
    void mirror_gardener();
    /// Loads the samples as a drawing begins; lends the common materials
    /// and the boundary's light exclusions to the samples while it draws.
    static void ViewPortHook(GCallBackReason reason, void* info, void* data);

    std::unique_ptr<LocationsList> m_locations;
    std::unique_ptr<BoxesList> m_boxes;
    GCriticalSection m_flipboardLock;
    struct FlipBoardRecord;
    std::vector<std::unique_ptr<FlipBoardRecord>> m_flipboards; // under the lock
    uint16_t m_versionRead = 0;
    Objcnt_data m_parameters;
    int32_t m_useFlipboards = 0;
    bool m_attached = false;
};
