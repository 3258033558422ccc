/*
 * Tests the descent minimisers of math/Minimisers.h: the plain one, the one confined to a box and
 * the one with constraints. Small functions with a known minimum or slope serve as input; a test
 * sets the start with set_data, runs minimize, then reads back the point, the iteration count or
 * the step. The start point and the function must have the same dimension, or minimize throws.
 * State written to a stream carries the point, step and settings but not the function, which the
 * reading object has to hold already.
 */
#include "math/Minimisers.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
// |x - c|^2 in two dimensions.
class Bowl : public MultiDimFunc
{
public:
    Bowl(double cx, double cy) : m_cx(cx), m_cy(cy) {}
    int get_dimension() const override { return 2; }
    double get_value(const MultiDimVector& x) const override
    {
        ++calls;
        return (x[0] - m_cx) * (x[0] - m_cx) + (x[1] - m_cy) * (x[1] - m_cy);
    }
    // The partial derivative 2 (x_i - c_i) vanishes at the centre alone. Overriding this overload
    // hides the base class's others of the same name, so the using-declaration below brings them
    // back.
    double get_gradient(int i, const MultiDimVector& x) const override
    {
        return 2 * (x[i] - (i == 0 ? m_cx : m_cy));
    }
    using MultiDimFunc::get_gradient;
    double m_cx, m_cy;
    mutable int calls = 0;
};

// 3 x - 2 y + 1, value only.
class Plane : public MultiDimFunc
{
public:
    int get_dimension() const override { return 2; }
    // The slopes are 3 and -2 everywhere, and the class gives no get_gradient, so a test can get
    // them only by way of values.
    double get_value(const MultiDimVector& x) const override { return 3 * x[0] - 2 * x[1] + 1; }
};

// a x + b y - c, with its gradient.
class Line : public MultiDimFunc
{
public:
    Line(double a, double b, double c) : m_a(a), m_b(b), m_c(c) {}
    int get_dimension() const override { return 2; }
    double get_value(const MultiDimVector& x) const override
    {
        // Subtracting c makes the function zero exactly on the line a x + b y = c, the form in
        // which a constraint is stated below.
        return m_a * x[0] + m_b * x[1] - m_c;
    }
    double get_gradient(int i, const MultiDimVector&) const override { return i == 0 ? m_a : m_b; }
    using MultiDimFunc::get_gradient;
    double m_a, m_b, m_c;
};

MultiDimVector point(double x, double y)
{
    MultiDimVector v(2);
    v[0] = x;
    v[1] = y;
    return v;
}
} // namespace

TEST(AbstractMinimizer, DescendsAndStops)
{
    Bowl f(1.0, 2.0);
    AbstractMinimizer m(f);
    m.set_data(point(0, 0));
    m.minimize();
    EXPECT_LE(m.get_count(), 41);
    EXPECT_GE(m.get_count(), 1);
    double end = f.get_value(m.get_result());
    // The squared distance from (0, 0) to (1, 2) is 1 + 4 = 5, so the result has to lie below 1.
    EXPECT_LT(end, 0.2 * 5.0); // well below the start value 5
    EXPECT_TRUE(std::isfinite(m.get_result()[0]));

    // With a tight precision the search runs until a step is undone.
    AbstractMinimizer tight(f);
    tight.set_precision(1e-12);
    tight.set_data(point(0, 0));
    tight.minimize();
    EXPECT_LE(tight.get_count(), 41);
    EXPECT_LE(f.get_value(tight.get_result()), end + 1e-12);
}

TEST(AbstractMinimizer, StationaryStartStaysPut)
{
    Bowl f(0.5, -0.5);
    AbstractMinimizer m(f);
    m.set_data(point(0.5, -0.5));
    m.minimize();
    // The gradient at the centre is (0, 0). The pass that finds this out is counted too, hence 1
    // and not 0, and the point must come back exactly.
    EXPECT_EQ(m.get_count(), 1);
    EXPECT_EQ(m.get_result()[0], 0.5);
    EXPECT_EQ(m.get_result()[1], -0.5);

    AbstractMinimizer flat; // on the default function: constant
    flat.need_grad(true);
    flat.minimize();
    EXPECT_EQ(flat.get_count(), 1);
    // A zero gradient has no direction: dividing it by its own length would be 0 / 0, and the NaN
    // would spread into the point.
    EXPECT_FALSE(std::isnan(flat.get_result()[0]));
}

TEST(AbstractMinimizer, NumericGradientOfAPlane)
{
    Plane f;
    AbstractMinimizer m(f, 0.5, 0.001);
    m.need_grad(true);
    m.set_data(point(1.5, -4));
    MultiDimVector g(2);
    // A plane has no curvature, so a difference quotient is exact at any spacing and 1e-12 has to
    // cover rounding alone.
    m.calculate_grad(g);
    EXPECT_NEAR(g[0], 3.0, 1e-12);
    EXPECT_NEAR(g[1], -2.0, 1e-12);
    EXPECT_EQ(m.get_result()[0], 1.5); // the point is restored
    m.calculate_delta();
    EXPECT_NEAR(m.get_delta().length(), 0.5, 1e-12);
    // The step runs against the gradient at the length given to the constructor: (3, -2) has
    // length sqrt(13) = 3.606, so x moves by -0.5 * 3 / 3.606 = -0.416.
    EXPECT_NEAR(m.get_delta()[0], -0.5 * 3 / std::sqrt(13.0), 1e-12);
}

TEST(DeltaMinimizer, StaysInsideTheBox)
{
    // The minimum is outside the box on both axes, so the descent must run into a side. The exact
    // comparison with 1.0 further down holds only if a coordinate ends on the side itself, not
    // merely near it.
    Bowl f(5.0, -7.0);
    DeltaMinimizer m(f, 1.0);
    m.set_data(point(0, 0));
    m.minimize();
    EXPECT_LE(m.get_count(), 41);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_LE(m.get_result()[i], 1.0);
        EXPECT_GE(m.get_result()[i], -1.0);
    }
    // It stops in the iteration that reached the box.
    EXPECT_TRUE(std::fabs(m.get_result()[0]) == 1.0 || std::fabs(m.get_result()[1]) == 1.0);
    EXPECT_EQ(m.get_limit(), 1.0);
    EXPECT_EQ(m.get_step() > 0, true);
}

TEST(Minimizer, DrivesThePointOntoItsConstraints)
{
    Bowl objective(0, 0);
    Line c1(1, 1, 1);  // x + y = 1
    Line c2(1, -1, 0); // x = y
    Minimizer m(objective, 0.01);
    // The minimiser keeps the pointer, as at_const shows at the end, so the constraints are
    // declared before it and outlive it.
    m.add_constraint(&c1);
    m.add_constraint(&c2);
    EXPECT_EQ(m.get_const_count(), 2);
    auto penalty = [&](const MultiDimVector& x)
    { return c1.get_value(x) * c1.get_value(x) + c2.get_value(x) * c2.get_value(x); };
    // minimize descends the penalty down to precision factor 500 * 0.001.
    m.set_data(point(-1, 0.5));
    // At (-1, 0.5) both constraints give -1.5, so the penalty starts at 2.25 + 2.25 = 4.5.
    ASSERT_GT(penalty(m.get_result()), 0.5);
    m.minimize();
    EXPECT_EQ(m.get_pres_factor(), 500.0);
    EXPECT_LE(penalty(m.get_result()), 0.5);
    EXPECT_GT(penalty(m.get_result()), 0.4);
    // check_constraints sums absolute values, the penalty squares. With the penalty above 0.4 the
    // absolute sum is at least sqrt(0.4) = 0.63, so both sides are false here.
    EXPECT_TRUE(m.check_constraints() == (0.5 > std::fabs(c1.get_value(m.get_result())) +
                                                    std::fabs(c2.get_value(m.get_result()))));
    // A smaller factor drives the point onto both lines.
    m.set_pres_factor(0.001);
    m.minimize_constraints();
    // The penalty is twice the squared distance to (0.5, 0.5). Brought down to 0.001 * 0.001 =
    // 1e-6, it leaves the point at most 0.00071 away, within the tolerance.
    EXPECT_NEAR(m.get_result()[0], 0.5, 1e-3);
    EXPECT_NEAR(m.get_result()[1], 0.5, 1e-3);
    // Starting on the constraints, nothing moves.
    m.set_data(point(0.5, 0.5));
    m.minimize();
    EXPECT_EQ(m.get_result()[0], 0.5);
    m.remove_constraint(1);
    EXPECT_EQ(m.at_const(0), &c1);
}

TEST(Minimizers, StreamsAndState)
{
    Bowl f(1.0, 2.0);
    DeltaMinimizer m(f, 3.0);
    m.set_data(point(0.25, -0.5));
    m.set_lapprox_min(0.2);
    m.need_grad(true);
    m.minimize();

    ompstream os;
    m.write(os);
    DeltaMinimizer r(f, 1.0);
    impstream is(os.buffer(), os.length());
    r.read(is);
    EXPECT_EQ(r.get_count(), m.get_count());
    EXPECT_EQ(r.get_step(), m.get_step());
    // The limit read from the stream replaces the 1.0 given to the constructor.
    EXPECT_EQ(r.get_limit(), 3.0);
    EXPECT_EQ(r.get_lapprox_min(), 0.2);
    EXPECT_TRUE(r.need_grad());
    EXPECT_EQ(r.get_result()[0], m.get_result()[0]);
    EXPECT_EQ(r.get_delta()[1], m.get_delta()[1]);

    // Through the meta-class: the minimiser starts on the default function.
    std::unique_ptr<GRTTIObject> built(GMetaClass::BuildByName("AbstractMinimizer"));
    AbstractMinimizer* b = g_cast<AbstractMinimizer>(built.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->get_dimension(), 3);
    b->minimize(); // constant: stops at once
    EXPECT_EQ(b->get_count(), 1);
    ompstream os3;
    AbstractMinimizer(f).write(os3);
    impstream is3(os3.buffer(), os3.length());
    b->read(is3);
    // Reading a state of another dimension succeeds; the mismatch shows when minimize runs.
    // Setting a function of two dimensions is enough to make the same state usable.
    EXPECT_THROW(b->minimize(), GLibraryException); // 2-D state, 3-D function
    b->set_func(f);
    b->minimize();

    impstream cut(os.buffer(), os.length() - 4);
    DeltaMinimizer c(f, 1.0);
    EXPECT_THROW(c.read(cut), InvalidPStream_Exception);

    char* text = nullptr;
    size_t size = 0;
    FILE* mem = open_memstream(&text, &size);
    m.write_state(mem);
    // The buffer and size of open_memstream are settled by the close, so text is read after it.
    // The caller then frees the buffer.
    std::fclose(mem);
    EXPECT_EQ(std::string(text).rfind("Count = ", 0), 0u);
    EXPECT_NE(std::string(text).find("\nstep  = "), std::string::npos);
    std::free(text);
}
