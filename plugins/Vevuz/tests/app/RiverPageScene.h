// What the river page programs share: a shore line of their scene and the
// tree of the editor opened all the way down.
#pragma once

#include "plugins/Vevuz/VevuzModule.h"

#include "app/editor/tests/app/EditorStage.h"
#include "gui/NamesMapper.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

namespace riverpageapp
{
/// The plug-in's names read and the scene made the current, exposed one.
inline void OpenScene(G3D_Scene& scene)
{
    NamesMapper::InitializeFromMXM(g_hVevuzModule, 64500);
    NamesMapper::InitializeFromMXM(g_hVevuzModule, 64501);
    G3D_Object::SetScene(&scene);
    scene.set_state(GResponder::sfExposed, true);
}

/// A straight shore at y from x = 0 to 300, named.
inline ProjectableBrokenLine3D* Shore(double y, const char* label)
{
    auto* line = new ProjectableBrokenLine3D;
    line->set_label(label);
    for (int i = 0; i <= 6; ++i)
        line->insert_last({50.0 * i, y, 0});
    return line;
}

/// Every node under the handler opened.
inline void ExpandAll(mrvtest::EditorStage& stage, GEditorHandler* handler)
{
    if (!handler)
        return;
    stage.editor.handler_tree().Expand(handler->get_tree_item(), TVE_EXPAND);
    if (GEditorHandlerCollection* children = handler->get_subnodes())
        for (long i = 0; i < children->getCount(); ++i)
            ExpandAll(stage, children->at(i));
}
} // namespace riverpageapp
