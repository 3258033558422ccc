// Noise functions: own a parameter block and evaluate its octave sum at a
// point mapped by the block's frequencies and origins.
#pragma once

#include "animation/GAnimatableObject.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"
#include "scene3d/shaders/NoisyEffects.h"

class NoiseFunction : public GStreamable, public GAnimatableObject
{
public:
    NoiseFunction();
    explicit NoiseFunction(StreamableInit);
    ~NoiseFunction() override;

    /// Version 1 and the block as a pointer.
    void write(opstream& os) override;
    /// Throws InvalidPStream_Exception when the block is missing or of a
    /// class too low for this function.
    void read(ipstream& is) override;

    virtual VectorND value(const VectorND& v);
    virtual VectorND Local_to_Noise(const VectorND& v);

    NewNoiseData* get_parameters() const { return m_parameters; }

    G_DECLARE_META()

protected:
    /// The class the block must have.
    virtual const type_info& block_type() const;
    NewNoiseData* m_parameters = nullptr;
};

class NoiseFunction2D : public NoiseFunction
{
public:
    NoiseFunction2D();
    explicit NoiseFunction2D(StreamableInit s) : NoiseFunction(s) {}
    ~NoiseFunction2D() override;

    VectorND value(const VectorND& v) override;
    VectorND Local_to_Noise(const VectorND& v) override;
    virtual double value(const Vector2D& p);
    virtual Vector2D Local_to_Noise(const Vector2D& p);

    NewNoiseData2D* parameters2D() const;

    G_DECLARE_META()

protected:
    const type_info& block_type() const override;
};

class NoiseFunction3D : public NoiseFunction2D
{
public:
    NoiseFunction3D();
    explicit NoiseFunction3D(StreamableInit s) : NoiseFunction2D(s) {}
    ~NoiseFunction3D() override;

    using NoiseFunction2D::Local_to_Noise;
    using NoiseFunction2D::value;
    VectorND value(const VectorND& v) override;
    VectorND Local_to_Noise(const VectorND& v) override;
    virtual double value(const Vector3D& p);
    virtual Vector3D Local_to_Noise(const Vector3D& p);

    NewNoiseData3D* parameters3D() const;

    G_DECLARE_META()

protected:
    const type_info& block_type() const override;
};
