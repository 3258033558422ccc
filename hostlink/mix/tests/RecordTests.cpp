// The MIX records: their bytes, entries and lists, and records from a
// hostile peer, which are refused without reaching past the mapping or
// allocating beyond it.
#include "hostlink/mix/MixObjects.h"
#include "hostlink/mix/tests/MixTestSupport.h"
#include "hostlink/mix/tests/SampleRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
using namespace mix;
using mixtest::Bytes;
using mixtest::BytesAt;
using mixtest::MakeStream;

// Overwrites four bytes in place and leaves the position just after them, so a test seeks again
// before it reads. A failed ASSERT here ends this helper but not the test that called it.
void PutInt32(FileMapStream& s, std::uint32_t at, std::int32_t value)
{
    s.Seek(at, 0);
    ASSERT_TRUE(s.WriteInt32(value));
}

TEST(MixRecords, ACameraGoesInTheOrderOfTheWire)
{
    auto s = MakeStream("camera", 256);
    // A scale other than 1 makes the scaled fields differ in their bytes from the unscaled ones.
    s->SetUnitScale(2.0);
    MIX_Camera camera;
    camera.m_ObjectId = 9;
    camera.m_FirstFrame = 3;
    camera.m_LastFrame = 4;
    camera.m_Eye = Vector3D(1, 2, 3);
    camera.m_Direction = Vector3D(0, 0, -1);
    camera.m_Up = Vector3D(0, 1, 0);
    camera.m_Roll = 0.5f;
    camera.m_FOV = 0.25f;
    camera.m_Targeted = 1;
    ASSERT_TRUE(camera.WriteTo(*s));
    // Five words, one more at 20, three vectors of 12 bytes from 24, then roll, field of view and
    // the targeted flag: 24 + 36 + 12 = 72.
    EXPECT_EQ(s->Position(), 72u);
    const Bytes bytes = BytesAt(*s, 0, 72);
    auto f = [&](int at)
    {
        float v;
        std::memcpy(&v, &bytes[std::size_t(at)], 4);
        return v;
    };
    auto i = [&](int at)
    {
        std::int32_t v;
        std::memcpy(&v, &bytes[std::size_t(at)], 4);
        return v;
    };
    EXPECT_EQ(i(0), 0x20001);
    EXPECT_EQ(i(4), 9);
    // The word at 8 holds 76 although 72 bytes are written, so it must not be taken for the
    // record's length in the stream.
    EXPECT_EQ(i(8), 76);
    EXPECT_EQ(i(12), 3);
    EXPECT_EQ(i(16), 4);
    // eye and direction are scaled, up is not; roll comes before the field
    // of view.
    EXPECT_EQ(f(24), 2.0f);
    EXPECT_EQ(f(32), 6.0f);
    EXPECT_EQ(f(44), -2.0f);
    EXPECT_EQ(f(52), 1.0f);
    EXPECT_EQ(f(60), 0.5f);
    EXPECT_EQ(f(64), 0.25f);
    EXPECT_EQ(i(68), 1);

    s->Seek(0, 0);
    MIX_Camera back;
    ASSERT_TRUE(back.ExtractFrom(*s));
    // Reading through the same stream undoes the scale: the stored 2, 4, 6 come back as 1, 2, 3.
    // The factor is a power of two, so the exact comparison holds.
    EXPECT_EQ(back.m_Eye, camera.m_Eye);
    EXPECT_EQ(back.m_Direction, camera.m_Direction);
    EXPECT_EQ(back.m_FOV, camera.m_FOV);
}

TEST(MixRecords, ADepthImageInfoPutsItsThirdValueFirst)
{
    auto s = MakeStream("zinfo", 256);
    ZBuffer_Info info;
    info.m_Info.m_Width = 2;
    info.m_Info.m_Height = 1;
    info.m_Info.m_Values[0] = 0xA1;
    info.m_Info.m_Values[1] = 0xA2;
    info.m_Info.m_Values[2] = 0xA3;
    info.m_Info.m_MappingName = CopyOf("MRV_MAX_Image");
    ASSERT_TRUE(info.WriteTo(*s));
    // The first 24 bytes are the part that every record begins with; the image's own words follow
    // from there.
    const Bytes bytes = BytesAt(*s, 24, 40);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12),
              (Bytes{0xA3, 0, 0, 0, 0xA1, 0, 0, 0, 0xA2, 0, 0, 0}));
    // These words start at 36 in the record, so width 2 and height 1 lie at 52 and 56. The last
    // one, at 60, is the name's length: 13 letters of "MRV_MAX_Image" and the NUL make 14.
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 40),
              (Bytes{0, 0, 0, 0, 12, 0, 0, 0, 22, 0, 0,  0, 8, 0,
                     0, 0, 2, 0, 0,  0, 1, 0, 0,  0, 14, 0, 0, 0}));
    EXPECT_EQ(info.m_Info.DataSize(), 50u);

    s->Seek(0, 0);
    ZBuffer_Info back;
    ASSERT_TRUE(back.ExtractFrom(*s));
    EXPECT_STREQ(back.m_Info.m_MappingName.get(), "MRV_MAX_Image");
    EXPECT_EQ(back.m_Info.m_Values[2], 0xA3u);
}

TEST(MixRecords, EveryKindOfRecordComesBackFromAList)
{
    auto s = MakeStream("list", 4096);
    const MIX_ObjectList list = mixtest::SampleList();
    ASSERT_TRUE(list.WriteTo(*s));

    s->Seek(0, 0);
    MIX_ObjectList back;
    ASSERT_TRUE(back.ExtractFrom(*s));
    ASSERT_EQ(back.m_ObjPtrArr.size(), list.m_ObjPtrArr.size());
    // In the order of SampleList. The loop below indexes this array by the number of records read,
    // so a kind added to the list needs its name here at the same place.
    const char* names[] = {"MIX_Object",       "MIX_Camera",   "MIX_UniLight",
                           "MIX_Mesh",         "ZBuffer_Info", "MXC_RenderData",
                           "MIX_ExtendedMesh", "MIX_Gizmo",    "ABuffer_Info"};
    for (std::size_t k = 0; k < back.m_ObjPtrArr.size(); ++k)
    {
        ASSERT_TRUE(back.m_ObjPtrArr[k]->m_Object) << k;
        EXPECT_STREQ(back.m_ObjPtrArr[k]->m_Object->TypeName(), names[k]);
        EXPECT_STREQ(back.m_ObjPtrArr[k]->m_Name.get(), "Entry");
    }
    auto* light2 = dynamic_cast<MIX_UniLight*>(back.m_ObjPtrArr[2]->m_Object.get());
    EXPECT_EQ(light2->m_Color, Vector3D(1, 0.5, 0));
    EXPECT_EQ(light2->m_LightType, 2);
    auto* render2 = dynamic_cast<MXC_RenderData*>(back.m_ObjPtrArr[5]->m_Object.get());
    EXPECT_EQ(render2->m_Width, 640);
    ASSERT_EQ(render2->m_Clipping.getCount(), 1);
    // SampleList hands (0, 0, 1) to add_halfspace, and the normal of the half-space read back is
    // (0, 0, -1).
    EXPECT_EQ(render2->m_Clipping.at(0)->get_normal(), Vector3D(0, 0, -1));
    auto* mesh2 = dynamic_cast<MIX_ExtendedMesh*>(back.m_ObjPtrArr[6]->m_Object.get());
    ASSERT_EQ(mesh2->m_Vertices.size(), 3u);
    EXPECT_EQ(mesh2->m_Vertices[2], Vector3D(0, 1, 0));
    EXPECT_EQ(mesh2->m_Faces[0].v[2], 2);
    auto* abuffer2 = dynamic_cast<ABuffer_Info*>(back.m_ObjPtrArr[8]->m_Object.get());
    // 70000 is more than 16 bits can hold, so a size cut to a short on the way would show here.
    EXPECT_EQ(abuffer2->m_Info.m_ExtraBlockSize, 70000);
}

TEST(MixRecords, AnUnknownRecordGivesNoRecordAndEndsItsList)
{
    auto s = MakeStream("unknown", 256);
    MIX_ObjectList list;
    list.m_ObjPtrArr.push_back(
        std::make_unique<MIX_ObjectEntry>(std::make_unique<MIX_Object>(), "first"));
    list.m_ObjPtrArr.push_back(
        std::make_unique<MIX_ObjectEntry>(std::make_unique<MIX_Object>(), "second"));
    ASSERT_TRUE(list.WriteTo(*s));
    // The second entry starts after the list's count (4), the first record (24), its name's length
    // (4) and "first" with its NUL (6), at 38.
    const std::uint32_t second = 4 + 24 + 4 + 6;
    // The code is the first word of a record, so this changes the kind of the second entry and
    // nothing else.
    PutInt32(*s, second, 0x20006);

    s->Seek(second, 0);
    MIX_ObjectEntry entry;
    EXPECT_FALSE(entry.ExtractFrom(*s));
    EXPECT_FALSE(entry.m_Object);
    EXPECT_FALSE(entry.m_Name);
    // The refused entry leaves the position at its start, as if it had not been read.
    EXPECT_EQ(s->Position(), second);

    s->Seek(0, 0);
    MIX_ObjectList back;
    EXPECT_FALSE(back.ExtractFrom(*s));
    // The count in the stream still says two, but the list keeps what it read before the entry it
    // could not take.
    ASSERT_EQ(back.m_ObjPtrArr.size(), 1u);
    EXPECT_STREQ(back.m_ObjPtrArr[0]->m_Name.get(), "first");
}

TEST(MixRecords, ARecordThatDoesNotFitIsReportedAsAFailure)
{
    auto s = MakeStream("no room", 40);
    MIX_Camera camera;
    // A camera takes 72 bytes, and the mapping has 40. Both the return value and the mark on the
    // stream must tell of it.
    EXPECT_FALSE(camera.WriteTo(*s));
    EXPECT_TRUE(s->Failed());
}

/// A hostile peer's bytes: a record written and then spoiled at an offset.
struct Hostile
{
    // Serves as the mapping's name as well as the text of a failure.
    const char* what;
    // A function and not a record, so that the table can be copied from its initialisers while the
    // records are held by unique_ptr.
    std::function<std::unique_ptr<MIX_Object>()> make;
    // Counted from the start of the entry. An entry begins with its record and the name comes
    // after it, so this is also the offset within the record.
    std::uint32_t at;
    std::int32_t value;
};

TEST(HostileMixRecords, AreRefusedWithinTheirMapping)
{
    auto withVertices = []
    {
        auto mesh = std::make_unique<MIX_ExtendedMesh>();
        mesh->m_Vertices.resize(2);
        return std::unique_ptr<MIX_Object>(std::move(mesh));
    };
    // The name makes the info's last word a real string length, which two of the cases then spoil.
    auto withName = []
    {
        auto info = std::make_unique<ZBuffer_Info>();
        info->m_Info.m_Width = 2;
        info->m_Info.m_Height = 1;
        info->m_Info.m_MappingName = CopyOf("MRV_MAX_Image");
        return std::unique_ptr<MIX_Object>(std::move(info));
    };
    auto render = [] { return std::unique_ptr<MIX_Object>(std::make_unique<MXC_RenderData>()); };
    // Offsets: the mesh's counts follow its 96 bytes; the image info's
    // width, height and name length are at 52, 56 and 60; the render
    // data's half-space count at 180.
    const Hostile cases[] = {
        {"vertex count of -1", withVertices, 96, -1},
        {"vertex count beyond the mapping", withVertices, 96, 0x10000000},
        {"face count beyond the mapping", withVertices, 100, 0x7FFFFFFF},
        {"overlong string", withName, 60, 0x7FFFFFFF},
        {"negative string length", withName, 60, -5},
        {"image wider than any mapping", withName, 52, 0x7FFFFFFF},
        {"negative height", withName, 56, -1},
        {"half-space count beyond the mapping", render, 180, 0x40000000},
    };
    for (const Hostile& c : cases)
    {
        auto s = MakeStream(c.what, 4096);
        std::unique_ptr<MIX_Object> record = c.make();
        // The entry is written whole and must succeed, so a later refusal comes from the one word
        // that PutInt32 changes. The entry owns the clone it is given.
        ASSERT_TRUE(MIX_ObjectEntry(record->Clone(), "x").WriteTo(*s)) << c.what;
        PutInt32(*s, c.at, c.value);
        s->Seek(0, 0);
        MIX_ObjectEntry entry;
        // The mark on the stream is what decides: extraction may return true or false, as long as
        // Failed() is set afterwards.
        EXPECT_FALSE(entry.ExtractFrom(*s) && !s->Failed()) << c.what;
        EXPECT_TRUE(s->Failed()) << c.what;
        // Even with a huge or negative count, the position must not have moved past the mapping's
        // end.
        EXPECT_LE(s->Position(), s->Size()) << c.what;
    }

    // A list that claims more entries than its mapping can hold.
    auto s = MakeStream("long list", 64);
    // The count is the list's first word. A count of 0x7FFFFFFF entries would need far more than
    // the 64 bytes there are, and no entry may be left in the list.
    PutInt32(*s, 0, 0x7FFFFFFF);
    s->Seek(0, 0);
    MIX_ObjectList list;
    EXPECT_FALSE(list.ExtractFrom(*s));
    EXPECT_TRUE(list.m_ObjPtrArr.empty());
}
} // namespace
