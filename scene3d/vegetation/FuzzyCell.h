// The needle cell of the plants: so far only its class-wide settings, which
// the preferences and older project files set.
#pragma once

class FuzzyCell
{
public:
    /// When needles are drawn the fast, flat way.
    enum NeedlesType : unsigned char
    {
        AllSlow = 0,
        FastInAreas = 1,
        AllFast = 2,
        Undefined = 255,
    };

    static inline NeedlesType FastNeedles = Undefined;
    /// Soft-sphere points are fully opaque or fully clear.
    static inline unsigned char NoTransparency = 0;
};
