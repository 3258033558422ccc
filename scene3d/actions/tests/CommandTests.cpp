// Undoable commands and the undo buffer.
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/actions/UndoBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// One journal for all commands, so that the order of calls across parents and children can be
// compared as a single list.
std::vector<std::string> gJournal;
int gAlive = 0;

/// Journals its work; its label is the order in which it was made.
class JournalCommand : public AbstractCommand
{
public:
    // The counter runs on through all tests, so labels are unique but not predictable;
    // expectations are built from label, not from fixed numbers.
    JournalCommand() : label(std::to_string(++made)) { ++gAlive; }
    ~JournalCommand() override { --gAlive; }

    bool execute_command() override
    {
        gJournal.push_back("do " + label);
        if (onExecute)
            onExecute(*this);
        // The entry is written before the failure is reported, so a failing command still shows
        // its "do" line.
        return !failExecute;
    }
    bool Undo() override
    {
        // Written before the base class undoes the children, so a parent's line comes before
        // theirs.
        gJournal.push_back("undo " + label);
        return AbstractCommand::Undo();
    }
    bool Redo() override
    {
        gJournal.push_back("redo " + label);
        return AbstractCommand::Redo();
    }
    bool update_ui() override
    {
        ++uiUpdates;
        return true;
    }
    void action_done(unsigned long, ActionType type) override { doneTypes.push_back(type); }
    bool UpdateUI() override
    {
        ++uiAsked;
        return AbstractCommand::UpdateUI();
    }

    static inline int made = 0;
    std::string label;
    bool failExecute = false;
    // A plain function pointer, so the lambdas assigned to it cannot capture; anything they need
    // has to be reached through globals or the argument.
    void (*onExecute)(JournalCommand&) = nullptr;
    int uiUpdates = 0;
    int uiAsked = 0;
    std::vector<int> doneTypes;

    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};

/// Built by name inside other commands; reports bit 0x20 of its own.
class InnerCommand : public JournalCommand
{
public:
    InnerCommand() { set_mask(0x20); }
    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};

/// Takes a parameter when it is even.
class ParameterCommand : public JournalCommand
{
public:
    bool SetAbstractInfo(unsigned long info) override
    {
        value = info;
        // Refuses odd values: 7 fails before the command runs, 8 is accepted.
        return info % 2 == 0;
    }
    unsigned long value = 0;
    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};

/// Not a command: counts how often it is built.
class NotACommand : public GObject
{
public:
    // Counts constructions, so a test can tell that a class was rejected before an instance was
    // made.
    NotACommand() { ++built; }
    static inline int built = 0;
    G_DECLARE_META()
};

G_IMPLEMENT_META(JournalCommand, AbstractCommand, nullptr)
ACTION_IMPLEMENT_INFO(JournalCommand)
G_IMPLEMENT_META(InnerCommand, JournalCommand, nullptr)
ACTION_IMPLEMENT_INFO(InnerCommand)
G_IMPLEMENT_META(ParameterCommand, JournalCommand, nullptr)
ACTION_IMPLEMENT_INFO(ParameterCommand)
G_IMPLEMENT_META(NotACommand, GObject, nullptr)

/// Each test works on a buffer of its own, installed as the current one.
class CommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before any command runs, so that commands store themselves in this buffer and
        // not in the one in use before.
        previous = UndoBuffer::Set(&buffer);
        savedSize = UndoBuffer::GetUndoBufferSize();
        gJournal.clear();
        // Commands are counted relative to this value, which keeps one test's count independent of
        // the others.
        aliveBefore = gAlive;
    }
    void TearDown() override
    {
        // The buffer owns the stored commands; they must be released before the count is compared
        // below.
        buffer.flush();
        UndoBuffer::Set(previous);
        UndoBuffer::SetUndoBufferSize(savedSize);
        EXPECT_EQ(gAlive, aliveBefore) << "commands leaked or destroyed twice";
    }
    /// Runs a new command at the top and returns it (it may be gone when it
    /// was not stored).
    JournalCommand* Run(bool fail = false)
    {
        auto* command = new JournalCommand;
        command->failExecute = fail;
        command->Do();
        // Only the address is certain here: Do may already have destroyed a failed or unstored
        // command, so callers that use the result rely on it being stored.
        return command;
    }
    int Alive() const { return gAlive - aliveBefore; }

    UndoBuffer buffer;
    UndoBuffer* previous = nullptr;
    int savedSize = 25;
    int aliveBefore = 0;
};

TEST_F(CommandTest, BufferKeepsOneCommandFewerThanItsSize)
{
    ASSERT_EQ(UndoBuffer::GetUndoBufferSize(), 25);
    std::vector<JournalCommand*> commands;
    for (int i = 0; i < 25; ++i)
        commands.push_back(Run());
    // The 25th command released the oldest.
    EXPECT_EQ(buffer.getCount(), 24);
    EXPECT_EQ(Alive(), 24);
    // commands[0] is destroyed and its pointer dangles; commands[1] has moved to index 0.
    EXPECT_EQ(buffer.get_command(0), commands[1]);
    int undos = 0;
    while (buffer.canUndo())
    {
        buffer.Undo();
        ++undos;
    }
    EXPECT_EQ(undos, 24);
    EXPECT_EQ(gJournal.back(), "undo " + commands[1]->label);
    EXPECT_TRUE(buffer.canRedo());
    buffer.Redo();
    EXPECT_EQ(gJournal.back(), "redo " + commands[1]->label);
    // 24 undos brought the position from 23 to -1, and one redo brings it to 0.
    EXPECT_EQ(buffer.get_current(), 0);
}

TEST_F(CommandTest, NewCommandDropsTheRedoTail)
{
    JournalCommand* first = Run();
    Run();
    Run();
    buffer.Undo();
    buffer.Undo();
    EXPECT_EQ(buffer.get_current(), 0);
    EXPECT_TRUE(buffer.canRedo());
    // Undone commands stay alive as long as they can be redone.
    EXPECT_EQ(Alive(), 3);
    // The position is 0, so entries 2 and 1 are freed and the new command takes index 1: 3 - 2 + 1
    // leaves two alive.
    JournalCommand* fresh = Run();
    ASSERT_EQ(buffer.getCount(), 2);
    EXPECT_EQ(buffer.get_command(0), first);
    EXPECT_EQ(buffer.get_command(1), fresh);
    EXPECT_FALSE(buffer.canRedo());
    EXPECT_TRUE(buffer.canUndo());
    EXPECT_EQ(Alive(), 2);
    EXPECT_EQ(buffer.get_UndoCmdName(), "JournalCommand");
    EXPECT_EQ(buffer.get_RedoCmdName(), "");
}

TEST_F(CommandTest, EmptyBufferAndInstalledBuffers)
{
    // On an empty buffer both calls return without moving the position, which stays -1.
    buffer.Undo();
    buffer.Redo();
    EXPECT_FALSE(buffer.canUndo());
    EXPECT_FALSE(buffer.canRedo());
    EXPECT_EQ(buffer.get_UndoCmdName(), "");
    EXPECT_EQ(buffer.get_RedoCmdName(), "");

    EXPECT_EQ(UndoBuffer::Get(), &buffer);
    UndoBuffer other;
    EXPECT_EQ(UndoBuffer::Set(&other), &buffer);
    EXPECT_EQ(UndoBuffer::Get(), &other);
    EXPECT_EQ(UndoBuffer::Set(nullptr), &other);
    // With nothing installed the lookup falls back to the scene's buffer, compared here by
    // address.
    EXPECT_EQ(UndoBuffer::Get(), &G3D_Scene::Undo_Buffer);
    // Reinstalled before the local buffer goes out of scope, so the fixture finds its own buffer
    // in place.
    UndoBuffer::Set(&buffer);
}

TEST_F(CommandTest, TinyBufferReleasesTheCommandAtOnce)
{
    // The command is released inside its own Do: it must not touch itself
    // afterwards (AddressSanitizer would tell).
    for (int size : {1, 0})
    {
        // Size 1 allows 0 entries, so the new command is dropped at once. Size 0 gives a limit of
        // -1, which no count can meet; there the trimming stops because the buffer is empty.
        UndoBuffer::SetUndoBufferSize(size);
        auto* command = new JournalCommand;
        EXPECT_TRUE(command->Do());
        // The result of Do is still true: the command ran, it just was not kept.
        EXPECT_EQ(Alive(), 0);
        EXPECT_FALSE(buffer.canUndo());
        EXPECT_EQ(buffer.get_batch(), nullptr);
    }
}

TEST_F(CommandTest, UndoRedoAndTheirNotifications)
{
    JournalCommand* command = Run();
    // Each change of state brings one update: Do, undo and redo make three, and the refused second
    // calls add none.
    EXPECT_EQ(command->uiUpdates, 1);
    EXPECT_TRUE(command->isDone());
    EXPECT_TRUE(command->undo());
    EXPECT_FALSE(command->undo()) << "a second undo does nothing";
    EXPECT_TRUE(command->redo());
    EXPECT_FALSE(command->redo());
    EXPECT_EQ(gJournal, (std::vector<std::string>{"do " + command->label, "undo " + command->label,
                                                  "redo " + command->label}));
    EXPECT_EQ(command->doneTypes,
              (std::vector<int>{AbstractCommand::Executed, AbstractCommand::Undone,
                                AbstractCommand::Redone}));
    EXPECT_EQ(command->uiUpdates, 3);
}

TEST_F(CommandTest, CommandWithoutUndoIsNotStored)
{
    auto* command = new JournalCommand;
    command->SetEnableUndo(false);
    EXPECT_TRUE(command->Do());
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(Alive(), 0) << "condemned, destroyed at once while destruction is not suspended";

    // With suspended destruction it waits for the idle pass.
    SuspendedDestruction::Enable(true);
    // The old pointer is dangling after the first part, so a new command is made.
    command = new JournalCommand;
    command->SetEnableUndo(false);
    EXPECT_TRUE(command->Do());
    EXPECT_EQ(command->uiUpdates, 1);
    EXPECT_TRUE(command->isCondemned());
    // Condemned but still alive, which is why its counters could be read above.
    EXPECT_EQ(Alive(), 1);
    // Destroys what is waiting while suspension is still on; the count must be back to zero
    // afterwards.
    SuspendedDestruction::DestroyAll();
    SuspendedDestruction::Enable(false);
    EXPECT_EQ(Alive(), 0);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST_F(CommandTest, FailureAfterTwoChildrenUndoesThemInReverse)
{
    auto* command = new JournalCommand;
    auto* a = new JournalCommand;
    auto* b = new JournalCommand;
    EXPECT_EQ(command->insert(a), 0);
    EXPECT_EQ(command->insert(b), 1);
    // The refused insert leaves the list alone; a child held twice would be run and destroyed
    // twice.
    EXPECT_EQ(command->insert(a), -1) << "no child twice";
    EXPECT_EQ(command->getCount(), 2);
    command->failExecute = true;
    // Copies the labels first, because a failing Do destroys the command and its children.
    const std::string c = command->label, la = a->label, lb = b->label;

    EXPECT_FALSE(command->Do());
    // Children run before the command's own step. That step failed, so it is not undone itself;
    // only b and then a are.
    EXPECT_EQ(gJournal, (std::vector<std::string>{"do " + la, "do " + lb, "do " + c, "undo " + lb,
                                                  "undo " + la}));
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(Alive(), 0) << "the failed command and its children are gone";
}

TEST_F(CommandTest, FailingChildStopsTheRest)
{
    auto* command = new JournalCommand;
    auto* a = new JournalCommand;
    auto* b = new JournalCommand;
    auto* c = new JournalCommand;
    command->insert(a);
    command->insert(b);
    command->insert(c);
    b->failExecute = true;
    const std::string la = a->label, lb = b->label;
    EXPECT_FALSE(command->Do());
    // c and the command itself never ran; a is undone.
    EXPECT_EQ(gJournal, (std::vector<std::string>{"do " + la, "do " + lb, "undo " + la}));
    EXPECT_TRUE(buffer.isEmpty());
}

TEST_F(CommandTest, AThrowingStepTakesBackWhatRanAndLeavesNoCommandBehind)
{
    auto* command = new JournalCommand;
    auto* a = new JournalCommand;
    auto* b = new JournalCommand;
    command->insert(a);
    command->insert(b);
    // b runs a command of its own that throws half-way.
    b->onExecute = [](JournalCommand&)
    {
        auto* inner = new JournalCommand;
        inner->onExecute = [](JournalCommand&) { throw std::runtime_error("half-way"); };
        // Runs while b is executing, so the exception passes through the inner command, b and the
        // outer command.
        AbstractCommand::Run(inner);
    };
    const std::string la = a->label, lb = b->label;
    EXPECT_THROW(command->Do(), std::runtime_error);
    // Stops the test here if the journal is too short for the index used below.
    ASSERT_GE(gJournal.size(), 2u);
    EXPECT_EQ(gJournal.back(), "undo " + la) << "what ran is taken back";
    EXPECT_EQ(gJournal[1], "do " + lb);
    EXPECT_EQ(buffer.get_batch(), nullptr);
    EXPECT_TRUE(buffer.isEmpty());
    // Unlike a returned failure, an exception does not destroy the command, so its pointer is
    // still valid and the caller deletes it. The three are the command, a and b.
    EXPECT_EQ(Alive(), 3) << "the step and its children are left to the caller";
    // The children belong to the command and go with it.
    delete command;
    EXPECT_EQ(Alive(), 0) << "the inner command is not left behind";
}

TEST_F(CommandTest, CommandsRunInsideACommandBecomeItsChildren)
{
    struct Case
    {
        bool override;
        unsigned long expectedMask;
    };
    // The children report 0x20 and the outer command 0x01. Without override the masks combine to
    // 0x21; with it the outer mask stays 0x01.
    for (const Case& test : {Case{false, 0x21}, Case{true, 0x01}})
    {
        SCOPED_TRACE(test.override);
        gJournal.clear();
        auto* outer = new JournalCommand;
        outer->set_mask(0x01);
        outer->EnableOverrideMask(test.override);
        outer->onExecute = [](JournalCommand&)
        {
            // Once by class name and once by meta class: both ways must attach the new command to
            // the one that is executing.
            EXPECT_TRUE(AbstractCommand::Execute(GString("InnerCommand"), true));
            EXPECT_TRUE(AbstractCommand::Execute(InnerCommand::gMetaClass_, true));
        };
        EXPECT_TRUE(outer->Do());
        ASSERT_EQ(buffer.getCount(), 1) << "one undo step";
        EXPECT_EQ(buffer.get_command(0), outer);
        ASSERT_EQ(outer->getCount(), 2);
        EXPECT_EQ(outer->at(0)->getParent(), outer);
        EXPECT_EQ(outer->get_mask(), test.expectedMask);
        EXPECT_EQ(buffer.get_batch(), nullptr);

        const std::string first = static_cast<JournalCommand*>(outer->at(0))->label;
        const std::string second = static_cast<JournalCommand&>((*outer)[1]).label;
        // Clears the lines of the first run, so the journal holds the undo alone.
        gJournal.clear();
        buffer.Undo();
        // The outer command takes back its own step first, then its children, last one first.
        EXPECT_EQ(gJournal, (std::vector<std::string>{"undo " + outer->label, "undo " + second,
                                                      "undo " + first}));
        buffer.Redo();
        // Empties the buffer, as the next case expects exactly one entry again.
        buffer.flush();
    }
}

namespace
{
/// The masks of the children the next compound runs, in order.
std::vector<unsigned long> gChildMasks;
} // namespace

TEST_F(CommandTest, ACompoundRedrawsTheSelectionAloneOnlyWhileEachOfItsPartsDoes)
{
    // 0x80 redraws the selection alone; 0x04 to 0x20 and 0x100 the layers
    // and the scene.
    struct Case
    {
        unsigned long outer;
        std::vector<unsigned long> children;
        unsigned long expected;
    };
    // Masks are combined with OR, then 0x80 is dropped if any part redraws more without having
    // that bit. 0xBD with 0x3D gives 0xBD and ends as 0x3D; 0xBD with 0xA0 keeps the bit, as both
    // have it. A part such as 0x1000 redraws no view and does not count against it.
    const Case cases[] = {
        {0x2303D, {0x30BD}, 0x2303D}, // a deletion drops the selection
        {0, {0xBD, 0x3D}, 0x3D},      {0, {0x3D, 0xBD}, 0x3D},
        {0, {0xBD, 0xA0}, 0xBD},  // only selections
        {0x1000, {0xBD}, 0x10BD}, // the outer redraws no view
        {0x80, {0x1000}, 0x1080}, // nor does the child
        {0x100, {0x80}, 0x100},   // the whole scene
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.outer);
        // Handed over through a global, because the lambda below cannot capture the case.
        gChildMasks = test.children;
        auto* outer = new JournalCommand;
        outer->set_mask(test.outer);
        outer->onExecute = [](JournalCommand&)
        {
            for (const unsigned long mask : gChildMasks)
            {
                auto* child = new JournalCommand;
                child->set_mask(mask);
                // Run while the outer command executes, so it becomes a child and its mask enters
                // the outer one.
                EXPECT_TRUE(child->Do());
            }
        };
        EXPECT_TRUE(outer->Do());
        EXPECT_EQ(outer->get_mask(), test.expected);
        buffer.flush();
    }
}

TEST_F(CommandTest, NestedCommandsThatAreNotKeptAreDestroyed)
{
    // One nested command with undo off, one that fails: neither becomes a
    // child, and neither is left behind.
    auto* outer = new JournalCommand;
    outer->onExecute = [](JournalCommand&)
    {
        EXPECT_TRUE(AbstractCommand::Execute(GString("InnerCommand"), false));
        // 3 is odd, so the parameter is refused and the command never executes.
        EXPECT_FALSE(AbstractCommand::Execute(GString("ParameterCommand"), 3ul, true));
    };
    EXPECT_TRUE(outer->Do());
    EXPECT_EQ(outer->getCount(), 0);
    // Only the outer command is left, held by the buffer.
    EXPECT_EQ(Alive(), 1);
}

TEST_F(CommandTest, ExecuteByName)
{
    EXPECT_FALSE(AbstractCommand::Execute(GString("NoSuchCommandClass"), true));
    // Taken before the calls, since only an unchanged count shows that the type was checked
    // without building an object.
    const int built = NotACommand::built;
    EXPECT_FALSE(AbstractCommand::Execute(GString("NotACommand"), true));
    // The overload with a parameter must make the same check before it builds anything.
    EXPECT_FALSE(AbstractCommand::Execute(GString("NotACommand"), 2ul, true));
    EXPECT_EQ(NotACommand::built, built) << "nothing but commands is built";
    EXPECT_EQ(Alive(), 0);

    EXPECT_FALSE(AbstractCommand::Execute(GString("ParameterCommand"), 7ul, true));
    EXPECT_EQ(Alive(), 0) << "a refused parameter destroys the command at once";
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_TRUE(gJournal.empty());

    EXPECT_TRUE(AbstractCommand::Execute(GString("ParameterCommand"), 8ul, true));
    ASSERT_EQ(buffer.getCount(), 1);
    // The value arrived before the command ran and stays with the stored instance.
    EXPECT_EQ(static_cast<ParameterCommand*>(buffer.get_command(0))->value, 8ul);
}

TEST_F(CommandTest, ActivateRunsAFreshInstance)
{
    // Lives on the stack, so the buffer must never own it; activate therefore has to build a new
    // command to run and store.
    InnerCommand prototype;
    EXPECT_TRUE(prototype.activate());
    EXPECT_FALSE(prototype.isDone());
    ASSERT_EQ(buffer.getCount(), 1);
    EXPECT_NE(buffer.get_command(0), &prototype);
    EXPECT_TRUE(buffer.get_command(0)->isDone());
    EXPECT_EQ(prototype.GetHelpID(), 10031ul);
}

TEST_F(CommandTest, ChildrenAskedForTheirUserInterface)
{
    auto* command = new JournalCommand;
    auto* quiet = new JournalCommand;
    auto* asked = new JournalCommand;
    // This bit makes the parent pass UpdateUI on to the child; the child without it is skipped.
    asked->set_mask(AbstractCommand::kUpdateChildUI);
    command->insert(quiet);
    command->insert(asked);
    EXPECT_TRUE(command->UpdateUI());
    EXPECT_EQ(quiet->uiAsked, 0);
    EXPECT_EQ(asked->uiAsked, 1);
    // Owned undo data goes with the command.
    command->SetUndoData(std::malloc(16), true);
    // The command never ran, so no buffer owns it and the test deletes it, children included.
    delete command;
}
} // namespace
