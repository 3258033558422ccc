// Minimising a scalar function of several variables by gradient descent
// with an adaptive step: the function interface, two stock functions, a
// template-method driver, the plain and the box-limited descent, and a
// minimiser that drives a point onto a set of constraints.
#pragma once

#include "math/LinearAlgebra.h"
#include "math/LinearSystem.h"

#include "base/GCollection.h"
#include "base/GObject.h"

#include <cstdio>

class FMatrix;

class AbsFuncBase : public GStreamable
{
public:
    AbsFuncBase() = default;
    AbsFuncBase(const AbsFuncBase&) : GStreamable() {}
    AbsFuncBase& operator=(const AbsFuncBase&) { return *this; }
    ~AbsFuncBase() override;

    /// A 32-bit 0; reading takes a 32-bit value and ignores it.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};

/// A function of a MultiDimVector. Copies are fresh objects.
class MultiDimFunc : public AbsFuncBase
{
public:
    MultiDimFunc() = default;
    MultiDimFunc(const MultiDimFunc&) : AbsFuncBase() {}
    MultiDimFunc& operator=(const MultiDimFunc&) { return *this; }
    ~MultiDimFunc() override;

    virtual int get_dimension() const = 0;
    virtual double get_value(const MultiDimVector& x) const = 0;
    /// Component i of the gradient at x; 0 here.
    virtual double get_gradient(int i, const MultiDimVector& x) const;
    /// The gradient from the components.
    virtual MultiDimVector get_gradient(const MultiDimVector& x) const;
    virtual int get_nb_of_derivs() const;
    virtual void get_second_deriv(const FMatrix& m) const;
    virtual double get_second_deriv(int i, int j, const MultiDimVector& x) const;
    /// The first derivative along indices[0] for order 1, else 0.
    virtual double get_deriv(const int* indices, int order, const MultiDimVector& x) const;

    G_DECLARE_META()
};

/// Dimension 3, value 1, gradient 0.
class DefaultFunc : public MultiDimFunc
{
public:
    DefaultFunc() = default;
    ~DefaultFunc() override;
    int get_dimension() const override;
    double get_value(const MultiDimVector& x) const override;
    double get_gradient(int i, const MultiDimVector& x) const override;
    MultiDimVector get_gradient(const MultiDimVector& x) const override;
};

/// The squared penalty of a set of constraint functions c_k: value
/// sum c_k(x)^2, gradient component i sum c_k(x) dc_k/dx_i. The
/// constraints are referred to, not owned.
class ExpConstFunc : public MultiDimFunc
{
public:
    explicit ExpConstFunc(TGCollection<MultiDimFunc>* constraints);
    ~ExpConstFunc() override;
    /// The first constraint's dimension (0 without constraints).
    int get_dimension() const override;
    double get_value(const MultiDimVector& x) const override;
    double get_gradient(int i, const MultiDimVector& x) const override;
    MultiDimVector get_gradient(const MultiDimVector& x) const override;

private:
    TGCollection<MultiDimFunc>* m_constraints;
};

/// The driver: subclasses give the steps.
class BaseMinimizer : public GStreamable
{
public:
    BaseMinimizer() = default;
    BaseMinimizer(const BaseMinimizer&) = default;
    BaseMinimizer& operator=(const BaseMinimizer&) = default;
    ~BaseMinimizer() override;

    /// new = value; begins; then new iteration, delta, increment, and an
    /// undo when change_step refuses the move, while conditions_valid.
    virtual void minimize();
    virtual bool conditions_valid(double oldValue, double newValue) = 0;
    /// Adapts the step; false when the move is to be undone.
    virtual bool change_step(double& oldValue, double& newValue) = 0;
    virtual void new_itteration();
    virtual void increment() = 0;
    virtual void step_undo() = 0;
    virtual void calculate_delta() = 0;
    virtual void itteration_begins();
    virtual void itteration_ended();
    virtual double get_value() = 0;

    G_DECLARE_META()
};

/// Gradient descent along the normalised gradient with an adaptive step.
class AbstractMinimizer : public BaseMinimizer
{
public:
    /// On a default function (dimension 3, constant), for the class builder.
    AbstractMinimizer();
    /// Step 0.01, precision 0.001. The function is referred to, not owned.
    explicit AbstractMinimizer(MultiDimFunc& f);
    AbstractMinimizer(MultiDimFunc& f, double step, double precision);
    AbstractMinimizer(const AbstractMinimizer& other);
    AbstractMinimizer& operator=(const AbstractMinimizer& other);
    ~AbstractMinimizer() override;

    /// Throws GLibraryException when the point's dimension is not the
    /// function's.
    void minimize() override;
    bool conditions_valid(double oldValue, double newValue) override;
    bool change_step(double& oldValue, double& newValue) override;
    void new_itteration() override;
    void increment() override;
    void step_undo() override;
    /// delta = -(step / |g|) g; 0 at a stationary point.
    void calculate_delta() override;
    double get_value() override;
    /// The analytic gradient, or central differences with h = step / 2
    /// when need_grad is set.
    virtual void calculate_grad(MultiDimVector& g);

    MultiDimFunc& get_func() const { return *m_func; }
    /// Rebinds the function; the point, step and gradient take its dimension.
    void set_func(MultiDimFunc& f);
    int get_count() const { return m_count; }
    double get_precision() const { return m_precision; }
    void set_precision(double p) { m_precision = p; }
    bool need_grad() const { return m_numericGradient; }
    void need_grad(bool numeric) { m_numericGradient = numeric; }
    /// Copies the starting point.
    void set_data(const MultiDimVector& x0);
    const MultiDimVector& get_result() const { return m_x; }
    int get_dimension() const { return m_func->get_dimension(); }
    double get_lapprox_min() const { return m_lapproxMin; }
    void set_lapprox_min(double v) { m_lapproxMin = v; }
    double get_lapprox_max() const { return m_lapproxMax; }
    void set_lapprox_max(double v) { m_lapproxMax = v; }
    double get_step_factor() const { return m_stepFactor; }
    void set_step_factor(double v) { m_stepFactor = v; }
    double get_step() const { return m_step; }
    void set_step(double v) { m_step = v; }
    const MultiDimVector& get_delta() const { return m_delta; }

    /// "Count = %d \n", "step  = %f \n", the coordinates with "%f", "\n\n".
    void write_state(FILE* file) const;

    /// 32-bit 0, the function's own form, x, delta, count, step, precision,
    /// numeric-gradient flag (32 bits), lapprox_min, lapprox_max, factor.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    MultiDimFunc* m_func;
    int m_count = 0;
    double m_step = 0.01;
    double m_precision = 0.001;
    double m_lapproxMin = 0.1;
    double m_lapproxMax = 0.5;
    double m_stepFactor = 2.0;
    bool m_numericGradient = false;
    MultiDimVector m_x;
    MultiDimVector m_delta;
    MultiDimVector m_gradient;
};

/// Descent inside the box [-limit, limit] in every coordinate; a move that
/// reaches the box ends the search.
class DeltaMinimizer : public AbstractMinimizer
{
public:
    DeltaMinimizer();
    /// Step limit / 4, precision 0.001.
    DeltaMinimizer(MultiDimFunc& f, double limit);
    DeltaMinimizer(const DeltaMinimizer& other);
    DeltaMinimizer& operator=(const DeltaMinimizer& other);
    ~DeltaMinimizer() override;

    bool conditions_valid(double oldValue, double newValue) override;
    bool change_step(double& oldValue, double& newValue) override;
    void increment() override;
    void itteration_begins() override;
    /// Back to the point before the last move.
    virtual void set_undo();

    double get_limit() const { return m_limit; }
    void set_limit(double limit) { m_limit = limit; }

    /// 32-bit 0, the AbstractMinimizer form, limit.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    double m_limit = 1.0;
    MultiDimVector m_undo;
    bool m_clipped = false;
};

/// Drives a point onto a set of constraint functions (c_k(x) = 0) by a
/// descent of the squared penalty of the constraints.
class Minimizer : public AbstractMinimizer
{
public:
    /// Precision 0.001, no constraints.
    Minimizer(MultiDimFunc& f, double step);
    ~Minimizer() override;
    Minimizer(const Minimizer&) = delete;
    Minimizer& operator=(const Minimizer&) = delete;

    /// Sizes its work for the constraints and descends the penalty from the
    /// point (the objective does not enter the descent).
    void minimize() override;
    bool conditions_valid(double oldValue, double newValue) override;

    /// The constraint is referred to, not owned.
    void add_constraint(MultiDimFunc* c);
    void remove_constraint(int i);
    int get_const_count() const { return int(m_constraints.getCount()); }
    MultiDimFunc* at_const(int i) const { return m_constraints.at(i); }
    double get_pres_factor() const { return m_presFactor; }
    void set_pres_factor(double f) { m_presFactor = f; }
    /// True when precision * precision factor exceeds sum |c_k(x)|.
    bool check_constraints() const;
    /// The penalty descent: numeric gradient, step 0.0005, line-search
    /// distance 0.03, down to precision factor * 0.001.
    void minimize_constraints();

    const LinearSystem& get_system() const { return m_system; }

protected:
    MultiDimVector* at_grad(int i) const { return m_gradients.at(i); }
    /// Appends a gradient vector for the objective and one per constraint.
    void generate_grad_coll();
    void empty_grad_coll();
    /// Gradient 0 of the objective, k + 1 of constraint k, at the point.
    void fill_grad_coll();
    /// The Gram matrix of the constraint gradients.
    void generate_lmatr();
    /// Right side k = -c_k(x).
    void generate_const_state();
    void prepare_data();

private:
    TGCollection<MultiDimFunc> m_constraints;
    MultiDimVector m_rightSide;
    double m_presFactor = 4000.0;
    LinearSystem m_system;
    TGCollection<MultiDimVector> m_gradients;
};
