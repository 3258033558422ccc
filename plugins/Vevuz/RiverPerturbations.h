// RiverPerturbations: a set of local waves on a river, a behaviour of the
// river. The river asks it to collect its items before drawing: the places
// where chosen scene objects (what_from 1) or the objects of the river's
// areas (0) cut the water plane, or items its owner supplies (2) with
// add_ptb_item, as the waterfall and rain plug-ins do. add_wave then sums
// the contribution of every item at a point of the water and a time; the
// kinds of sets give the contributions, this base gives none.
//
// Its record, after the behaviour's part: byte 4, the amplitude, period and
// length of the waves, what_from, on_off, the reflections flag, the count
// of objects and a reference to each. Items are not stored.
//
// The perturbation sets `RiverPerturbations` (behaviours of the river, which keeps weak references
// to them, refilled from its behaviours after a read) with `PerturbationItem` and the four kinds
// `ForkTraceOnRiver`, `CircularWavesOnRiver`, `IrregularWavesOnRiver` and
// `WavesFromStretchedSource` in `RiverWaveKinds`, their records with every version read as stored
// (later versions and impossible counts refused with the stream error, reflections off after every
// read).
#pragma once

#include "gui/responders/GBehaviour.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Group.h"

#include <vector>

class GBox;
class Matrix3D;
class RenderableMesh;
class RenderableObject;
class RiverSurface;

/// One place where something disturbs the water.
struct PerturbationItem
{
    PerturbationItem(const Vector2D& centre, double radius, double channel_s, double channel_t);

    static constexpr double kFromTheStart = -10000.0;

    Vector2D centre;   ///< on the water plane, in the river's coordinates
    Vector2D flow_dir; ///< the flow at the centre
    double radius;
    double amplitude_factor = 1.0;
    double channel_s;                  ///< across the channel: 0 at the left shore
    double channel_t;                  ///< along the channel
    double phase = 0.0;                ///< frames
    G3D_Object* source = nullptr;      ///< the scene object that made it, not owned
    double start_time = kFromTheStart; ///< the frame it begins at
};

class RiverPerturbations : public GBehaviour
{
public:
    static constexpr uint8_t kRecordVersion = 4;
    /// Lengths, periods and heights below this are none.
    static constexpr double kTinyPerturbation = 1e-12;
    /// The life time of items that live unlimited: the largest float.
    static constexpr double kUnlimitedLife = 3.4028234663852886e38;
    /// 2 pi / x, or 1 for a degenerate x.
    static double RateOf(double x);
    enum WhatFrom : int32_t
    {
        kFromAreas = 0,
        kFromSceneObjects = 1,
        kSuppliedItems = 2,
    };

    RiverPerturbations();
    ~RiverPerturbations() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;
    /// Attaching to a river links it and marks its mesh changed; detaching
    /// empties the items and marks it too.
    void attaching_to_object(GResponder* responder, unsigned char attach) override;

    /// Durations in frames grow by f: the period by f, omega by 1/f.
    virtual void rescale(double f);
    virtual int get_sources_number() { return 1; }
    virtual int get_frames_number() { return 1; }
    /// An item at centre when it lies in the river's channel.
    virtual void add_ptb_item(const Vector2D& centre, double radius, double start_time);
    virtual void setDefault();
    /// The object's own box; a plant's only about its trunk.
    virtual GBox get_box(RenderableObject* object);
    /// The centre (centres[0]), radius and area of where box (mapped by m)
    /// cuts the water plane; false when it does not or the radius is 0.
    virtual bool find_perturbation_center(const GBox& box, const Matrix3D& m, double& radius,
                                          double& area, Vector2D* centres, int count);
    /// The item's contribution at point (channel coordinates uv) and time:
    /// z a height, x and y slopes; none here.
    virtual Vector3D add_perturbation(PerturbationItem* item, const Vector2D& point,
                                      const Vector2D& uv, double time);

    /// Nothing when switched off; rebuilds the items from the areas or the
    /// scene objects, or leaves supplied items alone.
    void collect_perturbations();
    void clear_perturbations() { m_items.clear(); }
    /// Drops every item that starts at t or later.
    void remove_perturbations(double t);
    /// The sum of every item's contribution, in collection order.
    Vector3D add_wave(const Vector2D& point, const Vector2D& uv, double time);
    Vector3D add_wave(PerturbationItem* item, const Vector2D& point, const Vector2D& uv,
                      double time);

    /// The points where the box's edges, mapped by m, meet z = 0, in edge
    /// order, and their mean; false for fewer than 3.
    static bool get_polygon(const GBox& box, const Matrix3D& m, Vector2D& centre,
                            std::vector<Vector2D>& polygon);
    /// Whether a vertex of the mesh, mapped by m, lies under the water; true
    /// without a mesh.
    static bool mesh_intersects_water(RenderableMesh* mesh, const Matrix3D& m);
    /// The item of an object an area's contents draw; collecting from areas.
    void collect_area_objects(const GBox& box, const Matrix3D& m);

    int get_what_from() const { return m_whatFrom; }
    int get_on_off() const { return m_onOff; }
    int get_enable_reflections() const { return m_enableReflections; }
    double get_wave_period() const { return m_wavePeriod; }
    double get_omega() const { return m_omega; }
    double get_wave_amplitude() const { return m_waveAmplitude; }
    double get_wave_length() const { return m_waveLength; }
    double get_wave_number() const { return m_waveNumber; }
    double get_life_time() const { return m_lifeTime; }
    void set_what_from(int from);
    void set_on_off(int on);
    void set_enable_reflections(int enable);
    void set_wave_amplitude(double amplitude);
    void set_wave_period(double period);
    void set_wave_length(double length);
    void set_life_time(double frames);

    RiverSurface* get_river() const;
    G3D_Object_List& get_objects() { return m_objects; }
    const std::vector<PerturbationItem>& get_items() const { return m_items; }

    G_DECLARE_META()

protected:
    void look_over_scene();
    void collect_scene_objects(RenderableObject* object);
    void look_over_areas();
    /// Stores value when it differs and there is a river, and marks it.
    template <class T> void change(T& field, T value)
    {
        if (field == value || !get_river())
            return;
        field = value;
        mark_river();
    }
    /// Raises the river's mesh mark; nothing without a river.
    void mark_river();
    std::vector<PerturbationItem>& items() { return m_items; }

    G3D_Object_List m_objects;
    TGPointer<RiverSurface> m_river;
    int32_t m_whatFrom = kFromAreas;
    int32_t m_onOff = 0;
    int32_t m_enableReflections = 0;
    double m_wavePeriod = 0;
    double m_omega = 0;
    double m_waveNumber = 0;
    double m_waveAmplitude = 0;
    double m_waveLength = 0;
    double m_lifeTime = 0;
    std::vector<PerturbationItem> m_items;
};
