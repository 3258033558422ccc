// Haze in renderings: a post filter that hazes finished depth-buffer
// pictures by their depth (and A-buffer samples through its element), and
// a post-process shader that hazes shaded samples, or lets its element
// haze the A-buffer's. Both keep their parameters in a HazeRGB whose every
// change, animated ones included, reaches their element.
#pragma once

#include "plugins/Hazesample/Hazesample.h"

#include "render/GRenderingFilter.h"
#include "scene3d/shaders/FogShaders.h"

class HazeFilter : public GRenderingFilter
{
public:
    HazeFilter();
    ~HazeFilter() override;

    /// Hazes the renderer's finished pixels of its field, by their depth.
    void postprocess(GRenderer& renderer, bool flag) override;
    using GRenderingFilter::postprocess;
    unsigned long CanUse() const override { return InABufferStage | PostProcessStage; }
    bool UseAtStage(RFTypes stage) const override { return stage == InABufferStage; }
    /// The haze of one sample; its amount is left as it is.
    void modify(FilterLocalParameters& params) const override;

    virtual void set_bottomHeight(double h) { m_haze.set_bottomHeight(h); }
    virtual void set_topHeight(double h) { m_haze.set_topHeight(h); }
    virtual void set_maxdistance(double d) { m_haze.set_maxdistance(d); }
    virtual void set_volumetric(bool v) { m_haze.set_volumetric(v); }
    virtual void set_half_distance_red(double d) { m_haze.set_half_distance_red(d); }
    virtual void set_half_distance_green(double d) { m_haze.set_half_distance_green(d); }
    virtual void set_half_distance_blue(double d) { m_haze.set_half_distance_blue(d); }
    virtual void set_color(const GFColor& c) { m_haze.set_color(c); }
    virtual void set_intensity(double i) { m_haze.set_intensity(i); }

    const HazeRGB& haze() const { return m_haze; }
    HazeRGB& haze() { return m_haze; }
    Hazesample* element() const;

    /// Version 0: the filter, then the haze.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    HazeRGB m_haze;
};

/// A fog shader whose own fog is empty (distances 0, black): the haze does
/// the work. Its element is in the atmosphere only while the shader is
/// enabled in a scene's list, so a copy (an undo record, a preview) hazes
/// nothing.
class HazeShader : public FogShader
{
public:
    HazeShader();
    ~HazeShader() override;
    HazeShader(const HazeShader&) = delete;

    /// Hazes a shaded sample; nothing with an A-buffer (the element does).
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;

    virtual void set_bottomHeight(double h) { m_haze.set_bottomHeight(h); }
    virtual void set_topHeight(double h) { m_haze.set_topHeight(h); }
    virtual void set_volumetric(bool v) { m_haze.set_volumetric(v); }
    virtual void set_half_distance_red(double d) { m_haze.set_half_distance_red(d); }
    virtual void set_half_distance_green(double d) { m_haze.set_half_distance_green(d); }
    virtual void set_half_distance_blue(double d) { m_haze.set_half_distance_blue(d); }
    virtual void set_intensity(double i) { m_haze.set_intensity(i); }
    void set_maxdistance(double d) override { m_haze.set_maxdistance(d); }
    void set_color(const GFColor& c) override { m_haze.set_color(c); }

    const HazeRGB& haze() const { return m_haze; }
    HazeRGB& haze() { return m_haze; }
    const Hazesample& haze_element() const { return m_element; }
    /// True while the element is in the atmosphere.
    bool in_atmosphere() const { return m_inAtmosphere; }

    /// Version 0: the shader part, then the haze.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// Switches the element and, outside reading, takes it into (out of)
    /// the atmosphere.
    void DisableShadik(bool disable) override;

private:
    void join_atmosphere(bool join);

    HazeRGB m_haze;
    Hazesample m_element;
    bool m_inAtmosphere = false;
    bool m_reading = false;
};
