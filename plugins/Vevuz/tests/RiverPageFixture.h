// The editor page tests' scene: a property editor beside a river between
// two shores in the command tests' document, the water plug-in's names
// read, and numbers typed into an edit as a user types them.
#pragma once

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"

namespace rivertest
{
struct RiverPageFixture : editorpages::EditorPages
{
    static constexpr unsigned kVevuzNames = 64500, kVevuzMoreNames = 64501;

    RiverPageFixture()
    {
        NamesMapper::Reset();
        NamesMapper::InitializeFromMXM(g_hVevuzModule, kVevuzNames);
        NamesMapper::InitializeFromMXM(g_hVevuzModule, kVevuzMoreNames);
        UndoBuffer::SetUndoBufferSize(25);
        river = new RiverSurface;
        doc->insert(river);
        for (ProjectableBrokenLine3D* line : {left, right})
            doc->insert(line);
        river->set_left_shore(left);
        river->set_right_shore(right);
        river->AssignSplines(0);
        river->AssignSplines(1);
    }
    ~RiverPageFixture() override
    {
        editor.DestroyWindow();
        NamesMapper::Reset();
    }
    // Types into an edit as a user does, without committing.
    void Type(unsigned id, const char* text)
    {
        if (CWnd* edit = Control(id))
            edit->SetWindowText(text);
    }

    RiverSurface* river = nullptr;
    ProjectableBrokenLine3D* left = Shore(0, 0, 300);
    ProjectableBrokenLine3D* right = Shore(-100, 0, 300);
};
} // namespace rivertest
