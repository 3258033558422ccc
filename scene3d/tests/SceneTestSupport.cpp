#include "scene3d/tests/SceneTestSupport.h"

#include "base/GDynamicLinkLibrary.h"
#include "platform/program/TestSupport.h"
#include "scene3d/Scene3DMeta.h"

namespace scenetest
{
GDynamicLinkLibrary& JpegCodec()
{
    static GDynamicLinkLibrary* library =
        new GDynamicLinkLibrary(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    return *library;
}

G3D_IMPLEMENT_ANIMATABLE_META(CountingModifier, ExternalObjectModifier,
                              &::GDefaultBuilder<CountingModifier>)
} // namespace scenetest
