// LightWave scene and motion text (a motion file when it begins with
// "LWMO"): whatever the text, the reader ends; a record it accepts is
// written, and that text reads back to a record that writes the same text.
#include "base/Check.h"
#include "plugins/Lwexchange/lightwave/LWSScene.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
using LightWave::LWSScene;

bool Read(LWSScene& scene, const std::string& text, bool motion)
{
    scene.reset();
    return motion ? scene.read_motion_text(text, "fuzz.mot")
                  : scene.read_scene_text(text, "fuzz.lws");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool motion = text.compare(0, 4, "LWMO") == 0;
    LWSScene scene;
    if (!Read(scene, text, motion) || (scene.version != 1 && scene.version != 3))
        return 0;
    const std::string written = motion ? scene.motion_text() : scene.scene_text();
    LWSScene back;
    // What was written reads, and the record read back writes the same text.
    MRV_CHECK(Read(back, written, motion));
    const std::string again = motion ? back.motion_text() : back.scene_text();
    MRV_CHECK_EQ(again, written);
    return 0;
}
