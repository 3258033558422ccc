// The SHA-256 digest against the standard's check values and sha256sum.
#include "base/Sha256.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

TEST(Sha256, GivesTheStandardDigests)
{
    const struct
    {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Two blocks: the padding does not fit behind the 56 bytes.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sha256::Hex(c.text.data(), c.text.size()), c.digest) << c.text.size();
}

TEST(Sha256, PiecesGiveTheDigestOfTheWholeAsSha256sumPrintsIt)
{
    std::string text;
    // The factor 7 is odd, so the first 256 steps give every byte value once, zero and line feed
    // included (i = 1 gives 10).
    for (int i = 0; i < 300; ++i)
        text += char(i * 7 + 3);
    // The 300 bytes go in as eight pieces of 37 and a last one of 4; the second piece, bytes 37 to
    // 73, already crosses the 64-byte block end.
    Sha256 sum;
    // Pieces that straddle block ends.
    for (size_t at = 0; at < text.size(); at += 37)
        sum.update(text.data() + at, std::min<size_t>(37, text.size() - at));
    const std::string digest = Sha256::Hex(sum.finish());
    EXPECT_EQ(digest, Sha256::Hex(text.data(), text.size()));

    mrvtest::ScratchFolder folder("mrv-sha-");
    const std::string file = folder.file("bytes");
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // sha256sum opens it.
    std::ofstream(file, std::ios::binary) << text;
    std::string printed;
    DWORD code = 1;
    ASSERT_TRUE(mrvtest::RunProgram("sha256sum " + file, &printed, &code));
    ASSERT_EQ(code, 0u);
    // The 64 hex digits come first in the printed line; the file name after them is left out.
    EXPECT_EQ(printed.substr(0, 64), digest);
}
