// A plug-in of the start-up tests with two creators, one of them of the
// kind that is never offered, an importer and an exporter; it notes that it
// was loaded.
#include "app/external/MenuBasedClasses.h"
#include "app/shell/tests/modules/NoteLoading.h"
#include "base/ModuleRegistry.h"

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

/// An importer of the module, for the Import menu.
class TestMeshImporter : public G3D_Importer
{
public:
    void file_filter(GString& filter) const override
    {
        filter = GString("Test Mesh...|Test meshes|*.tmesh");
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TestMeshImporter, G3D_Importer, &g_hTestCreatorModule)

/// An exporter of the module, for the Export menu.
class TestMeshExporter : public G3D_Exporter
{
public:
    void file_filter(GString& filter) const override
    {
        filter = GString("Test Mesh...|Test meshes|*.tmesh");
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TestMeshExporter, G3D_Exporter, &g_hTestCreatorModule)
