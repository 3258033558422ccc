// VSQ text parsed into an animation and played on a scene with a camera, a
// spot light "Lamp" and an object "Box" over frames before, between and
// after its keys, then baked: whatever the text, parsing ends, every key
// interval is -1 (no keys) or a share of at least 0, and the keys of each
// object stand in strictly rising frames.
#include "fuzz/FuzzSupport.h"

#include "base/Check.h"
#include "plugins/3dsexchange/VSQAnimation.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <cstdlib>
#include <sstream>
#include <string>

using _3DSExportImport::VSQFileAnimation;
using _3DSExportImport::VSQFileObject;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    G3D_Scene scene;
    G3D_Object::SetScene(&scene);
    auto* camera = new Camera;
    auto* lamp = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(1, 2, 3),
                                          Vector3D(0, 0, 0), RGB_Color(10, 10, 10), 1.0);
    auto* box = new G3D_Object;
    lamp->set_label("Lamp");
    box->set_label("Box");
    for (G3D_Object* o : {static_cast<G3D_Object*>(camera), static_cast<G3D_Object*>(lamp), box})
    {
        scene.insert(o);
        o->set_state(GResponder::sfShown, true);
    }
    {
        VSQFileAnimation animation;
        std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
        animation.parse(text);
        for (long i = 0; i < animation.object_count(); ++i)
        {
            const VSQFileObject& object = *animation.object_at(i);
            for (long k = 1; k < object.key_count(); ++k)
                MRV_CHECK_LT(object.key(k - 1).m_frame, object.key(k).m_frame);
            for (long frame : {-100000L, -1L, 0L, 5L, 1000000L})
            {
                long previous = 0, next = 0;
                const double t = object.key_interval(frame, 1, previous, next);
                if (object.key_count() == 0)
                    MRV_CHECK_EQ(t, -1.0);
                else
                    MRV_CHECK_GE(t, 0.0);
            }
        }
        for (long frame : {-5L, 0L, 3L, 100L})
            animation.apply_frame(frame, GAnimationTrack::second_field);
        animation.bake_keys();
    }
    G3D_Object::SetScene(nullptr);
    return 0;
}
