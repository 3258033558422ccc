// Numbers of the language: trees of single-precision values, the built-in
// functions, the string functions and functions other modules add by name.
// A string value is the position of the string in a string table.
#pragma once

#include "base/GCollection.h"
#include "base/GObject.h"

#include <cmath>
#include <cstdint>

class GStringSuite;
class Grammar;

namespace LSys
{
/// A value truncated toward zero as a whole number: NaN gives 0, values
/// beyond the 32-bit range saturate.
inline long Truncate(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return long(value);
}

/// The calling thread's evaluation flag: cleared by an invalid comparison;
/// while clear, composite values give their neutral answers. Set again at
/// the start of every parse and derivation.
bool EvaluationOk();
void SetEvaluationOk(bool ok = true);

/// The flag itself, read inline by the compiled derivation; the
/// initial-exec model spares the call of a general thread-local look-up.
extern thread_local constinit bool tEvaluationOk __attribute__((tls_model("initial-exec")));
} // namespace LSys

/// The abstract value.
class Real
{
public:
    Real() = default;
    Real(const Real&) = delete;
    Real& operator=(const Real&) = delete;
    virtual ~Real();

    virtual float value();
    /// The low 8 bits of the value truncated toward zero are not all zero
    /// (0.5 and 256 read as false, 1.7 and -1 as true).
    virtual bool booleanValue();
    /// A simpler equivalent; the caller then owns the result and no longer
    /// this object when they differ.
    virtual Real* simplify();
    /// Composite values take the operand over; others ignore it.
    virtual Real& operator+=(Real& operand);
    virtual Real& operator-=(Real& operand);
    virtual Real& operator*=(Real& operand);
    virtual Real& operator/=(Real& operand);
    virtual void report();
};

/// An owning list of values.
class RealSuite : public TGCollection<Real>
{
public:
    explicit RealSuite(long limit = 0, long delta = 20) : TGCollection<Real>(limit, delta, true) {}

    virtual long insert(Real* value) { return TGCollection<Real>::insert(value); }
    virtual Real* at(long index) const { return TGCollection<Real>::at(index); }
    /// at(index)->value(), unchecked.
    virtual float valueAt(long index) { return static_cast<Real*>(items()[index])->value(); }

    G_DECLARE_META()
};

class RealConst : public Real
{
public:
    explicit RealConst(float v) : constant(v) {}
    float value() override { return constant; }
    void report() override;

    float constant;
};

class Comparison : public Real
{
public:
    enum OpCode
    {
        Equal = 0,
        NotEqual = 1,
        Greater = 2,
        GreaterOrEqual = 3,
        Less = 4,
        LessOrEqual = 5
    };
    Comparison(Real* first, Real* second, int op);
    ~Comparison() override;
    float value() override;
    Real* simplify() override;

    Real* first;
    Real* second;
    int op;
};

/// A sum: added terms, then subtracted terms.
class Expression : public Real
{
public:
    Expression() = default;
    float value() override;
    Real* simplify() override;
    Real& operator+=(Real& operand) override;
    Real& operator-=(Real& operand) override;
    virtual void pack();

    RealSuite added;
    RealSuite subtracted;
};

/// A product: factors, then divisors (in the two lists of the sum).
class Product : public Expression
{
public:
    float value() override;
    Real& operator*=(Real& operand) override;
    Real& operator/=(Real& operand) override;
};

class RealUnaryFunction : public Real
{
public:
    explicit RealUnaryFunction(Real* a) : arg1(a) {}
    ~RealUnaryFunction() override;
    Real* arg1;
};
class RealBinaryFunction : public RealUnaryFunction
{
public:
    RealBinaryFunction(Real* a, Real* b) : RealUnaryFunction(a), arg2(b) {}
    ~RealBinaryFunction() override;
    Real* arg2;
};
class RealTernaryFunction : public RealBinaryFunction
{
public:
    RealTernaryFunction(Real* a, Real* b, Real* c) : RealBinaryFunction(a, b), arg3(c) {}
    ~RealTernaryFunction() override;
    Real* arg3;
};

#define GC_UNARY_FUNCTION(Name)                                                                    \
    class Name : public RealUnaryFunction                                                          \
    {                                                                                              \
    public:                                                                                        \
        using RealUnaryFunction::RealUnaryFunction;                                                \
        float value() override;                                                                    \
    };
#define GC_BINARY_FUNCTION(Name)                                                                   \
    class Name : public RealBinaryFunction                                                         \
    {                                                                                              \
    public:                                                                                        \
        using RealBinaryFunction::RealBinaryFunction;                                              \
        float value() override;                                                                    \
    };
#define GC_TERNARY_FUNCTION(Name)                                                                  \
    class Name : public RealTernaryFunction                                                        \
    {                                                                                              \
    public:                                                                                        \
        using RealTernaryFunction::RealTernaryFunction;                                            \
        float value() override;                                                                    \
    };

GC_UNARY_FUNCTION(RealInt)
GC_UNARY_FUNCTION(RealAbs)
GC_UNARY_FUNCTION(RealSign)
GC_UNARY_FUNCTION(RealSqrt)
GC_UNARY_FUNCTION(RealSinus)
GC_UNARY_FUNCTION(RealCosinus)
GC_UNARY_FUNCTION(RealTangens)
GC_UNARY_FUNCTION(RealCotangens)
GC_UNARY_FUNCTION(RealArcSinus)
GC_UNARY_FUNCTION(RealArcCosinus)
GC_UNARY_FUNCTION(RealArcTangens)
GC_UNARY_FUNCTION(RealExponent)
GC_UNARY_FUNCTION(RealLn)
GC_BINARY_FUNCTION(RealRandom)
GC_BINARY_FUNCTION(RealMax)
GC_BINARY_FUNCTION(RealMin)
GC_BINARY_FUNCTION(RealStep)
GC_TERNARY_FUNCTION(RealPulse)
GC_TERNARY_FUNCTION(RealLinearStep)
GC_TERNARY_FUNCTION(RealSmoothStep)

#undef GC_UNARY_FUNCTION
#undef GC_BINARY_FUNCTION
#undef GC_TERNARY_FUNCTION

/// A function of any number of arguments.
class AnyArityFunction : public Real
{
public:
    /// Takes the list over (null: an empty one).
    explicit AnyArityFunction(RealSuite* arguments = nullptr);
    ~AnyArityFunction() override;
    RealSuite* arguments;
};

/// CONCAT: the joined strings of its arguments, as a position of the table.
class Concatenation : public AnyArityFunction
{
public:
    Concatenation(GStringSuite* table, RealSuite* arguments)
        : AnyArityFunction(arguments), strings(table)
    {
    }
    float value() override;
    GStringSuite* strings;
};

/// FORMAT: numbers formatted by the pieces of a format string.
class StringFormat : public AnyArityFunction
{
public:
    StringFormat(GStringSuite* table, RealSuite* arguments)
        : AnyArityFunction(arguments), strings(table)
    {
    }
    float value() override;
    GStringSuite* strings;

    /// The text of FORMAT for a format and its numbers (no table).
    static GString Format(const GString& format, const float* values, long count);
};

/// A function another module adds, registered as a meta-class named
/// "LSysFunction::" and the function's name.
class AppSpecificFunction : public GObject, public AnyArityFunction
{
public:
    AppSpecificFunction() = default;
    /// The number of arguments the function takes.
    virtual int get_arity() const { return arity; }

    static bool exists(const char* name);
    /// A new function of that name, or null.
    static AppSpecificFunction* build(const char* name);
    /// The meta-class name of a function name.
    static GString ClassName(const char* name);

    Grammar* grammar = nullptr;
    int arity = -1;

    G_DECLARE_META()
};

/// Registers a function class under "LSysFunction::<name>", for the .cpp of
/// the module that defines it.
#define LSYS_IMPLEMENT_FUNCTION(Class, name, module)                                               \
    G_IMPLEMENT_RTTI(Class, AppSpecificFunction)                                                   \
    const ::GMetaClass Class::gMetaClass_(module, Class::gTypeInfo_, "LSysFunction::" name,        \
                                          &::GDefaultBuilder<Class>, &::GDefaultDestroyer<Class>,  \
                                          &AppSpecificFunction::gMetaClass_);                      \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }
