// Object descriptions, their typed and keyed values and the standard
// parameter sets.
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/SceneObjectDesc.h"
#include "hostlink/comm/UnitSupport.h"
#include "hostlink/comm/tests/RecordChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace comm;

namespace
{
using commtest::BytesOf;
using commtest::ReadFrom;

std::vector<std::string> NamesOnTheWire(const SceneObjectParamBlock& block)
{
    CMessageArchive out;
    out.WriteObject(block);
    std::unique_ptr<std::uint8_t[]> bytes = out.TakeBlock();
    CMessageArchive in(bytes.get(), BlockSize(bytes.get()));
    std::vector<std::string> names;
    for (std::int32_t n = in.ReadInt32(); n > 0; --n)
    {
        names.push_back(in.ReadString());
        SceneObjectParam skipped;
        in.ReadObject(skipped);
    }
    return names;
}
} // namespace

TEST(ObjectDescriptions, ABlockTravelsInTheByteOrderOfItsNames)
{
    SceneObjectParamBlock block;
    for (const char* name : {"Yon", "WCSMatrix", "XRes", "FOV", "Contrast", "FO", "a"})
        block.Set(name, MultiValue::OfInt(1));
    EXPECT_EQ(NamesOnTheWire(block),
              (std::vector<std::string>{"Contrast", "FO", "FOV", "WCSMatrix", "XRes", "Yon", "a"}));
}

TEST(ObjectDescriptions, AKeyedParameterGivesTheKeyThatHoldsAtAFrame)
{
    SceneObjectParam param(true);
    param.ValueAt(10) = MultiValue::OfInt(10);
    param.ValueAt(20) = MultiValue::OfInt(20);
    const struct
    {
        std::int32_t frame, key;
    } cases[] = {{15, 10}, {5, 10}, {25, 20}, {-3, 10}, {10, 10}, {20, 20}, {0, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(param.ValueForFrame(c.frame).AsInt(), c.key) << c.frame;
    EXPECT_EQ(param.Values().size(), 2u); // reading added nothing

    const SceneObjectParam empty(true);
    try
    {
        empty.ValueForFrame(1);
        FAIL() << "no key, no value";
    }
    catch (const ESceneException& e)
    {
        EXPECT_STREQ(e.what(), "Invalid frame index");
    }
}

TEST(ObjectDescriptions, TheViewportIsDefinedWithItsStandardParameters)
{
    SceneObjectDesc viewport(kViewport, "view");
    viewport.DefineObject();
    const SceneObjectParamBlock& block = viewport.Block();
    EXPECT_EQ(block.Size(), 10u);
    EXPECT_EQ(block.Param("XRes").ValueForFrame(0).AsInt(), 320);
    EXPECT_EQ(block.Param("YRes").ValueForFrame(0).AsInt(), 240);
    EXPECT_TRUE(block.Param("Ortho").ValueForFrame(0).AsBool());
    EXPECT_EQ(block.Param("Yon").ValueForFrame(0).AsDimension(), 1000.0);
    EXPECT_TRUE(block.Param("WCSMatrix").IsAnimated());
    EXPECT_FALSE(block.Param("XRes").IsAnimated());
    EXPECT_EQ(viewport.TypeName(), "Viewport");

    // Every type of the table has its set; the camera sees farther.
    SceneObjectDesc camera(kCamera);
    camera.DefineObject();
    EXPECT_EQ(camera.Block().Param("Yon").ValueForFrame(0).AsDimension(), 10000.0);
    EXPECT_EQ(camera.Block().Param("FOV").ValueForFrame(0).AsDouble(), 0.84);
    for (std::int32_t type = kCamera; type <= kNullObject; ++type)
        EXPECT_TRUE(DefinitionOf(type)) << ObjectTypeName(type);
    EXPECT_STREQ(ObjectTypeName(42), "Unknown object type");
}

TEST(ObjectDescriptions, ARowOfAKindThatTakesNoNumberStopsTheDefinition)
{
    const ParamDefinition table[] = {
        {"First", false, MultiValue::Int, 3},
        {"Odd", false, 12, 1},
        {"Never", false, MultiValue::Int, 4},
        {nullptr, false, 0, 0},
    };
    SceneObjectDesc desc;
    try
    {
        desc.DefineObject(table);
        FAIL() << "kind 12 takes no number";
    }
    catch (const ESceneException& e)
    {
        EXPECT_STREQ(e.what(), "DefineObject type conversion failed");
    }
    EXPECT_EQ(desc.Block().Param("First").ValueForFrame(0).AsInt(), 3);
    EXPECT_FALSE(desc.Block().Find("Never"));
    const ParamDefinition negativeUInt[] = {{"U", false, MultiValue::UInt, -1},
                                            {nullptr, false, 0, 0}};
    EXPECT_THROW(desc.DefineObject(negativeUInt), ESceneException);
    try
    {
        desc.Block().Param("Missing");
        FAIL();
    }
    catch (const ESceneException& e)
    {
        EXPECT_STREQ(e.what(), "Missing :: Parameter not found");
    }
}

TEST(ObjectDescriptions, ValuesComeBackAsTheyWentWithMatricesEndingInOne)
{
    uniMatrix3D m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i * 4 + j + 0.5;
    m[3][3] = 2.0;
    MultiValue matrix = MultiValue::OfMatrix(m);
    MultiValue back;
    ReadFrom(matrix, back);
    m[3][3] = 1.0;
    ASSERT_EQ(back.Type(), MultiValue::Matrix3D);
    EXPECT_EQ(*back.AsMatrix3DPtr(), m);

    // An animated point array keeps each key's own length.
    SceneObjectParam points(true);
    points.ValueAt(1) = MultiValue::OfPoints(std::vector<uniPoint3D>(3));
    points.ValueAt(9) = MultiValue::OfPoints(std::vector<uniPoint3D>(5));
    (*points.ValueAt(9).AsP3ArrayPtr())[4][2] = -7.25;
    SceneObjectParam pointsBack;
    ReadFrom(points, pointsBack);
    EXPECT_EQ(pointsBack.ValueForFrame(1).AsP3ArrayPtr()->size(), 3u);
    ASSERT_EQ(pointsBack.ValueForFrame(9).AsP3ArrayPtr()->size(), 5u);
    EXPECT_EQ((*pointsBack.ValueForFrame(9).AsP3ArrayPtr())[4][2], -7.25);

    // A matrix read into a value that held an array leaves a matrix.
    MultiValue held = MultiValue::OfPoints(std::vector<uniPoint3D>(4));
    ReadFrom(matrix, held);
    EXPECT_EQ(held.Type(), MultiValue::Matrix3D);
    EXPECT_THROW(held.AsP3ArrayPtr(), ESceneException);

    const std::vector<uniTriangle> faces(2);
    MultiValue triangles = MultiValue::OfTriangles(faces);
    MultiValue trianglesBack = MultiValue::OfTriangles(std::vector<uniTriangle>(9));
    ReadFrom(triangles, trianglesBack);
    EXPECT_EQ(trianglesBack.AsI3ArrayPtr()->size(), 2u); // replaced, not appended
}

TEST(ObjectDescriptions, KindsTravelInTheirOwnBytes)
{
    const struct
    {
        const char* what;
        MultiValue value;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"a Bool in one byte", MultiValue::OfBool(true), {8, 0, 0, 0, 1}},
        {"an Int in four", MultiValue::OfInt(-2), {7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"a UInt in four", MultiValue::OfUInt(0x80000001u), {9, 0, 0, 0, 1, 0, 0, 0x80}},
        {"an unknown kind as its id alone", MultiValue(12), {12, 0, 0, 0}},
        {"an empty point array", MultiValue(MultiValue::PointArray), {5, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(BytesOf(c.value), c.bytes) << c.what;
        MultiValue back;
        ReadFrom(c.value, back);
        EXPECT_EQ(back.Type(), c.value.Type()) << c.what;
        EXPECT_EQ(BytesOf(back), c.bytes) << c.what;
    }

    // A static parameter without a value writes a Double of 0.0 and keeps it;
    // an animated one without keys writes its flag and a count of 0.
    SceneObjectParam bare;
    EXPECT_EQ(BytesOf(bare), (std::vector<std::uint8_t>{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bare.Values().count(0), 1u);
    EXPECT_EQ(BytesOf(SceneObjectParam(true)), (std::vector<std::uint8_t>{1, 0, 0, 0, 0}));
}

TEST(ObjectDescriptions, TypedAccessNamesTheAccessorThatWasRefused)
{
    const MultiValue d = MultiValue::OfNumber(MultiValue::Scalar, 1.0);
    commtest::ExpectRefusals({
        {[&] { d.AsDimension(); }, "AsDimension: Invalid type"},
        {[&] { d.AsDouble(); }, "AsDouble: Invalid type"},
        {[&] { d.AsMatrix3DPtr(); }, "AsMatrix3DPtr: Invalid type"},
        {[&] { d.AsVector3DPtr(); }, "AsVector3DPtr: Invalid type"},
        {[&] { d.AsP3ArrayPtr(); }, "AsP3ArrayPtr: Invalid type"},
        {[&] { d.AsI3ArrayPtr(); }, "AsI3ArrayPtr: Invalid type"},
        {[&] { d.AsInt(); }, "AsInt: Invalid type"},
        {[&] { d.AsBool(); }, "AsBool: Invalid type"},
    });
}

TEST(ObjectDescriptions, LengthsAndMatricesTravelInTheSendersUnitsTimesTheFactor)
{
    struct Centimetres : SUSSupport
    {
        double UnitFactor() const override { return 100.0; }
    };
    MultiValue length = MultiValue::OfNumber(MultiValue::Dimension, 2.5);
    std::vector<std::uint8_t> bytes;
    MultiValue back;
    {
        Centimetres installed;
        bytes = BytesOf(length);
        ReadFrom(length, back);
    }
    EXPECT_EQ(LoadDouble(bytes.data() + 4), 250.0);
    EXPECT_EQ(back.AsDimension(), 2.5);
    EXPECT_EQ(ConvertLength(3.0, false), 3.0); // the installed one has gone
}
