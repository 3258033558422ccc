// Volume light: haze lit by the scene's lights, with shafts, a glow around
// each light and an ambient part, in a slab of altitudes and up to a
// clipping distance. In A-buffer renderings every strip marches each of its
// pixels' rays from the first opaque depth toward the camera and the haze
// between two of the pixel's elements goes into its list as one haze
// speck, so that haze lies behind and in front of transparent samples
// alike. In depth-buffer renderings the scattered light is integrated along
// every pixel's ray of the finished picture (or on a sparse grid of pixels
// with depth-tested interpolation), smoothed over pixels of similar depth
// and added to the picture, in bands of rows on the renderings' threads.
// Either way a pixel's jitter comes from the seed and its place in the
// whole picture, so neither the strips nor the bands change the picture.
//
// And the volume light `VolumetricHazeFilter` (a slab of haze between two altitudes, lit by the
// scene's switched-on lights less its excluded ones, kept as `LightReference`s that read null once
// the light's scene object is gone; in depth-buffer renderings the filter works on the finished
// picture (the filter list's pass over the whole `Z_Buffer`, after the strips; a strip sees only
// its own columns, and grid, interpolation and smoothing read their neighbours), each pixel's ray
// marched with a jitter seeded from 795421 and the pixel's place in the whole picture, every pixel
// or on a 1x2, 2x2, 3x3 or 4x4 grid whose other pixels are interpolated unless the depth predicted
// from the corners is 20 % off, then smoothed over a 3 x 3 or 5 x 5 window of similar depths and
// added to the picture; each step runs in bands of rows (`InRowBands`), each band with a renderer
// of its own for the light queries, and a step writes only what no pixel of the same step reads, so
// one thread gives the picture eight do; Esc, asked by the leading band, stops the sampling and
// leaves the picture; the pixel's line through the depths is made once and stepped along, as
// `Projector::fromZPixelToWorld` walks it, bit for bit; in renderings with an A-buffer each pixel's
// ray is marched from its first opaque depth toward the camera with the same per-pixel jitter and
// the haze between two of the pixel's elements goes into its list as one Volhazesample speck, the
// pixel resolved again, so that haze lies behind and in front of transparent samples and the strips
// a picture is rendered in change nothing); the editors of the sky (`SkyEditorHandlers`,
// `SkyLayerPages`, bound in `SkyEditorRegistrations`): most pages are tables (`SkyPageTable`: each
// numeric edit with its page range and its rule, shown = stored x scale + offset, which is also its
// curve-editor divider; check boxes, colour buttons and combo boxes; the tracks and their place in
// the curve list, a colour as red, green and blue items), one page class and one handler template
// moving them both ways, so every store is the property editor's undoable control command and a
// refused entry leaves the object as it was.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "image/Colors.h"
#include "render/GRenderingFilter.h"

#include <cstdint>
#include <vector>

class G3D_Object;
class LightSource;

/// A weak reference to a scene light: through the scene object it is, so
/// that it reads null once the light is destroyed (a light that is no scene
/// object is never referenced).
class LightReference
{
public:
    explicit LightReference(LightSource* light = nullptr);
    LightSource* get() const { return m_object.get() ? m_light : nullptr; }
    G3D_Object* object() const { return m_object.get(); }

private:
    TGPointer<G3D_Object> m_object;
    LightSource* m_light = nullptr;
};

class VolumetricHazeFilter : public GRenderingFilter, public GAnimatableObject
{
public:
    /// The seed of the haze's jitter, mixed with each pixel's position.
    static constexpr long Seed = 795421;

    VolumetricHazeFilter();
    ~VolumetricHazeFilter() override;

    /// After a strip of the scene is drawn: haze specks into the output's
    /// A-buffer when it has one; nothing otherwise.
    void postprocess(GRenderer& renderer, bool flag) override;
    /// On the finished depth-buffer picture (not an A-buffer): the haze of
    /// the sampling mode, smoothed and added to the picture. It reads the
    /// depths around a pixel, which a strip of the picture cannot, and
    /// gives the same picture on any number of threads.
    void postprocess(Z_Buffer& picture, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;
    bool UseAtStage(RFTypes stage) const override;

    /// The lights of the scene's list that light the haze.
    std::vector<LightSource*> active_lights() const;
    void clear_excluded_lights() { m_excluded_lights.clear(); }
    void exclude_light(LightSource* light);
    const std::vector<LightReference>& excluded_lights() const { return m_excluded_lights; }

    /// Version 1: the filter, the parameters, the twelve tracks, then the
    /// excluded lights as object pointers (not in version 0). The three
    /// lengths are scaled by the input scale on reading.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

    float m_amplitude = 1.5f;
    float m_glow = 0.5f;
    float m_glow_radius = 0.1f;
    float m_ambient = 0.1f;
    float m_max_depth = 1100.0f;
    float m_min_steps = 80.0f;
    float m_min_h = -5000.0f;
    float m_max_h = 5000.0f;
    GFColor m_scattered_color{0.9f, 0.95f, 1.0f};
    GFColor m_direct_color{1.0f, 0.95f, 0.9f};
    GFColor m_ambient_color{0.85f, 0.93f, 1.0f};
    GFColor m_glow_color{1.0f, 0.95f, 0.93f};
    /// 1: a 5 x 5 combination window; anything else 3 x 3.
    int32_t m_filter_size = 1;
    /// 0 "1x1", 1 "1x2", 2 "2x2", 3 "3x3", 4 "4x4"; others as 0.
    int32_t m_mask_size = 3;

    using Number = OwnerBoundTrack<GDoubleAnimationTrack, VolumetricHazeFilter>;
    using Length = OwnerBoundTrack<GSUSDoubleAnimationTrack, VolumetricHazeFilter>;
    using Colour = OwnerBoundTrack<GFColorAnimationTrack, VolumetricHazeFilter>;
    Number m_amplitude_track, m_glow_track, m_glow_radius_track, m_ambient_track, m_min_steps_track;
    Length m_max_depth_track, m_min_h_track, m_max_h_track;
    Colour m_scattered_color_track, m_direct_color_track, m_ambient_color_track, m_glow_color_track;

private:
    std::vector<LightReference> m_excluded_lights;
};
