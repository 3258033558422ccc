// Imported plant contents: the plants they take, the shared materials, the
// copy each rendering thread bends, the phase of each placement and the
// record of older versions.
#include "plugins/Greenfetch/PlantContents.h"
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantObject.h"

#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/terrain/Seedling.h"

#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A plant of one triangle with the named materials.
PyPlantObject* PlantOf(const std::vector<std::string>& names)
{
    auto* g = new PlantGeom();
    PlantVertex a, b, c;
    b.x = 1;
    c.y = 1;
    c.z = 1;
    g->vertices = {a, b, c};
    // Each name adds one object and one material, and all objects share the same triangle. Three
    // names give objects with materials 0, 1 and 2; an empty list gives a plant with neither
    // objects nor materials.
    for (size_t i = 0; i < names.size(); ++i)
    {
        PlantObj obj;
        obj.indices = {0, 1, 2};
        obj.material = int32_t(i);
        g->objs.push_back(obj);
        PlantMaterial m;
        m.name = names[i];
        g->materials.push_back(m);
    }
    auto* plant = new PyPlantObject();
    // The plant takes the geometry; the plant itself belongs to the caller.
    plant->set_geometry(g);
    return plant;
}

// Contents whose garden the tests fill with plain seedlings.
class TestPlantContents : public PyPlantContents
{
public:
    // Fills a new garden and swaps it in whole, so a second call replaces the seedlings instead of
    // adding to them.
    void plant_seedlings(int n)
    {
        auto garden = std::make_shared<Garden>(nullptr, this);
        for (int i = 0; i < n; ++i)
            garden->insertSeedling(new Seedling(this));
        swap_in_garden(std::move(garden));
    }
};

// Plant contents over samples stored in files.
struct PlantSet
{
    // Stores the sample in a file of its own and frees it on return, so the set has to load it
    // from there. A location and a box are inserted together, which keeps the two lists equally
    // long, and registering follows once both are in.
    GObjectPlace* add(PyPlantObject* sample)
    {
        std::unique_ptr<PyPlantObject> kept(sample);
        const std::string path = folder.file("plant" + std::to_string(count++) + ".obj");
        EXPECT_TRUE(GObjectPlace(path.c_str(), 1).put(sample));
        auto* place = new GObjectPlace(path.c_str(), 1);
        set.get_locations()->insert(place);
        set.get_boxes()->insert(new GBox());
        set.register_samples(true);
        return place;
    }
    // Declared before the set and therefore destroyed after it, so the sample files outlast the
    // contents that refer to them.
    mrvtest::ScratchFolder folder;
    int count = 0;
    TestPlantContents set;
};

std::vector<std::string> Names(int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("M" + std::to_string(i));
    return names;
}
} // namespace

TEST(PlantContents, DropRulesTakePlantsOnly)
{
    const GMetaClass* contents[] = {&PyPlantContents::gMetaClass_,
                                    &PyPlantArrayContents::gMetaClass_,
                                    &PyPlantClusterContents::gMetaClass_};
    const struct
    {
        const GMetaClass* dropped;
        bool accepted;
    } cases[] = {
        {&PyPlantObject::gMetaClass_, true},
        {&ProjectableMesh::gMetaClass_, false},
        {&Box3D::gMetaClass_, false},
    };
    for (const GMetaClass* into : contents)
        for (const auto& c : cases)
            EXPECT_EQ(Contents::CanContentsAcceptObject(into, c.dropped, true), c.accepted)
                << into->getName() << " " << c.dropped->getName();
}

TEST(PlantContents, APlantMustMatchTheSharedMaterials)
{
    PlantSet s;
    // The shared table is made from this sample, so five materials named M0 to M4 are what later
    // plants are measured against.
    s.add(PlantOf(Names(5)));
    s.set.create_common_items();
    ASSERT_NE(s.set.common_materials(), nullptr);
    ASSERT_EQ(s.set.common_materials()->getCount(), 5);
    {
        mrvtest::MessageBoxAnswer boxes(IDOK);
        // A wrong count is refused even though the box is answered with OK: the message informs
        // and offers no choice.
        std::unique_ptr<PyPlantObject> four(PlantOf(Names(4)));
        EXPECT_FALSE(s.set.check_object(GObjectPlace("other.obj", 1), four.get()));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.texts()[0], "Can not place object with\ndifferent number of materials!");
    }
    std::vector<std::string> names = Names(5);
    // The count still fits and only the name at index 3 differs, so this case becomes a question
    // and the answer decides.
    names[3] = "Other";
    std::unique_ptr<PyPlantObject> renamed(PlantOf(names));
    for (int answer : {IDOK, IDCANCEL})
    {
        mrvtest::MessageBoxAnswer boxes(answer);
        EXPECT_EQ(s.set.check_object(GObjectPlace("other.obj", 1), renamed.get()), answer == IDOK);
        EXPECT_EQ(boxes.count(), 1u);
    }
    {
        mrvtest::MessageBoxAnswer boxes(IDOK);
        // With no materials at all the plant gets a message of its own, not the one about a
        // different number.
        std::unique_ptr<PyPlantObject> bare(PlantOf({}));
        EXPECT_FALSE(s.set.check_object(GObjectPlace("other.obj", 1), bare.get()));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.texts()[0], "Can not place object without materials!");
    }
}

TEST(PlantContents, WithoutWindEveryThreadDrawsCopyZeroAndWithWindEachItsOwn)
{
    PyPlantContents set;
    rendertest::TestRenderer renderer(8, 8);
    // Two threads drawing at once.
    auto both = [&]
    {
        int seen[2] = {-1, -1};
        // Neither thread can end before both have their index. Without the meeting, one could
        // finish before the other starts, and the two would not be drawing at the same time.
        std::barrier met(2);
        auto ask = [&](int slot)
        {
            // Each thread writes only its own slot, and the slots are read after both joins, so no
            // lock is needed.
            seen[slot] = set.get_thread_idx(renderer, RendererType::SoftwarePixel);
            met.arrive_and_wait();
        };
        std::thread a(ask, 0), b(ask, 1);
        a.join();
        b.join();
        return std::pair<int, int>(seen[0], seen[1]);
    };
    EXPECT_EQ(both(), std::make_pair(0, 0));
    set.wind().setEnable(1);
    // OpenGL drawing stays with copy 0 even with the wind on.
    EXPECT_EQ(set.get_thread_idx(renderer, RendererType::OpenGL), 0);
    const auto copies = both();
    // With a single copy there is no second index to hand out, so the difference is checked only
    // when there are more.
    if (PyPlantContents::CopiesCount() > 1)
        EXPECT_NE(copies.first, copies.second);
    // The same thread keeps its copy.
    const int mine = set.get_thread_idx(renderer, RendererType::SoftwarePixel);
    EXPECT_EQ(set.get_thread_idx(renderer, RendererType::SoftwarePixel), mine);
}

TEST(PlantContents, EachPlacementSwaysWithItsShareOfTheMainPeriod)
{
    TestPlantContents set;
    set.plant_seedlings(10);
    set.wind().setEnable(1);
    std::unique_ptr<PyPlantObject> plant(PlantOf({"Bark"}));
    auto* wind = new PyPlantWind();
    plant->attach_modifier(wind);
    const Matrix3D kept = plant->get_loc_matr();
    // The first and last of ten seedlings: index 0 gives no offset, index 9 gives 9 * 0.1, or nine
    // tenths of the main period.
    for (int index : {0, 9})
    {
        set.apply_modifiers(plant.get(), Matrix3D::shift(Vector3D(5, 0, 0)), index);
        EXPECT_NEAR(wind->time_offset(), index * 0.1 * wind->main_period(), 1e-12) << index;
    }
    // The placement's matrix may be used during the call, but the plant's own must come back
    // unchanged, as one plant serves many placements.
    EXPECT_EQ(plant->get_loc_matr(), kept);
    // Without wind the placements are left alone.
    set.wind().setEnable(0);
    // A marker the calculation would not produce: index 3 with the wind on would give three tenths
    // of the period, so -1 surviving shows that nothing was set.
    wind->set_time_offset(-1);
    set.apply_modifiers(plant.get(), Matrix3D(), 3);
    EXPECT_EQ(wind->time_offset(), -1);
}

TEST(PlantContents, RecordsOlderThanTheTableTakeItFromTheFirstSample)
{
    PlantSet s;
    s.add(PlantOf(Names(3)));
    s.set.create_common_items();
    // The edit exists only in the shared table, while the stored sample still says M0. The label
    // therefore tells whether a table was read from the record or rebuilt from the sample.
    s.set.common_materials()->at(0)->set_label("Edited");
    s.set.wind().set_strength(0.5);
    ompstream out;
    out.writeStreamablePointer(&s.set, false);
    std::string bytes(out.buffer(), size_t(out.length()));
    {
        impstream in(bytes.data(), long(bytes.size()));
        std::unique_ptr<PyPlantContents> read(in.readPointer<PyPlantContents>());
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->common_materials(), nullptr);
        EXPECT_STREQ(read->common_materials()->at(0)->get_label().c_str(), "Edited");
        EXPECT_DOUBLE_EQ(read->wind().strength(), 0.5);
        EXPECT_FALSE(read->wind().isEnable());
    }
    // A record of version 1 ends after the wind: the table is made from
    // the first sample.
    ompstream old;
    // The old record is put together by hand in reading order: the version byte, the base class's
    // part, then the wind.
    old.writeByte(1);
    // The qualified name calls the base class's own writer; a virtual call would write the
    // current, longer record.
    s.set.ObjectSetContents::write(old);
    old.writeStreamable(&s.set.wind());
    impstream in(old.buffer(), old.length());
    // The record holds no class header, so the object is constructed for streaming first and then
    // reads its fields directly.
    PyPlantContents read(GStreamable::streamableInit);
    read.read(in);
    ASSERT_NE(read.common_materials(), nullptr);
    ASSERT_EQ(read.common_materials()->getCount(), 3);
    EXPECT_STREQ(read.common_materials()->at(0)->get_label().c_str(), "M0");
}

TEST(PlantContents, PlantsWearTheSharedTableWhileARenderingLasts)
{
    PlantSet s;
    s.add(PlantOf(Names(2)));
    s.set.create_common_items();
    // This is the cached plant that the set dresses and undresses, so its table can be watched
    // through this pointer. It is not freed here.
    auto* plant = g_cast<PyPlantObject>(
        ObjectSeedling::Cache.get(*s.set.get_locations()->at(0), &s.set, true));
    ASSERT_NE(plant, nullptr);
    // The checks compare table addresses, not contents: the plant must get back this very table
    // afterwards.
    MaterialsTable* own = plant->materials();
    rendertest::TestRenderer renderer(8, 8);
    // Line drawings keep the plants' own.
    s.set.set_common_materials(renderer, RendererType::Wireframe);
    EXPECT_EQ(plant->materials(), own);
    s.set.set_common_materials(renderer, RendererType::SoftwarePixel);
    EXPECT_EQ(plant->materials(), s.set.common_materials());
    s.set.set_old_materials();
    EXPECT_EQ(plant->materials(), own);
    // A plant that goes while it wears the shared table leaves it alone.
    s.set.set_common_materials(renderer, RendererType::SoftwarePixel);
    // The plant is removed between putting the shared table on and taking it off, so restoring
    // must cope with its absence and the shared table must keep both materials.
    s.set.remove_object(0);
    s.set.set_old_materials();
    EXPECT_EQ(s.set.common_materials()->getCount(), 2);
}

namespace
{
struct DropQuestions
{
    // Static because the question is a plain function with no object to count in; the constructor
    // sets it back to 0 for each use.
    static inline int asked = 0;
    static bool Answer(const GString&, const GString&, const GString&)
    {
        ++asked;
        return false;
    }
    // This initializer runs before the constructor body: it installs the refusing answer and keeps
    // the previous question, which the destructor puts back.
    ScriptConsent::Question before = ScriptConsent::SetQuestion(&Answer);
    DropQuestions()
    {
        asked = 0;
        RegistryManager::get().Initialize("Velmark", "GreenfetchTests");
        // A null key with a null value removes the whole section, so approvals kept from an
        // earlier run cannot answer in place of the question.
        RegistryManager::get().WriteProfileString(ScriptConsent::kSection, nullptr, nullptr);
    }
    ~DropQuestions() { ScriptConsent::SetQuestion(before); }
};
} // namespace

TEST(PlantContents, AnUntrustedPlantDroppedFromALibraryAsksAtTheDrop)
{
    DropQuestions questions;
    PyPlantContents set;
    std::unique_ptr<PyPlantObject> plant(PlantOf({"Bark"}));
    // A plant carrying a script nobody approved.
    const std::string script = "model = None  # never approved\n";
    // The script reaches the plant by way of the engine: it is set there first, and
    // save_plant_data then stores the engine's state in the plant.
    IPlantEngine* engine = thePlantEngine();
    engine->clear();
    engine->setScript(script.data(), unsigned(script.size()));
    plant->save_plant_data();
    plant->set_script_allowed(false);
    EXPECT_FALSE(set.check_object(GObjectPlace("library.odb", 1), plant.get()));
    // Exactly one question is expected. Its answer is no, so the drop fails and the plant stays
    // without permission.
    EXPECT_EQ(DropQuestions::asked, 1);
    EXPECT_FALSE(plant->script_allowed());
}
