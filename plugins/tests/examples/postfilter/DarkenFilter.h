// The living example of a post filter: it darkens the finished picture by
// an amount, which a track animates. A post filter is a class on
// GRenderingFilter (render/GRenderingFilter.h): postprocess runs over the
// finished picture and depth buffer of a rendering that holds it among the
// scene's filters, and its record is a version byte, the base's part and
// its own fields; its editor and page are in DarkenEditor.h.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "render/GRenderingFilter.h"

class ExampleDarkenFilter : public GRenderingFilter, public GAnimatableObject
{
public:
    /// The amount a new filter has: a quarter of the light taken away.
    static constexpr double kDefaultAmount = 0.25;

    ExampleDarkenFilter();
    ~ExampleDarkenFilter() override;

    /// Every pixel's channels times (1 - amount); an A-buffer, whose
    /// samples the filter does not change, is left alone.
    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;
    /// Version 1: the base part, the amount, its track.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    double get_amount() const { return m_amount; }
    /// Kept within [0, 1].
    void set_amount(double amount);
    GAnimationTrack& amount_track() { return m_amount_track; }

    G_DECLARE_META()

private:
    double m_amount = kDefaultAmount;
    OwnerBoundTrack<GDoubleAnimationTrack, ExampleDarkenFilter> m_amount_track;
};
