// The module: the classes it registers and their order, the anchor through
// which exported code finds the module, the texts its classes take from
// its name table and the help ids its version block numbers.
#include "plugins/Spinecraft/NodeContexts.h"
#include "plugins/Spinecraft/SkeletonCommands.h"
#include "plugins/Spinecraft/SpinecraftModule.h"
#include "plugins/Spinecraft/TrajectoryContexts.h"
#include "plugins/Spinecraft/TrajectoryEditor.h"

#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The address of this handle goes into the registration of ThinningCommand below. It stays null,
// while g_hSpinecraftModule is asserted not to be, so the class counts as foreign to the module.
HINSTANCE gSpinecraftTestModule = nullptr;
} // namespace

// A command of another module that derives from one of this module's and
// overrides no text hook.
class ThinningCommand : public UnFractalSkeletonCommand
{
public:
    // ThinningCommand needs a metaclass of its own: the text test looks at what the inherited
    // hooks answer for a class that is not the one they were written for.
    G_DECLARE_META()
};
G_IMPLEMENT_META(ThinningCommand, UnFractalSkeletonCommand, &gSpinecraftTestModule)

namespace
{
// Called by GMetaClass::ForEach once for a class, in registration order. The data pointer must be
// a std::vector<std::string>, as the cast is unchecked.
void NoteSpinecraftClass(const GMetaClass& meta, void* data)
{
    // The test program registers classes too, ThinningCommand among them; comparing module handles
    // keeps them out of the list.
    if (meta.getModule() == g_hSpinecraftModule)
        static_cast<std::vector<std::string>*>(data)->push_back(meta.getName());
}

// Loads the module's name table for a test and empties it afterwards. The table is shared static
// state, so texts left in it would show up in whichever test runs next.
struct SpinecraftNames : ::testing::Test
{
    SpinecraftNames()
    {
        // Entries an earlier test left behind go first, so that the module's own table is the only
        // source of texts.
        NamesMapper::Reset();
        NamesMapper::InitializeFromMXM(g_hSpinecraftModule, 64500);
    }
    ~SpinecraftNames() override { NamesMapper::Reset(); }
};
} // namespace

TEST(SpinecraftModule, RegistersItsClassesInOrderAndIsFoundThroughItsAnchor)
{
    std::vector<std::string> names;
    GMetaClass::ForEach(&NoteSpinecraftClass, &names);
    // The vectors are compared whole, so both the order and the number of classes count.
    // Registering, dropping or moving a class in the module means changing this list as well.
    const std::vector<std::string> expected = {"BrokenLineVertexProxy",
                                               "CutSkeletonEditorContext",
                                               "AddNodeSkeletonEditorContext",
                                               "SelectNodesSkeletonEditorContext",
                                               "DeleteNodeSkeletonEditorContext",
                                               "MoveNodesSkeletonEditorContext",
                                               "MoveSelectedSkeletonNodesContext",
                                               "MoveSkeletonNodesSelectorItem",
                                               "CloseSkeletonCommand",
                                               "FractalSkeletonCommand",
                                               "UnFractalSkeletonCommand",
                                               "CutSkeletonCommand",
                                               "AddNodeSkeletonCommand",
                                               "DeleteNodesSkeletonCommand",
                                               "MoveNodesSkeletonCommand",
                                               "Spinecraft::InstanceHolder",
                                               "SkeletonCreationContext",
                                               "StuckSkeletonCreationContext",
                                               "RoadTemplateCreationContext",
                                               "SkeletonLineCreator",
                                               "StuckSkeletonLineCreator",
                                               "RoadTemplateCreator",
                                               "TrackSkeleton",
                                               "TrajectorySelectorItem",
                                               "TrackSpinecraftContext",
                                               "MoveTrajectoryNodesContext",
                                               "DeleteKeysOnTrajectoryContext",
                                               "AddKeyToTrajectoryContext",
                                               "MoveTrajectoryContext",
                                               "RotateTrajectoryContext",
                                               "ScaleTrajectoryContext",
                                               "ChangeTrajectoryCommand",
                                               "TrajectoryEditorHandler"};
    EXPECT_EQ(names, expected);

    const GMetaClass* anchor = GMetaClass::FindByName("Spinecraft::InstanceHolder");
    ASSERT_NE(anchor, nullptr);
    // The registered name carries the namespace, the type information only the bare class name.
    EXPECT_STREQ(anchor->getTypeInfo().name(), "InstanceHolder");
    EXPECT_EQ(anchor->getBase(), &GObject::gMetaClass_);
    // Checked before the comparison, because two null handles would be equal as well.
    ASSERT_NE(g_hSpinecraftModule, nullptr);
    EXPECT_EQ(Spinecraft::Module(), g_hSpinecraftModule);

    // Loaded from the program folder as the application loads it: the
    // same module, whose anchor answers the same handle.
    HMODULE loaded = LoadLibraryA(mrvtest::InProgramFolder("Spinecraft.mxm").c_str());
    ASSERT_NE(loaded, nullptr) << MrvGetLoadError();
    EXPECT_EQ(loaded, g_hSpinecraftModule);
    // Loading a module that is already in the process only adds a reference. This gives back that
    // one reference, and the module stays loaded for the tests that follow.
    FreeLibrary(loaded);

    const GMetaClass& command = G3DObjectGeneralCommand::gMetaClass_;
    // The substring picks the seven skeleton commands, from CloseSkeletonCommand to
    // MoveNodesSkeletonCommand. ChangeTrajectoryCommand does not contain it and is not held to
    // this base.
    for (const std::string& name : expected)
        if (name.find("SkeletonCommand") != std::string::npos)
            EXPECT_TRUE(GMetaClass::FindByName(name.c_str())->isKindOf(command)) << name;
}

TEST(SpinecraftModule, HelpIdsCarryTheModulesSpecialBuild)
{
    // The shift leaves the low 20 bits to the module's own numbers: 31 << 20 is 32505856, so
    // number 127 becomes help id 32505983.
    constexpr unsigned long kSpecialBuild = 31ul << 20; // the version block's "SpecialBuild"
    CloseSkeletonCommand close;
    FractalSkeletonCommand fractal;
    UnFractalSkeletonCommand thin;
    MoveNodesSkeletonEditorContext moveNodes;
    CutSkeletonEditorContext cut;
    AddNodeSkeletonEditorContext add;
    DeleteNodeSkeletonEditorContext remove;
    MoveTrajectoryNodesContext moveKeys;
    AddKeyToTrajectoryContext addKey;
    DeleteKeysOnTrajectoryContext deleteKeys;
    TrackSpinecraftContext trajectories;
    // The eleven numbers run from 120 to 130 without gap or repeat, so two classes that swapped or
    // shared a number would fail here.
    EXPECT_EQ(moveKeys.GetHelpID(), 127 + kSpecialBuild);
    EXPECT_EQ(addKey.GetHelpID(), 128 + kSpecialBuild);
    EXPECT_EQ(deleteKeys.GetHelpID(), 129 + kSpecialBuild);
    EXPECT_EQ(trajectories.GetHelpID(), 130 + kSpecialBuild);
    EXPECT_EQ(moveNodes.GetHelpID(), 120 + kSpecialBuild);
    EXPECT_EQ(add.GetHelpID(), 121 + kSpecialBuild);
    EXPECT_EQ(remove.GetHelpID(), 122 + kSpecialBuild);
    EXPECT_EQ(cut.GetHelpID(), 124 + kSpecialBuild);
    EXPECT_EQ(close.GetHelpID(), 123 + kSpecialBuild);
    EXPECT_EQ(fractal.GetHelpID(), 125 + kSpecialBuild);
    EXPECT_EQ(thin.GetHelpID(), 126 + kSpecialBuild);
}

TEST_F(SpinecraftNames, CommandsShowTheirNamesAndDerivedClassesShowNone)
{
    CloseSkeletonCommand close;
    FractalSkeletonCommand fractal;
    UnFractalSkeletonCommand thin;
    CutSkeletonCommand cut;
    AddNodeSkeletonCommand add;
    DeleteNodesSkeletonCommand remove;
    MoveNodesSkeletonCommand move;
    ThinningCommand derived;
    MoveNodesSkeletonEditorContext moveNodes;
    CutSkeletonEditorContext cutContext;
    SelectNodesSkeletonEditorContext selectNodes;
    DeleteNodeSkeletonEditorContext deleteNodes;
    TrackSpinecraftContext trajectories;
    AddKeyToTrajectoryContext addKey;
    ChangeTrajectoryCommand change;
    // The rows cover three outcomes: a text from the name table, the class name where the table
    // has no entry, and an empty text from hooks that a class merely inherits.
    const struct
    {
        AbstractAction* action;
        const char* text;
    } cases[] = {
        {&close, "Close Skeleton"},
        {&fractal, "Fractalize Skeleton"},
        {&thin, "Defractalize Skeleton"},
        {&cut, "Cut Skeleton"},
        {&add, "Add Nodes"},
        {&move, "Move Nodes"},
        {&moveNodes, "Move Nodes"},
        {&cutContext, "Cut Skeleton"},
        {&deleteNodes, "Delete Nodes"},
        // No entry in the name table: the class name.
        {&selectNodes, "SelectNodesSkeletonEditorContext"},
        {&trajectories, "Trajectory Editor"},
        {&addKey, "AddKeyToTrajectoryContext"},
        {&change, "ChangeTrajectoryCommand"},
        // It keeps its base's hooks, which show nothing for it.
        {&remove, ""},
        {&derived, ""},
    };
    for (const auto& c : cases)
    {
        // Several rows expect the same text, "Move Nodes" for instance, so a failure is labelled
        // with the class name.
        const char* name = c.action->getMetaClass()->getName();
        // The second argument asks for the text to be looked up anew. The four hooks must agree,
        // as a class has one text for tooltip, menu, status bar and description.
        EXPECT_STREQ(c.action->ai_tooltip(nullptr, true), c.text) << name;
        EXPECT_STREQ(c.action->ai_menuitem(nullptr, true), c.text) << name;
        EXPECT_STREQ(c.action->ai_statusbar(nullptr, true), c.text) << name;
        EXPECT_STREQ(c.action->ai_description(nullptr, true), c.text) << name;
    }
}

// Follows one command object through three states of the name table, to show that its text is a
// kept copy and not a view into the table.
TEST_F(SpinecraftNames, ATextIsKeptUntilTheCallerAsksForItAgain)
{
    FractalSkeletonCommand fractal;
    EXPECT_STREQ(fractal.ai_tooltip(nullptr, true), "Fractalize Skeleton");
    NamesMapper::Reset();
    // The table now has this single entry, with the text in brackets after the class name. The
    // command is not told of the change.
    NamesMapper::Initialize(CString("FractalSkeletonCommand=(Roughen)"));
    // With false the command answers from its kept text, although the table already says
    // "Roughen"; the next call passes true and gets the new one.
    EXPECT_STREQ(fractal.ai_tooltip(nullptr, false), "Fractalize Skeleton");
    EXPECT_STREQ(fractal.ai_tooltip(nullptr, true), "Roughen");
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hSpinecraftModule, 64500);
    // Looking up again also works back to the module's own table, so the kept text is replaced
    // each time and not only once.
    EXPECT_STREQ(fractal.ai_tooltip(nullptr, true), "Fractalize Skeleton");
}
