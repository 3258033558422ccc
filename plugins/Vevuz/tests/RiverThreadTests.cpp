// The river on other threads: its mesh is rebuilt on the thread that
// renders, and its warnings wait for the GUI thread.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWarnings.h"

#include "image/PixelMap.h"
#include "platform/program/MessageBoxAnswer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using rivertest::RiverScene;

namespace
{
const std::string kStep =
    "Very probably river mesh step is inconsistent with river dimensions.\nGo to <Settings> "
    "dialog, set much smaller value for Mesh Step, and\ntry again.";
} // namespace

// The warning sink shows nothing while a thread holds it (reading or
// drawing) nor on another thread; the GUI thread shows what waited.
TEST(RiverThreads, WarningsWaitForTheGuiThread)
{
    RiverScene s;
    s.river->set_river_mesh_step(60);
    mrvtest::MessageBoxAnswer boxes;
    int nx = 0, ny = 0;
    {
        RiverWarnings::Hold hold;
        EXPECT_FALSE(s.river->check_validity(nx, ny, false, false));
        EXPECT_EQ(boxes.count(), 0u);
        RiverWarnings::Flush();
        EXPECT_EQ(boxes.count(), 0u);
    }
    s.river->set_river_mesh_step(70);
    std::thread worker([&] { s.river->check_validity(nx, ny, false, false); });
    worker.join();
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(RiverWarnings::Queued(), 2);
    RiverWarnings::Flush();
    ASSERT_EQ(boxes.count(), 2u);
    for (const mrvtest::MessageBoxSeen& box : boxes.boxes())
    {
        EXPECT_EQ(box.text, kStep);
        EXPECT_EQ(box.thread, GetCurrentThreadId());
    }
}

namespace
{
// What the view port's call-backs for the start of a rendering saw of the
// river: they run after the rendering hooks, before the strips.
struct StartProbe
{
    RiverSurface* river = nullptr;
    long vertices = -1;
    bool changed = true;
    static void Call(GCallBackReason, void*, void* data)
    {
        auto* self = static_cast<StartProbe*>(data);
        self->vertices = self->river->get_vertices_count();
        self->changed = self->river->get_mesh_changed();
    }
};
} // namespace

// A software rendering of a scene holding a river builds its mesh in the
// rendering hook, on the thread that renders, so the strips draw the water.
TEST(RiverThreads, SoftwareRenderingBuildsTheMeshFirst)
{
    ViewPortSettings::NeedSaveLastRenderedPicture(false);
    const RendererType automatic = G3D_Object::WhatAutomaticRedraw();
    const int cpus = GForkRendering::m_CPUNumber;
    // Software types are rendered on threads only above this type.
    G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
    GForkRendering::m_CPUNumber = 2;
    for (bool onThreads : {false, true})
    {
        SCOPED_TRACE(onThreads ? "on rendering threads" : "on this thread");
        RiverScene s;
        const int w = 320, h = 160;
        s.river->set_loc_matr(Matrix3D::shift(Vector3D(10, 130, 5)));
        StartProbe probe{s.river};
        ViewPortSettings::RegisterCallback(ViewPortSettings::Reason_DrawObjects, &StartProbe::Call,
                                           &probe);
        {
            WorldViewPort port;
            port.setProjectorInfo(rendertest::PixelAlignedView(w, h));
            port.set_renderer_type(RendererType::SoftwarePixel);
            port.rendering_list().insert(s.river);
            port.background_rendering(onThreads);
            EXPECT_TRUE(s.river->get_mesh_changed());
            port.draw_list(port.rendering_list(), true);
            port.wait_rendering();
            EXPECT_EQ(probe.vertices, 8L * 21);
            EXPECT_FALSE(probe.changed);
            EXPECT_FALSE(s.river->get_mesh_changed());
            // The strips drew the water: the picture is not the empty black one.
            const PixelMap& picture = *port.get_picture();
            int drawn = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    drawn += !(picture.get_pixel(x, y) == RGB_Color(0, 0, 0));
            EXPECT_GT(drawn, w * h / 2);
            port.rendering_list().remove_all();
        }
        ViewPortSettings::UnRegisterCallback(ViewPortSettings::Reason_DrawObjects,
                                             &StartProbe::Call, &probe);
    }
    GForkRendering::m_CPUNumber = cpus;
    G3D_Object::WhatAutomaticRedraw(automatic);
    ViewPortSettings::NeedSaveLastRenderedPicture(true);
}
