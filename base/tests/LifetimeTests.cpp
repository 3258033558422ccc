#include "base/tests/TestObjects.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records its shut-down and its destruction; may condemn or delete others
// when it dies.
class TMortal : public GStreamable
{
public:
    explicit TMortal(std::vector<int>* log, int id) : m_log(log), m_id(id) {}
    ~TMortal() override
    {
        m_log->push_back(m_id);
        if (condemnOnDeath)
            condemnOnDeath->condemn();
        delete deleteOnDeath;
    }
    void shut_down() override { ++shutDowns; }

    TMortal* condemnOnDeath = nullptr;
    TMortal* deleteOnDeath = nullptr;
    int shutDowns = 0;

private:
    std::vector<int>* m_log;
    int m_id;
};
} // namespace

TEST(WeakPointers, ReadNullOnceTheObjectIsGone)
{
    TNode* node = new TNode(1);
    GPointer p(node);
    GPointer copy = p;
    TGPointer<TNode> typed(node);
    GPointer later;
    later = node;
    EXPECT_EQ(p.get(), node);
    EXPECT_EQ(copy, p);
    EXPECT_EQ(typed->value, 1);
    delete node;
    EXPECT_EQ(p.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(later.get(), nullptr);
    EXPECT_FALSE(typed);
    EXPECT_TRUE(p.expired());
    EXPECT_FALSE(GPointer().expired());

    // Copies of an object are other objects.
    TNode a(2);
    GPointer toA(&a);
    {
        TNode b(a);
        EXPECT_EQ(toA.get(), &a);
    }
    EXPECT_EQ(toA.get(), &a);
}

TEST(WeakPointers, SwitchedOffAndOnAgain)
{
    TNode node(1);
    TGPointer<TNode> p(&node);
    node.enableSmartPointers(false);
    EXPECT_EQ(p.get(), nullptr);
    TGPointer<TNode> made(&node); // made while off
    EXPECT_EQ(made.get(), nullptr);
    node.enableSmartPointers(true);
    EXPECT_EQ(p.get(), &node);
    EXPECT_EQ(made.get(), &node);
}

TEST(SuspendedDestruction, CondemnedObjectsDieAtDestroyAll)
{
    ASSERT_FALSE(SuspendedDestruction::IsEnabled()); // until the application starts
    SuspendedDestruction::Enable(true);
    std::vector<int> log;
    TMortal* a = new TMortal(&log, 1);
    TMortal* b = new TMortal(&log, 2);
    TMortal* c = new TMortal(&log, 3);
    TMortal* d = new TMortal(&log, 4);
    TMortal* e = new TMortal(&log, 5);
    GPointer watch(a);
    a->condemn();
    a->condemn(); // once only
    b->condemn();
    c->condemn();
    EXPECT_EQ(SuspendedDestruction::Count(), 3);
    EXPECT_TRUE(a->isCondemned());
    EXPECT_EQ(watch.get(), a); // alive until the idle pass
    a->condemnOnDeath = d;     // joins this pass
    b->deleteOnDeath = c;      // leaves the queue before its turn
    delete e;                  // never condemned
    log.clear();
    SuspendedDestruction::DestroyAll();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(SuspendedDestruction::Count(), 0);
    EXPECT_EQ(watch.get(), nullptr);

    // Switching off destroys what waits.
    (new TMortal(&log, 6))->condemn();
    EXPECT_EQ(log.size(), 4u);
    SuspendedDestruction::Enable(false);
    EXPECT_EQ(log.back(), 6);
}

TEST(SuspendedDestruction, WhileOffCondemnDestroysAtOnce)
{
    std::vector<int> log;
    ASSERT_FALSE(SuspendedDestruction::IsEnabled());
    TMortal* m = new TMortal(&log, 9);
    m->condemn();
    EXPECT_EQ(log, std::vector<int>{9});

    // Persistent objects go through GStreamable::destroy: shut_down first.
    struct Probe : GStreamable
    {
        int* shut;
        explicit Probe(int* s) : shut(s) {}
        void shut_down() override { ++*shut; }
    };
    int shut = 0;
    SuspendedDestruction::Enable(true);
    (new Probe(&shut))->condemn();
    SuspendedDestruction::DestroyAll();
    SuspendedDestruction::Enable(false);
    EXPECT_EQ(shut, 1);
    GStreamable::destroy(nullptr);
    GStreamable::Destroy(new Probe(&shut));
    EXPECT_EQ(shut, 2);
}
