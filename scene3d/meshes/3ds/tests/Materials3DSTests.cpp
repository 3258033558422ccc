// 3DS materials and the material table shader: the shading stages against
// the 3DS lighting model's values, the conversion to stock shaders and back,
// records of every version read to their end, the table's entries, and a
// three-material mesh rendered on one and on eight threads (the picture is
// kept as build/screenshots/3ds-materials.png).
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/MaterialsTable.h"

#include "base/GException.h"
#include "base/RedirectionFile.h"
#include "base/ScopeExit.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/BumpShaders.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/ShadingLight.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/tests/ShadedSheets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace
{
/// The shading stages, open to the tests.
class Probe : public MatEntry
{
public:
    using MatEntry::apply_opacity;
    using MatEntry::apply_shininess;
    using MatEntry::get_texture_color;
};

void Materials3DSExpectColor(const GFColor& a, const GFColor& b, double tolerance = 1e-5)
{
    EXPECT_NEAR(a.red, b.red, tolerance);
    EXPECT_NEAR(a.green, b.green, tolerance);
    EXPECT_NEAR(a.blue, b.blue, tolerance);
}

/// The global ambient light for one test.
class AmbientLight
{
public:
    // The initialiser list reads the old ambient colour before the body replaces it. The
    // destructor can therefore put it back, also when a failed ASSERT leaves the test early.
    explicit AmbientLight(const GFColor& c) : m_saved(ShadingLight::Ambient())
    {
        ShadingLight::Ambient(c);
    }
    ~AmbientLight() { ShadingLight::Ambient(m_saved); }

private:
    GFColor m_saved;
};

// The default normal equals the eye direction, so the surface is seen head-on with a cosine of 1,
// and Vector3D(0, 0, 1) turns it into a back face. The three channels differ so that swapped
// channels would show. Expected colours elsewhere are this colour plus what the material adds.
SurfaceLocalParameters Sample(const Vector3D& normal = Vector3D(0, 0, -1))
{
    SurfaceLocalParameters s;
    s.output.color = GFColor(0.2f, 0.3f, 0.4f);
    s.output.opacity = 1;
    s.normal = normal;
    s.eye_direction = Vector3D(0, 0, -1);
    return s;
}

std::string Materials3DSBytes(const ompstream& os)
{
    // The length is passed explicitly because a binary record contains zero bytes, and a string
    // built from the pointer alone would end at the first of them.
    return std::string(os.buffer(), size_t(os.length()));
}

// Checks the layout as well as the values: the read position must equal the length, so a reader
// that skips a field or leaves one behind fails even if the fields compared later happen to be
// right.
template <class T> void Materials3DSReadToTheEnd(T& object, const ompstream& os)
{
    impstream is(os.buffer(), os.length());
    object.read(is);
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(is.tellg(), os.length());
}

template <class Track> void Materials3DSEmptyTrack(opstream& os)
{
    // The owner is declared first so that it outlives the track that was constructed on it. No key
    // is added before the track is written.
    GAnimatableObject owner;
    Track track(owner);
    os << track;
}

/// A material record of version v named "Old" with shininess 40 and the
/// self-illumination mode word 1.
void WriteMaterialRecord(opstream& os, uint8_t v)
{
    // The version byte leads the record and decides which later parts are present: the base shader
    // from version 1, seven tracks from version 2, and the last block for version 3. The order of
    // the writes below must match the order in which MatEntry reads them.
    os.writeByte(v);
    if (v >= 1)
        Shader(Shader::PhotometricShader, "label").write(os);
    os << GString("Old") << GFColor(0.1f, 0.1f, 0.1f) << GFColor(0.5f, 0.25f, 0.125f)
       << GFColor(1, 1, 1);
    os.writeByte(3);
    // The first word is the shininess of 40 and the last is the self-illumination mode. The mode
    // word is written for every version, although the older ones are expected to read back as mode
    // 0.
    const uint16_t words[16] = {40, 0, 0, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (uint16_t w : words)
        os.writeWord(w);
    os << 1.0f;
    os.writeWord(0);
    for (int k = 0; k < 14; ++k)
    {
        // Slots 0, 2 and 8 hold a MAT_MAP and the other eleven a MAT_MASK, with one zero byte
        // after each. The two conditions differ but write the same kind of record.
        if (k % 2 == 0 && k < 4)
            MAT_MAP().write(os);
        else if (k == 8)
            MAT_MAP().write(os);
        else
            MAT_MASK().write(os);
        os.writeByte(0);
    }
    Simple3DSMap().write(os);
    MAT_MASK().write(os);
    os.writeByte(0);
    MatACubic().write(os);
    if (v >= 2)
    {
        for (int k = 0; k < 3; ++k)
            Materials3DSEmptyTrack<GFColorAnimationTrack>(os);
        for (int k = 0; k < 4; ++k)
            Materials3DSEmptyTrack<GDoubleAnimationTrack>(os);
    }
    // This tests for version 3 exactly, not for 3 and above. If MatEntry::Version grows, the loop
    // in RecordsOfEveryVersion will ask for the new version, and this block has to be extended
    // along with it.
    if (v == 3)
    {
        os << GFColor(0, 0, 0);
        for (uint32_t lock : {1u, 1u, 0u, 1u})
            os.writeDWord(lock);
        MAT_MAP().write(os);
        MAT_MASK().write(os);
        Materials3DSEmptyTrack<GFColorAnimationTrack>(os);
        Materials3DSEmptyTrack<GDoubleAnimationTrack>(os);
    }
}

PixelMap Checker(int size, int cells)
{
    PixelMap m(size, size, AbstractImage::RGB);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Integer division turns a pixel into its cell number, and the parity of column plus
            // row picks the colour. With size 16 and 4 cells, pixel (5, 2) is in cell (1, 0),
            // whose sum is odd, so it is dark; the top-left cell is light.
            const bool light = (x * cells / size + y * cells / size) % 2 == 0;
            m.set_pixel(x, y, light ? RGB_Color(230, 200, 60) : RGB_Color(40, 90, 30));
        }
    return m;
}
} // namespace

TEST(Materials3DS, ShadingOfTheLightingModel)
{
    const AmbientLight ambient(GFColor(0.5f, 0.5f, 0.5f));
    GRenderer r;
    struct Case
    {
        const char* what;
        std::function<void(MatEntry&)> set;
        GFColor added;
        float opacity;
    };
    const float c = 0.8f;
    // The expected ambient term when m_shading is 3. For c = 0.8 and ambient 0.5 it is 0.8 *
    // 0.7071 * (1 + 0.2 * 0.36 / 0.82), about 0.615, where the plain product gives 0.4. The square
    // root of the ambient light and the correction that depends on the colour make the difference.
    const float crazy = float(c * std::sqrt(0.5) * (1 + 0.2 * (1 - c * c) / (c + 0.02)));
    // Each case starts from a default material and changes just the fields it is about. Full
    // transparency and a fall-off of 0 do not end at opacity 0 but at MatEntry::LeastOpacity.
    // Self-illumination of 50 adds half the diffuse colour: (1, 0.5, 0) gives (0.5, 0.25, 0).
    const Case cases[] = {
        {"default adds nothing", [](MatEntry&) {}, GFColor(), 1.0f},
        {"transparency 100", [](MatEntry& m) { m.m_transparency = 100; }, GFColor(),
         MatEntry::LeastOpacity},
        {"fall-off 0",
         [](MatEntry& m)
         {
             m.m_use_xpfall = 1;
             m.m_xpfall = 0;
         },
         GFColor(), MatEntry::LeastOpacity},
        {"plain ambient", [c](MatEntry& m) { m.m_ambient = GFColor(c, c, 0); },
         GFColor(0.4f, 0.4f, 0), 1.0f},
        {"3DS ambient",
         [c](MatEntry& m)
         {
             m.m_ambient = GFColor(c, c, 0);
             m.m_shading = 3;
         },
         GFColor(crazy, crazy, 0), 1.0f},
        {"self-illuminated",
         [](MatEntry& m)
         {
             m.m_diffuse = GFColor(1, 0.5f, 0);
             m.m_self_illum_pct = 50;
         },
         GFColor(0.5f, 0.25f, 0), 1.0f},
        {"half transparent", [](MatEntry& m) { m.m_transparency = 50; }, GFColor(), 0.5f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        MatEntry m;
        k.set(m);
        SurfaceLocalParameters s = Sample();
        EXPECT_TRUE(m.doit(s, r));
        // The shading adds to the colour already in the sample. Plain ambient turns red 0.2 into
        // 0.2 + 0.8 * 0.5 = 0.6 and leaves blue at 0.4.
        Materials3DSExpectColor(
            s.output.color, GFColor(0.2f + k.added.red, 0.3f + k.added.green, 0.4f + k.added.blue));
        EXPECT_NEAR(s.output.opacity, k.opacity, 1e-6);
    }

    // The exponent jumps at √33.
    struct Shine
    {
        int shininess;
        float exponent;
    };
    // 5 squared is 25 and 6 squared is 36, so these two lie on either side of the jump. Above it
    // the expected values follow 0.03 times the square: 36 gives 1.08 and 10000 gives 300. Below
    // it, 5 gives 5, and a shininess of 0 gives an exponent of 0.
    for (const Shine& e : {Shine{5, 5.0f}, Shine{6, 1.08f}, Shine{100, 300.0f}, Shine{0, 0.0f}})
    {
        Probe m;
        m.m_shininess = int16_t(e.shininess);
        MatEntryRenderParam p;
        SurfaceLocalParameters s = Sample();
        // The stage is called directly, without doit, so the test itself has to point the
        // parameters at the sample and the renderer.
        p.sample = &s;
        p.renderer = &r;
        m.apply_shininess(p);
        EXPECT_NEAR(p.exponent, e.exponent, 1e-4) << e.shininess;
    }

    // Fall-off: within [0, 1] on back faces and for negative fall-offs; a
    // zero normal keeps the plain opacity.
    struct Falloff
    {
        Vector3D normal;
        int xpfall;
        float opacity;
    };
    // The values fit plain opacity times cosine times fall-off / 100, limited to [0, 1].
    // Transparency 30 leaves 0.7, so a fall-off of 50 gives 0.35 head-on and -0.35, limited to 0,
    // from behind. With -150 the signs swap: 1.05 from behind becomes 1. With 300, 2.1 becomes 1.
    // A zero normal has no cosine, hence the unchanged 0.7.
    for (const Falloff& f : {Falloff{{0, 0, -1}, 50, 0.35f}, Falloff{{0, 0, 1}, 50, 0.0f},
                             Falloff{{0, 0, 1}, -150, 1.0f}, Falloff{{0, 0, -1}, -150, 0.0f},
                             Falloff{{0, 0, 0}, 50, 0.7f}, Falloff{{0, 0, -1}, 300, 1.0f}})
    {
        Probe m;
        m.m_transparency = 30;
        m.m_use_xpfall = 1;
        m.m_xpfall = int16_t(f.xpfall);
        SurfaceLocalParameters s = Sample(f.normal);
        MatEntryRenderParam p;
        p.sample = &s;
        p.renderer = &r;
        m.apply_opacity(p);
        EXPECT_NEAR(s.output.opacity, f.opacity, 1e-6) << f.xpfall;
    }
}

TEST(Materials3DS, WireAndDecal)
{
    GRenderer r;
    MatEntry m;
    m.m_wire = 1;
    m.m_wire_size = 0.5f;
    m.m_transparency = 0;
    // Not prepared: no triangle, nothing drawn.
    SurfaceLocalParameters s = Sample();
    m.doit(s, r);
    EXPECT_EQ(s.output.opacity, 0);
    // The order of calls matters for a wire material: prepare_to_draw once for the renderer, then
    // triangle before the samples of that triangle, then doit. The doit above, made before both,
    // gives opacity 0.
    m.prepare_to_draw(nullptr, r);
    // Only the edge from corner 1 to corner 2 is drawn; the distance is to
    // its infinite line.
    m.triangle(r, Vector3D(0, 0, 0), 0, Vector3D(10, 0, 0), 1, Vector3D(0, 10, 0), 0);
    struct Point
    {
        Vector3D at;
        bool drawn;
    };
    // The edge lies on x + y = 10 and the wire size is 0.5. (5.2, 5.2) is 0.4 / √2 = 0.28 away and
    // is drawn. (1, 1) is 5.7 away. (0, 0.2) lies on an edge whose flag is 0, so being close to
    // that edge does not count. (20, -10) is outside the triangle but exactly on the line.
    for (const Point& p :
         {Point{{5, 5, 0}, true}, Point{{5.2, 5.2, 0}, true}, Point{{1, 1, 0}, false},
          Point{{0, 0.2, 0}, false}, Point{{20, -10, 0}, true}})
    {
        SurfaceLocalParameters q = Sample();
        q.position = p.at;
        m.doit(q, r);
        EXPECT_EQ(q.output.opacity, p.drawn ? 1.0f : 0.0f) << p.at.x << "," << p.at.y;
    }
    // The new triangle replaces the former one for this renderer. With all three flags 0 it has no
    // edge to draw, so (5, 5, 0), drawn a moment ago, now disappears.
    m.triangle(r, Vector3D(0, 0, 0), 0, Vector3D(10, 0, 0), 0, Vector3D(0, 10, 0), 0);
    SurfaceLocalParameters on = Sample();
    on.position = Vector3D(5, 5, 0);
    m.doit(on, r);
    EXPECT_EQ(on.output.opacity, 0);

    // A decal's top-left colour is transparent.
    PixelMap picture(4, 4, AbstractImage::RGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.set_pixel(x, y, x < 2 ? RGB_Color(10, 20, 30) : RGB_Color(200, 100, 50));
    for (const bool decal : {false, true})
    {
        Probe d;
        d.m_texture1_map.set_map_location(sheets::Holding(&picture));
        d.m_texture1_map.set_filter_type(1);
        d.m_texture1_map.set_mapping_version(MAT_MASK::mvTextureCoordinates);
        d.m_texture1_map.set_tiling(decal ? Simple3DSMap::Decal : 0);
        d.m_texture1_map.set_strength(80);
        // This has to follow the map settings: it makes the assigned picture the current one,
        // which is what the lookup below works from.
        d.update_filters();
        for (const float u : {0.0f, 1.0f})
        {
            SurfaceLocalParameters t = Sample();
            t.u = u;
            t.v = 0.5f;
            MatEntryRenderParam p;
            p.sample = &t;
            p.renderer = &r;
            GFColor out;
            const float amount = d.get_texture_color(p, d.m_texture1_map, d.m_texture1_mask, out);
            // The amount is the strength as a fraction, 80 giving 0.8. It drops to 0 when the map
            // is a decal and the picture has the top-left colour there; without the Decal flag the
            // same pixel counts in full.
            EXPECT_NEAR(amount, decal && u == 0 ? 0.0f : 0.8f, 1e-6) << decal << " " << u;
        }
    }
}

TEST(Materials3DS, StockShadersAndBack)
{
    mrvtest::ScratchFolder folder;
    const std::string file = folder.file("rock.tga");
    ASSERT_TRUE(Checker(16, 4).save(file.c_str()));

    // Colours and transparency.
    MatEntry plain;
    plain.m_name = "Plain";
    plain.m_diffuse = GFColor(RGB_Color(200, 100, 50));
    plain.m_transparency = 30;
    plain.m_shininess = 40;
    plain.m_shin2pct = 60;
    // The conversion hands over a new shader tree, which the GOwned pointer releases, or replaces
    // when reset is called further down.
    GOwned<Shader> stock(plain.convert_to_standart());
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->get_label(), "Plain");
    // Three child shaders stand for a material without pictures. The pictured material below needs
    // a fourth.
    EXPECT_EQ(stock->getCount(), 3);
    MatEntry back;
    ASSERT_TRUE(back.init_from_standard(stock.get()));
    EXPECT_EQ(back.m_name, "Plain");
    EXPECT_EQ(back.m_transparency, 30);
    EXPECT_EQ(back.m_shininess, 40);
    EXPECT_EQ(back.m_shin2pct, 60);
    EXPECT_EQ(back.m_two_sided, 1);
    EXPECT_EQ(back.get_source_shader(), stock.get());
    // The colour comes back through the Phong factors 0.7 and ks.
    Materials3DSExpectColor(back.m_diffuse,
                            GFColor(0.7f * 200 / 255, 0.7f * 100 / 255, 0.7f * 50 / 255), 1e-4);
    // The way back does not restore the colours. Here ks is the shininess strength 60 as 0.6, so
    // red returns as 0.6 * 200 / 255 = 0.47, made from the diffuse colour because the specular one
    // was never set. The percentages do survive exactly.
    Materials3DSExpectColor(back.m_specular,
                            GFColor(0.6f * 200 / 255, 0.6f * 100 / 255, 0.6f * 50 / 255), 1e-4);

    // Pictures and their placement.
    MatEntry pictured;
    pictured.m_texture1_map.set_picture_filename(file.c_str());
    pictured.m_texture1_map.set_map_params(2, 3, 0, 0, 0);
    pictured.m_opacity_map.set_picture_filename(file.c_str());
    pictured.m_bump_map.set_picture_filename(file.c_str());
    pictured.m_bump_map.set_strength(40);
    stock.reset(pictured.convert_to_standart());
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->getCount(), 4);
    MatEntry again;
    ASSERT_TRUE(again.init_from_standard(stock.get()));
    for (const MAT_MASK* map : std::initializer_list<const MAT_MASK*>{
             &again.m_texture1_map, &again.m_opacity_map, &again.m_bump_map})
        EXPECT_EQ(std::string(map->get_picture_filename().c_str()), file);
    EXPECT_EQ(again.m_texture1_map.get_strength(), 100);
    EXPECT_EQ(again.m_opacity_map.get_strength(), 100);
    // Bump value 0.4, five times, truncated.
    EXPECT_EQ(again.m_bump_map.get_strength(), 2);
    // The stock shaders place pictures by default, on the sample's own
    // coordinates (their scales unused): the map comes back placing them
    // the same way.
    EXPECT_EQ(again.m_texture1_map.get_mapping_version(), MAT_MASK::mvCurrent);
    // Both points have u different from v and v away from 0.5, so swapped axes or a picture turned
    // upside down would show.
    for (const auto& [u, v] : {std::pair{0.25f, 0.75f}, std::pair{0.9f, 0.1f}})
    {
        // modify_coords changes its arguments in place, so it gets copies and the originals remain
        // for comparison.
        float pu = u, pv = v;
        again.m_texture1_map.modify_coords(pu, pv, true);
        EXPECT_NEAR(pu, u, 1e-6);
        EXPECT_NEAR(pv, v, 1e-6);
    }

    // A material among the children is copied whole; a table shader stops.
    Shader holder;
    auto* inner = new MatEntry;
    inner->m_name = "Inner";
    inner->m_shininess = 77;
    holder.v_insert(inner);
    MatEntry copy;
    ASSERT_TRUE(copy.init_from_standard(&holder));
    EXPECT_EQ(copy.m_name, "Inner");
    EXPECT_EQ(copy.m_shininess, 77);
    Shader table;
    table.v_insert(new EmulatedMaterial3DS("t"));
    EXPECT_FALSE(copy.init_from_standard(&table));

    // An environment map asks for the auto-cubic reflection.
    Shader mirror;
    mirror.v_insert(new EnvironMapShader);
    MatEntry cubic;
    ASSERT_TRUE(cubic.init_from_standard(&mirror));
    EXPECT_TRUE(cubic.m_auto_cubic);
    EXPECT_EQ(cubic.m_acubic.m_flags, 8);
    EXPECT_EQ(cubic.m_acubic.m_size, 128);
    EXPECT_EQ(cubic.m_acubic.m_nth_frame, 1);
}

TEST(Materials3DS, RecordsOfEveryVersion)
{
    // The loop follows MatEntry::Version, so raising that constant makes the test ask
    // WriteMaterialRecord for a layout it has to know.
    for (uint8_t v = 0; v <= MatEntry::Version; ++v)
    {
        SCOPED_TRACE(testing::Message() << "version " << int(v));
        ompstream os;
        WriteMaterialRecord(os, v);
        MatEntry m;
        Materials3DSReadToTheEnd(m, os);
        EXPECT_EQ(m.m_name, "Old");
        // A version 0 record carries no base shader, so there the type must come from the material
        // itself and not from the stream.
        EXPECT_EQ(m.getType(), Shader::PhotometricShader);
        EXPECT_EQ(m.m_shininess, 40);
        EXPECT_EQ(m.m_shading, 3);
        EXPECT_EQ(m.m_wireabs, 1);
        // The word is 1 in each record, yet it counts from version 3 on; older records must read
        // as mode 0.
        EXPECT_EQ(m.m_self_illum_mode, v == 3 ? 1 : 0);
        EXPECT_EQ(m.m_ambient_lock, v == 3);
        // Older records contain no lock words. Reading them has to leave the ambient map locked
        // and the specular map unlocked, while version 3 takes the locks from the stream.
        EXPECT_TRUE(m.m_ambient_map_lock);
        EXPECT_EQ(m.m_specular_map_lock, v == 3);
    }

    // Writing, reading and writing again must give identical bytes. This covers fields the test
    // does not name, but a field lost on reading shows only if its value differs from the default,
    // which is why several are set to unusual values first.
    MatEntry m;
    m.m_name = "Current";
    m.m_diffuse = GFColor(0.3f, 0.6f, 0.9f);
    m.m_shininess = 25;
    m.m_xpfall = -40;
    m.m_use_xpfall = 1;
    m.m_wire_size = 2.5f;
    m.m_ambient_map_lock = false;
    m.m_texture2_map.set_strength(33);
    m.m_reflection_mask.set_tiling(Simple3DSMap::Negative);
    ompstream first;
    m.write(first);
    MatEntry back;
    Materials3DSReadToTheEnd(back, first);
    ompstream second;
    back.write(second);
    EXPECT_EQ(Materials3DSBytes(first), Materials3DSBytes(second));
}

TEST(Materials3DS, TableShaderEntries)
{
    GRenderer r;
    EmulatedMaterial3DS shader("");
    EXPECT_EQ(shader.entryCount(), 0);
    EXPECT_EQ(shader.get_entry(0), nullptr);
    EXPECT_EQ(shader.add_material(new Shader(Shader::MaterialShader, "first")), 0);
    auto* shiny = new MatEntry;
    shiny->m_name = "Shiny";
    shiny->m_ambient = GFColor(1, 1, 1);
    EXPECT_EQ(shader.add_mat_entry(shiny), 1);
    EXPECT_EQ(shader.get_entry(1)->get_label(), "Shiny");
    EXPECT_EQ(shader.get_mat_entry(1), shiny);
    // Entry 0 is a plain Shader. get_entry returns it, while get_mat_entry answers null for
    // anything that is not a MatEntry, so callers must check.
    EXPECT_EQ(shader.get_mat_entry(0), nullptr);

    // Not prepared: no current entry, nothing shaded.
    SurfaceLocalParameters s = Sample();
    // The current entry is kept per renderer, and a renderer for which prepare_to_draw has not run
    // has none. The call is then ignored without an error, the index reads -1, and the selection
    // must be repeated after preparing.
    shader.set_current_entry(r, 1);
    EXPECT_EQ(shader.get_current_index(r), -1);
    EXPECT_FALSE(shader.doit(s, r));
    shader.prepare_to_draw(nullptr, r);
    shader.set_current_entry(r, 1);
    EXPECT_EQ(shader.get_current_mat_entry(r), shiny);
    {
        const AmbientLight ambient(GFColor(0.5f, 0.5f, 0.5f));
        EXPECT_TRUE(shader.doit(s, r));
        // The failed doit above left the sample alone, so white ambient under a light of 0.5 adds
        // 0.5 to (0.2, 0.3, 0.4).
        Materials3DSExpectColor(s.output.color, GFColor(0.7f, 0.8f, 0.9f));
    }
    // entryCount() is one past the last index. An index out of range clears the selection instead
    // of keeping entry 1, and doit then reports that nothing was shaded.
    shader.set_current_entry(r, shader.entryCount());
    EXPECT_EQ(shader.get_current_entry(r), nullptr);
    EXPECT_FALSE(shader.doit(s, r));

    // A table of one made from a material holds a copy of it.
    const EmulatedMaterial3DS single(*shiny, "single");
    ASSERT_EQ(single.entryCount(), 1);
    ASSERT_TRUE(single.get_mat_entry(0));
    // A different address shows that the table holds its own material, so later changes to one do
    // not reach the other.
    EXPECT_NE(single.get_mat_entry(0), shiny);
    EXPECT_EQ(single.get_entry(0)->get_label(), "Shiny");
    EXPECT_EQ(single.get_mat_entry(0)->m_ambient.red, 1.0f);

    // Converted: the stock shaders take the material's place.
    EXPECT_FALSE(shader.convert_mat_entry(0, nullptr));
    // From here the table holds stock shaders at index 1, so the pointer shiny must not be used
    // any more. The copy in single had to be made earlier.
    ASSERT_TRUE(shader.convert_mat_entry(1, nullptr));
    EXPECT_EQ(shader.get_mat_entry(1), nullptr);
    EXPECT_EQ(shader.get_entry(1)->getCount(), 3);
    EXPECT_TRUE(shader.isTranslucent());

    // Version 1: a count and the materials themselves.
    ompstream os;
    // The old layout is the version byte, the base shader, a 32-bit count, that many material
    // records and a closing 32-bit zero. Leaving out the zero would make the check for the end of
    // the record fail.
    os.writeByte(1);
    Shader(Shader::MaterialShader, "old table").write(os);
    os.writeDWord(2);
    for (const char* name : {"Brick", "Glass"})
    {
        MatEntry material;
        material.m_name = name;
        material.write(os);
    }
    os.writeDWord(0);
    EmulatedMaterial3DS old;
    Materials3DSReadToTheEnd(old, os);
    ASSERT_EQ(old.entryCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(old.get_mat_entry(i));
        EXPECT_EQ(old.get_entry(i)->get_label(), i == 0 ? "Brick" : "Glass");
        // The label of an entry and the name of its material must agree after reading.
        EXPECT_EQ(old.get_mat_entry(i)->m_name, old.get_entry(i)->get_label());
    }

    // The current record, twice the same.
    ompstream first, second;
    // The table that came from a version 1 record is written in the current layout, so this also
    // covers bringing old data forward.
    old.write(first);
    EmulatedMaterial3DS back;
    Materials3DSReadToTheEnd(back, first);
    back.write(second);
    EXPECT_EQ(Materials3DSBytes(first), Materials3DSBytes(second));
    EXPECT_EQ(back.entryCount(), 2);

    // No materials, or a record cut short: refused, the table kept.
    ompstream empty;
    empty.writeByte(1);
    Shader(Shader::MaterialShader, "empty").write(empty);
    // A count of zero is an error, not an empty table.
    empty.writeDWord(0);
    empty.writeDWord(0);
    {
        impstream is(empty.buffer(), empty.length());
        EXPECT_THROW(back.read(is), InvalidPStream_Exception);
    }
    {
        // Half the bytes end somewhere inside the record. The reader must notice the end of the
        // data and throw, not build a table from what it has got so far.
        impstream is(first.buffer(), first.length() / 2);
        EXPECT_THROW(back.read(is), InvalidPStream_Exception);
    }
    // A table that is no table.
    ompstream foreign;
    foreign.writeByte(3);
    Shader(Shader::MaterialShader, "foreign").write(foreign);
    MatEntry stranger;
    // The stream holds a valid object of the wrong class, a MatEntry in the place of the materials
    // table. The reader therefore has to check the type of what it receives.
    foreign.writeStreamablePointer(&stranger, false);
    {
        impstream is(foreign.buffer(), foreign.length());
        EXPECT_THROW(back.read(is), InvalidPStream_Exception);
    }
    // After three refused records the two entries are still there, so read may replace the table
    // only once the new one is known to be good.
    EXPECT_EQ(back.entryCount(), 2);
}

namespace
{
/// Three squares side by side, each drawn as triangles with its own entry of
/// the table shader.
class ThreeMaterialMesh : public RenderableObject
{
public:
    // The shader is attached to the mesh like any other, and the typed pointer is kept besides
    // because draw needs set_current_entry and triangle.
    ThreeMaterialMesh(EmulatedMaterial3DS* shader) : m_shader(shader) { attach(shader); }

    void draw(GRenderer& r, RendererType) override
    {
        begin_render(r, 0);
        GRenderablePolygon poly(3);
        constexpr int cells = 6;
        for (int k = 0; k < 3; ++k)
        {
            // The selection belongs to the renderer passed in, so it is made inside draw for each
            // one, and before the first polygon of the square is put.
            m_shader->set_current_entry(r, k);
            // The squares start at x = 10, 88 and 166. The last ends at 232 and the bottom edge is
            // at 76, so all three fit the 240 by 90 picture with background left around them.
            const double x0 = Left + k * (Side + Gap), y0 = Top;
            const double step = Side / cells;
            for (int j = 0; j < cells; ++j)
                for (int i = 0; i < cells; ++i)
                    for (int half = 0; half < 2; ++half)
                    {
                        // Wound towards the eye; each triangle one half of
                        // a cell.
                        const int corners[2][3][2] = {{{0, 0}, {0, 1}, {1, 1}},
                                                      {{0, 0}, {1, 1}, {1, 0}}};
                        Vector3D at[3];
                        // The same polygon object is reused and is handed to putPolygon with
                        // clipping on, so its corner count is set afresh for each triangle.
                        poly.setCount(3);
                        for (int c = 0; c < 3; ++c)
                        {
                            const int a = i + corners[half][c][0], b = j + corners[half][c][1];
                            SurfaceLocalParameters* v = poly.at(c);
                            at[c] = Vector3D(x0 + a * step, y0 + b * step, Depth);
                            v->position = at[c];
                            v->normal = Vector3D(0, 0, -1);
                            v->eye_direction = Vector3D(0, 0, -1);
                            v->u = float(a) / cells;
                            // v runs upwards while y runs down: the top row has v = 1 and the
                            // bottom row 0. dPdv is therefore (0, -Side, 0), and dPdu spans a
                            // whole side because u goes from 0 to 1 across the square.
                            v->v = 1.0f - float(b) / cells;
                            v->dPdu = Vector3D(Side, 0, 0);
                            v->dPdv = Vector3D(0, -Side, 0);
                        }
                        // The corners go to the shader before the polygon is put, since a wire
                        // material measures its samples against the triangle announced last.
                        m_shader->triangle(r, at[0], 0, at[1], 0, at[2], 0);
                        r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
                    }
        }
        end_render(r);
    }

    static constexpr int Width = 240, Height = 90;
    static constexpr double Left = 10, Top = 10, Side = 66, Gap = 12, Depth = 20;

private:
    EmulatedMaterial3DS* m_shader;
};

/// The mean colour of the square k (its inner part).
GFColor MeanOfSquare(const PixelMap& picture, int k)
{
    GFColor sum;
    int n = 0;
    // A margin of 4 pixels keeps edge pixels out of the mean. For k = 1 the columns are 92 to 149
    // and the rows 14 to 71, or 58 * 58 = 3364 pixels.
    const int x0 =
        int(ThreeMaterialMesh::Left + k * (ThreeMaterialMesh::Side + ThreeMaterialMesh::Gap)) + 4;
    for (int y = int(ThreeMaterialMesh::Top) + 4;
         y < int(ThreeMaterialMesh::Top + ThreeMaterialMesh::Side) - 4; ++y)
        for (int x = x0; x < x0 + int(ThreeMaterialMesh::Side) - 8; ++x, ++n)
            sum += GFColor(picture.get_pixel(x, y));
    return sum / float(n);
}
} // namespace

TEST(Materials3DSThreads, ThreeMaterialsOnEightThreadsAsOnOne)
{
    PixelMap checker = Checker(64, 4);
    auto* shader = new EmulatedMaterial3DS("three");
    auto* textured = new MatEntry;
    textured->m_name = "Textured";
    textured->m_diffuse = GFColor(1, 1, 1);
    textured->m_texture1_map.set_map_location(sheets::Holding(&checker));
    shader->add_mat_entry(textured);
    auto* shiny = new MatEntry;
    shiny->m_name = "Shiny";
    shiny->m_diffuse = GFColor(0.2f, 0.3f, 0.8f);
    shiny->m_specular = GFColor(1, 1, 1);
    shiny->m_shininess = 40;
    shiny->m_shin2pct = 100;
    shader->add_mat_entry(shiny);
    auto* glass = new MatEntry;
    glass->m_name = "Glass";
    glass->m_diffuse = GFColor(0.6f, 0.15f, 0.1f);
    glass->m_ambient = GFColor(0.6f, 0.15f, 0.1f);
    glass->m_transparency = 50;
    shader->add_mat_entry(glass);
    ThreeMaterialMesh mesh(shader);

    // This ambient light is global. It is put back by hand after the last picture and before the
    // first ASSERT, which could otherwise leave the test with the changed value.
    const GFColor ambient = LightSource::Ambient();
    LightSource::Ambient(GFColor(0.3f, 0.3f, 0.3f));
    // The light is not handed to Render, so it has to stay in scope until all three pictures are
    // drawn.
    PositionalLight sun(Vector3D(1, -2, -80), GFColor(1, 1, 1), 1.0, false);
    const PixelMap one =
        sheets::Render(mesh, ThreeMaterialMesh::Width, ThreeMaterialMesh::Height, 1);
    const PixelMap eight =
        sheets::Render(mesh, ThreeMaterialMesh::Width, ThreeMaterialMesh::Height, 8);
    // The glass is made opaque only after the first two pictures, which must show the same
    // materials to be comparable. The third serves as the reference for the blending check.
    glass->m_transparency = 0;
    const PixelMap opaque =
        sheets::Render(mesh, ThreeMaterialMesh::Width, ThreeMaterialMesh::Height, 1);
    LightSource::Ambient(ambient);
    EXPECT_TRUE(sheets::KeepForTheEye(one, "3ds-materials"));

    int differing = 0;
    for (int y = 0; y < ThreeMaterialMesh::Height; ++y)
        for (int x = 0; x < ThreeMaterialMesh::Width; ++x)
            differing += one.get_pixel(x, y) != eight.get_pixel(x, y);
    // Not one pixel may differ. A tolerance would hide shading state shared between threads, such
    // as the current entry of another square.
    EXPECT_EQ(differing, 0);

    // The texture was brought up to date before drawing: the textured face
    // shows both colours of the checker.
    int yellowish = 0, greenish = 0;
    for (int y = 20; y < 70; ++y)
        for (int x = 20; x < 70; ++x)
        {
            const RGB_Color c = one.get_pixel(x, y);
            (c.red > c.green / 2 + 40 ? yellowish : greenish) += c.green > 0;
        }
    EXPECT_GT(yellowish, 200);
    EXPECT_GT(greenish, 200);
    // The shiny face has a highlight well above its mean.
    const GFColor shinyMean = MeanOfSquare(one, 1);
    float brightest = 0;
    // The same rows and columns that MeanOfSquare averages for square 1, so the peak and the mean
    // describe the same pixels.
    for (int y = 14; y < 72; ++y)
        for (int x = 92; x < 150; ++x)
            brightest = std::max(brightest, GFColor(one.get_pixel(x, y)).red);
    EXPECT_GT(brightest, shinyMean.red + 0.3f);
    // Half transparent: half the colour of the opaque face, half the
    // background's.
    const GFColor half = MeanOfSquare(one, 2), full = MeanOfSquare(opaque, 2);
    // Pixel (2, 2) lies outside the squares, which begin at 10.
    const GFColor background(one.get_pixel(2, 2));
    // Without a clear distance between glass and background the next check would prove little,
    // since their average would be close to both.
    ASSERT_GT(full.red, background.red + 0.2f);
    // The tolerance of 0.02 is about five steps of an 8-bit channel and leaves room for rounding
    // in the three pictures.
    Materials3DSExpectColor(half, (full + background) * 0.5f, 0.02);
}

namespace
{
GAnimationTrack* TrackNamed(GAnimatableObject& owner, const std::string& name)
{
    // A linear search by name that returns the first match, or null when the object has no such
    // track.
    for (long i = 0; i < owner.track_list().getCount(); ++i)
        if (owner.track_list().at(i)->getTrackNameForTypeInfo_() == name)
            return owner.track_list().at(i);
    return nullptr;
}

void Apply(GAnimatableObject& owner, const std::string& name, double value)
{
    GAnimationTrack* track = TrackNamed(owner, name);
    // The ASSERT leaves this function only; the calling test goes on, with the failure recorded.
    ASSERT_TRUE(track) << name;
    // The cast is not checked at run time, so the name must belong to a track of doubles. The key
    // is applied directly, without adding it to the track.
    static_cast<GDoubleAnimationTrack*>(track)->apply_to_object(
        GDoubleAnimationTrack::KeyType(0, value));
}
} // namespace

// Percentages round half up into their 16-bit fields; a scale or the angle
// brings the rotation matrix along.
TEST(Materials3DS, TracksDriveTheirFields)
{
    MatEntry m;
    for (const char* name : {"ambient", "diffuse", "specular", "self_illum_clr"})
        EXPECT_TRUE(TrackNamed(m, std::string("MatEntry_m_") + name + "_track")) << name;
    struct Rounding
    {
        double value;
        long stored;
    };
    // The pairs follow the floor of value + 0.5: 24.5 gives 25, -0.5 gives 0 and -0.51 gives -1.
    // Rounding halves away from zero would turn -0.5 into -1, and plain truncation would turn 24.5
    // into 24.
    for (const Rounding& r : {Rounding{24.5, 25}, Rounding{24.49, 24}, Rounding{-0.5, 0},
                              Rounding{-0.51, -1}, Rounding{100, 100}})
    {
        Apply(m, "MatEntry_m_shininess_track", r.value);
        Apply(m, "MatEntry_m_shin2pct_track", r.value);
        Apply(m, "MatEntry_m_transparency_track", r.value);
        Apply(m, "MatEntry_m_xpfall_track", r.value);
        Apply(m, "MatEntry_m_self_illum_pct_track", r.value);
        Apply(m.m_texture1_map, "Simple3DSMap_m_strength_track", r.value);
        for (long stored :
             {m.get_shininess(), m.get_shin2pct(), m.get_transparency(), m.get_xpfall(),
              m.get_self_illum_pct(), m.m_texture1_map.get_strength()})
            EXPECT_EQ(stored, r.stored) << r.value;
    }
    MAT_MASK mask;
    Apply(mask, "MAT_MASK_m_uscale_track", 2);
    Apply(mask, "MAT_MASK_m_rotangle_track", std::acos(-1.0) / 2);
    Apply(mask, "MAT_MASK_m_uoffset_track", 0.25);
    // At 90 degrees the sine is 1, so the first row holds uscale * 1 = 2 and the second vscale * 1
    // = 1. Both show that the tracks go through the matrix update and do not just store the
    // number.
    EXPECT_NEAR(mask.get_rot_matrix()[1], 2, 1e-6);
    EXPECT_NEAR(mask.get_rot_matrix()[2], 1, 1e-6);
    EXPECT_EQ(mask.get_uoffset(), 0.25);
    MAT_MAP map;
    EXPECT_TRUE(TrackNamed(map, "MAT_MAP_m_tint_b_track"));
    EXPECT_TRUE(TrackNamed(map, "Simple3DSMap_m_map_location_track"));
}

// A masked texture becomes texture 1 and an opacity map whose picture is a
// new mask file, named uniquely in the folder where such files belong.
TEST(Materials3DS, MaskedTextureGivesAMaskPicture)
{
    mrvtest::ScratchFolder folder;
    const std::string file = folder.file("leaf.tga");
    ASSERT_TRUE(Checker(16, 2).save(file.c_str()));
    RedirectionFile* saved = fpbase::GetRedirectionFile();
    // The present redirection file is copied before it is replaced, and the copy is what gets put
    // back. The restoring thus does not rely on the first object still existing after
    // SetRedirectionFile.
    RedirectionFile* kept = saved ? new RedirectionFile(*saved) : nullptr;
    auto* here = new RedirectionFile;
    // The pattern sends all file names to the scratch folder, so the mask picture is created there
    // and disappears with it.
    here->update_redirection("*.*", folder.path().c_str());
    fpbase::SetRedirectionFile(here);
    // Declared before the shader and the material, this runs after both are destroyed, and also
    // when an ASSERT ends the test early. The scratch folder, declared first, goes last.
    GScopeExit restore([kept] { fpbase::SetRedirectionFile(kept); });

    Shader holder;
    holder.v_insert(new AdvancedMaskedTextureShader(file.c_str()));
    MatEntry m;
    ASSERT_TRUE(m.init_from_standard(&holder));
    EXPECT_EQ(std::string(m.m_texture1_map.get_picture_filename().c_str()), file);
    EXPECT_EQ(m.m_opacity_map.get_strength(), 100);
    const std::string mask = m.m_opacity_map.get_picture_filename().c_str();
    // The folder holds no mask picture yet, so the first number, 0000, is free.
    EXPECT_EQ(mask, folder.file("mrv_0000.tga"));
    ASSERT_TRUE(m.m_opacity_map.get_map());
    // The mask has the width of the texture it was made from.
    EXPECT_EQ(m.m_opacity_map.get_map()->get_width(), 16);
}

// Maps are brought up to date only for software drawings of a view port
// that is no material preview; the ambient and specular maps only when
// they are not locked to the textures.
TEST(Materials3DS, FiltersFollowSoftwareDrawingsOnly)
{
    PixelMap picture = Checker(8, 2);
    WorldViewPort port;
    struct Drawing
    {
        bool port;
        RendererType type;
        bool preview;
        bool updates;
    };
    // The first four rows each break one condition: hardware drawing, wireframe, a material
    // preview, no view port. The last two meet them all, once for each software renderer type.
    for (const Drawing& d : {Drawing{true, RendererType::OpenGL, false, false},
                             Drawing{true, RendererType::Wireframe, false, false},
                             Drawing{true, RendererType::SoftwarePixel, true, false},
                             Drawing{false, RendererType::SoftwarePixel, false, false},
                             Drawing{true, RendererType::SoftwareVertex, false, true},
                             Drawing{true, RendererType::SoftwarePixel, false, true}})
    {
        MatEntry m;
        for (MAT_MASK* map : std::initializer_list<MAT_MASK*>{&m.m_texture1_map, &m.m_ambient_map,
                                                              &m.m_specular_map, &m.m_bump_map})
            map->set_map_location(sheets::Holding(&picture));
        // The specular lock is set explicitly, while the ambient one is left as a new material has
        // it. Both maps do have a picture, so a null current map below can come only from the
        // lock.
        m.m_specular_map_lock = true;
        ViewPortSettings::Reason_BaseInfo info;
        info.viewport = d.port ? &port : nullptr;
        info.renderer_type = d.type;
        info.preview = d.preview;
        MatEntry::ViewPortDrawing(ViewPortSettings::Reason_DrawBegins, &info, &m);
        const PixelMap* expected = d.updates ? &picture : nullptr;
        // A new map has no current picture until it is brought up to date, so null proves that the
        // callback left the material alone.
        EXPECT_EQ(m.m_texture1_map.get_current_map(), expected) << int(d.type);
        EXPECT_EQ(m.m_bump_map.get_current_map(), expected);
        // The median is prepared for the bump map in the same step, so it must be present in
        // exactly the cases that update.
        EXPECT_EQ(m.m_bump_map.get_median(), d.updates);
        EXPECT_EQ(m.m_ambient_map.get_current_map(), nullptr);
        EXPECT_EQ(m.m_specular_map.get_current_map(), nullptr);
    }
    MatEntry unlocked;
    unlocked.m_ambient_map_lock = false;
    unlocked.m_ambient_map.set_map_location(sheets::Holding(&picture));
    // Called directly, without the view port callback, to show that the lock alone kept the
    // ambient map from being updated.
    unlocked.update_filters();
    EXPECT_EQ(unlocked.m_ambient_map.get_current_map(), &picture);
}
