// Texture and flora contents: their weights, the texture chosen at a chart
// point, what a dropped shader does, their materials and their records.
#include "scene3d/areas/FloraContents.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/responders/GMover.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/TextureDomainSelector.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// A square with (lo, lo) as point 0, the corner that the selector test moves later. The callers
// pass the result to a new Area and do not free it.
Polyangle* TextureContentsSquare(double lo, double hi)
{
    auto* p = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (const Vector2D& v :
         {Vector2D(lo, lo), Vector2D(hi, lo), Vector2D(hi, hi), Vector2D(lo, hi)})
        p->add_point_data(v);
    return p;
}

std::string TextureContentsBytes(GStreamable& object)
{
    ompstream os;
    object.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}

const Vector3D kUp(0, 0, 1);

// Adds nothing of its own; it exists because the material calls need some renderer as an argument.
class PlainRenderer : public GRenderer
{
};
// Written directly behind a record. If reading takes a byte too few or too many, the next byte
// read is not this one.
const uint8_t kTextureContentsSentinel = 0x5A;
} // namespace

TEST(TextureChoice, TheHeaviestContentsOfTheAreasHoldingThePointWins)
{
    AreaCollection areas;
    // The two squares overlap from 0.4 to 0.6, so the point (0.5, 0.5) lies in both and all three
    // contents compete there.
    auto* lower = new Area(TextureContentsSquare(0, 0.6));
    auto* upper = new Area(TextureContentsSquare(0.4, 1));
    auto* a = new TextureContents("a");
    auto* b = new TextureContents("b");
    auto* c = new TextureContents("c");
    lower->add_contents(a);
    lower->add_contents(b);
    upper->add_contents(c);
    areas.insert_area(lower);
    areas.insert_area(upper);
    // Built once and kept through all the changes below, so contents, outlines and areas altered
    // afterwards have to be noticed by the selector itself.
    TextureDomainSelector selector(&areas);
    const struct
    {
        float u, v;
        TextureContents* chosen;
    } cases[] = {
        {0.2f, 0.2f, b},       // equal weights: the later contents
        {0.5f, 0.5f, c},       // equal weights: the later area
        {0.8f, 0.8f, c},       //
        {0.2f, 0.9f, nullptr}, // no area holds it
    };
    for (const auto& k : cases)
        EXPECT_EQ(selector.select_contents(k.u, k.v, Vector3D(0, 0, 0.5), kUp), k.chosen)
            << k.u << " " << k.v;

    // A flora contents whose conditions hold outweighs them.
    auto* flora = new FloraContents(PlacingConditions(0, 0, 1, 0, 90, 0, 0, 360), "grass");
    lower->add_contents(flora);
    lower->add_contents(new TextureContents("after"));
    // At height 0.5 the flora beats "after", which follows it in the area, and c in the later
    // area, so weight comes before order. At height 5 it is out of its band and weighs 0, and the
    // tie among the others goes to c.
    EXPECT_EQ(selector.select_contents(0.5f, 0.5f, Vector3D(0, 0, 0.5), kUp), flora);
    EXPECT_EQ(selector.select_contents(0.5f, 0.5f, Vector3D(0, 0, 5), kUp), c);

    // The outlines follow a region that moved, and a new area.
    upper->get_region()->set_point_data(0, Vector2D(0.7, 0.7), false);
    // With its corner at (0.7, 0.7) the upper area no longer holds (0.45, 0.45); the old outline
    // would still give c. In the lower area the flora fails at height 5, which leaves "after", the
    // fourth contents and so index 3.
    EXPECT_EQ(selector.select_contents(0.45f, 0.45f, Vector3D(0, 0, 5), kUp),
              lower->get_contents(3));
    auto* top = new Area(TextureContentsSquare(0, 1));
    auto* d = new TextureContents("d");
    top->add_contents(d);
    areas.insert_area(top);
    // The new area covers the whole chart and was inserted last, so d wins the tie.
    EXPECT_EQ(selector.select_contents(0.45f, 0.45f, Vector3D(0, 0, 5), kUp), d);
}

TEST(FloraContents, WeighsByItsConditions)
{
    FloraContents fresh("fresh");
    // Switched off conditions hold even for this low point and sideways normal, but weigh no more
    // than a plain texture contents. Between those two only the order decides.
    EXPECT_EQ(fresh.get_weight(0, 0, Vector3D(0, 0, -100), Vector3D(1, 0, 0)), 2e-12f);
    EXPECT_EQ(fresh.exist_at(0, 0, Vector3D(0, 0, -100), Vector3D(1, 0, 0)), 1);
    TextureContents plain("plain");
    EXPECT_EQ(plain.get_weight(0, 0, Vector3D(5, 5, 5), kUp), 2e-12f);

    // Lowest and highest are both 3, an empty band. It weighs 0 even at height 3 itself, and
    // exist_at agrees with the weight there.
    FloraContents flat(PlacingConditions(0, 3, 3, 0, 90, 0, 0, 360), "flat");
    for (double z : {2.0, 3.0, 4.0})
    {
        EXPECT_EQ(flat.get_weight(0, 0, Vector3D(0, 0, z), kUp), 0.0f) << z;
        EXPECT_EQ(flat.exist_at(0, 0, Vector3D(0, 0, z), kUp), 0) << z;
    }
    // Its parameters change only through its conditions.
    flat.set_parameters();
    // The same call raises the flag on the plain texture contents but not on the flora, so code
    // that waits for was_changed sees nothing from set_parameters on a flora.
    EXPECT_EQ(flat.was_changed(), 0);
    plain.set_parameters();
    EXPECT_EQ(plain.was_changed(), 1);
}

TEST(FloraContents, DroppedShadersNameTheirCommands)
{
    FloraContents flora("f");
    EXPECT_TRUE(flora.can_accept_drop(&Shader::gMetaClass_));
    EXPECT_FALSE(flora.can_accept_drop(&GText::gMetaClass_));
    // The kind of shader picks the command: a whole material replaces the collection, while a
    // single layer such as bumping or mapping is added to it. An object that is no shader gives an
    // empty name.
    Shader material(Shader::MaterialShader, "whole");
    Shader layer(Shader::BumpingShader, "bump");
    Shader mapping(Shader::MappingShader, "map");
    GText other("other");
    const struct
    {
        GStreamable* dropped;
        const char* command;
    } cases[] = {
        {&material, "SetShadersCollectionCommand"},
        {&layer, "AddRemoveShaderCommand"},
        {&mapping, "AddRemoveShaderCommand"},
        {&other, ""},
    };
    for (const auto& c : cases)
    {
        StreamableDraggedObject dragged(c.dropped);
        EXPECT_STREQ(flora.get_drop_command_name(dragged).c_str(), c.command);
    }
    // A dragged object that carries nothing streamable must give an empty name too, not fail.
    DraggedObject nothing;
    EXPECT_STREQ(flora.get_drop_command_name(nothing).c_str(), "");
    SuspendedDestruction::DestroyAll();
}

TEST(TextureContents, MaterialsAreTakenOverAndNamed)
{
    TextureContents t("label");
    // The text given to this constructor does not become the name. The name is the label of the
    // material, which is why set_name shows up there.
    EXPECT_TRUE(t.get_name().isEmpty());
    t.set_name("Stone");
    EXPECT_STREQ(t.get_material()->get_label().c_str(), "Stone");

    auto* collection = new Shader(Shader::MaterialShader, "three");
    collection->insert(new Shader(Shader::MappingShader, "m"));
    collection->insert(new Shader(Shader::BumpingShader, "b"));
    collection->insert(new Shader(Shader::PhotometricShader, "p"));
    // Fetched before the exchange, because set_shader_collection does not free the old material,
    // and afterwards the contents no longer leads to it.
    Shader* before = t.get_material();
    t.set_shader_collection(collection);
    ASSERT_NE(t.get_material(), nullptr);
    EXPECT_EQ(t.get_material()->getCount(), 3);
    EXPECT_EQ(t.get_material()->getType(), Shader::MaterialShader);
    // The previous material stays with the caller.
    GStreamable::destroy(before);

    // Taking the pointer before set_material(nullptr) keeps the material owned: it is freed at the
    // end of the test, not by the contents.
    std::unique_ptr<Shader> three(t.get_material());
    t.set_material(nullptr);
    PlainRenderer renderer;
    SurfaceLocalParameters sample;
    // Without a material both calls report false, so a caller can go on without checking for null
    // first.
    EXPECT_FALSE(t.applyMaterial(sample, renderer));
    EXPECT_FALSE(t.apply_displacement_shaders(sample, renderer));
    // With no material to add to, one is made to hold the shader, hence a count of 1 and not a
    // lost layer.
    t.add_shader(new Shader(Shader::BumpingShader, "again"));
    ASSERT_NE(t.get_material(), nullptr);
    EXPECT_EQ(t.get_material()->getCount(), 1);
}

TEST(FloraContents, RecordsOfEveryVersionReadAsTheirTablesSay)
{
    // The limits, the mix flag, the switch and the extra shader are all set explicitly, so that a
    // field left out of the record is more likely to show.
    FloraContents source(PlacingConditions(0, 1, 20, 5, 60, 10, 45, 90), "moss");
    source.set_mix_allowed(true);
    source.set_enabled(false);
    source.get_material()->insert(new Shader(Shader::BumpingShader, "bump"));
    const std::string bytes = TextureContentsBytes(source);
    storedfiles::KeepRecord("FloraContents-v4", "FloraContents",
                            [&](opstream& os) { source.write(os); });
    FloraContents back;
    impstream in(bytes.data(), long(bytes.size()));
    back.read(in);
    EXPECT_EQ(TextureContentsBytes(back), bytes);
    EXPECT_FALSE(back.get_enabled());
    EXPECT_STREQ(back.get_name().c_str(), "moss");
    EXPECT_EQ(back.m_conditions.m_MaxH, 20);

    // Versions 2 and 3: the texture record of version 1 (no picture); the
    // old conditions (2) or today's (3); neither has the switch.
    for (uint8_t version : {2, 3})
    {
        // Writes the outer version, then the texture record with its material and the mix flag,
        // then the conditions. It builds its objects anew on every run, since an object written
        // twice to one stream would only refer back.
        auto body = [&](opstream& os)
        {
            os.writeByte(version);
            os.writeByte(1);
            Shader material(Shader::MaterialShader, "old");
            os.writeStreamablePointer(&material, true);
            os.writeByte(1);
            if (version == 2)
            {
                os.writeByte(3);
                os.writeByte(0);
                // Heights 2 to 8 and slopes 10 to 60 degrees, the latter as cosines. The branch
                // for version 3 stores the same limits directly, so one set of checks serves both.
                os << 2.0f << 8.0f << float(std::cos(10 * M_PI / 180)) << 0.5f;
                GDoubleAnimationTrack d[5];
                GSUSDoubleAnimationTrack h[2];
                os << d[0] << d[1] << h[0] << h[1] << 0.0f << 0.0f << 360.0f << d[2] << d[3]
                   << d[4];
            }
            else
            {
                PlacingConditions today(0, 2, 8, 10, 60, 0, 0, 360);
                os.writeStreamable(&today);
            }
        };
        storedfiles::KeepRecord("FloraContents-v" + std::to_string(version), "FloraContents", body);
        ompstream os;
        body(os);
        os.writeByte(kTextureContentsSentinel);
        FloraContents old("x");
        // These versions hold no switch, so the value from before must survive. Turned off here,
        // it would betray a read that quietly sets it.
        old.set_enabled(false);
        impstream oldIn(os.buffer(), os.length());
        old.read(oldIn);
        EXPECT_EQ(oldIn.readByte(), kTextureContentsSentinel) << int(version);
        EXPECT_FALSE(old.get_enabled()) << int(version); // as it was
        EXPECT_EQ(old.mix_allowed(), 1);
        EXPECT_STREQ(old.get_name().c_str(), "old");
        EXPECT_EQ(old.m_conditions.m_MinH, 2);
        EXPECT_NEAR(old.m_conditions.m_MinSlopeAngle, 10, 1e-4);
        EXPECT_NEAR(old.m_conditions.m_CosMaxSlope, 0.5, 1e-6) << int(version); // recomputed
    }
}

TEST(FloraContents, ARecordWhoseMaterialIsNoShaderIsRefused)
{
    FloraContents target("kept");
    // An unusual value, so that conditions overwritten by the refused record would show in the
    // bytes.
    target.m_conditions.m_MaxH = 42;
    const std::string kept = TextureContentsBytes(target);
    ompstream os;
    os.writeByte(4);
    os.writeByte(2);
    // The one thing wrong with this record. All the rest, down to the conditions and the switch,
    // is complete, so the exception comes from the type of the object and not from a stream that
    // ended early.
    GText text("no shader");
    os.writeStreamablePointer(&text, true);
    os.writeByte(0);
    os.writeStreamablePointer(nullptr, true);
    PlacingConditions conditions;
    os.writeStreamable(&conditions);
    os.writeByte(1);
    impstream in(os.buffer(), os.length());
    EXPECT_THROW(target.read(in), InvalidPStream_Exception);
    EXPECT_EQ(TextureContentsBytes(target), kept);
    EXPECT_STREQ(target.get_material()->get_label().c_str(), "kept");
}
