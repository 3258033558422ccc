// The add and remove commands: every member moves its part into its owner
// and out again through do, undo and redo, owns the part exactly while it
// lies outside, never inserts twice after an undo that failed, numbers
// behaviours per class and puts a new mesh modifier first; a filter added
// by the command acts in the next A-buffer rendering; object places go
// into object sets with their boxes, and object sets hook into the scene
// while they lie in an area.
#include "app/commands/PropertyCommands.h"
#include "app/commands/tests/CommandTestScene.h"

#include "app/commands/CommandRefresh.h"

#include "base/GObjectPlace.h"
#include "gui/responders/GBehaviour.h"
#include "platform/program/TestSupport.h"
#include "render/ABE.h"
#include "render/A_Buffer.h"
#include "render/GRenderingFilter.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/terrain/ObjectSetContents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// A behaviour of a second class.
class OtherBehaviour : public GBehaviour
{
public:
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(OtherBehaviour, GBehaviour, &g_hAppModule)

namespace
{
/// An atmosphere element that halves the colour of every sample.
class HalvingElement : public ABF
{
public:
    HalvingElement() { Disable(false); }
    void modify(FilterLocalParameters& p) const override { p.output.color = p.output.color * 0.5f; }
};

/// A filter that acts inside the A-buffer through its element.
class HalvingFilter : public GRenderingFilter
{
public:
    HalvingFilter() { set_shadik(new HalvingElement); }
};

void Destroy(GObject* object)
{
    if (auto* s = g_cast<GStreamable>(object))
        GStreamable::destroy(s);
    else
        delete object;
}

/// One member of the family with an owner of its kind.
struct Member
{
    const char* name;
    std::function<AddRemovePropertyCommand*(bool add)> command;
    std::function<GObject*()> owner;
    std::function<GObject*()> part;
    /// Puts a part into the owner as the program does, for a remove.
    std::function<void(GObject* owner, GObject* part)> put;
    /// Whether the part lies in the owner (counted, so twice shows).
    std::function<int(GObject* owner, GObject* part)> count;
};

template <class C> std::function<AddRemovePropertyCommand*(bool)> Make()
{
    return [](bool add) { return new C(add); };
}

int InCollection(GObject* owner, GObject* part)
{
    auto* c = g_cast<GCollection>(owner);
    int n = 0;
    for (long i = 0; i < c->getCount(); ++i)
        n += c->at(i) == part;
    return n;
}

std::vector<Member> Members()
{
    auto collectionPut = [](GObject* o, GObject* p) { g_cast<GCollection>(o)->insert(p); };
    return {
        {"AddRemovePropertyCommand", Make<AddRemovePropertyCommand>(),
         [] { return new ContentsList; }, [] { return new Contents; }, collectionPut, InCollection},
        {"AddRemoveShaderCommand", Make<AddRemoveShaderCommand>(), [] { return new Shader; },
         [] { return new Shader(Shader::MappingShader); }, collectionPut, InCollection},
        {"ChangeMaterialsTableCommand", Make<ChangeMaterialsTableCommand>(),
         []
         {
             auto* table = new Shader;
             table->setDuplicates(true);
             return table;
         },
         [] { return new Shader; }, collectionPut, InCollection},
        {"AddRemoveAreaCommand", Make<AddRemoveAreaCommand>(), [] { return new AreaCollection; },
         [] { return new Area; }, collectionPut, InCollection},
        {"AddExternalModifierCommand", Make<AddExternalModifierCommand>(),
         [] { return new G3D_Object; }, [] { return new ExternalObjectModifier; },
         [](GObject* o, GObject* p)
         { g_cast<G3D_Object>(o)->attach_modifier(g_cast<ExternalObjectModifier>(p)); },
         [](GObject* o, GObject* p)
         {
             auto& list = g_cast<G3D_Object>(o)->get_modifiers();
             int n = 0;
             for (long i = 0; i < list.getCount(); ++i)
                 n += list.at(i) == p;
             return n;
         }},
        {"AddRemoveFilterCommand", Make<AddRemoveFilterCommand>(),
         [] { return new GRenderingFilterList; }, [] { return new HalvingFilter; },
         [](GObject* o, GObject* p)
         {
             g_cast<GCollection>(o)->insert(p);
             g_cast<GRenderingFilter>(p)->InsertShadik();
         },
         InCollection},
        {"AddRemoveContentsCommand", Make<AddRemoveContentsCommand>(), [] { return new Area; },
         [] { return new Contents; },
         [](GObject* o, GObject* p) { g_cast<Area>(o)->add_contents(g_cast<Contents>(p)); },
         [](GObject* o, GObject* p)
         { return InCollection(g_cast<Area>(o)->get_contents_list(), p); }},
        {"AddRemoveBehaviourCommand", Make<AddRemoveBehaviourCommand>(),
         [] { return new G3D_Object; }, [] { return new OtherBehaviour; },
         [](GObject* o, GObject* p)
         { g_cast<GResponder>(o)->attach_behaviour(g_cast<GBehaviour>(p)); },
         [](GObject* o, GObject* p)
         {
             int n = 0;
             for (GBehaviour* b = g_cast<GResponder>(o)->get_behaviours(); b; b = b->get_next())
                 n += b == p;
             return n;
         }},
        {"AddRemoveMaterialCommand", Make<AddRemoveMaterialCommand>(),
         [] { return new TextureContents; }, [] { return new Shader; },
         [](GObject* o, GObject* p)
         {
             auto* contents = g_cast<TextureContents>(o);
             Shader* first = contents->get_material();
             contents->set_material(g_cast<Shader>(p));
             GStreamable::destroy(first);
         },
         [](GObject* o, GObject* p)
         { return int(g_cast<TextureContents>(o)->get_material() == p); }},
    };
}

struct PropertyCommands : SceneFixture
{
};
} // namespace

TEST_F(PropertyCommands, EachMemberMovesItsPartAndOwnsItExactlyWhileItLiesOutside)
{
    // Steps after which the command is destroyed: where the part lies then
    // and whether it is still alive.
    struct Life
    {
        bool add;
        const char* steps; // d: do, u: undo, r: redo
        bool in, alive;
    };
    const Life lives[] = {
        {true, "", false, false},     {true, "d", true, true},    {true, "du", false, false},
        {true, "dur", true, true},    {false, "d", false, false}, {false, "du", true, true},
        {false, "dur", false, false},
    };
    for (const Member& m : Members())
        for (const Life& life : lives)
        {
            SCOPED_TRACE(std::string(m.name) + (life.add ? " add " : " remove ") + life.steps);
            GObject* owner = m.owner();
            GObject* part = m.part();
            GPointer watch(part);
            if (!life.add)
                m.put(owner, part);
            AddRemovePropertyCommand* command = m.command(life.add);
            EXPECT_EQ(command->getMetaClass()->getName(), std::string(m.name));
            command->set_object(owner);
            command->set_property(part);
            bool stored = false;
            for (const char* s = life.steps; *s; ++s)
            {
                if (*s == 'd')
                {
                    ASSERT_TRUE(command->Do());
                    stored = true;
                    EXPECT_EQ(m.count(owner, part), life.add ? 1 : 0);
                }
                else if (*s == 'u')
                {
                    undo.Undo();
                    EXPECT_EQ(m.count(owner, part), life.add ? 0 : 1);
                }
                else
                {
                    undo.Redo();
                    EXPECT_EQ(m.count(owner, part), life.add ? 1 : 0);
                }
            }
            if (stored)
                undo.flush(); // the buffer destroys the command
            else
                delete command;
            EXPECT_EQ(bool(watch), life.alive);
            if (watch)
                EXPECT_EQ(m.count(owner, part), life.in ? 1 : 0);
            Destroy(owner);
            EXPECT_FALSE(watch) << "the owner destroys what it holds";
        }
}

TEST_F(PropertyCommands, AGoneOwnerOrPartLeavesEverythingAndAFailedUndoNeverLeadsToASecondInsert)
{
    // An owner destroyed while the command waits.
    {
        auto* owner = new Shader;
        auto* part = new Shader(Shader::MappingShader);
        AddRemoveShaderCommand command(true);
        command.set_object(owner);
        command.set_property(part);
        ASSERT_TRUE(command.execute_command());
        GStreamable::destroy(owner); // and its child
        EXPECT_FALSE(command.Undo());
        EXPECT_FALSE(command.Redo());
    }
    // The modifier was taken over by another object: the undo of its add
    // reports success and leaves it; the redo must not attach it again.
    G3D_Object first, second;
    auto* modifier = new ExternalObjectModifier;
    AddExternalModifierCommand command(true);
    command.set_object(&first);
    command.set_property(modifier);
    ASSERT_TRUE(command.execute_command());
    modifier->attach_to_object(&second, 1);
    EXPECT_TRUE(command.Undo());
    EXPECT_TRUE(command.is_in_place());
    EXPECT_EQ(command.get_last_result(), AddRemovePropertyCommand::kFailed);
    EXPECT_TRUE(command.Redo());
    EXPECT_EQ(first.get_modifiers().getCount(), 1);
    EXPECT_EQ(modifier->get_owner(), &second);
    modifier->attach_to_object(&first, 1);
    // Wrong kinds of owner or part are refused.
    AddRemoveAreaCommand wrong(true);
    Shader notAnArea;
    wrong.set_object(&first);
    wrong.set_property(&notAnArea);
    EXPECT_FALSE(wrong.execute_command());
    wrong.set_property(nullptr);
    EXPECT_FALSE(wrong.execute_command());
}

TEST_F(PropertyCommands, BehavioursAreNumberedPerClassAndANewMeshModifierComesFirst)
{
    G3D_Object object;
    // Behaviours already on the object: (class, number, priority).
    auto* a = new MeshModifierBehaviour;
    a->set_priority(3.0);
    a->set_value(1);
    auto* b = new MeshModifierBehaviour;
    b->set_priority(-2.0);
    b->set_value(4);
    auto* other = new OtherBehaviour;
    other->set_value(7);
    struct Case
    {
        GBehaviour* added;
        uint32_t number;
        double priority; // of a mesh modifier
    };
    auto* plain = new GBehaviour;
    auto* secondPlain = new GBehaviour;
    auto* firstModifier = new MeshModifierBehaviour;
    auto* secondModifier = new MeshModifierBehaviour;
    // An object without behaviours: number 1, priority -1.
    G3D_Object bare;
    {
        AddRemoveBehaviourCommand command(true);
        command.set_object(&bare);
        command.set_property(firstModifier);
        ASSERT_TRUE(command.execute_command());
        EXPECT_EQ(firstModifier->get_value(), 1u);
        EXPECT_DOUBLE_EQ(firstModifier->get_priority(), -1.0);
    }
    object.attach_behaviour(a);
    object.attach_behaviour(other);
    object.attach_behaviour(b);
    const Case cases[] = {
        {plain, 1, 0},           // the first of its class, whatever others are there
        {secondPlain, 2, 0},     // the second of its class
        {secondModifier, 5, -3}, // after numbers 1 and 4; before 3.0 and -2.0
    };
    std::vector<std::unique_ptr<AddRemoveBehaviourCommand>> commands;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        commands.push_back(std::make_unique<AddRemoveBehaviourCommand>(true));
        commands.back()->set_object(&object);
        commands.back()->set_property(c.added);
        ASSERT_TRUE(commands.back()->execute_command());
        EXPECT_EQ(c.added->get_owner(), &object);
        EXPECT_EQ(c.added->get_value(), c.number);
        if (auto* m = g_cast<MeshModifierBehaviour>(c.added))
            EXPECT_DOUBLE_EQ(m->get_priority(), c.priority);
    }
    // Worked out again on a redo: with the modifier of -3.0 gone and one of
    // -5.0 come, it takes -6.0.
    AddRemoveBehaviourCommand& last = *commands.back();
    ASSERT_TRUE(last.Undo());
    EXPECT_EQ(secondModifier->get_owner(), nullptr);
    b->set_priority(-5.0);
    ASSERT_TRUE(last.Redo());
    EXPECT_DOUBLE_EQ(secondModifier->get_priority(), -6.0);
    commands.clear();
}

TEST_F(PropertyCommands, AFilterAddedByTheCommandActsInTheNextABufferRendering)
{
    GRenderingFilterList filters;
    auto* filter = new HalvingFilter;
    A_Buffer picture(2, 2);
    picture.set_fill(GFColor(1, 0.5f, 0.25f), 1.0f, 10.0f);
    auto red = [&picture]
    {
        float opacity = 0;
        return picture.Look(picture.getPixelInfo(1, 1), 1, 1, opacity).red;
    };
    ASSERT_FLOAT_EQ(red(), 1.0f);
    auto* command = new AddRemoveFilterCommand(true);
    command->set_object(&filters);
    command->set_property(filter);
    ASSERT_TRUE(command->Do());
    EXPECT_FLOAT_EQ(red(), 0.5f);
    undo.Undo();
    EXPECT_FLOAT_EQ(red(), 1.0f);
    undo.Redo();
    EXPECT_FLOAT_EQ(red(), 0.5f);
    // Removing it takes it out of the rendering too.
    auto* remove = new AddRemoveFilterCommand(false);
    remove->set_object(&filters);
    remove->set_property(filter);
    ASSERT_TRUE(remove->Do());
    EXPECT_FLOAT_EQ(red(), 1.0f);
    undo.Undo();
    EXPECT_FLOAT_EQ(red(), 0.5f);
    undo.flush();
}

TEST_F(PropertyCommands, GlobalShadersNameTheirListAfterwardsAndMaterialsAreNeverLost)
{
    // A post-process shader: the command points at the list it went into.
    auto* shader = new Shader(Shader::PostProcessShader);
    auto* add = new AddRemoveGlobalShaderCommand(true);
    add->set_property(shader);
    ASSERT_TRUE(add->Do());
    EXPECT_EQ(add->get_object(), Shader::GetPostprocessShaders());
    EXPECT_TRUE(Shader::IsGlobalShader(shader));
    undo.Undo();
    EXPECT_FALSE(Shader::IsGlobalShader(shader));
    undo.Redo();
    EXPECT_TRUE(Shader::IsGlobalShader(shader));
    undo.flush();
    Shader::SetPostprocessShaders(nullptr); // destroys it with the list

    // A pre-process one while no post-process list exists: no object, so
    // its undo fails and the shader stays the list's.
    auto* pre = new Shader(Shader::PreProcessShader);
    GPointer watch(pre);
    {
        AddRemoveGlobalShaderCommand command(true);
        command.set_property(pre);
        ASSERT_TRUE(command.execute_command());
        EXPECT_EQ(command.get_object(), nullptr);
        EXPECT_FALSE(command.Undo());
    }
    EXPECT_TRUE(watch);
    Shader::SetPreprocessShaders(nullptr);

    // A material replaced by the command comes back with the undo; one
    // the contents do not hold is not removed.
    TextureContents contents;
    Shader* own = contents.get_material();
    ASSERT_NE(own, nullptr);
    GPointer ownWatch(own);
    auto* material = new Shader;
    Shader stranger;
    auto* replace = new AddRemoveMaterialCommand(true);
    replace->set_object(&contents);
    replace->set_property(material);
    ASSERT_TRUE(replace->Do());
    EXPECT_EQ(contents.get_material(), material);
    undo.Undo();
    EXPECT_EQ(contents.get_material(), own);
    undo.Redo();
    undo.flush(); // the replaced material goes with the command
    EXPECT_FALSE(ownWatch);
    AddRemoveMaterialCommand removeStranger(false);
    removeStranger.set_object(&contents);
    removeStranger.set_property(&stranger);
    EXPECT_FALSE(removeStranger.execute_command());
    EXPECT_EQ(contents.get_material(), material);
    removeStranger.set_property(nullptr);
}

namespace
{
/// An object set that counts the rebuilds of what its samples share.
class CountingSet : public ObjectSetContents
{
public:
    void create_common_items() override { ++rebuilds; }
    int rebuilds = 0;
};

/// The editors' entry, answering which object's subtrees were asked for.
struct SubtreeSpy : CommandRefreshTarget
{
    bool refresh(unsigned long, AbstractCommand*) override { return true; }
    bool refresh_subtrees_of(const void* object) override
    {
        asked.push_back(object);
        return true;
    }
    std::vector<const void*> asked;
};

/// Box files of a given height in a scratch folder.
struct SampleFolder
{
    GObjectPlace box(const std::string& name, double height)
    {
        const std::string path = folder.file(name);
        Box3D box(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, height),
                  RGB_Color(1, 2, 3));
        GObjectPlace place(path.c_str(), 1);
        EXPECT_TRUE(place.put(&box));
        return place;
    }
    mrvtest::ScratchFolder folder;
};

int SamplesAt(ObjectSetContents& set, const GObjectPlace& place)
{
    int n = 0;
    for (long i = 0; i < set.get_locations()->getCount(); ++i)
        n += *set.get_locations()->at(i) == place;
    return n;
}
} // namespace

TEST_F(PropertyCommands, ObjectPlacesGoIntoAnObjectSetWithTheirBoxesAndComeOutAsClones)
{
    SampleFolder files;
    const GObjectPlace tall = files.box("tall.box", 4.0), flat = files.box("flat.box", 0.5);
    CountingSet set;
    auto addPlace = [&](const GObjectPlace& place)
    {
        auto* command = new AddRemoveObjectPlaceCommand(true);
        command->set_object(&set);
        command->set_property(new GObjectPlace(place));
        return command;
    };
    // The first sample rebuilds what the samples share, the second not;
    // each place's box shares its index and is the sample's own.
    AddRemoveObjectPlaceCommand* first = addPlace(tall);
    GPointer outside(first->get_property());
    ASSERT_TRUE(first->Do());
    EXPECT_FALSE(outside) << "the command let its own place go";
    EXPECT_EQ(set.rebuilds, 1);
    EXPECT_EQ(first->get_last_result(), 0);
    ASSERT_TRUE(addPlace(flat)->Do());
    EXPECT_EQ(set.rebuilds, 1);
    ASSERT_EQ(set.nSamples(), 2);
    EXPECT_EQ(set.get_boxes()->getCount(), 2);
    EXPECT_TRUE(*set.get_locations()->at(1) == flat);
    EXPECT_DOUBLE_EQ(set.bounding_box_for(0).getZlen(), 4.0);
    EXPECT_DOUBLE_EQ(set.bounding_box_for(1).getZlen(), 0.5);
    EXPECT_TRUE(set.was_changed());
    EXPECT_TRUE(set.get_dirty());
    // Undoing the second while the first stays rebuilds again; the clone
    // outside is the command's and the set's copy is gone.
    GPointer inSet(set.get_locations()->at(1));
    undo.Undo();
    EXPECT_FALSE(inSet);
    EXPECT_EQ(set.rebuilds, 2);
    EXPECT_EQ(SamplesAt(set, flat), 0);
    EXPECT_EQ(set.get_boxes()->getCount(), 1);
    EXPECT_DOUBLE_EQ(set.bounding_box_for(0).getZlen(), 4.0);
    // Redo puts one copy back, never two.
    undo.Redo();
    EXPECT_EQ(SamplesAt(set, flat), 1);
    EXPECT_DOUBLE_EQ(set.bounding_box_for(1).getZlen(), 0.5);
    // Undoing both: removing the last sample rebuilds nothing.
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(set.nSamples(), 0);
    EXPECT_EQ(set.get_boxes()->getCount(), 0);
    EXPECT_EQ(set.rebuilds, 3);
    EXPECT_EQ(ObjectSeedling::Cache.get_data(tall, &set), nullptr) << "the cache let it go";
    undo.flush(); // the clones go with their commands (sanitizer build)
}

TEST_F(PropertyCommands, AnObjectPlaceThatGivesNoSampleChangesNothing)
{
    CountingSet set;
    const GObjectPlace missing("/no/such/folder/rock.box", 1);
    AddRemoveObjectPlaceCommand command(true);
    command.set_object(&set);
    command.set_property(new GObjectPlace(missing));
    EXPECT_FALSE(command.execute_command());
    EXPECT_EQ(command.get_last_result(), AddRemovePropertyCommand::kFailed);
    EXPECT_EQ(set.nSamples(), 0);
    EXPECT_EQ(set.get_boxes()->getCount(), 0);
    EXPECT_EQ(set.rebuilds, 0);
    EXPECT_EQ(ObjectSeedling::Cache.get_data(missing, &set), nullptr);
    // A place the set does not hold is not removed; other owners fail.
    AddRemoveObjectPlaceCommand stranger(false);
    stranger.set_object(&set);
    stranger.set_property(new GObjectPlace(missing));
    EXPECT_FALSE(stranger.execute_command());
    TextureContents texture;
    AddRemoveObjectPlaceCommand wrongOwner(true);
    wrongOwner.set_object(&texture);
    wrongOwner.set_property(new GObjectPlace(missing));
    EXPECT_FALSE(wrongOwner.execute_command());
}

TEST_F(PropertyCommands, AnObjectPlaceCommandRefreshesOnlyTheEditorsOfItsSet)
{
    SampleFolder files;
    const GObjectPlace tall = files.box("tall.box", 4.0);
    SubtreeSpy spy;
    CommandRefreshTarget* before = CommandRefresh::Register(CommandRefresh::PropertiesEditor, &spy);
    CountingSet set;
    auto* command = new AddRemoveObjectPlaceCommand(true);
    command->set_object(&set);
    command->set_property(new GObjectPlace(tall));
    EXPECT_TRUE(command->Do());
    CommandRefresh::Register(CommandRefresh::PropertiesEditor, before);
    EXPECT_EQ(spy.asked, std::vector<const void*>{&set});
    EXPECT_EQ(command->get_mask(), 0ul);
    undo.Undo(); // the sample leaves the cache with the set's copy
    undo.flush();
}

TEST_F(PropertyCommands, AnObjectSetHooksIntoTheSceneWhileItLiesInAnArea)
{
    // A set in its area has its samples registered with the cache; the
    // contents command takes them out with the set and back with it.
    const GObjectPlace sample("/no/such/folder/fern.box", 1);
    Area area;
    auto* set = new ObjectSetContents;
    set->get_locations()->insert(new GObjectPlace(sample));
    set->get_boxes()->insert(new GBox);
    set->register_samples(false);
    area.add_contents(set);
    auto* command = new AddRemoveContentsCommand(false);
    command->set_object(&area);
    command->set_property(set);
    ASSERT_TRUE(command->Do());
    EXPECT_EQ(ObjectSeedling::Cache.get_data(sample, set), nullptr);
    undo.Undo();
    EXPECT_NE(ObjectSeedling::Cache.get_data(sample, set), nullptr);
    undo.Redo();
    EXPECT_EQ(ObjectSeedling::Cache.get_data(sample, set), nullptr);
    undo.flush(); // the command destroys the set it took out
}

TEST_F(PropertyCommands, TheShaderCollectionCommandIsNotOfTheFamily)
{
    // The material editor tells the family by its cast.
    SetShadersCollectionCommand set;
    AddRemoveShaderCommand shader;
    EXPECT_EQ(g_cast<AddRemovePropertyCommand>(&set), nullptr);
    EXPECT_NE(g_cast<AddRemovePropertyCommand>(&shader), nullptr);
    EXPECT_NE(g_cast<GeneralCommand>(&set), nullptr);
}
