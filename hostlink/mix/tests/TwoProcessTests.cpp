// The application's side and the stand-in of the 3ds Max plug-in in two
// processes over the real shared memory: what one writes, the other reads,
// and damaged records from the other process are refused.
#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MixCodes.h"
#include "hostlink/mix/MixObjects.h"
#include "hostlink/mix/tests/MixTestSupport.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace mix;
using mixtest::MakeStream;
using mixtest::MappingName;

/// Runs the stand-in; its standard output, and its exit code in `code`.
std::string Standin(const std::string& arguments, DWORD& code)
{
    std::string output;
    code = 99;
    EXPECT_TRUE(mrvtest::RunProgram(mrvtest::QuoteArgument(MIX_STANDIN_MAX) + " " + arguments,
                                    &output, &code))
        << arguments;
    return output;
}

TEST(MixTwoProcesses, TheHostReadsTheAnimationListTheApplicationWrote)
{
    const std::string name = MappingName("anim");
    auto anim = MakeStream("anim", 4096);
    MIX_ObjectList list;
    for (int f = 3; f <= 5; ++f)
    {
        auto light = std::make_unique<MIX_UniLight>();
        light->m_FirstFrame = light->m_LastFrame = f;
        list.m_ObjPtrArr.push_back(std::make_unique<MIX_ObjectEntry>(std::move(light), "Light01"));
    }
    ASSERT_TRUE(list.WriteTo(*anim));
    DWORD code = 0;
    EXPECT_EQ(Standin("anim 4096 " + mrvtest::QuoteArgument(name), code),
              "20002 3 3 Light01\n20002 4 4 Light01\n20002 5 5 Light01\n");
    EXPECT_EQ(code, 0u);
}

TEST(MixTwoProcesses, TheHostComposesItsObjectIntoTheApplicationsImage)
{
    Image_Info info;
    info.m_Width = 4;
    info.m_Height = 1;
    info.m_MappingName = CopyOf(MappingName("compose").c_str());
    FillApplicationValues(info);
    ZBF_ImageStream image(info, FileMapStream::CreateShared);
    ASSERT_EQ(image.Create(), 0);
    ASSERT_TRUE(image.WriteFileHeader() && image.WriteInfoHeader());
    const float depths[4] = {5.0f, 0.5f, 5.0f, 5.0f};
    for (int x = 0; x < 4; ++x)
        ASSERT_TRUE(image.SeekToPixel(x, 0) && image.WriteRecord({depths[x], 0, 0, 255, 0}));

    DWORD code = 0;
    Standin("compose 4 1 " + mrvtest::QuoteArgument(info.m_MappingName.get()), code);
    EXPECT_EQ(code, 0u);
    // Columns 1 and 3 are the host's; only in column 3 is its object nearer.
    const ZBF_Pixel expected[4] = {
        {5.0f, 0, 0, 255, 0}, {0.5f, 0, 0, 255, 0}, {5.0f, 0, 0, 255, 0}, {1.0f, 255, 0, 0, 0}};
    for (int x = 0; x < 4; ++x)
    {
        ZBF_Pixel p;
        ASSERT_TRUE(image.SeekToPixel(x, 0) && image.ReadRecord(p));
        EXPECT_EQ(p.depth, expected[x].depth) << x;
        EXPECT_EQ(p.red, expected[x].red) << x;
        EXPECT_EQ(p.blue, expected[x].blue) << x;
    }
}

TEST(MixTwoProcesses, TheApplicationReadsTheHostsObjectList)
{
    auto data = MakeStream("list", kDataExchangeSize);
    DWORD code = 0;
    Standin("list " + mrvtest::QuoteArgument(data->StreamName()), code);
    ASSERT_EQ(code, 0u);
    MIX_ObjectList list;
    ASSERT_TRUE(list.ExtractFrom(*data));
    ASSERT_EQ(list.m_ObjPtrArr.size(), 2u);
    auto* camera = dynamic_cast<MIX_Camera*>(list.m_ObjPtrArr[0]->m_Object.get());
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->m_Eye, Vector3D(0, -10, 2));
    EXPECT_STREQ(list.m_ObjPtrArr[1]->m_Name.get(), "Omni01");
    EXPECT_EQ(list.m_ObjPtrArr[1]->m_Object->m_ObjectId, 2);
}

TEST(MixTwoProcesses, DamagedRecordsOfTheHostAreRefused)
{
    for (const char* damage : {"string", "vertices", "list", "image"})
    {
        auto data = MakeStream(std::string("damage ") + damage, kDataExchangeSize);
        DWORD code = 0;
        Standin(std::string("damage ") + damage + " " + mrvtest::QuoteArgument(data->StreamName()),
                code);
        ASSERT_EQ(code, 0u) << damage;
        // Each is refused within the mapping: the image because no mapping
        // can hold the size its header claims.
        MIX_ObjectList list;
        EXPECT_FALSE(list.ExtractFrom(*data)) << damage;
        EXPECT_TRUE(data->Failed()) << damage;
        EXPECT_LE(data->Position(), data->Size()) << damage;
    }
}
} // namespace
