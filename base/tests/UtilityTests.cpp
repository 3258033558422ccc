// CRC, name filters, rectangles, the log, shared libraries and modules.
#include "base/CLog.h"
#include "base/CRC.h"
#include "base/GDynamicLinkLibrary.h"
#include "base/GException.h"
#include "base/Geometry.h"
#include "base/ModuleRegistry.h"
#include "base/RegularExpression.h"
#include "base/pstream.h"
#include "platform/kernel.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
// GCC 12 warns falsely inside <regex> when optimising with sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// --- CRC ---------------------------------------------------------------------

TEST(CRC, GivesTheStandardCheckValueAndChains)
{
    const char* check = "123456789";
    EXPECT_EQ(g_mem_CRC32(check, 9, 0), 0xCBF43926u);
    EXPECT_EQ(g_mem_CRC32("", 0, 0), 0u);
    EXPECT_EQ(g_mem_CRC32("a", 1, 0), 0xE8B7BE43u);
    EXPECT_EQ(g_mem_CRC32(check + 4, 5, g_mem_CRC32(check, 4, 0)), 0xCBF43926u);
    EXPECT_EQ(g_mem_CRC32(nullptr, 5, 7), 7u);
}

// Every length and alignment against the bit-by-bit definition, in one
// piece and split, so the folded path and its tail join up.
TEST(CRC, MatchesTheBitwiseDefinitionForEveryLengthAndSplit)
{
    const auto bitwise = [](const unsigned char* p, size_t n, uint32_t crc)
    {
        crc = ~crc;
        while (n--)
        {
            crc ^= *p++;
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        return ~crc;
    };
    std::vector<unsigned char> bytes(600);
    uint32_t seed = 12345;
    for (unsigned char& b : bytes)
        b = (unsigned char)((seed = seed * 1103515245u + 12345u) >> 23);
    for (size_t offset : {0, 1, 7})
        for (size_t n = 0; n + offset <= 530; n += (n < 200 ? 1 : 37))
        {
            const unsigned char* p = bytes.data() + offset;
            const uint32_t want = bitwise(p, n, 0x5A5A0000u ^ uint32_t(n));
            ASSERT_EQ(g_mem_CRC32(p, n, 0x5A5A0000u ^ uint32_t(n)), want) << n << " at " << offset;
            const size_t cut = n / 3;
            ASSERT_EQ(g_mem_CRC32(p + cut, n - cut, g_mem_CRC32(p, cut, 0x5A5A0000u ^ uint32_t(n))),
                      want)
                << n << " cut at " << cut;
        }
}

// --- RegularExpression -----------------------------------------------------------

TEST(RegularExpression, MatchesNamesByWildcardsOrExpressions)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"oak*", "Oak tree", true},
        {"oak*", "tree oak", false},
        {"*oak*", "big OAK tree", true},
        {"", "anything", true},
        {"*.tif;*.jpg", "a.JPG", true},
        {"*.tif;*.jpg", "a.png", false},
        {"a/b*", "a/bc", true},
        {"/^oak|pine$/", "big pine", true},
        {"/^oak|pine$/", "pine cone", false},
        {"/fir/", "Douglas FIR 2", true},
        {"/[/", "[", false},
        {"/(a)\\1/", "aa", false},
        {"/(a+)+b/", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", false},
        {"/", "/", true}, // a lone slash is a wildcard pattern
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegularExpression(c.pattern) == c.name, c.match) << c.pattern << " ~ " << c.name;
    EXPECT_FALSE(RegularExpression("/[/").isValid());
    EXPECT_TRUE(RegularExpression("/[a-z]+/").isValid());
    EXPECT_FALSE(RegularExpression("x") == nullptr);
    EXPECT_FALSE(RegularExpression("/a/").match(std::string(10000, 'a').c_str())) << "too long";

    RegularExpression copy(RegularExpression("/^x/"));
    EXPECT_TRUE(copy == "xy");
    copy = RegularExpression("y*");
    EXPECT_TRUE(copy == "yes");
    EXPECT_FALSE(copy == "xy");
}

TEST(RegularExpression, StreamsItsPattern)
{
    ompstream out;
    out << RegularExpression("/^oak/") << RegularExpression("*.tif");
    impstream in(out.buffer(), out.length());
    RegularExpression a, b;
    in >> a >> b;
    EXPECT_STREQ(a.getPattern(), "/^oak/");
    EXPECT_TRUE(a == "oak tree");
    EXPECT_STREQ(b.getPattern(), "*.tif");

    std::string bytes(out.buffer(), size_t(out.length()));
    bytes[0] = 9;
    impstream badVersion(bytes.data(), long(bytes.size()));
    EXPECT_THROW(badVersion >> a, InvalidPStream_Exception);
    for (long cut = 0; cut < 5; ++cut)
    {
        impstream truncated(out.buffer(), cut);
        EXPECT_THROW(truncated >> a, InvalidPStream_Exception) << cut;
    }
}

// --- GRect, GPoint, GClassID ---------------------------------------------------------

TEST(GRect, ContainsHalfOpenCells)
{
    GRect r(10, 20, 5, 3);
    EXPECT_TRUE(r.contains(10, 20));
    EXPECT_TRUE(r.contains(14, 22));
    EXPECT_FALSE(r.contains(15, 22));
    EXPECT_FALSE(r.contains(14, 23));
    EXPECT_FALSE(r.contains(9, 20));
    EXPECT_FALSE(GRect(0, 0, 0, 5).contains(0, 0));
    EXPECT_FALSE(GRect(0, 0, -3, 5).contains(-1, 0));
    GRect huge(INT_MAX - 1, 0, INT_MAX, 1);
    EXPECT_TRUE(huge.contains(INT_MAX, 0)) << "no overflow of left + width";
    EXPECT_EQ(huge.right(), INT_MAX);
    EXPECT_EQ(r.right(), 15);
    EXPECT_EQ(r.bottom(), 23);
}

TEST(GRect, IntersectsSetsAndGrows)
{
    GRect a(0, 0, 10, 10);
    EXPECT_EQ(a.intersection(GRect(5, -5, 10, 10)), GRect(5, 0, 5, 5));
    EXPECT_TRUE(a.intersection(GRect(10, 0, 5, 5)).isEmpty()) << "touching edges share no cell";
    EXPECT_TRUE(a.intersection(GRect(2, 2, 0, 0)).isEmpty());
    GRect clipped(-3, 4, 20, 2);
    EXPECT_TRUE(clipped.intersect(a));
    EXPECT_EQ(clipped, GRect(0, 4, 10, 2));
    GRect none(20, 20, 1, 1);
    EXPECT_FALSE(none.intersect(a));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(a.contains(GRect(0, 0, 10, 10)));
    EXPECT_FALSE(a.contains(GRect(1, 1, 10, 1)));
    EXPECT_EQ(GRect(0, 0, 2, 2).unite(GRect(5, 5, 1, 1)), GRect(0, 0, 6, 6));

    GRect s;
    EXPECT_EQ(s.set(2, 3, 4, 3), GRect(2, 3, 3, 1)) << "both corners included";
    EXPECT_TRUE(s.set(9, 9, 0, 0).isEmpty()) << "last before first stays empty";
    EXPECT_EQ(s.set(GPoint(4, 1), GPoint(2, 3)), GRect(2, 1, 3, 3));
    EXPECT_EQ(GRect(5, 5, -2, -3).normalize(), GRect(3, 2, 2, 3));
    EXPECT_EQ(GRect(0, 0, 641, 481).grow(-160, -120), GRect(160, 120, 321, 241));
}

TEST(GRect, ClipLineKeepsEndsOnCellsInside)
{
    const GRect grid(0, 0, 50, 30); // rows 0..49, columns 0..29
    struct Case
    {
        GPoint a, b;
        bool hit;
        GPoint ca, cb;
    } cases[] = {
        {{10, 10}, {80, 10}, true, {10, 10}, {49, 10}},
        {{10, 10}, {10, -7}, true, {10, 10}, {10, 0}},
        {{-10, -10}, {60, 60}, true, {0, 0}, {29, 29}},
        {{5, 5}, {5, 5}, true, {5, 5}, {5, 5}},
        {{60, 0}, {60, 29}, false, {60, 0}, {60, 29}},
        {{-5, 40}, {40, 80}, false, {-5, 40}, {40, 80}},
    };
    for (const Case& c : cases)
    {
        GPoint a = c.a, b = c.b;
        EXPECT_EQ(grid.clip_line(a, b), c.hit);
        EXPECT_EQ(a, c.ca);
        EXPECT_EQ(b, c.cb);
    }
    GPoint p(1, 1), q(2, 2);
    EXPECT_FALSE(GRect(0, 0, 0, 10).clip_line(p, q));

    // Whatever the segment, a clipped end lies on a cell of the grid, and an
    // end that was inside stays where it was.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-200, 200);
    for (int i = 0; i < 20000; ++i)
    {
        // Each point's y drawn before its x, one a statement: arguments have
        // no order of their own.
        const int ay = coordinate(random), ax = coordinate(random);
        const int by = coordinate(random), bx = coordinate(random);
        GPoint a(ax, ay), b(bx, by);
        GPoint a0 = a;
        bool inside = grid.contains(a);
        if (!grid.clip_line(a, b))
        {
            EXPECT_FALSE(inside);
            continue;
        }
        ASSERT_TRUE(grid.contains(a)) << a0.x << "," << a0.y;
        ASSERT_TRUE(grid.contains(b));
        if (inside)
        {
            ASSERT_EQ(a, a0);
        }
    }
}

TEST(GRect, StreamsAs32BitValues)
{
    ompstream out;
    out << GRect(-1, 2, 300000, 4) << GPoint(-5, 6) << GClassID(7, -8);
    GRect(-1, 2, 3, 4).write_old(out);
    GPoint(-9, 10).write_old(out);
    ASSERT_EQ(out.length(), 16 + 8 + 8 + 8 + 4);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(out.buffer());
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes[8], 0xE0); // 300000 = 0x000493E0, little-endian
    EXPECT_EQ(bytes[9], 0x93);
    EXPECT_EQ(bytes[10], 0x04);

    impstream in(out.buffer(), out.length());
    GRect r, old;
    GPoint p, oldPoint;
    GClassID id;
    in >> r >> p >> id;
    old.read_old(in);
    oldPoint.read_old(in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(r, GRect(-1, 2, 300000, 4));
    EXPECT_EQ(p, GPoint(-5, 6));
    EXPECT_EQ(id, GClassID(7, -8));
    EXPECT_EQ(old, GRect(-1, 2, 3, 4));
    EXPECT_EQ(oldPoint, GPoint(-9, 10));

    impstream cut(out.buffer(), 10);
    GRect partial;
    cut >> partial;
    EXPECT_TRUE(cut.eof());
}

TEST(GClassID, DefaultsToMinusOneAndComparesBothWords)
{
    GClassID none;
    EXPECT_EQ(none.first, -1);
    EXPECT_EQ(none.second, -1);
    EXPECT_FALSE(none.isValid());
    EXPECT_NE(GClassID(1, 2), GClassID(1, 3));
    EXPECT_NE(GClassID(1, 2), GClassID(0, 2));
    EXPECT_EQ(GClassID(1, 2), GClassID(1, 2));
    EXPECT_EQ(sizeof(GClassID), 8u);
    EXPECT_EQ(sizeof(GRect), 16u);
    EXPECT_EQ(sizeof(GPoint), 8u);
}

// --- CLog ------------------------------------------------------------------------

namespace
{
std::vector<std::string> Lines(const std::string& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace

TEST(CLog, WritesEntriesWithSourceAndLineWhenEnabled)
{
    std::string file =
        (fs::temp_directory_path() / ("mrv-log-" + std::to_string(GetCurrentProcessId()) + ".log"))
            .string();
    std::remove(file.c_str());
    CLog::setPath(file.c_str());
    EXPECT_STREQ(CLog::getPath(), file.c_str());

    CLog::get().setEnabled(false);
    EXPECT_FALSE(CLog::setFileName(__FILE__, __LINE__));
    MRV_LOG("not written %d", 1);
    EXPECT_FALSE(fs::exists(file));

    CLog::get().setEnabled(true);
    EXPECT_TRUE(CLog::getEnabled());
    const int line = __LINE__ + 1;
    MRV_LOG("count=%d", 42);
    if (CLog::getEnabled() && CLog::setFileName("External modules/MIX/CommonFiles/mix", 7))
        CLog::output("%s", "MRV started");

    const int kThreads = 4, kEntries = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < kEntries; ++i)
                    MRV_LOG("thread %d entry %d", t, i);
            });
    for (std::thread& th : threads)
        th.join();
    CLog::close();
    CLog::get().setEnabled(false);
    CLog::setPath(nullptr);

    std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), size_t(2 + kThreads * kEntries));
    EXPECT_NE(lines[0].find("UtilityTests.cpp(" + std::to_string(line) + "): count=42"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("External modules/MIX/CommonFiles/mix(7): MRV started"),
              std::string::npos);
    const std::regex entry(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[thread \d+\] UtilityTests\.cpp\(\d+\): thread \d entry \d+)");
    for (size_t i = 2; i < lines.size(); ++i)
        ASSERT_TRUE(std::regex_match(lines[i], entry)) << lines[i];
    std::remove(file.c_str());
}

TEST(CLog, KeepsItsFileInTheUsersOwnFolderAndNeverFollowsALink)
{
    mrvtest::ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const char* was = std::getenv("XDG_STATE_HOME");
    const std::string before = was ? was : "";
    setenv("XDG_STATE_HOME", scratch.file("state").c_str(), 1);
    CLog::setPath(nullptr);
    const fs::path folder = scratch.file("state/morvane");
    const std::string log = (folder / "mrv.log").string();
    EXPECT_STREQ(CLog::getPath(), log.c_str());
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    CLog::get().setEnabled(true);
    MRV_LOG("%s", "first entry");
    CLog::close();
    EXPECT_NE(mrvtest::ReadText(log).find("): first entry\n"), std::string::npos);
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A link planted at the name is never written through, whether it
    // leads to a file or to where a file would be made.
    const std::string theirs = scratch.file("theirs"), missing = scratch.file("missing");
    mrvtest::WriteText(theirs, "their own\n");
    for (const std::string& target : {theirs, missing})
    {
        fs::remove(log);
        fs::create_symlink(target, log);
        MRV_LOG("%s", "through the link");
        CLog::close();
        EXPECT_TRUE(fs::is_symlink(log)) << target;
    }
    EXPECT_EQ(mrvtest::ReadText(theirs), "their own\n");
    EXPECT_FALSE(fs::exists(missing));

    // A folder that others may enter takes no log.
    fs::remove(log);
    fs::permissions(folder, fs::perms::all);
    EXPECT_STREQ(CLog::getPath(), "");
    MRV_LOG("%s", "in the open");
    CLog::close();
    EXPECT_FALSE(fs::exists(log));

    CLog::get().setEnabled(false);
    setenv("XDG_STATE_HOME", before.c_str(), 1);
}

// --- shared libraries and modules --------------------------------------------------------

TEST(GDynamicLinkLibrary, LoadsLooksUpAndUnloads)
{
    HINSTANCE module;
    {
        GDynamicLinkLibrary library(MRV_TEST_PLUGIN, 0);
        ASSERT_NE(library.getHandle(), nullptr) << library.getError().c_str();
        module = library;
        EXPECT_EQ(module, GetModuleHandleA(MRV_TEST_PLUGIN));
        EXPECT_TRUE(GModuleRegistry::IsAttached(module)) << "the library reported itself";
        auto attached = library.getFunction<int (*)()>("MrvTestAttached");
        ASSERT_NE(attached, nullptr);
        EXPECT_EQ(attached(), 1);

        auto add = library.getFunction<int (*)(int, int)>("MrvTestAdd");
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add(2, 3), 5);
        EXPECT_EQ(MrvModuleOfAddress(reinterpret_cast<const void*>(add)), module);
        auto fourteen = reinterpret_cast<int (*)(int)>(library.getProcAddress(14u));
        ASSERT_NE(fourteen, nullptr);
        EXPECT_EQ(fourteen(3), 42);
        EXPECT_EQ(library.getProcAddress(2u), reinterpret_cast<void*>(add));
        EXPECT_EQ(library.getProcAddress(99u), nullptr);
        EXPECT_EQ(library.getProcAddress("NoSuchSymbol"), nullptr);
        EXPECT_FALSE(library.getError().isEmpty());
    }
    if (GetModuleHandleA(MRV_TEST_PLUGIN) == nullptr) // really unloaded
    {
        EXPECT_FALSE(GModuleRegistry::IsAttached(module));
    }

    GDynamicLinkLibrary missing("/no/such/library.so", 0);
    EXPECT_EQ(missing.getHandle(), nullptr);
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_FALSE(missing.getError().isEmpty());
    EXPECT_EQ(missing.getProcAddress("MrvTestAdd"), nullptr);
    EXPECT_EQ(missing.getProcAddress(14u), nullptr);

    GDynamicLinkLibrary later;
    EXPECT_FALSE(later.load("hhctrl.ocx", 0));
    EXPECT_TRUE(later.load(MRV_TEST_PLUGIN, 0));
    EXPECT_NE(later.getHandle(), nullptr);
}

TEST(GVersionInfo, GivesSetTextsOrTheDefault)
{
    EXPECT_STREQ(GVersionInfo::getVersionInfo(0x20002, "Lodestar"), "Lodestar");
    GVersionInfo::setVersionInfo(0x20001, "1.0");
    EXPECT_STREQ(GVersionInfo::getVersionInfo(0x20001, ""), "1.0");
    GVersionInfo::setVersionInfo(0x20001, nullptr);
    EXPECT_STREQ(GVersionInfo::getVersionInfo(0x20001, "none"), "none");
    EXPECT_STREQ(GVersionInfo::getAppName(), "base_tests");
    GVersionInfo::setAppName("Morvane");
    EXPECT_STREQ(GVersionInfo::getAppName(), "Morvane");
    GVersionInfo::setAppName(nullptr);
}

namespace
{
int gHookCalls = 0;
bool RefuseOdd(HINSTANCE module, bool attach, void*)
{
    ++gHookCalls;
    return !attach || (reinterpret_cast<uintptr_t>(module) & 1) == 0;
}
} // namespace

TEST(OnDllProcessAttach, RecordsModulesAndRunsHooks)
{
    gHookCalls = 0;
    EXPECT_FALSE(OnDllProcessAttach(nullptr, 0, true));
    static int anchor;
    HINSTANCE fake = reinterpret_cast<HINSTANCE>(reinterpret_cast<uintptr_t>(&anchor) | 0x100000);
    GModuleRegistry::AddHook(RefuseOdd, nullptr);
    EXPECT_TRUE(OnDllProcessAttach(fake, 0, true));
    EXPECT_TRUE(GModuleRegistry::IsAttached(fake));
    EXPECT_TRUE(OnDllProcessAttach(fake, 0, true)) << "a second report changes nothing";
    EXPECT_EQ(gHookCalls, 1);
    HINSTANCE odd = reinterpret_cast<HINSTANCE>(reinterpret_cast<uintptr_t>(fake) | 1);
    EXPECT_FALSE(OnDllProcessAttach(odd, 0, true));
    EXPECT_FALSE(GModuleRegistry::IsAttached(odd));
    OnDllProcessDetach(fake);
    EXPECT_FALSE(GModuleRegistry::IsAttached(fake));
    GModuleRegistry::RemoveHook(RefuseOdd, nullptr);

    std::vector<HINSTANCE> modules = GModuleRegistry::GetModules();
    EXPECT_NE(std::find(modules.begin(), modules.end(),
                        MrvModuleOfAddress(reinterpret_cast<const void*>(&g_mem_CRC32))),
              modules.end())
        << "the base library reports itself";
}
