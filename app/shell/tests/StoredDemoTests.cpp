// The demo project as morvane_demo wrote it (scripts/write-stored-files.sh
// keeps it beside the scene library's stored files): the application's
// document reads it and writes back the committed bytes (the file itself,
// or app/demo.out where today's code writes others); written once more
// they stay, unless the fixture's drifting list names the demo.
#include "app/shell/CMRVScene.h"
#include "base/GDynamicLinkLibrary.h"
#include "base/pstream.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
std::string WriteBack(const std::string& bytes)
{
    CMRVScene doc;
    impstream is(bytes.data(), long(bytes.size()));
    EXPECT_TRUE(doc.loadProjectFromStream(is));
    EXPECT_EQ(is.bytesLeft(), 0);
    ompstream os;
    doc.save_desktop(os);
    return std::string(os.buffer(), size_t(os.length()));
}

size_t FirstDifference(const std::string& a, const std::string& b)
{
    return size_t(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}
} // namespace

TEST(StoredDemo, TheDemoProjectIsWrittenBackAsStored)
{
    // The demo's camera writes JPEG files through the codec plug-in.
    static GDynamicLinkLibrary codec(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    if (!codec.isLoaded())
        GTEST_SKIP() << "no JPEG codec: the stored demo names its writer";
    const std::vector<unsigned char> stored = mrvtest::ReadBytes(MRV_STORED_DEMO);
    ASSERT_FALSE(stored.empty()) << MRV_STORED_DEMO;
    const std::string input(stored.begin(), stored.end());
    const std::string first = WriteBack(input);
    const std::string second = WriteBack(first);
    const std::string folder =
        std::string(MRV_STORED_DEMO).substr(0, std::string(MRV_STORED_DEMO).rfind("/app/"));
    const std::string out = folder + "/app/demo.out";
    const std::string drifting = folder + "/drifting.txt";
    if (std::getenv("MRV_WRITE_STORED"))
    {
        // The fixture is being written: keep what today's code writes back.
        std::remove(out.c_str());
        if (first != input)
            mrvtest::WriteBytes(out, std::vector<unsigned char>(first.begin(), first.end()));
        if (second != first)
            std::ofstream(drifting, std::ios::app) << "app/demo.mrv\n";
        return;
    }
    // Where today's code writes other bytes, they are committed beside it.
    const std::vector<unsigned char> committed = mrvtest::ReadBytes(out);
    const std::string expected =
        committed.empty() ? input : std::string(committed.begin(), committed.end());
    EXPECT_TRUE(first == expected)
        << "first difference at offset " << FirstDifference(first, expected) << " (written "
        << first.size() << ", expected " << expected.size() << ")";
    const std::vector<unsigned char> list = mrvtest::ReadBytes(drifting);
    if (std::string(list.begin(), list.end()).find("app/demo.mrv\n") != std::string::npos)
        EXPECT_TRUE(second != first) << "the demo no longer drifts: take it off drifting.txt";
    else
        EXPECT_TRUE(second == first) << "written a second time: first difference at offset "
                                     << FirstDifference(second, first);
}
