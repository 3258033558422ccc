// CloudsShader: the shader of 3-D clouds, a texture of two sine sums fixed
// in the world. Its record is version 2; versions 0 and 1 read with the
// defaults of what they lack.
//
// `CloudsShader` (the two sine sums and their normalisation, record v2, the one stored frequency
// for both sums, more than 64 terms refused).
//
// The shading (`CloudsShader::doit`: the texture lit through `Illuminance`, the soft edge
// `soft_edge_factor`, a pixel coloured once per puff without an A-buffer; norm and blur 0 give
// finite colours).
#pragma once

#include "image/Colors.h"
#include "scene3d/shaders/Shader.h"

#include <cstdint>

class CloudEllipsoid;

class CloudsShader : public Shader
{
public:
    static constexpr uint8_t kRecordVersion = 2;
    /// The most terms a sum takes: beyond them the doubled frequencies
    /// leave the doubles' range; records with more are refused.
    static constexpr int32_t kMostTerms = 64;

    CloudsShader();
    ~CloudsShader() override;

    /// The texture T = Sx x Sy at a world point: n terms of each sine sum,
    /// each term doubling the frequencies and dividing the amplitude by
    /// the square root of 2; 0 without terms.
    double texture_value(double x, double y, double z) const;
    /// The greatest value of each sum, the sum of (A_i + C), squared.
    double squared_norm() const;
    /// The soft-edge weight in [0, 1] of a sample of the attached puff: 1
    /// where the line of sight passes the puff's rim by more than the
    /// border blur, falling to 0 at the rim; 1 without a puff or a blur.
    double soft_edge_factor(const SurfaceLocalParameters& p, GRenderer& renderer) const;

    /// The texture lit by the scene's lights, faded into what the raster
    /// holds near a puff's rim; on a puff it keeps the depth buffer and
    /// colours a pixel once in renderings without an A-buffer. A texture
    /// without terms or with a normalisation of 0 shades black.
    bool doit(SurfaceLocalParameters& p, GRenderer& renderer) override;
    /// Keeps the object when it is a cloud puff being attached.
    void attaching_to_object(G3D_Object* object, bool attach) override;
    CloudEllipsoid* ellipsoid() const { return m_ellipsoid; }

    void write(opstream& os) override;
    /// Refuses with the stream error a later version and more terms than
    /// kMostTerms.
    void read(ipstream& is) override;

    G_DECLARE_META()

    int32_t m_terms = 3;
    double m_amplitude = 0.6;
    double m_contrast = 0.0;
    double m_frequency_x = 0.01;
    double m_frequency_y = 0.01;
    int32_t m_reserved = 0;
    double m_ambient = 0.05;
    double m_texture = 0.9;
    double m_diffuse = 0.3;
    double m_specular = 0.3;
    GFColor m_color{1, 1, 1};
    /// The width of a puff's soft edge, in scene units.
    double m_border_blur = 120;

private:
    CloudEllipsoid* m_ellipsoid = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
