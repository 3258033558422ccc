// New identifiers: version 4, variant 10, the Win32 string form, and never
// the same twice.
#include "platform/rpc.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace
{
TEST(Uuids, RandomVersionFourInTheWin32Form)
{
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        UUID id;
        ASSERT_EQ(UuidCreate(&id), RPC_S_OK);
        // The version is the top four bits of Data3 (0x4abc >> 12 is 4) and the variant the top
        // two of Data4[0], so that byte runs from 0x80 to 0xbf and prints as 8, 9, a or b.
        EXPECT_EQ(id.Data3 >> 12, 4);
        EXPECT_EQ(id.Data4[0] >> 6, 2);
        RPC_CSTR text = nullptr;
        ASSERT_EQ(UuidToStringA(&id, &text), RPC_S_OK);
        const std::string s(reinterpret_cast<const char*>(text));
        EXPECT_TRUE(std::regex_match(s, form)) << s;
        // The set drops duplicates, so a repeated identifier would leave fewer than 64 entries.
        seen.insert(s);
        EXPECT_EQ(RpcStringFreeA(&text), RPC_S_OK);
        EXPECT_EQ(text, nullptr);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(Uuids, KnownIdentifierPrintsItsFields)
{
    const UUID id = {0x6b29fc40, 0xca47, 0x1067, {0xb3, 0x1d, 0x00, 0xdd, 0x01, 0x06, 0x62, 0xda}};
    RPC_CSTR text = nullptr;
    ASSERT_EQ(UuidToStringA(&id, &text), RPC_S_OK);
    // Data4 is split in print: its first two bytes make the fourth group, the other six the last.
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "6b29fc40-ca47-1067-b31d-00dd010662da");
    RpcStringFreeA(&text);
    EXPECT_EQ(UuidCreate(nullptr), RPC_S_INVALID_ARG);
}
} // namespace
