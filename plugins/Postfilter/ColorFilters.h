// Colour post filters: gamma, hue-saturation-value and RGB levels. The
// gamma and HSV filters own an element of the colour-correction library:
// the A-buffer applies it to its samples, and the filters apply the same
// correction to finished depth-buffer pictures.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "render/GRenderingFilter.h"

#include <mutex>

class GammaShadik;
class Huesample;

class GammaCorrectionFilter : public GRenderingFilter, public GAnimatableObject
{
public:
    GammaCorrectionFilter();
    ~GammaCorrectionFilter() override;

    double get_gamma() const { return m_gamma; }
    /// Rebuilds the element's table when the gamma changes.
    void set_gamma(double g);
    GammaShadik* element() const;

    /// Every pixel through the table; nothing on an A-buffer (its element
    /// works there) or while an environment map is rendered.
    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;
    /// Version 1: the filter, the gamma, its track (from version 1 on).
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

    OwnerBoundTrack<GDoubleAnimationTrack, GammaCorrectionFilter> m_gamma_track;

private:
    double m_gamma = 1.0;
};

class HSVFilter : public GRenderingFilter, public GAnimatableObject
{
public:
    HSVFilter();
    ~HSVFilter() override;

    // Kept within the element's range and passed to it.
    void set_H_Coeff(double h);
    void set_S_Coeff(double s);
    void set_V_Coeff(double v);
    double get_H_Coeff() const { return m_H_Coeff; }
    double get_S_Coeff() const { return m_S_Coeff; }
    double get_V_Coeff() const { return m_V_Coeff; }
    Huesample* element() const;

    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;
    /// Version 0: the filter, the coefficients, their tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

    OwnerBoundTrack<GDoubleAnimationTrack, HSVFilter> m_H_track, m_S_track, m_V_track;

private:
    void keep_in_step();

    double m_H_Coeff = 1.0;
    double m_S_Coeff = 1.0;
    double m_V_Coeff = 1.0;
};

/// Maps each channel from an original range onto a target range; with
/// autolevels the original ranges are measured from each picture.
class RGBLevelsFilter : public GRenderingFilter, public GAnimatableObject
{
public:
    /// Original and target ranges of one picture, per channel.
    struct Levels
    {
        float lo[3], hi[3], target_lo[3], target_hi[3];
    };

    RGBLevelsFilter();
    ~RGBLevelsFilter() override;

    bool get_autolevels() const { return m_autolevels; }
    void set_autolevels(bool on) { m_autolevels = on; }
    /// The levels as stored, read under the lock automatic levels take.
    Levels get_levels() const;
    void set_levels(const Levels& levels);
    /// One of the twelve levels, read and written under that lock (the
    /// tracks' way to them).
    template <float RGBLevelsFilter::*Field> double level() const
    {
        std::lock_guard<std::mutex> lock(m_levelsLock);
        return double(this->*Field);
    }
    template <float RGBLevelsFilter::*Field> void set_level(double value)
    {
        std::lock_guard<std::mutex> lock(m_levelsLock);
        this->*Field = float(value);
    }

    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;
    /// Version 0: the filter, the autolevels byte, 12 levels, 12 tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

    float m_r = 0.0f, m_R = 1.0f, m_g = 0.0f, m_G = 1.0f, m_b = 0.0f, m_B = 1.0f;
    float m_tr = 0.0f, m_tR = 1.0f, m_tg = 0.0f, m_tG = 1.0f, m_tb = 0.0f, m_tB = 1.0f;
    OwnerBoundTrack<GDoubleAnimationTrack, RGBLevelsFilter> m_r_track, m_R_track, m_g_track,
        m_G_track, m_b_track, m_B_track, m_tr_track, m_tR_track, m_tg_track, m_tG_track, m_tb_track,
        m_tB_track;

private:
    float* level_fields[12];
    GAnimationTrack* level_tracks[12];
    mutable std::mutex m_levelsLock;
    bool m_autolevels = true;
};
