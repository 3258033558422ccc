// The cache of sample objects: registrations, records per owner, the
// stand-in of a missing file, units changes, and loads that do not stall
// each other.
#include "base/GObjectPlace.h"
#include "base/GSUSInfo.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/terrain/ObjectCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

namespace
{
/// Two owners, as two object sets are.
struct Owner : GObject
{
};

/// Scratch folder with box files, the working folder while it lives.
struct Samples
{
    Samples() : before(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder.path());
    }
    ~Samples() { std::filesystem::current_path(before); }
    /// A box file; its edge along z is `height`.
    GObjectPlace box(const std::string& name, double height)
    {
        GObjectPlace place(folder.file(name).c_str(), 1);
        Box3D box(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, height),
                  RGB_Color(1, 2, 3));
        EXPECT_TRUE(place.put(&box));
        return place;
    }
    mrvtest::ScratchFolder folder;
    std::filesystem::path before;
};

double HeightOf(G3D_Object* object)
{
    auto* box = dynamic_cast<Box3D*>(object);
    return box ? box->bounding_box().getZlen() : -1;
}
} // namespace

TEST(ObjectCache, RecordsCountRegistrationsPerPlaceAndOwner)
{
    Samples samples;
    const GObjectPlace rock = samples.box("rock.box", 2);
    Owner one, two;
    ObjectCache cache;
    cache.registrate(rock, &one);
    cache.registrate(rock, &one);
    cache.registrate(rock, &two);
    EXPECT_EQ(cache.count(), 2);
    G3D_Object* object = cache.get(rock, &one, true);
    EXPECT_EQ(HeightOf(object), 2);
    // The other owner's record holds its own copy, read on demand only.
    EXPECT_EQ(cache.get(rock, &two, false), nullptr);
    EXPECT_NE(cache.get(rock, &two, true), object);

    cache.free_object_at(rock, &one);
    ASSERT_NE(cache.get_data(rock, &one), nullptr);
    EXPECT_EQ(cache.get_data(rock, &one)->loadedObject(), object);
    cache.free_object_at(rock, &one);
    EXPECT_EQ(cache.get_data(rock, &one), nullptr);
    EXPECT_EQ(cache.count(), 1);

    // Auxiliary copies load on demand and go together.
    EXPECT_NE(cache.get(rock, &two, false, 3), nullptr);
    EXPECT_EQ(cache.count(), 2);
    cache.free_aux_objects(&two);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_NE(cache.get_data(rock, &two, 0), nullptr);
}

TEST(ObjectCache, AMissingFileIsLookedForUnderItsNameAsAStandIn)
{
    Samples samples;
    samples.box("fern.3oz", 5);
    Owner owner;
    mrvtest::MessageBoxAnswer answers(IDNO);
    ObjectData::b_show_warning = true;
    struct Case
    {
        const char* what;
        const char* path;
        double height; // -1: nothing read
        size_t boxes;  // asked about so far
    };
    const Case cases[] = {
        {"found under the stand-in's name", "/no/such/folder/fern.obj", 5, 0},
        {"an extension longer than three letters", "/no/such/folder/fern.mesh", -1, 1},
        // The first "No" stops the question.
        {"nothing of that name", "/no/such/folder/moss.obj", -1, 1},
    };
    ObjectCache cache;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const GObjectPlace place(c.path, 1);
        EXPECT_EQ(HeightOf(cache.get(place, &owner, true)), c.height);
        EXPECT_EQ(answers.boxes().size(), c.boxes);
    }
    ASSERT_FALSE(answers.boxes().empty());
    EXPECT_NE(answers.texts()[0].find("Can't find: \n"), std::string::npos);
    EXPECT_NE(answers.texts()[0].find("fern.mesh"), std::string::npos);
    // The record keeps the stand-in's place.
    EXPECT_EQ(cache.get_data(GObjectPlace(cases[0].path, 1), &owner), nullptr);
    EXPECT_NE(cache.get_data(GObjectPlace(samples.folder.file("fern.3oz").c_str(), 1), &owner),
              nullptr);
    EXPECT_FALSE(ObjectData::b_show_warning.load());
    ObjectData::b_show_warning = true;
}

TEST(ObjectCache, AFileOfAnotherClassIsRefusedAndMarksTheRecordFailed)
{
    Samples samples;
    GObjectPlace place(samples.folder.file("conditions.obj").c_str(), 1);
    PlacingConditions conditions;
    ASSERT_TRUE(place.put(&conditions));
    Owner owner;
    ObjectCache cache;
    EXPECT_EQ(cache.get(place, &owner, true), nullptr);
    ASSERT_NE(cache.get_data(place, &owner), nullptr);
    EXPECT_TRUE(cache.get_data(place, &owner)->loadFailed());
    EXPECT_NE(MsgBox::GetStatusInfo(MsgBox::InformationLine).find("Invalid contents of"), -1);
}

TEST(ObjectCache, AChangeOfUnitsFreesEveryObjectAndTheNextGetReadsItAgain)
{
    Samples samples;
    const GObjectPlace rock = samples.box("rock.box", 2);
    const GObjectPlace stone = samples.box("stone.box", 3);
    Owner owner;
    ObjectCache cache;
    cache.registrate(rock, &owner);
    cache.registrate(stone, &owner);
    ASSERT_NE(cache.get(rock, &owner, true), nullptr);
    ASSERT_NE(cache.get(stone, &owner, true), nullptr);

    const GSUSInfo::SUSInfo before = GSUSInfo::GetInfo();
    SUSUnit::Unit unit;
    double ratio;
    bool convert;
    GSUSInfo::GetInfo(unit, ratio, convert);
    GSUSInfo::SetInfo(unit, ratio * 2, convert);
    EXPECT_EQ(cache.get_data(rock, &owner)->loadedObject(), nullptr);
    EXPECT_EQ(cache.get_data(stone, &owner)->loadedObject(), nullptr);
    GSUSInfo::SetInfo(before);
    // Still registered, read again.
    EXPECT_EQ(cache.get_data(rock, &owner)->getCount(), 1);
    EXPECT_EQ(HeightOf(cache.get(rock, &owner, true)), 2);
}

TEST(ObjectCacheThreads, ALoadThatRaisesAMessageDoesNotStallAnotherThreadsGet)
{
    Samples samples;
    const GObjectPlace rock = samples.box("rock.box", 2);
    Owner owner;
    ObjectCache cache;
    mrvtest::Latch answered;
    std::atomic<bool> asking{false}, stalled{false};
    mrvtest::MessageBoxAnswer answers(
        [&](const mrvtest::MessageBoxSeen&)
        {
            asking = true;
            // Let go after the bound only when the other get never came.
            stalled = !answered.wait();
            return IDYES;
        });
    ObjectData::b_show_warning = true;
    std::thread missing([&]
                        { cache.get(GObjectPlace("/no/such/folder/moss.box", 1), &owner, true); });
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return asking.load(); }));
    // While the other thread's load waits on its message, this one reads.
    EXPECT_EQ(HeightOf(cache.get(rock, &owner, true)), 2);
    answered.open();
    missing.join();
    EXPECT_FALSE(stalled.load());
    EXPECT_EQ(cache.count(), 2);
}
