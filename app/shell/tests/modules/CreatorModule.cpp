// A plug-in of the start-up tests with two creators, one of them of the
// kind that is never offered; loading it notes its name as NotingModule.cpp
// does.
#include "app/external/MenuBasedClasses.h"
#include "base/ModuleRegistry.h"

#include <cstdio>
#include <cstdlib>

MRV_DEFINE_LIBRARY_MODULE(g_hTestCreatorModule)

class TestOfferedCreator : public G3D_Creator
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(TestOfferedCreator, G3D_Creator, &g_hTestCreatorModule)

class TestHiddenCreator : public G3D_Creator
{
public:
    int getObjectType() const override { return HiddenCreator; }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TestHiddenCreator, G3D_Creator, &g_hTestCreatorModule)

namespace
{
struct Note
{
    Note()
    {
        if (const char* path = std::getenv("MRV_TEST_MODULES_LOG"))
            if (std::FILE* f = std::fopen(path, "a"))
            {
                std::fprintf(f, "%s\n", MRV_TEST_MODULE_NAME);
                std::fclose(f);
            }
    }
} note;
} // namespace
