// The module's link object, started in the test program itself, gives the
// host its camera and light records of the current frame under their 3ds
// Max names.
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"
#include "hostlink/mix/tests/LinkThread.h"

#include "animation/MovieController.h"
#include "platform/module.h"
#include "platform/program/Headless.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace
{
using namespace mix;

/// The host end; it keeps the entries the application sets.
class TestHost : public MRV_Interface
{
public:
    // Moves the list out under the lock, so each call hands over just the entries that came since
    // the last one and leaves the host's list empty.
    std::vector<std::unique_ptr<MIX_ObjectEntry>> taken()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return std::move(m_taken);
    }
    int OnSetObjectAnim(FileMapStream& stream) override
    {
        // The entry is read before the lock is taken, and one that can't be extracted gives 1 and
        // is not kept.
        auto entry = std::make_unique<MIX_ObjectEntry>();
        if (!entry->ExtractFrom(stream))
            return 1;
        std::lock_guard<std::mutex> g(m_lock);
        m_taken.push_back(std::move(entry));
        return 0;
    }

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<MIX_ObjectEntry>> m_taken;
};

TEST(MaxLinkSendToHost, CamerasAndLightsGoAsRecordsOfTheCurrentFrame)
{
    mrvtest::MessageBoxAnswer boxes;
    MovieController controller;
    MovieController::Set(&controller);
    // Set before anything is sent: the records carry no frame given by the test, yet both their
    // first and last frame must come out as 42.
    controller.setCurrentFrame(42, GAnimationTrack::first_field, true);
    auto* light = new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(1, 2, 3),
                                           Vector3D(0, 0, 0), RGB_Color(0, 255, 0), 2.0);
    auto* camera = new Camera();

    ASSERT_TRUE(MrvMaxModule::StartModule(GetModuleHandleA(nullptr)));
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    ASSERT_NE(link, nullptr);
    {
        mixtest::LinkThread<TestHost> host(5000);
        host.Run(
            [](TestHost& h)
            {
                ASSERT_EQ(h.Connect(), 0);
                ASSERT_TRUE(h.PrepareDataExchange(kDataExchangeName));
            });
        EXPECT_TRUE(link->SendUniformLight(*light, "Direct01"));
        EXPECT_TRUE(link->SendCamera(*camera, "Camera01"));
        // Read with no wait in between, so this also checks that both entries have reached the
        // host by the time the send calls return. The order of sending is kept: light first,
        // camera second.
        const auto taken = host.link().taken();
        ASSERT_EQ(taken.size(), 2u);
        const auto* l = dynamic_cast<const MIX_UniLight*>(taken[0]->m_Object.get());
        ASSERT_NE(l, nullptr);
        EXPECT_STREQ(taken[0]->m_Name.get(), "Direct01");
        EXPECT_EQ(l->m_FirstFrame, 42);
        EXPECT_EQ(l->m_LastFrame, 42);
        EXPECT_EQ(l->m_LightType, 1);
        // The light's green of 255 arrives as a fraction, 255 / 255 = 1.0, while its intensity of
        // 2.0 stays separate and unscaled.
        EXPECT_FLOAT_EQ(float(l->m_Color.y), 1.0f);
        EXPECT_FLOAT_EQ(l->m_Intensity, 2.0f);
        EXPECT_STREQ(taken[1]->m_Object->TypeName(), "MIX_Camera");
        EXPECT_STREQ(taken[1]->m_Name.get(), "Camera01");
        EXPECT_EQ(taken[1]->m_Object->m_FirstFrame, 42);
    }
    // The inner block has ended the host by now, so the module stops with no host thread left
    // running.
    MrvMaxModule::StopModule();
    EXPECT_EQ(MrvMaxInterface::GetInterface(), nullptr);
    GStreamable::Destroy(static_cast<Projector_Manager*>(light));
    GStreamable::Destroy(static_cast<Projector_Manager*>(camera));
    EXPECT_EQ(boxes.count(), 0u);
}
} // namespace
