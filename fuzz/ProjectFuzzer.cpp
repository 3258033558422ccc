// Project files: the bytes are read as a project into the scene document.
// A project that is refused must leave the scene as it was; an accepted one
// is written out, read back and written again, and both writings must agree.
#include "base/Check.h"
#include "base/pstream.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/document/CScene.h"

#include <cstdlib>
#include <string>

namespace
{
std::string Saved(CScene& doc)
{
    ompstream os;
    doc.save_desktop(os);
    return std::string(os.buffer(), size_t(os.length()));
}

bool Loaded(CScene& doc, const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    return doc.loadProjectFromStream(is);
}

CScene& Document()
{
    static CScene* doc = []
    {
        static const mrvtest::MessageBoxAnswer quiet(IDOK,
                                                     mrvtest::MessageBoxAnswer::Kept::Nothing);
        return new CScene;
    }();
    return *doc;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CScene& doc = Document();
    doc.destroy_all();
    doc.insert(new Point3D(Vector3D(1, 2, 3), RGB_Color(4, 5, 6)));
    const std::string before = Saved(doc);
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (!Loaded(doc, input))
    {
        MRV_CHECK(Saved(doc) == before);
        return 0;
    }
    const std::string first = Saved(doc);
    MRV_CHECK(Loaded(doc, first));
    MRV_CHECK(Saved(doc) == first);
    return 0;
}
