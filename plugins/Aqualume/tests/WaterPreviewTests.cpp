// The Fresnel water of a lake in the water preview: every page of its node
// re-renders an open preview once the new value is stored, and the water
// drawn changes with its colours.
#include "plugins/Aqualume/WaterPages.h"
#include "plugins/Aqualume/WaterPhotometryShader.h"

#include "app/editor/GEditorHandler.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "app/viewports/ObjectCreationCommands.h"
#include "image/PixelMap.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

namespace
{
/// The mixing page's Phong weight and the shallows' switch.
constexpr unsigned kMixPhong = 1116;
constexpr unsigned kShallowEnable = 1004;

/// What the preview's renderings saw of the water when they drew it.
struct DrawProbe
{
    // Guards read and seen, so the hook cannot append to the list while the test reads or clears
    // it.
    std::mutex lock;
    std::function<double()> read;
    std::vector<double> seen;
    WorldViewPort* port = nullptr;

    // The data pointer is the probe given at registration. Drawings of other viewports are
    // ignored, and nothing is recorded until watch has set a reader.
    static void OnDrawObjects(GCallBackReason, void* info, void* data)
    {
        auto* probe = static_cast<DrawProbe*>(data);
        auto* drawn = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
        // Held while the reader runs as well. The mutex is not recursive, so a reader must not
        // call last or watch.
        std::lock_guard<std::mutex> hold(probe->lock);
        if (drawn && drawn->viewport == probe->port && probe->read)
            probe->seen.push_back(probe->read());
    }
    /// The value the last drawing saw, NaN when none drew.
    double last()
    {
        // NaN equals nothing, so an EXPECT_EQ on the result also fails when no drawing took place.
        std::lock_guard<std::mutex> hold(lock);
        return seen.empty() ? std::nan("") : seen.back();
    }
    // Call it before the input under test. Clearing the list together with the swap keeps a value
    // recorded by the previous reader from passing as the new one.
    void watch(std::function<double()> value)
    {
        std::lock_guard<std::mutex> hold(lock);
        read = std::move(value);
        seen.clear();
    }
};

struct FresnelPreview : editorpages::EditorPages
{
    FresnelPreview()
    {
        // The hook keeps the address of the member probe, so the same reason, function and pointer
        // must be given again to take it off.
        ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                &DrawProbe::OnDrawObjects, &probe);
    }
    ~FresnelPreview() override
    {
        // Taken off before the window is destroyed, so no drawing during the teardown reaches a
        // probe about to die.
        ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                  &DrawProbe::OnDrawObjects, &probe);
        if (GProjection* frame = AdjustWaterShadersPreviewHandler::get_preview_window())
            frame->DestroyWindow();
        AdjustWaterShadersPreviewHandler::set_preview_window(nullptr);
    }
    /// A lake of the creation command, whose water is the Fresnel water.
    WaterPhotometryShader* MakeLake()
    {
        // Walks from the scene's first object through its shores to the first matching shader in
        // the flora's material. Null when a step finds nothing.
        if (!(new CreateLakeCommand)->DoCreate(nullptr, nullptr))
            return nullptr;
        G3D_Object* surface = G3D_Object::Scene()->at(0);
        for (long i = 0; surface && i < surface->getCount(); ++i)
            if (auto* shore = g_cast<AbstractLineOnMesh>(surface->at(i)))
            {
                // Set for each shore visited, so on success the node holds the shore whose water
                // is returned.
                shoreNode.set_object(shore);
                auto* flora = g_cast<FloraContents>(shore->get_area()->get_contents(0));
                Shader* material = flora ? flora->get_material() : nullptr;
                for (long k = 0; material && k < material->getCount(); ++k)
                    if (auto* water = g_cast<WaterPhotometryShader>(material->at(k)))
                        return water;
            }
        return nullptr;
    }
    static WorldViewPort* Port()
    {
        GProjection* frame = AdjustWaterShadersPreviewHandler::get_preview_window();
        return frame ? frame->get_viewport() : nullptr;
    }
    // Needs an open preview, as Port is not checked here. The pixels are copied row by row, so an
    // earlier picture can be compared after the next rendering.
    static std::vector<RGB_Color> Picture()
    {
        const PixelMap* map = Port()->get_picture(false);
        std::vector<RGB_Color> out;
        for (int y = 0; y < map->get_height(); ++y)
            for (int x = 0; x < map->get_width(); ++x)
                out.push_back(map->get_pixel(x, y));
        return out;
    }

    GEditorHandler shoreNode;
    DrawProbe probe;
};
} // namespace

// Each step opens a page, sets a reader, then makes the input. The last drawing must have seen the
// new value: a rendering started before the value was stored would have recorded the old one.
TEST_F(FresnelPreview, EveryPageRendersTheOpenPreviewWithItsNewValue)
{
    WaterPhotometryShader* water = MakeLake();
    ASSERT_NE(water, nullptr);
    GEditorHandler* node = Show(*water, FrenselWaterHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    // The water's node stands under its shore, as in the lake's tree.
    node->set_parent(&shoreNode);
    Command(*node, ID_PE_SHOW_PREVIEW);
    ASSERT_NE(Port(), nullptr);
    probe.port = Port();
    // Seen from above the flat water.
    CameraParameters_Info camera = Port()->getCameraInfo();
    camera.position = Vector3D(-700, 0, 450);
    camera.normal = Vector3D(0, 0, 0) - camera.position;
    // The view direction is (700, 0, -450). Its cross product with the y axis is (450, 0, 700),
    // which is perpendicular to it and points upward.
    camera.up = (camera.normal * Vector3D(0, 1, 0)).normalized();
    Port()->setCameraInfo(camera);

    ASSERT_NE(Node(WaterPhotometryHandler::gMetaClass_), nullptr);
    probe.watch([water] { return water->getPhongCoeff(); });
    EXPECT_TRUE(Enter(kMixPhong, "2.5"));
    EXPECT_EQ(probe.last(), 2.5);

    ASSERT_NE(Node(ShallowLightingHandler::gMetaClass_), nullptr);
    // Read before the click, so the test expects a toggle whatever the default is.
    const bool shallows = water->getShallowLighting();
    probe.watch([water] { return water->getShallowLighting() ? 1.0 : 0.0; });
    Click(kShallowEnable);
    EXPECT_EQ(probe.last(), shallows ? 0.0 : 1.0);

    ASSERT_NE(Node(EnvironmentPhotometryHandler::gMetaClass_), nullptr);
    probe.watch([water] { return double(water->GetKa()); });
    EXPECT_TRUE(Enter(IDC_PHONG_AMBIENT, "0.75"));
    EXPECT_EQ(probe.last(), 0.75);

    // The colours: the water drawn is another.
    ASSERT_NE(Node(WaterColorsHandler::gMetaClass_), nullptr);
    probe.watch([water] { return water->getDepth(); });
    // With full depth at 1, water one unit thick or more takes the deep colour entirely, and half
    // a unit takes a blend factor of 0.5. The colour change below therefore shows in the picture.
    EXPECT_TRUE(Enter(IDC_WATER_DEEP_AT, "1"));
    EXPECT_EQ(probe.last(), 1.0);
    auto* colours = dynamic_cast<WaterColors*>(Page());
    ASSERT_NE(colours, nullptr);
    // Taken after the depth change, so only the new colour can account for a difference.
    const std::vector<RGB_Color> before = Picture();
    probe.watch([water] { return double(RGB_Color(water->getDeepColor()).red); });
    colours->deep_button().change_color(RGB_Color(250, 10, 10));
    EXPECT_EQ(probe.last(), 250.0);
    EXPECT_NE(Picture(), before);
}
