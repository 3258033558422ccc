// Stored files of every kind and version that today's readers take, read
// and written back: the bytes must be those committed in tests/data/stored
// (the file itself, or its .out where today's code writes other bytes), and
// writing back what was written changes nothing more.
#include "scene3d/tests/StoredFiles.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
fs::path StoredFolder()
{
    const char* data = std::getenv("MRV_TEST_DATA");
    return data ? fs::path(data) / "stored" : fs::path();
}

std::string Read(const fs::path& file)
{
    const std::vector<unsigned char> bytes = mrvtest::ReadBytes(file.string());
    return std::string(bytes.begin(), bytes.end());
}

std::string Hex(const std::string& bytes, size_t from)
{
    std::string out;
    for (size_t i = from; i < bytes.size() && i < from + 16; ++i)
    {
        char b[4];
        std::snprintf(b, sizeof b, "%02X ", unsigned(uint8_t(bytes[i])));
        out += b;
    }
    return out.empty() ? "(end)" : out;
}

/// Empty when equal, else where and how the bytes first differ.
std::string Difference(const std::string& got, const std::string& expected)
{
    if (got == expected)
        return "";
    const auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    const size_t offset = size_t(at.first - got.begin());
    return "first difference at offset " + std::to_string(offset) + " (written " +
           std::to_string(got.size()) + " bytes, expected " + std::to_string(expected.size()) +
           ")\n  written:  " + Hex(got, offset) + "\n  expected: " + Hex(expected, offset);
}

/// The fixture's stored files (not the written-back ones), by name.
std::vector<fs::path> StoredFiles()
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(StoredFolder()))
        if (e.is_regular_file() && e.path().extension() != ".out" &&
            e.path().filename() != storedfiles::kDriftingList)
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct StoredFilesTest : ::testing::Test
{
    void SetUp() override
    {
        if (!storedfiles::FolderToWrite().empty())
            GTEST_SKIP() << "the fixture is being written";
        ASSERT_FALSE(StoredFolder().empty()) << "MRV_TEST_DATA is not set";
        ASSERT_TRUE(fs::is_directory(StoredFolder())) << StoredFolder();
    }
};
} // namespace

TEST_F(StoredFilesTest, EachFileIsWrittenBackAsCommittedAndThenStaysTheSameUnlessItDrifts)
{
    // Files whose written-back bytes change again on every cycle (float
    // values worked out anew and signs of zero in light and shadow-map
    // records): they must go on drifting until that is mended, and the
    // list then shortened.
    std::set<std::string> drifting;
    {
        std::istringstream list(Read(StoredFolder() / storedfiles::kDriftingList));
        for (std::string name; std::getline(list, name);)
            if (!name.empty())
                drifting.insert(name);
    }
    const std::vector<fs::path> files = StoredFiles();
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files)
    {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        ASSERT_NE(storedfiles::KindOf(name), nullptr) << "no reader for " << name;
        const std::string input = Read(file);
        fs::path out = file;
        out.replace_extension(".out");
        const bool changes = fs::exists(out);
        const std::string expected = changes ? Read(out) : input;

        std::string first, error;
        if (!storedfiles::WriteBack(name, input, first, error))
        {
            ADD_FAILURE() << name << " (" << storedfiles::KindOf(name)
                          << ") was refused: " << error;
            continue;
        }
        const std::string firstDiff = Difference(first, expected);
        EXPECT_TRUE(firstDiff.empty())
            << name << " written back differs from " << (changes ? out.filename().string() : name)
            << ": " << firstDiff;

        std::string second;
        ASSERT_TRUE(storedfiles::WriteBack(name, first, second, error)) << error;
        const std::string secondDiff = Difference(second, first);
        if (drifting.count(name))
            EXPECT_FALSE(secondDiff.empty())
                << name << " no longer drifts: take it off " << storedfiles::kDriftingList;
        else
            EXPECT_TRUE(secondDiff.empty()) << name << " written a second time: " << secondDiff;
    }
}

TEST_F(StoredFilesTest, EveryWrittenBackFileHasItsStoredFile)
{
    std::set<std::string> stems;
    for (const fs::path& f : StoredFiles())
        stems.insert(f.stem().string());
    for (const fs::directory_entry& e : fs::directory_iterator(StoredFolder()))
    {
        if (e.path().extension() == ".out")
            EXPECT_EQ(stems.count(e.path().stem().string()), 1u) << e.path().filename();
    }
}

TEST_F(StoredFilesTest, EveryKindIsStored)
{
    std::map<std::string, int> kinds;
    for (const fs::path& f : StoredFiles())
        ++kinds[f.extension().string()];
    for (const char* extension : {".rec", ".mrv", ".job", ".zbuf", ".pzbuf", ".zpack"})
        EXPECT_GT(kinds[extension], 0) << extension;
}
