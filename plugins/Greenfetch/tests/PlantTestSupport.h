// Running plant scripts in the process's plant engine from the tests.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"
#include "plugins/Greenfetch/PlantEngine/SimplePrims.h"
#include "plugins/Greenfetch/PlantEngine/SweptPrimitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace planttest
{
/// A model class the scripts share: a group whose call answers a ball.
inline const char* const kModelClass = "import PyPlantEngineCPP as E\n"
                                       "class M(PE.Group):\n"
                                       "    def __call__(self):\n"
                                       "        return PE.Ball()\n"
                                       "model = M()\n";

inline PlantEngine& engine()
{
    return PlantEngine::instance();
}

/// Clears the engine and compiles `script` (named "plant" in errors).
inline bool compileScript(const std::string& script)
{
    PlantEngine& e = engine();
    e.clear();
    e.setSearchPath(GREENFETCH_ENGINE_FOLDER);
    e.setScript(script.data(), unsigned(script.size()));
    return e.compile("plant");
}

/// Compiles kModelClass followed by `body`.
inline bool compileWithModel(const std::string& body)
{
    return compileScript(std::string(kModelClass) + body);
}

/// Replaces the script of a compiled engine and runs it again, keeping the
/// parameters.
inline bool rerun(const std::string& script)
{
    PlantEngine& e = engine();
    e.setScript(script.data(), unsigned(script.size()));
    e.invalidate();
    return e.compile("plant");
}

inline const pyvalues::Site kTestSite{"test", 0};

/// The attribute of the model (hold a Session while using it).
inline PyObjectRef modelAttribute(const char* name)
{
    return pyvalues::attribute(engine().model(), name, kTestSite);
}

inline double modelFloat(const char* name)
{
    PlantEngine::Session session;
    return pyvalues::toDouble(modelAttribute(name).get(), name, kTestSite);
}

inline std::string modelString(const char* name)
{
    PlantEngine::Session session;
    return pyvalues::toString(modelAttribute(name).get(), name, kTestSite);
}

/// A tuple or list of numbers held by the model; empty when it is neither.
inline std::vector<double> modelFloats(const char* name)
{
    PlantEngine::Session session;
    PyObjectRef value = modelAttribute(name);
    std::vector<double> out;
    PyObject* fast = PySequence_Fast(value.get(), "");
    if (!fast)
    {
        PyErr_Clear();
        return out;
    }
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(fast); ++i)
        out.push_back(PyFloat_AsDouble(PySequence_Fast_GET_ITEM(fast, i)));
    Py_DECREF(fast);
    return out;
}

/// Whether the model's attribute is None.
inline bool modelNone(const char* name)
{
    PlantEngine::Session session;
    return modelAttribute(name).get() == Py_None;
}

/// The root parameter's child named `name`, or null.
inline PlantParam* childParam(const std::string& name)
{
    RCPtr<PlantParam> root = engine().params();
    if (!root)
        return nullptr;
    RCPtr<PlantParam> hit = root->findByName(name);
    return hit.get();
}
/// Compiles `objects` (statements that put component objects on `model`)
/// with a model whose call answers `model.root`.
inline void compileObjects(const std::string& objects)
{
    ASSERT_TRUE(compileScript("class M(PE.Group):\n"
                              "    def __call__(self):\n"
                              "        return self.root\n"
                              "model = M()\n"
                              "model.root = None\n" +
                              objects))
        << engine().getError()->message << engine().getError()->engineMessage;
}

/// A component of class T made from `model.<name>` under `parent`, read.
template <class T>
RCPtr<PE::Component> component(const char* name, const RCPtr<PE::Component>& parent = {})
{
    PlantEngine::Session session;
    PyObjectRef object = modelAttribute(name);
    RCPtr<PE::Component> c = PE::make<T>(parent, object.get());
    c->initFromScript(object.get());
    return c;
}

/// Builds the compiled model; the geometry (owned by the caller) or null.
inline PlantGeom* buildGeometry(IBuildProgress* progress = nullptr, bool withSkeleton = true)
{
    try
    {
        EXPECT_TRUE(engine().build(progress, withSkeleton));
    }
    catch (const VerifyException& e)
    {
        ADD_FAILURE() << "build failed: " << e.message << " at " << e.line << ": "
                      << engine().getError()->message;
        return nullptr;
    }
    return engine().takeGeometry(true);
}

/// The engine's error record after a build that must fail.
inline const PlantError& failedBuild(IBuildProgress* progress = nullptr)
{
    EXPECT_THROW(engine().build(progress, true), VerifyException);
    return *engine().getError();
}

inline void expectNear(const Vec3f& got, const Vec3f& want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

struct GeometryHolder
{
    explicit GeometryHolder(PlantGeom* g) : g(g) {}
    ~GeometryHolder()
    {
        if (g)
            g->release();
    }
    PlantGeom* operator->() const { return g; }
    PlantGeom* g;
};

enum class Winding
{
    CounterClockwise,
    Clockwise,
};

/// The triangles of each material range cover its (u, v) square once, all
/// turning the same way.
inline void expectCoverOfSquares(const PlantMesh& m, const std::vector<PE::MaterialRange>& ranges,
                                 Winding winding)
{
    std::vector<double> area(ranges.size(), 0);
    for (const PlantTriangle& t : m.triangles)
    {
        const PlantVertex &a = m.vertices[t.a], &b = m.vertices[t.b], &c = m.vertices[t.c];
        const double twice =
            (double(b.u) - a.u) * (double(c.v) - a.v) - (double(b.v) - a.v) * (double(c.u) - a.u);
        EXPECT_GT(winding == Winding::Clockwise ? -twice : twice, 0);
        // All three corners lie in one range.
        size_t range = 0;
        while (range + 1 < ranges.size() && a.v + b.v + c.v > 3 * ranges[range].to)
            ++range;
        area[range] += std::fabs(twice) / 2;
    }
    for (size_t i = 0; i < ranges.size(); ++i)
        EXPECT_NEAR(area[i], ranges[i].to - ranges[i].from, 1e-5) << "range " << i;
}

} // namespace planttest
