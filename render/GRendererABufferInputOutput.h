// The output sink into an A-buffer: every shaded sample becomes an element
// with its opacity, depth range, coverage, mask and surface, so that the
// resolve composites transparent and partly covering surfaces. One sink a
// renderer over a shared buffer, each with the origin of its strip.
#pragma once

#include "render/GRendererInputOutput.h"

class GRendererABufferInputOutput : public GRendererInputOutput
{
public:
    /// Not owned.
    explicit GRendererABufferInputOutput(A_Buffer& buffer);
    GRendererABufferInputOutput(const GRendererABufferInputOutput&) = default;
    GRendererABufferInputOutput& operator=(const GRendererABufferInputOutput&) = default;
    ~GRendererABufferInputOutput() override;

    RGB_Color get_color(int x, int y) override;
    /// The buffer's resolve of the sample alone (A_Buffer::ResolveAlone).
    bool get_color_alone(int x, int y, float depth, const RGB_Color& c, RGB_Color* out) override;
    /// In this sink's depth mode.
    float get_depth(int x, int y) override;
    void set_color(int x, int y, const RGB_Color& c) override;
    void set_depth(int x, int y, float depth) override;
    void set_pixel(int x, int y, float depth, const RGB_Color& c) override;
    using GRendererInputOutput::set_pixel;
    /// Samples without opacity are dropped; a ready-made element is taken
    /// over (stored, or given back to the buffer's pools).
    void set_point(const SurfaceOutputParameters& s) override;
    void put_line(int x1, int y1, float z1, int x2, int y2, float z2, const RGBA_Color& c) override;
    void put_line(int x1, int y1, float z1, int x2, int y2, float z2, const RGB_Color& c) override;
    void clear_color(const RGB_Color& c) override;
    void clear_depth(float depth) override;
    /// Same size only: an A-buffer is assigned whole; a picture gives its
    /// colours and every depth becomes the largest float (lists kept).
    void put_map(const PixelMap& map) override;
    long PutABS(ABS_C* element) override;
    bool HasABuffer() override;
    /// The sink's own depth mode, so that renderers over one buffer never
    /// change each other's; a new sink starts in the class-wide default.
    DepthMode getTellDepthMode() override;
    void setTellDepthMode(DepthMode mode) override;
    A_Buffer* getABuffer() override;
    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;

private:
    A_Buffer* m_buffer;
    DepthMode m_tellMode;
};
