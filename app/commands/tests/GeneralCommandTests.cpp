// The command bases: what each bit of an update mask refreshes (the editors'
// entries and the view ports), compound commands refreshing once with their
// children's masks, and the keys that commands set in animate and
// manual-key mode and take back on undo.
#include "app/commands/CommandRefresh.h"
#include "app/commands/G3DObjectGeneralCommand.h"
#include "app/commands/GeneralCommand.h"
#include "app/commands/tests/CommandTestScene.h"

#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// Notes each refresh it gets into a log shared by all entries.
struct RefreshSpy : CommandRefreshTarget
{
    RefreshSpy(const char* n, std::vector<std::string>& l) : name(n), log(l) {}
    bool refresh(unsigned long, AbstractCommand*) override
    {
        log.push_back(name);
        return shown;
    }
    bool owns(const AbstractCommand& command) override { return &command == owned; }
    const char* name;
    std::vector<std::string>& log;
    bool shown = true;
    const AbstractCommand* owned = nullptr;
};

/// Every entry spied on while it lives.
struct Spies
{
    Spies()
    {
        const char* names[] = {"tree", "properties", "painter", "curves", "canvas", "material"};
        for (int e = 0; e < CommandRefresh::EntryCount; ++e)
        {
            spies.push_back(std::make_unique<RefreshSpy>(names[e], log));
            before.push_back(
                CommandRefresh::Register(CommandRefresh::Entry(e), spies.back().get()));
        }
    }
    ~Spies()
    {
        for (int e = 0; e < CommandRefresh::EntryCount; ++e)
            CommandRefresh::Register(CommandRefresh::Entry(e), before[size_t(e)]);
    }
    RefreshSpy& operator[](CommandRefresh::Entry e) { return *spies[size_t(e)]; }
    std::string Take()
    {
        std::string line;
        for (const std::string& n : log)
            line += (line.empty() ? "" : " ") + n;
        log.clear();
        return line;
    }
    std::vector<std::string> log;
    std::vector<std::unique_ptr<RefreshSpy>> spies;
    std::vector<CommandRefreshTarget*> before;
};

/// A command of a given mask that notes its own UpdateUI calls.
class MaskCommand : public GeneralCommand
{
public:
    explicit MaskCommand(unsigned long bits = 0) { set_mask(bits); }
    bool UpdateUI() override
    {
        ++updates;
        return GeneralCommand::UpdateUI();
    }
    int updates = 0;
    APP_ACTION_FRAME()
};

/// Moves an object; its position track is keyed.
class ShiftCommand : public GeneralAnimationCommand
{
public:
    ShiftCommand() = default;
    ShiftCommand(G3D_Object& o, const Vector3D& to) : object(&o), from(o.get_shift_vector()), to(to)
    {
        insert_track(o.get_position_track());
    }
    bool execute_command() override
    {
        object->set_shift_vector(to);
        return true;
    }
    bool Undo() override
    {
        object->set_shift_vector(from);
        return GeneralAnimationCommand::Undo();
    }
    bool Redo() override
    {
        object->set_shift_vector(to);
        return GeneralAnimationCommand::Redo();
    }
    G3D_Object* object = nullptr;
    Vector3D from, to;
    APP_ACTION_FRAME()
};
} // namespace

APP_ACTION_IMPLEMENT(MaskCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(ShiftCommand, GeneralAnimationCommand)

namespace
{
/// Two view ports in wire frame, waiting for nothing.
struct UpdateMasks : SceneFixture
{
    UpdateMasks()
    {
        for (int type : {WorldViewPort::WVP_Top, WorldViewPort::WVP_Front})
            if (GProjection* frame = Open(type))
                if (WorldViewPort* port = frame->get_viewport())
                {
                    port->set_renderer_type(RendererType::Wireframe);
                    port->need_redraw_scene(false);
                    ports.push_back(port);
                }
    }
    /// Per port: the mask it was asked to draw, or "-" when not asked.
    std::string Redrawn()
    {
        std::string line;
        for (size_t i = 0; i < ports.size(); ++i)
        {
            const int n = ports[i]->redraw_requests();
            line +=
                (i ? " " : "") + (n == requests[i] ? std::string("-")
                                                   : std::to_string(ports[i]->last_redraw_mask()));
            requests[i] = n;
        }
        return line;
    }
    std::vector<WorldViewPort*> ports;
    int requests[2] = {0, 0};
};
} // namespace

TEST_F(UpdateMasks, EachBitRefreshesItsEditorsAndViewPortsInOrder)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* active = WorldViewPort::GetFirst();
    ASSERT_EQ(active, ports[1]);
    Spies spies;
    Redrawn();
    const struct
    {
        unsigned long mask;
        const char* editors;
        const char* viewports; // top, front (the active one)
    } cases[] = {
        {0, "", "- -"},
        {0x1000, "tree painter curves", "- -"}, // no drawing bit for the view ports
        {0x2000, "properties curves", "- -"},
        {0x4000, "properties", "- -"},
        {0x6000, "properties curves", "- -"},
        {0x10000, "painter", "- -"},
        {0x20000, "curves", "- -"},
        {0x40000, "canvas", "- -"},
        {0x80000, "material", "- -"},
        {0x29, "", "41 41"},
        {0x30, "", "- 48"},
        {0x70, "", "- 112"},
        {0x303D, "tree properties painter curves", "12349 12349"},
        {0x10000101, "", "268435713 268435713"},
    };
    for (const auto& c : cases)
    {
        GeneralCommand::update_ui(c.mask, nullptr);
        EXPECT_EQ(spies.Take(), c.editors) << std::hex << c.mask;
        EXPECT_EQ(Redrawn(), c.viewports) << std::hex << c.mask;
    }

    // A command of the material editor refreshes it in place of the
    // property editor, once; a hidden material editor is asked twice.
    MaskCommand ofMaterial;
    spies[CommandRefresh::MaterialEditor].owned = &ofMaterial;
    GeneralCommand::update_ui(0x2000, &ofMaterial);
    EXPECT_EQ(spies.Take(), "material curves");
    GeneralCommand::update_ui(0x10000, &ofMaterial);
    EXPECT_EQ(spies.Take(), "painter material");
    spies[CommandRefresh::MaterialEditor].shown = false;
    GeneralCommand::update_ui(0x4000, &ofMaterial);
    EXPECT_EQ(spies.Take(), "material material");
    // Other commands keep the property editor.
    MaskCommand plain;
    GeneralCommand::update_ui(0x4000, &plain);
    EXPECT_EQ(spies.Take(), "properties");
    Redrawn();

    // Without an entry nothing is asked.
    CommandRefresh::Register(CommandRefresh::PropertiesEditor, nullptr);
    GeneralCommand::update_ui(0x6000, &plain);
    EXPECT_EQ(spies.Take(), "curves");
}

TEST_F(UpdateMasks, ACompoundCommandRefreshesOnceWithItsChildrensMasks)
{
    ASSERT_EQ(ports.size(), 2u);
    Spies spies;
    Redrawn();
    auto* group = new GeneralCommand;
    auto* tree = new MaskCommand(0x1000 | GeneralCommand::OwnUpdateUI);
    auto* views = new MaskCommand(0x29);
    group->insert(tree);
    group->insert(views);
    ASSERT_TRUE(group->Do());
    EXPECT_EQ(group->get_mask(), 0x10001029ul);
    EXPECT_EQ(spies.Take(), "tree painter curves");
    EXPECT_EQ(Redrawn(), "268439593 268439593");
    EXPECT_EQ(tree->updates, 1);
    // Inside the group a child refreshes nothing of its own.
    EXPECT_FALSE(tree->update_ui());
    EXPECT_EQ(spies.Take(), "");

    // One undo step; undo and redo refresh once each.
    EXPECT_EQ(undo.getCount(), 1);
    undo.Undo();
    EXPECT_EQ(spies.Take(), "tree painter curves");
    EXPECT_EQ(Redrawn(), "268439593 268439593");
    undo.Redo();
    EXPECT_EQ(spies.Take(), "tree painter curves");
    EXPECT_EQ(tree->updates, 3);
}

// ---------------------------------------------------------------- automatic keys

namespace
{
/// A controller of its own, installed while the fixture lives, and an
/// object without keys at the origin.
struct AutomaticKeys : ::testing::Test
{
    AutomaticKeys() : before(MovieController::Get()) { MovieController::Set(&controller); }
    ~AutomaticKeys() override
    {
        undo.flush();
        UndoBuffer::Set(undoBefore);
        MovieController::Set(before);
    }
    GAnimationTrack& Track() { return object->get_position_track(); }
    Vector3D KeyAt(long frame)
    {
        auto* key = static_cast<GVector3DAnimatableParameter*>(Track().get_key(frame));
        return key ? key->value : Vector3D(-1, -1, -1);
    }
    /// The frames of the track's keys.
    std::string Keys()
    {
        std::string line;
        for (long i = 0; i < Track().getCount(); ++i)
            line += (i ? " " : "") + std::to_string(Track().key_at(i)->frame);
        return line;
    }
    bool Shift(const Vector3D& to)
    {
        auto* command = new ShiftCommand(*object, to);
        return command->Do();
    }

    MovieController* before;
    MovieController controller;
    UndoBuffer undo;
    UndoBuffer* undoBefore = UndoBuffer::Set(&undo);
    std::unique_ptr<G3D_Object, GStreamableDestroyer> object{new G3D_Object};
};
} // namespace

TEST_F(AutomaticKeys, AnimateModeKeysTheFrameAndFrameZeroAndUndoTakesBothBack)
{
    controller.setAnimate(true);
    controller.setCurrentFrame(30, GAnimationTrack::first_field);
    ASSERT_TRUE(Shift(Vector3D(5, 0, 0)));
    EXPECT_EQ(Keys(), "0 30");
    EXPECT_EQ(KeyAt(30), Vector3D(5, 0, 0));
    undo.Undo();
    EXPECT_EQ(Keys(), "");
    EXPECT_EQ(object->get_shift_vector(), Vector3D(0, 0, 0));
    undo.Redo();
    EXPECT_EQ(Keys(), "0 30");
    EXPECT_EQ(KeyAt(30), Vector3D(5, 0, 0));

    // A key that was there is refreshed, and set again from the restored
    // value on undo; frame 0 gets no second key.
    controller.setCurrentFrame(30, GAnimationTrack::first_field);
    ASSERT_TRUE(Shift(Vector3D(7, 0, 0)));
    EXPECT_EQ(Keys(), "0 30");
    EXPECT_EQ(KeyAt(30), Vector3D(7, 0, 0));
    undo.Undo();
    EXPECT_EQ(Keys(), "0 30");
    EXPECT_EQ(KeyAt(30), Vector3D(5, 0, 0));
}

TEST_F(AutomaticKeys, AtFrameZeroOneKey)
{
    controller.setAnimate(true);
    ASSERT_TRUE(Shift(Vector3D(0, 2, 0)));
    EXPECT_EQ(Keys(), "0");
    EXPECT_EQ(KeyAt(0), Vector3D(0, 2, 0));
    undo.Undo();
    EXPECT_EQ(Keys(), "");
}

TEST_F(AutomaticKeys, ManualKeyModeKeysOnlyTracksKeyedAtTheFrame)
{
    controller.setManualKey(true);
    controller.setCurrentFrame(30, GAnimationTrack::first_field);
    ShiftCommand unkeyed(*object, Vector3D(1, 0, 0));
    EXPECT_EQ(unkeyed.track_count(), 0);
    ASSERT_TRUE(Shift(Vector3D(1, 0, 0)));
    EXPECT_EQ(Keys(), "");

    Track().insert_key(new GVector3DAnimatableParameter(30, Vector3D(1, 0, 0)));
    ASSERT_TRUE(Shift(Vector3D(3, 0, 0)));
    EXPECT_EQ(Keys(), "30");
    EXPECT_EQ(KeyAt(30), Vector3D(3, 0, 0));
}

TEST_F(AutomaticKeys, WithoutAnAnimatingControllerNoKeyIsSet)
{
    // Neither mode, then no controller at all.
    for (MovieController* c : {&controller, static_cast<MovieController*>(nullptr)})
    {
        MovieController::Set(c);
        auto* command = new ShiftCommand(*object, Vector3D(9, 9, 9));
        EXPECT_EQ(command->get_frame(), -1);
        EXPECT_EQ(command->track_count(), 1);
        ASSERT_TRUE(command->Do());
        EXPECT_EQ(command->track_count(), 0);
        EXPECT_EQ(Keys(), "");
    }
}

TEST(AutomaticKeyTracks, DisabledTracksAreLeftOutAndRemovingTakesTheLastEntry)
{
    std::unique_ptr<G3D_Object, GStreamableDestroyer> object(new G3D_Object);
    GeneralAnimationCommand command;
    GAnimationTrack& position = object->get_position_track();
    GAnimationTrack& matrix = object->get_rot_scale_track();
    command.insert_track(position);
    command.insert_track(matrix);
    command.insert_track(position);
    EXPECT_EQ(command.track_count(), 3);
    command.remove_track(position);
    command.remove_track(position);
    command.remove_track(position); // none left
    EXPECT_EQ(command.track_count(), 1);
    command.clear_track_list();
    EXPECT_EQ(command.track_count(), 0);
    command.remove_track(matrix); // no list
}

// ---------------------------------------------------------------- one object

TEST(ObjectCommand, HoldsItsObjectWeaklyAndTellsItsItem)
{
    G3DObjectGeneralCommand command;
    EXPECT_EQ(command.get_cmd_mask() & G3DObjectGeneralCommand::kTellObject, 1ul);
    auto* object = new G3D_Object;
    command.set_object(object);
    EXPECT_EQ(command.get_object(), object);
    object->enableSmartPointers(false);
    EXPECT_EQ(command.get_object(), nullptr);
    object->enableSmartPointers(true);
    EXPECT_EQ(command.get_object(), object);
    GStreamable::destroy(object);
    EXPECT_EQ(command.get_object(), nullptr);
    command.set_object(nullptr);
    EXPECT_EQ(command.get_object(), nullptr);
}
