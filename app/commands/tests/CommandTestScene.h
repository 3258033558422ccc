// An application of its own for the command tests: a main window, a scene
// document (the scene and its movie controller), view-port frames on
// demand, and an undo buffer, an object selector and a context manager
// installed while the fixture lives.
#pragma once

#include "platform/mfc/afxwin.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/document/CScene.h"
#include "scene3d/module/Forward.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

namespace commandtest
{
class TestScene : public CScene
{
    DECLARE_DYNCREATE(TestScene)
};

struct SceneFixture : ::testing::Test
{
    SceneFixture();
    /// With a document of that class (a scene document class).
    explicit SceneFixture(CRuntimeClass* documentClass);
    ~SceneFixture() override;
    /// A view-port frame of the document showing a view of that type.
    GProjection* Open(int type, SIZE size = SIZE{160, 120});

    CWinApp app;
    CMDIFrameWnd* main = nullptr;
    CSceneTemplate* tmpl = nullptr;
    CScene* doc = nullptr;
    UndoBuffer undo;
    UndoBuffer* undoBefore = nullptr;
    ObjectSelector selector;
    ContextManager contexts;
};
} // namespace commandtest
