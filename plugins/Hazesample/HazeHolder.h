// The haze model: a layer between two altitudes whose haze keeps, of light
// crossing a thickness x, the fraction H / (H + x) per channel (H being the
// channel's half transparency distance) and replaces the rest by the haze
// colour. HazeHolder holds the plain parameters; HazeRGB makes them
// animatable and stores them inside its owner's project form.
//
// The haze model: `HazeHolder` (a `TwoLevelFog` layer with per-channel half transparency distances,
// colour and intensity; `computeFog` of one piece of a ray through the layer's altitude profile;
// flat haze by distance), `HazeRGB` (the same with eight tracks, a stream form its owners embed,
// and a follower holder that every value set reaches), and `Hazesample`, its A-buffer filter
// element (69-byte packed form, prototype registered by class id).
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "render/Fog.h"

class HazeHolder : public TwoLevelFog
{
public:
    static constexpr double DefaultTop = 70.0;
    static constexpr double DefaultBottom = -10.0;
    static constexpr double DefaultMaxDistance = 10000.0;
    static constexpr double DefaultHalfRed = 250.0;
    static constexpr double DefaultHalfGreen = 200.0;
    static constexpr double DefaultHalfBlue = 150.0;
    static constexpr float DefaultGrey = 0.8f;

    HazeHolder();
    HazeHolder(const HazeHolder&) = default;
    HazeHolder& operator=(const HazeHolder&) = default;
    ~HazeHolder() override;

    /// Hazes `color` over a straight piece of `distance` between the
    /// altitudes a1 and a2, on top of the haze `opacity` already tells.
    void computeFog(GFColor& color, float& opacity, double distance, double a1,
                    double a2) const override;

    virtual void set_half_distance_red(double d) { m_half_distance_red = d; }
    virtual void set_half_distance_green(double d) { m_half_distance_green = d; }
    virtual void set_half_distance_blue(double d) { m_half_distance_blue = d; }
    virtual void set_color(const GFColor& c) { m_color = c; }
    virtual void set_intensity(double i) { m_intensity = i; }

    TGSNumber<double, 1> get_half_distance_red() const { return m_half_distance_red; }
    TGSNumber<double, 1> get_half_distance_green() const { return m_half_distance_green; }
    TGSNumber<double, 1> get_half_distance_blue() const { return m_half_distance_blue; }
    const GFColor& get_color() const { return m_color; }
    double get_intensity() const { return m_intensity; }

    /// The haze colour in use: intensity times colour.
    GFColor haze_color() const;
    /// The mean haze density over a piece between two altitudes (1 across
    /// the whole layer, 0 where the layer has no thickness).
    double density(double a1, double a2) const;
    /// Flat haze of a point at distance d and altitude z: the colour is
    /// mixed toward the haze colour; false when the point is outside the
    /// layer or beyond the maximal distance.
    bool flat_haze(GFColor& color, double d, double z) const;
    /// Every parameter of both parts equal.
    bool same_parameters(const HazeHolder& other) const;
    /// Copies every parameter into `to` through its setters.
    void copy_parameters_to(HazeHolder& to) const;

protected:
    double m_half_distance_red = DefaultHalfRed;
    double m_half_distance_green = DefaultHalfGreen;
    double m_half_distance_blue = DefaultHalfBlue;
    GFColor m_color{DefaultGrey, DefaultGrey, DefaultGrey};
    double m_intensity = 1.0;
};

/// The haze parameters with a track each. Another holder may follow it:
/// every value set here, by a setter or a track, reaches the follower too.
class HazeRGB : public HazeHolder, public GAnimatableObject, public GObject
{
public:
    HazeRGB();
    /// Parameters only: the copy has its own, empty tracks and no follower.
    HazeRGB(const HazeRGB& other);
    HazeRGB& operator=(const HazeRGB& other);
    ~HazeRGB() override;

    void set_bottomHeight(double h) override;
    void set_topHeight(double h) override;
    void set_maxdistance(double d) override;
    void set_volumetric(bool v) override;
    void set_half_distance_red(double d) override;
    void set_half_distance_green(double d) override;
    void set_half_distance_blue(double d) override;
    void set_color(const GFColor& c) override;
    void set_intensity(double i) override;

    /// The haze between `eye` and `point` on `color`; `opacity` is not
    /// written.
    virtual void modify_color(const Vector3D& point, GFColor& color, float opacity,
                              const Vector3D& eye) const;

    /// Version 2: parameters, volumetric word, tracks, altitudes and their
    /// tracks. Versions 0 to 2 are read.
    void save(opstream& os) const;
    void load(ipstream& is);

    void set_follower(HazeHolder* follower);
    HazeHolder* get_follower() const { return m_follower; }

    G_DECLARE_META()

    OwnerBoundTrack<GSUSDoubleAnimationTrack, HazeRGB> m_max_distance_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, HazeRGB> m_half_distance_red_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, HazeRGB> m_half_distance_green_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, HazeRGB> m_half_distance_blue_track;
    OwnerBoundTrack<GDoubleAnimationTrack, HazeRGB> m_intensity_track;
    OwnerBoundTrack<GFColorAnimationTrack, HazeRGB> m_color_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, HazeRGB> m_min_h_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, HazeRGB> m_max_h_track;

private:
    HazeHolder* m_follower = nullptr;
};
