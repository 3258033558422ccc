// Object descriptions, their typed and keyed values and the standard
// parameter sets.
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/SceneObjectDesc.h"
#include "hostlink/comm/UnitSupport.h"
#include "hostlink/comm/tests/RecordChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <stdexcept>

#include <memory>
#include <string>
#include <vector>

using namespace comm;

namespace
{
using commtest::BytesOf;
using commtest::ReadFrom;

// Walks the written bytes by hand instead of reading a block back, since a block puts its names in
// order itself and would hide the order on the wire. The form walked is a count, then that many
// pairs of name and parameter.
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
        // The parameter's length depends on its content, so it has to be read, though it is not
        // used, to reach the next name.
        SceneObjectParam skipped;
        in.ReadObject(skipped);
    }
    return names;
}
} // namespace

TEST(ObjectDescriptions, ABlockTravelsInTheByteOrderOfItsNames)
{
    SceneObjectParamBlock block;
    // Entered out of order, with the doubtful comparisons among them: "FO" is a prefix of "FOV"
    // and comes first, and "a" (0x61) comes after "Yon" (0x59) because plain bytes are compared,
    // not letters regardless of case.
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
    // The last key at or before the frame holds: 15 gives 10, 20 gives its own 20, and 25 still
    // gives 20. Before the first key there is nothing to hold, so 5, 0 and -3 take the value of
    // the key at 10.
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
    // Counts through the type ids, so it relies on kCamera being the lowest, kNullObject the
    // highest and no gap between them. A type with an id outside that range would go unchecked.
    for (std::int32_t type = kCamera; type <= kNullObject; ++type)
        EXPECT_TRUE(DefinitionOf(type)) << ObjectTypeName(type);
    EXPECT_STREQ(ObjectTypeName(42), "Unknown object type");
}

TEST(ObjectDescriptions, ARowOfAKindThatTakesNoNumberStopsTheDefinition)
{
    // A row gives name, animated flag, kind and starting number; a null name ends the table. Rows
    // are entered in order, so kind 12 throws after "First" has gone in and before "Never" is
    // reached.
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
    // A refused definition is not rolled back: the rows before the bad one stay in the description
    // with their values.
    EXPECT_EQ(desc.Block().Param("First").ValueForFrame(0).AsInt(), 3);
    EXPECT_FALSE(desc.Block().Find("Never"));
    // The kind is a valid one here and the number is refused: -1 throws instead of wrapping to
    // 4294967295.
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
    // The corner does not travel as given: 2.0 goes in and 1.0 comes out, while the other fifteen
    // elements, each different, must return unchanged.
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
    // Starts out static; the flag in the message has to make it animated, or frames 1 and 9 could
    // not give arrays of different lengths.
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
    // A value opens with its kind id in four bytes, low byte first, and the payload follows in the
    // same order: 0x80000001 becomes 1, 0, 0, 0x80. An array puts its count first, so an empty one
    // takes eight bytes. Kind 12 has no payload and is still kept when read back.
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
    // Thirteen bytes: the static flag 0, the kind id 2 in four bytes and eight bytes of zero. It
    // is the writing that enters the value, so this has to come before the check for a key at
    // frame 0.
    EXPECT_EQ(BytesOf(bare), (std::vector<std::uint8_t>{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bare.Values().count(0), 1u);
    EXPECT_EQ(BytesOf(SceneObjectParam(true)), (std::vector<std::uint8_t>{1, 0, 0, 0, 0}));
}

TEST(ObjectDescriptions, TypedAccessNamesTheAccessorThatWasRefused)
{
    // OfNumber makes a Scalar from a double, as it does a Dimension or a Double, yet AsDimension
    // and AsDouble refuse it: access goes by the exact kind and converts nothing.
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
    // An object of this type changes the conversion just by existing; it is not passed to the
    // archive. The block it is declared in therefore bounds its effect.
    struct Centimetres : SUSSupport
    {
        double UnitFactor() const override { return 100.0; }
    };
    MultiValue length = MultiValue::OfNumber(MultiValue::Dimension, 2.5);
    std::vector<std::uint8_t> bytes;
    MultiValue back;
    {
        Centimetres installed;
        // Written and read under the same factor: 2.5 goes out as 250.0 and comes back as 2.5. The
        // round trip alone would also succeed if the factor were never applied, so the bytes are
        // kept and checked too.
        bytes = BytesOf(length);
        ReadFrom(length, back);
    }
    EXPECT_EQ(LoadDouble(bytes.data() + 4), 250.0);
    EXPECT_EQ(back.AsDimension(), 2.5);
    EXPECT_EQ(ConvertLength(3.0, false), 3.0); // the installed one has gone

    // A description's lengths and matrices, read in place and item by item.
    struct Halving : SUSSupport
    {
        double UnitFactor() const override { return 0.5; }
    };
    SceneObjectDesc light(kSpotlight, "Spot");
    light.DefineObject();
    uniMatrix3D m;
    m.SetIdentity();
    m.SetTranslation(2, 4, 6);
    light.Block().Param("WCSMatrix").ValueAt(3) = MultiValue::OfMatrix(m);
    light.SetParam("FarAttenEnd", MultiValue::OfNumber(MultiValue::Dimension, 8.0));
    // Stays installed to the end of the test, so writing, reading and writing again share one
    // factor. Halving and doubling 2, 4, 6 and 8.0 is exact in a double, which is why the checks
    // can ask for equality.
    Halving installed;
    const std::vector<std::uint8_t> wire = BytesOf(light);
    // One chunk holds the items in a single run. With chunks of 5 bytes an eight-byte double lies
    // across at least two and has to be put together before it is scaled.
    for (const std::size_t piece : {wire.size(), std::size_t(5)})
    {
        const std::unique_ptr<CMessageArchive> message = commtest::InPieces(wire, piece);
        SceneObjectDesc read;
        message->ReadObject(read);
        EXPECT_EQ(read.Block().Param("FarAttenEnd").ValueForFrame(0).AsDimension(), 8.0) << piece;
        const uniMatrix3D& got = *read.Block().Param("WCSMatrix").Values().at(3).AsMatrix3DPtr();
        EXPECT_EQ(got, m) << piece;
        EXPECT_EQ(BytesOf(read), wire) << piece;
    }
}

namespace
{
/// A description of every kind of value, static and keyed, with arrays.
SceneObjectDesc EveryKind()
{
    // Several values are ones a careless conversion would alter: -0.0 compares equal to 0.0 but
    // differs in its sign bit, 1e300 does not fit a float, and 0xFFFFFFFF read as an Int would be
    // -1.
    SceneObjectDesc d(kMesh, "Every kind");
    uniMatrix3D m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i * 4 + j + 0.25;
    m[3][3] = 1.0;
    std::vector<uniPoint3D> points(3);
    points[2][1] = -1.5;
    std::vector<uniTriangle> triangles(2);
    triangles[1][2] = 9;
    d.SetParam("Dimension", MultiValue::OfNumber(MultiValue::Dimension, 2.5));
    d.SetParam("Scalar", MultiValue::OfNumber(MultiValue::Scalar, -0.0));
    d.SetParam("Double", MultiValue::OfNumber(MultiValue::Double, 1e300));
    d.SetParam("Matrix", MultiValue::OfMatrix(m));
    d.SetParam("Vector", MultiValue::OfVector(uniVector3D(1, 2, 3)));
    d.SetParam("Points", MultiValue::OfPoints(points));
    d.SetParam("Triangles", MultiValue::OfTriangles(triangles));
    d.SetParam("Int", MultiValue::OfInt(-7));
    d.SetParam("Bool", MultiValue::OfBool(true));
    d.SetParam("UInt", MultiValue::OfUInt(0xFFFFFFFFu));
    // On the wire "Unknown" stands before "Vector", so any bytes taken for a payload this kind
    // does not have would spoil the next name.
    d.SetParam("Unknown", MultiValue(42));
    d.SetParam("A name of more than sixteen bytes", MultiValue::OfInt(1));
    SceneObjectParam keyed(true);
    keyed.ValueAt(-2) = MultiValue::OfNumber(MultiValue::Double, 0.5);
    keyed.ValueAt(7) = MultiValue::OfMatrix(m);
    keyed.ValueAt(9) = MultiValue::OfPoints(std::vector<uniPoint3D>(5));
    d.SetParam("Keyed", keyed);
    d.SetParam("No keys", SceneObjectParam(true));
    return d;
}

/// The bytes of a block put together by hand.
struct BlockBytes
{
    CMessageArchive items;
    // The count goes out first and is not derived from the entries added later, so the caller has
    // to keep the two in step.
    explicit BlockBytes(std::int32_t entries) { items.WriteInt32(entries); }
    BlockBytes& Keys(const std::string& name, std::initializer_list<std::int32_t> frames)
    {
        // Writes the frames in the order given, repeats included, which a SceneObjectParam would
        // not do since it keeps its keys sorted and unique. The value under a frame is the frame's
        // own number.
        items.WriteString(name).WriteByte(1).WriteInt32(std::int32_t(frames.size()));
        for (std::int32_t f : frames)
            items.WriteInt32(f).WriteObject(MultiValue::OfInt(f));
        return *this;
    }
    std::vector<std::uint8_t> Bytes() { return commtest::BlockItems(items); }
};

/// What a block reads as, from the bytes in one chunk and in chunks of
/// `piece` bytes: the bytes it writes again, or the refusal's text.
std::string ReadBlock(const std::vector<std::uint8_t>& bytes, std::size_t piece,
                      std::vector<std::uint8_t>& written)
{
    const std::unique_ptr<CMessageArchive> message = commtest::InPieces(bytes, piece);
    SceneObjectParamBlock block;
    try
    {
        message->ReadObject(block);
    }
    catch (const ESceneException& e)
    {
        return e.what();
    }
    written = BytesOf(block);
    // The bytes left over are part of the result, so two readings agree only if they also stop at
    // the same place.
    return std::to_string(message->Remaining()) + " left";
}
} // namespace

TEST(ObjectDescriptions, ADescriptionReadInPlaceIsTheOneReadItemByItem)
{
    const SceneObjectDesc every = EveryKind();
    const std::vector<std::uint8_t> bytes = BytesOf(every);
    // Chunks of 1 split every item longer than a byte, 7 is one byte short of a double, 100 mixes
    // whole and split items, and size - 1 leaves a last chunk of a single byte.
    for (const std::size_t piece :
         {bytes.size(), std::size_t(1), std::size_t(7), std::size_t(100), bytes.size() - 1})
    {
        SCOPED_TRACE(testing::Message() << "chunks of " << piece);
        const std::unique_ptr<CMessageArchive> message = commtest::InPieces(bytes, piece);
        SceneObjectDesc back;
        message->ReadObject(back);
        EXPECT_EQ(message->Remaining(), 0u);
        EXPECT_EQ(BytesOf(back), bytes);
        EXPECT_EQ(back.Name(), "Every kind");
        const SceneObjectParamBlock& block = back.Block();
        EXPECT_EQ(block.Size(), every.Block().Size());
        EXPECT_EQ((*block.Param("Points").ValueForFrame(0).AsP3ArrayPtr())[2][1], -1.5);
        EXPECT_EQ(block.Param("Keyed").Values().at(9).AsP3ArrayPtr()->size(), 5u);
        EXPECT_EQ(block.Param("UInt").ValueForFrame(0), MultiValue::OfUInt(0xFFFFFFFFu));
        EXPECT_TRUE(block.Param("No keys").Values().empty());
    }
}

TEST(ObjectDescriptions, ABlockInAnUnusualFormReadsTheSameInPlaceAndItemByItem)
{
    const struct
    {
        const char* what;
        std::int32_t entries;
        std::function<void(BlockBytes&)> make;
        std::vector<std::string> names; // as read
    } cases[] = {
        {"names out of order",
         2,
         [](BlockBytes& b) { b.Keys("B", {1}).Keys("A", {2}); },
         {"A", "B"}},
        {"a name twice, the last kept",
         2,
         [](BlockBytes& b) { b.Keys("A", {1}).Keys("A", {2}); },
         {"A"}},
        {"frames out of order and twice",
         1,
         [](BlockBytes& b) {
             b.Keys("A", {5, 3, 3, 9});
         },
         {"A"}},
        {"a name cut at its zero",
         2,
         [](BlockBytes& b) { b.Keys(std::string("A\0b", 3), {1}).Keys("B", {1}); },
         {"A", "B"}},
        {"a flag byte and a Bool of 2",
         2,
         [](BlockBytes& b)
         {
             // A flag of 2 counts as animated: a count of 1, the frame 4 and an Int follow. Taken
             // for static, the count would be read as the kind id and the rest would no longer
             // line up.
             b.items.WriteString("A").WriteByte(2).WriteInt32(1).WriteInt32(4);
             b.items.WriteObject(MultiValue::OfInt(3));
             b.items.WriteString("B").WriteByte(0).WriteInt32(MultiValue::Bool).WriteByte(2);
         },
         {"A", "B"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        BlockBytes built(c.entries);
        c.make(built);
        const std::vector<std::uint8_t> bytes = built.Bytes();
        std::vector<std::uint8_t> whole, pieces;
        ASSERT_FALSE(bytes.empty());
        // Both readings must give the same text and the same rewritten bytes; "0 left" rules out
        // that they merely agree on a refusal.
        const std::string read = ReadBlock(bytes, bytes.size(), whole);
        EXPECT_EQ(read, "0 left");
        EXPECT_EQ(ReadBlock(bytes, 3, pieces), read);
        EXPECT_EQ(whole, pieces);
        const std::unique_ptr<CMessageArchive> again = commtest::InPieces(whole, whole.size());
        SceneObjectParamBlock block;
        again->ReadObject(block);
        std::vector<std::string> names;
        for (const auto& [name, param] : block.Params())
            names.emplace_back(name);
        EXPECT_EQ(names, c.names);
    }
    // The keys of frames out of order and twice: each frame once, the last kept.
    BlockBytes twice(1);
    // Keys() stores the frame as its value and could not show which of two equal frames won. Here
    // frame 3 carries 30 and then 31, and 31 has to stay.
    twice.items.WriteString("A").WriteByte(1).WriteInt32(3);
    for (const auto& [frame, value] : {std::pair{5, 50}, {3, 30}, {3, 31}})
        twice.items.WriteInt32(frame).WriteObject(MultiValue::OfInt(value));
    const std::vector<std::uint8_t> bytes = twice.Bytes();
    for (const std::size_t piece : {bytes.size(), std::size_t(2)})
    {
        const std::unique_ptr<CMessageArchive> message = commtest::InPieces(bytes, piece);
        SceneObjectParamBlock block;
        message->ReadObject(block);
        const KeyFrames& keys = block.Param("A").Values();
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys.at(3).AsInt(), 31);
        EXPECT_EQ(keys.at(5).AsInt(), 50);
    }
}

TEST(ObjectDescriptions, KeysKeepTheOrderAndLookupsOfAMap)
{
    // The same steps on a parameter of its own, one of a block and a map.
    std::mt19937 random(243);
    SceneObjectParam own(true);
    SceneObjectParamBlock block;
    block.Set("Keyed", SceneObjectParam(true));
    block.Set("Other", MultiValue::OfInt(0));
    SceneObjectParam& entered = block.Param("Keyed");
    std::map<std::int32_t, MultiValue> map;
    // The sizes are compared first, and a difference returns from the lambda, so `m` does not run
    // past the end of the map. That return leaves only the lambda; the test goes on with its next
    // line.
    const auto same = [&](const KeyFrames& keys)
    {
        ASSERT_EQ(keys.size(), map.size());
        auto m = map.begin();
        for (const auto& [frame, value] : keys)
        {
            EXPECT_EQ(frame, m->first);
            EXPECT_TRUE(value == m->second) << frame;
            ++m;
        }
    };
    for (int step = 0; step < 3000; ++step)
    {
        // Frames run from -10 to 29, few enough for 3000 steps to hit existing keys often. The
        // cast comes before the subtraction because the random number is unsigned: 3 has to give
        // -7, not a huge value.
        const std::int32_t frame = std::int32_t(random() % 40) - 10;
        const int what = int(random() % 7);
        const MultiValue value = what % 2 ? MultiValue::OfInt(step)
                                          : MultiValue::OfPoints(std::vector<uniPoint3D>(step % 3));
        for (KeyFrames* keys : {&own.Values(), &entered.Values()})
        {
            switch (what)
            {
            case 0:
                (*keys)[frame] = value;
                break;
            case 1:
                keys->emplace(frame, value);
                break;
            case 2:
                keys->emplace_hint(keys->lower_bound(frame), frame, value);
                break;
            case 3:
                keys->erase(frame);
                break;
            case 4:
                // The value passed in lives inside the container being added to. If room were made
                // before it is copied, the reference could end up at another key's value or at
                // freed memory.
                if (!keys->empty())
                    keys->emplace(frame, keys->rbegin()->second); // a key's own value
                break;
            case 5:
                if (const auto at = keys->find(frame); at != keys->end())
                    keys->erase(at);
                break;
            // Draw 6 usually does nothing. It clears only when it falls on step 6, 506, 1006 and
            // so on, which gives the parameters time to fill up.
            default:
                if (step % 500 == 6)
                    keys->clear();
                break;
            }
        }
        // The map takes the same step once. Draws 1 and 2 share a branch because a hint does not
        // change the outcome, and 3 and 5 because erasing by frame or by iterator ends the same.
        switch (what)
        {
        case 0:
            map[frame] = value;
            break;
        case 1:
        case 2:
            map.emplace(frame, value);
            break;
        case 3:
        case 5:
            map.erase(frame);
            break;
        case 4:
            if (!map.empty())
                map.emplace(frame, map.rbegin()->second);
            break;
        default:
            if (step % 500 == 6)
                map.clear();
            break;
        }
        same(own.Values());
        same(entered.Values());
        const auto lower = map.lower_bound(frame), upper = map.upper_bound(frame);
        for (const KeyFrames* keys : {&own.Values(), &entered.Values()})
        {
            EXPECT_EQ(keys->lower_bound(frame) - keys->begin(), std::distance(map.begin(), lower));
            EXPECT_EQ(keys->upper_bound(frame) - keys->begin(), std::distance(map.begin(), upper));
            EXPECT_EQ(keys->find(frame) == keys->end(), map.find(frame) == map.end());
        }
    }
    EXPECT_THROW(own.Values().at(1000), std::out_of_range);
}

TEST(ObjectDescriptions, ABlocksParametersKeepTheirPlacesAndCopiesAreTheirOwn)
{
    SceneObjectDesc camera(kCamera, "Camera01");
    camera.DefineObject();
    // Taken before 200 more parameters go in and used after them: a block that moved its
    // parameters while growing would leave this reference dangling.
    SceneObjectParam& fov = camera.Block().Param("FOV");
    for (int i = 0; i < 200; ++i)
        camera.SetParam("Added" + std::to_string(i), MultiValue::OfInt(i));
    fov.ValueAt(5) = MultiValue::OfNumber(MultiValue::Double, 0.5);
    EXPECT_EQ(camera.Block().Param("FOV").Values().at(5).AsDouble(), 0.5);

    // A copy and a moved description: values of their own, places kept.
    SceneObjectDesc copy = camera;
    copy.Block().Param("FOV").ValueAt(5) = MultiValue::OfNumber(MultiValue::Double, 0.25);
    copy.Block().Param("WCSMatrix").ValueAt(0).AsMatrix3DPtr()->SetIdentity();
    EXPECT_EQ(camera.Block().Param("FOV").Values().at(5).AsDouble(), 0.5);
    EXPECT_EQ((*camera.Block().Param("WCSMatrix").ValueAt(0).AsMatrix3DPtr())[0][0], 0.0);
    SceneObjectDesc moved = std::move(camera);
    // Moving hands the parameters over where they stand, so `fov`, taken from `camera`, now refers
    // into `moved`, and the next line adds a key through it.
    EXPECT_EQ(&moved.Block().Param("FOV"), &fov);
    fov.ValueAt(6) = MultiValue::OfInt(6);
    EXPECT_EQ(BytesOf(moved), BytesOf(SceneObjectDesc(moved)));

    // A parameter set from another stays when the other goes; a value moved
    // out of a description keeps its object.
    {
        SceneObjectParam keyed(true);
        keyed.ValueAt(1) = MultiValue::OfVector(uniVector3D(4, 5, 6));
        moved.SetParam("Target", keyed);
        // Sets the parameter from the very one it replaces, so the source must not be let go
        // before it has been copied.
        moved.SetParam("Target", moved.Block().Param("Target"));
    }
    // Taken out before the description is overwritten with an empty one. The vector must belong to
    // `target` by then, or the pointer read below would be stale.
    MultiValue target = std::move(moved.Block().Param("Target").ValueAt(1));
    moved = SceneObjectDesc();
    EXPECT_EQ(*target.AsVector3DPtr(), uniVector3D(4, 5, 6));
    EXPECT_EQ(moved.Block().Size(), 0u);
}

TEST(ObjectDescriptions, ABlockReadOrCopiedWithoutArraysLetsGoOfWhatItIsGivenLater)
{
    // Read or copied without arrays, a block goes without a walk over its
    // values; each way of changing it afterwards gives it values to let go.
    SceneObjectDesc camera(kCamera, "Camera01");
    camera.DefineObject();
    const std::vector<uniPoint3D> points(4);
    // Four ways in: a reference from Param, a pointer from Find, and Set with a value or with a
    // whole keyed parameter. With the first two the array is stored after the call has returned,
    // so the block itself sees no more than that a parameter was handed out for changing.
    const std::vector<std::function<void(SceneObjectParamBlock&)>> changes = {
        [&](SceneObjectParamBlock& b) { b.Param("FOV").ValueAt(3) = MultiValue::OfPoints(points); },
        [&](SceneObjectParamBlock& b)
        { b.Find("FOV")->ValueAt(0) = MultiValue::OfTriangles(std::vector<uniTriangle>(2)); },
        [&](SceneObjectParamBlock& b) { b.Set("Added", MultiValue::OfPoints(points)); },
        [&](SceneObjectParamBlock& b)
        {
            SceneObjectParam keyed(true);
            keyed.ValueAt(2) = MultiValue::OfPoints(points);
            b.Set("FOV", keyed);
        },
    };
    for (std::size_t i = 0; i < changes.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "change " << i);
        SceneObjectDesc read;
        ReadFrom(camera, read);
        SceneObjectDesc copied = read;
        for (SceneObjectDesc* d : {&read, &copied})
        {
            changes[i](d->Block());
            // This copy goes at the end of the pass while `*d` lives on, so it needs arrays of its
            // own.
            const SceneObjectDesc again = *d;
            EXPECT_EQ(BytesOf(again), BytesOf(*d));
        }
        SceneObjectDesc moved = std::move(copied);
        EXPECT_EQ(BytesOf(moved), BytesOf(read));
    }
}
