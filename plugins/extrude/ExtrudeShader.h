// The displacement shader: moves each sample along its normal by a
// picture's grey at the sample's texture coordinates, less a zero level,
// times an amplitude, and optionally bends the normal as a bump map of the
// matching strength. The amplitude and the bump value convert into each
// other with a sign taken from the filtering method and the inversion.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "scene3d/shaders/BumpShaders.h"

class ExtrudeShader : public AdvancedBumpingShader
{
public:
    ExtrudeShader();
    ExtrudeShader(const PixelMapLocation& location, MappingParameters* mapping);
    ~ExtrudeShader() override;

    /// The texture shader's preparation, then the bump value from the
    /// amplitude.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// Moves the sample by the shift at it; with modify_normal the bump
    /// shading's answer, else true.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// The signed displacement at the sample; 0 without a picture or a
    /// mapping.
    virtual float get_shift_at(SurfaceLocalParameters& s, GRenderer& renderer);

    double get_zero_shift() const { return m_zero_shift; }
    void set_zero_shift(double z) { m_zero_shift = z; }
    bool modify_normal() const { return m_modify_normal; }
    void modify_normal(bool on) { m_modify_normal = on; }
    bool white_as_zero() const { return m_white_as_zero; }
    /// Also refreshes the bump value, whose sign follows the flag.
    void white_as_zero(bool on);
    double get_disp_value() const { return m_disp_value; }
    /// Also refreshes the bump value.
    void set_disp_value(double d);
    GDoubleAnimationTrack& zero_shift_track() { return m_zero_shift_track; }

    /// The bump value of an amplitude and back: k · 5 · √|d| with the sign
    /// of d, and k · (b / 5)² with the sign of b; 0 below 1e-12.
    double disp2bump(double d) const;
    double bump2disp(double b) const;

    /// Version 1: the bumping shader's part (its bump value the amplitude's),
    /// the zero level, the two flags and the zero level's track.
    void write(opstream& os) override;
    /// Versions 0 and 1; the amplitude comes from the bump value read.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    void set_default();
    /// The version-0 layout after its version byte.
    void old_read(ipstream& is);

private:
    /// −1 or 1: inverted by white_as_zero and by any filtering method but 0.
    double sign_factor() const;

    double m_zero_shift = 0.0;
    bool m_modify_normal = true;
    bool m_white_as_zero = false;
    double m_disp_value = 0.0;
    OwnerBoundTrack<GDoubleAnimationTrack, ExtrudeShader> m_zero_shift_track;
};
