// The light export: the chosen shadow-casting lights go to a host end of
// the link (on a thread of the test) as records with their shadow maps laid
// out as in a shadow-map file, once per export pass.
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"
#include "hostlink/maxlink/ShadowMapFile.h"
#include "hostlink/maxlink/tests/core/MaxTestSupport.h"

#include "math/FMatrix.h"
#include "platform/module.h"
#include "platform/program/Headless.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/lights/ShadowMaskCommon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

namespace
{
using namespace mix;

/// The host end: keeps each exported light's name, record and maps.
class ExportHost : public MRV_Interface
{
public:
    struct Light
    {
        std::string name;
        MIX_UniLight record;
        std::vector<shm::Map> maps;
        // True when the shared mapping could be opened and its content read as shadow maps; a
        // light is recorded even if this failed.
        bool laidOut = false;
    };
    // Filled by the host end as lights arrive; the test looks at it after its calls to
    // export_lights have returned.
    std::vector<Light> lights;
    // Counted on the link's thread and polled from the test's thread, hence atomic.
    std::atomic<int> deletions{0};

    void OnExportLight(FileMapStream& s) override
    {
        std::int32_t size = 0;
        Light light;
        CString mapping, name;
        // The reads follow the order of the message: size, record, mapping name, light name. The
        // first failure ends the chain and the light is not recorded, so a broken message shows up
        // as a missing light in the test's count.
        if (!s.ReadInt32(size) || !light.record.ExtractFrom(s) || !s.ReadString(mapping) ||
            !s.ReadString(name))
            return;
        // A std::string cannot be built from a null pointer, so a missing name becomes an empty
        // one.
        light.name = name ? name.get() : "";
        // The maps do not travel in the message itself. It carries the name and size of a shared
        // mapping, which is opened here as a second stream; a zero from Create means it opened.
        FileMapStream maps(nullptr, FileMapStream::OpenShared, std::uint32_t(size), mapping.get());
        double scale = 0;
        light.laidOut = maps.Create() == 0 && shm::Read(maps, light.maps, scale);
        lights.push_back(std::move(light));
    }
    void OnDeleteSupportObj() override { ++deletions; }
};

using maxtest::DestroyLight;

UniformLightSource3D* Light(const char* label, bool on, bool shadow)
{
    return maxtest::MappedLight(label, 4, on, shadow);
}

// Five lights are chosen and two arrive: Off is switched off, NoShadow casts no shadow and Gone is
// destroyed before the pass. Sun and the mirrored spot remain, in the order in which they were
// added.
TEST(MaxLightExport, ShadowCastingLightsGoOncePerPassWithTheirMapsAsInAFile)
{
    // Declared before everything else, so that the count at the end covers the whole run, module
    // start and stop included.
    mrvtest::MessageBoxAnswer boxes;
    ASSERT_TRUE(MrvMaxModule::StartModule(GetModuleHandleA(nullptr)));
    {
        // The host lives in this inner block, so the link's thread is gone before StopModule is
        // called below.
        auto host = maxtest::ConnectedHost<ExportHost>();
        auto* face = new MRV_MAX::MaxInterfaceObject();
        UniformLightSource3D* sun = Light("Sun", true, true);
        UniformLightSource3D* off = Light("Off", false, true);
        UniformLightSource3D* dark = Light("NoShadow", true, false);
        UniformLightSource3D* gone = Light("Gone", true, true);
        auto* mirrored = new MRV_MAX::UniformLightFromMAX(UniformLightSource3D::Spot, true);
        mirrored->set_max_name("Spot01");
        // The mirrored light is built without the helper, so it gets a depth buffer of its map's
        // own size and has its shadow switched on by hand; it has to pass as a shadow-casting
        // light.
        mirrored->shadowMap(0)->setDepthBuffer(
            new FMatrix(mirrored->shadowMap(0)->size(), mirrored->shadowMap(0)->size()));
        mirrored->shadowMap(0)->use_shadow(1);
        for (UniformLightSource3D* l :
             {sun, off, dark, gone, static_cast<UniformLightSource3D*>(mirrored)})
            face->add_export_light(static_cast<Projector_Manager*>(l));
        // Destroyed after it was chosen, so the interface object has to drop it from its export
        // lights by itself.
        DestroyLight(gone);
        EXPECT_TRUE(face->is_export_light(sun));
        EXPECT_FALSE(face->is_export_light(gone));

        // Off: no pass.
        EXPECT_TRUE(face->export_lights());
        // The call above returned true although nothing went out, so its result does not tell
        // whether a pass took place; lights_exported does.
        EXPECT_FALSE(face->lights_exported());
        face->set_export_switch(true);
        EXPECT_TRUE(face->export_lights());
        EXPECT_TRUE(face->lights_exported());
        // A second pass before the end exports nothing.
        EXPECT_TRUE(face->export_lights());
        ExportHost& h = host->link();
        // Two calls were made with the switch on, and a repeated pass would have made this 4.
        ASSERT_EQ(h.lights.size(), 2u);
        // Sun is a light of the program and gets a prefix, while the mirrored light goes under the
        // name it has in 3ds Max.
        EXPECT_EQ(h.lights[0].name, "MRV_Sun");
        EXPECT_EQ(h.lights[1].name, "Spot01");
        EXPECT_TRUE(h.lights[0].laidOut);
        ASSERT_EQ(h.lights[0].maps.size(), 1u);
        EXPECT_EQ(h.lights[0].maps[0].n, 4);
        // In a map 4 wide, index 5 is row 1, column 1, as 5 = 1 * 4 + 1; the depth expected there
        // is 1001.
        EXPECT_EQ(h.lights[0].maps[0].depths[5], 1000.0f + 1.0f);
        EXPECT_EQ(h.lights[0].record.m_LightType, 2);
        EXPECT_FLOAT_EQ(float(h.lights[0].record.m_Color.x), 1.0f);
        EXPECT_FLOAT_EQ(h.lights[0].record.m_ShadowBias, float(sun->shadowMap(0)->get_bias()));

        // Ends the pass: the flag is cleared and the host is told once to delete its support
        // object.
        face->finish_light_export();
        EXPECT_FALSE(face->lights_exported());
        // The host end handles this message on its own thread, so the count is waited for instead
        // of read at once.
        EXPECT_TRUE(mrvtest::WaitUntil([&] { return h.deletions.load() == 1; }));
        for (UniformLightSource3D* l : {sun, off, dark})
            DestroyLight(l);
        DestroyLight(mirrored);
        GStreamable::Destroy(face);
    }
    MrvMaxModule::StopModule();
    EXPECT_EQ(boxes.count(), 0u);
}
} // namespace
