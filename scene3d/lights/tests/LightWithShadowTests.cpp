// Lights with shadow and the old spot class: boxes on a plane lit by a spot
// whose map is rendered in software against the ray cast, the records of
// both versions (the embedded map read through and dropped), the kind asked
// of lights loaded under old names, a cone of 0, and the old spot's angle
// setters, drags and preview light.
#include "scene3d/lights/SpotLightSource3D.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lights/tests/ShadowScene.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace shadowscene;

namespace
{
// Adds nothing to GRenderer; it only supplies the renderer argument that get_intensity takes in
// the tests below.
class PlainRenderer : public GRenderer
{
};

template <class T> struct Destroy
{
    // The cast goes through Projector_Manager first, so the GStreamable handed to destroy is the
    // one under that base. It also serves Owned<Projector_Manager>, where the inner cast changes
    // nothing.
    void operator()(T* o) const { GStreamable::destroy(static_cast<Projector_Manager*>(o)); }
};
// unique_ptr calls its deleter only for a non-null pointer, so an Owned built from a failed read
// or cast can be tested and dropped like any other.
template <class T> using Owned = std::unique_ptr<T, Destroy<T>>;

/// Writes the record of version 0: the spot's record, then an embedded
/// shadow map of its own.
class OldLightWithShadow : public LightWithShadow
{
public:
    // Position and target are not taken from the argument but repeated as numbers, so they must
    // stay equal to those of the source light in the record test. The constructor wants the width
    // of the rim, hence cone minus hot spot: 0.5 - 0.3 gives 0.2.
    explicit OldLightWithShadow(LightWithShadow& like)
        : LightWithShadow(Vector3D(3, 4, 12), Vector3D(1, 0, 0), like.getLightColor(),
                          like.data().intensity, like.getConeAngle(),
                          like.getConeAngle() - like.getHotspot(), like.data().radius, 0.0)
    {
        powerOn(false);
        setShadowOpacity(like.getShadowOpacity());
    }
    // The order is the format: the version byte, the spot's part, then the map. The spot's write
    // is called by its qualified name, which skips virtual dispatch and so does not come back into
    // this override.
    void write(opstream& os) override
    {
        os.writeByte(0);
        SpotLightSource3D::write(os);
        // This map belongs to the record alone and is not one of the light's own; it gives the
        // reader real bytes to get through after the spot.
        ShadowMap embedded(nullptr, true);
        embedded.size(8);
        embedded.write(os);
        written = true;
    }
    bool written = false;
};

/// The smooth rim between the cosines of the cone and of the hot spot.
double Rim(double c, double cone, double hot)
{
    // The cosine falls as the angle grows, so the cone has the smaller one: at or below co the
    // result is 0, at or above ci it is 1.
    const double co = std::cos(cone), ci = std::cos(hot);
    // Without a rim both cosines are equal and the division below would be 0/0; the edge is then a
    // hard step, dark on the cone itself.
    if (ci == co)
        return c > co ? 1.0 : 0.0;
    // Halfway between the cosines e is 0.5 and the result 0.25 * 2 = 0.5; at a quarter it is
    // 0.0625 * 2.5, about 0.156.
    const double e = std::clamp((c - co) / (ci - co), 0.0, 1.0);
    return e * e * (3.0 - 2.0 * e);
}
} // namespace

TEST(LightWithShadow, BoxesOnAPlaneMatchTheRayCast)
{
    BoxesScene s(kBoxes);
    ThreadCount threads(3);
    // Both angles are measured from the axis: full light up to 40 degrees, the rim from there to
    // 50, nothing beyond.
    const double cone = 50 * M_PI / 180, delta = 10 * M_PI / 180;
    const Vector3D target(0, 0, 0);
    Owned<LightWithShadow> spot(new LightWithShadow(
        Vector3D(8, -10, 25), target, RGB_Color(0, 0, 255), 1.5, cone, delta, 100.0, 0.0));
    // Pure red shadow against pure blue light keeps the two apart in the result: blue measures the
    // light, red the shadow, and green has to stay 0.
    spot->setShadowColor(RGB_Color(255, 0, 0));
    spot->setShadowIntensity(0.5);
    ASSERT_EQ(spot->get_shadows().getCount(), 1);
    Render(*spot, 0.5);
    ASSERT_TRUE(spot->shadowMap(0)->has_map());

    const std::vector<Vector3D> points = GroundPoints(10000, 15, 11);
    const Agreement a = CompareWithRayCast(s, *spot, points);
    // The lower bound on checked points keeps the ratio below from passing on a handful; of 6000
    // checked, for example, 5970 must agree.
    EXPECT_GT(a.checked, 5000);
    EXPECT_GE(double(a.agreed), 0.995 * a.checked) << a.agreed << " of " << a.checked;

    // The light at every point: the fall-off of its closed form over the
    // mix of blue light and half-bright red shadow.
    PlainRenderer r;
    const Vector3D eye = spot->Projector_Manager::get_eye();
    const Vector3D axis = (target - eye).normalized();
    const Vector3D N(0, 0, 1);
    long lit = 0, shadowed = 0;
    for (const Vector3D& p : points)
    {
        const Vector3D L = p - eye;
        // L runs from the light to the point, as the axis does, so the quotient is the cosine of
        // the point's angle off the axis.
        const double f = Rim((L & axis) / L.length(), cone, cone - delta);
        const double sh = spot->get_shadows().get_intensity(p, N);
        const GFColor c = spot->get_intensity(r, p, N);
        // sh is 1 in full light and 0 in full shadow. With f = 1 and sh = 0.25, blue is 1.5 * 0.25
        // = 0.375 and red 0.5 * 0.75 = 0.375.
        EXPECT_NEAR(c.blue, f * 1.5 * sh, 1e-5);
        EXPECT_NEAR(c.red, f * 0.5 * (1.0 - sh), 1e-5);
        EXPECT_EQ(c.green, 0.0f);
        // Only points in the brighter part of the cone count, so the totals below prove that both
        // lit and shadowed ground was really compared.
        if (f > 0.5)
            (sh > 0.5 ? lit : shadowed)++;
    }
    EXPECT_GT(lit, 1000);
    EXPECT_GT(shadowed, 300);
}

TEST(LightWithShadow, RecordsOfBothVersionsReadToTheirEnd)
{
    Owned<LightWithShadow> source(new LightWithShadow(
        Vector3D(3, 4, 12), Vector3D(1, 0, 0), RGB_Color(10, 20, 30), 1.25, 0.5, 0.2, 40.0, 0.0));
    source->powerOn(false);
    source->setShadowOpacity(0.75);

    // Version 1, as a record: the class itself comes back, not a uniform
    // light.
    storedfiles::Keep("LightWithShadow-v1.rec", scenetest::WriteRecord(*source));
    Owned<LightWithShadow> back(
        scenetest::ReadRecord<LightWithShadow>(scenetest::WriteRecord(*source)));
    ASSERT_TRUE(back);
    // Checks shared by both versions, so an old record must give the same light as a new one. The
    // hot spot follows from 0.5 - 0.2 and the eye from the light's placement, hence tolerances
    // there and exact equality for the rest.
    const auto same = [&](LightWithShadow& l, const char* what)
    {
        EXPECT_EQ(l.get_shadows().getCount(), 1) << what;
        EXPECT_EQ(l.data().intensity, 1.25) << what;
        EXPECT_EQ(l.getConeAngle(), 0.5) << what;
        EXPECT_NEAR(l.getHotspot(), 0.3, 1e-12) << what;
        EXPECT_EQ(l.data().radius, 40.0) << what;
        EXPECT_EQ(l.getLightColor(), RGB_Color(10, 20, 30)) << what;
        EXPECT_EQ(l.getShadowOpacity(), 0.75) << what;
        EXPECT_LT(scenetest::Distance(l.get_eye(), source->get_eye()), 1e-5) << what;
        EXPECT_EQ(l.kind(), LightSource::Kind::Spot) << what;
    };
    same(*back, "version 1");

    // Version 0 embeds a shadow map after the spot: read through and
    // dropped, the light keeps its own maps.
    Owned<OldLightWithShadow> v0(new OldLightWithShadow(*source));
    const std::string bytes = scenetest::WriteRecord(*v0);
    storedfiles::Keep("LightWithShadow-v0.rec", bytes);
    // The old writer passes as LightWithShadow itself, and the flag proves that its override ran;
    // without both, the bytes might not be a version 0 record of this class.
    ASSERT_EQ(v0->getMetaClass(), &LightWithShadow::gMetaClass_);
    ASSERT_TRUE(v0->written);
    // The stream is opened here rather than through ReadRecord because it is asked afterwards how
    // much is left.
    impstream is(bytes.data(), long(bytes.size()));
    Owned<LightWithShadow> old(g_cast<LightWithShadow>(is.readPointer()));
    ASSERT_TRUE(old);
    // Nothing left means the embedded map was consumed whole; a remainder would be taken for the
    // start of whatever followed in a longer stream.
    EXPECT_EQ(is.bytesLeft(), 0);
    same(*old, "version 0");

    // Versions above the readers' own are refused, nothing half read.
    for (const auto& [outer, inner] : {std::pair<int, int>{2, 4}, {1, 5}})
    {
        ompstream os;
        os.writeByte(uint8_t(outer));
        os.writeByte(uint8_t(inner));
        // The stream ends after the two version bytes, so the refusal has to come from them and
        // not from later data.
        impstream in(os.buffer(), os.length());
        LightWithShadow l;
        l.powerOn(false);
        EXPECT_THROW(l.read(in), OldVersionOfClass_Exception) << outer << " " << inner;
    }
}

TEST(LightWithShadow, LightsAreAskedTheirKindNeverCast)
{
    // A light built under the old spot name is a uniform light; a light
    // with shadow is of that old class: each tells its kind itself, and its
    // map follows it as a spot.
    const GMetaClass* oldSpot = GMetaClass::FindByName("SpotLightSource3D");
    ASSERT_NE(oldSpot, nullptr);
    EXPECT_TRUE(LightWithShadow::gMetaClass_.isKindOf(*oldSpot));
    auto* built = static_cast<Projector_Manager*>(oldSpot->buildObject());
    // Takes ownership before the checks, so a failing ASSERT, which returns from the test, still
    // destroys the light.
    Owned<Projector_Manager> holder(built);
    // The two casts show why callers ask kind(): the light built under the old name is no
    // SpotLightSource3D, and the light with shadow below is no UniformLightSource3D, so either
    // cast would miss one of them.
    EXPECT_EQ(g_cast<SpotLightSource3D>(static_cast<GStreamable*>(built)), nullptr);
    auto* uniform = g_cast<UniformLightSource3D>(static_cast<GStreamable*>(built));
    ASSERT_NE(uniform, nullptr);
    Owned<LightWithShadow> spot(new LightWithShadow(Vector3D(0, 0, 10), Vector3D(2, 0, 0),
                                                    RGB_Color(255, 255, 255), 1, 0.4, 0.1, 50, 0));
    EXPECT_EQ(g_cast<UniformLightSource3D>(
                  static_cast<GStreamable*>(static_cast<Projector_Manager*>(spot.get()))),
              nullptr);
    for (LightSource* l :
         {static_cast<LightSource*>(uniform), static_cast<LightSource*>(spot.get())})
        EXPECT_EQ(l->kind(), LightSource::Kind::Spot);

    spot->set_center(Vector3D(5, 5, 20));
    // The map's projector is compared after this call, which follows the move; the camera wanted
    // is read from the moved light as well.
    spot->object_modified();
    const CameraParameters_Info want = spot->get_camera_info();
    const CameraParameters_Info got = spot->shadowMap(0)->getProjector().getCameraInfo();
    EXPECT_LT(scenetest::Distance(got.position, want.position), 1e-6);
    EXPECT_LT(scenetest::Distance(got.normal, want.normal), 1e-6);
    // The camera takes the full opening, twice the cone of 0.4.
    EXPECT_FLOAT_EQ(got.angle, 0.8f);
}

TEST(LightWithShadow, AConeOfZeroSendsNoNaN)
{
    Owned<LightWithShadow> spot(new LightWithShadow(Vector3D(0, 0, 10), Vector3D(0, 0, 0),
                                                    RGB_Color(255, 255, 255), 1, 0.0, 0.0, 50, 0));
    PlainRenderer r;
    // The target on the axis, a point off the axis, and a point behind the light, which stands at
    // z = 10 and shines down.
    for (const Vector3D& p : {Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 0, 20)})
    {
        const GFColor c = spot->get_intensity(r, p, Vector3D(0, 0, 1));
        EXPECT_TRUE(std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue));
        const Vector3D d = spot->direction_to_light(p);
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
    }
    const CameraParameters_Info c = spot->get_camera_info();
    EXPECT_TRUE(std::isfinite(c.position.x) && std::isfinite(c.position.z));
}

TEST(OldSpotLight, AngleSettersKeepTheirInvariants)
{
    struct Case
    {
        const char* what;
        // A lambda without captures converts to this plain function pointer, so each case carries
        // its own setter call.
        void (*apply)(SpotLightSource3D&);
        double cone, hotspot;
    };
    // Starting from cone 0.5, hot spot 0.3.
    const Case cases[] = {
        {"hot spot inside", [](SpotLightSource3D& l) { l.setHotspot(0.2); }, 0.5, 0.2},
        {"hot spot above the cone widens it", [](SpotLightSource3D& l) { l.setHotspot(0.7); }, 0.7,
         0.7},
        {"rim above the cone stores the cone",
         [](SpotLightSource3D& l) { l.setConeDeltaAngle(0.9); }, 0.5, 0.0},
        {"narrower cone keeps the rim", [](SpotLightSource3D& l) { l.setConeAngle(0.4); }, 0.4,
         0.2},
        {"field of view sets half the cone", [](SpotLightSource3D& l) { l.set_raster_angle(1.2f); },
         0.6, 0.4},
    };
    for (const Case& c : cases)
    {
        // A fresh light for each case, so no setter starts from what the one before left.
        Owned<LightWithShadow> l(new LightWithShadow(Vector3D(0, 0, 10), Vector3D(0, 0, 0),
                                                     RGB_Color(255, 255, 255), 1, 0.5, 0.2, 50, 0));
        c.apply(*l);
        EXPECT_NEAR(l->getConeAngle(), c.cone, 1e-6) << c.what;
        EXPECT_NEAR(l->getHotspot(), c.hotspot, 1e-6) << c.what;
        EXPECT_LE(l->getHotspot(), l->getConeAngle()) << c.what;
        EXPECT_NEAR(l->get_raster_angle(), 2 * l->getConeAngle(), 1e-6) << c.what;
        EXPECT_NEAR(l->get_camera_info().angle, 2 * l->getConeAngle(), 1e-6) << c.what;
    }
}

TEST(OldSpotLight, DragsAreClampedRestoredAndEchoed)
{
    Owned<LightWithShadow> l(new LightWithShadow(Vector3D(0, 0, 10), Vector3D(0, 0, 0),
                                                 RGB_Color(255, 255, 255), 1, 0.5, 0.2, 50, 0));
    Projector p;
    GEvent start;
    start.mouse.x = 100;
    start.mouse.y = 50;
    // Saves the mouse position and the angles; the drags below are measured from this start, not
    // from the previous drag.
    l->DragStateSave(start);
    l->set_regime(SpotLightSource3D::RegimeHotspot);
    // One degree a pixel.
    l->when_3D_dragged(p, GPoint(110, 50), GPoint(100, 50));
    EXPECT_NEAR(l->getHotspot(), 0.3 + 10 * M_PI / 180, 1e-9);
    EXPECT_EQ(MsgBox::GetStatusInfo(MsgBox::InformationLine),
              GString().format("Hotspot = %5.1f", l->getHotspot() * 57.29577951308232));
    l->DragHotspot(p, GPoint(-1000, 0), GPoint());
    EXPECT_NEAR(l->getHotspot(), 0.01, 1e-12);
    // 900 pixels past the start would be 900 degrees; the hot spot stops at its upper limit and,
    // being above the cone, takes the cone there with it.
    l->DragHotspot(p, GPoint(1000, 0), GPoint());
    EXPECT_NEAR(l->getHotspot(), M_PI / 2 - 0.05, 1e-12);
    EXPECT_NEAR(l->getConeAngle(), M_PI / 2 - 0.05, 1e-12);

    // The fall-off drag gives the hot spot of the start back when it fits.
    l->DragFalloff(p, GPoint(100 - 10, 0), GPoint());
    EXPECT_NEAR(l->getConeAngle(), 0.5 - 10 * M_PI / 180, 1e-9);
    EXPECT_NEAR(l->getHotspot(), 0.3, 1e-9);
    l->DragFalloff(p, GPoint(-1000, 0), GPoint());
    EXPECT_NEAR(l->getConeAngle(), 0.01, 1e-12);
    // At a cone of 0.01 the saved 0.3 no longer fits, so only the order of the two angles is
    // checked.
    EXPECT_LE(l->getHotspot(), l->getConeAngle());

    l->DragStateRestore();
    EXPECT_NEAR(l->getConeAngle(), 0.5, 1e-9);
    EXPECT_NEAR(l->getHotspot(), 0.3, 1e-9);
    l->set_regime(Projector_Manager::RegimeMove);
}

TEST(OldSpotLight, PreviewLightCutOffAndExponent)
{
    struct Case
    {
        double cone, delta, intensity;
        float cutoff, exponent, attenuation;
    };
    // The cut-off is the cone in degrees times 1.3: 0.5 gives about 37.2. The exponent grows with
    // the rim's share of the cone, 2 for none, 9 for half, 16 for all. The attenuation is 1 /
    // intensity, with 1e10 standing in at intensity 0.
    const Case cases[] = {
        {0.5, 0.5, 2.0, float(0.5 * 180 / M_PI * double(1.3f)), 16.0f, 0.5f},
        {0.5, 0.0, 1.0, float(0.5 * 180 / M_PI * double(1.3f)), 2.0f, 1.0f},
        {0.5, 0.25, 0.0, float(0.5 * 180 / M_PI * double(1.3f)), 9.0f, 1e10f},
        // A cone of 0 counts as all rim: no NaN reaches OpenGL.
        {0.0, 0.0, 1.0, 0.0f, 16.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        Owned<LightWithShadow> l(new LightWithShadow(Vector3D(0, 0, 10), Vector3D(3, 0, 0),
                                                     RGB_Color(10, 20, 30), c.intensity, c.cone,
                                                     c.delta, 50, 0));
        SOpenGLLight gl;
        l->fill_gl_light(gl);
        EXPECT_FLOAT_EQ(gl.spot_cutoff, c.cutoff) << c.cone << " " << c.delta;
        EXPECT_FLOAT_EQ(gl.spot_exponent, c.exponent) << c.cone << " " << c.delta;
        EXPECT_FLOAT_EQ(gl.constant_attenuation, c.attenuation);
        EXPECT_FALSE(gl.is_directional);
        // The colour arrives unscaled, 10 at intensity 2 as at 0; the intensity shows in the
        // attenuation instead.
        EXPECT_EQ(gl.diffuse.red, 10);
        EXPECT_NEAR(gl.spot_direction.length(), 1.0, 1e-9);
        EXPECT_TRUE(std::isfinite(gl.position.x) && std::isfinite(gl.position.z));
    }
}
