// The landscape painter's effects: whole-layer filters of a greyscale map,
// each taking an amount in 0..1 and changing only the values (the size and
// range stay). They are found by meta-class: every registered class derived
// from AbstractPainterEffect that can be built becomes one of the painter's
// effects.
#pragma once

#include "base/GObject.h"
#include "scene3d/module/Forward.h"

class AbstractPainterEffect : public GObject
{
public:
    ~AbstractPainterEffect() override;
    /// Changes the map in place; the base changes nothing.
    virtual void applyEffect(GreyscaleMap* map, float amount);

    G_DECLARE_META()
};

/// A 3 × 3 sharpening kernel whose weights sum to 1; neighbours outside
/// the map are left out.
class SharpenPainterEffect : public AbstractPainterEffect
{
public:
    void applyEffect(GreyscaleMap* map, float amount) override;
    G_DECLARE_META()
};

/// The mean over a square window of a summed-area table (kept in double);
/// row 0 and column 0 enter no window. A map of one row or one column is
/// left as it is.
class BlurPainterEffect : public AbstractPainterEffect
{
public:
    void applyEffect(GreyscaleMap* map, float amount) override;
    G_DECLARE_META()
};

/// Single values raised towards the maximum or lowered towards 0, from a
/// generator seeded the same at every application.
class NoisePainterEffect : public AbstractPainterEffect
{
public:
    void applyEffect(GreyscaleMap* map, float amount) override;
    G_DECLARE_META()
};

/// Laplacian sharpening of the inner values, clamped to the map's range;
/// the outer rows and columns keep their values.
class UnsharpMaskPainterEffect : public AbstractPainterEffect
{
public:
    void applyEffect(GreyscaleMap* map, float amount) override;
    G_DECLARE_META()
};

/// The median of a square window from a 256-bin histogram kept up to date
/// one row or column at a time; results lie on the bins' lower edges. A
/// map whose range is empty is left as it is.
class MedianFilterPainterEffect : public AbstractPainterEffect
{
public:
    void applyEffect(GreyscaleMap* map, float amount) override;
    G_DECLARE_META()
};
