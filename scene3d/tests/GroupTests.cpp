// Groups, object lists, insert checks (also those that change the
// children) and the list tools (the trees of a list among them); the
// record of a large tree.
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include "scene3d/G3D_Scene.h"
#include "scene3d/module/Scene3DMeta.h"

#include <gtest/gtest.h>

#include <set>

using namespace scenetest;

namespace
{
// A scene made current for the test's life.
struct SceneFixture : ::testing::Test
{
    // The constructor body runs after the scene member is built and the destructor body before it
    // is torn down, so the current-scene pointer never outlives the scene. Static calls such as
    // FreeLabel depend on it.
    SceneFixture() { G3D_Object::SetScene(&scene); }
    ~SceneFixture() override { G3D_Object::SetScene(nullptr); }
    Tree<G3D_Scene> scene;
};

// Counts its destructions.
class Counted : public G3D_Group
{
public:
    ~Counted() override { ++destroyed; }
    static int destroyed;
};
int Counted::destroyed = 0;

// Each frame gets a rotation, an uneven scale and a position that all follow from t. Frame 100
// with phase 0.3 makes t = 1.3: scale (2.3, 1, 0.675), position (13, -3.9, 1.69). Keep t above -1
// and below 4, or a scale factor reaches zero or turns negative.
void AddKeys(G3D_Object& o, std::initializer_list<long> frames, double phase)
{
    for (long f : frames)
    {
        const double t = double(f) * 0.01 + phase;
        o.get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(
            f, Matrix3D::rot(Vector3D(std::sin(t), 1, 0.5).normalized(), 2 * t) *
                   Matrix3D::scale(1 + t, 1, 1 - t / 4)));
        o.get_position_track().insert_key(
            new GVector3DAnimatableParameter(f, Vector3D(10 * t, -3 * t, t * t)));
    }
}

// Where the object's own points land in the world at a frame.
std::vector<Vector3D> WorldPoints(G3D_Object* o, long frame)
{
    // An affine map is fixed by its images of the origin and one point on each axis, so two
    // matrices that agree on these four points are the same placement.
    const Matrix3D g = G3DTools::MakeGlobalForFrame(o, frame);
    return {g * Vector3D(0, 0, 0), g * Vector3D(1, 0, 0), g * Vector3D(0, 2, 0),
            g * Vector3D(0, 0, -3)};
}
} // namespace

using GroupTools = SceneFixture;

// The group has a key at 40 that r lacks and the holder only has 0 and 100, so the three tracks
// don't line up. Placement is compared at r's own five key frames and at the current frame.
TEST_F(GroupTools, MergingKeepsTheAnimatedWorldPlacementAtEveryKey)
{
    auto* group = new G3D_Group;
    auto* holder = new G3D_Group;
    auto* r = new G3D_Object;
    scene.insert(group);
    scene.insert(holder);
    holder->insert(r);
    scene.set_loc_matr(Matrix3D::shift(Vector3D(1, 2, 3)));
    group->set_center(Vector3D(0.5, 0.5, 0.5));
    AddKeys(*group, {0, 40, 100}, 0.3);
    holder->set_center(Vector3D(0, 0, 0));
    AddKeys(*holder, {0, 100}, -0.2);
    r->set_center(Vector3D(0.2, 0.1, 0));
    AddKeys(*r, {0, 25, 50, 75, 100}, 0.7);
    // Frame 33 lies between keys, so the current matrices are interpolated ones. All three objects
    // must be there before make_global is read, because r's world placement is taken through its
    // parents.
    group->go_to_frame(33, GAnimationTrack::first_field);
    holder->go_to_frame(33, GAnimationTrack::first_field);
    r->go_to_frame(33, GAnimationTrack::first_field);
    const Matrix3D worldNow = r->make_global();

    const long keys[] = {0, 25, 50, 75, 100};
    std::vector<std::vector<Vector3D>> before;
    for (long f : keys)
        before.push_back(WorldPoints(r, f));

    G3D_Object_List list;
    list.insert(r);
    G3DTools::MergeListIntoGroup(group, list);
    ASSERT_EQ(r->get_owner(), group);
    EXPECT_EQ(holder->getCount(), 0);
    EXPECT_LT(MaxDifference(r->make_global(), worldNow), 1e-9);
    for (size_t i = 0; i < std::size(keys); ++i)
    {
        const std::vector<Vector3D> after = WorldPoints(r, keys[i]);
        for (size_t p = 0; p < after.size(); ++p)
            EXPECT_LT(Distance(after[p], before[i][p]), 1e-9) << keys[i] << " " << p;
    }
    // Back up to the scene root, in place.
    G3DTools::UnmergeList(list);
    // r started under holder and ends directly under the scene: unmerging doesn't return it to its
    // former parent. The points are again held to those taken before the merge.
    EXPECT_EQ(r->get_owner(), &scene);
    for (size_t i = 0; i < std::size(keys); ++i)
    {
        const std::vector<Vector3D> after = WorldPoints(r, keys[i]);
        for (size_t p = 0; p < after.size(); ++p)
            EXPECT_LT(Distance(after[p], before[i][p]), 1e-9) << keys[i] << " " << p;
    }
}

// The list names the harmless object first and the offending one second. If each entry were
// checked only as it was moved, other would already have left the scene when outer is refused, so
// the whole list must be checked before the first move.
TEST_F(GroupTools, MergingIntoItselfOrADescendantIsRefusedWithoutChange)
{
    auto* outer = new G3D_Group;
    auto* inner = new G3D_Group;
    auto* other = new G3D_Object;
    scene.insert(outer);
    scene.insert(other);
    outer->insert(inner);
    outer->set_loc_matr(Matrix3D::shift(Vector3D(5, 0, 0)));
    const Matrix3D outerMatrix = outer->get_loc_matr();
    const Matrix3D otherMatrix = other->get_loc_matr();
    // The first pass merges outer into itself, the second into its own child; either would close a
    // ring of owners. The second pass relies on the first having changed nothing.
    for (G3D_Object* target : {static_cast<G3D_Object*>(outer), static_cast<G3D_Object*>(inner)})
    {
        G3D_Object_List list;
        list.insert(other);
        list.insert(outer);
        try
        {
            G3DTools::MergeListIntoGroup(target, list);
            ADD_FAILURE() << "merged";
        }
        catch (const CantInsertObjectIntoGroup_Exception& e)
        {
            EXPECT_EQ(e.object(), outer);
            EXPECT_EQ(e.group(), target);
        }
        EXPECT_EQ(other->get_owner(), &scene);
        EXPECT_EQ(outer->get_owner(), &scene);
        EXPECT_EQ(inner->get_owner(), outer);
        EXPECT_EQ(outer->get_loc_matr(), outerMatrix);
        EXPECT_EQ(other->get_loc_matr(), otherMatrix);
    }
}

TEST_F(GroupTools, MergedObjectsGoToTheFrontLastListedFirst)
{
    auto* group = new G3D_Group;
    auto* a = new G3D_Object;
    auto* b = new G3D_Object;
    scene.insert(group);
    scene.insert(a);
    scene.insert(b);
    G3D_Object_List list;
    list.insert(a);
    list.insert(b);
    // Entries are taken in list order and each goes to the front of the group: a gives [a], then b
    // gives [b, a].
    G3DTools::MergeListIntoGroup(group, list);
    ASSERT_EQ(group->getCount(), 2);
    EXPECT_EQ(group->at(0), b);
    EXPECT_EQ(group->at(1), a);
    // A copied list doesn't own its entries, so it can go out of scope while the group still holds
    // a and b.
    G3D_Object_List copy(list);
    EXPECT_EQ(copy.getCount(), 2);
    EXPECT_FALSE(copy.isOwner());
}

// Destroying a parent also destroys its child, so a list naming both must not destroy the child a
// second time, whichever of the two comes first.
TEST_F(GroupTools, DeleteListDestroysEachObjectOnce)
{
    for (bool parentFirst : {true, false})
    {
        Counted::destroyed = 0;
        auto* parent = new Counted;
        auto* child = new Counted;
        auto* keep = new Counted;
        scene.insert(parent);
        scene.insert(keep);
        parent->insert(child);
        G3D_Object_List list;
        list.insert(parentFirst ? parent : child);
        list.insert(parentFirst ? child : parent);
        // The scene is a member of the fixture and must survive being listed; the call leaves it
        // in place and shown.
        list.insert(&scene);
        G3DTools::DeleteList(list);
        EXPECT_EQ(Counted::destroyed, 2) << parentFirst;
        EXPECT_EQ(scene.getCount(), 1);
        EXPECT_TRUE(scene.is_shown());
        // Empties the scene for the second pass. This raises the counter to 3, which the reset at
        // the top of the loop takes back.
        GStreamable::destroy(keep);
    }
}

TEST_F(GroupTools, TheTreesOfAListHoldEveryObjectOnceEachBeforeTheObjectsBelowIt)
{
    // a holds b and c, b holds d; e stands alone. The list names c before
    // a, and b twice.
    G3D_Object* o[5];
    for (int i = 0; i < 5; ++i)
    {
        o[i] = new G3D_Group;
        o[i]->set_label(std::string(1, char('a' + i)).c_str());
    }
    scene.insert(o[0]);
    scene.insert(o[4]);
    o[0]->insert_before(o[1], nullptr);
    o[0]->insert_before(o[2], nullptr);
    o[1]->insert_before(o[3], nullptr);
    G3D_Object_List list;
    // c is listed first and so leads; a then brings in b and d but not c again, and the entries
    // for b add nothing, which leaves only e.
    for (int i : {2, 0, 1, 4, 1})
        list.insert(o[i]);
    const G3D_Object_List trees = G3DTools::CollectTrees(list);
    std::string order;
    for (long i = 0; i < trees.getCount(); ++i)
        order += trees.at(i)->get_label();
    EXPECT_EQ(order, "cabde");
}

TEST_F(GroupTools, HidingListsAndTheirComplement)
{
    auto* a = new G3D_Object;
    auto* b = new G3D_Object;
    auto* c = new G3D_Object;
    scene.insert(a);
    scene.insert(b);
    scene.insert(c);
    c->hide();
    G3D_Object_List list;
    list.insert(a);
    G3DTools::HideList(list, false);
    EXPECT_FALSE(a->is_shown());
    EXPECT_TRUE(b->is_shown());
    EXPECT_FALSE(c->is_shown());
    // With true, objects outside the list are shown as well, which brings c back.
    G3DTools::HideList(list, true);
    EXPECT_FALSE(a->is_shown());
    EXPECT_TRUE(c->is_shown());
    // a is hidden and b and c are shown both before and after this call, so it doesn't simply flip
    // the flag of each object.
    G3DTools::InvertHideState(list);
    EXPECT_TRUE(b->is_shown() && c->is_shown());
    EXPECT_FALSE(a->is_shown());
    G3DTools::ShowList(list);
    EXPECT_TRUE(a->is_shown());
}

namespace
{
class RefuseGroups : public G3D_InsertChecker
{
public:
    RefuseGroups() : G3D_InsertChecker("no groups") {}
    // Refuses groups and classes derived from them, since isKindOf also holds for a base class.
    // The count lets a test see whether an earlier checker's refusal kept this one from being
    // asked.
    bool can_insert(const G3D_Object*, const GMetaClass* c) override
    {
        ++asked;
        return !c->isKindOf(G3D_Group::gMetaClass_);
    }
    int asked = 0;
};
} // namespace

// A new object's label is numbered from the labels the scene holds: the
// first free number from 1, wherever in the tree the others stand.
TEST_F(GroupTools, ANewLabelIsNumberedFromTheScenesOwn)
{
    EXPECT_STREQ(G3D_Scene::FreeLabel("Lake").c_str(), "Lake 1");
    auto* group = new G3D_Group;
    scene.insert(group);
    auto* second = new G3D_Object;
    second->set_label("Lake 2");
    group->insert(second);
    EXPECT_STREQ(G3D_Scene::FreeLabel("Lake").c_str(), "Lake 1");
    auto* first = new G3D_Object;
    first->set_label("Lake 1");
    scene.insert(first);
    // 1 and 2 are now taken, one directly under the scene and the other inside the group, so the
    // search has to go down the tree to arrive at 3.
    EXPECT_STREQ(G3D_Scene::FreeLabel("Lake").c_str(), "Lake 3");
    EXPECT_STREQ(G3D_Scene::FreeLabel("Moon").c_str(), "Moon 1");
}

// The registry exists just as long as some checker does. The first check also needs that no
// checker is alive from elsewhere in the program.
TEST(InsertChecker, RefusesUntilTheLastCheckerGoes)
{
    EXPECT_FALSE(G3D_InsertChecker::RegistryExists());
    Tree<G3D_Group> parent;
    {
        RefuseGroups first;
        RefuseGroups second;
        EXPECT_TRUE(G3D_InsertChecker::RegistryExists());
        auto* g = new G3D_Group;
        EXPECT_FALSE(parent.insert(g));
        // Checkers are asked in the order they were built and the first refusal ends the round, so
        // second is not reached until an insertion passes first.
        EXPECT_EQ(first.asked, 1);
        EXPECT_EQ(second.asked, 0);
        // A refused insertion doesn't take ownership, so the caller still has to destroy the
        // object.
        GStreamable::destroy(g);
        EXPECT_TRUE(parent.insert(new G3D_Object));
        EXPECT_EQ(second.asked, 1);
        EXPECT_FALSE(parent.can_insert(&G3D_Scene::gMetaClass_));
        EXPECT_FALSE(parent.can_insert(&GCollection::gMetaClass_));
    }
    EXPECT_FALSE(G3D_InsertChecker::RegistryExists());
    EXPECT_TRUE(parent.insert(new G3D_Group));
    EXPECT_FALSE(parent.insert(nullptr));
}

namespace
{
/// Takes the named child out of its parent when asked about an insertion,
/// as a checker replacing an old object with the new one does.
class ReplaceChecker : public G3D_InsertChecker
{
public:
    explicit ReplaceChecker(G3D_Object* leaving) : G3D_InsertChecker("replace"), leaving(leaving) {}
    bool pre_insert(G3D_Object* parent, G3D_Object*) override
    {
        // Once leaving has been removed its owner is no longer parent, so a further call does
        // nothing. The removed object isn't destroyed here; that is left to the code that set up
        // the checker.
        if (leaving && leaving->get_owner() == parent)
            parent->remove(leaving);
        return true;
    }
    G3D_Object* leaving;
};
} // namespace

// The position is given as a child that is gone by the time the checks are over, so insert_before
// must not count on old still being under the parent after them.
TEST(InsertChecker, AnInsertionBeforeTheChildTheChecksTakeOutStillTakesPlace)
{
    Tree<G3D_Group> parent;
    auto* old = new G3D_Object;
    auto* kept = new G3D_Object;
    parent.insert(kept);
    parent.insert(old); // the first child now
    ASSERT_EQ(parent.at(0), old);
    auto* fresh = new G3D_Object;
    {
        ReplaceChecker replace(old);
        EXPECT_TRUE(parent.insert_before(fresh, old));
    }
    EXPECT_EQ(fresh->get_owner(), &parent);
    EXPECT_EQ(old->get_owner(), nullptr);
    EXPECT_EQ(parent.getCount(), 2);
    GStreamable::destroy(old);
}

TEST(GroupIterators, ChildrenAndTraversal)
{
    Tree<G3D_Group> root;
    auto* a = new G3D_Group;
    auto* b = new G3D_Object;
    auto* a1 = new G3D_Object;
    // b goes in first and a in front of it, which makes the child order a, b.
    root.insert(b);
    root.insert(a);
    a->insert(a1);
    std::vector<G3D_Object*> seen;
    for (G3D_Object_Iterator i(&root); i(); ++i)
        seen.push_back(i.object());
    EXPECT_EQ(seen, (std::vector<G3D_Object*>{a, b}));
    seen.clear();
    for (G3D_Object_ReverseIterator i(&root); i(); --i)
        seen.push_back(i.object());
    EXPECT_EQ(seen, (std::vector<G3D_Object*>{b, a}));
    seen.clear();
    // With true a group is reported before its children; with false a is passed over but still
    // descended into, so a1 appears. The root itself is reported in neither case.
    for (G3D_Object_Traverser t(&root, true); t(); ++t)
        seen.push_back(t.object());
    EXPECT_EQ(seen, (std::vector<G3D_Object*>{a, a1, b}));
    seen.clear();
    for (G3D_Object_Traverser t(&root, false); t(); ++t)
        seen.push_back(t.object());
    EXPECT_EQ(seen, (std::vector<G3D_Object*>{a1, b}));
}

// --- records ---------------------------------------------------------------------------------

namespace
{
// Writes a group record of version 2: the old matrix, children only
// because groups always read them.
class Version2Group : public G3D_Group
{
public:
    Version2Group() = default;
    explicit Version2Group(StreamableInit init) : G3D_Group(init) {}
    // The sixteen floats go out from element 15 down to element 0: ones on the diagonal (0, 5, 10,
    // 15), a 7 in element 3 and zeros elsewhere. The children come after the matrix.
    void write(opstream& os) override
    {
        old_write(os);
        os.writeByte(2);
        for (int i = 15; i >= 0; --i)
            os << float(i == 0 || i == 5 || i == 10 || i == 15 ? 1 : i == 3 ? 7 : 0);
        write_subobjects(os);
    }
    G_DECLARE_META()
};
} // namespace
G3D_IMPLEMENT_ANIMATABLE_META(Version2Group, G3D_Group, &::G3DStreamBuilder<Version2Group>)

TEST(GroupRecord, Version2GroupReadsItsChildren)
{
    Tree<Version2Group> old;
    old.insert(new G3D_Object);
    old.insert(new G3D_Group);
    storedfiles::KeepRecord("G3D_Group-v2", "G3D_Group", [&](opstream& os) { old.write(os); });
    std::unique_ptr<G3D_Object, void (*)(G3D_Object*)> back(
        ReadRecord(WriteRecord(old)), [](G3D_Object* p) { GStreamable::destroy(p); });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getCount(), 2);
    // Element 3 of the written matrix is the x shift. Had the floats been read in rising order,
    // the 7 would land in element 12 instead.
    EXPECT_EQ(back->get_loc_matr().get_shift(), Vector3D(7, 0, 0));
    EXPECT_TRUE(back->center_is_automatic());
}

namespace
{
void Build(G3D_Group& g, int depth, int& made, std::vector<unsigned long>& uids)
{
    // The divisors below share no common factor, so the features also meet: object 21 has keys and
    // a label, 77 has keys and a modifier. The middle key lies in 10 to 29, so the frames always
    // rise.
    auto note = [&](G3D_Object* o)
    {
        ++made;
        uids.push_back(o->uid());
        o->set_loc_matr(Matrix3D::shift(Vector3D(made, -made, 0.5 * made)) *
                        Matrix3D::rot(Vector3D(0, 0, 1), 0.01 * made));
        if (made % 7 == 0)
            AddKeys(*o, {0, 10 + made % 20, 90}, 0.001 * made);
        if (made % 11 == 0)
            o->attach_modifier(new CountingModifier);
        if (made % 13 == 0)
            o->set_center(Vector3D(made, 0, 1));
        if (made % 3 == 0)
            o->set_label(("object " + std::to_string(made)).c_str());
    };
    // Each group at depths 0 to 3 gets four child groups, 340 in all, and each at depth 4 gets
    // leaves. The leaf limit is worked out anew on every turn while made grows, yet it comes to
    // two leaves from an even made and three from an odd one. From 5, the limits are 3, 2, 3, 2
    // against i = 0 to 3, which stops with made at 8. There are 717 leaves, so made ends at 1058
    // with the root.
    if (depth < 4)
        for (int i = 0; i < 4; ++i)
        {
            auto* child = new G3D_Group;
            g.insert(child);
            note(child);
            Build(*child, depth + 1, made, uids);
        }
    else
        for (int i = 0; i < 2 + made % 2; ++i)
        {
            auto* leaf = new G3D_Object;
            g.insert(leaf);
            note(leaf);
        }
}

// Counts o and everything below it. Repeated ids fall together in the set, so a set size equal to
// the count means that each object has its own id.
int CountTree(G3D_Object* o, std::set<unsigned long>& uids)
{
    uids.insert(o->uid());
    int n = 1;
    for (long i = 0; i < o->getCount(); ++i)
        n += CountTree(o->at(i), uids);
    return n;
}
} // namespace

TEST(GroupRecord, ALargeTreeComesBackByteForByte)
{
    Tree<G3D_Group> root;
    // Starts at 1 to count the root, which Build doesn't note.
    int made = 1;
    std::vector<unsigned long> uids{root.uid()};
    Build(root, 0, made, uids);
    // Five levels of groups (the root and four below it) and the leaves.
    ASSERT_GE(made, 1000);
    ASSERT_LT(made, 1100);
    // Taken after the tree is built and before the reading, so ids above it were given out by the
    // reading.
    const unsigned long highest = G3D_Object::IdCounter();
    const std::string bytes = WriteRecord(root);
    std::unique_ptr<G3D_Object, void (*)(G3D_Object*)> back(ReadRecord(bytes), [](G3D_Object* p)
                                                            { GStreamable::destroy(p); });
    ASSERT_TRUE(back);
    std::set<unsigned long> fresh;
    EXPECT_EQ(CountTree(back.get(), fresh), made);
    EXPECT_EQ(fresh.size(), size_t(made));
    EXPECT_GT(*fresh.begin(), highest);
    // The two trees have different ids, so this also requires that the bytes don't depend on them.
    EXPECT_EQ(WriteRecord(*back), bytes);
}

// A group of more children than a word counts is written whole: every child
// comes back, each in its place.
TEST(GroupRecord, MoreChildrenThanAWordCountsComeBackInTheirPlaces)
{
    const long kChildren = 70000; // a word counts 65,535
    Tree<G3D_Group> root;
    for (long i = 0; i < kChildren; ++i)
    {
        auto* leaf = new G3D_Object;
        if (i % 25000 == 0)
            leaf->set_label(("child " + std::to_string(i)).c_str());
        ASSERT_TRUE(root.insert(leaf)) << i;
    }
    ASSERT_EQ(root.getCount(), kChildren);
    const std::string bytes = WriteRecord(root);
    std::unique_ptr<G3D_Object, void (*)(G3D_Object*)> back(ReadRecord(bytes), [](G3D_Object* p)
                                                            { GStreamable::destroy(p); });
    ASSERT_TRUE(back);
    ASSERT_EQ(back->getCount(), kChildren);
    // Visits the labelled children 0, 25000 and 50000, which stand at 69999, 44999 and 19999.
    for (long i = 0; i < kChildren; i += 25000)
    {
        // Each child went in front of the ones before it.
        const G3D_Object* child = back->at(kChildren - 1 - i);
        // A std::string can't be built from a null pointer, so this must stop the test first.
        ASSERT_NE(child->get_label(), nullptr) << i;
        EXPECT_EQ(std::string(child->get_label()), "child " + std::to_string(i));
    }
}

TEST_F(GroupTools, RenderingListAllowsByMaskStateAndOwnership)
{
    auto* listed = new G3D_Group;
    auto* child = new G3D_Object;
    auto* other = new G3D_Object;
    scene.insert(listed);
    scene.insert(other);
    listed->insert(child);
    G3D_ObjectListToRender list;
    list.insert(listed);

    struct Case
    {
        unsigned long mask;
        bool always, visible;
        bool listed, child, other;
    };
    // A mask of 1 also admits objects below a listed one, and 2 admits hidden ones; 3 does both.
    // With always set, visibility is ignored but membership still counts, so other is refused in
    // every row.
    const Case cases[] = {
        {0, false, true, true, false, false},   {1, false, true, true, true, false},
        {0, false, false, false, false, false}, {2, false, false, true, false, false},
        {3, false, false, true, true, false},   {1, true, false, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "mask " << c.mask << " always " << c.always << " visible " << c.visible);
        list.mask(c.mask);
        // The cast gives the braced list the single element type it needs. Setting the flag on all
        // three for every case keeps a row from inheriting the state of the one before.
        for (G3D_Object* o : {static_cast<G3D_Object*>(listed), child, other})
            o->set_state(0x1000, c.visible);
        EXPECT_EQ(list.allow_object_to_draw(listed, c.always), c.listed);
        EXPECT_EQ(list.allow_object_to_draw(child, c.always), c.child);
        EXPECT_EQ(list.allow_object_to_draw(other, c.always), c.other);
        EXPECT_FALSE(list.allow_object_to_draw(nullptr, true));
    }

    // A copy keeps the objects and the mask, and dropping it leaves them.
    {
        G3D_ObjectListToRender copy(list);
        EXPECT_EQ(copy.mask(), list.mask());
        EXPECT_TRUE(copy.allow_object_to_draw(child, true));
    }
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_EQ(listed->get_owner(), &scene);
}

TEST(GroupRecord, ARepairedPlacementIsStoredAsItIs)
{
    // A column scaled below the least scale is repaired once; the repaired
    // placement must then come back unchanged at every later reading.
    int drifting = 0;
    for (int i = 0; i < 200; ++i)
    {
        const Vector3D axis = Vector3D(1, 0.3 * i, 0.01 * i * i).normalized();
        const double angle = 0.037 * i;
        // Two sizes of near-flat column, 1e-12 for odd i and 0.7e-9 for even i, are each tried at
        // a hundred rotations.
        const double tiny = (i % 2) ? 1e-12 : 0.7e-9;
        G3D_Group* group = new G3D_Group;
        group->set_loc_matr(Matrix3D::rot(axis, angle) * Matrix3D::scale(1, tiny, 3));
        const std::string first = WriteRecord(*group);
        GStreamable::destroy(group);
        G3D_Object* back = ReadRecord(first);
        ASSERT_TRUE(back);
        if (WriteRecord(*back) != first)
            ++drifting;
        GStreamable::destroy(back);
    }
    EXPECT_EQ(drifting, 0);
}
