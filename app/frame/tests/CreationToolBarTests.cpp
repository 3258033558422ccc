// The creation tool bar's string: the creators grouped by object type, by
// their actions' names as unsigned bytes inside a group, a default
// separator between groups and no button for hidden creators.
#include "app/external/MenuBasedClasses.h"
#include "app/frame/CreationToolBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class NamedCreator : public G3D_Creator
{
public:
    NamedCreator(int type, const char* action) : m_type(type), m_action(action) {}
    int getObjectType() const override { return m_type; }
    const char* get_action() const override { return m_action; }

private:
    int m_type;
    const char* m_action;
};

std::string Build(const std::vector<std::pair<int, const char*>>& list)
{
    std::vector<std::unique_ptr<NamedCreator>> owned;
    std::vector<G3D_Creator*> creators;
    for (const auto& [type, name] : list)
    {
        owned.push_back(std::make_unique<NamedCreator>(type, name));
        creators.push_back(owned.back().get());
    }
    return GCreationToolBarLoader::BuildString(creators).c_str();
}
} // namespace

TEST(CreationToolBarString, GroupsByTypeSortsByNameAndSeparatesTheGroups)
{
    const struct
    {
        std::vector<std::pair<int, const char*>> creators;
        const char* expected;
    } cases[] = {
        {{{1, "B"}, {1, "A"}, {2, "C"}}, "Creation;A;B;0;C;"},
        {{}, "Creation;"},
        // Hidden creators give no button and no separator of their own.
        {{{14, "Hidden"}, {5, "Lake"}, {14, "Other"}}, "Creation;Lake;"},
        // The shorter name first; bytes above 127 after the letters.
        {{{2, "\xC4rm"}, {2, "Zed"}, {2, "Ab"}, {2, "A"}}, "Creation;A;Ab;Zed;\xC4rm;"},
        {{{9, "Z"}, {1, "Y"}, {6, "X"}, {1, "W"}}, "Creation;W;Y;0;X;0;Z;"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Build(c.creators), c.expected);
    }
}
