// The native curve evaluators against the plant package's own curves.
#include "plugins/Greenfetch/PlantEngine/Spline.h"
#include "plugins/Greenfetch/tests/PlantTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace planttest;

namespace
{
/// Calls a method of a model attribute with one float and reads x, y (and z
/// when `z` is given) of the result.
void pythonPoint(const char* curve, const char* method, double t, float& x, float& y,
                 float* z = nullptr)
{
    PlantEngine::Session session;
    PyObjectRef c = modelAttribute(curve);
    PyObjectRef p = PyObjectRef::steal(PyObject_CallMethod(c.get(), method, "d", t));
    ASSERT_TRUE(p);
    x = float(
        pyvalues::toDouble(pyvalues::attribute(p.get(), "x", kTestSite).get(), "x", kTestSite));
    y = float(
        pyvalues::toDouble(pyvalues::attribute(p.get(), "y", kTestSite).get(), "y", kTestSite));
    if (z)
        *z = float(
            pyvalues::toDouble(pyvalues::attribute(p.get(), "z", kTestSite).get(), "z", kTestSite));
}

class Curves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(compileWithModel(
            "model.path = PE.Spline3D([(0, 0, 0), (0.3, 1, 0.2), (1, 1.5, -0.4), (1.2, 2.5, 0)])\n"
            "model.vertical = PE.Spline3D([(0, 0, 0), (0, 0, 1), (0, 0, 2)])\n"
            "model.ring = PE.Spline2D([(1, 0), (0, 1), (-1, 0), (0, -1)], True)\n"
            "model.profile = PE.Spline2D([(0, 0), (1, 0.5), (2, 0)])\n"
            "model.f = PE.Spline(((0, 0.1), (0.3, 0.8), (0.7, 0.2), (1, 0.5)))\n"
            "class Short:\n"
            "    def __init__(self, p, q):\n"
            "        self.P = [PE.Vector3f(i, 0, 0) for i in range(p)]\n"
            "        self.Q = [PE.Vector3f(1, 0, 0) for i in range(q)]\n"
            "    def numSegm(self):\n"
            "        return 3\n"
            "model.shortP = Short(4, 4)\n"
            "model.shortQ = Short(5, 3)\n"
            "model.enough = Short(5, 4)\n"));
    }

    template <class Curve> Curve load(const char* name)
    {
        PlantEngine::Session session;
        Curve c;
        c.load(modelAttribute(name).get());
        return c;
    }
};

TEST_F(Curves, SpaceCurveMatchesThePackage)
{
    const SplineCurve3D path = load<SplineCurve3D>("path");
    ASSERT_EQ(path.numSegm(), 3);
    for (float t : {0.0f, 0.4f, 1.0f, 1.7f, 2.5f, 3.0f})
    {
        float x, y, z;
        pythonPoint("path", "position", t, x, y, &z);
        const Vec3f p = path.position(t);
        EXPECT_NEAR(p.x, x, 1e-5) << t;
        EXPECT_NEAR(p.y, y, 1e-5) << t;
        EXPECT_NEAR(p.z, z, 1e-5) << t;
    }
    // The ends are the first and last control points.
    EXPECT_EQ(path.position(0), path.P()[1]);
    EXPECT_EQ(path.position(float(path.numSegm())), path.P()[size_t(path.numSegm()) + 1]);
    EXPECT_EQ(path.arcToParam(0), 0.0f);
    EXPECT_NEAR(path.arcToParam(1), path.arcTable().back().t, 1e-6);
    EXPECT_NEAR(path.arcToParam(1), 3.0f, 1e-5);
    // Arc fractions grow with the parameter.
    float last = -1;
    for (float s = 0; s <= 1.0f; s += 0.1f)
    {
        const float t = path.arcToParam(s);
        EXPECT_GT(t, last);
        last = t;
    }
    EXPECT_GT(path.length(), 2.5f);
    EXPECT_FALSE(path.isStraight());
}

TEST_F(Curves, SideVectors)
{
    const SplineCurve3D vertical = load<SplineCurve3D>("vertical");
    EXPECT_TRUE(vertical.isStraight());
    for (float t : {0.0f, 0.5f, 1.9f})
    {
        const Vec3f side = vertical.sideVector(t, Vec3f());
        const Vec3f fromY = normalize(cross(Vec3f(0, 1, 0), vertical.derivative(t)));
        EXPECT_NEAR(std::fabs(dot(side, fromY)), 1.0f, 1e-5) << t;
    }
    const SplineCurve3D path = load<SplineCurve3D>("path");
    for (float t : {0.2f, 1.5f, 2.8f})
    {
        const Vec3f side = path.sideVector(t, Vec3f());
        EXPECT_NEAR(length(side), 1.0f, 1e-5);
        EXPECT_NEAR(dot(side, path.tangent(t)), 0.0f, 1e-4);
        // An explicit direction replaces the curve's own.
        const Vec3f across = path.sideVector(t, Vec3f(1, 0, 0));
        EXPECT_NEAR(dot(across, Vec3f(1, 0, 0)), 0.0f, 1e-5);
    }
}

TEST_F(Curves, PlaneCurves)
{
    const SplineCurve2D ring = load<SplineCurve2D>("ring");
    ASSERT_TRUE(ring.closed());
    ASSERT_EQ(ring.numSegm(), 4);
    for (float t : {0.5f, 1.25f, 3.9f})
    {
        const Vec2f a = ring.position(t), b = ring.position(t + float(ring.numSegm()));
        EXPECT_NEAR(a.x, b.x, 1e-5);
        EXPECT_NEAR(a.y, b.y, 1e-5);
        float x, y;
        pythonPoint("ring", "position", t, x, y);
        EXPECT_NEAR(a.x, x, 1e-5);
        EXPECT_NEAR(a.y, y, 1e-5);
    }
    // A circle-like ring: its length is near 2 pi.
    EXPECT_NEAR(ring.length(), 2 * M_PI, 0.3);
    const SplineCurve2D profile = load<SplineCurve2D>("profile");
    EXPECT_FALSE(profile.closed());
    EXPECT_EQ(profile.position(2), Vec2f(2, 0));
    EXPECT_NEAR(profile.arcToParam(1), 2.0f, 1e-5);
}

TEST_F(Curves, FunctionCurve)
{
    SplineFunction straight;
    straight.assign({{0, 0, 0}, {1, 1, 0}});
    EXPECT_FLOAT_EQ(straight.evaluate(0.5f), 0.5f);
    // Outside the knots the smoothstep cubic 3x^2 - 2x^3 goes on.
    EXPECT_NEAR(straight.evaluate(1.5f), 0.0f, 1e-6);
    EXPECT_NEAR(straight.evaluate(-0.5f), 1.0f, 1e-6);
    EXPECT_EQ(SplineFunction().evaluate(0.3f), 0.0f);

    const SplineFunction f = load<SplineFunction>("f");
    PlantEngine::Session session;
    PyObjectRef curve = modelAttribute("f");
    for (float x : {-0.2f, 0.0f, 0.15f, 0.3f, 0.5f, 0.95f, 1.0f, 1.3f})
    {
        PyObjectRef y = PyObjectRef::steal(PyObject_CallFunction(curve.get(), "d", double(x)));
        ASSERT_TRUE(y);
        EXPECT_NEAR(f.evaluate(x), PyFloat_AsDouble(y.get()), 1e-5) << x;
        // The engine evaluates PE.Spline curves natively, others by calling.
        EXPECT_NEAR(evaluateCurve(curve.get(), x), f.evaluate(x), 1e-6);
    }
}

TEST_F(Curves, ShortControlDataRaises)
{
    EXPECT_THROW(load<SplineCurve3D>("shortP"), VerifyException);
    EXPECT_THROW(load<SplineCurve3D>("shortQ"), VerifyException);
    EXPECT_NO_THROW(load<SplineCurve3D>("enough"));
    EXPECT_THROW(load<SplineFunction>("ring"), VerifyException); // no "z"
    PlantEngine::Session session;
    PyErr_Clear();
}

TEST(Vectors, Helpers)
{
    EXPECT_EQ(cross(Vec3f(1, 0, 0), Vec3f(0, 1, 0)), Vec3f(0, 0, 1));
    EXPECT_EQ(normalize(Vec3f(0, 0, 1e-7f)), Vec3f());
    EXPECT_EQ(length(Vec3f(0, 1e-7f, 0)), 0.0f);
    EXPECT_EQ(angle(Vec3f(), Vec3f(1, 0, 0)), 0.0f);
    EXPECT_NEAR(angle(Vec3f(1, 0, 0), Vec3f(0, 2, 0)), M_PI / 2, 1e-6);
    EXPECT_NEAR(angle(Vec2f(1, 0), Vec2f(-1, 0)), M_PI, 1e-6);
    Basis3f b = Basis3f::identity();
    b.rotate(Vec3f(0, 0, 2), float(M_PI / 2));
    EXPECT_NEAR(b.rows[0].y, 1.0f, 1e-6);
    EXPECT_NEAR(b.rows[1].x, -1.0f, 1e-6);
    EXPECT_NEAR(b.rows[2].z, 1.0f, 1e-6);
}
} // namespace
