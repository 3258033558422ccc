// SolutionParametersContents: area contents that change the terrain's
// diffusion solution inside an area: its own coefficients (type 0),
// smoothing in the final pass (type 1), or frozen heights (type 2).
#pragma once

#include "scene3d/areas/Contents.h"
#include "scene3d/module/Forward.h"

#include <cstdint>

class Vector2D;

enum typeSolutionParametersContents : int32_t
{
    spcCoefficients = 0,
    spcSmoothing = 1,
    spcFreezing = 2,
};

class SolutionParametersContents : public Contents
{
public:
    /// Type 0, scale 1, dispersion 0.5.
    SolutionParametersContents();
    SolutionParametersContents(typeSolutionParametersContents type, float scale, float dispersion);
    SolutionParametersContents(const SolutionParametersContents& other);
    SolutionParametersContents& operator=(const SolutionParametersContents&) = delete;
    ~SolutionParametersContents() override;

    typeSolutionParametersContents get_type() const { return m_type; }
    void set_type(typeSolutionParametersContents t) { m_type = t; }
    float get_scale() const { return m_scale; }
    void set_scale(float v) { m_scale = v; }
    float get_dispersion() const { return m_dispersion; }
    void set_dispersion(float v) { m_dispersion = v; }

    Contents* Clone() override;
    /// Every node of the solution's grid inside the area's outline.
    virtual void fill_koefficient(Solution* s, Area* area);
    virtual void putKoefficient(Solution* s, int i, int j, Vector2D& point);
    /// 10 scale ((1 - dispersion) + r dispersion); draws one random number.
    virtual float makeKoefficient();

    /// Version 0: type (byte), dispersion, scale.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    typeSolutionParametersContents m_type = spcCoefficients;
    float m_scale = 1.0f;
    float m_dispersion = 0.5f;
};
