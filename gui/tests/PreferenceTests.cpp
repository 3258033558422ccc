// Preferences: registry helpers, collection and the project block.
#include "GuiTestSupport.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/GPreference.h"
#include "gui/RegistryManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string gLoaded;
int gSaved = 0;

/// A preference with project data.
class TerrainPrefs : public GPreference
{
public:
    void save() override { ++gSaved; }
    void load() override {}
    void save_project_data(opstream& os) override { os << int(1234) << "ridge"; }
    void load_project_data(ipstream& is) override
    {
        int n = 0;
        is >> n;
        GString s;
        is >> s;
        gLoaded += std::to_string(n) + s.c_str() + ";";
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TerrainPrefs, GPreference, nullptr)

/// A preference without project data.
class SilentPrefs : public GPreference
{
public:
    void save() override { ++gSaved; }
    void load() override {}
    G_DECLARE_META()
};
G_IMPLEMENT_META(SilentPrefs, GPreference, nullptr)

/// A preference that reads more than its block holds.
class GreedyPrefs : public GPreference
{
public:
    void save() override {}
    void load() override {}
    void save_project_data(opstream& os) override { os << int(7); }
    void load_project_data(ipstream& is) override
    {
        char buffer[64];
        is.readBytes(buffer, sizeof buffer);
        gLoaded += "greedy;";
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(GreedyPrefs, GPreference, nullptr)
} // namespace

TEST(GPreference, RegistryHelpersKeepTheValueWhenNothingIsStored)
{
    RegistryManager::get().Initialize("Velmark", "Prefs");
    long v = 17;
    GPreference::ReadPrefLong("Advanced", "Missing", v);
    EXPECT_EQ(v, 17);
    unsigned char flag = 1;
    GPreference::ReadPrefBool("Advanced", "MissingFlag", flag);
    EXPECT_EQ(flag, 1);
    GPreference::WritePrefLong("Advanced", "Five", 5);
    GPreference::ReadPrefBool("Advanced", "Five", flag = 0);
    EXPECT_EQ(flag, 1);
    GPreference::WritePrefBool("Advanced", "Off", 0);
    GPreference::ReadPrefBool("Advanced", "Off", flag = 1);
    EXPECT_EQ(flag, 0);
    GPreference::WritePrefLong("Advanced", "Negative", -3);
    GPreference::ReadPrefLong("Advanced", "Negative", v);
    EXPECT_EQ(v, -3);
}

TEST(GPreferencesList, CollectsOneObjectOfEachClass)
{
    GPreferencesList list(true);
    ASSERT_EQ(list.getCount(), 3);
    EXPECT_STREQ(list.at(0)->getClassName(), "TerrainPrefs");
    EXPECT_STREQ(list.at(1)->getClassName(), "SilentPrefs");
    gSaved = 0;
    list.save();
    EXPECT_EQ(gSaved, 2);
    list.collect(); // again: still one each
    EXPECT_EQ(list.getCount(), 3);
}

TEST(GPreferencesList, ProjectBlocksRoundTripAndSkipWhatIsUnknownOrOverlong)
{
    GPreferencesList list(true);
    mpstream out;
    list.save_project_data(out);
    // version, two blocks (Silent writes none), end
    std::string bytes(out.buffer(), size_t(out.length()));
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes.find("SilentPrefs"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));

    // The same data naming a class this process does not know.
    std::string unknown(bytes);
    {
        // Rename TerrainPrefs to an unknown class name of the same length.
        size_t at = unknown.find("TerrainPrefs");
        ASSERT_NE(at, std::string::npos);
        unknown.replace(at, 12, "TerrainPrefX");
    }
    gLoaded.clear();
    impstream in(unknown.data(), long(unknown.size()));
    list.load_project_data(in);
    EXPECT_EQ(gLoaded, "greedy;"); // the unknown block was skipped by its size
    EXPECT_EQ(in.tellg(), long(unknown.size()));

    gLoaded.clear();
    impstream again(bytes.data(), long(bytes.size()));
    list.load_project_data(again);
    // The greedy reader ran out of its own block, not into the end marker.
    EXPECT_EQ(gLoaded, "1234ridge;greedy;");
    EXPECT_EQ(again.tellg(), long(bytes.size()));

    // A block size beyond the data is refused.
    std::string cut = bytes.substr(0, 12);
    impstream shortStream(cut.data(), long(cut.size()));
    EXPECT_THROW(list.load_project_data(shortStream), GException);
}
