// Colour and normal deviations: a noise value mapped through a colour
// gradient (black stops stand for the sample's base colour) or bending a
// normal. NewColorDeviation is the current form; NoisyTexture and its kinds
// are the older one, still read from streams.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GOrderColorAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "image/Colors.h"
#include "scene3d/module/Forward.h"
#include "scene3d/shaders/NoisyEffects.h"

#include <vector>

class OrderedColorCollection;

/// The colour of a gradient at t in [0, 1], black stops taken as `base`;
/// the gradient must have a stop.
RGB_Color DeviationColor(const OrderedColorCollection& gradient, const RGB_Color& base, double t);

/// A gradient's stops copied for many lookups (a drawing's rows): gives
/// what DeviationColor gives.
class DeviationGradient
{
public:
    explicit DeviationGradient(const OrderedColorCollection& gradient);
    RGB_Color color(const RGB_Color& base, double t) const;
    bool empty() const { return m_stops.empty(); }

private:
    struct Stop
    {
        double position;
        RGB_Color color;
        bool black;
    };
    std::vector<Stop> m_stops;
};

class NewColorDeviation : public GStreamable, public GAnimatableObject
{
public:
    NewColorDeviation();
    explicit NewColorDeviation(StreamableInit);
    ~NewColorDeviation() override;

    /// Version 2, the gradient, the noise function, the gradient track.
    void write(opstream& os) override;
    /// Throws InvalidPStream_Exception for a missing or empty gradient or
    /// a missing noise function.
    void read(ipstream& is) override;

    virtual RGB_Color get_color(const RGB_Color& base, const VectorND& p);
    virtual double deviation(const VectorND& p);

    NoiseFunction* get_noise_data() const { return m_noise_data; }
    OrderedColorCollection* get_color_data() const { return m_color_data; }
    GOrderColorAnimationTrack& color_track() { return m_ColorTrack; }

    G_DECLARE_META()

protected:
    /// The class a noise function read for this deviation must have.
    virtual const type_info& noise_type() const;
    void replace_noise(NoiseFunction* f);
    OwnerBoundTrack<GOrderColorAnimationTrack, NewColorDeviation> m_ColorTrack;
    NoiseFunction* m_noise_data = nullptr;
    OrderedColorCollection* m_color_data = nullptr;
};

class NewColorDeviation2D : public NewColorDeviation
{
public:
    NewColorDeviation2D();
    explicit NewColorDeviation2D(StreamableInit s) : NewColorDeviation(s) {}
    ~NewColorDeviation2D() override;

    using NewColorDeviation::deviation;
    double deviation(const VectorND& p) override;
    virtual double deviation(const Vector2D& q);

    G_DECLARE_META()

protected:
    const type_info& noise_type() const override;
};

class NewColorDeviation3D : public NewColorDeviation2D
{
public:
    NewColorDeviation3D();
    explicit NewColorDeviation3D(StreamableInit s) : NewColorDeviation2D(s) {}
    ~NewColorDeviation3D() override;

    using NewColorDeviation2D::deviation;
    double deviation(const VectorND& p) override;
    virtual double deviation(const Vector3D& q);

    G_DECLARE_META()

protected:
    const type_info& noise_type() const override;
};

/// The older noise record: shift before amplitude; the origin is added
/// before the frequencies.
struct NoiseData
{
    float x_frequency = 1.0f;
    float y_frequency = 1.0f;
    uint16_t octaves = 1;
    float shift = 0.0f;
    float amplitude = 1.0f;
    Vector2D origin;

    void save(opstream& os) const;
    void load(ipstream& is);
};

struct NoiseVectorData2D
{
    Vector2D u{1.0, 0.0}, v{0.0, 1.0};
    void save(opstream& os) const;
    void load(ipstream& is);
};

class NoisyTexture : public GStreamable
{
public:
    NoisyTexture();
    explicit NoisyTexture(StreamableInit s) : GStreamable(s) {}
    ~NoisyTexture() override;

    void write(opstream& os) override { save(os); }
    void read(ipstream& is) override { load(is); }
    virtual void save(opstream& os);
    virtual void load(ipstream& is);
    virtual Vector2D Local_to_Noise(const Vector2D& q);

    NoiseData* get_noise_data() const { return m_noise_data; }

    G_DECLARE_META()

protected:
    NoiseData* m_noise_data = nullptr;
};

class NormalDeviation : public NoisyTexture
{
public:
    NormalDeviation();
    explicit NormalDeviation(StreamableInit s) : NoisyTexture(s) {}
    ~NormalDeviation() override;

    void save(opstream& os) override;
    void load(ipstream& is) override;
    virtual Vector3D get_normal(const Vector3D& n, const Vector3D& u, const Vector3D& v,
                                const Vector2D& q);
    virtual Vector2D deviation(const Vector2D& q);

    G_DECLARE_META()

private:
    NoiseVectorData2D* m_vector_data = nullptr;
};

class ColorDeviation : public NoisyTexture
{
public:
    ColorDeviation();
    explicit ColorDeviation(StreamableInit s) : NoisyTexture(s) {}
    ~ColorDeviation() override;

    void save(opstream& os) override;
    /// Throws InvalidPStream_Exception for a missing or empty gradient.
    void load(ipstream& is) override;
    virtual RGB_Color get_color(const RGB_Color& base, const Vector2D& q);
    virtual double deviation(const Vector2D& q);

    OrderedColorCollection* get_color_data() const { return m_color_data; }

    G_DECLARE_META()

protected:
    OrderedColorCollection* m_color_data = nullptr;
};

class Texture : public ColorDeviation
{
public:
    Texture() = default;
    explicit Texture(StreamableInit s) : ColorDeviation(s), m_anzats(1) {}
    ~Texture() override;

    double deviation(const Vector2D& q) override;
    int get_anzats() const { return m_anzats; }
    void set_anzats(int a) { m_anzats = a > 11 ? 11 : a <= 0 ? 1 : a; }
    void set_next_anzats() { m_anzats = m_anzats + 1 > 11 ? m_anzats - 10 : m_anzats + 1; }
    double get_period() const;

    G_DECLARE_META()

private:
    int m_anzats = 0;
};
