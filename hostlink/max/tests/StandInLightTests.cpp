// The stand-in 3ds Max's lights as the plug-in's lights rely on them: the
// light state and the colour conversions.
#include "hostsdk/max/include/MaxScene.h"

#include <gtest/gtest.h>

namespace
{
// The table gives five class ids but expects three light types, since both spot ids map to
// SPOT_LGT and both directional ids to DIRECT_LGT. A light is evaluated twice, before and after it
// is switched off, and the two states are compared.
TEST(StandInLights, TheLightStateCarriesTheKindAndIsBlackWhileTheLightIsOff)
{
    const struct
    {
        unsigned long classId;
        LightType type;
    } kinds[] = {{OMNI_LIGHT_CLASS_ID, OMNI_LGT},
                 {SPOT_LIGHT_CLASS_ID, SPOT_LGT},
                 {FSPOT_LIGHT_CLASS_ID, SPOT_LGT},
                 {DIR_LIGHT_CLASS_ID, DIRECT_LGT},
                 {TDIR_LIGHT_CLASS_ID, DIRECT_LGT}};
    for (const auto& k : kinds)
    {
        GenLight light(k.classId);
        light.SetRGBColor(0, Point3(0.5f, 0.25f, 1.0f));
        light.SetIntensity(0, 2.0f);
        light.SetShadow(1);
        LightState on, off;
        Interval valid = FOREVER;
        ASSERT_EQ(light.EvalLightState(0, valid, &on), REF_SUCCEED);
        light.SetUseLight(0);
        ASSERT_EQ(light.EvalLightState(0, valid, &off), REF_SUCCEED);
        EXPECT_EQ(on.type, k.type) << k.classId;
        EXPECT_EQ(on.color, Color(0.5f, 0.25f, 1.0f));
        EXPECT_EQ(on.on, 1);
        EXPECT_EQ(on.shadow, 1);
        EXPECT_EQ(on.hotsize, light.GetHotspot(0));
        EXPECT_EQ(on.fallsize, light.GetFallsize(0));
        EXPECT_EQ(off.color, Color());
        // Off blackens the colour and clears the switch, while the intensity stays at 2.0. Code
        // that reads a state must therefore not take a non-zero intensity to mean that light
        // arrives.
        EXPECT_EQ(off.intens, 2.0f);
        EXPECT_EQ(off.on, 0);
    }
}

TEST(StandInLights, HueSaturationAndValueConvertBothWays)
{
    // Hue, saturation and value run from 0 to 255, so green, a third of the way round, is 85 and
    // blue is 170. Greys are listed with hue and saturation 0 because RGBtoHSV has to give back
    // the same three numbers.
    const struct
    {
        int h, s, v;
        DWORD rgb;
    } colours[] = {{0, 0, 255, RGB(255, 255, 255)}, {0, 0, 0, RGB(0, 0, 0)},
                   {0, 255, 255, RGB(255, 0, 0)},   {85, 255, 255, RGB(0, 255, 0)},
                   {170, 255, 255, RGB(0, 0, 255)}, {0, 0, 128, RGB(128, 128, 128)}};
    for (const auto& c : colours)
    {
        EXPECT_EQ(HSVtoRGB(c.h, c.s, c.v), c.rgb) << c.h << " " << c.s << " " << c.v;
        int h = -1, s = -1, v = -1;
        RGBtoHSV(c.rgb, &h, &s, &v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(v, c.v);
    }
    GenLight light;
    // Unlike the integer conversions above, the light takes its HSV as fractions from 0 to 1.
    light.SetHSVColor(0, Point3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(light.GetRGBColor(0), Point3(1.0f, 1.0f, 1.0f));
}

TEST(StandInLights, AnExclusionListKeepsEachNodeOnceAndStartsAffectingLightAndShadows)
{
    ExclList list;
    EXPECT_EQ(list.Flags(), NT_AFFECT_ILLUM | NT_AFFECT_SHADOWCAST);
    INode a("a"), b("b");
    EXPECT_EQ(list.AddNode(&a), 0);
    EXPECT_EQ(list.AddNode(&b), 1);
    EXPECT_EQ(list.AddNode(&a), 0);
    // Removal goes by index and the rest move up: with a at 0 and b at 1, taking out 0 leaves b at
    // 0.
    list.RemoveNode(0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list.FindNode(&a), -1);
}
} // namespace
