// Cloud layers in the rendering queue: their elements after the sky's,
// the highest layer first, and elements that keep their distance.
#include "render/RenderingQueue.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/sky/Clouds.h"

#include <gtest/gtest.h>

// Cloud layers queue after the sky and the objects, the highest layer
// first; an element of another object, or of a deleted layer, keeps the
// distance it had.
TEST(CloudLayerElements, QueueAfterTheSkyHighestFirst)
{
    rendertest::TestRenderer r(8, 8);
    Clouds low, high;
    low.setCloudsHeight(500.0f);
    high.setCloudsHeight(3000.0f);
    G3D_Object object;
    {
        RenderingQueue queue(r);
        low.collect_objects_for_draw(queue, r, RendererType::SoftwarePixel, 0);
        GSky_RQElement* sky = new GSky_RQElement(&object, RendererType::SoftwarePixel, 0, 1);
        queue.insert_element(sky);
        high.collect_objects_for_draw(queue, r, RendererType::SoftwarePixel, 0);
        ASSERT_EQ(queue.getCount(), 3);
        EXPECT_EQ(queue.at(0), sky);
        EXPECT_GT(queue.at(1)->get_type(), sky->get_type());
        EXPECT_EQ(queue.at(2)->get_type(), queue.at(1)->get_type());
        EXPECT_EQ(static_cast<G3D_RQElement*>(queue.at(1))->object(), &high);
        EXPECT_EQ(queue.at(1)->get_distance(), -3000.0f);
        EXPECT_EQ(static_cast<G3D_RQElement*>(queue.at(2))->object(), &low);
        EXPECT_EQ(queue.at(2)->get_distance(), -500.0f);
    }

    GCloudLayer_RQElement other(&object, RendererType::SoftwarePixel, 0, 4);
    other.set_distance(7.0f);
    other.calculate_params(r);
    EXPECT_EQ(other.get_distance(), 7.0f);
    EXPECT_FALSE(other.need_calculate());

    auto* gone = new Clouds;
    GCloudLayer_RQElement stale(gone, RendererType::SoftwarePixel, 0, 4);
    GStreamable::destroy(gone);
    stale.set_distance(7.0f);
    stale.calculate_params(r);
    EXPECT_EQ(stale.get_distance(), 7.0f);
    stale.perform_draw(r); // nothing to draw, nothing touched
}

TEST(CloudLayerGeometry, DistanceToTheSpheroidMeetsItAtTheUpperCrossing)
{
    // The crossing found by halving along the ray from inside, where
    // e²(x² + y²) + z² − r² turns from negative to positive, the upper one
    // being the one beyond the point for a point below the top.
    const auto crossing = [](const Vector3D& d, const Vector3D& p, double r, double e)
    {
        const auto f = [&](double t)
        {
            const Vector3D q = p + d * t;
            return e * e * (q.x * q.x + q.y * q.y) + q.z * q.z - r * r;
        };
        double lo = 0, hi = 1;
        while (f(hi) < 0)
            hi *= 2;
        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            (f(mid) < 0 ? lo : hi) = mid;
        }
        return lo;
    };
    const double earth = 1e6, r = earth + 10000, e = 0.01;
    const Vector3D eye(0, 0, earth + 2);
    const Vector3D directions[] = {Vector3D(0, 0, 1), Vector3D(0.6, 0, 0.8),
                                   Vector3D(-0.28, 0.96, 0.0), Vector3D(0.3, -0.4, 0.05),
                                   Vector3D(0.0, 0.6, 0.8)};
    for (Vector3D d : directions)
    {
        d = d.normalized();
        const double got = Clouds::get_ellipse(d, eye, r, e);
        const double want = crossing(d, eye, r, e);
        EXPECT_NEAR(got / want, 1.0, 1e-7) << d.x << " " << d.y << " " << d.z;
    }
    // Straight up the spheroid is r above the centre.
    EXPECT_NEAR(Clouds::get_ellipse(Vector3D(0, 0, 1), eye, r, e), r - eye.z, 1e-6);
}
