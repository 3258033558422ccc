// The noise shadow shader's page in a property editor, driven as a user
// drives it: the defaults shown through the maps (the stored floats lie
// just beside 0.7 and 0.3, and the conversion cuts toward zero), entries
// refused outside their ranges with the shader unchanged and no undo
// step, and the map ends.
#include "plugins/Umbrine/ShadowOpacity.h"
#include "plugins/Umbrine/ShadowPages.h"
#include "plugins/Umbrine/ShadowShader.h"

#include "app/editor/GEditorHandler.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using editorpages::Prompts;

namespace
{
// Show returns null when the editor opened a page of another type, so callers assert on it before
// using the page.
struct ShadowPageEditing : editorpages::EditorPages
{
    GShadowShaderPage* Show(GObject& object)
    {
        editor.set_new_object(&object, false, true);
        return dynamic_cast<GShadowShaderPage*>(Page());
    }
};
} // namespace

TEST_F(ShadowPageEditing, TheDefaultsShowThroughTheMapsAndEntriesReachTheShader)
{
    ShadowShader shader;
    GShadowShaderPage* page = Show(shader);
    ASSERT_NE(page, nullptr);
    const struct
    {
        int id;
        GAnimationTrack& track;
    } pairs[] = {
        {1448, shader.light_angle_track()}, {1447, shader.height_track()},
        {1449, shader.frequence_track()},   {1450, shader.size_track()},
        {1445, shader.shadowness_track()},  {1446, shader.contrast_track()},
    };
    // Addresses are compared, so each edit must be bound to this shader's own track and not to one
    // that merely holds an equal value.
    for (const auto& p : pairs)
        EXPECT_EQ(page->get_active_track(page->edit(p.id)), &p.track) << p.id;
    // The details are a plain whole number without a track.
    EXPECT_EQ(page->get_active_track(page->edit(1443)), nullptr);
    // Shadowness maps 0 to 1 linearly onto -50 to 50. The float 0.7 is slightly low, giving
    // 19.999999, which is cut to 19; the contrast's 0.3 is slightly high, giving -19.999999, cut
    // to -19.
    const struct
    {
        int id;
        const char* shown;
    } defaults[] = {
        {1449, "24"},  {1443, "3"}, {1450, "6"},  {1445, "19"},
        {1446, "-19"}, {1447, "0"}, {1448, "45"},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(Text(d.id), d.shown) << d.id;

    // The scale runs against the frequence: -50 stores 50, 0 stores 1 and 50 stores 0.02. The
    // angle is typed in degrees and stored in radians, so -90 becomes -pi/2.
    const struct
    {
        int id;
        const char* text;
        float (ShadowShader::*get)() const;
        double stored;
    } entries[] = {
        {1449, "0", &ShadowShader::get_frequence, 1.0},
        {1449, "-50", &ShadowShader::get_frequence, 50.0},
        {1449, "50", &ShadowShader::get_frequence, 0.02},
        {1450, "50", &ShadowShader::get_size, 2.0},
        {1445, "-50", &ShadowShader::get_shadowness, 0.0},
        {1446, "0", &ShadowShader::get_contrast, 0.5},
        {1448, "-90", &ShadowShader::get_light_angle, -M_PI / 2},
        {1447, "12.5", &ShadowShader::get_height, 12.5},
    };
    int steps = 0;
    for (const auto& e : entries)
    {
        SCOPED_TRACE(std::to_string(e.id) + " " + e.text);
        EXPECT_TRUE(Enter(e.id, e.text));
        // The tolerance is needed because the shader keeps floats, which cannot hold values such
        // as 0.02 exactly.
        EXPECT_NEAR((shader.*e.get)(), e.stored, 1e-5);
        // An accepted entry adds exactly one undo step, so the expected count grows with the loop.
        EXPECT_EQ(Steps(), ++steps);
    }
    // Entered apart from the table because its getter returns an unsigned short and does not fit
    // the float member pointer. 7 is the upper end of the range and is still accepted.
    EXPECT_TRUE(Enter(1443, "7"));
    EXPECT_EQ(shader.get_details(), 7);
    EXPECT_EQ(Prompts(), 0);
}

TEST_F(ShadowPageEditing, AValueOutsideItsRangeIsRefused)
{
    ShadowShader shader;
    ASSERT_NE(Show(shader), nullptr);
    // Details are tried one below and one above 1 to 7. The contrast entry is out of range even by
    // its leading -50.5, whatever is made of the exponent.
    const struct
    {
        int id;
        const char* text;
    } refused[] = {{1449, "51"}, {1450, "-51"}, {1445, "60"}, {1446, "-50.5e3"},
                   {1443, "0"},  {1443, "8"},   {1448, "181"}};
    for (const auto& r : refused)
    {
        SCOPED_TRACE(std::to_string(r.id) + " " + r.text);
        // Cleared on each pass so that every refusal has to raise a prompt of its own.
        Prompts() = 0;
        EXPECT_FALSE(Enter(r.id, r.text));
        EXPECT_GE(Prompts(), 1);
        editor.get_current_handler()->set_data(*editor.get_current_page());
    }
    // Checked after all the refusals, so a single value that slipped through to the shader would
    // show here, as would an undo step left by a refused entry.
    EXPECT_FLOAT_EQ(shader.get_frequence(), 0.15f);
    EXPECT_FLOAT_EQ(shader.get_size(), 0.7f);
    EXPECT_FLOAT_EQ(shader.get_shadowness(), 0.7f);
    EXPECT_FLOAT_EQ(shader.get_contrast(), 0.3f);
    EXPECT_EQ(shader.get_details(), 3);
    EXPECT_FLOAT_EQ(shader.get_light_angle(), float(M_PI / 4));
    EXPECT_EQ(Steps(), 0);
}

// The maps at their ends and beyond, and a frequence the shader should not
// hold: whole page values, never a value that is not a number.
TEST(ShadowPageMaps, ScaleOfTheFrequenceAtItsEnds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Finite values beyond the ends are held there: 1000 gives -50 and 1e-6 gives 50. Infinity
    // does not follow the large values but gives 50, as do zero, negatives and NaN.
    const struct
    {
        double frequence;
        double scale;
    } cases[] = {{1.0, 0.0},  {50.0, -50.0}, {0.02, 50.0}, {1000.0, -50.0}, {1e-6, 50.0},
                 {0.0, 50.0}, {-1.0, 50.0},  {inf, 50.0},  {nan, 50.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(ShadowPageMaps::scale_of_frequence(c.frequence), c.scale, 1e-9) << c.frequence;
    // The inverse of the scale's map, and a degenerate linear interval.
    for (int scale : {-50, -17, 0, 24, 50})
        EXPECT_NEAR(ShadowPageMaps::scale_of_frequence(ShadowPageMaps::frequence_of_scale(scale)),
                    scale, 1e-9);
    // With both ends equal there is no width to divide by: a value at the ends gives -50 and one
    // above them 50. NaN gives -50 here, unlike in the scale's map.
    EXPECT_EQ(ShadowPageMaps::inv_lin(0.5, 0.5, 0.5), -50.0);
    EXPECT_EQ(ShadowPageMaps::inv_lin(0.6, 0.5, 0.5), 50.0);
    EXPECT_EQ(ShadowPageMaps::inv_lin(nan, 0.0, 1.0), -50.0);
    // With a lower argument of 0 the low end comes out as 1/50, not 0.
    EXPECT_NEAR(ShadowPageMaps::exp(-50, 0.0, 50.0), 0.02, 1e-12);
}

// An object of another shader class leaves the handler without a shader, and get_data then answers
// 0. The same handler must still take a ShadowShader afterwards, so the refusal is tried first.
TEST(ShadowPageHandler, KeepsOnlyAShadowShader)
{
    ShadowOpacityShader other;
    GShadowShaderHandler handler;
    handler.set_object(&other);
    EXPECT_EQ(handler.shader(), nullptr);
    GShadowShaderPage page(nullptr);
    EXPECT_EQ(handler.get_data(page), 0);
    ShadowShader shader;
    handler.set_object(&shader);
    EXPECT_EQ(handler.shader(), &shader);
}
