// OBJ and MTL text read by the OBJ exchange plug-in's readers, the message
// boxes of bad faces answered Yes and No in turn, then imported as meshes
// with options taken from the text's length: whatever the text, both
// readers end, every face the OBJ reader keeps references vertices,
// texture vertices and normals it read, every face's names stand in its
// tables, and every mesh's corners reference its vertices.
#include "fuzz/FuzzSupport.h"
#include "fuzz/Meshes3DSChecks.h"

#include "base/Check.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "plugins/Objexchange/MTLFile.h"
#include "plugins/Objexchange/OBJFile.h"
#include "plugins/Objexchange/OBJImport.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <cstdlib>
#include <vector>

namespace
{
using namespace OBJExportImport;

bool Within(const std::vector<long>& indices, size_t count)
{
    for (long i : indices)
        if (i < 0 || size_t(i) >= count)
            return false;
    return true;
}

void CheckFaces(const OBJFile& obj)
{
    for (long f = 0; f < obj.faces().getCount(); ++f)
    {
        const OBJFace& face = *obj.faces().at(f);
        MRV_CHECK_GE(face.getCount(), 3);
        MRV_CHECK(Within(face.vertices, obj.vertices().size()));
        MRV_CHECK(Within(face.textures, obj.texture_vertices().size()));
        MRV_CHECK(Within(face.normals, obj.normals().size()));
        if (face.vtCount() != 0)
            MRV_CHECK_EQ(face.vtCount(), face.getCount());
        if (face.vnCount() != 0)
            MRV_CHECK_EQ(face.vnCount(), face.getCount());
        MRV_CHECK_GE(face.material, 0);
        MRV_CHECK_LT(size_t(face.material), obj.material_names().size());
        MRV_CHECK_LT(face.map, long(obj.map_names().size()));
        MRV_CHECK(!face.groups.empty());
        MRV_CHECK(Within(std::vector<long>(face.groups.begin(), face.groups.end()),
                         obj.group_names().size()));
    }
}
/// The import with options chosen by the bits of `choice`, every group
/// selected, and no dialog.
class ChosenImport : public GOBJFile
{
public:
    explicit ChosenImport(size_t choice) : m_choice(choice) {}
    bool init_import_dialog() override
    {
        GOBJImportDlg& o = m_dialog;
        const auto bit = [this](int i) { return int((m_choice >> i) & 1); };
        o.m_entireObject = bit(0);
        o.m_multiple = bit(1);
        o.m_flipFaces = bit(2);
        o.m_rotateModel = bit(3);
        o.m_fanOut = bit(4);
        o.m_unifyNormals = o.m_flipNormals = bit(5);
        o.m_normals = o.m_textureCoordinates = 1;
        o.m_selectedGroups.clear();
        for (size_t g = group_names().size(); g-- > 0;)
            o.m_selectedGroups.push_back(long(g));
        return true;
    }

private:
    size_t m_choice;
};

void CheckMeshes(GOBJFile& import)
{
    for (int i = 0; i < import.getMeshCount(); ++i)
    {
        Emulated3DSMesh& mesh = *import.getMesh(i, false);
        for (long f = 0; f < mesh.get_faces_count(); ++f)
            fuzz::CheckFaceCorners(mesh, f);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const mrvtest::MessageBoxAnswer answers(mrvtest::MessageBoxAnswer::YesAndNoInTurn(),
                                                   mrvtest::MessageBoxAnswer::Kept::Nothing);
    const std::string path = fuzz::ScratchFolder() + "/fuzz.obj";
    fuzz::WriteWholeFile(path, data, size);
    OBJFile obj;
    if (obj.parse(path.c_str()))
        CheckFaces(obj);
    else
    {
        MRV_CHECK_EQ(obj.faces().getCount(), 0);
        MRV_CHECK(obj.vertices().empty());
    }
    MTLFile mtl;
    MRV_CHECK(mtl.parse(path.c_str()));
    for (long i = 0; i < mtl.getCount(); ++i)
        MRV_CHECK_LE(mtl.search_mtl(mtl.at(i)->name), i);
    ChosenImport import(size);
    import.parse(path.c_str());
    CheckMeshes(import);
    return 0;
}
