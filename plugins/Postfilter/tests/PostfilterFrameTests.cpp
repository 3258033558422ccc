// The plug-in's classes by their registered names, its name tables, and
// the project forms of its filters.
#include "plugins/Huesample/HueElements.h"
#include "plugins/Postfilter/BoxFilter.h"
#include "plugins/Postfilter/ColorFilters.h"
#include "plugins/Postfilter/HazeFilters.h"
#include "plugins/Postfilter/PostfilterModule.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
// Lets unique_ptr free objects through GStreamable::destroy in place of a plain delete. An empty
// pointer never reaches it.
struct Destroy
{
    void operator()(GStreamable* s) const { GStreamable::destroy(s); }
};
using Built = std::unique_ptr<GStreamable, Destroy>;

Built BuildByName(const char* name)
{
    // The factory hands back a GRTTIObject, so the GStreamable part is asked for through its type
    // info. A name that builds nothing gives an empty Built and no call on null.
    GRTTIObject* o = GMetaClass::BuildByName(name);
    return Built(o ? static_cast<GStreamable*>(o->cast_to_(GStreamable::gTypeInfo_)) : nullptr);
}

std::string Written(GStreamable& s)
{
    ompstream out;
    s.write(out);
    // The length is passed because the form is binary: a string built from the pointer alone would
    // end at the first zero byte.
    return std::string(out.buffer(), size_t(out.length()));
}

std::string LoadText(UINT id)
{
    char text[2048] = "";
    // LoadStringA returns the number of characters copied without the terminator, and 0 for an id
    // that is not in the module. A missing string therefore comes back empty and fails the
    // comparison with the quoted text.
    const int n = LoadStringA(g_hPostfilterModule, id, text, sizeof text);
    return std::string(text, size_t(n > 0 ? n : 0));
}
} // namespace

TEST(PostfilterFrame, ClassesBuildByTheirRegisteredNames)
{
    for (const char* name : {"GammaCorrectionFilter", "HazeShader", "HazeFilter", "HSVFilter",
                             "ReducingVideoFlickeringFilter", "RGBLevelsFilter",
                             "CameraMotionBlurFilter", "SoftEdgeZBufferFilter"})
    {
        Built object = BuildByName(name);
        ASSERT_TRUE(object) << name;
        // Asks the built object for its own class name, so a name registered with another class's
        // builder is caught too.
        EXPECT_STREQ(object->getMetaClass()->getName(), name);
    }
    // The box filter is registered, found by derivation, never built.
    EXPECT_NE(GMetaClass::FindByName("BoxFilter"), nullptr);
    EXPECT_EQ(GMetaClass::BuildByName("BoxFilter"), nullptr);
    Built flicker = BuildByName("ReducingVideoFlickeringFilter");
    // Derivation is checked on the metaclasses, which is how the unbuildable BoxFilter can still
    // be found as a base.
    EXPECT_TRUE(flicker->getMetaClass()->isKindOf(&BoxFilter::gMetaClass_));
}

TEST(PostfilterFrame, NameTablesAsQuoted)
{
    // The adjacent literals join into one string, so their line breaks are no part of it, while
    // each blank and the order of the entries are.
    EXPECT_EQ(LoadText(64500),
              "ReducingVideoFlickeringFilter=(Video Flickering Reducing) "
              "ReducingVideoFlickeringHandler=(Video Flickering Reducing) "
              "CameraMotionBlurFilterHandler=(Camera Motion Blur Filter) "
              "CameraMotionBlurFilter=(Camera Motion Blur Filter) "
              "ShadowMaskOutputHandler=(Shadow Mask Recorder) ShadowMaskRecorder=(Shadow Mask "
              "Recorder) HazeShader=(Haze) HazeFilter=(Haze) HazeFilterHandler=(Haze) "
              "HazeShaderHandler=(Haze) RGBLevelsFilterHandler=(RGB Levels) RGBLevelsFilter=(RGB "
              "Levels)");
    EXPECT_EQ(LoadText(64501),
              "[FogRFilter, HazeFilter, VolumetricHazeFilter, "
              "TwoColorFogRFilter]:Atmosphere/Volumetric;[GammaCorrectionFilter, HSVFilter, "
              "RGBLevelsFilter]:Color Manipulations;[CameraFocusEffectFilter, "
              "CameraMotionBlurFilter, ReducingVideoFlickeringFilter]:Spatial "
              "Filtering;[ShadowMaskRecorder]:Utilities;[MaxComFilter]:Communication;["
              "BackgroundFilter]:Matte/Background; [Spatial Filtering, Color Manipulations]: "
              "Postprocess Filtering;");
    EXPECT_EQ(LoadText(64502), "[]:Postprocess Utility Shaders;");
    // The trailing blank belongs to the stored text and must survive in the resource.
    EXPECT_EQ(LoadText(94), "Half Trans. Dist. for ");
}

TEST(PostfilterFrame, ProjectFormsRoundTripByteIdentical)
{
    // Each filter with values other than its defaults.
    GammaCorrectionFilter gamma;
    gamma.set_gamma(2.2);
    gamma.turn_off(1);
    HSVFilter hsv;
    hsv.set_H_Coeff(0.5);
    hsv.set_V_Coeff(3.0);
    RGBLevelsFilter levels;
    levels.set_autolevels(false);
    levels.m_tR = 0.5f;
    ReducingVideoFlickeringFilter flicker;
    flicker.set_weight(0, 0, 0.125f);
    HazeFilter haze;
    haze.set_half_distance_green(42.0);
    haze.set_volumetric(false);
    HazeShader shader;
    shader.set_topHeight(300.0);
    shader.set_color(GFColor(0.1f, 0.2f, 0.3f));
    GStreamable* filters[] = {&gamma, &hsv, &levels, &flicker, &haze, &shader};
    // Writing the copy again and comparing bytes covers each stored field without a getter for it.
    // Because the values differ from the defaults, a read that dropped one of them would write
    // other bytes.
    for (GStreamable* f : filters)
    {
        const std::string bytes = Written(*f);
        Built back = BuildByName(f->getMetaClass()->getName());
        ASSERT_TRUE(back);
        impstream in(bytes.data(), long(bytes.size()));
        back->read(in);
        EXPECT_FALSE(in.fail()) << f->getMetaClass()->getName();
        EXPECT_EQ(Written(*back), bytes) << f->getMetaClass()->getName();
    }
}

TEST(PostfilterFrame, OldGammaFormHasNoTrackAndElementsFollowReading)
{
    // Version 0 of the gamma filter stops after the gamma.
    ompstream old;
    // The form is put together by hand in the order the filter reads it: the version byte, the
    // base part with its switch, then the gamma. The literal 1.8 is a double and goes out as one;
    // a float would change the layout.
    old.writeByte(0);
    GRenderingFilter base;
    // Turned off in the base part alone. The gamma filter read below is never switched by hand, so
    // its element can be off only because reading passed the switch on.
    base.turn_off(1);
    base.write(old);
    old << 1.8;
    GammaCorrectionFilter gamma;
    impstream in(old.buffer(), old.length());
    gamma.read(in);
    EXPECT_FALSE(in.fail());
    // An exact comparison is right here, as the same double passes through the stream without any
    // arithmetic.
    EXPECT_EQ(gamma.get_gamma(), 1.8);
    EXPECT_EQ(gamma.element()->gamma, 1.8);
    EXPECT_TRUE(gamma.element()->isDisabled()) << "a turned-off filter's element is off";

    // A haze filter read from a file: its element holds the member's values
    // and follows the filter's switch.
    HazeFilter written;
    written.set_half_distance_red(12.0);
    written.set_bottomHeight(-3.0);
    const std::string bytes = Written(written);
    HazeFilter read;
    impstream hazeIn(bytes.data(), long(bytes.size()));
    read.read(hazeIn);
    EXPECT_TRUE(read.element()->same_parameters(read.haze()));
    // The written filter was never turned off, so this is the other side of the switch checked for
    // the gamma filter above.
    EXPECT_FALSE(read.element()->isDisabled());
}

TEST(PostfilterFrame, NonSquareKernelIsRefusedAndTheKernelKept)
{
    ReducingVideoFlickeringFilter flicker;
    ompstream form;
    form.writeByte(0);
    form.writeByte(0);
    GRenderingFilter().write(form);
    // A kernel of 2 by 3 with all six of its weights: the form is complete, so the exception must
    // come from the shape and not from a stream that ran out.
    form.compat_writeDWord(2);
    form.compat_writeDWord(3);
    for (int i = 0; i < 6; ++i)
        form << 1.0f;
    impstream in(form.buffer(), form.length());
    EXPECT_THROW(flicker.read(in), InvalidPStream_Exception);
    // Size 3 and the centre weight 0.5 are what the new filter held before the read, so the
    // refused form has replaced neither.
    EXPECT_EQ(flicker.get_size(), 3);
    EXPECT_EQ(flicker.get_weight(1, 1), 0.5f);
}

TEST(PostfilterFrame, TruncatedFormsAreRefusedAndKeepTheValues)
{
    GammaCorrectionFilter gamma;
    gamma.set_gamma(2.2);
    HSVFilter hsv;
    hsv.set_S_Coeff(7.0);
    RGBLevelsFilter levels;
    levels.set_autolevels(false);
    levels.m_tB = 0.25f;
    HazeFilter haze;
    haze.set_half_distance_blue(5.0);
    // Pairs a filter holding a value other than its default with a check that a fresh object of
    // the same class still has the default.
    struct Case
    {
        GStreamable* written;
        // The checks cast without testing the type. That holds because the object passed in is
        // built from the class name of the written filter in the same row.
        std::function<bool(GStreamable&)> unchanged;
    } cases[] = {
        {&gamma,
         [](GStreamable& f) { return static_cast<GammaCorrectionFilter&>(f).get_gamma() == 1.0; }},
        {&hsv, [](GStreamable& f) { return static_cast<HSVFilter&>(f).get_S_Coeff() == 1.0; }},
        {&levels,
         [](GStreamable& f)
         {
             // The written form has autolevels off and the blue value 0.25, so a reader that
             // stored fields as they arrived could leave either of them behind here.
             auto& l = static_cast<RGBLevelsFilter&>(f);
             return l.get_autolevels() && l.m_tB == 1.0f;
         }},
        {&haze, [](GStreamable& f)
         { return double(static_cast<HazeFilter&>(f).haze().get_half_distance_blue()) == 150.0; }},
    };
    for (const Case& c : cases)
    {
        // The cut keeps 19 bytes: one version byte, 13 of the base part and 5 of the filter's own
        // values, fewer than a single double takes.
        const std::string bytes = Written(*c.written);
        // Cut inside the filter's own values, past the base part's 13 bytes.
        const std::string cut = bytes.substr(0, 1 + 13 + 5);
        Built fresh = BuildByName(c.written->getMetaClass()->getName());
        impstream in(cut.data(), long(cut.size()));
        EXPECT_THROW(fresh->read(in), InvalidPStream_Exception)
            << c.written->getMetaClass()->getName();
        // Checked after the exception: a refused read must leave the object as it was built, not
        // half filled.
        EXPECT_TRUE(c.unchanged(*fresh)) << c.written->getMetaClass()->getName();
    }
}
