/*
 * Checks the order, count and ownership that a RenderingQueue keeps for the elements inserted into
 * it. Each test binds a queue to a TestRenderer, inserts Piece objects and compares positions,
 * types or distances, through Contents or by pointer. Pieces move a shared counter as they are
 * made and destroyed, so deletions can be seen without touching a freed element.
 */
#include "render/tests/fixtures/RenderFixtures.h"

#include "render/RenderingQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace rendertest;

namespace
{
// Read only as a difference from a value taken earlier, so pieces left from elsewhere don't
// disturb a test.
int gElementsAlive = 0;

/// An element that takes its distance from calculate_params.
class Piece : public RQueueElement
{
public:
    Piece(Type type, float distance, bool calculated = false)
        : RQueueElement(type), m_distance(distance)
    {
        ++gElementsAlive;
        if (calculated)
        {
            // Supplying the distance and dropping the flag here lets insert_element skip
            // calculate_params for this piece.
            set_distance(distance);
            need_calculate(false);
        }
    }
    ~Piece() override { --gElementsAlive; }
    void perform_draw(GRenderer&) override { ++draws; }
    void calculate_params(GRenderer& renderer) override
    {
        ++calculations;
        set_distance(m_distance);
        RQueueElement::calculate_params(renderer);
    }
    int calculations = 0;
    int draws = 0;
    int tag = 0;

private:
    float m_distance;
};

std::vector<std::pair<int, float>> Contents(const RenderingQueue& q)
{
    std::vector<std::pair<int, float>> out;
    for (long i = 0; i < q.getCount(); ++i)
        out.push_back({q.at(i)->get_type(), q.at(i)->get_distance()});
    return out;
}
} // namespace

TEST(RenderingQueue, OrderedByTypeThenDistance)
{
    TestRenderer r(4, 4);
    const int alive = gElementsAlive;
    // Made before the queue's block because it has to be deleted by the test after the queue has
    // gone.
    auto* zero = new Piece(0, 1);
    {
        RenderingQueue q(r);
        EXPECT_EQ(q.get_renderer(), &r);
        q.insert_element(new Piece(2, 5));
        q.insert_element(new Piece(1, 9));
        q.insert_element(new Piece(2, 3));
        // Type decides first: (1, 9) leads although its distance is the largest.
        EXPECT_EQ(Contents(q), (std::vector<std::pair<int, float>>{{1, 9}, {2, 3}, {2, 5}}));
        q.insert_element(new Piece(2, 3)); // equal elements are all kept
        q.insert_element(zero);            // kind 0 is not queued
        EXPECT_EQ(q.getCount(), 4);
        // Four queued pieces plus the refused one.
        EXPECT_EQ(gElementsAlive - alive, 5);
        for (long i = 0; i < q.getCount(); ++i)
            q.at(i)->perform_draw(r);
    }
    // The queue deleted its four; the kind-0 element was left to its caller.
    EXPECT_EQ(gElementsAlive - alive, 1);
    delete zero;
}

TEST(RenderingQueue, ElementsOfType3KeepTheirInsertionOrder)
{
    TestRenderer r(4, 4);
    RenderingQueue q(r);
    const float distances[] = {5, 1, 3, 1, 9};
    std::vector<Piece*> made;
    for (float d : distances)
    {
        made.push_back(new Piece(3, d));
        q.insert_element(made.back());
    }
    q.insert_element(new Piece(4, 0));
    q.insert_element(new Piece(2, 100));
    ASSERT_EQ(q.getCount(), 7);
    EXPECT_EQ(q.at(0)->get_type(), 2);
    // The type 2 piece, inserted last, takes position 0, so the five type 3 pieces sit at 1 to 5.
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(q.at(long(i) + 1), made[i]);
    EXPECT_EQ(q.at(6)->get_type(), 4);
    Piece a(3, 1), b(3, 2), c(2, 7);
    // Different distances still compare equal within type 3, which is what leaves insertion order
    // in place.
    EXPECT_EQ(a.compare(&b), 0);
    EXPECT_LT(c.compare(&a), 0);
    EXPECT_GT(a.compare(&c), 0);
    q.free_all();
}

TEST(RenderingQueue, ParametersAreComputedOnlyWhenNeeded)
{
    TestRenderer r(4, 4);
    RenderingQueue q(r);
    auto* fresh = new Piece(1, 4);
    auto* ready = new Piece(1, 2, true);
    EXPECT_TRUE(fresh->need_calculate());
    EXPECT_FALSE(ready->need_calculate());
    q.insert_element(fresh);
    q.insert_element(ready);
    EXPECT_EQ(fresh->calculations, 1);
    EXPECT_FALSE(fresh->need_calculate());
    EXPECT_EQ(ready->calculations, 0);
    EXPECT_EQ(q.at(0), ready);
    q.insert_element(nullptr);
    EXPECT_EQ(q.getCount(), 2);
    q.free_all();
}

TEST(RenderingQueue, NothingIsQueuedOnceTheRendererIsGone)
{
    auto r = std::make_unique<TestRenderer>(4, 4);
    RenderingQueue q(*r);
    q.insert_element(new Piece(1, 1));
    r.reset();
    EXPECT_EQ(q.get_renderer(), nullptr);
    Piece stays(1, 2);
    // A local object may be passed only because the queue is expected to refuse it; a queued
    // element would be deleted by the queue.
    q.insert_element(&stays);
    EXPECT_EQ(q.getCount(), 1);
    EXPECT_EQ(stays.calculations, 0);
    q.free_all();
}
