// OBJ and MTL text read by the OBJ exchange plug-in's readers, the message
// boxes of bad faces answered Yes and No in turn: whatever the text, both
// readers end, every face the OBJ reader keeps references vertices,
// texture vertices and normals it read, and every face's names stand in
// its tables.
#include "FuzzSupport.h"

#include "platform/windows_ui.h"
#include "plugins/Objexchange/MTLFile.h"
#include "plugins/Objexchange/OBJFile.h"

#include <cstdlib>
#include <vector>

namespace
{
using namespace OBJExportImport;

int AnswerYesOrNo(LPCSTR, LPCSTR, UINT)
{
    static unsigned asked = 0;
    return ++asked % 2 ? IDYES : IDNO;
}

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
        if (face.getCount() < 3 || !Within(face.vertices, obj.vertices().size()) ||
            !Within(face.textures, obj.texture_vertices().size()) ||
            !Within(face.normals, obj.normals().size()) ||
            (face.vtCount() != 0 && face.vtCount() != face.getCount()) ||
            (face.vnCount() != 0 && face.vnCount() != face.getCount()))
            std::abort();
        if (face.material < 0 || size_t(face.material) >= obj.material_names().size() ||
            face.map >= long(obj.map_names().size()) || face.groups.empty() ||
            !Within(std::vector<long>(face.groups.begin(), face.groups.end()),
                    obj.group_names().size()))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MrvSetMessageBoxHook(&AnswerYesOrNo);
    const std::string path = fuzz::ScratchFolder() + "/fuzz.obj";
    fuzz::WriteWholeFile(path, data, size);
    OBJFile obj;
    if (obj.parse(path.c_str()))
        CheckFaces(obj);
    else if (obj.faces().getCount() != 0 || !obj.vertices().empty())
        std::abort();
    MTLFile mtl;
    if (!mtl.parse(path.c_str()))
        std::abort();
    for (long i = 0; i < mtl.getCount(); ++i)
        if (mtl.search_mtl(mtl.at(i)->name) > i)
            std::abort();
    return 0;
}
