// The creation of clouds from the "&Sky" menu, with undo and redo, and the
// module's name map.
#include "plugins/Cloudform/CloudCreation.h"
#include "plugins/Cloudform/CloudformModule.h"
#include "plugins/Cloudform/G3DCloud.h"

#include "app/commands/tests/CommandTestScene.h"
#include "base/GString.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
struct CloudCreation : commandtest::SceneFixture
{
    // A size of 25 leaves ample room for the two creations that the test takes back.
    CloudCreation() { UndoBuffer::SetUndoBufferSize(25); }

    // Walks the scene anew on each call. The result is a snapshot, and a list taken before an undo
    // can name clouds that are no longer in the scene.
    static std::vector<G3DCloud*> Clouds()
    {
        std::vector<G3DCloud*> out;
        for (Scene_Iterator it; it(); ++it)
            if (auto* cloud = g_cast<G3DCloud>(it.object()))
                out.push_back(cloud);
        return out;
    }
};

/// The (class, label) pairs of the module's name-table string.
std::vector<std::pair<std::string, std::string>> CloudformNamePairs(unsigned id)
{
    GString text;
    text.loadString(g_hCloudformModule, id);
    std::vector<std::pair<std::string, std::string>> out;
    const std::string s = text.c_str();
    size_t at = 0;
    while (at < s.size())
    {
        // Entries have the form Class=(Label), and a label ends at the first closing bracket, so
        // it cannot contain one. When no "=(" is left, eq is npos, the second search finds nothing
        // either, and the loop ends.
        const size_t eq = s.find("=(", at), close = s.find(')', eq);
        if (eq == std::string::npos || close == std::string::npos)
            break;
        // Steps over the two characters "=(" and leaves out the bracket: for "A=(Bc)" eq is 1 and
        // close is 5, which gives 2 characters from position 3.
        out.emplace_back(s.substr(at, eq - at), s.substr(eq + 2, close - eq - 2));
        at = close + 1;
        // Without this the next class name would begin with a space.
        while (at < s.size() && s[at] == ' ')
            ++at;
    }
    return out;
}
} // namespace

TEST(CloudformModule, NameMapGivesTheDisplayNames)
{
    using Pair = std::pair<std::string, std::string>;
    // Compared as a vector, so the order of the entries counts as well as their text.
    const std::vector<Pair> want = {
        {"G3DCloudHandler", "Cloud options"},
        {"G3DCloudBlowingHandler", "Cloud drift"},
        {"CloudsShaderEditorHandler", "Cloud shader"},
        {"CloudsShader", "3D Clouds Object Shader"},
        {"G3DCloudContentsBlowingHandler", "Clouds drift"},
        {"G3DCloud::Cloudformimulation", "3D Cloud"},
        {"Create3DCloudCommand", "Create 3D Cloud"},
    };
    EXPECT_EQ(CloudformNamePairs(64500), want);
    EXPECT_TRUE(CloudformNamePairs(64501).empty());
    // Project files name the cloud by its registered name.
    const GMetaClass* meta = GMetaClass::FindByName("G3DCloud::Cloudformimulation");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta, &G3DCloud::gMetaClass_);
}

TEST_F(CloudCreation, TheSkyMenuEntryMakesADefaultCloudThatUndoTakesBack)
{
    G3DCloudCreator creator;
    GString name;
    creator.menu_name(name);
    EXPECT_STREQ(name.c_str(), "3D Cloud");
    EXPECT_STREQ(creator.popup_name, "&Sky");
    EXPECT_EQ(creator.getObjectType(), 14);

    creator.create_it();
    ASSERT_EQ(Clouds().size(), 1u);
    G3DCloud* const first = Clouds()[0];
    creator.create_it();
    const std::vector<G3DCloud*> clouds = Clouds();
    ASSERT_EQ(clouds.size(), 2u);
    // Two default clouds share their seed, so the label is what tells them apart.
    EXPECT_STRNE(clouds[0]->get_label(), clouds[1]->get_label());
    EXPECT_EQ(clouds[0]->m_seed, clouds[1]->m_seed);
    EXPECT_EQ(clouds[0]->m_clusters, 7u);

    // The newest creation goes first, which leaves the cloud made first.
    undo.Undo();
    EXPECT_EQ(Clouds(), std::vector<G3DCloud*>{first});
    undo.Undo();
    EXPECT_TRUE(Clouds().empty());
    // The pointer must be the same one as before, so the redo puts the removed object back and
    // does not make a new one.
    undo.Redo();
    EXPECT_EQ(Clouds(), std::vector<G3DCloud*>{first});
}
