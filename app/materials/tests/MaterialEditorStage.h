// The material editor's tests' stage: a scene application with a
// material editor, its document, sets and own undo buffer at hand.
#pragma once

#include "app/commands/tests/CommandTestScene.h"
#include "app/material_editor/MaterialEditor.h"
#include "app/materials/MaterialEditorCommands.h"
#include "app/materials/MaterialEditorModel.h"
#include "platform/program/TestSupport.h"
#include "scene3d/actions/UndoBuffer.h"

#include <string>

namespace metest
{
using commandtest::SceneFixture;

/// Runs a command made by its class builder, as a tool-bar button does.
template <class Command> bool PressButton()
{
    return (new Command)->Do();
}

struct MaterialEditorStage : SceneFixture
{
    MaterialEditorStage() { contexts.setUIPath(folder.path().c_str()); }
    ~MaterialEditorStage() override
    {
        if (editor.GetSafeHwnd())
            editor.DestroyWindow();
    }

    MaterialEditorObject& doc() { return *editor.get_me_object(); }
    MaterialSetCollection& sets() { return *doc().getMaterialSets(); }
    MaterialSet* set() { return sets().getMaterialSet(); }
    UndoBuffer& own() { return *editor.getUndoBuffer(); }
    std::string label(long i) { return set()->item(i)->getLabel().c_str(); }

    /// One set of `count` materials, none of it undoable.
    void Fill(int count)
    {
        ASSERT_TRUE(PressButton<CreateMaterialSetMECommand>());
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(PressButton<CreateMaterialMECommand>());
        own().flush();
    }

    bool Window() { return editor.CreateEditorWindow(main) && editor.GetSafeHwnd() != nullptr; }

    mrvtest::ScratchFolder folder{"mrv-me-"};
    MaterialEditor editor;
};
} // namespace metest
