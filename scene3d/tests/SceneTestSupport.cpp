#include "scene3d/tests/SceneTestSupport.h"

#include "scene3d/Scene3DMeta.h"

namespace scenetest
{
G3D_IMPLEMENT_ANIMATABLE_META(CountingModifier, ExternalObjectModifier,
                              &::GDefaultBuilder<CountingModifier>)
}
