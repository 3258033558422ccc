// What a test of an exchange plug-in's menu entries runs in: a program
// with a scene, its movie controller, no unit question and the input scale
// 0.25, all given back as they were found when it ends.
#pragma once

#include "animation/MovieController.h"
#include "base/GSUSInfo.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace exchangetest
{
struct ExchangeProgram : ::testing::Test
{
    CWinApp app;
    scenetest::Tree<G3D_Scene> scene;
    MovieController controller;
    MovieController* controllerBefore = MovieController::Get();
    const GSUSInfo::SUSInfo units = GSUSInfo::GetInfo();
    const double scaleBefore = GSUSInfo::InputScale();
    mrvtest::ScratchFolder folder;

    ExchangeProgram()
    {
        G3D_Object::SetScene(&scene);
        scene.set_state(GResponder::sfExposed, true);
        MovieController::Set(&controller);
        // No unit question unless a test asks for one.
        GSUSInfo::SetInfo(units.unit, units.ratio, false);
        GSUSInfo::InputScale(0.25 * GSUSInfo::Scale());
    }
    ~ExchangeProgram() override
    {
        GSUSInfo::SetInfo(units);
        GSUSInfo::InputScale(scaleBefore * GSUSInfo::Scale());
        MovieController::Set(controllerBefore);
        G3D_Object::SetScene(nullptr);
    }
};
} // namespace exchangetest
