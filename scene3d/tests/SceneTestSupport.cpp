/*
 * Turns a scene document into project bytes and back through in-memory streams, loads the codec
 * plug-in on first use, and registers the meta class of the counting modifier.
 */
#include "scene3d/tests/SceneTestSupport.h"

#include "base/GDynamicLinkLibrary.h"
#include "platform/program/TestSupport.h"
#include "scene3d/document/CScene.h"
#include "scene3d/module/Scene3DMeta.h"

namespace scenetest
{
GDynamicLinkLibrary& JpegCodec()
{
    // The pointer is never deleted, so no static destructor unloads the library at exit.
    static GDynamicLinkLibrary* library =
        new GDynamicLinkLibrary(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    return *library;
}

std::string SaveProject(CScene& doc)
{
    ompstream os;
    doc.save_desktop(os);
    return std::string(os.buffer(), size_t(os.length()));
}

bool LoadProject(CScene& doc, const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    return doc.loadProjectFromStream(is);
}

G3D_IMPLEMENT_ANIMATABLE_META(CountingModifier, ExternalObjectModifier,
                              &::GDefaultBuilder<CountingModifier>)
} // namespace scenetest
