// The undo and redo actions: the tool tip names the step to undo, and the
// view port's undo works on the view port's own buffer only, leaving the
// scene's history and objects as they are.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/UndoCommands.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/viewports/ManipulationCommands.h"

#include "gui/NamesMapper.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

using commandtest::SceneFixture;

namespace
{
struct UndoActions : SceneFixture
{
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    UndoActions()
    {
        NamesMapper::Reset();
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
        doc->insert(object);
        // The texts are kept for the class: read them again from this table.
        sceneUndo.ai_tooltip(nullptr, true);
        portUndo.ai_tooltip(nullptr, true);
    }
    ~UndoActions() override { NamesMapper::Restore(namesBefore); }
    /// The actions' own objects answer the texts; runs are fresh objects,
    /// as the action manager makes them.
    /// Moves the object by one undoable manipulation.
    void Manipulate(double x)
    {
        auto* command = new G3DObjectManipulationCommand;
        command->Set(object, Matrix3D::shift(Vector3D(x, 0, 0)),
                     G3DObjectManipulationCommand::Position);
        ASSERT_TRUE(command->Do());
    }

    G3D_Object* object = new G3D_Object;
    UndoCommand sceneUndo;
    UndoWVPCommand portUndo;
};
} // namespace

TEST_F(UndoActions, TheToolTipNamesTheStepToUndo)
{
    EXPECT_STREQ(sceneUndo.ai_tooltip(nullptr, false), "Undo");
    Manipulate(4);
    EXPECT_STREQ(sceneUndo.ai_tooltip(nullptr, false), "Undo : Manipulate Object");
    // Nothing to undo is no failure.
    EXPECT_TRUE((new UndoCommand)->Do());
    EXPECT_EQ(object->get_loc_matr(), Matrix3D::gHI);
    EXPECT_TRUE((new UndoCommand)->Do());
    EXPECT_EQ(undo.getCount(), 1);
}

TEST_F(UndoActions, TheViewPortsUndoTouchesOnlyItsOwnBuffer)
{
    GProjection* frame = Open(WorldViewPort::WVP_Top);
    ASSERT_TRUE(frame && frame->get_viewport());
    WorldViewPort* port = frame->get_viewport();
    ASSERT_EQ(WorldViewPort::GetFirst(), port);
    Manipulate(4);
    ASSERT_TRUE(AbstractCommand::Execute(GString("SetAsFrontWVPCommand"), true));
    ASSERT_TRUE(port->undo_buffer().canUndo());
    // Its tool tip has no step name.
    EXPECT_STREQ(portUndo.ai_tooltip(nullptr, false), "Viewport Undo");

    EXPECT_TRUE((new UndoWVPCommand)->Do());
    EXPECT_FALSE(port->undo_buffer().canUndo());
    EXPECT_TRUE(port->undo_buffer().canRedo());
    EXPECT_TRUE(undo.canUndo());
    EXPECT_EQ(object->get_loc_matr(), Matrix3D::shift(Vector3D(4, 0, 0)));
}
