#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/PyPlantEngineCPP.h"

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const kSource = "PlantEngine/PlantEngineImpl";
// Lines of the checks of the module functions.
constexpr int kLineDistrib = 236;
constexpr int kLineDistrib2 = 314;
constexpr int kLineRandom = 352;
constexpr int kLineSeed = 381;
constexpr int kLineRndobj = 404;
constexpr int kLineProgon3 = 492;

constexpr int32_t kMultiplier = 843314861;
constexpr int32_t kIncrement = 453816693;
constexpr double kTwoPow31 = 2147483648.0;

constexpr uint32_t kSampleMultiplier = 214013;
constexpr uint32_t kSampleIncrement = 2531011;

constexpr int kDistribSteps = 20;
constexpr float kDistribStep = 0.05f;
constexpr int kDistrib2StepsPerSample = 5;
// More samples than any plant needs; refused before anything is allocated.
constexpr long kMaxSamples = 1L << 24;

const char* const kDoc = "PyPlantEngineCPP function";

/// Argument errors are Python's TypeError or ValueError, as for any
/// extension function.
struct ArgumentError
{
    PyObject* type;
    std::string message;
};

int32_t intArgument(PyObject* value, const char* name)
{
    try
    {
        return pyvalues::toInt(value, name, pyvalues::Site{kSource, 0});
    }
    catch (const VerifyException& e)
    {
        PyErr_Clear();
        throw ArgumentError{PyExc_TypeError, e.message};
    }
}

std::vector<float> floatList(PyObject* list, int n, const char* name)
{
    PyObject* fast = PySequence_Fast(list, "");
    if (!fast)
    {
        PyErr_Clear();
        throw ArgumentError{PyExc_TypeError, std::string("\"") + name + "\" is not a list"};
    }
    PyObjectRef hold = PyObjectRef::steal(fast);
    if (PySequence_Fast_GET_SIZE(fast) < n)
        throw ArgumentError{PyExc_ValueError,
                            std::string("\"") + name + "\" holds fewer than n numbers"};
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        PyObject* item = PySequence_Fast_GET_ITEM(fast, i);
        if (!PyNumber_Check(item))
            throw ArgumentError{PyExc_TypeError,
                                std::string("\"") + name + "\" holds a value that is no number"};
        const double d = PyFloat_AsDouble(item);
        if (d == -1.0 && PyErr_Occurred())
        {
            PyErr_Clear();
            throw ArgumentError{PyExc_TypeError,
                                std::string("\"") + name + "\" holds a value that is no number"};
        }
        out[size_t(i)] = float(d);
    }
    return out;
}

PyObjectRef newTuple(long n, int line)
{
    PyObject* tuple = n <= kMaxSamples ? PyTuple_New(Py_ssize_t(n)) : nullptr;
    if (!tuple)
        throw VerifyException("", kSource, line);
    return PyObjectRef::steal(tuple);
}

/// Sets item i (n within the tuple's size) to a float.
void setFloat(PyObject* tuple, Py_ssize_t i, double value, int line)
{
    PyObject* number = PyFloat_FromDouble(value);
    if (!number)
        throw VerifyException("", kSource, line);
    PyTuple_SET_ITEM(tuple, i, number);
}

/// Runs a module function: argument errors become Python exceptions, the
/// engine's errors are kept until the interpreter has returned.
template <class Body> PyObject* guarded(Body body)
{
    try
    {
        return body();
    }
    catch (const ArgumentError& e)
    {
        PyErr_SetString(e.type, e.message.c_str());
    }
    catch (const VerifyException& e)
    {
        PendingModuleError& pending = pendingModuleError();
        pending.present = true;
        pending.exception = e;
        PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
        PyErr_Fetch(&type, &value, &traceback);
        pending.type = PyObjectRef::steal(type);
        pending.value = PyObjectRef::steal(value);
        pending.traceback = PyObjectRef::steal(traceback);
        PyErr_SetString(PyExc_RuntimeError,
                        e.message.empty() ? "Plant engine error" : e.message.c_str());
    }
    catch (const std::bad_alloc&)
    {
        PyErr_NoMemory();
    }
    return nullptr;
}

PyObject* module_distrib(PyObject*, PyObject* args)
{
    return guarded(
        [&]() -> PyObject*
        {
            PyObject *n = nullptr, *f = nullptr, *seed = nullptr;
            if (!PyArg_ParseTuple(args, "OOO:distrib", &n, &f, &seed))
                return nullptr;
            const int count = intArgument(n, "n");
            const int s = intArgument(seed, "seed");
            PyObjectRef tuple = newTuple(count, kLineDistrib);
            const std::vector<float> values = samplePlantDistribution(
                f, evaluateCurve, count, kDistribSteps, kDistribStep, double(count), s);
            for (size_t i = 0; i < values.size(); ++i)
                setFloat(tuple.get(), Py_ssize_t(i), values[i], kLineDistrib);
            return tuple.detach();
        });
}

PyObject* module_distrib2(PyObject*, PyObject* args)
{
    return guarded(
        [&]() -> PyObject*
        {
            PyObject *n = nullptr, *f = nullptr, *seed = nullptr;
            float k = 0;
            if (!PyArg_ParseTuple(args, "OfOO:distrib2", &n, &k, &f, &seed))
                return nullptr;
            const int count = intArgument(n, "n");
            const int s = intArgument(seed, "seed");
            const double product = double(count) * double(k);
            if (!(std::fabs(product) <= double(kMaxSamples)))
                throw VerifyException("", kSource, kLineDistrib2);
            const long m = long(product);
            PyObjectRef tuple = newTuple(m, kLineDistrib2);
            if (m <= 0)
                return tuple.detach();
            const int steps = int(kDistrib2StepsPerSample * m);
            const std::vector<float> values = samplePlantDistribution(
                f, evaluateCurve, int(m), steps, 1.0f / float(steps), product, s);
            for (size_t i = 0; i < values.size(); ++i)
                setFloat(tuple.get(), Py_ssize_t(i), values[i], kLineDistrib2);
            return tuple.detach();
        });
}

PyObject* module_random(PyObject*, PyObject* args)
{
    return guarded(
        [&]() -> PyObject*
        {
            PyObject* n = nullptr;
            float a = 0, b = 0;
            if (!PyArg_ParseTuple(args, "Off:random", &n, &a, &b))
                return nullptr;
            const int count = intArgument(n, "n");
            PyObjectRef tuple = newTuple(count, kLineRandom);
            for (int i = 0; i < count; ++i)
                setFloat(tuple.get(), i, a == b ? double(a) : enginePlantRandom().uniform(a, b),
                         kLineRandom);
            return tuple.detach();
        });
}

PyObject* module_seed(PyObject*, PyObject* args)
{
    return guarded(
        [&]() -> PyObject*
        {
            PyObject* s = nullptr;
            if (!PyArg_ParseTuple(args, "O:seed", &s))
                return nullptr;
            const int32_t state = intArgument(s, "s");
            PyObject* tuple = PyTuple_New(1);
            if (!tuple)
                throw VerifyException("", kSource, kLineSeed);
            enginePlantRandom().setState(state);
            Py_INCREF(Py_None);
            PyTuple_SET_ITEM(tuple, 0, Py_None);
            return tuple;
        });
}

PyObject* module_rndobj(PyObject*, PyObject* args)
{
    return guarded(
        [&]() -> PyObject*
        {
            PyObject *o = nullptr, *n = nullptr;
            float a = 0, b = 0;
            if (!PyArg_ParseTuple(args, "OOff:rndobj", &o, &n, &a, &b))
                return nullptr;
            const int count = intArgument(n, "n");
            const pyvalues::Site site{kSource, kLineRndobj};
            PlantRandom generator(
                pyvalues::toInt(pyvalues::attribute(o, "seed", site).get(), "seed", site));
            PyObjectRef tuple = newTuple(count, kLineRndobj);
            for (int i = 0; i < count; ++i)
                setFloat(tuple.get(), i, generator.uniform(a, b), kLineRndobj);
            pyvalues::setAttribute(o, "seed", pyvalues::makeInt(generator.state(), site).get(),
                                   site);
            return tuple.detach();
        });
}

PyObject* module_initParams(PyObject*, PyObject* args)
{
    return guarded(
        [&]() -> PyObject*
        {
            PyObject *key = nullptr, *m = nullptr;
            if (!PyArg_ParseTuple(args, "OO:initParams", &key, &m))
                return nullptr;
            if (!pyvalues::isString(key))
                throw ArgumentError{PyExc_TypeError, "\"key\" is not a string"};
            const std::string k = pyvalues::toString(key, "key", pyvalues::Site{kSource, 0});
            PlantEngine::instance().initPartParams(k, m);
            Py_RETURN_NONE;
        });
}

PyObject* module_progon3(PyObject*, PyObject* args)
{
    return guarded(
        [&]() -> PyObject*
        {
            PyObject *n = nullptr, *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr;
            if (!PyArg_ParseTuple(args, "OOOOO:progon3", &n, &A, &B, &C, &D))
                return nullptr;
            const int count = intArgument(n, "n");
            if (count < 2)
                throw ArgumentError{PyExc_ValueError, "progon3 needs n of at least 2"};
            const std::vector<float> x =
                solveCyclicTridiagonal(floatList(A, count, "A"), floatList(B, count, "B"),
                                       floatList(C, count, "C"), floatList(D, count, "D"));
            PyObject* list = PyList_New(Py_ssize_t(count));
            if (!list)
                throw VerifyException("", kSource, kLineProgon3);
            PyObjectRef hold = PyObjectRef::steal(list);
            for (int i = 0; i < count; ++i)
            {
                PyObject* number = PyFloat_FromDouble(x[size_t(i)]);
                if (!number)
                    throw VerifyException("", kSource, kLineProgon3);
                PyList_SET_ITEM(list, i, number);
            }
            return hold.detach();
        });
}

PyMethodDef g_methods[] = {
    {"distrib", module_distrib, METH_VARARGS, kDoc},
    {"distrib2", module_distrib2, METH_VARARGS, kDoc},
    {"random", module_random, METH_VARARGS, kDoc},
    {"seed", module_seed, METH_VARARGS, kDoc},
    {"rndobj", module_rndobj, METH_VARARGS, kDoc},
    {"initParams", module_initParams, METH_VARARGS, kDoc},
    {"progon3", module_progon3, METH_VARARGS, kDoc},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_module = {
    PyModuleDef_HEAD_INIT,
    "PyPlantEngineCPP",
    nullptr,
    -1,
    g_methods,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

PendingModuleError g_pending;
} // namespace

double PlantRandom::next()
{
    const uint32_t product = uint32_t(kMultiplier) * uint32_t(m_state) + uint32_t(kIncrement);
    m_state = int32_t(product & 0x7FFFFFFFu);
    return double(m_state) / kTwoPow31;
}

PlantRandom& enginePlantRandom()
{
    static PlantRandom generator(1);
    return generator;
}

int SampleRandom::next()
{
    m_state = m_state * kSampleMultiplier + kSampleIncrement;
    return int((m_state >> 16) & 0x7FFF);
}

std::vector<float> samplePlantDistribution(PyObject* curve, CurveEvaluator evaluate, int count,
                                           int steps, float step, double quantileBase, int seed)
{
    SampleRandom generator(static_cast<uint32_t>(seed));
    // (cumulative weight, x)
    std::vector<float> c(size_t(steps) + 1, 0.0f), x(size_t(steps) + 1, 0.0f);
    float yPrev = std::fabs(evaluate(curve, 0.0f));
    for (int i = 1; i <= steps; ++i)
    {
        x[size_t(i)] = std::min(x[size_t(i) - 1] + step, 1.0f);
        const float y = std::fabs(evaluate(curve, x[size_t(i)]));
        c[size_t(i)] = c[size_t(i) - 1] + (y + yPrev) * 0.5f;
        yPrev = y;
    }
    const float total = c[size_t(steps)];
    for (int i = 1; i <= steps; ++i) // a curve 0 everywhere spreads evenly
        c[size_t(i)] = total > 0 ? c[size_t(i)] / total : float(i) / float(steps);

    std::vector<float> out(size_t(std::max(count, 0)));
    for (size_t j = 0; j < out.size(); ++j)
    {
        const float u = seed < 0 ? float((double(j) + 0.5) / quantileBase)
                                 : float(generator.next()) * (1.0f / SampleRandom::kMax);
        // The table proper is entries 1..steps; entry 0 is (0, 0).
        auto it = std::lower_bound(c.begin() + 1, c.end(), u);
        if (it == c.end())
            --it;
        const size_t e = size_t(it - c.begin());
        const float c0 = c[e - 1], x0 = x[e - 1], c1 = c[e], x1 = x[e];
        const float value = c1 != c0 ? x0 + (u - c0) * (x1 - x0) / (c1 - c0) : x0;
        out[j] = std::min(value, 1.0f);
    }
    return out;
}

std::vector<float> solveCyclicTridiagonal(const std::vector<float>& A, const std::vector<float>& B,
                                          const std::vector<float>& C, const std::vector<float>& D)
{
    const size_t n = A.size();
    std::vector<float> Q(n, 0), P(n, 0), R(n, 0), U(n, 0), V(n, 0), x(n, 0);
    R[0] = 1;
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const float den = A[i] + C[i] * Q[i];
        Q[i + 1] = -B[i] / den;
        P[i + 1] = (D[i] - C[i] * P[i]) / den;
        R[i + 1] = -C[i] * R[i] / den;
    }
    U[n - 1] = 1;
    V[n - 1] = 0;
    for (size_t i = n - 1; i-- > 0;)
    {
        U[i] = Q[i + 1] * U[i + 1] + R[i + 1];
        V[i] = Q[i + 1] * V[i + 1] + P[i + 1];
    }
    x[n - 1] = (D[n - 1] - B[n - 1] * V[0] - C[n - 1] * V[n - 2]) /
               (C[n - 1] * U[n - 2] + B[n - 1] * U[0] + A[n - 1]);
    for (size_t i = 0; i + 1 < n; ++i)
        x[i] = U[i] * x[n - 1] + V[i];
    return x;
}

extern "C" PyObject* PyInit_PyPlantEngineCPP()
{
    return PyModule_Create(&g_module);
}

PendingModuleError& pendingModuleError()
{
    return g_pending;
}

void clearPendingModuleError()
{
    g_pending.present = false;
    g_pending.type.reset();
    g_pending.value.reset();
    g_pending.traceback.reset();
}

void raisePendingModuleError()
{
    if (!g_pending.present)
        return;
    const VerifyException e = g_pending.exception;
    PyErr_Clear();
    PyErr_Restore(g_pending.type.detach(), g_pending.value.detach(), g_pending.traceback.detach());
    g_pending.present = false;
    throw e;
}
