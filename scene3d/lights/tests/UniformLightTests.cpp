// Uniform lights: the light of each kind against its closed form, the
// default shadow maps of each kind, the setters' invariants, the run-time
// values after edits and frame changes, rows of shadowed points lit as each
// point alone, and the records of the current and the old light classes
// read to their exact end.
#include "scene3d/lights/UniformLightSource3D.h"

#include "animation/GDoubleAnimation.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "math/Projector.h"
#include "scene3d/editing/PointCursor.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/tests/ShadowScene.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace scenetest;

namespace
{
// A renderer with nothing of its own, passed wherever a light asks who is drawing. The shadow
// switch is kept for each renderer apart, so two instances let one light be looked at with and
// without its shadows.
class UniformLightPlainRenderer : public GRenderer
{
};

using UniformLightLight = UniformLightSource3D;

// Ends a light through GStreamable::destroy instead of delete. The cast first picks the
// Projector_Manager base, the same path by which the tests write a light as a record.
struct UniformLightLightDeleter
{
    void operator()(UniformLightLight* l) const
    {
        GStreamable::destroy(static_cast<Projector_Manager*>(l));
    }
};
using UniformLightLightPtr = std::unique_ptr<UniformLightLight, UniformLightLightDeleter>;

// The caller owns the light. Left to the defaults it is white with intensity 1, so a fully lit
// point reads 1.0 in each channel.
UniformLightLightPtr UniformLightMakeLight(UniformLightLight::LightType type, const Vector3D& at,
                                           const Vector3D& target,
                                           RGB_Color color = RGB_Color(255, 255, 255),
                                           double intensity = 1.0)
{
    return UniformLightLightPtr(new UniformLightLight(type, at, target, color, intensity));
}

// The cubic 3e² - 2e³ with e held to 0..1: 0 gives 0, 0.5 gives 0.5, 1 gives 1, and 0.25 gives
// 0.15625. The caller must keep the two edges apart, because the division that makes e happens
// before the clamp.
double Smoothstep(double e)
{
    e = std::clamp(e, 0.0, 1.0);
    return e * e * (3 - 2 * e);
}

// A tolerance of 0 asks for the exact value, which the tests use for black beyond a radius and for
// full light at a hard edge.
void ExpectColor(const GFColor& got, double r, double g, double b, double tol,
                 const char* what = "")
{
    EXPECT_NEAR(got.red, r, tol) << what;
    EXPECT_NEAR(got.green, g, tol) << what;
    EXPECT_NEAR(got.blue, b, tol) << what;
}

bool UniformLightFinite(const GFColor& c)
{
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue);
}

// Counted by the call-back below and set back to 0 before each change of kind, so that a test sees
// the calls of that one change.
int gTypeChanges = 0;
void CountTypeChange(GCallBackReason, void*, void*)
{
    ++gTypeChanges;
}

std::string UniformLightBytes(const ompstream& os)
{
    // The length is passed because a record holds zero bytes, at which a plain C string would end.
    return std::string(os.buffer(), size_t(os.length()));
}

/// Empty tracks for fixtures, each written once (a stream writes an object
/// once and refers to it after), alive until the test ends.
std::vector<std::unique_ptr<GAnimationTrack>> gTracks;
// Each call makes a new object, so two tracks of one record are both written out in full. The
// vector holds pointers, so the returned reference stays good when the vector grows.
GAnimationTrack& NewDoubleTrack()
{
    gTracks.push_back(std::make_unique<GDoubleAnimationTrack>());
    return *gTracks.back();
}
GAnimationTrack& NewColorTrack()
{
    gTracks.push_back(std::make_unique<GFColorAnimationTrack>());
    return *gTracks.back();
}

/// A projector part for fixtures, without a view target (a target's record
/// refers to its manager, which a part written alone is not), alive until
/// the program ends.
Projector_Manager& NewPlainProjector(const Vector3D& center, const Vector3D& target)
{
    // One list for the whole program, made at the first call and emptied by its destructor at
    // exit. Callers get a reference and must not destroy the part themselves.
    static struct Keep
    {
        std::vector<Projector_Manager*> all;
        ~Keep()
        {
            for (Projector_Manager* p : all)
                GStreamable::destroy(p);
        }
    } keep;
    auto* p = new Projector_Manager(center, target, 0.0f, 0.8f, 0.1f);
    // The pointer is fetched while the manager still knows its target. Then both directions of the
    // link are cut, and only after that is the target destroyed, so neither side is left pointing
    // at the other.
    ViewTarget* t = p->target();
    p->forget_target();
    t->set_manager(nullptr);
    GStreamable::destroy(t);
    keep.all.push_back(p);
    return *p;
}

/// An old light part of a record: version 1, switched on, no maps. (A
/// light's own part written outside its record would carry its maps, and
/// through them a second copy of the light.)
constexpr uint8_t kOldLightSwitchedOn = 1;

/// The light a fixture record loads as, with the bytes left after it.
UniformLightSource3D* LoadFixture(const char* name, std::function<void(opstream&)> body, long& left)
{
    // The body is wrapped as a record of the class `name` and written as a pointer, so that
    // readPointer builds the object by that name just as it would from a stored file.
    FixtureRecord record(name, std::move(body));
    ompstream os;
    os.writeStreamablePointer(&record, true);
    impstream is(os.buffer(), os.length());
    GStreamable* o = is.readPointer();
    // Taken straight after the object is read: 0 means that the reader used up the body exactly.
    // If the read throws, this line is not reached and the caller's value stays as it was.
    left = is.bytesLeft();
    auto* l = g_cast<UniformLightSource3D>(o);
    // An object of another class is destroyed here and null returned; otherwise the light passes
    // to the caller, who must destroy it.
    if (!l && o)
        GStreamable::destroy(o);
    return l;
}
} // namespace

// Compares the light with a formula written out on its own here, first over random points with a
// soft edge, then with both angles equal, where that formula would divide by zero.
TEST(UniformLight, SpotIntensityIsTheClosedFormWithAHardEdgeAtEqualAngles)
{
    UniformLightPlainRenderer r;
    UniformLightLightPtr spot =
        UniformLightMakeLight(UniformLightLight::Spot, Vector3D(2, -1, 10), Vector3D(0, 0, 0),
                              RGB_Color(255, 128, 0), 2.0);
    // Both setters take full angles, so the cosines below are those of the halves, 0.4 and 0.25.
    spot->setFalloff(0.8);
    spot->setHotspot(0.5);
    const Vector3D P(2, -1, 10), axis = (Vector3D(0, 0, 0) - P).normalized();
    const GFColor color(RGB_Color(255, 128, 0));

    // The fixed seed gives the same points on each run. With z at most 3 and the light at z = 10,
    // none of them falls on the light, so the direction to a point can always be normalized.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> xy(-8, 8), z(-3, 3);
    int lit = 0, partly = 0;
    for (int i = 0; i < 10000; ++i)
    {
        // Drawn from the last coordinate to the first, one a statement.
        const double pz = z(rng), py = xy(rng), px = xy(rng);
        const Vector3D p(px, py, pz);
        const double c = (p - P).normalized() & axis;
        const double f = std::cos(0.4), h = std::cos(0.25);
        // The blend runs over cosines, not angles. With f = 0.92106 and h = 0.96891, a point at c
        // = 0.94499 lies half-way: e = 0.5, the smooth step is 0.5 and k = 2.0 × 0.5 = 1.0. Below
        // f the light is black, above h the clamp gives the full 2.0.
        const double k = c < f ? 0.0 : 2.0 * Smoothstep((c - f) / (h - f));
        const GFColor got = spot->get_intensity(r, p, Vector3D(0, 0, 1));
        ExpectColor(got, k * color.red, k * color.green, k * color.blue, 2e-5);
        lit += k > 0;
        partly += k > 0 && k < 2.0;
    }
    // Guards against an empty success: if nearly all points fell outside the cone, comparing black
    // with black would prove little. The second count asks the same of the soft ring between the
    // two angles.
    EXPECT_GT(lit, 1000);
    EXPECT_GT(partly, 500);

    // Straight along the axis: intensity × colour.
    ExpectColor(spot->get_intensity(r, Vector3D(0, 0, 0), Vector3D(0, 0, 1)), 2 * color.red,
                2 * color.green, 2 * color.blue, 1e-6);

    // Hot spot = fall-off: full light or none.
    spot->setHotspot(0.8);
    // The cosines must be exactly equal, not merely close, for the points below to meet the case
    // where the width of the soft ring is 0.
    ASSERT_EQ(spot->getCosHotSpot(), spot->getCosFallOff());
    for (int i = 0; i < 10000; ++i)
    {
        // Drawn from the last coordinate to the first, one a statement.
        const double pz = z(rng), py = xy(rng), px = xy(rng);
        const Vector3D p(px, py, pz);
        const float red = spot->get_intensity(r, p, Vector3D(0, 0, 1)).red;
        // Exact values on purpose: a half-lit point fails, and so does a NaN, which equals neither
        // number.
        EXPECT_TRUE(red == 0.0f || red == 2.0f) << red;
    }
    // Just inside and just outside the edge.
    const Vector3D side = (axis * Vector3D(0, 0, 1)).normalized();
    for (double d : {-1e-6, 1e-6})
    {
        // Turning the axis about a vector square to it gives a direction at precisely 0.4 + d from
        // the axis, 0.4 being half of the fall-off. The cosine moves by only about 4e-7 for d =
        // 1e-6, so the edge is tested closely.
        const Vector3D dir = Matrix3D::rot(side, 0.4 + d) & axis;
        const GFColor got = spot->get_intensity(r, P + 5.0 * dir, Vector3D(0, 0, 1));
        EXPECT_EQ(got.red, d < 0 ? 2.0f : 0.0f) << d;
    }
}

// With both angles 0 the cosines are equal, and a spot of no width must be black even on its own
// axis. The points are the target, the light's own place (where there is no direction at all), one
// off the axis and one behind the light.
TEST(UniformLight, ASpotOfNoConeSendsNoNaN)
{
    UniformLightPlainRenderer r;
    UniformLightLightPtr spot =
        UniformLightMakeLight(UniformLightLight::Spot, Vector3D(0, 0, 10), Vector3D(0, 0, 0));
    spot->setFalloff(0.0);
    // The hot spot may not exceed the fall-off, so setting the fall-off to 0 takes it down too.
    EXPECT_EQ(spot->getHotspot(), 0.0);
    for (const Vector3D& p :
         {Vector3D(0, 0, 0), Vector3D(0, 0, 10), Vector3D(1, 0, 0), Vector3D(0, 0, 20)})
    {
        const GFColor c = spot->get_intensity(r, p, Vector3D(0, 0, 1));
        EXPECT_TRUE(UniformLightFinite(c));
        EXPECT_EQ(c.red, 0.0f);
    }
    // The camera for this light has no opening either; its angle and focus distance must still be
    // usable numbers.
    const CameraParameters_Info info = spot->get_camera_info();
    EXPECT_TRUE(std::isfinite(info.angle) && std::isfinite(info.focus_distance()));

    // Following a view keeps the ratio of the angles; with no cone the hot
    // spot takes the view's angle.
    Projector view;
    CameraParameters_Info c(Vector3D(0, 0, 10), Vector3D(0, 0, -1), Vector3D(0, 1, 0), 0.1f, 0.5f);
    view.setCameraInfo(c);
    // The usual rule scales the hot spot by the old ratio of the two angles, which is 0 / 0 here.
    // Taking the view's 0.5 for both keeps the hot spot a number and not above the fall-off.
    spot->fresh(&view);
    EXPECT_NEAR(spot->getFalloff(), 0.5, 1e-6);
    EXPECT_NEAR(spot->getHotspot(), 0.5, 1e-6);
    EXPECT_TRUE(std::isfinite(spot->getCosHotSpot()));
}

TEST(UniformLight, VolumetricIsHalfWayBetweenItsRadiiAndBlackBeyond)
{
    UniformLightPlainRenderer r;
    UniformLightLightPtr beam =
        UniformLightMakeLight(UniformLightLight::Volumetric, Vector3D(0, 0, 50), Vector3D(0, 0, 0),
                              RGB_Color(255, 255, 255), 0.5);
    // The default radii are checked first because the distances below are chosen from them: 90 is
    // half-way from 80 to 100, where the smooth step is 0.5, and 0.5 × intensity 0.5 = 0.25.
    ASSERT_EQ(beam->getRadius(), 100.0);
    ASSERT_EQ(beam->getHotRadius(), 80.0);
    // The axis line is unbounded: behind the light too.
    for (double z : {-30.0, 0.0, 80.0})
    {
        ExpectColor(beam->get_intensity(r, Vector3D(90, 0, z), Vector3D(0, 0, 1)), 0.25, 0.25, 0.25,
                    1e-6);
        ExpectColor(beam->get_intensity(r, Vector3D(0, 101, z), Vector3D(0, 0, 1)), 0, 0, 0, 0);
        ExpectColor(beam->get_intensity(r, Vector3D(0, 50, z), Vector3D(0, 0, 1)), 0.5, 0.5, 0.5,
                    1e-6);
    }
    // Half intensity half-way between the radii, whatever they are.
    beam->setRadius(30);
    // Setting the radius to 30 has already pulled the hot radius down from 80 to 30; this takes it
    // to 10. The point at 20 is then half-way again.
    beam->setHotRadius(10);
    ExpectColor(beam->get_intensity(r, Vector3D(20, 0, 0), Vector3D(0, 0, 1)), 0.25, 0.25, 0.25,
                1e-6);
    // Equal radii: full light up to them, none beyond.
    beam->setRadius(10);
    // The edge itself still belongs to the lit part: distance 10 with both radii 10 gives full
    // light, and 10.001 gives black.
    ExpectColor(beam->get_intensity(r, Vector3D(10, 0, 0), Vector3D(0, 0, 1)), 0.5, 0.5, 0.5, 0);
    ExpectColor(beam->get_intensity(r, Vector3D(10.001, 0, 0), Vector3D(0, 0, 1)), 0, 0, 0, 0);
    beam->setIgnoreRadius(true);
    ExpectColor(beam->get_intensity(r, Vector3D(500, 0, 0), Vector3D(0, 0, 1)), 0.5, 0.5, 0.5,
                1e-6);

    // Directed lights shine from the same direction everywhere.
    for (UniformLightLight::LightType t :
         {UniformLightLight::Parallel, UniformLightLight::Volumetric})
    {
        beam->setLightType(t);
        // The vector is position minus target, (0, 0, 50), and is not normalized: its length is
        // the light's distance from its target. The point asked about does not enter.
        EXPECT_NEAR(Distance(beam->direction_to_light(Vector3D(3, 4, 5)), Vector3D(0, 0, 50)), 0.0,
                    1e-12);
        EXPECT_NEAR(Distance(beam->direction_to_light(Vector3D(-7, 0, 1)), Vector3D(0, 0, 50)), 0.0,
                    1e-12);
    }
}

// The calls for a whole row must give the same bits as the calls for single points, in each kind
// of light. A change to the arithmetic of one path, even only to its order, has to be made in the
// other as well.
TEST(UniformLight, ARowOfShadowedPointsIsLitAsEachPointAlone)
{
    shadowscene::BoxesScene scene(shadowscene::kBoxes);
    shadowscene::ThreadCount threads(2);
    const std::vector<Vector3D> points = shadowscene::GroundPoints(3000, 15, 5);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> tilt(-0.3, 0.3);
    std::vector<Vector3D> normals;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // The initialisers of one declaration run from left to right, while the arguments of one
        // call have no fixed order. Drawing the two numbers inside the Vector3D call could swap
        // them from one compiler to another.
        const double ny = tilt(rng), nx = tilt(rng);
        normals.push_back(Vector3D(nx, ny, 1).normalized());
    }
    for (UniformLightLight::LightType type :
         {UniformLightLight::Point, UniformLightLight::Parallel, UniformLightLight::Spot,
          UniformLightLight::Volumetric})
    {
        SCOPED_TRACE(int(type));
        UniformLightLightPtr light = UniformLightMakeLight(
            type, Vector3D(8, -10, 25), Vector3D(0, 0, 0), RGB_Color(200, 220, 255), 1.2);
        light->setShadowColor(RGB_Color(60, 0, 30));
        light->setShadowOpacity(0.8);
        // This matters to the volumetric kind: the default hot radius of 80 is pulled down to 40
        // with it, so the beam is fully lit up to a hard edge at 40.
        light->setRadius(40);
        // The map looks over the whole scene, as the demo's sun's does.
        if (auto* map = dynamic_cast<ShadowMap*>(light->shadowMap(0)))
            map->initial_view(map->getProjector().getCameraInfo());
        // Rendered only after the map's view is set, since the lookups below use what the map
        // holds for that view. A point light's maps are not of the class ShadowMap, so the cast
        // above gives null and they keep the views they have.
        shadowscene::Render(*light, 0.5);
        UniformLightPlainRenderer r, unshadowed;
        // Off for this renderer alone. The same light asked through r still looks its shadows up,
        // which makes the comparison at the end of the loop possible.
        light->shadowOn(unshadowed, false);
        std::vector<GFColor> row(points.size());
        light->get_intensities(r, points.data(), normals.data(), long(points.size()), row.data());
        std::vector<Vector3D> towards(points.size());
        light->directions_to_light(points.data(), long(points.size()), towards.data());
        long shaded = 0;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const GFColor one = light->get_intensity(r, points[i], normals[i]);
            // Compared as bytes, which is stricter than ==: 0.0 and -0.0 differ here, and no
            // rounding difference is let through.
            ASSERT_EQ(std::memcmp(&one, &row[i], sizeof one), 0) << i;
            const Vector3D to = light->direction_to_light(points[i]);
            ASSERT_EQ(std::memcmp(&to, &towards[i], sizeof to), 0) << i;
            const GFColor open = light->get_intensity(unshadowed, points[i], normals[i]);
            // Counts the points whose colour changes when shadows are left out. Without this
            // count, a light that never looked at its maps would pass the comparisons above.
            shaded += std::memcmp(&one, &open, sizeof one) != 0;
        }
        EXPECT_GT(shaded, 30); // the boxes' shadows were looked up
    }
}

// same_everywhere lets a caller work out one direction and one colour for all points, so it may
// say yes only when nothing about the light depends on the point. A wrong yes would light a whole
// surface by one sample.
TEST(UniformLight, OnlyAParallelLightWithNoShadowInUseIsTheSameEverywhere)
{
    // Then its one direction and colour are each point's, bit for bit:
    // with no map in use, or with its maps in use and the renderer's
    // shadows off; never with its maps in use and shadows on, nor for
    // another kind.
    const Vector3D points[] = {{3, 4, 5}, {-7, 0, 1}, {0, 0, 0}, {1e6, -2e5, 3}};
    const Vector3D normal = Vector3D(0.2, -0.1, 1).normalized();
    for (UniformLightLight::LightType type :
         {UniformLightLight::Point, UniformLightLight::Parallel, UniformLightLight::Spot,
          UniformLightLight::Volumetric})
        for (int shadows : {0, 1, 2})
        {
            SCOPED_TRACE(testing::Message() << int(type) << ", shadows " << shadows);
            UniformLightLightPtr light = UniformLightMakeLight(
                type, Vector3D(8, -10, 25), Vector3D(0, 0, 0), RGB_Color(200, 220, 255), 1.2);
            light->setShadowColor(RGB_Color(60, 0, 30));
            light->setShadowOpacity(0.8);
            UniformLightPlainRenderer r;
            // No map in use, its maps with the renderer's shadows off, on.
            light->shadowOn(shadows != 0);
            // Together with the line above: 0 is no maps in use with the renderer's shadows on, 1
            // is maps in use with its shadows off, 2 is both on. Only 2 makes a parallel light
            // differ from point to point.
            light->shadowOn(r, shadows != 1);
            Vector3D direction;
            GFColor color;
            const bool same = light->same_everywhere(r, direction, color);
            EXPECT_EQ(same, type == UniformLightLight::Parallel && shadows != 2);
            // The points reach out to 1e6, so a direction or colour that still took the point into
            // account would show in the last bits. When the answer is no, direction and colour are
            // not looked at.
            for (const Vector3D& p : points)
                if (same)
                {
                    const Vector3D to = light->direction_to_light(p);
                    const GFColor at = light->get_intensity(r, p, normal);
                    EXPECT_EQ(std::memcmp(&to, &direction, sizeof to), 0);
                    EXPECT_EQ(std::memcmp(&at, &color, sizeof at), 0);
                }
        }
}

// A light owns maps that fit its kind, so a change of kind replaces them: six faces around a point
// light, one perspective map for a spot, one map of angle 0 for the directed kinds.
TEST(UniformLight, KindChangesMakeTheDefaultMapsOfTheKind)
{
    UniformLightLightPtr light =
        UniformLightMakeLight(UniformLightLight::Point, Vector3D(3, 4, 12), Vector3D(0, 0, 0));
    // The call-back is registered for the class, not for this light, so it is taken off again at
    // the end with the same function and data. Left in place, it would go on counting in later
    // tests.
    ASSERT_TRUE(UniformLightSource3D::RegisterCallback(UniformLightSource3D::type_changed,
                                                       &CountTypeChange, nullptr));
    // Switched on before the first change, so that each step can check that the new maps take over
    // the state of the old ones.
    light->shadowOn(true);
    // The light starts as a point light, so the first step is a real change, and the last one
    // returns to it, which leaves six faces for the check after the loop.
    const struct
    {
        UniformLightLight::LightType type;
        long maps;
        bool omni;
        bool perspective;
    } steps[] = {
        {UniformLightLight::Spot, 1, false, true},
        {UniformLightLight::Parallel, 1, false, false},
        {UniformLightLight::Volumetric, 1, false, false},
        {UniformLightLight::Point, 6, true, true},
    };
    ASSERT_EQ(light->get_shadows().getCount(), 6);
    for (const auto& s : steps)
    {
        gTypeChanges = 0;
        light->setLightType(s.type);
        EXPECT_EQ(gTypeChanges, 1) << s.type;
        EXPECT_EQ(light->getLightType(), s.type);
        ASSERT_EQ(light->get_shadows().getCount(), s.maps) << s.type;
        for (long i = 0; i < s.maps; ++i)
        {
            ShadowMaskCommon* m = light->shadowMap(int(i));
            EXPECT_EQ(dynamic_cast<OmniShadowMap*>(m) != nullptr, s.omni) << s.type;
            EXPECT_EQ(dynamic_cast<ShadowMap*>(m) != nullptr, !s.omni) << s.type;
            // The angle tells the projections apart: 0 stands for a parallel one, above 0 for a
            // perspective one.
            EXPECT_EQ(m->getProjector().getCameraInfo().angle > 0, s.perspective) << s.type;
        }
        // The new maps keep the light's shadows on.
        EXPECT_TRUE(light->isShadow()) << s.type;

        // The same kind again: nothing changes, no call-back.
        ShadowMaskCommon* first = light->shadowMap(0);
        gTypeChanges = 0;
        light->setLightType(s.type);
        EXPECT_EQ(gTypeChanges, 0);
        // The very same map object must still be there: setting the current kind again must not
        // throw away a map and what has been rendered into it.
        EXPECT_EQ(light->shadowMap(0), first);
    }
    // The six faces stand around the light.
    for (long i = 0; i < 6; ++i)
        EXPECT_NEAR(
            (light->shadowMap(int(i))->getProjector().getCameraInfo().focus() - Vector3D(3, 4, 12))
                .length(),
            0.0, 1e-5);
    UniformLightSource3D::UnRegisterCallback(UniformLightSource3D::type_changed, &CountTypeChange,
                                             nullptr);
}

// The rules are hot spot ≤ fall-off and 0 ≤ hot radius ≤ radius. The two pairs differ: a hot spot
// set too large lifts the fall-off, while a hot radius set too large is cut to the radius.
TEST(UniformLight, SettersKeepTheirInvariants)
{
    UniformLightLightPtr l =
        UniformLightMakeLight(UniformLightLight::Spot, Vector3D(0, 0, 10), Vector3D(0, 0, 0));
    const struct
    {
        const char* what;
        void (UniformLightLight::*set)(double);
        double value;
        // The state expected after the call. All rows act on one light and each starts from the
        // row before, so they can't be reordered. For instance, hot radius 70 gives 50 only
        // because the radius was set to 50 a row earlier.
        double hotspot, falloff, radius, hot_radius;
    } cases[] = {
        {"hot spot above the fall-off", &UniformLightLight::setHotspot, 1.2, 1.2, 1.2, 100, 80},
        {"fall-off below the hot spot", &UniformLightLight::setFalloff, 0.3, 0.3, 0.3, 100, 80},
        {"hot spot below", &UniformLightLight::setHotspot, 0.1, 0.1, 0.3, 100, 80},
        {"radius below the hot radius", &UniformLightLight::setRadius, 50, 0.1, 0.3, 50, 50},
        {"hot radius above the radius", &UniformLightLight::setHotRadius, 70, 0.1, 0.3, 50, 50},
        {"hot radius below", &UniformLightLight::setHotRadius, 20, 0.1, 0.3, 50, 20},
        {"hot radius below 0", &UniformLightLight::setHotRadius, -5, 0.1, 0.3, 50, 0},
        {"radius below 0", &UniformLightLight::setRadius, -1, 0.1, 0.3, 0, 0},
        {"radius not a number", &UniformLightLight::setRadius, std::nan(""), 0.1, 0.3, 0, 0},
    };
    for (const auto& c : cases)
    {
        ((*l).*(c.set))(c.value);
        EXPECT_DOUBLE_EQ(l->getHotspot(), c.hotspot) << c.what;
        EXPECT_DOUBLE_EQ(l->getFalloff(), c.falloff) << c.what;
        // The raster angle is the fall-off once more in single precision, so a setter that changes
        // one must change the other.
        EXPECT_FLOAT_EQ(l->get_raster_angle(), float(c.falloff)) << c.what;
        EXPECT_DOUBLE_EQ(l->getRadius(), c.radius) << c.what;
        EXPECT_DOUBLE_EQ(l->getHotRadius(), c.hot_radius) << c.what;
        // The run-time cosines follow every edit, the hot spot's included.
        EXPECT_DOUBLE_EQ(l->getCosHotSpot(), std::cos(c.hotspot / 2)) << c.what;
        EXPECT_DOUBLE_EQ(l->getCosFallOff(), std::cos(c.falloff / 2)) << c.what;
    }
}

// Position, direction and cosines are derived values. Three things must bring them up to date: a
// track reaching a new frame, a key moving the light, and a target moved on its own.
TEST(UniformLight, RunTimeValuesFollowFramesAndMovedTargets)
{
    UniformLightPlainRenderer r;
    UniformLightLightPtr spot =
        UniformLightMakeLight(UniformLightLight::Spot, Vector3D(0, 0, 10), Vector3D(0, 0, 0));
    spot->setFalloff(0.6);
    spot->setHotspot(0.6);
    // Keys of the hot spot: a frame change reaches the cosines.
    spot->hotspot_track().insert_key(new GDoubleAnimatableParameter(0, 0.6));
    spot->hotspot_track().insert_key(new GDoubleAnimatableParameter(10, 0.2));
    // The hot spot's track gives 0.2 at frame 10, so its cosine must become cos(0.1), that of the
    // half angle. A cosine left from the setter would still be cos(0.3).
    spot->go_to_frame(10, GAnimationTrack::first_field);
    EXPECT_NEAR(spot->getHotspot(), 0.2, 1e-12);
    EXPECT_DOUBLE_EQ(spot->getCosHotSpot(), std::cos(0.1));

    // Keys of the position: the light moves with the frame.
    spot->get_position_track().insert_key(new GVector3DAnimatableParameter(0, Vector3D(0, 0, 10)));
    spot->get_position_track().insert_key(
        new GVector3DAnimatableParameter(10, Vector3D(40, 0, 10)));
    spot->go_to_frame(10, GAnimationTrack::first_field);
    EXPECT_NEAR((spot->getLightPosWorld() - spot->make_global().get_shift()).length(), 0.0, 1e-12);
    EXPECT_NEAR(
        (spot->getLightNormalWorld() - (spot->get_target() - spot->getLightPosWorld()).normalized())
            .length(),
        0.0, 1e-12);

    // A moved target turns the cone: under the new target full light.
    spot->target()->set_target(Vector3D(60, 0, 0));
    // A point 3 units along the new axis, from (40, 0, 10) towards (60, 0, 0). No frame change
    // follows the move of the target, so it is fully lit only if the move itself turned the cone;
    // the old axis pointed back to the origin.
    const Vector3D below = spot->getLightPosWorld() +
                           3.0 * (Vector3D(60, 0, 0) - spot->getLightPosWorld()).normalized();
    EXPECT_NEAR((spot->getLightTargetWorld() - Vector3D(60, 0, 0)).length(), 0.0, 1e-9);
    EXPECT_FLOAT_EQ(spot->get_intensity(r, below, Vector3D(0, 0, 1)).red, 1.0f);
}

TEST(UniformLight, RecordRoundTripsAndOldVersionsSkipTheirExtraDouble)
{
    // Measured as a difference, because other lights of the program may be on when this test
    // starts.
    const int lightsBefore = ShadingLight::getCount();
    UniformLightLightPtr l =
        UniformLightMakeLight(UniformLightLight::Volumetric, Vector3D(1, 2, 30), Vector3D(4, 5, 0),
                              RGB_Color(10, 20, 30), 0.7);
    l->setRadius(40);
    l->setHotRadius(25);
    l->setShadowColor(RGB_Color(1, 2, 3));
    l->setShadowOpacity(0.4);
    l->setSize(2.5);
    const std::string bytes = WriteRecord(*static_cast<Projector_Manager*>(l.get()));
    storedfiles::Keep("UniformLightSource3D-v2.rec", bytes);
    UniformLightLightPtr back(ReadRecord<UniformLightSource3D>(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getLightType(), UniformLightLight::Volumetric);
    EXPECT_EQ(back->getLightColor(), RGB_Color(10, 20, 30));
    EXPECT_EQ(back->getShadowColor(), RGB_Color(1, 2, 3));
    // Equality and not nearness: 0.7 and 0.4 have no exact binary form, so a pass through single
    // precision in the record would change them.
    EXPECT_EQ(back->getIntensity(), 0.7);
    EXPECT_EQ(back->getSize(), 2.5);
    EXPECT_EQ(back->getShadowOpacity(), 0.4);
    EXPECT_EQ(back->getRadius(), 40.0);
    EXPECT_EQ(back->getHotRadius(), 25.0);
    ASSERT_EQ(back->get_shadows().getCount(), 1);
    EXPECT_NEAR((back->getLightNormalWorld() - l->getLightNormalWorld()).length(), 0.0, 1e-6);

    // A version-1 body: an extra double after the six, no length tracks.
    const auto v1 = [&](opstream& os)
    {
        // From here on the order of the writes is the record's layout: version, switch, projector
        // part, kind, colours and numbers, then the tracks. A field moved or left out shifts all
        // that follows it.
        os.writeByte(1);
        os.writeByte(kOldLightSwitchedOn);
        NewPlainProjector(Vector3D(1, 2, 30), Vector3D(4, 5, 0)).write(os);
        os.writeDWord(UniformLightLight::Spot);
        os << RGB_Color(9, 8, 7) << 1.5 << 0.0 << RGB_Color(0, 0, 0);
        // The third and fourth numbers come back as hot spot 0.3 and fall-off 0.5. The 123.0 is
        // the extra one: a reader that did not skip it would take its eight bytes for the start of
        // the first track.
        os << 1.0 << 1.0 << 0.3 << 0.5 << 100.0 << 80.0 << 123.0;
        os << NewColorTrack() << NewDoubleTrack() << NewDoubleTrack() << NewColorTrack()
           << NewDoubleTrack() << NewDoubleTrack() << NewDoubleTrack() << NewDoubleTrack();
    };
    // Starts at -1, so the 0 expected below can only come from the load.
    long left = -1;
    storedfiles::KeepRecord("UniformLightSource3D-v1", "UniformLightSource3D", v1);
    UniformLightLightPtr old(LoadFixture("UniformLightSource3D", v1, left));
    ASSERT_TRUE(old);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(old->getLightType(), UniformLightLight::Spot);
    EXPECT_EQ(old->getFalloff(), 0.5);
    EXPECT_EQ(old->getHotspot(), 0.3);
    // The record holds no cosines, so they have to be worked out after reading: half of 0.5 is
    // 0.25.
    EXPECT_DOUBLE_EQ(old->getCosFallOff(), std::cos(0.25));
    EXPECT_EQ(old->getLightColor(), RGB_Color(9, 8, 7));
    EXPECT_EQ(old->getIntensity(), 1.5);

    // An unknown type is refused.
    const auto v7 = [&](opstream& os)
    {
        os.writeByte(2);
        os.writeByte(kOldLightSwitchedOn);
        NewPlainProjector(Vector3D(1, 2, 30), Vector3D(4, 5, 0)).write(os);
        os.writeDWord(7);
    };
    EXPECT_THROW(LoadFixture("UniformLightSource3D", v7, left), GException);
    // Only the three lights held here are on: no read left another behind.
    EXPECT_EQ(ShadingLight::getCount(), lightsBefore + 3);
}

namespace
{
/// The body of an old spot record of version v (its inner light data of
/// version v too), with half fall-off 0.4 and rim 0.1.
void WriteOldSpotBody(opstream& os, int v)
{
    os.writeByte(uint8_t(v));
    // The layouts part here: from version 2 the place is a projector part with its own target,
    // before that a line cursor, from which the loaded light gets a target at the world origin.
    if (v >= 2)
    {
        NewPlainProjector(Vector3D(0, 0, 10), Vector3D(0, 0, 0)).write(os);
    }
    else
    {
        LineCursor cursor(Vector3D(0, 0, 0), Vector3D(0, 0, 10), false);
        cursor.set_other_end(Vector3D(5, 0, 10));
        cursor.write(os);
    }
    PositionalLight data(Vector3D(0, 0, 10), GFColor(1, 1, 1), 1.0, true);
    // This light exists only to write its part, and is switched off so that it is not among the
    // lights that are on meanwhile.
    data.powerOn(false);
    if (v == 0)
    {
        os.writeByte(1); // on
        os << RGB_Color(0, 128, 255);
        // Five floats: intensity 1.5, half fall-off 0.4, rim 0.1, range 50, unused.
        static const unsigned char numbers[20] = {0x00, 0x00, 0xC0, 0x3F, 0xCD, 0xCC, 0xCC,
                                                  0x3E, 0xCD, 0xCC, 0xCC, 0x3D, 0x00, 0x00,
                                                  0x48, 0x42, 0x00, 0x00, 0x00, 0x00};
        // In version 0 these are the last bytes of the body, since the branches below start at
        // version 3. The test of the old spot records relies on that when it looks for them at the
        // end.
        os.writeBytes(numbers, sizeof numbers);
    }
    else
    {
        os.writeByte(uint8_t(v));
        data.write(os);
        os << 1.5 << 0.4 << 0.1 << 50.0;
        // What lies between the four numbers and the colour: version 1 has a double and one byte,
        // version 2 a double and two bytes, version 3 nothing, version 4 one double. A reader that
        // is a byte out here gets a wrong colour and wrong tracks.
        if (v < 3)
            os << 0.0;
        if (v == 1 || v == 2)
            os.writeByte(0);
        if (v == 2)
            os.writeByte(0);
        if (v >= 4)
            os << 2.0;
        os << RGB_Color(0, 128, 255);
    }
    if (v >= 3)
    {
        GFColorAnimationTrack color;
        GDoubleAnimationTrack intensity, falloff, hotspot;
        // The keys hold half angles like the numbers above, so on loading the values must be
        // doubled as well: 0.3 becomes 0.6 and 0.2 becomes 0.4.
        falloff.insert_key(new GDoubleAnimatableParameter(5, 0.3));
        hotspot.insert_key(new GDoubleAnimatableParameter(5, 0.2));
        os << color << intensity << falloff << hotspot;
    }
    if (v >= 4)
    {
        // The second of the two doubles is the one that comes back as the shadow opacity, 0.25.
        os << RGB_Color(1, 2, 3) << 0.5 << 0.25;
        os << NewColorTrack() << NewDoubleTrack() << NewDoubleTrack();
    }
}

/// The body of an old point or parallel record of version v.
void WriteOldPointBody(opstream& os, int v, bool parallel)
{
    PointCursor cursor(Vector3D(3, 4, 12), RGB_Color(255, 0, 0));
    cursor.set_label("Lamp");
    cursor.write(os);
    PositionalLight data(Vector3D(3, 4, 12), GFColor(1, 1, 1), 1.0, false);
    data.powerOn(false);
    data.write(os);
    // Unlike the spot's body, the version comes after the cursor and the light data, so those two
    // parts have the same layout in all versions.
    os.writeByte(uint8_t(v));
    os.writeByte(parallel ? 1 : 0);
    os << RGB_Color(0, 128, 255);
    // From here each version only adds to the end of the one before: 1 the intensity, 2 two
    // tracks, 3 the size and its track, 4 the shadow values and their tracks.
    if (v >= 1)
        os << 1.5;
    if (v >= 2)
        os << NewColorTrack() << NewDoubleTrack();
    if (v >= 3)
        os << 0.75 << NewDoubleTrack();
    if (v >= 4)
        os << RGB_Color(1, 2, 3) << 0.5 << 0.25 << NewColorTrack() << NewDoubleTrack()
           << NewDoubleTrack();
}

// Builds an object by its stored class name, the way a reader has to. The checks are EXPECT and
// not ASSERT, which can't be used in a function that returns a value; on failure an empty pointer
// comes back.
UniformLightLightPtr BuildOld(const char* name)
{
    const GMetaClass* meta = GMetaClass::FindByName(name);
    EXPECT_NE(meta, nullptr) << name;
    GRTTIObject* o = meta ? meta->buildObject() : nullptr;
    UniformLightLight* l = o ? g_cast<UniformLightLight>(static_cast<GStreamable*>(o)) : nullptr;
    EXPECT_NE(l, nullptr) << name;
    return UniformLightLightPtr(l);
}
} // namespace

TEST(UniformLight, OldSpotRecordsLoadAsSpotLights)
{
    for (int v = 0; v <= 4; ++v)
    {
        // An object built under the old name carries the mark of the old format until its record
        // has been read; the check on l below finds the mark gone.
        EXPECT_TRUE(BuildOld("SpotLightSource3D")->isOldFormat());
        storedfiles::KeepRecord("SpotLightSource3D-v" + std::to_string(v), "SpotLightSource3D",
                                [v](opstream& os) { WriteOldSpotBody(os, v); });
        long left = -1;
        UniformLightLightPtr l(LoadFixture(
            "SpotLightSource3D", [v](opstream& os) { WriteOldSpotBody(os, v); }, left));
        ASSERT_TRUE(l) << v;
        EXPECT_EQ(left, 0) << v;
        EXPECT_FALSE(l->isOldFormat());
        EXPECT_EQ(l->getLightType(), UniformLightLight::Spot);
        // The old record holds the half fall-off 0.4 and a rim of 0.1 inside it. The full angles
        // are 2 × 0.4 = 0.8 and 2 × (0.4 - 0.1) = 0.6.
        EXPECT_NEAR(l->getFalloff(), 0.8, 1e-6) << v;
        EXPECT_NEAR(l->getHotspot(), 0.6, 1e-6) << v;
        EXPECT_EQ(l->getIntensity(), 1.5) << v;
        EXPECT_EQ(l->getLightColor(), RGB_Color(0, 128, 255)) << v;
        EXPECT_EQ(l->getRadius(), 50.0) << v;
        EXPECT_DOUBLE_EQ(l->getCosFallOff(), std::cos(l->getFalloff() / 2)) << v;
        EXPECT_GE(l->get_shadows().getCount(), 1) << v;
        if (v >= 3)
        {
            ASSERT_EQ(l->falloff_track().getCount(), 1);
            // A key of the hot spot is a half angle itself and not a rim, so it is just doubled:
            // 0.2 gives 0.4, with nothing subtracted from the fall-off.
            EXPECT_NEAR(l->falloff_track().at(0)->value, 0.6, 1e-12);
            EXPECT_NEAR(l->hotspot_track().at(0)->value, 0.4, 1e-12);
        }
        if (v >= 4)
        {
            EXPECT_EQ(l->getShadowColor(), RGB_Color(1, 2, 3));
            EXPECT_EQ(l->getShadowOpacity(), 0.25);
        }
        if (v < 2)
        {
            // The target lands on the world origin.
            EXPECT_NEAR(l->get_target().length(), 0.0, 1e-9) << v;
            EXPECT_STRNE(l->get_label(), "");
        }
    }
    // The version-0 numbers are five floats: read as doubles, they run past
    // the record's end.
    ompstream os;
    WriteOldSpotBody(os, 0);
    const std::string v0 = UniformLightBytes(os);
    // The length 4 is given to the constructor because the bytes begin with zeros; without it the
    // string would be empty.
    EXPECT_EQ(v0.substr(v0.size() - 20, 4), std::string("\x00\x00\xC0\x3F", 4));
}

TEST(UniformLight, OldPointRecordsLoadAsPointOrParallelLights)
{
    for (int v = 0; v <= 4; ++v)
        for (bool parallel : {false, true})
        {
            EXPECT_TRUE(BuildOld("LightSource3D")->isOldFormat());
            storedfiles::KeepRecord(
                "LightSource3D-v" + std::to_string(v) + (parallel ? "-parallel" : "-point"),
                "LightSource3D",
                [v, parallel](opstream& os) { WriteOldPointBody(os, v, parallel); });
            long left = -1;
            UniformLightLightPtr l(LoadFixture(
                "LightSource3D",
                [v, parallel](opstream& os) { WriteOldPointBody(os, v, parallel); }, left));
            ASSERT_TRUE(l) << v;
            EXPECT_EQ(left, 0) << v;
            EXPECT_EQ(l->getLightType(),
                      parallel ? UniformLightLight::Parallel : UniformLightLight::Point)
                << v;
            EXPECT_STREQ(l->get_label(), "Lamp");
            EXPECT_NEAR((l->getLightPosWorld() - Vector3D(3, 4, 12)).length(), 0.0, 1e-9);
            EXPECT_EQ(l->getLightColor(), RGB_Color(0, 128, 255));
            // A version that lacks a field must load with its default: intensity 1 before version
            // 1, size 0 before version 3, shadow opacity 1 before version 4.
            EXPECT_EQ(l->getIntensity(), v >= 1 ? 1.5 : 1.0) << v;
            EXPECT_EQ(l->getSize(), v >= 3 ? 0.75 : 0.0) << v;
            EXPECT_EQ(l->getShadowOpacity(), v >= 4 ? 0.25 : 1.0) << v;
            if (parallel)
            {
                // It still shines from its position towards the world origin.
                EXPECT_NEAR(Distance(l->direction_to_light(Vector3D(7, 8, 9)), Vector3D(3, 4, 12)),
                            0.0, 1e-9);
                ASSERT_EQ(l->get_shadows().getCount(), 1) << v;
                EXPECT_EQ(l->shadowMap(0)->getProjector().getCameraInfo().angle, 0.0f);
            }
            else
            {
                ASSERT_EQ(l->get_shadows().getCount(), 6) << v;
                EXPECT_NE(dynamic_cast<OmniShadowMap*>(l->shadowMap(5)), nullptr);
            }
        }
}

// A beam's width is its radius, so a scale put on the matrix is moved into the radius and taken
// out of the matrix again. Otherwise the width would be counted twice.
TEST(UniformLight, ScalingAVolumetricLightScalesItsRadiusNotItsMatrix)
{
    UniformLightLightPtr beam =
        UniformLightMakeLight(UniformLightLight::Volumetric, Vector3D(0, 0, 50), Vector3D(0, 0, 0));
    // The steps build on each other: 100 × 2 = 200, then 200 × 0.25 = 50. The hot radius is not
    // scaled; it stays 80 and only drops to 50 when the radius falls below it.
    const struct
    {
        double s, radius, hot_radius;
    } steps[] = {{2.0, 200, 80}, {0.25, 50, 50}};
    for (const auto& st : steps)
    {
        beam->set_loc_matr(beam->get_loc_matr() * Matrix3D::scale(st.s, st.s, 1.0));
        EXPECT_NEAR(beam->getRadius(), st.radius, 1e-9);
        EXPECT_NEAR(beam->getHotRadius(), st.hot_radius, 1e-9);
        // The matrix must be back at scale 1, or the next step would multiply by what was left of
        // this one.
        EXPECT_NEAR(Distance(beam->get_loc_matr().get_scale(), Vector3D(1, 1, 1)), 0.0, 1e-9);
        EXPECT_NEAR(Distance(beam->getLightPosWorld(), Vector3D(0, 0, 50)), 0.0, 1e-9);
    }
    // Other kinds keep the matrix as given.
    UniformLightLightPtr spot =
        UniformLightMakeLight(UniformLightLight::Spot, Vector3D(0, 0, 50), Vector3D(0, 0, 0));
    spot->set_loc_matr(spot->get_loc_matr() * Matrix3D::scale(2, 2, 1));
    // The radius keeps its default of 100 although the matrix was scaled by 2, since only the
    // volumetric kind turns a scale into a radius.
    EXPECT_EQ(spot->getRadius(), 100.0);
}

TEST(UniformLight, CamerasOfTheMapsAndFollowingAView)
{
    UniformLightLightPtr above =
        UniformLightMakeLight(UniformLightLight::Point, Vector3D(0, 0, 10), Vector3D(0, 0, 0));
    CameraParameters_Info c = above->get_camera_info();
    // The light looks straight down, so z can't serve as the up direction of a perspective camera;
    // x takes its place.
    EXPECT_NEAR(Distance(c.up, Vector3D(1, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(Distance(c.normal, Vector3D(0, 0, -1)), 0.0, 1e-12);
    EXPECT_NEAR(Distance(c.focus(), Vector3D(0, 0, 10)), 0.0, 1e-9);
    // A quarter turn: six such square views, one for each side of a cube, close the space around a
    // point light.
    EXPECT_FLOAT_EQ(c.angle, float(M_PI / 2));

    UniformLightLightPtr sun =
        UniformLightMakeLight(UniformLightLight::Parallel, Vector3D(3, 4, 12), Vector3D(3, 4, 2));
    c = sun->get_camera_info();
    EXPECT_EQ(c.angle, 0.0f);
    // The parallel camera keeps z as its up direction even here, where it runs along the line of
    // sight; the switch to x seen above is not made for it.
    EXPECT_NEAR(Distance(c.up, Vector3D(0, 0, 1)), 0.0, 1e-12);
    EXPECT_NEAR(Distance(c.normal, Vector3D(0, 0, -1)), 0.0, 1e-12);
    EXPECT_NEAR(Distance(c.position, Vector3D(3, 4, 12)), 0.0, 1e-12);

    // A view port looking through the parallel light along x: the light
    // keeps its distance to the target and shines along the view.
    Projector view;
    view.setCameraInfo(
        CameraParameters_Info(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 0, 1), 0.1f, 0.5f));
    sun->fresh(&view);
    // The light was 10 away from its target (3, 4, 2), and the view looks along +x. Going back 10
    // from the target against that direction gives (-7, 4, 2); the view's own position at the
    // origin plays no part.
    EXPECT_NEAR(Distance(sun->getLightPosWorld(), Vector3D(-7, 4, 2)), 0.0, 1e-9);
    EXPECT_NEAR(Distance(sun->direction_to_light(Vector3D(0, 0, 0)), Vector3D(-10, 0, 0)), 0.0,
                1e-9);
}
