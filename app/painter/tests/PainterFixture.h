// The painter of the tests: brought back to its state at load after each
// test, with a terrain and layers made as its commands make them, and shown
// in its container dialog when a test needs its windows.
#pragma once

#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/painter/LandscapePainter.h"
#include "scene3d/terrain/LandscapePictureProfileNew.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

namespace paintertest
{
/// The painter brought back to its state at load after each test.
struct PainterFixture : commandtest::SceneFixture
{
    PainterFixture() : painter(*GLandscapePainter::getPainter()) { painter.Init(); }
    ~PainterFixture() override
    {
        painter.setLandscape(nullptr, false);
        painter.setShowAsHeightsMap(false);
        painter.setShowProfileBounds(true);
        painter.setApplyInRealtime(false);
        painter.setColorShift(0);
        painter.setColorScheme(GLandscapePainter::GreyScheme);
        undo.flush();
        if (terrain)
        {
            terrain->shut_down();
            delete terrain;
        }
    }
    /// A square terrain of 2^power + 1 nodes a side, one unit apart.
    ZMatrix* Terrain(unsigned short power)
    {
        terrain = new ZMatrix(power, 0, 0, 1, 1);
        return terrain;
    }
    /// A layer attached to the terrain as the painter's commands attach
    /// one, at the rectangle of the canvas.
    LandscapePictureProfileNew* Layer(const CRect& rect)
    {
        painter.createNewGreyscale(rect);
        return painter.getProfile();
    }

    GLandscapePainter& painter;
    ZMatrix* terrain = nullptr;
};

/// The painter in its container dialog, shown.
struct ShownPainterFixture : PainterFixture
{
    ShownPainterFixture()
    {
        EXPECT_TRUE(container.Create(IDD_CONTAINER_LANDSCAPE_PAINTER, nullptr, &painter, main));
        container.Activate(true);
    }
    ~ShownPainterFixture() override
    {
        painter.setLandscape(nullptr, false);
        container.DestroyWindow();
    }
    GContainerDialog container;
};

} // namespace paintertest
